// Shows a window with two children, each drawn by its WM_PAINT, at the top-left of the screen, and keeps it
// there until killed (at most 30 seconds); writes the file named on the command line once it has painted.

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/text.h"
#include "platform/ui/input.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/winuser.h"
#include "tests/e2e/xvfb_demo_loop.h"

namespace {

COLORREF ColorOf(HWND hwnd) {
    switch (GetDlgCtrlID(hwnd)) {
    case 1:
        return RGB(255, 0, 0);
    case 2:
        return RGB(0, 160, 0);
    default:
        return RGB(200, 200, 200);
    }
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH brush = CreateSolidBrush(ColorOf(hwnd));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (!GetParent(hwnd)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutA(dc, 10, 80, "Galdric WM_PAINT", 16);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "XvfbDemo";
    RegisterClassA(&wc);
    const HWND top = CreateWindowExA(0, "XvfbDemo", "demo", WS_POPUP, 0, 0, 240, 120, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "XvfbDemo", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, top, reinterpret_cast<HMENU>(1),
                    nullptr, nullptr);
    CreateWindowExA(0, "XvfbDemo", "", WS_CHILD | WS_VISIBLE, 100, 10, 60, 40, top, reinterpret_cast<HMENU>(2),
                    nullptr, nullptr);
    ShowWindow(top, SW_SHOW);
    RunDemoLoop(top, argv[1], {}, std::chrono::milliseconds(500));
    return 0;
}
