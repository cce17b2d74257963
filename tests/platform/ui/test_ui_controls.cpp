// The built-in controls behind their messages: clicks, typing and owner drawing turned into the parent's
// notifications through injected input, subclass procedures seeing input first, and message results.
#include <cstring>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/fonts.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/msgbox.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// A dark pixel of text (glyph edges are smoothed).
bool IsInk(DWORD c) {
    // All three channels must be below 100, so pure red (255, 0, 0) and a grey edge such as (120,
    // 120, 120) do not count.
    return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
}

// Each test gets a fresh 300 x 200 parent that receives the notifications, plus one recorder to
// read them from.
class UiControls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(50, 50, 300, 200, WS_OVERLAPPED | WS_VISIBLE));
        PumpPending();
    }
    // The rectangle holds edges in the parent's client coordinates and is turned into a size here:
    // the default becomes a 100 x 30 control at (10, 10). The id travels in the menu parameter,
    // widened through INT_PTR so that -1 keeps its sign.
    HWND Make(const char* cls, const char* text, DWORD style, int id, RECT r = RECT{10, 10, 110, 40}) {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               nullptr, nullptr);
    }
    // The parent's WM_COMMAND rows only.
    MessageRecorder& Commands() {
        // Call this after the controls are set up and before the input under test. The recorder is
        // the fixture's own member, so a reference from an earlier call sees the same records.
        m_rec.Watch(m_parent);
        m_rec.Ignore({WM_SETCURSOR, WM_MOUSEMOVE, WM_PAINT, WM_ERASEBKGND, WM_PARENTNOTIFY, WM_CTLCOLORBTN,
                      WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_DRAWITEM});
        // Messages still queued from creation or focus changes are run first and then cleared. In
        // the reverse order they would show up as results of the test's own input.
        PumpPending();
        m_rec.Clear();
        return m_rec;
    }
    // Text longer than 255 characters is cut, as the last byte of the buffer holds the terminator.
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
    // The button is 100 wide, so x = 200 lies outside it, although the press began inside.
    MouseRelease(button, POINT{200, 10});
    PumpPending();
    // Nothing clears the recorder between the two checks, so the empty list relies on the first
    // Matches having taken the click it compared.
    EXPECT_TRUE(rec.Matches({}));
}

TEST_F(UiControls, CheckBoxesAndRadioButtonsFollowTheirKind) {
    const HWND autoBox = Make(WC_BUTTONA, "a", BS_AUTOCHECKBOX, 1, RECT{10, 10, 100, 30});
    const HWND plainBox = Make(WC_BUTTONA, "b", BS_CHECKBOX, 2, RECT{10, 40, 100, 60});
    // WS_GROUP opens a radio group that runs up to the next control with that style: r1 and r2
    // form one group, and "other" starts a second.
    const HWND r1 = Make(WC_BUTTONA, "r1", BS_AUTORADIOBUTTON | WS_GROUP, 3, RECT{110, 10, 200, 30});
    const HWND r2 = Make(WC_BUTTONA, "r2", BS_AUTORADIOBUTTON, 4, RECT{110, 40, 200, 60});
    const HWND other = Make(WC_BUTTONA, "o", BS_AUTORADIOBUTTON | WS_GROUP, 5, RECT{110, 70, 200, 90});
    // Both groups start with a checked button. Clicking r2 must then clear r1, its group mate, and
    // leave "other" as it was.
    SendMessageA(r1, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(other, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND h : {autoBox, plainBox, r2})
        MouseClick(h, POINT{5, 8});
    PumpPending();
    struct Row {
        HWND hwnd;
        // BS_AUTOCHECKBOX toggles itself on a click. BS_CHECKBOX only notifies its parent and
        // leaves the check to the program, so plainBox stays unchecked.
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
    // Installed before the button is made, so its very first paint is captured too. The lambda
    // holds states by reference and adds one entry per drawing request.
    Handlers::Get().On(m_parent, WM_DRAWITEM, [&](HWND, WPARAM id, LPARAM lParam) -> LRESULT {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        EXPECT_EQ(id, 9u);
        EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_BUTTON));
        // The rectangle is in the button's own coordinates: the default edges 10 and 110 give a
        // right edge of 100.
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
    // The number of paints is not fixed, so the checks look at the last state only.
    EXPECT_EQ(states.back() & ODS_SELECTED, 0u);
    EXPECT_EQ(GrabPixel(button, 50, 15), RGB(0, 0, 255));
    MessageRecorder& rec = Commands();
    MousePress(button, POINT{50, 15});
    PumpPending();
    // The press both pushes the button and gives it the focus, so the two state bits must appear
    // together.
    EXPECT_EQ(states.back() & (ODS_SELECTED | ODS_FOCUS), static_cast<UINT>(ODS_SELECTED | ODS_FOCUS));
    EXPECT_EQ(GrabPixel(button, 50, 15), RGB(255, 0, 0));
    GrabToPng(button, "owner_drawn_pressed");
    MouseRelease(button, POINT{50, 15});
    PumpPending();
    EXPECT_EQ(states.back() & ODS_SELECTED, 0u);
    // The drawing requests made meanwhile are on the ignore list in Commands, which leaves the
    // click as the one expected record.
    EXPECT_TRUE(rec.Matches({{m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(9, BN_CLICKED)}}));
    EnableWindow(button, FALSE);
    PumpPending();
    // Disabling the button makes it repaint, and the parent learns the new look through the state
    // bit.
    EXPECT_NE(states.back() & ODS_DISABLED, 0u);
}

// The item's DC holds the button's font (WM_SETFONT), not the DC's default one.
TEST_F(UiControls, OwnerDrawnButtonIsDrawnWithItsOwnFont) {
    // A negative height asks for a character height of 11 units; a positive one would mean the
    // whole cell, internal leading included.
    const HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    ASSERT_NE(font, nullptr);
    std::vector<HGDIOBJ> fonts;
    Handlers::Get().On(m_parent, WM_DRAWITEM, [&](HWND, WPARAM, LPARAM lParam) -> LRESULT {
        // This reads the font handle selected into the item's DC while the message is being
        // handled, so the test compares identity and needs no pixels.
        fonts.push_back(GetCurrentObject(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, OBJ_FONT));
        return TRUE;
    });
    const HWND button = Make(WC_BUTTONA, "Configurer...", BS_OWNERDRAW, 9);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Forces a paint after the font is set. Only the last recorded font is compared, so an earlier
    // paint with another font would not matter.
    InvalidateRect(button, nullptr, TRUE);
    PumpPending();
    ASSERT_FALSE(fonts.empty());
    EXPECT_EQ(fonts.back(), font);
    // The window goes first, so that no control still refers to the font when it is deleted.
    DestroyWindow(button);
    DeleteObject(font);
}

TEST_F(UiControls, TypingIntoAnEditChangesItsTextAndTellsTheParent) {
    const HWND edit = Make(WC_EDITA, "", WS_BORDER, 4);
    // The focus is set before Commands is called, so the EN_SETFOCUS it causes is cleared and the
    // list below starts with the first key.
    SetFocus(edit);
    MessageRecorder& rec = Commands();
    KeyClick(edit, '1', '1');
    KeyClick(edit, 'A', 'a');
    PumpPending();
    EXPECT_EQ(Text(edit), "1a");
    // Each character that changes the text gives a pair: EN_UPDATE before the new text is shown,
    // EN_CHANGE after it. Two keys therefore make four rows.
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
    // Drops the EN_UPDATE and EN_CHANGE of the backspace, so that only the focus change is left to
    // compare.
    rec.Clear();
    // Moving the focus away tells the parent.
    SetFocus(m_parent);
    // These messages are sent from within SetFocus, so no pump is needed. The edit loses the focus
    // before the parent window gains it, which fixes the order.
    EXPECT_TRUE(rec.Matches({
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(4, EN_KILLFOCUS)},
        {m_parent, WM_SETFOCUS, kSent},
    }));
}

// A subclass that drops letters, the way a program filters an edit.
WNDPROC g_editProc = nullptr;
// Returning 0 without calling on means that the edit never sees the letter. Every other message,
// including the WM_KEYDOWN of that same letter, still goes to the former procedure.
LRESULT CALLBACK NoLetters(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CHAR && std::isalpha(static_cast<int>(wParam)))
        return 0;
    return CallWindowProcA(g_editProc, hwnd, msg, wParam, lParam);
}

TEST_F(UiControls, ASubclassSeesCharactersFirstAndMayDropThem) {
    const HWND edit = Make(WC_EDITA, "", WS_BORDER, 4);
    // The returned value is the former procedure and must be kept for the subclass to pass
    // messages on. It is called through CallWindowProcA, because Windows may return a special
    // handle here and not a plain function address.
    g_editProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoLetters)));
    SetFocus(edit);
    for (char c : std::string("4x2"))
        KeyClick(edit, std::isalpha(c) ? std::toupper(c) : c, c);
    // A separate recorder is used because Commands would pump the queue and clear the keys just
    // injected. They are still waiting here, and the pump below delivers them while the edit is
    // watched.
    MessageRecorder rec;
    rec.Watch(edit);
    rec.Ignore({WM_PAINT, WM_ERASEBKGND});
    PumpPending();
    // Each key reaches the window once: what the widget leaves is not sent back as new input.
    std::vector<Expected> once;
    // Three keys make nine expected messages. For 'x' they are WM_KEYDOWN with 'X', WM_CHAR with
    // 'x' and WM_KEYUP with 'X'. The letter's WM_CHAR is listed too, since it reaches the window
    // before the subclass drops it.
    for (char c : std::string("4x2")) {
        const WPARAM vk = std::isalpha(c) ? std::toupper(c) : c;
        once.push_back({edit, WM_KEYDOWN, kPosted | kWParam, vk});
        once.push_back({edit, WM_CHAR, kPosted | kWParam, static_cast<WPARAM>(c)});
        once.push_back({edit, WM_KEYUP, kPosted | kWParam, vk});
    }
    EXPECT_TRUE(rec.Matches(once));
    EXPECT_EQ(Text(edit), "42");
}

TEST_F(UiControls, EditMessagesAnswerAsOnWindows) {
    const HWND edit = Make(WC_EDITA, "abcdef", ES_AUTOHSCROLL, 4);
    const HWND number = Make(WC_EDITA, "", ES_NUMBER, 5, RECT{10, 50, 110, 80});
    DWORD start = 0, end = 0;
    SendMessageA(edit, EM_SETSEL, 1, 3);
    // The selection comes back twice: packed in the result, start in the low word and end in the
    // high word, and through the two pointers.
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
              MAKELRESULT(1, 3));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    // Selection 1 to 3 covers "bc", so "abcdef" turns into "aXYdef". The length stays at 6, which
    // the limit check further down depends on.
    SendMessageA(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("XY"));
    EXPECT_EQ(Text(edit), "aXYdef");
    // Start 0 with end -1 selects the whole text, so the end reads back as its length, 6.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(end, 6u);
    // The limit refuses typing beyond it.
    SendMessageA(edit, EM_LIMITTEXT, 6, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 6);
    // An empty selection at the end matters here: with characters selected, the typed key would
    // replace them and fit within the limit.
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
    // The minus sign is refused while the digits on either side of it are kept.
    EXPECT_EQ(Text(number), "78");
    // A truncated read copies what fits and says how much.
    char small[3];
    // The size counts the terminator, so 3 bytes hold two characters, and the result, 2, leaves
    // the terminator out.
    EXPECT_EQ(SendMessageA(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "aX");
}

// The limit binds what a person types or pastes and EM_REPLACESEL, never the program's WM_SETTEXT; what it
// refuses is told with EN_MAXTEXT. Each row: an edit limited to 6 holding "abcdefgh" (set past the limit),
// the selection, then one entry.
TEST_F(UiControls, EditLimitBindsEntryButNotSetText) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Two lines, so that the rows can tell a single-line paste, which stops at the break, from a
    // multi-line one, which runs into the limit.
    const char clip[] = "12345\r\nsecond";
    // Clipboard memory has to be movable, and sizeof includes the terminating zero that CF_TEXT
    // requires.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof clip);
    std::memcpy(GlobalLock(memory), clip, sizeof clip);
    GlobalUnlock(memory);
    // Once this succeeds the system owns the memory, which is why the test does not free it.
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    enum class Entry { Type, CtrlV, ShiftInsert, ReplaceSel };
    // Room is the limit less what stays outside the selection. Replacing 0..3 of the 8 characters
    // keeps 5, so one fits: typing 'x' is accepted whole, while "12345" is cut to "1" and
    // reported. At 8..8 nothing fits. Replacing 0..8 leaves room for 6: a single line takes
    // "12345" without complaint, but in a multi-line edit the sixth character would be a lone
    // '\r', so the break is left out and reported. The read-only edit refuses the paste without
    // EN_MAXTEXT.
    struct Row {
        DWORD style;
        int start, end;
        Entry entry;
        const char* expected;
        bool maxText;
    } const rows[] = {
        {0, 0, 3, Entry::Type, "xdefgh", false},
        {0, 8, 8, Entry::Type, "abcdefgh", true},
        {0, 0, 3, Entry::CtrlV, "1defgh", true},
        {0, 0, 8, Entry::CtrlV, "12345", false}, // a single line takes the first line only
        {0, 0, 8, Entry::ShiftInsert, "12345", false},
        {0, 0, 3, Entry::ReplaceSel, "1defgh", true},
        {ES_MULTILINE, 8, 8, Entry::Type, "abcdefgh", true},
        {ES_MULTILINE, 0, 8, Entry::CtrlV, "12345", true}, // never half a line break
        {ES_READONLY, 0, 3, Entry::CtrlV, "abcdefgh", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.style << " " << row.start << ".." << row.end << " "
                                        << static_cast<int>(row.entry));
        const HWND edit = Make(WC_EDITA, "", row.style, 4);
        // The limit is set before the text, so the check after it shows that 8 characters get past
        // a limit of 6 when the program sets them.
        SendMessageA(edit, EM_LIMITTEXT, 6, 0);
        SetWindowTextA(edit, "abcdefgh");
        EXPECT_EQ(Text(edit), "abcdefgh");
        SetFocus(edit);
        SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(row.start), row.end);
        // Called once per row, after the text, focus and selection are in place, so the records
        // hold only what the entry itself caused.
        MessageRecorder& rec = Commands();
        switch (row.entry) {
        case Entry::Type:
            KeyClick(edit, 'X', 'x');
            break;
        case Entry::CtrlV:
            KeyPress(edit, VK_CONTROL, 0, MK_CONTROL);
            // With Ctrl held, the character for V is the control code 0x16, which is 'V' (0x56)
            // less 0x40.
            KeyClick(edit, 'V', '\x16', MK_CONTROL);
            KeyRelease(edit, VK_CONTROL);
            break;
        case Entry::ShiftInsert:
            KeyPress(edit, VK_SHIFT, 0, MK_SHIFT);
            KeyClick(edit, VK_INSERT, 0, MK_SHIFT);
            KeyRelease(edit, VK_SHIFT);
            break;
        case Entry::ReplaceSel:
            // The same five characters as the clipboard's first line, so this row and the Ctrl+V
            // row with the same selection must agree.
            SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("12345"));
            break;
        }
        PumpPending();
        EXPECT_EQ(Text(edit), row.expected);
        bool maxText = false;
        // The entry may also cause EN_UPDATE and EN_CHANGE, so the records are searched for
        // EN_MAXTEXT and not compared as a whole list.
        for (const platform::MessageRecord& r : rec.Take())
            maxText = maxText || (r.message == WM_COMMAND && HIWORD(r.wParam) == EN_MAXTEXT);
        EXPECT_EQ(maxText, row.maxText);
        // Each row makes its edit at the same place with the same id, so the old one has to go
        // before the next is created.
        DestroyWindow(edit);
    }
}

TEST_F(UiControls, ParentColoursAreHonoured) {
    const HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    // The brush returned here paints the static's background. The control only borrows it, so the
    // test keeps it alive until the label is destroyed.
    Handlers::Get().On(m_parent, WM_CTLCOLORSTATIC, [&](HWND, WPARAM wParam, LPARAM) -> LRESULT {
        SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return reinterpret_cast<LRESULT>(yellow);
    });
    const HWND label = Make(WC_STATICA, "", SS_LEFT, -1);
    PumpPending();
    GrabToPng(label, "static_coloured");
    // The label has no text, so its middle pixel shows the background alone.
    EXPECT_EQ(GrabPixel(label, 50, 15), RGB(255, 255, 0));
    DestroyWindow(label);
    DeleteObject(yellow);
}

TEST_F(UiControls, ComboAndListBoxAnswerTheirMessages) {
    // Only the combo sorts, so the same strings end up at different indexes in the two controls.
    const HWND combo = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_SORT, 20, RECT{10, 10, 150, 35});
    const HWND list = Make(WC_LISTBOXA, "", LBS_NOTIFY | WS_BORDER, 21, RECT{10, 50, 150, 150});
    // The rows build on one another, so their order matters. After the two additions the combo
    // holds Apple, pear and the list pear, Apple. Inserting "fig" at 1 ignores sorting and gives
    // Apple, fig, pear and pear, fig, Apple. Index 9 is past the end and fails.
    struct Row {
        UINT cb, lb;
        WPARAM wParam;
        const char* text;
        // Searches ignore case; the exact one needs the whole string, so "App" fails, while the
        // others match a prefix. Selecting index 7 fails and also clears the selection, so the
        // next read gives the error value. At index 2 the lengths are 4 for "pear" in the combo
        // and 5 for "Apple" in the list.
        LRESULT expected; // the same for both controls (the combo sorts, the list does not)
        LRESULT expectedList;
    } const rows[] = {
        {CB_ADDSTRING, LB_ADDSTRING, 0, "pear", 0, 0},
        {CB_ADDSTRING, LB_ADDSTRING, 0, "Apple", 0, 1},
        {CB_INSERTSTRING, LB_INSERTSTRING, 1, "fig", 1, 1},
        {CB_INSERTSTRING, LB_INSERTSTRING, 9, "kiwi", CB_ERR, LB_ERR},
        {CB_GETCOUNT, LB_GETCOUNT, 0, nullptr, 3, 3},
        {CB_GETCURSEL, LB_GETCURSEL, 0, nullptr, CB_ERR, LB_ERR},
        {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "APPLE", 0, 2},
        {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "App", CB_ERR, LB_ERR},
        {CB_FINDSTRING, LB_FINDSTRING, static_cast<WPARAM>(-1), "pe", 2, 0},
        {CB_SELECTSTRING, LB_SELECTSTRING, static_cast<WPARAM>(-1), "FI", 1, 1},
        {CB_GETCURSEL, LB_GETCURSEL, 0, nullptr, 1, 1},
        {CB_SETCURSEL, LB_SETCURSEL, 7, nullptr, CB_ERR, LB_ERR},
        {CB_GETCURSEL, LB_GETCURSEL, 0, nullptr, CB_ERR, LB_ERR},
        {CB_GETLBTEXTLEN, LB_GETTEXTLEN, 2, nullptr, 4, 5},
        {CB_GETLBTEXTLEN, LB_GETTEXTLEN, 3, nullptr, CB_ERR, LB_ERR},
        {CB_SETITEMDATA, LB_SETITEMDATA, 5, nullptr, CB_ERR, LB_ERR},
        {CB_DELETESTRING, LB_DELETESTRING, 0, nullptr, 2, 2},
    };
    MessageRecorder& rec = Commands();
    for (const Row& row : rows) {
        const auto lParam = reinterpret_cast<LPARAM>(row.text);
        EXPECT_EQ(SendMessageA(combo, row.cb, row.wParam, lParam), row.expected) << std::hex << row.cb;
        EXPECT_EQ(SendMessageA(list, row.lb, row.wParam, lParam), row.expectedList) << std::hex << row.lb;
    }
    // Item data round trip, and the text of an item.
    EXPECT_EQ(SendMessageA(combo, CB_SETITEMDATA, 1, 0x1234), TRUE);
    EXPECT_EQ(SendMessageA(combo, CB_GETITEMDATA, 1, 0), 0x1234);
    char text[16] = {};
    EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, "pear");
    // No notification for what messages did.
    EXPECT_TRUE(rec.Matches({}));
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(UiControls, ChoosingInAComboOrListTellsTheParent) {
    const HWND combo = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 20, RECT{10, 10, 150, 35});
    const HWND list = Make(WC_LISTBOXA, "", LBS_NOTIFY, 21, RECT{10, 50, 150, 150});
    for (const char* s : {"one", "two", "three"}) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // Selecting by message gives the Down key a known start: it moves from item 0 to item 1,
    // "two".
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    MessageRecorder& rec = Commands();
    SetFocus(combo);
    KeyClick(combo, VK_DOWN);
    PumpPending();
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    char text[16];
    GetWindowTextA(combo, text, sizeof text);
    EXPECT_STREQ(text, "two");
    // The item under the mouse: rows are at least a few pixels high, the third one is lower.
    MouseClick(list, POINT{20, 3});
    PumpPending();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // The order follows the focus: the combo gains it and changes, then the click on the list
    // takes it away before the list reports its own focus and selection. The CB_SETCURSEL above
    // leaves no row.
    EXPECT_TRUE(rec.Matches({
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(20, CBN_SETFOCUS)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(20, CBN_SELCHANGE)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(20, CBN_KILLFOCUS)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(21, LBN_SETFOCUS)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(21, LBN_SELCHANGE)},
    }));
}

TEST_F(UiControls, ADropDownComboIsOneLineHighAndKeepsItsDroppedHeight) {
    struct Case {
        DWORD kind;
        bool dropsDown;
    };
    for (const Case& c : {Case{CBS_DROPDOWNLIST, true}, Case{CBS_DROPDOWN, true}, Case{CBS_SIMPLE, false}}) {
        SCOPED_TRACE(c.kind);
        // The rectangle is 150 high. For the two kinds that drop down this is the height with the
        // list open; for CBS_SIMPLE, whose list is always visible, it is the height of the control
        // itself.
        const HWND combo = Make(WC_COMBOBOXA, "", c.kind, 20, RECT{10, 10, 150, 160});
        // Index -1 means the selection field; index 0 further down means the rows of the list.
        const int field = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        EXPECT_GT(field, 8);
        RECT r;
        GetWindowRect(combo, &r);
        // The closed control is its field plus 6 pixels of border. The later field height of 30
        // gives the 36 checked below in the same way.
        EXPECT_EQ(r.bottom - r.top, c.dropsDown ? field + 6 : 150);
        RECT dropped{};
        ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)));
        // The dropped rectangle is in screen coordinates, so it can be compared with the window's
        // own top edge.
        EXPECT_EQ(dropped.top, r.top);
        EXPECT_EQ(dropped.bottom - dropped.top, 150);

        // A new height is the dropped one again; a taller field makes a taller closed control.
        MoveWindow(combo, 10, 10, 140, 200, TRUE);
        SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped.bottom - dropped.top, 200);
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 30), CB_OKAY);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
        GetClientRect(combo, &r);
        // Only the closed kinds follow the field height. The simple combo keeps the 200 it was
        // given by MoveWindow.
        EXPECT_EQ(r.bottom, c.dropsDown ? 36 : 200);
        // A height of 0 is refused, whereas 20 is accepted and read back.
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
        EXPECT_EQ(SendMessageA(combo, CB_SETITEMHEIGHT, 0, 20), CB_OKAY);
        EXPECT_EQ(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0), 20);
        DestroyWindow(combo);
    }
}

TEST_F(UiControls, DroppingAComboTellsTheParentAndItsState) {
    const HWND combo = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 20, RECT{10, 10, 150, 160});
    for (const char* s : {"one", "two", "three"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    MessageRecorder& rec = Commands();
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Unlike a selection made by message, opening and closing the list by message does notify the
    // parent, once for each.
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    PumpPending();
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    PumpPending();
    EXPECT_EQ(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    EXPECT_TRUE(rec.Matches({
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(20, CBN_DROPDOWN)},
        {m_parent, WM_COMMAND, kSent | kWParam, MAKEWPARAM(20, CBN_CLOSEUP)},
    }));
}

TEST_F(UiControls, DraggingATrackbarSendsTrackCodesThenThePosition) {
    const HWND slider = Make(TRACKBAR_CLASSA, "", TBS_NOTICKS, 30, RECT{10, 10, 210, 40});
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(slider, TBM_SETPOS, TRUE, 0);
    // The result is the former page size. It was never set, so it is the default, a fifth of the
    // range: 100 / 5 = 20.
    EXPECT_EQ(SendMessageA(slider, TBM_SETPAGESIZE, 0, 10), 20);
    std::vector<std::pair<UINT, LRESULT>> seen; // code and the position the parent reads meanwhile
    Handlers::Get().On(m_parent, WM_HSCROLL, [&](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
        EXPECT_EQ(reinterpret_cast<HWND>(lParam), slider);
        // The position is read inside the handler, which shows what a program would see at the
        // moment it is notified.
        seen.emplace_back(LOWORD(wParam), SendMessageA(slider, TBM_GETPOS, 0, 0));
        return 0;
    });
    // At position 0 the thumb sits at the left end, so a press at x = 4 takes hold of it and does
    // not page the track.
    MousePress(slider, POINT{4, 15});
    MouseMove(slider, POINT{100, 15}, MK_LBUTTON);
    MouseRelease(slider, POINT{100, 15});
    PumpPending();
    // A drag may send any number of TB_THUMBTRACK codes, so only the last three notifications are
    // pinned down.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3].first, static_cast<UINT>(TB_THUMBTRACK));
    EXPECT_EQ(seen[seen.size() - 2].first, static_cast<UINT>(TB_THUMBPOSITION));
    EXPECT_EQ(seen.back().first, static_cast<UINT>(TB_ENDTRACK));
    const LRESULT dropped = SendMessageA(slider, TBM_GETPOS, 0, 0);
    // The thumb is dropped at the middle of a 200-pixel control, which is close to 50 of 100. The
    // wide bounds allow for the margins of the track and the width of the thumb.
    EXPECT_GT(dropped, 30);
    EXPECT_LT(dropped, 70);
    EXPECT_EQ(seen[seen.size() - 2].second, dropped);
    // A page step from the keyboard: the trackbar moves first, the parent reads the new position.
    seen.clear();
    SetFocus(slider);
    KeyClick(slider, VK_NEXT);
    PumpPending();
    ASSERT_EQ(seen.size(), 2u);
    // Page Down raises the position by the page size of 10 set above, and the handler already
    // reads the raised value.
    EXPECT_EQ(seen[0], std::make_pair(static_cast<UINT>(TB_PAGEDOWN), dropped + 10));
    EXPECT_EQ(seen[1].first, static_cast<UINT>(TB_ENDTRACK));
}

// The track and the thumb where the trackbar draws them: the thumb inside the track, at its left end for
// the minimum and its right end for the maximum, its centre moving in proportion between them. A program
// lays a scale out under the values from them.
TEST_F(UiControls, ATrackbarTellsWhereItsTrackAndThumbAre) {
    const HWND slider = Make(TRACKBAR_CLASSA, "", 0, 32, RECT{10, 10, 210, 40});
    // With a range of 1 to 101, position 51 is exactly halfway, 50 steps from either end, so its
    // thumb should be centred between the other two.
    SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(1, 101));
    RECT channel{}, client{};
    EXPECT_EQ(SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel)), 0);
    GetClientRect(slider, &client);
    EXPECT_GE(channel.left, 0);
    EXPECT_LE(channel.right, client.right);
    EXPECT_GT(channel.right - channel.left, 150);
    // Moves the thumb, checks that it lies within the track and returns its centre. Dividing by
    // 2.0 keeps the half pixel of an odd sum.
    const auto centreAt = [&](int position) {
        SendMessageA(slider, TBM_SETPOS, TRUE, position);
        RECT thumb{};
        SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        EXPECT_GE(thumb.left, channel.left);
        EXPECT_LE(thumb.right, channel.right);
        EXPECT_GT(thumb.right - thumb.left, 0);
        return (thumb.left + thumb.right) / 2.0;
    };
    const double low = centreAt(1), middle = centreAt(51), high = centreAt(101);
    EXPECT_LT(low, channel.left + 20);
    EXPECT_GT(high, channel.right - 20);
    // One pixel of tolerance covers the rounding of the thumb's edges to whole pixels.
    EXPECT_NEAR(middle, (low + high) / 2, 1.0);
}

TEST_F(UiControls, ScrollBarControlLeavesItsPositionToTheProgram) {
    const HWND bar = Make(WC_SCROLLBARA, "", SBS_VERT, 31, RECT{10, 10, 27, 150});
    // The range is 0 to 99 with a page of 10, and the position asked for is 95. The last reachable
    // position is 99 - 10 + 1 = 90.
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 90); // clamped to max - page + 1
    std::vector<UINT> codes;
    Handlers::Get().On(m_parent, WM_VSCROLL, [&](HWND, WPARAM wParam, LPARAM) -> LRESULT {
        codes.push_back(LOWORD(wParam));
        return 0;
    });
    SendMessageA(bar, SBM_SETPOS, 50, TRUE);
    SetFocus(bar);
    KeyClick(bar, VK_DOWN);
    PumpPending();
    EXPECT_EQ((std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}), codes);
    // The handler only notes the codes and sets no position, so the bar still reads 50 after the
    // line down.
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50);
}

TEST_F(UiControls, SpinStepsAfterAskingTheParentAndShowsInItsBuddy) {
    // The edit has to be made first: UDS_AUTOBUDDY takes the window just before the spin control
    // in the z-order as its buddy.
    const HWND buddy = Make(WC_EDITA, "", WS_BORDER, 40, RECT{10, 10, 80, 34});
    const HWND spin = Make(UPDOWN_CLASSA, "", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 41, RECT{0, 0, 16, 24});
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)), buddy);
    RECT r;
    GetWindowRect(spin, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(m_parent, &corner);
    // The buddy ended at 80 and the spin control is 16 wide, so its left edge lands at 80 - 16 =
    // 64.
    EXPECT_EQ(corner.x, 64); // at the buddy's right edge, the buddy narrowed
    SendMessageA(spin, UDM_SETRANGE32, 0, 1200);
    // Starting at 999 makes a single step reach 1000, so the buddy's text also shows the thousands
    // separator.
    SendMessageA(spin, UDM_SETPOS32, 0, 999);
    bool refuse = false;
    std::vector<int> deltas;
    // UDN_DELTAPOS arrives before the position changes, and a nonzero result cancels the step.
    // Since refuse is captured by reference, the test can switch the answer between clicks.
    Handlers::Get().On(m_parent, WM_NOTIFY, [&](HWND, WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
        EXPECT_EQ(nm->hdr.code, UDN_DELTAPOS);
        EXPECT_EQ(nm->hdr.hwndFrom, spin);
        deltas.push_back(nm->iDelta);
        return refuse;
    });
    // The upper arrow fills the top half.
    MouseClick(spin, POINT{8, 4});
    PumpPending();
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 1000);
    char text[16];
    GetWindowTextA(buddy, text, sizeof text);
    EXPECT_STREQ(text, "1,000");
    refuse = true;
    // The control is 24 high, so y = 20 hits the lower arrow.
    MouseClick(spin, POINT{8, 20});
    PumpPending();
    EXPECT_EQ(SendMessageA(spin, UDM_GETPOS32, 0, 0), 1000);
    // The second step is recorded as -1 although it was refused, because the parent is asked
    // before anything moves.
    EXPECT_EQ((std::vector<int>{1, -1}), deltas);
}

TEST_F(UiControls, TabControlAsksBeforeChangingAndTellsAfter) {
    const HWND tabs = Make(WC_TABCONTROLA, "", 0, 50, RECT{10, 10, 290, 150});
    for (const char* name : {"First", "Second"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPSTR>(name);
        item.lParam = 7;
        // Index 9 is beyond the end, so each tab is appended and the order stays First, Second.
        SendMessageA(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
    RECT second{};
    ASSERT_TRUE(SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    RECT page{0, 0, 280, 140};
    // FALSE turns the whole control's rectangle into the area left for a page, so its top must
    // come out at or below the tabs.
    SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GE(page.top, second.bottom);
    bool refuse = true;
    std::vector<UINT> codes;
    // One handler serves both notifications. Its result counts for TCN_SELCHANGING, where nonzero
    // keeps the current tab, and has no effect for TCN_SELCHANGE.
    Handlers::Get().On(m_parent, WM_NOTIFY, [&](HWND, WPARAM, LPARAM lParam) -> LRESULT {
        codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return refuse;
    });
    const POINT onSecond{(second.left + second.right) / 2, (second.top + second.bottom) / 2};
    MouseClick(tabs, onSecond);
    PumpPending();
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
    refuse = false;
    MouseClick(tabs, onSecond);
    PumpPending();
    EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 1);
    // The refused click gives one code. The accepted one gives two, the question and then the
    // report.
    EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}), codes);
    // A change by message is not told.
    EXPECT_EQ(SendMessageA(tabs, TCM_SETCURSEL, 0, 0), 1);
    EXPECT_EQ(codes.size(), 3u);
    GrabToPng(tabs, "tab_control");
}

TEST_F(UiControls, ProgressBarStepsAndStartsOverPastTheEnd) {
    const HWND bar = Make(PROGRESS_CLASSA, "", 0, 60, RECT{10, 10, 210, 30});
    // The rows run in order on one bar. The result is the value before the message: the first row
    // gets the default range 0 to 100, the second the default step of 10.
    struct Row {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        // Steps of 20 reach 20 and 40; the next would be 60, which is 10 past the maximum of 50,
        // so the bar wraps to 10. Setting 80 stops at 50, and a delta of -5 then gives 45.
        int posAfter;
    } const rows[] = {
        {PBM_SETRANGE, 0, MAKELPARAM(0, 50), MAKELRESULT(0, 100), 0},
        {PBM_SETSTEP, 20, 0, 10, 0},
        {PBM_STEPIT, 0, 0, 0, 20},
        {PBM_STEPIT, 0, 0, 20, 40},
        {PBM_STEPIT, 0, 0, 40, 10}, // 60 is past 50: round again from the start
        {PBM_SETPOS, 80, 0, 10, 50},   // clamped
        {PBM_DELTAPOS, static_cast<WPARAM>(-5), 0, 50, 45},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SendMessageA(bar, row.msg, row.wParam, row.lParam), row.result) << std::hex << row.msg;
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), row.posAfter) << std::hex << row.msg;
    }
    // Half of the range fills about 100 of the 200 pixels, so x = 50 lies in the filled part and x
    // = 190 in the empty one.
    SendMessageA(bar, PBM_SETPOS, 25, 0);
    GrabToPng(bar, "progress_half");
    const DWORD filled = GrabPixel(bar, 50, 10);
    const DWORD empty = GrabPixel(bar, 190, 10);
    EXPECT_NE(filled, empty);
}

TEST_F(UiControls, MultiLineEditKeepsWindowsLineBreaks) {
    const HWND edit = Make(WC_EDITA, "one\r\ntwo", ES_MULTILINE | WS_VSCROLL, 70, RECT{10, 10, 200, 100});
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(Text(edit), "one\r\ntwo");
    // The line break counts as two characters: 3 + 2 + 3 = 8.
    EXPECT_EQ(GetWindowTextLengthA(edit), 8);
    MessageRecorder& rec = Commands();
    SetWindowTextA(edit, "a\r\nb\r\nc");
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
    // WM_SETTEXT tells nothing to the parent of a multi-line edit.
    EXPECT_TRUE(rec.Matches({}));
    SetFocus(edit);
    // Position 1 is just after 'a' and before its break, so Enter adds an empty line between "a"
    // and "b".
    SendMessageA(edit, EM_SETSEL, 1, 1);
    KeyClick(edit, VK_RETURN, '\r');
    PumpPending();
    EXPECT_EQ(Text(edit), "a\r\n\r\nb\r\nc");
}

// BM_SETIMAGE on a BS_BITMAP push button: the previous picture back, the new one read by BM_GETIMAGE and
// shown in the middle of the button, its text never shown though still the window's.
TEST_F(UiControls, ABitmapButtonShowsItsPictureAndNotItsText) {
    // Pixels of a 32-bit bitmap are 0x00RRGGBB, while RGB() puts red in the low byte. The same red
    // is therefore 0x00FF0000 here and RGB(255, 0, 0) in the checks.
    std::vector<DWORD> redPixels(12 * 12, 0x00FF0000);
    const HBITMAP red = CreateBitmap(12, 12, 1, 32, redPixels.data());
    std::vector<DWORD> greenPixels(12 * 12, 0x0000FF00);
    const HBITMAP green = CreateBitmap(12, 12, 1, 32, greenPixels.data());
    // The 12 x 12 picture centred in a 40 x 40 button covers 14 to 25 in both directions, so (20,
    // 20) falls inside it.
    const HWND button = Make(WC_BUTTONA, "X", BS_PUSHBUTTON | BS_BITMAP | BS_FLAT, 81, RECT{10, 10, 50, 50});
    // The result is the picture held before; 0 means that there was none.
    EXPECT_EQ(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0)), red);
    EXPECT_EQ(GrabPixel(button, 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP,
                                                     reinterpret_cast<LPARAM>(green))),
              red);
    EXPECT_EQ(GrabPixel(button, 20, 20), RGB(0, 255, 0));
    EXPECT_EQ(Text(button), "X");
    SetWindowTextA(button, "W");
    EXPECT_EQ(Text(button), "W");
    // Changing the text must not bring it onto the button: the centre still shows the green
    // picture.
    EXPECT_EQ(GrabPixel(button, 20, 20), RGB(0, 255, 0));
    // The button does not own its pictures, so the test deletes both bitmaps, after the window
    // that shows one of them is gone.
    DestroyWindow(button);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(UiControls, StaticsShowTextBitmapsAndFrames) {
    // A 4 x 2 red bitmap shown at the top left of an SS_BITMAP static.
    const DWORD redPixels[8] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000,
                                0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000};
    const HBITMAP red = CreateBitmap(4, 2, 1, 32, redPixels);
    const HWND picture = Make(WC_STATICA, "", SS_BITMAP, 80, RECT{10, 10, 40, 40});
    EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
    EXPECT_EQ(reinterpret_cast<HBITMAP>(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0)), red);
    // (3, 1) is the bottom right pixel of the 4 x 2 bitmap. The check at x = 6 then shows that the
    // picture is not stretched over the control.
    EXPECT_EQ(GrabPixel(picture, 3, 1), RGB(255, 0, 0));
    EXPECT_NE(GrabPixel(picture, 6, 1), RGB(255, 0, 0));
    // Text placed by SS_LEFT / SS_CENTER / SS_RIGHT: where the ink is.
    struct Row {
        DWORD style;
        // The labels are 150 wide, so a third is 50 pixels. For SS_CENTER, 1 and 2 mean that all
        // ink lies from x = 50 up to 99.
        int inkFrom, inkTo; // the third of the width the ink must lie in
    } const rows[] = {{SS_LEFT, 0, 1}, {SS_CENTER, 1, 2}, {SS_RIGHT, 2, 3}};
    int y = 50;
    for (const Row& row : rows) {
        const HWND label = Make(WC_STATICA, "ii", row.style, -1, RECT{10, y, 160, y + 20});
        y += 25;
        // Columns are scanned from left to right, so first keeps the leftmost column with ink and
        // last ends at the rightmost. -1 means that none was found.
        int first = -1, last = -1;
        for (int x = 0; x < 150; ++x)
            for (int yy = 0; yy < 20; ++yy)
                if (IsInk(GrabPixel(label, x, yy))) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        ASSERT_GE(first, 0) << row.style;
        EXPECT_GE(first, row.inkFrom * 50) << row.style;
        EXPECT_LT(last, row.inkTo * 50) << row.style;
    }
    // An etched line is drawn, a black frame is black at its edge.
    const HWND etched = Make(WC_STATICA, "", SS_ETCHEDHORZ, -1, RECT{170, 50, 270, 52});
    const HWND frame = Make(WC_STATICA, "", SS_BLACKFRAME, -1, RECT{170, 60, 270, 90});
    // No control covers (250, 20) of the parent, so that pixel is the plain background the line
    // must differ from.
    EXPECT_NE(GrabPixel(etched, 50, 0), GrabPixel(m_parent, 250, 20));
    EXPECT_EQ(GrabPixel(frame, 0, 10), RGB(0, 0, 0));
    // WM_SETFONT: the text grows with the font.
    const HWND big = Make(WC_STATICA, "H", SS_LEFT, -1, RECT{170, 100, 270, 150});
    // Measures from the first row with ink to the last, both included, and gives 0 when nothing is
    // drawn. Only the left 40 columns are read, which is where SS_LEFT puts the letter.
    auto inkHeight = [&] {
        int top = -1, bottom = -1;
        for (int yy = 0; yy < 50; ++yy)
            for (int x = 0; x < 40; ++x)
                if (IsInk(GrabPixel(big, x, yy))) {
                    top = top < 0 ? yy : top;
                    bottom = yy;
                }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int before = inkHeight();
    LOGFONTA lf{};
    lf.lfHeight = -36;
    std::strcpy(lf.lfFaceName, "Arial");
    const HFONT font = CreateFontIndirectA(&lf);
    SendMessageA(big, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(big, WM_GETFONT, 0, 0)), font);
    // The default font's height is not assumed; the 36-unit font only has to add more than 10 rows
    // of ink.
    EXPECT_GT(inkHeight(), before + 10);
    GrabToPng(m_parent, "statics");
    // The label and the picture are destroyed before the font and the bitmap they still refer to.
    DestroyWindow(big);
    DeleteObject(font);
    DestroyWindow(picture);
    DeleteObject(red);
}

TEST_F(UiControls, ADialogOfControlsRenders) {
    // The group box is made first and covers nearly the whole parent, so the later controls all
    // lie within its rectangle.
    Make(WC_BUTTONA, "Options", BS_GROUPBOX, -1, RECT{5, 5, 290, 190});
    const HWND check = Make(WC_BUTTONA, "Annotations", BS_AUTOCHECKBOX, 1, RECT{15, 25, 140, 45});
    Make(WC_BUTTONA, "Left", BS_AUTORADIOBUTTON | WS_GROUP, 2, RECT{15, 50, 140, 70});
    Make(WC_BUTTONA, "Right", BS_AUTORADIOBUTTON, 3, RECT{15, 75, 140, 95});
    const HWND edit = Make(WC_EDITA, "25 (fps)", WS_BORDER, 4, RECT{150, 25, 280, 49});
    const HWND combo = Make(WC_COMBOBOXA, "", CBS_DROPDOWNLIST, 5, RECT{150, 55, 280, 80});
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Lung"));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    const HWND slider = Make(TRACKBAR_CLASSA, "", 0, 6, RECT{15, 110, 280, 140});
    SendMessageA(slider, TBM_SETPOS, TRUE, 50);
    const HWND ok = Make(WC_BUTTONA, "OK", BS_DEFPUSHBUTTON, IDOK, RECT{180, 150, 280, 180});
    SendMessageA(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_FALSE(GrabToPng(m_parent, "controls_dialog").empty());
    // The edit's field is white, the push button's face is not.
    EXPECT_EQ(GrabPixel(edit, 100, 12), RGB(255, 255, 255));
    // x = 10 is well to the left of the centred caption, so this reads the button's face and not
    // its text.
    EXPECT_NE(GrabPixel(ok, 10, 15), RGB(255, 255, 255));
    // The group box lies under its contents: a click on the check box reaches the check box.
    MouseClick(check, POINT{5, 10});
    PumpPending();
    // The box was checked by message above, so the click has to uncheck it. Had the group box
    // taken the click, it would still be checked.
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

} // namespace
} // namespace uitest
