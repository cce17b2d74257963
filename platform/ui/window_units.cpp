// Window calls that turn a window into other units: its dialog units, its monitor.
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/monitors.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/winuser.h"
#include "platform/win32/errors.h"

BOOL MapDialogRect(HWND hDlg, LPRECT rect) {
    if (!rect || !IsWindow(hDlg)) {
        SetLastError(rect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONG system = GetDialogBaseUnits();
    SIZE units{LOWORD(static_cast<DWORD>(system)), HIWORD(static_cast<DWORD>(system))};
    if (const auto font = reinterpret_cast<HFONT>(SendMessageA(hDlg, WM_GETFONT, 0, 0))) {
        LOGFONTA lf{};
        if (GetObjectA(font, sizeof lf, &lf) == sizeof lf && lf.lfHeight != 0) {
            // LOGFONT heights are pixels at 96 per inch; the base units want the point size back.
            const int height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
            const int points = (height * 72 + 48) / 96;
            SIZE fromFont{};
            if (points > 0 && platform::DialogFontBaseUnits(lf.lfFaceName, points, fromFont))
                units = fromFont;
        }
    }
    platform::MapDialogUnits(units, *rect);
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
    RECT rect{};
    if (!GetWindowRect(hwnd, &rect)) {
        if (flags == MONITOR_DEFAULTTONULL)
            return nullptr;
        const POINT origin{0, 0};
        return MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
    }
    return MonitorFromRect(&rect, flags);
}
