#pragma once
// The screens of the desktop as monitors, in virtual-desktop pixel coordinates. Readable from any thread: the
// GUI thread refreshes what the others see each time it asks.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

#define MONITOR_DEFAULTTONULL 0x0u
#define MONITOR_DEFAULTTOPRIMARY 0x1u
#define MONITOR_DEFAULTTONEAREST 0x2u
#define MONITORINFOF_PRIMARY 0x1u
#define CCHDEVICENAME 32

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

typedef struct tagMONITORINFOEXA {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
    CHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXA, *LPMONITORINFOEXA;

typedef BOOL (*MONITORENUMPROC)(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM data);

// The monitor holding the point, or as the flags say when none does: nullptr, the primary, or the nearest.
PLATFORM_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);
// The monitor that has the largest part of the rectangle.
PLATFORM_API HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// The monitor that has the largest part of the window (a bad window: ERROR_INVALID_WINDOW_HANDLE and as
// the flags say).
PLATFORM_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
// Fills the monitor's rectangle, work area and flags (and its name for a MONITORINFOEXA size). FALSE for a
// bad handle (ERROR_INVALID_MONITOR_HANDLE) or an unknown cbSize (ERROR_INVALID_PARAMETER).
PLATFORM_API BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);
// Calls the procedure for each monitor meeting the clip rectangle (all with none), with the part that meets
// it. Only a null DC is taken. FALSE when the procedure stopped it by returning FALSE.
PLATFORM_API BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);

inline BOOL GetMonitorInfo(HMONITOR monitor, LPMONITORINFO info) {
    return GetMonitorInfoA(monitor, info);
}

namespace platform {

// Stands the screens in for the desktop's (tests): rectangles of the monitors, the first the primary, work
// areas equal to them. count 0 goes back to the real screens.
PLATFORM_API void SetScreensForTesting(const RECT* screens, int count);

} // namespace platform
