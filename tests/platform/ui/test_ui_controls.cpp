// The built-in controls behind their messages: clicks, typing and owner drawing turned into the parent's
// notifications through injected input, subclass procedures seeing input first, and message results.
#include <QApplication>
#include <QClipboard>

#include "platform/gdi/dc.h"
#include "platform/ui/controls.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

class UiControls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(50, 50, 300, 200, WS_OVERLAPPED | WS_VISIBLE));
        PumpPending();
    }
    HWND Make(const char* cls, const char* text, DWORD style, int id, RECT r = RECT{10, 10, 110, 40}) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    }
    // The parent's WM_COMMAND rows only.
    MessageRecorder& Commands() {
        m_rec.Watch(m_parent);
        m_rec.Ignore({WM_SETCURSOR, WM_MOUSEMOVE, WM_PAINT, WM_ERASEBKGND, WM_PARENTNOTIFY, WM_CTLCOLORBTN,
                      WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_DRAWITEM});
        PumpPending();
        m_rec.Clear();
        return m_rec;
    }
    std::string Text(HWND hwnd) {
        char buffer[256];
        GetWindowTextA(hwnd, buffer, sizeof buffer);
        return buffer;
    }

    HWND m_parent = nullptr;
    MessageRecorder m_rec;
};

TEST_F(UiControls, ClickingAPushButtonTellsTheParent) {
    const HWND button = Make(WC_BUTTONA, "OK", BS_PUSHBUTTON, 7);
    ASSERT_NE(button, nullptr);
    MessageRecorder& rec = Commands();
    MouseClick(button, POINT{20, 10});
    PumpPending();
    EXPECT_TRUE(rec.Matches({{m_parent, WM_COMMAND, kSent | kWParam | kLParam, MAKEWPARAM(7, BN_CLICKED),
                              reinterpret_cast<LPARAM>(button)}}));
    // Released outside: no click.
    MousePress(button, POINT{20, 10});
    MouseRelease(button, POINT{200, 10});
    PumpPending();
    EXPECT_TRUE(rec.Matches({}));
}

TEST_F(UiControls, CheckBoxesAndRadioButtonsFollowTheirKind) {
    const HWND autoBox = Make(WC_BUTTONA, "a", BS_AUTOCHECKBOX, 1, RECT{10, 10, 100, 30});
    const HWND plainBox = Make(WC_BUTTONA, "b", BS_CHECKBOX, 2, RECT{10, 40, 100, 60});
    const HWND r1 = Make(WC_BUTTONA, "r1", BS_AUTORADIOBUTTON | WS_GROUP, 3, RECT{110, 10, 200, 30});
    const HWND r2 = Make(WC_BUTTONA, "r2", BS_AUTORADIOBUTTON, 4, RECT{110, 40, 200, 60});
    const HWND other = Make(WC_BUTTONA, "o", BS_AUTORADIOBUTTON | WS_GROUP, 5, RECT{110, 70, 200, 90});
    SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND h : {autoBox, plainBox, r2})
        MouseClick(h, POINT{5, 8});
    PumpPending();
    struct Row {
        HWND hwnd;
        LRESULT check;
    } const rows[] = {{autoBox, BST_CHECKED}, {plainBox, BST_UNCHECKED}, {r1, BST_UNCHECKED},
                      {r2, BST_CHECKED},     {other, BST_CHECKED}};
    for (const Row& row : rows)
        EXPECT_EQ(SendMessageA(row.hwnd, BM_GETCHECK, 0, 0), row.check) << Text(row.hwnd);
    // A second click leaves an automatic radio button checked.
    MouseClick(r2, POINT{5, 8});
    PumpPending();
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(UiControls, OwnerDrawnButtonIsDrawnByItsParentWhilePressed) {
    std::vector<UINT> states;
    Handlers::Get().On(m_parent, WM_DRAWITEM, [&](HWND, WPARAM id, LPARAM lParam) -> LRESULT {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        EXPECT_EQ(id, 9u);
        EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_BUTTON));
        EXPECT_EQ(dis->rcItem.right, 100);
        const HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
        FillRect(dis->hDC, &dis->rcItem, brush);
        DeleteObject(brush);
        states.push_back(dis->itemState);
        return TRUE;
    });
    const HWND button = Make(WC_BUTTONA, "", BS_OWNERDRAW, 9);
    PumpPending();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back() & ODS_SELECTED, 0u);
    EXPECT_EQ(GrabPixel(button, 50, 15), RGB(0, 0, 255));
    MessageRecorder& rec = Commands();
    MousePress(button, POINT{50, 15});
    PumpPending();
    EXPECT_EQ(states.back() & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(GrabPixel(button, 50, 15), RGB(255, 0, 0));
    GrabToPng(button, "owner_drawn_pressed");
    MouseRelease(button, POINT{50, 15});
    PumpPending();
    EXPECT_EQ(states.back() & ODS_SELECTED, 0u);
    EXPECT_TRUE(rec.Matches({{m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(9, BN_CLICKED)}}));
    EnableWindow(button, FALSE);
    PumpPending();
    EXPECT_NE(states.back() & ODS_DISABLED, 0u);
}

TEST_F(UiControls, TypingIntoAnEditChangesItsTextAndTellsTheParent) {
    const HWND edit = Make(WC_EDITA, "", WS_BORDER, 4);
    SetFocus(edit);
    MessageRecorder& rec = Commands();
    KeyClick(edit, '1', '1');
    KeyClick(edit, 'A', 'a');
    PumpPending();
    EXPECT_EQ(Text(edit), "1a");
    EXPECT_TRUE(rec.Matches({
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_UPDATE)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_CHANGE)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_UPDATE)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_CHANGE)},
    }));
    KeyClick(edit, VK_BACK, '\b');
    PumpPending();
    EXPECT_EQ(Text(edit), "1");
    EXPECT_EQ(GetWindowTextLengthA(edit), 1);
    rec.Clear();
    // Moving the focus away tells the parent.
    SetFocus(m_parent);
    EXPECT_TRUE(rec.Matches({
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_KILLFOCUS)},
        {m_parent, WM_SETFOCUS, kSent},
    }));
}

// A subclass that drops letters, the way a program filters an edit.
WNDPROC g_editProc = nullptr;
LRESULT CALLBACK NoLetters(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR && std::isalpha(static_cast<int>(wParam)))
        return 0;
    return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

TEST_F(UiControls, ASubclassSeesCharactersFirstAndMayDropThem) {
    const HWND edit = Make(WC_EDITA, "", WS_BORDER, 4);
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoLetters)));
    SetFocus(edit);
    for (char c : std::string("4x2"))
        KeyClick(edit, std::isalpha(c) ? std::toupper(c) : c, c);
    PumpPending();
    EXPECT_EQ(Text(edit), "42");
}

TEST_F(UiControls, EditMessagesAnswerAsOnWindows) {
    const HWND edit = Make(WC_EDITA, "abcdef", ES_AUTOHSCROLL, 4);
    const HWND number = Make(WC_EDITA, "", ES_NUMBER, 5, RECT{10, 50, 110, 80});
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_SETSEL, 1, 3);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELRESULT(1, 3));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(Text(edit), "aXYdef");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 6u);
    // The limit refuses typing beyond it.
    SendMessageA(edit, EM_LIMITTEXT, 6, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 6);
    SendMessageA(edit, EM_SETSEL, 6, 6);
    SetFocus(edit);
    KeyClick(edit, 'Q', 'q');
    PumpPending();
    EXPECT_EQ(Text(edit), "aXYdef");
    // ES_NUMBER takes digits only.
    SetFocus(number);
    KeyClick(number, '7', '7');
    KeyClick(number, VK_OEM_MINUS, '-');
    KeyClick(number, '8', '8');
    PumpPending();
    EXPECT_EQ(Text(number), "78");
    // A truncated read copies what fits and says how much.
    char small[3];
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "aX");
}

TEST_F(UiControls, ParentColoursAreHonoured) {
    const HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    Handlers::Get().On(m_parent, WM_CTLCOLORSTATIC, [&](HWND, WPARAM wParam, LPARAM) -> LRESULT {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(yellow);
    });
    const HWND label = Make(WC_STATICA, "", SS_LEFT, -1);
    PumpPending();
    GrabToPng(label, "static_coloured");
    EXPECT_EQ(GrabPixel(label, 50, 15), RGB(255, 255, 0));
    DestroyWindow(label);
    DeleteObject(yellow);
}

} // namespace
} // namespace uitest
