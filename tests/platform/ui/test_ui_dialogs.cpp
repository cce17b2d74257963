// The dialog manager: templates laid out in dialog units, WM_INITDIALOG, the keyboard interface, the modal
// loop with its owner disabled, EndDialog, modeless dialogs and the dialog background.
#include <QApplication>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/gdi/drawing.h"
#include "platform/ui/controls.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/dialog_test_resources.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/dialog_test_support.h"

namespace uitest {
namespace {

// What each test control tells the dialog manager: OK is the default push button, Cancel a push button,
// the group of three radio buttons.
LRESULT ControlDlgCode(HWND hwnd, WPARAM, LPARAM) {
    switch (GetDlgCtrlID(hwnd)) {
    case IDOK:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case IDCANCEL:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case IDC_RADIO1:
    case IDC_RADIO2:
    case IDC_RADIO3:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    default:
        // Other ids, IDC_NAME among them, answer 0: the control claims no keys for itself and has
        // no button role, so Tab, Enter and Escape stay with the dialog manager.
        return 0;
    }
}

// A dialog procedure that ends the dialog with the command's id for IDOK and IDCANCEL and remembers the
// messages it saw.
struct ProcLog {
    // In order of arrival; LoggingProc appends before it acts on the message, so a message that
    // ends the dialog is recorded too.
    std::vector<UINT> messages;
    // The low word of wParam only, which is the control or command id; the notification code is
    // dropped.
    std::vector<WORD> commands;
    // What WM_INITDIALOG returns. TRUE lets the dialog manager place the focus, FALSE tells it to
    // leave the focus alone.
    LRESULT initAnswer = TRUE;
    // When set, WM_INITDIALOG calls EndDialog with 42 before it answers.
    bool endInInit = false;
};
// A dialog procedure is a plain function pointer and cannot carry a test's state, so LoggingProc
// finds the running test's log here. It is set in SetUp and null outside a test.
ProcLog* g_log = nullptr;

// Logs each message, then handles two of them. WM_INITDIALOG returns initAnswer as it stands, and
// any WM_COMMAND counts as handled, even one from a control that does not end the dialog. FALSE
// for the rest leaves them to the default dialog handling, which CloseIsCancel depends on.
INT_PTR CALLBACK LoggingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    // A message that arrives after TearDown has cleared the pointer is declined instead of being
    // written to a log that is going away.
    if (!g_log)
        return FALSE;
    g_log->messages.push_back(msg);
    if (msg == WM_INITDIALOG) {
        if (g_log->endInInit)
            EndDialog(hDlg, 42);
        return g_log->initAnswer;
    }
    if (msg == WM_COMMAND) {
        g_log->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(hDlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Gives each test a fresh ProcLog and installs the WM_GETDLGCODE answers that navigation depends
// on. googletest builds a new fixture object per test, so changes to m_log do not carry over to
// the next one.
class UiDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Registered without a particular window; ControlDlgCode tells the controls apart by their
        // id. The base SetUp runs first, so the handler is added to a fixture that is already
        // prepared.
        Handlers::Get().On(nullptr, WM_GETDLGCODE, ControlDlgCode);
        g_log = &m_log;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so that messages sent during that work no
        // longer reach m_log.
        g_log = nullptr;
        UiTest::TearDown();
    }
    // Runs the IDD_NAVIGATION template modally and returns what DialogBoxParamA returned. The
    // steps act on the dialog while its loop is running, so state that ends with the dialog, such
    // as its focus, has to be read inside a step.
    INT_PTR RunNavigation(HWND owner, std::vector<DialogStep> steps) {
        return RunModal(
            [&] {
                return DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_NAVIGATION), owner, LoggingProc,
                                       77);
            },
            std::move(steps));
    }
    ProcLog m_log;
};

TEST_F(UiDialogs, TemplateIsLaidOutInDialogUnitsOfItsFont) {
    const platform::res::Dialog& t = dialogtest::Template(IDD_NAVIGATION);
    const HWND hDlg = Keep(CreateDialogIndirectParamA(dialogtest::Module(), &t, nullptr, LoggingProc, 0));
    ASSERT_TRUE(hDlg);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With a base of 6 by 13, for example, 160 by 90 units become 240 by 146 pixels,
    // since MulDiv rounds 146.25 to the nearest integer.
    SIZE base{};
    ASSERT_TRUE(platform::DialogFontBaseUnits("MS Sans Serif", 8, base));

    RECT client;
    GetClientRect(hDlg, &client);
    EXPECT_EQ(client.right, MulDiv(160, base.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(90, base.cy, 8));

    // Each control where MapDialogRect puts its template rectangle.
    for (const platform::res::DialogItem& item : t.items) {
        // The template stores a position and a size, while MapDialogRect converts edges, hence the
        // additions. Sizes are compared as differences of mapped edges because rounding a width by
        // itself can differ: with a base width of 6, x 3 and cx 3 give edges 5 and 9, so 4 pixels,
        // whereas 3 units alone round to 5.
        RECT expected{item.x, item.y, item.x + item.cx, item.y + item.cy};
        ASSERT_TRUE(MapDialogRect(hDlg, &expected));
        const HWND ctl = GetDlgItem(hDlg, static_cast<int>(item.id));
        ASSERT_TRUE(ctl) << item.id;
        RECT r;
        GetWindowRect(ctl, &r);
        POINT origin{r.left, r.top};
        // GetWindowRect answers in screen coordinates, the mapped rectangle is relative to the
        // dialog's client area.
        ScreenToClient(hDlg, &origin);
        EXPECT_EQ(origin.x, expected.left) << item.id;
        EXPECT_EQ(origin.y, expected.top) << item.id;
        EXPECT_EQ(r.right - r.left, expected.right - expected.left) << item.id;
        EXPECT_EQ(r.bottom - r.top, expected.bottom - expected.top) << item.id;
    }
    // The dialog's font went to the controls.
    EXPECT_EQ(SendMessageA(GetDlgItem(hDlg, IDC_NAME), WM_GETFONT, 0, 0), SendMessageA(hDlg, WM_GETFONT, 0, 0));
    // Two missing fonts would also compare equal above, so the handle must be non-null as well.
    EXPECT_NE(SendMessageA(hDlg, WM_GETFONT, 0, 0), 0);
}

TEST_F(UiDialogs, InitDialogComesOnceTheControlsExistAndFocusesTheFirstTabStop) {
    MessageRecorder rec;
    // Drops the messages whose number and order are not the subject here, so that the comparison
    // below is about fonts, initialisation and focus.
    rec.Ignore({WM_SETCURSOR, WM_GETTEXT, WM_GETDLGCODE, WM_PAINT, WM_ERASEBKGND, WM_CTLCOLORDLG, WM_NCCREATE,
                WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                WM_ACTIVATE, WM_PARENTNOTIFY});
    const HWND hDlg = Keep(CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_NAVIGATION), nullptr,
                                              LoggingProc, 77));
    ASSERT_TRUE(hDlg);
    const HWND name = GetDlgItem(hDlg, IDC_NAME);
    // The order is the point: the dialog gets its font first, then each control in template order,
    // and only then does WM_INITDIALOG arrive. The list is built after creation because the
    // control handles are not known earlier.
    std::vector<Expected> expected = {{hDlg, WM_SETFONT, kSent}};
    for (const platform::res::DialogItem& item : dialogtest::Template(IDD_NAVIGATION).items)
        expected.push_back({GetDlgItem(hDlg, static_cast<int>(item.id)), WM_SETFONT, kSent});
    // wParam names the control about to receive the focus, and lParam carries the 77 passed to
    // CreateDialogParamA.
    expected.push_back({hDlg, WM_INITDIALOG, kSent | kWParam | kLParam, reinterpret_cast<WPARAM>(name), 77});
    expected.push_back({name, WM_SETFOCUS, kSent});
    EXPECT_TRUE(rec.Matches(expected));
    EXPECT_EQ(GetFocus(), name);
    EXPECT_FALSE(IsWindowVisible(hDlg)); // the template has no WS_VISIBLE

    // FALSE from WM_INITDIALOG: the procedure placed the focus itself (here: nowhere).
    m_log.initAnswer = FALSE;
    // The first dialog's field still has the focus. Without clearing it, the null check below
    // could not show that the second dialog left the focus alone.
    SetFocus(nullptr);
    const HWND second = Keep(CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_NAVIGATION), nullptr,
                                                LoggingProc, 0));
    ASSERT_TRUE(second);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(UiDialogs, ModalDialogTabsThroughItsTabStopsAndClosesWithEnter) {
    const HWND owner = Keep(MakeTop(0, 0, 300, 200, WS_OVERLAPPED | WS_VISIBLE));
    std::vector<int> focusOrder;
    bool ownerDisabled = false;
    // Makes a step that notes the focus before pressing Tab, so each entry shows the effect of the
    // step before it. The key state is captured by value because the step runs after this call has
    // returned.
    const auto tab = [&](unsigned keys) {
        return [&, keys](HWND hDlg) {
            focusOrder.push_back(FocusedId(hDlg));
            PressKey(hDlg, VK_TAB, keys);
        };
    };
    // Six Tabs go forward, from IDC_NAME round to IDC_NAME again; two with Shift go back over the
    // wrap to IDC_CANCEL's button and then OK; the last step notes OK and presses Enter. That
    // makes nine entries.
    const INT_PTR result = RunNavigation(
        owner, {[&](HWND hDlg) {
                    // Has to be read while the loop runs, because the owner is enabled again by
                    // the time the call returns.
                    ownerDisabled = !IsWindowEnabled(owner);
                    EXPECT_TRUE(IsWindowVisible(hDlg));
                    tab(0)(hDlg);
                },
                tab(0), tab(0), tab(0), tab(0), tab(0), tab(MK_SHIFT), tab(MK_SHIFT),
                [&](HWND hDlg) {
                    focusOrder.push_back(FocusedId(hDlg));
                    PressKey(hDlg, VK_RETURN);
                }});
    // Not a tab stop, disabled: skipped; a radio group is one stop; the end wraps to the start.
    EXPECT_EQ(focusOrder, (std::vector<int>{IDC_NAME, IDC_COUNT, IDC_RADIO1, IDC_AFTER, IDOK, IDCANCEL, IDC_NAME,
                                            IDCANCEL, IDOK}));
    // Enter on the focused OK button.
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(ActiveDialog(), nullptr); // destroyed
}

TEST_F(UiDialogs, EnterAndEscapeSendTheirCommands) {
    struct Case {
        const char* what;
        std::vector<int> tabsThenKey; // VK_TAB presses, then the last key
        WORD command;
    };
    const Case cases[] = {
        {"Enter on a field: the default button", {VK_RETURN}, IDOK},
        {"Enter on Cancel: Cancel", {VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, IDCANCEL},
        {"Escape anywhere", {VK_TAB, VK_ESCAPE}, IDCANCEL},
    };
    for (const Case& c : cases) {
        // All cases share one m_log, so commands from the previous run have to go first.
        m_log.commands.clear();
        std::vector<DialogStep> steps;
        // In the second case five Tabs lead from IDC_NAME over IDC_COUNT, IDC_RADIO1, IDC_AFTER
        // and IDOK to IDCANCEL. The key is captured by value because the steps run after this loop
        // has ended.
        for (int key : c.tabsThenKey)
            steps.push_back([key](HWND hDlg) { PressKey(hDlg, key); });
        EXPECT_EQ(RunNavigation(nullptr, steps), c.command) << c.what;
        // Comparing the whole list also shows that the key produced its command exactly once.
        EXPECT_EQ(m_log.commands, std::vector<WORD>{c.command}) << c.what;
    }
}

// A dialog that opens takes the keyboard, as an activated dialog does: one with no tab stop takes the focus
// itself, so the Escape typed next closes it, and the focus then comes back where it was. A dialog shown
// without activation leaves the focus where it is.
TEST_F(UiDialogs, AnOpeningDialogTakesTheKeyboardAndGivesItBack) {
    const HWND owner = Keep(MakeTop(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    const HWND field = MakeChild(owner, 7, 10, 10, 100, 20);
    SetFocus(field);
    ASSERT_EQ(GetFocus(), field);
    // The edit control has no WS_TABSTOP, which leaves the dialog without any tab stop.
    const platform::res::DialogItem items[] = {
        {"Edit", "", 100, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, 0, 4, 4, 150, 60},
    };
    // The style has no WS_VISIBLE. The modal call shows the dialog by itself, but the modeless one
    // further down stays hidden until ShowWindow.
    const platform::res::Dialog noTabStop{0,
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                          0,
                                          0,
                                          0,
                                          160,
                                          70,
                                          "Header",
                                          "MS Shell Dlg",
                                          8,
                                          items};
    // Stays null if the step never runs, so the check after the loop proves that the focus was
    // really examined.
    HWND shown = nullptr;
    const INT_PTR result = RunModal(
        [&] { return DialogBoxIndirectParamA(dialogtest::Module(), &noTabStop, owner, LoggingProc, 0); },
        {[&](HWND hDlg) {
            shown = hDlg;
            EXPECT_EQ(GetFocus(), hDlg);
            PressKey(hDlg, VK_ESCAPE);
        }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(GetFocus(), field) << "the keyboard comes back to the owner's field";

    // A modeless one, shown by its creator.
    const HWND modeless =
        Keep(CreateDialogIndirectParamA(dialogtest::Module(), &noTabStop, owner, LoggingProc, 0));
    ASSERT_TRUE(modeless);
    // Creating a hidden dialog does not move the focus.
    EXPECT_EQ(GetFocus(), field);
    ShowWindow(modeless, SW_SHOWNA);
    EXPECT_EQ(GetFocus(), field);
    // Hidden again first, so that SW_SHOW really opens the dialog instead of finding it already
    // visible.
    ShowWindow(modeless, SW_HIDE);
    ShowWindow(modeless, SW_SHOW);
    EXPECT_EQ(GetFocus(), modeless);
}

TEST_F(UiDialogs, TabWalksIntoTheControlsOfAControlParent) {
    constexpr int kInner1 = 2001, kInner2 = 2002, kInner3 = 2003;
    std::vector<int> seen;
    // Notes the focus before the key, as in the tab order test: an entry is the result of the
    // previous key.
    const auto press = [&](int key, unsigned keys = 0) {
        return [&, key, keys](HWND hDlg) {
            seen.push_back(FocusedId(hDlg));
            PressKey(hDlg, key, keys);
        };
    };
    RunNavigation(
        nullptr,
        {[&](HWND hDlg) {
             // A group window after Cancel holding a tab stop, a group of two, and a window that is no stop.
             const HWND group = CreateWindowExA(WS_EX_CONTROLPARENT, kTestClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 60,
                                                40, hDlg, reinterpret_cast<HMENU>(2000), nullptr, nullptr);
             // kInner1 is a group of its own. kInner2 starts the next group, and kInner3, without
             // WS_GROUP or WS_TABSTOP, belongs to it: arrows reach it, Tab does not. The zero is
             // written 0L so that the pairs in the braced list have the same type.
             for (auto [id, style] : {std::pair{kInner1, WS_TABSTOP | WS_GROUP}, std::pair{kInner2, WS_TABSTOP | WS_GROUP},
                                      std::pair{kInner3, 0L}})
                 MakeChild(group, id, 0, (id - kInner1) * 10, 20, 10, WS_CHILD | WS_VISIBLE | static_cast<DWORD>(style));
             // A TRUE lParam makes wParam the handle of the control to focus. Starting on Cancel
             // means the next Tab has to enter the group window.
             SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDCANCEL)), TRUE);
         },
         press(VK_TAB), press(VK_TAB), press(VK_TAB), press(VK_TAB, MK_SHIFT), press(VK_TAB, MK_SHIFT),
         press(VK_TAB), press(VK_DOWN), press(VK_DOWN), press(VK_ESCAPE)});
    // Tab goes from Cancel to kInner1, kInner2 and, passing kInner3, round to IDC_NAME. Shift+Tab
    // twice returns over kInner2 to kInner1, Tab reaches kInner2, and the Down keys move to
    // kInner3 and wrap back to kInner2.
    EXPECT_EQ(seen, (std::vector<int>{IDCANCEL, kInner1, kInner2, IDC_NAME, kInner2, kInner1, kInner2, kInner3,
                                      kInner2}));
}

TEST_F(UiDialogs, TheDefaultButtonIsFramedAndFollowsDmSetDefIdAndTheFocus) {
    // The black line round the button Enter presses.
    const auto framed = [](HWND hDlg, int id) {
        const RECT r = RectInParent(GetDlgItem(hDlg, id));
        // Samples the outermost columns at half height. The right edge of a RECT is exclusive, so
        // the last column is right - 1.
        return GrabPixel(hDlg, r.left, (r.top + r.bottom) / 2) == RGB(0, 0, 0) &&
               GrabPixel(hDlg, r.right - 1, (r.top + r.bottom) / 2) == RGB(0, 0, 0);
    };
    const INT_PTR result = RunModal(
        [] { return DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_DATA), nullptr, LoggingProc, 0); },
        {[&](HWND hDlg) {
             GrabToPng(hDlg, "default_button");
             EXPECT_TRUE(framed(hDlg, IDOK));
             EXPECT_FALSE(framed(hDlg, IDCANCEL));
             SendMessageA(hDlg, DM_SETDEFID, IDCANCEL, 0);
             EXPECT_FALSE(framed(hDlg, IDOK));
             EXPECT_TRUE(framed(hDlg, IDCANCEL));
             // The id is in the low word and DC_HASDEFID in the high word.
             EXPECT_EQ(SendMessageA(hDlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDCANCEL, DC_HASDEFID));
             // A push button with the focus is the one Enter presses while it has it.
             SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDOK)), TRUE);
             EXPECT_TRUE(framed(hDlg, IDOK));
             EXPECT_FALSE(framed(hDlg, IDCANCEL));
             SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_NAME)), TRUE);
             EXPECT_FALSE(framed(hDlg, IDOK));
             EXPECT_TRUE(framed(hDlg, IDCANCEL));
             // The focus is on the edit field, so Enter must fall back to the default set by
             // DM_SETDEFID. The result IDCANCEL confirms that the frame and the key agree.
             PressKey(hDlg, VK_RETURN);
         }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(UiDialogs, AltAndALetterGoesToTheControlThatMarksIt) {
    constexpr int kApply = 3001;
    // Order matters: each label stands directly before the field its letter leads to. WS_GROUP on
    // One opens the radio group and WS_GROUP on Apply closes it after Two.
    const platform::res::DialogItem items[] = {
        {"Static", "&Name:", 3002, WS_CHILD | WS_VISIBLE, 0, 4, 4, 30, 10},
        {"Edit", "", IDC_NAME, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 4, 60, 12},
        {"Static", "&Count:", 3003, WS_CHILD | WS_VISIBLE, 0, 4, 20, 30, 10},
        {"Edit", "", IDC_COUNT, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 40, 20, 60, 12},
        {"Button", "&Show", IDC_SHOW, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 36, 50, 10},
        {"Button", "&One", IDC_RADIO1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 60,
         36, 40, 10},
        {"Button", "&Two", IDC_RADIO2, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 60, 48, 40, 10},
        {"Button", "&Apply", kApply, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 4, 62, 40, 14},
        {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 50, 62, 40, 14},
    };
    // A copy, so only the items are replaced and the rest of the IDD_DATA template, such as its
    // font, is kept.
    platform::res::Dialog t = dialogtest::Template(IDD_DATA);
    t.items = items;
    // Types the letter with Alt held, as a full press and release sequence. The keys go to
    // whatever has the focus when the step runs, not to the dialog handle. The key code is the
    // upper-case letter, the character the lower-case one.
    const auto altLetter = [](char letter) {
        return [letter](HWND) {
            const HWND focus = GetFocus();
            KeyPress(focus, VK_MENU, 0, kAltHeld);
            KeyClick(focus, std::toupper(letter), letter, kAltHeld);
            KeyRelease(focus, VK_MENU);
        };
    };
    std::vector<int> focus;
    const auto note = [&](HWND hDlg) { focus.push_back(FocusedId(hDlg)); };
    // Joins two actions into one step, so the focus left by the previous letter is noted just
    // before the next letter is typed.
    const auto then = [](auto a, auto b) {
        return [a, b](HWND hDlg) {
            a(hDlg);
            b(hDlg);
        };
    };
    bool shown = false, two = false;
    const INT_PTR result = RunModal(
        [&] { return DialogBoxIndirectParamA(dialogtest::Module(), &t, nullptr, LoggingProc, 0); },
        {altLetter('c'), then(note, altLetter('s')),
         then(note,
              [&](HWND hDlg) {
                  // Read inside the step, since the controls no longer exist once the modal call
                  // has returned.
                  shown = IsDlgButtonChecked(hDlg, IDC_SHOW) == BST_CHECKED;
                  altLetter('t')(hDlg);
              }),
         then(note,
              [&](HWND hDlg) {
                  two = IsDlgButtonChecked(hDlg, IDC_RADIO2) == BST_CHECKED;
                  altLetter('a')(hDlg);
              }),
         then(note, altLetter('n')), then(note, altLetter('x')), then(note, [](HWND hDlg) { PressKey(hDlg, VK_ESCAPE); })});
    EXPECT_EQ(result, IDCANCEL);
    // A label gives the focus to the field after it; a check box, a radio button and a push button are
    // clicked; a letter no control marks does nothing.
    EXPECT_EQ(focus, (std::vector<int>{IDC_COUNT, IDC_SHOW, IDC_RADIO2, kApply, IDC_NAME, IDC_NAME}));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(two);
    // Focus alone would not prove a click on Apply, but its command does. The list is searched,
    // not compared, because other clicked controls may have logged commands too.
    EXPECT_NE(std::find(m_log.commands.begin(), m_log.commands.end(), kApply), m_log.commands.end());
}

TEST_F(UiDialogs, ArrowKeysMoveWithinTheRadioGroupOnly) {
    std::vector<int> seen;
    const auto press = [&](int key) {
        return [&, key](HWND hDlg) {
            seen.push_back(FocusedId(hDlg));
            PressKey(hDlg, key);
        };
    };
    RunNavigation(nullptr, {[](HWND hDlg) { SendMessageA(hDlg, WM_NEXTDLGCTL,
                                                          reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_RADIO1)),
                                                          TRUE); },
                            press(VK_DOWN), press(VK_DOWN), press(VK_DOWN), press(VK_UP), press(VK_LEFT),
                            press(VK_ESCAPE)});
    // Down from the last wraps to the first of the group; up from the first to the last.
    EXPECT_EQ(seen, (std::vector<int>{IDC_RADIO1, IDC_RADIO2, IDC_RADIO3, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2}));
}

TEST_F(UiDialogs, EndDialogDuringInitialisationReturnsWithoutShowing) {
    m_log.endInInit = true;
    bool shown = false;
    const INT_PTR result = RunModal(
        [&] {
            return DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_NAVIGATION), nullptr, LoggingProc, 0);
        },
        {});
    // The window is gone by now, so visibility is judged from the log: a dialog that had been
    // shown would have received WM_SHOWWINDOW.
    shown = std::find(m_log.messages.begin(), m_log.messages.end(), static_cast<UINT>(WM_SHOWWINDOW)) !=
            m_log.messages.end();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(shown);
}

// Ends with the command of a button; OK first opens a nested dialog of the same template and ends with
// what that one returned.
INT_PTR CALLBACK NestingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg != WM_COMMAND || (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL))
        return FALSE;
    // DWLP_USER belongs to the single window and starts at 0, so it marks a dialog that has
    // already opened its nested one. It is set before DialogBoxParamA, whose loop runs inside this
    // call; another OK arriving meanwhile would then end the dialog instead of opening a second
    // one.
    if (LOWORD(wParam) == IDOK && GetWindowLongPtrA(hDlg, DWLP_USER) == 0) {
        SetWindowLongPtrA(hDlg, DWLP_USER, 1);
        const INT_PTR inner = DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_DATA), hDlg, NestingProc, 0);
        // The offset shows which way the outer dialog ended: a nested Cancel gives 100 + 2 = 102,
        // a Cancel of the outer dialog itself just 2.
        EndDialog(hDlg, 100 + inner);
        return TRUE;
    }
    EndDialog(hDlg, LOWORD(wParam));
    return TRUE;
}

TEST_F(UiDialogs, AClickReachesADialogOpenedByTheClickOfAButton) {
    const INT_PTR result = RunModal(
        [] { return DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_DATA), nullptr, NestingProc, 0); },
        {[](HWND hDlg) { ClickDlgItem(hDlg, IDOK); },
         [](HWND hDlg) {
             // The outer dialog was created without an owner and the nested one is given the outer
             // as its owner, so this tells them apart.
             EXPECT_TRUE(GetWindow(hDlg, GW_OWNER) != nullptr); // the nested one
             ClickDlgItem(hDlg, IDC_RADIO2);
         },
         [](HWND hDlg) {
             // Checked one step after the click, when the loop has had the chance to deliver it.
             EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO2), BST_CHECKED);
             ClickDlgItem(hDlg, IDCANCEL);
         }});
    EXPECT_EQ(result, 100 + IDCANCEL);
}

TEST_F(UiDialogs, MissingTemplateGivesMinusOne) {
    // A known value beforehand shows that the failing call set the error itself.
    SetLastError(kSentinel);
    EXPECT_EQ(DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(9999), nullptr, LoggingProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A missing template gives a null window here, where the modal call gives -1, since 0 is a
    // possible dialog result.
    EXPECT_EQ(CreateDialogParamA(dialogtest::Module(), "not a number", nullptr, LoggingProc, 0), nullptr);
}

TEST_F(UiDialogs, CloseIsCancel) {
    // LoggingProc declines WM_CLOSE, so the default handling has to turn it into the IDCANCEL
    // command that ends the dialog.
    const INT_PTR result = RunNavigation(nullptr, {[](HWND hDlg) { PostMessageA(hDlg, WM_CLOSE, 0, 0); }});
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(UiDialogs, ClosedDialogsLeaveNoWidgetsBehind) {
    const auto modal = [this] {
        EXPECT_EQ(RunNavigation(nullptr, {[](HWND hDlg) { PressKey(hDlg, VK_ESCAPE); }}), IDCANCEL);
        // Lets work still queued after the close finish, so that the widget count is not taken too
        // early.
        PumpPending();
    };
    const auto modeless = [] {
        const HWND hDlg =
            CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr, LoggingProc, 0);
        ASSERT_TRUE(hDlg);
        PumpPending();
        EXPECT_TRUE(DestroyWindow(hDlg));
        PumpPending();
    };
    // The two lambdas have different types; std::function lets one loop run both.
    for (const auto& cycle : {std::function<void()>(modal), std::function<void()>(modeless)}) {
        cycle(); // whatever Qt makes once per process
        // Counted after one warm-up cycle. A single widget left behind per cycle would then show
        // as before + 10.
        const qsizetype before = QApplication::allWidgets().size();
        for (int i = 0; i < 10; ++i)
            cycle();
        EXPECT_EQ(QApplication::allWidgets().size(), before);
    }
}

TEST_F(UiDialogs, ModelessDialogIsShownNavigatedAndOnlyHiddenByEndDialog) {
    const HWND hDlg = Keep(CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr,
                                              LoggingProc, 0));
    ASSERT_TRUE(hDlg);
    EXPECT_TRUE(IsWindowVisible(hDlg));
    EXPECT_EQ(FocusedId(hDlg), IDC_NAME);
    // The program's own loop hands the dialog its messages.
    PressKey(hDlg, VK_TAB);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    EXPECT_EQ(FocusedId(hDlg), IDC_COUNT);
    // For a modeless dialog EndDialog only hides the window; destroying it remains the creator's
    // task.
    EXPECT_TRUE(EndDialog(hDlg, 5));
    EXPECT_FALSE(IsWindowVisible(hDlg));
    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_FALSE(EndDialog(GetDlgItem(hDlg, IDC_NAME), 5)); // not a dialog
    // A message for another window is not the dialog's.
    const HWND other = Keep(MakeTop(0, 0, 10, 10));
    // Built by hand and never queued. Tab is a key the dialog would act on if the message were for
    // one of its windows.
    MSG foreign{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageA(hDlg, &foreign));
}

TEST_F(UiDialogs, BackgroundIsTheButtonFaceUnlessTheDialogColoursIt) {
    platform::res::Dialog t = dialogtest::Template(IDD_MODELESS);
    // With no controls, nothing covers the sampled pixel.
    t.items = {};
    const HWND plain = Keep(CreateDialogIndirectParamA(nullptr, &t, nullptr, nullptr, 0));
    ASSERT_TRUE(plain);
    GrabToPng(plain, "dialog_background");
    EXPECT_EQ(GrabPixel(plain, 5, 5), GetSysColor(COLOR_BTNFACE));

    // Static, so the lambda below can use it without a capture; only a captureless lambda converts
    // to a dialog procedure pointer.
    static HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    const auto colouring = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        // WM_CTLCOLORDLG is one of the messages whose result a dialog procedure returns directly,
        // so the brush itself is the return value.
        return msg == WM_CTLCOLORDLG ? reinterpret_cast<INT_PTR>(red) : FALSE;
    };
    const HWND coloured = Keep(CreateDialogIndirectParamA(nullptr, &t, nullptr, colouring, 0));
    ASSERT_TRUE(coloured);
    EXPECT_EQ(GrabPixel(coloured, 5, 5), RGB(200, 0, 0));
}

TEST_F(UiDialogs, DlgItemIntReadsOnlyWholeNumbers) {
    const HWND hDlg = Keep(CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr,
                                              nullptr, 0));
    ASSERT_TRUE(hDlg);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    };
    // Blanks round the number are accepted, trailing letters are not. The limits depend on the
    // sign flag: 2147483648 is one more than a signed int holds and fails, while 4294967295 is the
    // largest unsigned value and passes. A failure gives the value 0, so only the flag tells it
    // from a real zero.
    const Case cases[] = {
        {"42", TRUE, TRUE, 42},          {"  -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {"-7", FALSE, FALSE, 0},         {"12ab", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},            {"4294967295", FALSE, TRUE, 4294967295u},
        {"2147483648", TRUE, FALSE, 0},  {"99999999999999999999", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetDlgItemTextA(hDlg, IDC_NAME, c.text));
        // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(hDlg, IDC_NAME, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // The cast wraps -15 to 4294967281; the TRUE flag has it read as signed again and written with
    // its minus sign.
    EXPECT_TRUE(SetDlgItemInt(hDlg, IDC_COUNT, static_cast<UINT>(-15), TRUE));
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(hDlg, IDC_COUNT, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-15");
    // The buffer still holds "-15" from the call above, so the empty string shows that a missing
    // control clears it.
    EXPECT_EQ(GetDlgItemTextA(hDlg, 4242, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
}

} // namespace
} // namespace uitest
