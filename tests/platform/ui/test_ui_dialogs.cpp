// The dialog manager: templates laid out in dialog units, WM_INITDIALOG, the keyboard interface, the modal
// loop with its owner disabled, EndDialog, modeless dialogs and the dialog background.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/drawing.h"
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
        return 0;
    }
}

// A dialog procedure that ends the dialog with the command's id for IDOK and IDCANCEL and remembers the
// messages it saw.
struct ProcLog {
    std::vector<UINT> messages;
    std::vector<WORD> commands;
    LRESULT initAnswer = TRUE;
    bool endInInit = false;
};
ProcLog* g_log = nullptr;

INT_PTR CALLBACK LoggingProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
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

class UiDialogs : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Handlers::Get().On(nullptr, WM_GETDLGCODE, ControlDlgCode);
        g_log = &m_log;
    }
    void TearDown() override {
        g_log = nullptr;
        UiTest::TearDown();
    }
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
    SIZE base{};
    ASSERT_TRUE(platform::DialogFontBaseUnits("MS Sans Serif", 8, base));

    RECT client;
    GetClientRect(hDlg, &client);
    EXPECT_EQ(client.right, MulDiv(160, base.cx, 4));
    EXPECT_EQ(client.bottom, MulDiv(90, base.cy, 8));

    // Each control where MapDialogRect puts its template rectangle.
    for (const platform::res::DialogItem& item : t.items) {
        RECT expected{item.x, item.y, item.x + item.cx, item.y + item.cy};
        ASSERT_TRUE(MapDialogRect(hDlg, &expected));
        const HWND ctl = GetDlgItem(hDlg, static_cast<int>(item.id));
        ASSERT_TRUE(ctl) << item.id;
        RECT r;
        GetWindowRect(ctl, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(hDlg, &origin);
        EXPECT_EQ(origin.x, expected.left) << item.id;
        EXPECT_EQ(origin.y, expected.top) << item.id;
        EXPECT_EQ(r.right - r.left, expected.right - expected.left) << item.id;
        EXPECT_EQ(r.bottom - r.top, expected.bottom - expected.top) << item.id;
    }
    // The dialog's font went to the controls.
    EXPECT_EQ(SendMessageA(GetDlgItem(hDlg, IDC_NAME), WM_GETFONT, 0, 0), SendMessageA(hDlg, WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessageA(hDlg, WM_GETFONT, 0, 0), 0);
}

TEST_F(UiDialogs, InitDialogComesOnceTheControlsExistAndFocusesTheFirstTabStop) {
    MessageRecorder rec;
    rec.Ignore({WM_SETCURSOR, WM_GETTEXT, WM_GETDLGCODE, WM_PAINT, WM_ERASEBKGND, WM_CTLCOLORDLG, WM_NCCREATE,
                WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                WM_ACTIVATE, WM_PARENTNOTIFY});
    const HWND hDlg = Keep(CreateDialogParamA(dialogtest::Module(), MAKEINTRESOURCE(IDD_NAVIGATION), nullptr,
                                              LoggingProc, 77));
    ASSERT_TRUE(hDlg);
    const HWND name = GetDlgItem(hDlg, IDC_NAME);
    std::vector<Expected> expected = {{hDlg, WM_SETFONT, kSent}};
    for (const platform::res::DialogItem& item : dialogtest::Template(IDD_NAVIGATION).items)
        expected.push_back({GetDlgItem(hDlg, static_cast<int>(item.id)), WM_SETFONT, kSent});
    expected.push_back({hDlg, WM_INITDIALOG, kSent | kWParam | kLParam, reinterpret_cast<WPARAM>(name), 77});
    expected.push_back({name, WM_SETFOCUS, kSent});
    EXPECT_TRUE(rec.Matches(expected));
    EXPECT_EQ(GetFocus(), name);
    EXPECT_FALSE(IsWindowVisible(hDlg)); // the template has no WS_VISIBLE

    // FALSE from WM_INITDIALOG: the procedure placed the focus itself (here: nowhere).
    m_log.initAnswer = FALSE;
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
    const auto tab = [&](unsigned keys) {
        return [&, keys](HWND hDlg) {
            focusOrder.push_back(FocusedId(hDlg));
            PressKey(hDlg, VK_TAB, keys);
        };
    };
    const INT_PTR result = RunNavigation(
        owner, {[&](HWND hDlg) {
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
        m_log.commands.clear();
        std::vector<DialogStep> steps;
        for (int key : c.tabsThenKey)
            steps.push_back([key](HWND hDlg) { PressKey(hDlg, key); });
        EXPECT_EQ(RunNavigation(nullptr, steps), c.command) << c.what;
        EXPECT_EQ(m_log.commands, std::vector<WORD>{c.command}) << c.what;
    }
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
    shown = std::find(m_log.messages.begin(), m_log.messages.end(), static_cast<UINT>(WM_SHOWWINDOW)) !=
            m_log.messages.end();
    EXPECT_EQ(result, 42);
    EXPECT_FALSE(shown);
}

TEST_F(UiDialogs, MissingTemplateGivesMinusOne) {
    SetLastError(kSentinel);
    EXPECT_EQ(DialogBoxParamA(dialogtest::Module(), MAKEINTRESOURCE(9999), nullptr, LoggingProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CreateDialogParamA(dialogtest::Module(), "not a number", nullptr, LoggingProc, 0), nullptr);
}

TEST_F(UiDialogs, CloseIsCancel) {
    const INT_PTR result = RunNavigation(nullptr, {[](HWND hDlg) { PostMessageA(hDlg, WM_CLOSE, 0, 0); }});
    EXPECT_EQ(result, IDCANCEL);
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
    EXPECT_TRUE(EndDialog(hDlg, 5));
    EXPECT_FALSE(IsWindowVisible(hDlg));
    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_FALSE(EndDialog(GetDlgItem(hDlg, IDC_NAME), 5)); // not a dialog
    // A message for another window is not the dialog's.
    const HWND other = Keep(MakeTop(0, 0, 10, 10));
    MSG foreign{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageA(hDlg, &foreign));
}

TEST_F(UiDialogs, BackgroundIsTheButtonFaceUnlessTheDialogColoursIt) {
    platform::res::Dialog t = dialogtest::Template(IDD_MODELESS);
    t.items = {};
    const HWND plain = Keep(CreateDialogIndirectParamA(nullptr, &t, nullptr, nullptr, 0));
    ASSERT_TRUE(plain);
    GrabToPng(plain, "dialog_background");
    EXPECT_EQ(GrabPixel(plain, 5, 5), GetSysColor(COLOR_BTNFACE));

    static HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    const auto colouring = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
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
    const Case cases[] = {
        {"42", TRUE, TRUE, 42},          {"  -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {"-7", FALSE, FALSE, 0},         {"12ab", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},            {"4294967295", FALSE, TRUE, 4294967295u},
        {"2147483648", TRUE, FALSE, 0},  {"99999999999999999999", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetDlgItemTextA(hDlg, IDC_NAME, c.text));
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(hDlg, IDC_NAME, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    EXPECT_TRUE(SetDlgItemInt(hDlg, IDC_COUNT, static_cast<UINT>(-15), TRUE));
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(hDlg, IDC_COUNT, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-15");
    EXPECT_EQ(GetDlgItemTextA(hDlg, 4242, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
}

} // namespace
} // namespace uitest
