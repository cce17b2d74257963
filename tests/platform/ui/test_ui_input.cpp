// Input through Qt's event path: mouse messages and their flags, double clicks by class style, the wheel,
// capture taken and lost, focus moving between windows, keys and characters, key state, cursors, file drops
// and the scroll bar of a window.
#include <QScrollBar>
#include <QWidget>

#include "platform/ui/dragdrop.h"
#include "platform/ui/detail/qt_widget.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Injects mouse, wheel, key and file-drop input into a parent with two side-by-side children, and
// checks which window messages come out, for whom and in what order. The fixture builds the three
// windows and drains their start-up messages before a test body runs. A test then sets up a
// recorder or a handler, injects input, pumps the queue so that posted messages are delivered, and
// compares. Focus, capture, key state and the cursor are state outside the windows, so the order
// of calls within a test decides the result.
class UiInput : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(100, 100, 200, 150, WS_OVERLAPPED | WS_VISIBLE));
        m_a = MakeChild(m_parent, 1, 10, 10, 80, 60);
        m_b = MakeChild(m_parent, 2, 100, 10, 80, 60);
        PumpPending();
    }
    HWND m_parent = nullptr;
    HWND m_a = nullptr;
    HWND m_b = nullptr;
};

TEST_F(UiInput, MouseButtonsComeWithClientPointsAndKeyFlags) {
    MessageRecorder rec;
    rec.Watch(m_a);
    rec.Ignore({WM_SETCURSOR, WM_MOUSEMOVE});
    MousePress(m_a, POINT{5, 7});
    MouseRelease(m_a, POINT{5, 7});
    MouseClick(m_a, POINT{6, 8}, Button::Right, MK_SHIFT | MK_CONTROL);
    MousePress(m_a, POINT{1, 2}, Button::Middle);
    PumpPending();
    // The wParam of a press includes the button itself, while that of a release holds only what is
    // still down: MK_LBUTTON and then 0, or MK_RBUTTON with shift and control and then only the
    // two modifiers.
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_LBUTTONDOWN, kPosted | kWParam | kLParam, MK_LBUTTON, MAKELPARAM(5, 7)},
        {m_a, WM_LBUTTONUP, kPosted | kWParam | kLParam, 0, MAKELPARAM(5, 7)},
        {m_a, WM_RBUTTONDOWN, kPosted | kWParam | kLParam, MK_RBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(6, 8)},
        {m_a, WM_RBUTTONUP, kPosted | kWParam, MK_SHIFT | MK_CONTROL},
        {m_a, WM_MBUTTONDOWN, kPosted | kWParam, MK_MBUTTON},
    }));
    // The middle button was left down so that the list above ends with its press; this release
    // keeps it from staying down after the test.
    MouseRelease(m_a, POINT{1, 2}, Button::Middle);
    PumpPending();
}

TEST_F(UiInput, DoubleClicksNeedTheClassStyle) {
    static const char* kPlain = "UiTestNoDoubleClicks";
    // A class name can be registered only once per process, so the static runs this a single time
    // even if the test is repeated. The zeroed style leaves out CS_DBLCLKS, which is the point of
    // the class.
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kPlain;
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    const HWND plain = CreateWindowExA(0, kPlain, "", WS_CHILD | WS_VISIBLE, 0, 80, 50, 50, m_parent, nullptr,
                                       nullptr, nullptr);
    MessageRecorder rec;
    rec.Ignore({WM_SETCURSOR, WM_MOUSEMOVE, WM_PAINT, WM_ERASEBKGND});
    rec.Watch(m_a);
    rec.Watch(plain);
    MouseDoubleClick(m_a, POINT{3, 3});
    PumpPending();
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_LBUTTONDOWN, kPosted},
        {m_a, WM_LBUTTONUP, kPosted},
        {m_a, WM_LBUTTONDBLCLK, kPosted | kWParam, MK_LBUTTON},
        {m_a, WM_LBUTTONUP, kPosted},
    }));
    MouseDoubleClick(plain, POINT{3, 3});
    PumpPending();
    // The same recorder saw a's messages earlier, yet this list names only those of the plain
    // window: each comparison covers what came since the last one. The second press arrives as
    // another WM_LBUTTONDOWN.
    EXPECT_TRUE(rec.Matches({
        {plain, WM_LBUTTONDOWN, kPosted},
        {plain, WM_LBUTTONUP, kPosted},
        {plain, WM_LBUTTONDOWN, kPosted},
        {plain, WM_LBUTTONUP, kPosted},
    }));
}

TEST_F(UiInput, TheWheelGoesToTheFocusInScreenCoordinates) {
    // The focus is set before the recorder exists, so that its messages stay out of the list. The
    // wheel is then turned over a, which must hear nothing.
    SetFocus(m_b);
    MessageRecorder rec;
    rec.Watch(m_a);
    rec.Watch(m_b);
    MouseWheel(m_a, POINT{4, 5}, -WHEEL_DELTA, MK_CONTROL);
    PumpPending();
    // Screen point: parent at (100, 100), child at (10, 10) in it.
    EXPECT_TRUE(rec.Matches({{m_b, WM_MOUSEWHEEL, kPosted | kWParam | kLParam,
                              MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(114, 115)}}));
}

TEST_F(UiInput, CaptureRedirectsTheMouseAndTellsTheWindowThatLosesIt) {
    MessageRecorder rec;
    rec.Watch(m_a);
    rec.Watch(m_b);
    rec.Ignore({WM_SETCURSOR});
    EXPECT_EQ(SetCapture(m_a), nullptr);
    EXPECT_EQ(SetCapture(m_b), m_a);
    EXPECT_EQ(GetCapture(), m_b);
    // A move over a goes to b, in b's client coordinates (b lies 90 pixels to the right of a).
    MouseMove(m_a, POINT{5, 5});
    // The move is posted but WM_CAPTURECHANGED is sent at once, so the queue has to be emptied
    // before the release; otherwise the move would not be recorded between the two capture
    // messages.
    PumpPending();
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // The lParam of WM_CAPTURECHANGED names the new holder, or 0 after a plain release. The move's
    // x is 5 - 90 = -85, stored in the low word as 0xFFAB, so a reader must take that word as
    // signed.
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_CAPTURECHANGED, kSent | kLParam, 0, reinterpret_cast<LPARAM>(m_b)},
        {m_b, WM_MOUSEMOVE, kPosted | kLParam, 0, MAKELPARAM(-85, 5)},
        {m_b, WM_CAPTURECHANGED, kSent | kLParam, 0, 0},
    }));
    // A window destroyed with the capture loses it first.
    SetCapture(m_a);
    DestroyWindow(m_a);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UiInput, FocusMovesBetweenTwoWindowsInWindowsOrder) {
    MessageRecorder rec;
    rec.Watch(m_a);
    rec.Watch(m_b);
    EXPECT_EQ(SetFocus(m_a), nullptr);
    EXPECT_EQ(SetFocus(m_b), m_a);
    EXPECT_EQ(SetFocus(m_b), m_b); // no change, no message
    EXPECT_EQ(GetFocus(), m_b);
    // The loser hears first and is told who gains the focus; the gainer is told who lost it, with
    // 0 when no window had it.
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_SETFOCUS, kSent | kWParam, 0},
        {m_a, WM_KILLFOCUS, kSent | kWParam, reinterpret_cast<WPARAM>(m_b)},
        {m_b, WM_SETFOCUS, kSent | kWParam, reinterpret_cast<WPARAM>(m_a)},
    }));
    // The focused window's destruction hands the focus to its parent.
    DestroyWindow(m_b);
    EXPECT_EQ(GetFocus(), m_parent);
}

TEST_F(UiInput, KeysBecomeKeyAndCharacterMessagesForTheFocus) {
    SetFocus(m_a);
    MessageRecorder rec;
    rec.Watch(m_a);
    SHORT shiftDuringChar = 0;
    Handlers::Get().On(m_a, WM_CHAR, [&](HWND, WPARAM c, LPARAM) -> LRESULT {
        // The return key also produces a WM_CHAR, after shift is up, and must not overwrite the
        // value. The starting 0 makes the later check fail if 'A' never arrives.
        if (c == 'A')
            shiftDuringChar = GetKeyState(VK_SHIFT);
        return 0;
    });
    KeyPress(m_parent, VK_SHIFT); // keys go to the focus, whichever widget Qt gave them to
    KeyClick(m_parent, 'A', 'A', MK_SHIFT);
    KeyRelease(m_parent, VK_SHIFT);
    KeyClick(m_parent, VK_RETURN, '\r');
    // No character is given for this key, so only a down and an up are expected, without WM_CHAR.
    KeyClick(m_parent, VK_F1 + 4);
    // Shift's release has been injected before this pump, yet the handler must still find shift
    // down: GetKeyState follows the messages as they are taken from the queue, not the latest
    // input. A negative SHORT means the high bit is set, which is the "down" bit.
    PumpPending();
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_KEYDOWN, kPosted | kWParam, VK_SHIFT},
        {m_a, WM_KEYDOWN, kPosted | kWParam, 'A'},
        {m_a, WM_CHAR, kPosted | kWParam, 'A'},
        {m_a, WM_KEYUP, kPosted | kWParam, 'A'},
        {m_a, WM_KEYUP, kPosted | kWParam, VK_SHIFT},
        {m_a, WM_KEYDOWN, kPosted | kWParam, VK_RETURN},
        {m_a, WM_CHAR, kPosted | kWParam, '\r'},
        {m_a, WM_KEYUP, kPosted | kWParam, VK_RETURN},
        {m_a, WM_KEYDOWN, kPosted | kWParam, VK_F1 + 4},
        {m_a, WM_KEYUP, kPosted | kWParam, VK_F1 + 4},
    }));
    EXPECT_LT(shiftDuringChar, 0); // down while the character was handled
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(UiInput, CursorsBySystemIdAndTheClassCursorOnMouseMoves) {
    const HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_CROSS), cross);
    EXPECT_NE(LoadCursorA(nullptr, IDC_SIZEWE), cross);
    // The sentinel shows that the error code read afterwards was set by this call and is not left
    // over from an earlier one.
    SetLastError(kSentinel);
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(GetLastError(), 1814u);

    MessageRecorder rec;
    rec.Watch(m_a);
    rec.Watch(m_parent);
    MouseMove(m_a, POINT{3, 4});
    PumpPending();
    // The parent decides first (DefWindowProc asks it); nobody answers, so the class's cursor is set.
    EXPECT_TRUE(rec.Matches({
        {m_a, WM_SETCURSOR, kSent | kWParam | kLParam, reinterpret_cast<WPARAM>(m_a),
         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {m_parent, WM_SETCURSOR, kSent | kWParam, reinterpret_cast<WPARAM>(m_a)},
        {m_a, WM_MOUSEMOVE, kPosted | kLParam, 0, MAKELPARAM(3, 4)},
    }));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    // SetCursor returns the cursor it replaces; from here the cross is current, which the last
    // check relies on.
    EXPECT_EQ(SetCursor(cross), LoadCursorA(nullptr, IDC_ARROW));
    POINT pos;
    ASSERT_TRUE(GetCursorPos(&pos));
    // Parent 100, child 10 and point 3 make 113; for y, 100 + 10 + 4 = 114.
    EXPECT_EQ(pos.x, 113);
    EXPECT_EQ(pos.y, 114);
    SetLastError(kSentinel);
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x4321)), nullptr); // not a cursor
    EXPECT_EQ(GetCursor(), cross);
}

TEST_F(UiInput, DroppedFilesReachWindowsThatAcceptThem) {
    std::vector<std::string> names;
    POINT where{};
    Handlers::Get().On(m_a, WM_DROPFILES, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        const auto drop = reinterpret_cast<HDROP>(w);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[MAX_PATH];
            // Without a buffer the call returns the length needed, not counting the terminator,
            // which equals what the copying call returns.
            const UINT length = DragQueryFileA(drop, i, nullptr, 0);
            EXPECT_EQ(DragQueryFileA(drop, i, name, sizeof name), length);
            names.push_back(name);
        }
        DragQueryPoint(drop, &where);
        char tiny[4];
        // Four bytes hold three characters and the terminator, so 3 is returned.
        EXPECT_EQ(DragQueryFileA(drop, 0, tiny, sizeof tiny), 3u); // truncated
        EXPECT_EQ(DragQueryFileA(drop, count, tiny, sizeof tiny), 0u);
        // This frees the drop, so it has to come after the last query on the handle.
        DragFinish(drop);
        return 0;
    });
    // The handler is already in place, so an empty list shows that the drop was held back and not
    // merely unheard.
    DropFiles(m_a, POINT{5, 6}, {"/disc/IMAGES/IM1"});
    PumpPending();
    EXPECT_TRUE(names.empty()); // not accepted yet
    DragAcceptFiles(m_a, TRUE);
    EXPECT_TRUE(GetWindowLongPtrA(m_a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    DropFiles(m_a, POINT{5, 6}, {"/disc/IMAGES/IM1", "/disc/DICOMDIR"});
    PumpPending();
    // The injected paths are in host form; the window gets them with drive C: in front and
    // backslashes.
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\disc\\IMAGES\\IM1", "C:\\disc\\DICOMDIR"}));
    EXPECT_EQ(where.x, 5);
    EXPECT_EQ(where.y, 6);
    SetLastError(kSentinel);
    EXPECT_EQ(DragQueryFileA(reinterpret_cast<HDROP>(0x1234), 0xFFFFFFFFu, nullptr, 0), 0u);
}

TEST_F(UiInput, AWindowScrollBarKeepsWindowsRules) {
    const HWND list = MakeChild(m_parent, 3, 0, 80, 120, 60, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // The range 0 to 99 with a page of 10 allows positions up to 99 - 10 + 1 = 90, so the
    // requested 95 becomes 90.
    EXPECT_EQ(SetScrollInfo(list, SB_VERT, &info, TRUE), 90); // clamped to max - page + 1
    SCROLLINFO back{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &back));
    EXPECT_EQ(back.nMax, 99);
    EXPECT_EQ(back.nPage, 10u);
    EXPECT_EQ(back.nPos, 90);
    SetLastError(kSentinel);
    EXPECT_FALSE(GetScrollInfo(m_a, SB_VERT, &back));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SCROLLBARS));
    // The return value is the previous position; the bar now stands at 3, the value the checks
    // after the step expect.
    EXPECT_EQ(SetScrollPos(list, SB_VERT, 3, TRUE), 90);

    // A person steps the bar: the window hears of it and the position stays where the window puts it.
    QWidget* widget = PlatformWidgetOf(list);
    ASSERT_NE(widget, nullptr);
    auto* bar = widget->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().x(), 120 - 17);
    MessageRecorder rec;
    rec.Watch(list);
    // The messages are sent, not posted, while this call runs, so no pump is needed before
    // comparing.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_TRUE(rec.Matches({
        {list, WM_VSCROLL, kSent | kWParam, MAKEWPARAM(SB_LINEDOWN, 0)},
        {list, WM_VSCROLL, kSent | kWParam, MAKEWPARAM(SB_ENDSCROLL, 0)},
    }));
    // Nothing here answers WM_VSCROLL by setting a position, so the step must not stick: both the
    // window's position and the Qt bar's value remain 3.
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 3);
    EXPECT_EQ(bar->value(), 3);
}

} // namespace
} // namespace uitest
