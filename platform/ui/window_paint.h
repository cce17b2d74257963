#pragma once
// Painting of windows. Every window has a retained surface of its size; a DC taken on any thread draws into
// it under the surface's lock, and the GUI thread presents it. An update region gathers what must be
// painted: WM_PAINT is delivered on the owner thread when nothing else is queued, with BeginPaint's DC
// clipped to that region; WM_ERASEBKGND comes first (from BeginPaint) when the invalidation asked for it.
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

// The client area's DC (nullptr: the whole screen is not offered; nullptr with the last error). Release it
// with ReleaseDC, which asks the GUI thread to present what was drawn.
PLATFORM_API HDC GetDC(HWND hWnd);
// The whole window's DC, scroll bars included.
PLATFORM_API HDC GetWindowDC(HWND hWnd);
PLATFORM_API int ReleaseDC(HWND hWnd, HDC hdc);

PLATFORM_API HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT paint);
PLATFORM_API BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* paint);

// nullptr rect: the whole client area. erase: WM_ERASEBKGND before the next WM_PAINT.
PLATFORM_API BOOL InvalidateRect(HWND hWnd, LPCRECT rect, BOOL erase);
PLATFORM_API BOOL InvalidateRgn(HWND hWnd, HRGN region, BOOL erase);
PLATFORM_API BOOL ValidateRect(HWND hWnd, LPCRECT rect);
PLATFORM_API BOOL ValidateRgn(HWND hWnd, HRGN region);
// The update region's bounding box; FALSE (empty rectangle) when there is none. erase: WM_ERASEBKGND now.
PLATFORM_API BOOL GetUpdateRect(HWND hWnd, LPRECT rect, BOOL erase);
// The update region's kind, copied into region.
PLATFORM_API int GetUpdateRgn(HWND hWnd, HRGN region, BOOL erase);
// Sends WM_PAINT now when the window has an update region.
PLATFORM_API BOOL UpdateWindow(HWND hWnd);
// RDW_INVALIDATE/RDW_VALIDATE with RDW_ERASE/RDW_NOERASE change the update region (of the children too
// with RDW_ALLCHILDREN); RDW_UPDATENOW paints now, RDW_ERASENOW erases now.
PLATFORM_API BOOL RedrawWindow(HWND hWnd, LPCRECT rect, HRGN region, UINT flags);
