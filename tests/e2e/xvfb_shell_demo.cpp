// Shows the viewer's image toolbar in a window and a progress window below it, two top-level windows of one
// process, on the screen and keeps them there until killed (at most 30 seconds). Once they have painted, it
// writes the file named on the command line: one line per check, in screen coordinates, that the test runs
// on the X server's screenshot.
#include <string>
#include <vector>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/sysinfo.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "tests/shell/shell_test_resources.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/shell/CProgressWnd.h"

namespace {

constexpr UINT kCommands[] = {40043, 40045, 40044, 40046, 40047, 40048, 40049, 40050, 40051, 61283, 61284, 61322};

std::string Rgb(COLORREF c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

std::string At(const CWnd& wnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(wnd.GetSafeHwnd(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::vector<std::string> checks;
    // Two top-level windows of one process: the image toolbar in one, a progress window below it.
    CWnd top;
    const LPCSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!top.CreateEx(0, cls, "Galdric", WS_POPUP | WS_VISIBLE, 0, 0, 460, 100, nullptr, nullptr))
        return 3;
    CImageToolBar bar;
    if (!bar.CreateEx(&top, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP) || !bar.SetButtons(kCommands, 12))
        return 4;
    bar.SetSizes(CSize(32, 30), CSize(24, 24));
    bar.SetBackground(IDB_TB_BACKGROUND, 24, 24, 12);
    bar.SetImageLists(IDB_TB_NORMAL, IDB_TB_DISABLED, IDB_TB_HOT, IDB_TB_CHECKED, IDB_TB_PRESSED);
    bar.GetToolBarCtrl().CheckButton(40045);
    bar.MoveWindow(0, 0, 460, 34);
    CRect r;
    bar.GetItemRect(4, &r);
    checks.push_back("check " + At(bar, r.left + 3, r.top + 20) + " " + Rgb(GetSysColor(COLOR_BTNFACE)) +
                     " a toolbar button's face");
    bar.GetItemRect(1, &r);
    checks.push_back("check " + At(bar, r.left + 3, r.top + 20) + " 205,222,245 the checked button");
    POINT p{r.left - 32, r.top};
    ClientToScreen(bar.GetSafeHwnd(), &p);
    checks.push_back("ink 24x24+" + std::to_string(p.x) + "+" + std::to_string(p.y) + " 40 the first button's glyph");
    checks.push_back("check " + At(top, 10, 80) + " 255,255,255 the toolbar window's background");

    CProgressWnd progress;
    if (!progress.Create(&top, "Export JPEG"))
        return 5;
    progress.GetWindowRect(&r);
    progress.MoveWindow(0, 140, r.Width(), r.Height());
    progress.SetRange(0, 10);
    progress.SetPos(4);
    progress.SetText("IMG00004.jpg");
    const HWND text = GetDlgItem(progress.GetSafeHwnd(), CProgressWnd::kTextId);
    p = POINT{0, 0};
    ClientToScreen(text, &p);
    checks.push_back("ink 90x14+" + std::to_string(p.x) + "+" + std::to_string(p.y) + " 15 the progress text");
    checks.push_back("check " + At(progress, 3, 3) + " " + Rgb(GetSysColor(COLOR_BTNFACE)) +
                     " the progress window's background");
    GetWindowRect(GetDlgItem(progress.GetSafeHwnd(), CProgressWnd::kCancelId), &r);
    checks.push_back("ink " + std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" +
                     std::to_string(r.left) + "+" + std::to_string(r.top) + " 15 the Cancel button");
    checks.push_back("check 470 120 0,0,0 the screen between and beside the windows");
    RunDemoLoop(top.GetSafeHwnd(), argv[1], checks, std::chrono::milliseconds(800));
    return 0;
}
