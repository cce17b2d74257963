// Windows: creation, showing, sizing and destruction in Windows' message order; the tree, geometry,
// fields, classes and the refusal of stale handles.
#include <QApplication>

#include <cstring>

#include "platform/mfc/CRect.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using UiWindows = UiTest;

// The recorder is made before the first window, so the messages of creation are caught too. Each
// Matches call lists just what has arrived since the one before it, so the expectations have to
// stay in step with the actions between them.
TEST_F(UiWindows, CreateShowSizeAndDestroyAWindowWithAChild) {
    MessageRecorder rec;
    // These two are left out of the comparison, so that their arrival at some point does not upset
    // the exact sequences below.
    rec.Ignore({WM_SETCURSOR, WM_GETTEXT});
    // The default style has no WS_VISIBLE, which is why the sequence ends with WM_MOVE and holds
    // no WM_SHOWWINDOW.
    const HWND parent = Keep(MakeTop(10, 20, 200, 100));
    ASSERT_TRUE(parent);
    EXPECT_TRUE(rec.Matches({
        {parent, WM_NCCREATE, kSent},
        {parent, WM_CREATE, kSent},
        {parent, WM_SIZE, kSent | kWParam | kLParam, SIZE_RESTORED, MAKELPARAM(200, 100)},
        {parent, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(10, 20)},
    }));

    // MakeChild adds WS_VISIBLE by default, so creation goes on to WM_SHOWWINDOW and the position
    // pair even though the parent is still hidden. The parent is told in between, with the message
    // and the id 7 packed into wParam and the new handle in lParam.
    const HWND child = MakeChild(parent, 7, 5, 6, 50, 40);
    ASSERT_TRUE(child);
    EXPECT_TRUE(rec.Matches({
        {child, WM_NCCREATE, kSent},
        {child, WM_CREATE, kSent},
        {child, WM_SIZE, kSent | kLParam, 0, MAKELPARAM(50, 40)},
        {child, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(5, 6)},
        {parent, WM_PARENTNOTIFY, kSent | kWParam | kLParam, MAKEWPARAM(WM_CREATE, 7),
         reinterpret_cast<LPARAM>(child)},
        {child, WM_SHOWWINDOW, kSent | kWParam, TRUE},
        {child, WM_WINDOWPOSCHANGING, kSent},
        {child, WM_WINDOWPOSCHANGED, kSent},
    }));

    // Shown: the parent paints first, each erasing from BeginPaint.
    EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
    // The paints are posted, so they reach the record only once the queue has run.
    PumpPending();
    EXPECT_TRUE(rec.Matches({
        {parent, WM_SHOWWINDOW, kSent | kWParam, TRUE},
        {parent, WM_WINDOWPOSCHANGING, kSent},
        {parent, WM_WINDOWPOSCHANGED, kSent},
        {parent, WM_PAINT, kPosted},
        {parent, WM_ERASEBKGND, kSent},
        {child, WM_PAINT, kPosted},
        {child, WM_ERASEBKGND, kSent},
    }));
    // Visibility counts the ancestors: the child had WS_VISIBLE from the start, yet it is visible
    // only now that its parent is.
    EXPECT_TRUE(IsWindowVisible(child));

    // The position goes from 5,6 to 8,9 and the width from 50 to 60, so both WM_MOVE and WM_SIZE
    // are due. Here the move comes before the size, the reverse of their order at creation.
    EXPECT_TRUE(MoveWindow(child, 8, 9, 60, 40, TRUE));
    EXPECT_TRUE(rec.Matches({
        {child, WM_WINDOWPOSCHANGING, kSent},
        {child, WM_WINDOWPOSCHANGED, kSent},
        {child, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(8, 9)},
        {child, WM_SIZE, kSent | kLParam, 0, MAKELPARAM(60, 40)},
    }));
    // A move alone does not size.
    EXPECT_TRUE(SetWindowPos(child, nullptr, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    // The zero width and height are ignored because of SWP_NOSIZE; the missing WM_SIZE shows that
    // the child kept its 60 by 40.
    EXPECT_TRUE(rec.Matches({{child, WM_WINDOWPOSCHANGING, kSent},
                             {child, WM_WINDOWPOSCHANGED, kSent},
                             {child, WM_MOVE, kSent | kLParam, 0, MAKELPARAM(1, 2)}}));
    // Repaints caused by the two moves are drained and dropped here, or they would stand in front
    // of the messages of destruction.
    PumpPending();
    rec.Clear();

    // Destroyed: WM_DESTROY parent first, WM_NCDESTROY child first.
    EXPECT_TRUE(DestroyWindow(parent));
    // No WM_PARENTNOTIFY appears: the child goes down with its parent, whereas a child destroyed
    // on its own does notify.
    EXPECT_TRUE(rec.Matches({
        {parent, WM_DESTROY, kSent},
        {child, WM_DESTROY, kSent},
        {child, WM_NCDESTROY, kSent},
        {parent, WM_NCDESTROY, kSent},
    }));
    // The parent is still in the fixture's list, but the IsWindow test in TearDown passes over it.
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
}

// The button is created without WS_VISIBLE and its sibling with it, so showing the parent must
// bring up one and leave the other alone.
TEST_F(UiWindows, AChildMadeHiddenStaysHiddenWhenItsParentIsShown) {
    const HWND parent = Keep(MakeTop(10, 20, 200, 100));
    // A control: its own widget sits inside the window's.
    const HWND hidden = CreateWindowExA(0, "Button", "OK", WS_CHILD | BS_PUSHBUTTON, 5, 5, 50, 40, parent,
                                        reinterpret_cast<HMENU>(1), nullptr, nullptr);
    const HWND shown = MakeChild(parent, 2, 60, 5, 50, 40);
    MessageRecorder rec;
    // Only the button is watched, so the messages of the parent and the sibling cannot blur the
    // claim that the button gets none.
    rec.Watch(hidden);
    ShowWindow(parent, SW_SHOW);
    PumpPending();
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_TRUE(IsWindowVisible(shown));
    // Not on the screen: where it would be, the parent's background shows.
    EXPECT_TRUE(rec.Matches({}));
    // The button would cover 5 to 55 across and 5 to 45 down, so 30,25 is its middle, while 150,80
    // lies outside both children. Equal colours mean that nothing was drawn for the button.
    EXPECT_EQ(GrabPixel(parent, 30, 25), GrabPixel(parent, 150, 80));
    ShowWindow(hidden, SW_SHOW);
    PumpPending();
    // WM_SHOWWINDOW is the one message demanded; the optional ones may come or stay away without
    // failing the test.
    EXPECT_TRUE(rec.Matches({{hidden, WM_SHOWWINDOW, kSent | kWParam, TRUE},
                             {hidden, WM_WINDOWPOSCHANGING, kSent | kOptional},
                             {hidden, WM_WINDOWPOSCHANGED, kSent | kOptional},
                             {hidden, WM_PAINT, kPosted | kOptional},
                             {hidden, WM_ERASEBKGND, kSent | kOptional}}));
}

// A change of visibility is WM_SHOWWINDOW, then WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED with neither
// move nor size (so no WM_MOVE or WM_SIZE); showing what is shown already sends nothing.
TEST_F(UiWindows, ShowWindowFramesTheChangeWithWindowPosMessages) {
    // The parent is never shown, yet the second row expects TRUE as the former state: the result
    // of ShowWindow follows the child's own visible style, not whether it can be seen on the
    // screen.
    const HWND parent = Keep(MakeTop(0, 0, 100, 100));
    const HWND child = MakeChild(parent, 3, 4, 5, 20, 10, WS_CHILD);
    std::vector<UINT> flags;
    // Both handlers note the flags and then pass the message on, so the default processing still
    // takes place. The position and size must hold the child's real values, 4 and 20, although the
    // flags declare them unchanged.
    for (UINT msg : {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED})
        Handlers::Get().On(child, msg, [&flags, msg](HWND hwnd, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            flags.push_back(pos->flags);
            EXPECT_EQ(pos->x, 4);
            EXPECT_EQ(pos->cx, 20);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        });
    // What both messages carry for a pure change of visibility: no move, no size, no change of
    // order and no activation.
    const UINT still = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // These two are expected in WM_WINDOWPOSCHANGED alone, which reports after the fact that the
    // client area stayed where it was.
    const UINT unmoved = SWP_NOCLIENTMOVE | SWP_NOCLIENTSIZE;
    struct Row {
        int command;
        BOOL wasVisible;
        std::vector<UINT> flags; // of CHANGING then CHANGED
    } const rows[] = {
        {SW_SHOW, FALSE, {still | SWP_SHOWWINDOW, still | SWP_SHOWWINDOW | unmoved}},
        {SW_SHOWNA, TRUE, {}},
        {SW_HIDE, TRUE, {still | SWP_HIDEWINDOW, still | SWP_HIDEWINDOW | unmoved}},
        {SW_HIDE, FALSE, {}},
    };
    // The rows depend on their order, as each starts from the visibility the one before it left:
    // hidden, shown, still shown, hidden again.
    for (const Row& row : rows) {
        MessageRecorder rec;
        rec.Watch(child);
        rec.Ignore({WM_PAINT, WM_ERASEBKGND, WM_NCPAINT});
        // Emptied for each row, so that a command which changes nothing must leave the list empty.
        flags.clear();
        EXPECT_EQ(ShowWindow(child, row.command), row.wasVisible) << row.command;
        EXPECT_EQ(flags, row.flags) << row.command;
        std::vector<Expected> expected;
        // A row without flags keeps the expected sequence empty, which demands that not even
        // WM_SHOWWINDOW was sent.
        if (!row.flags.empty())
            expected = {{child, WM_SHOWWINDOW, kSent | kWParam, row.command != SW_HIDE},
                        {child, WM_WINDOWPOSCHANGING, kSent},
                        {child, WM_WINDOWPOSCHANGED, kSent}};
        EXPECT_TRUE(rec.Matches(expected)) << row.command;
    }
}

// The parent hears of it first, with WM_DESTROY in the low word and the child's id 3 in the high
// word, before the child gets its own WM_DESTROY.
TEST_F(UiWindows, DestroyingAChildNotifiesItsParent) {
    const HWND parent = Keep(MakeTop(0, 0, 100, 100));
    const HWND child = MakeChild(parent, 3, 0, 0, 10, 10);
    MessageRecorder rec;
    EXPECT_TRUE(DestroyWindow(child));
    EXPECT_TRUE(rec.Matches({
        {parent, WM_PARENTNOTIFY, kSent | kWParam, MAKEWPARAM(WM_DESTROY, 3)},
        {child, WM_DESTROY, kSent},
        {child, WM_NCDESTROY, kSent},
    }));
    // The child was the only one, so the parent's list must now be empty rather than still lead to
    // a dead handle.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

// A destroyed window's widget and backing store go with it, or every window opened and closed keeps its
// size in memory for the life of the process.
TEST_F(UiWindows, DestroyedWindowsLeaveNoWidgetsBehind) {
    // One full life of a window with a child, painted once so that whatever painting allocates is
    // made as well. The second pump gives clean-up left in the queue its turn before widgets are
    // counted. A failed ASSERT leaves the lambda only, not the test.
    const auto cycle = [] {
        const HWND top = MakeTop(0, 0, 640, 480, WS_OVERLAPPEDWINDOW);
        ASSERT_TRUE(top);
        ASSERT_TRUE(MakeChild(top, 1, 10, 10, 100, 100));
        ShowWindow(top, SW_SHOW);
        PumpPending();
        EXPECT_TRUE(DestroyWindow(top));
        PumpPending();
    };
    cycle(); // whatever Qt makes once per process
    // The baseline is taken after one warm-up cycle; taken earlier, it would count the one-time
    // widgets as a leak.
    const qsizetype before = QApplication::allWidgets().size();
    // Twenty rounds multiply a leak: one widget left per round would show as twenty above the
    // baseline.
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ(QApplication::allWidgets().size(), before);
}

TEST_F(UiWindows, CreationRefusedByTheWindowItselfLeavesNothing) {
    MessageRecorder rec;
    // The handle is not known before creation, so the handler is plugged in for every window of
    // the class. A result of -1 from WM_CREATE refuses the window, which is then taken down
    // through the usual two messages.
    Handlers::Get().On(nullptr, WM_CREATE, [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; });
    SetLastError(kSentinel);
    EXPECT_EQ(MakeTop(0, 0, 10, 10), nullptr);
    const auto records = rec.Take();
    // ASSERT rather than EXPECT, because the lines below index the first four records.
    ASSERT_GE(records.size(), 4u);
    EXPECT_EQ(records[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(records[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(records[2].message, static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(records[3].message, static_cast<UINT>(WM_NCDESTROY));
    // MakeTop returned null, so the record is the only place where the refused window's handle can
    // be found.
    EXPECT_FALSE(IsWindow(records[0].hwnd));
}

TEST_F(UiWindows, StaleAndForgedHandlesAreRefusedAndLogged) {
    // The sink is a lambda without captures, so it can reach only static storage. The list
    // outlives the test and is therefore emptied at the start.
    static std::vector<std::string> lines;
    lines.clear();
    auto previous = platform::SetDiagnosticSink([](const char* line) { lines.push_back(line); });
    const HWND stale = MakeTop(0, 0, 10, 10);
    ASSERT_TRUE(DestroyWindow(stale));
    // A new window may take the old slot: the old handle must still be refused.
    const HWND fresh = Keep(MakeTop(0, 0, 10, 10));
    ASSERT_NE(fresh, stale);
    // A made-up value, in contrast to the stale handle, which did name a window once.
    const HWND forged = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x12345679));

    struct Call {
        const char* name;
        // Failure looks different from call to call (FALSE, zero, a null handle), so each lambda
        // turns its own kind into one bool.
        std::function<bool(HWND)> fails; // true when the call returned its failure value
    };
    RECT r;
    char text[8];
    const Call calls[] = {
        {"ShowWindow", [](HWND h) { return !ShowWindow(h, SW_SHOW); }},
        {"DestroyWindow", [](HWND h) { return !DestroyWindow(h); }},
        {"SetWindowText", [](HWND h) { return !SetWindowTextA(h, "x"); }},
        {"GetWindowText", [&](HWND h) { return GetWindowTextA(h, text, 8) == 0; }},
        {"GetClientRect", [&](HWND h) { return !GetClientRect(h, &r); }},
        {"GetWindowRect", [&](HWND h) { return !GetWindowRect(h, &r); }},
        {"MoveWindow", [](HWND h) { return !MoveWindow(h, 0, 0, 1, 1, TRUE); }},
        {"PostMessage", [](HWND h) { return !PostMessageA(h, WM_USER, 0, 0); }},
        {"SendMessage", [](HWND h) { return SendMessageA(h, WM_GETTEXTLENGTH, 0, 0) == 0; }},
        {"SetTimer", [](HWND h) { return SetTimer(h, 1, 10, nullptr) == 0; }},
        {"GetDC", [](HWND h) { return GetDC(h) == nullptr; }},
        {"InvalidateRect", [](HWND h) { return !InvalidateRect(h, nullptr, TRUE); }},
        {"GetWindowLongPtr", [](HWND h) { return GetWindowLongPtrA(h, GWL_STYLE) == 0; }},
        {"SetFocus", [](HWND h) { return SetFocus(h) == nullptr; }},
        {"SetCapture", [](HWND h) { return SetCapture(h) == nullptr; }},
    };
    for (HWND bad : {stale, forged}) {
        for (const Call& call : calls) {
            SCOPED_TRACE(call.name);
            // Emptied before each call, so that the count of exactly one line below belongs to
            // this call and a doubled log entry is noticed.
            lines.clear();
            SetLastError(kSentinel);
            // The return value alone proves little: a text length of 0 or a null former focus can
            // be a good answer too. The error code and the log line are what tell a refusal apart.
            EXPECT_TRUE(call.fails(bad));
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("invalid window handle"), std::string::npos) << lines[0];
        }
        EXPECT_FALSE(IsWindow(bad));
    }
    // The earlier sink goes back in, so later diagnostics no longer land in this test's list.
    platform::SetDiagnosticSink(previous);
}

TEST_F(UiWindows, ClientRectanglesAndCoordinateMapping) {
    const HWND parent = Keep(MakeTop(100, 50, 300, 200));
    // The child starts at 10,20 in a parent placed at 100,50, so its corner is 110,70 on the
    // screen. The sums below all rest on these numbers.
    const HWND child = MakeChild(parent, 1, 10, 20, 80, 60, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    RECT r;
    ASSERT_TRUE(GetClientRect(child, &r));
    EXPECT_EQ(r.right, 80 - 17); // the scroll bar takes its width from the client area
    EXPECT_EQ(r.bottom, 60);
    // The window rectangle is in screen coordinates and includes the scroll bar: 110 + 80 = 190
    // and 70 + 60 = 130.
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 130);

    // The point goes out and back through different windows: 1,2 plus the child's corner 110,70 is
    // 111,72, and less the parent's corner 100,50 it is 11,22.
    POINT p{1, 2};
    ASSERT_TRUE(ClientToScreen(child, &p));
    EXPECT_EQ(p.x, 111);
    EXPECT_EQ(p.y, 72);
    ASSERT_TRUE(ScreenToClient(parent, &p));
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 22);

    POINT pts[2] = {{0, 0}, {5, 5}};
    SetLastError(kSentinel);
    // The shift is returned packed, x in the low word and y in the high one, and is applied to
    // both points in place: 5,5 becomes 15,25.
    const int offset = MapWindowPoints(child, parent, pts, 2);
    EXPECT_EQ(GET_X_LPARAM(offset), 10);
    EXPECT_EQ(GET_Y_LPARAM(offset), 20);
    EXPECT_EQ(pts[1].x, 15);
    EXPECT_EQ(pts[1].y, 25);
    // A null target means the screen. The count is 1, so only the first point moves on, from 10,20
    // to 110,70.
    EXPECT_EQ(MapWindowPoints(parent, nullptr, pts, 1), MAKELONG(100, 50));
    EXPECT_EQ(pts[0].x, 110);
    // The child has WS_VISIBLE already, but under a hidden parent it cannot be hit.
    EXPECT_EQ(WindowFromPoint(POINT{112, 75}), nullptr); // nothing shown yet
    ShowWindow(parent, SW_SHOW);
    // The point 112,75 is inside the child, which wins over the parent beneath it; 101,51 is left
    // of and above the child, so the parent itself is found.
    EXPECT_EQ(WindowFromPoint(POINT{112, 75}), child);
    EXPECT_EQ(WindowFromPoint(POINT{101, 51}), parent);
}

TEST_F(UiWindows, ABorderTakesItsWidthFromTheClientAreaOnEverySide) {
    struct Case {
        DWORD style, exStyle;
        int border;
    };
    // Widths add up: WS_BORDER gives 1 and the client edge 2, together 3. The last row joins an
    // edge with a scroll bar, whose 17 come off as well: 80 - 4 - 17 = 59.
    const Case cases[] = {
        {WS_BORDER, 0, 1}, {0, WS_EX_STATICEDGE, 1}, {0, WS_EX_CLIENTEDGE, 2}, {WS_BORDER, WS_EX_CLIENTEDGE, 3},
        {WS_VSCROLL, WS_EX_CLIENTEDGE, 2},
    };
    // The parent is visible from the start, as the hit tests in the loop find nothing in a hidden
    // tree.
    const HWND parent = Keep(MakeTop(100, 50, 300, 200, WS_OVERLAPPED | WS_VISIBLE));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::hex << c.style << " ex " << c.exStyle);
        // Created directly, because MakeChild has no parameter for the extended style.
        const HWND child = CreateWindowExA(c.exStyle, kTestClass, "", WS_CHILD | WS_VISIBLE | c.style, 10, 20, 80, 60,
                                           parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        const int bar = (c.style & WS_VSCROLL) ? 17 : 0;
        RECT r;
        ASSERT_TRUE(GetClientRect(child, &r));
        // With both borders, 3 on each side, an 80 by 60 window keeps a client area of 74 by 54.
        EXPECT_EQ(r.right, 80 - 2 * c.border - bar);
        EXPECT_EQ(r.bottom, 60 - 2 * c.border);
        ASSERT_TRUE(GetWindowRect(child, &r));
        EXPECT_EQ(r.left, 110);
        EXPECT_EQ(r.bottom, 130);
        // The client origin lies inside the top left border, so a border of 3 puts it at 113,73 on
        // the screen.
        POINT p{0, 0};
        ASSERT_TRUE(ClientToScreen(child, &p));
        EXPECT_EQ(p.x, 110 + c.border);
        EXPECT_EQ(p.y, 70 + c.border);

        // The client rectangle grows back to the window rectangle.
        RECT adjusted{0, 0, 80 - 2 * c.border, 60 - 2 * c.border};
        // The calculation leaves scroll bars out, so the starting rectangle does not subtract the
        // 17 either; only the borders have to come back.
        ASSERT_TRUE(AdjustWindowRectEx(&adjusted, WS_CHILD | c.style, FALSE, c.exStyle));
        EXPECT_EQ(adjusted.right - adjusted.left, 80);
        EXPECT_EQ(adjusted.bottom - adjusted.top, 60);

        // Children are placed in the client area, and the mouse speaks in client coordinates.
        const HWND inner = MakeChild(child, 2, 0, 0, 10, 10);
        // The inner window is 10 wide and starts at the client origin. That pixel therefore
        // belongs to it, and the one 10 further right is the first to belong to the child again.
        ASSERT_TRUE(GetWindowRect(inner, &r));
        EXPECT_EQ(r.left, 110 + c.border);
        EXPECT_EQ(WindowFromPoint(POINT{110 + c.border, 70 + c.border}), inner);
        EXPECT_EQ(WindowFromPoint(POINT{110 + c.border + 10, 70 + c.border}), child);
        // Starts at a point the click cannot deliver, so a message that never arrives fails the
        // test.
        POINT down{-1, -1};
        Handlers::Get().On(child, WM_LBUTTONDOWN, [&down](HWND, WPARAM, LPARAM lp) -> LRESULT {
            down = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            return 0;
        });
        // An x of 20 is past the inner window's 10, so the click reaches the child itself.
        MouseClick(child, POINT{20, 5});
        PumpPending();
        EXPECT_EQ(down.x, 20);
        EXPECT_EQ(down.y, 5);
        // Each row places its child at the same spot, so the old one has to go or it would lie in
        // the way of the next hit test.
        DestroyWindow(child);
    }
    // A caption's window has the desktop's frame outside its rectangle.
    RECT r;
    ASSERT_TRUE(GetClientRect(parent, &r));
    EXPECT_EQ(r.right, 300);
    RECT adjusted{0, 0, 300, 200};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(adjusted.right, 300);
}

TEST_F(UiWindows, TheSystemMenuFollowsTheStyleAndItsCloseGatesClosing) {
    struct Case {
        DWORD style;
        std::vector<UINT> items; // 0: a separator
    };
    // The first style has a sizing frame and both boxes, so the full menu is expected; the second
    // has only a caption and a system menu, which leaves Move and Close.
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE}},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, {SC_MOVE, 0, SC_CLOSE}},
    };
    for (const Case& c : cases) {
        const HWND hwnd = MakeTop(0, 0, 100, 80, c.style);
        const HMENU menu = GetSystemMenu(hwnd, FALSE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetSystemMenu(hwnd, FALSE), menu); // the window's one copy
        std::vector<UINT> items;
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            items.push_back(GetMenuItemID(menu, i));
        EXPECT_EQ(items, c.items) << std::hex << c.style;
        // Asking with TRUE resets the menu: the window's copy is thrown away and null comes back,
        // so the handle held since before is dead.
        EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
        EXPECT_FALSE(IsMenu(menu));
        DestroyWindow(hwnd);
    }

    // The close box and Alt+F4 ask through WM_SYSCOMMAND, whose default sends WM_CLOSE; with Close greyed
    // neither does anything, while a program's own WM_SYSCOMMAND still closes.
    const HWND hwnd = Keep(MakeTop(0, 0, 100, 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    Handlers::Get().On(hwnd, WM_CLOSE, [](HWND, WPARAM, LPARAM) -> LRESULT { return 0; }); // stays open
    // The focus is set and the queue drained before the recorder exists, so the messages of
    // activation stay out of the record.
    SetFocus(hwnd);
    PumpPending();
    MessageRecorder rec;
    rec.Watch(hwnd);
    // The keys and repaints that go along with the gestures are dropped, which leaves the command
    // and the close request.
    rec.Ignore({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_SYSCHAR, WM_PAINT, WM_ERASEBKGND});
    // Alt goes down before F4 and up after it, as at a real keyboard. The pump after the close box
    // lets its posted command finish before the keys follow.
    const auto closeBoxAndAltF4 = [hwnd] {
        PressCloseBox(hwnd);
        PumpPending();
        KeyPress(hwnd, VK_MENU, 0, kAltHeld);
        KeyClick(hwnd, VK_F4, 0, kAltHeld);
        KeyRelease(hwnd, VK_MENU);
        PumpPending();
    };
    closeBoxAndAltF4();
    // One pair comes from the close box and one from Alt+F4. The command is posted, while WM_CLOSE
    // is sent from its default handling.
    EXPECT_TRUE(rec.Matches({
        {hwnd, WM_SYSCOMMAND, kPosted | kWParam, SC_CLOSE},
        {hwnd, WM_CLOSE, kSent},
        {hwnd, WM_SYSCOMMAND, kPosted | kWParam, SC_CLOSE},
        {hwnd, WM_CLOSE, kSent},
    }));
    // The result is the item's former state, so this also proves that Close was enabled until now.
    EXPECT_EQ(EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    closeBoxAndAltF4();
    EXPECT_TRUE(rec.Matches({}));
    // The greyed item stops the user's gestures, not the message: sent directly, the command runs
    // its default and WM_CLOSE follows.
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(rec.Matches({{hwnd, WM_SYSCOMMAND, kSent}, {hwnd, WM_CLOSE, kSent}}));
}

TEST_F(UiWindows, TreeIdsAndDialogItems) {
    const HWND parent = Keep(MakeTop(0, 0, 100, 100));
    const HWND a = MakeChild(parent, 11, 0, 0, 10, 10);
    const HWND b = MakeChild(parent, 12, 10, 0, 10, 10);
    EXPECT_EQ(GetParent(a), parent);
    EXPECT_EQ(GetDlgItem(parent, 12), b);
    EXPECT_EQ(GetDlgCtrlID(a), 11);
    // Null means that no child has this id; the error code is checked so that the miss can be told
    // from a bad parent handle.
    SetLastError(kSentinel);
    EXPECT_EQ(GetDlgItem(parent, 99), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    // Children in creation order from the top, as dialog controls in tab order.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    // IsChild asks for descent, so it holds for parent and child but not between siblings.
    EXPECT_TRUE(IsChild(parent, b));
    EXPECT_FALSE(IsChild(a, b));
}

TEST_F(UiWindows, WindowFieldsReadBack) {
    const HWND parent = Keep(MakeTop(0, 0, 100, 100));
    const HWND child = MakeChild(parent, 5, 0, 0, 10, 10);
    struct Row {
        int index;
        LONG_PTR value;
    };
    // The user data value needs more than 32 bits, so a store that cuts it to a long would be
    // noticed.
    const Row rows[] = {
        {GWLP_USERDATA, static_cast<LONG_PTR>(0x7FFFFFFF12345678LL)},
        {GWLP_ID, 42},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        SetWindowLongPtrA(child, row.index, row.value);
        EXPECT_EQ(GetWindowLongPtrA(child, row.index), row.value);
    }
    // The new id is not just a stored number: the lookup by id must find the child under 42, no
    // longer under 5.
    EXPECT_EQ(GetDlgItem(parent, 42), child);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));
    EXPECT_TRUE(GetWindowLongPtrA(child, GWL_STYLE) & WS_CHILD);
    // The class asks for no extra window bytes, so index 4096 is out of range. Zero could also be
    // a stored value, so the error code has to settle it.
    SetLastError(kSentinel);
    EXPECT_EQ(GetWindowLongPtrA(child, 4096), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // The procedure can be replaced and called through.
    const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(child, GWLP_WNDPROC));
    // The replacement is a lambda without captures, turned into a plain function pointer by the
    // unary plus, so the old procedure must be held in static storage.
    static WNDPROC s_old = nullptr;
    // Set before the replacement goes in, since a message arriving in between would be passed on
    // to a null procedure.
    s_old = old;
    SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                          return m == WM_USER + 1 ? 77 : CallWindowProcA(s_old, h, m, w, l);
                      }));
    // The first message is answered by the replacement, the second falls through to the old
    // procedure and gives the length of the child's empty text.
    EXPECT_EQ(SendMessageA(child, WM_USER + 1, 0, 0), 77);
    EXPECT_EQ(SendMessageA(child, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(UiWindows, TextRoundTripsInWindows1252) {
    // The accented letter is one byte in this code page, so the text is 4 long; a leak of UTF-8
    // would make it 5.
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10, WS_OVERLAPPED, "caf\xe9"));
    char text[16];
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 4);
    EXPECT_STREQ(text, "caf\xe9");
    EXPECT_TRUE(SetWindowTextA(hwnd, "Abcdefgh"));
    EXPECT_EQ(GetWindowTextLengthA(hwnd), 8);
    // A buffer of 4 holds three characters and the terminator, so 3 is returned and the fifth byte
    // onwards stays untouched.
    EXPECT_EQ(GetWindowTextA(hwnd, text, 4), 3); // truncated, terminated
    EXPECT_STREQ(text, "Abc");
    // The title is matched without regard to case, as the class name is.
    EXPECT_EQ(FindWindowA(kTestClass, "abcdefgh"), hwnd);
}

TEST_F(UiWindows, ClassRegistrationAndCreationErrors) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "uitestwindow"; // the same name in another case
    SetLastError(kSentinel);
    // The fixture's SetUp has already registered the class, so the same name in lower case must
    // collide with it.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    const HWND byOtherCase = Keep(CreateWindowExA(0, "UITESTWINDOW", "", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(byOtherCase);
    char name[32];
    // The name comes back as it was registered, not as it was spelled at creation; 12 is its
    // length without the terminator.
    EXPECT_EQ(GetClassNameA(byOtherCase, name, sizeof name), 12);
    EXPECT_STREQ(name, kTestClass);

    SetLastError(kSentinel);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    SetLastError(kSentinel);
    // A child style without a parent is refused with its own error, before a window exists.
    EXPECT_EQ(CreateWindowExA(0, kTestClass, "", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

// The extended registration checks its size field and registers what the plain one would.
TEST_F(UiWindows, ExtendedClassRegistrationChecksItsSize) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW;
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = "UiTestExtendedClass";
    wc.lpszMenuName = MAKEINTRESOURCEA(109);
    struct Row {
        UINT size;
        bool registered;
    };
    // The two wrong sizes come first and must register nothing, or the last row would fail because
    // the class exists. The right size, tried last, leaves it registered for the checks below.
    for (const Row& row : {Row{sizeof wc - 1, false}, Row{0, false}, Row{sizeof wc, true}}) {
        wc.cbSize = row.size;
        SetLastError(kSentinel);
        EXPECT_EQ(RegisterClassExA(&wc) != 0, row.registered) << row.size;
        // Success must leave the last error alone, so the sentinel is still expected there.
        EXPECT_EQ(GetLastError(), row.registered ? kSentinel : static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "uitestextendedclass", &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_HREDRAW));
    EXPECT_EQ(info.lpfnWndProc, &TestProc);
    // The menu name is a number dressed as a pointer, so it is compared as a value and must not be
    // read as a string.
    EXPECT_EQ(info.lpszMenuName, MAKEINTRESOURCEA(109));
    // Removed again, since a second run in the same process would find the name taken.
    EXPECT_TRUE(UnregisterClassA("UiTestExtendedClass", nullptr));
}

TEST_F(UiWindows, EnableSendsWmEnableAndTakesTheFocusAway) {
    const HWND parent = Keep(MakeTop(0, 0, 100, 100));
    const HWND child = MakeChild(parent, 1, 0, 0, 10, 10);
    // The focus is given before the recorder starts, so only its loss is recorded.
    SetFocus(child);
    MessageRecorder rec;
    EXPECT_FALSE(EnableWindow(child, FALSE));
    // The focus leaves before WM_ENABLE arrives, and the zero in wParam says that no other window
    // receives it.
    EXPECT_TRUE(rec.Matches({
        {child, WM_KILLFOCUS, kSent | kWParam, 0},
        {child, WM_ENABLE, kSent | kWParam, FALSE},
    }));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_EQ(SetFocus(child), nullptr); // a disabled window cannot take it
    EXPECT_EQ(GetFocus(), nullptr);
    // The result tells whether the window was disabled before: TRUE the first time, FALSE once it
    // is enabled already.
    EXPECT_TRUE(EnableWindow(child, TRUE));
    EXPECT_TRUE(EnableWindow(child, TRUE) == FALSE);
}

// A placement reads the restored position (the parent's client coordinates for a child) and puts it back.
TEST_F(UiWindows, WindowPlacementReadsAndRestoresTheNormalPosition) {
    const HWND top = Keep(MakeTop(30, 40, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    const HWND child = MakeChild(top, 3, 5, 6, 50, 40);
    WINDOWPLACEMENT wp{};
    SetLastError(0xBEEF);
    EXPECT_FALSE(GetWindowPlacement(top, &wp)) << "the length must be set";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.ptMinPosition.x, -1);
    // The rectangle holds edges, not a size: 30 + 200 = 230 and 40 + 100 = 140. For the child, 5 +
    // 50 = 55 and 6 + 40 = 46, counted from the parent's client corner.
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(30, 40, 230, 140));
    ASSERT_TRUE(GetWindowPlacement(child, &wp));
    EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(5, 6, 55, 46));

    // The structure still has its length from before; the rectangle and the command are replaced,
    // so one call both moves the window to a 100 by 50 place and hides it.
    wp.rcNormalPosition = RECT{60, 70, 160, 120};
    wp.showCmd = SW_HIDE;
    ASSERT_TRUE(SetWindowPlacement(top, &wp));
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(CRect(r), CRect(60, 70, 160, 120));
    EXPECT_FALSE(IsWindowVisible(top));
    ASSERT_TRUE(GetWindowPlacement(top, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_HIDE));
}

// A normal position that is no rectangle, or larger than the desktop a window can be tracked to, is refused
// and the window keeps its place: such values come from stored settings, never from the window system.
TEST_F(UiWindows, WindowPlacementRefusesSizesNoWindowCanTake) {
    const HWND top = Keep(MakeTop(30, 40, 200, 100, WS_OVERLAPPED | WS_VISIBLE));
    // The limits are asked of the system, so the rows exceed them by exactly one whatever the size
    // of the desktop.
    const int maxWidth = GetSystemMetrics(SM_CXMAXTRACK), maxHeight = GetSystemMetrics(SM_CYMAXTRACK);
    struct Row {
        const char* what;
        RECT normal;
    };
    // In the overflow rows, right less left is 4294967295, which wraps to -1 in 32 bits. The
    // extents need wider arithmetic to be judged by their true size.
    const Row rows[] = {
        {"right left of left", RECT{100, 0, 99, 50}},
        {"bottom above top", RECT{0, 100, 50, 99}},
        {"wider than the desktop", RECT{0, 0, maxWidth + 1, 50}},
        {"higher than the desktop", RECT{0, 0, 50, maxHeight + 1}},
        {"a stored 100000 square", RECT{0, 0, 100000, 100000}},
        {"the width overflows", RECT{INT32_MIN, 0, INT32_MAX, 50}},
        {"the height overflows", RECT{0, INT32_MIN, 50, INT32_MAX}},
    };
    for (const Row& r : rows) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = r.normal;
        SetLastError(0xBEEF);
        EXPECT_FALSE(SetWindowPlacement(top, &wp)) << r.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << r.what;
        // Checked after each row, since a refusal that had already moved the window would
        // otherwise go unnoticed.
        RECT placed;
        GetWindowRect(top, &placed);
        EXPECT_EQ(CRect(placed), CRect(30, 40, 230, 140)) << r.what;
    }
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    // The limit itself is allowed: one more was refused above, so the comparison has to be
    // "greater than".
    wp.rcNormalPosition = RECT{0, 0, maxWidth, maxHeight};
    EXPECT_TRUE(SetWindowPlacement(top, &wp)) << "the whole desktop is still a place";
}

} // namespace
} // namespace uitest
