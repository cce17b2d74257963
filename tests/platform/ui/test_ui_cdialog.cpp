// The class library's dialog over real controls: the order of its initialisation and data exchange, OK and
// Cancel from the keyboard, refused values and where the focus goes, modeless dialogs.
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "tests/platform/ui/dialog_test_resources.h"
#include "tests/platform/ui/ui_fixture.h"
#include "tests/support/dialog_test_support.h"

namespace uitest {
namespace {

// The boxes the dialog shows, answered with OK.
std::vector<std::string> g_boxes;
// Installed as the message box presenter by UiCDialog::SetUp. It returns at once, so a refusal
// raised inside an exchange carries on to its focus change with nobody there to press a button.
// Only the text is kept; the caption and flags are dropped.
int CaptureBox(HWND, LPCSTR text, LPCSTR, UINT) {
    g_boxes.emplace_back(text);
    return IDOK;
}

// The value members are both the initial contents and the results: the exchange in OnInitDialog
// loads them into the controls, and the one started by OnOK stores them back. Each override logs
// itself before it calls the base, so m_calls holds the order of entry even where the base call
// leads into another override.
class DataDialog : public CDialog {
public:
    // The id is a parameter so that a test can ask for a template the module does not have.
    explicit DataDialog(UINT id = IDD_DATA) : CDialog(MAKEINTRESOURCE(id), nullptr, dialogtest::Module()) {}

    // The defaults pass their own checks: "Ann" is 3 characters of at most 8, and 3 lies within 1
    // to 5. An untouched dialog can therefore be closed with OK.
    CString m_name = "Ann";
    int m_count = 3;
    int m_show = 1;
    // A zero-based position in the radio group, not a control id: 2 stands for IDC_RADIO3.
    int m_choice = 2;
    std::vector<std::string> m_calls;

    BOOL OnInitDialog() override {
        m_calls.push_back("OnInitDialog");
        return CDialog::OnInitDialog();
    }
    // Runs for both directions; m_bSaveAndValidate is true when the controls are read. Each DDV
    // call must directly follow the DDX call of its own field, because a refusal puts the focus on
    // the control exchanged last.
    void DoDataExchange(CDataExchange* pDX) override {
        // Logged before anything is exchanged, so a save that is refused halfway still leaves its
        // entry.
        m_calls.push_back(pDX->m_bSaveAndValidate ? "save" : "load");
        DDX_Text(pDX, IDC_NAME, m_name);
        DDV_MaxChars(pDX, m_name, 8);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 5);
        DDX_Check(pDX, IDC_SHOW, m_show);
        // Takes the first button of the group only. The group runs up to the next control with
        // WS_GROUP, which is IDC_AFTER in the template, so the index covers the three radio
        // buttons.
        DDX_Radio(pDX, IDC_RADIO1, m_choice);
    }
    // The base reads the controls and ends the dialog only if every value is accepted, which is
    // why "save" follows "OnOK" in the log.
    void OnOK() override {
        m_calls.push_back("OnOK");
        CDialog::OnOK();
    }
    void OnCancel() override {
        m_calls.push_back("OnCancel");
        CDialog::OnCancel();
    }
};

// Swaps the message box presenter for CaptureBox for the length of one test, so that the texts of
// refusals can be compared.
class UiCDialog : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The list is a global and outlives a test, so it is emptied here; tests that loop over
        // cases also empty it for each case.
        g_boxes.clear();
        m_previous = platform::SetMessageBoxPresenter(CaptureBox);
    }
    void TearDown() override {
        platform::SetMessageBoxPresenter(m_previous);
        UiTest::TearDown();
    }
    platform::MessageBoxPresenter m_previous = nullptr;
};

// Text beyond 63 characters would be cut to fit the buffer with its NUL; the texts compared here
// are far shorter.
std::string ItemText(HWND hDlg, int id) {
    char text[64];
    GetDlgItemTextA(hDlg, id, text, sizeof text);
    return text;
}

// Follows one modal run from opening to Enter. The steps given to RunModal act while DoModal is
// still running, and the second one sees the effect of the key pressed in the first.
TEST_F(UiCDialog, OpenedTabbedAndClosedWithEnterAsMessages) {
    const HWND owner = Keep(MakeTop(0, 0, 300, 200, WS_OVERLAPPED | WS_VISIBLE));
    CWnd ownerWnd(owner);
    DataDialog dlg;
    // DataDialog passes no parent to its base, so the owner is set by hand before DoModal. The
    // test needs one to see it disabled while the dialog is open and enabled again afterwards.
    dlg.m_pParentWnd = &ownerWnd;
    MessageRecorder rec;
    // Leaves out painting, queries, activation and teardown, whose number and order are not the
    // subject here. What remains has to match the list at the end of the test.
    rec.Ignore({WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_PAINT, WM_ERASEBKGND, WM_GETDLGCODE, WM_CTLCOLOREDIT,
                WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, WM_CTLCOLORDLG, WM_KEYUP, WM_NULL, WM_DRAWITEM, WM_SHOWWINDOW,
                WM_ACTIVATE, WM_ENABLE, WM_NCHITTEST, WM_SETTEXT, EM_SETSEL, DM_GETDEFID, WM_DESTROY, WM_NCDESTROY});
    HWND hDlg = nullptr, name = nullptr, count = nullptr;
    const INT_PTR result = RunModal([&] { return dlg.DoModal(); },
                                    {[&](HWND opened) {
                                         // The handles are copied out because the expected
                                         // messages are compared after DoModal has returned, when
                                         // m_hWnd is null again.
                                         hDlg = opened;
                                         name = GetDlgItem(hDlg, IDC_NAME);
                                         count = GetDlgItem(hDlg, IDC_COUNT);
                                         // Loaded by OnInitDialog's exchange; the focus on the first tab stop.
                                         EXPECT_EQ(ItemText(hDlg, IDC_NAME), "Ann");
                                         EXPECT_EQ(ItemText(hDlg, IDC_COUNT), "3");
                                         EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_SHOW), BST_CHECKED);
                                         EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO3), BST_CHECKED);
                                         EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RADIO1), BST_UNCHECKED);
                                         EXPECT_EQ(FocusedId(hDlg), IDC_NAME);
                                         EXPECT_FALSE(IsWindowEnabled(owner));
                                         GrabToPng(hDlg, "data_dialog");
                                         // Watching begins only now, so the messages of creation
                                         // and of the loading exchange stay out of the record.
                                         for (HWND w : {hDlg, name, count})
                                             rec.Watch(w);
                                         // The record has to start exactly at the Tab key, since
                                         // the expected list begins with WM_NEXTDLGCTL.
                                         rec.Clear();
                                         PressKey(hDlg, VK_TAB);
                                     },
                                     [&](HWND) {
                                         EXPECT_EQ(FocusedId(hDlg), IDC_COUNT);
                                         PressKey(hDlg, VK_RETURN);
                                     }});
    EXPECT_EQ(result, IDOK);
    // One load and one save: moving the focus between fields exchanges nothing.
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"OnInitDialog", "load", "OnOK", "save"}));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The dialog manager takes Tab and Enter before the edit sees them: Tab moves the focus, Enter on an
    // edit is the default button's command.
    EXPECT_TRUE(rec.Matches({
        {hDlg, WM_NEXTDLGCTL, kSent | kWParam | kLParam, 0, 0},
        {name, WM_KILLFOCUS, kSent},
        {hDlg, WM_COMMAND, kSent | kWParam, MAKEWPARAM(IDC_NAME, EN_KILLFOCUS)},
        {count, WM_SETFOCUS, kSent},
        {hDlg, WM_COMMAND, kSent | kWParam, MAKEWPARAM(IDC_COUNT, EN_SETFOCUS)},
        {hDlg, WM_COMMAND, kSent | kWParam, MAKEWPARAM(IDOK, BN_CLICKED)},
        {hDlg, WM_WINDOWPOSCHANGING, kSent}, // hidden as it ends
        {hDlg, WM_WINDOWPOSCHANGED, kSent},
        {count, WM_KILLFOCUS, kSent | kOptional},
        {hDlg, WM_COMMAND, kSent | kWParam | kOptional, MAKEWPARAM(IDC_COUNT, EN_KILLFOCUS)},
    }));
}

// The edit is changed to "Bob" first, so that m_name still being "Ann" shows the controls were not
// read. The log agrees, with no "save" after "OnCancel".
TEST_F(UiCDialog, EscapeCancelsWithoutReadingTheControls) {
    DataDialog dlg;
    const INT_PTR result = RunModal([&] { return dlg.DoModal(); },
                                    {[](HWND hDlg) {
                                        SetDlgItemTextA(hDlg, IDC_NAME, "Bob");
                                        PressKey(hDlg, VK_ESCAPE);
                                    }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_name, "Ann");
    EXPECT_EQ(dlg.m_calls, (std::vector<std::string>{"OnInitDialog", "load", "OnCancel"}));
}

// Each case gives a bad value and presses OK. The second step then runs in the same dialog, which
// proves it stayed open, and mends both fields so that Enter can close it.
TEST_F(UiCDialog, RefusedValueKeepsTheDialogOpenWithTheFocusOnTheField) {
    // The texts put into both fields, the one box expected, and the control that must hold the
    // focus after it.
    struct Case {
        const char* name;
        const char* count;
        const char* message;
        int focus;
    };
    // The first two counts are refused while being read as numbers, before the range check is
    // reached. "7" reads well but lies outside 1 to 5. "Annabelle" has 9 characters and fails on
    // the name although its count is valid.
    const Case cases[] = {
        {"Ann", "abc", "Enter an integer.", IDC_COUNT},
        {"Ann", "", "Enter an integer.", IDC_COUNT},
        {"Ann", "7", "Enter an integer between 1 and 5.", IDC_COUNT},
        {"Annabelle", "2", "Enter no more than 8 characters.", IDC_NAME},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        DataDialog dlg;
        const INT_PTR result = RunModal([&] { return dlg.DoModal(); },
                                        {[&](HWND hDlg) {
                                             // A value set by the program, past the limit a person types to.
                                             SendDlgItemMessageA(hDlg, IDC_NAME, EM_LIMITTEXT, 0, 0);
                                             SetDlgItemTextA(hDlg, IDC_NAME, c.name);
                                             SetDlgItemTextA(hDlg, IDC_COUNT, c.count);
                                             ClickDlgItem(hDlg, IDOK);
                                         },
                                         [&](HWND hDlg) {
                                             // The focus is checked before the fields are
                                             // corrected, so it is still where the refusal left
                                             // it.
                                             EXPECT_EQ(FocusedId(hDlg), c.focus) << c.message;
                                             SetDlgItemTextA(hDlg, IDC_NAME, "Cy");
                                             SetDlgItemTextA(hDlg, IDC_COUNT, "4");
                                             PressKey(hDlg, VK_RETURN);
                                         }});
        EXPECT_EQ(result, IDOK) << c.message;
        // Comparing the whole list also shows that the corrected values raised no second box.
        EXPECT_EQ(g_boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(dlg.m_name, "Cy");
        EXPECT_EQ(dlg.m_count, 4);
    }
}

// Both values start at 0, the opposite of what is expected at the end, so a 1 can only come from
// the click and the arrow key.
TEST_F(UiCDialog, CheckAndRadioFollowClicksAndArrows) {
    DataDialog dlg;
    dlg.m_show = 0;
    dlg.m_choice = 0;
    RunModal([&] { return dlg.DoModal(); },
             {[](HWND hDlg) { ClickDlgItem(hDlg, IDC_SHOW); },
              [](HWND hDlg) {
                  // A true lParam makes wParam the handle of the control to focus, rather than a
                  // direction to move in. The arrow key needs the focus inside the radio group.
                  SendMessageA(hDlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(hDlg, IDC_RADIO1)), TRUE);
                  PressKey(hDlg, VK_DOWN);
              },
              [](HWND hDlg) {
                  EXPECT_EQ(FocusedId(hDlg), IDC_RADIO2);
                  // Enter on a radio button acts as the default button, so this is the OK that
                  // saves both values.
                  PressKey(hDlg, VK_RETURN);
              }});
    EXPECT_EQ(dlg.m_show, 1);
    EXPECT_EQ(dlg.m_choice, 1); // the arrow checked the automatic radio button it reached
}

// No steps are needed to close this dialog: it is ended during its own initialisation, so DoModal
// comes back by itself with the value given to EndDialog.
TEST_F(UiCDialog, EndDialogInOnInitDialogReturnsItsResult) {
    struct Quick : DataDialog {
        BOOL OnInitDialog() override {
            // The base runs first, so the controls are loaded as usual before the dialog is ended.
            DataDialog::OnInitDialog();
            EndDialog(77);
            return TRUE;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), 77);
    EXPECT_EQ(DataDialog(4242).DoModal(), -1); // no such template
}

// A dialog that counts the name field's changes its handlers hear.
class WatchedDialog : public DataDialog {
public:
    int m_changes = 0;
    // ON_CONTROL calls for a handler that takes nothing and returns nothing.
    void OnNameChange() { ++m_changes; }
    DECLARE_MESSAGE_MAP()
};

// Names DataDialog as the next map to search, so messages without an entry here are still looked
// up in the base classes.
BEGIN_MESSAGE_MAP(WatchedDialog, DataDialog)
ON_CONTROL(EN_CHANGE, IDC_NAME, OnNameChange)
END_MESSAGE_MAP()

// The edit tells of WM_SETTEXT (EN_CHANGE) as on Windows, but while the dialog's own UpdateData writes
// the controls its handlers do not hear it; what a person types afterwards they do.
TEST_F(UiCDialog, UpdateDataWritesWithoutRunningTheDialogsNotificationHandlers) {
    WatchedDialog dlg;
    // Created modeless so that the test itself can call UpdateData and look at the controls
    // between the steps, without a modal loop around it.
    ASSERT_TRUE(dlg.CreateFrom(dialogtest::Module(), MAKEINTRESOURCE(IDD_DATA), nullptr));
    const HWND name = ::GetDlgItem(dlg.m_hWnd, IDC_NAME);
    EXPECT_EQ(dlg.m_changes, 0); // OnInitDialog's exchange
    MessageRecorder rec;
    // The recorder sees what reaches the dialog's window, while m_changes counts what reaches the
    // handler. Both are needed to tell a notification that was held back from one that was not
    // sent.
    rec.Watch(dlg.m_hWnd);
    dlg.m_name = "Bob";
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_NAME), "Bob");
    bool sent = false;
    for (const platform::MessageRecord& r : rec.Take())
        sent = sent || (r.message == WM_COMMAND && r.wParam == MAKEWPARAM(IDC_NAME, EN_CHANGE));
    EXPECT_TRUE(sent);
    EXPECT_EQ(dlg.m_changes, 0);
    ::SetWindowTextA(name, "Cy");
    // The same kind of write, but outside UpdateData, does reach the handler.
    EXPECT_EQ(dlg.m_changes, 1);
    ::SetFocus(name);
    KeyClick(name, 'D', 'd');
    // The queue has to be run before counting, so that the key has become text in the edit.
    PumpPending();
    EXPECT_EQ(dlg.m_changes, 2);
    dlg.DestroyWindow();
}

TEST_F(UiCDialog, ModelessDialogLivesUntilDestroyed) {
    struct Modeless : CDialog {
        Modeless() : CDialog(MAKEINTRESOURCE(IDD_MODELESS), nullptr, dialogtest::Module()) {}
        // Counts the calls, to show that creating a modeless dialog initialises it exactly once.
        int inits = 0;
        BOOL OnInitDialog() override {
            ++inits;
            return CDialog::OnInitDialog();
        }
        // The base version calls EndDialog, which is meant for modal dialogs and would only hide
        // this one. A modeless dialog has to destroy its window itself.
        void OnCancel() override { DestroyWindow(); }
    } dlg;
    ASSERT_TRUE(dlg.CreateFrom(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr));
    EXPECT_EQ(dlg.inits, 1);
    // Nothing here shows the window; the template carries WS_VISIBLE.
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    // Kept because m_hWnd is null once the window is destroyed, while the recorder and IsWindow
    // still need the old value.
    const HWND hDlg = dlg.m_hWnd;
    MessageRecorder rec;
    rec.Watch(hDlg);
    rec.Ignore({WM_GETDLGCODE, WM_SETCURSOR, WM_PAINT, WM_ERASEBKGND, WM_CTLCOLORDLG, WM_SHOWWINDOW, WM_KEYUP,
                WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATE, WM_NCHITTEST});
    // Escape reaches the dialog through the class library's pump, as the program's loop gives it.
    PressKey(hDlg, VK_ESCAPE);
    // Stops as soon as the window is gone. The limit of 100 keeps a dialog that ignores Escape
    // from holding the test for ever.
    for (int i = 0; i < 100 && IsWindow(hDlg); ++i) {
        MSG msg;
        // Only looks, leaving the message for AfxPumpMessage to fetch. The pump waits when the
        // queue is empty, so the loop must leave before calling it then.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            break;
        AfxPumpMessage();
    }
    // The key itself never reaches the window: the dialog manager took it.
    EXPECT_TRUE(rec.Matches({{hDlg, WM_COMMAND, kSent | kWParam, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
                             {hDlg, WM_DESTROY, kSent},
                             {hDlg, WM_NCDESTROY, kSent}}));
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

// A modeless dialog whose exchange is the test's.
class ExchangeDialog : public CDialog {
public:
    // The template named here is only a default: the tests create the window through CreateFrom,
    // which names the template again and may choose another one.
    ExchangeDialog() : CDialog(MAKEINTRESOURCE(IDD_MODELESS), nullptr, dialogtest::Module()) {}
    std::function<void(CDataExchange*)> m_exchange;
    void DoDataExchange(CDataExchange* pDX) override {
        // Still empty while CreateFrom runs the exchange of OnInitDialog, and calling an empty
        // std::function throws.
        if (m_exchange)
            m_exchange(pDX);
    }
};

TEST_F(UiCDialog, NumbersAreReadWholeOrRefused) {
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.CreateFrom(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr));
    // The kind chooses which DDX_Text overload is run. The expected value is a double because that
    // holds every 32-bit integer exactly, 4294967295 included.
    struct Case {
        const char* text;
        const char* kind;
        bool accepted;
        double value;
        const char* message;
    };
    // Mostly pairs around a limit: -2147483648 fits an int and 2147483648 is one too many; 255
    // fits a BYTE and 256 does not. 1e39 is a well-formed number but exceeds the largest float,
    // about 3.4e38.
    const Case cases[] = {
        {" 42 ", "int", true, 42, ""},
        {"-2147483648", "int", true, -2147483648.0, ""},
        {"2147483648", "int", false, 0, "Enter an integer."},
        {"4x", "int", false, 0, "Enter an integer."},
        {"4294967295", "UINT", true, 4294967295.0, ""},
        {"-1", "UINT", false, 0, "Enter a positive integer."},
        {"255", "BYTE", true, 255, ""},
        {"256", "BYTE", false, 0, "Enter an integer between 0 and 255."},
        {"1.5e3", "double", true, 1500, ""},
        {"1,5", "double", false, 0, "Enter a number."},
        {"nan", "double", false, 0, "Enter a number."},
        {"1e39", "float", false, 0, "Enter a number."},
        {"0.25", "float", true, 0.25, ""},
    };
    for (const Case& c : cases) {
        g_boxes.clear();
        // All start at 7, which is no accepted case's value, so a variable that was left alone can
        // be told from one that was written.
        int i = 7;
        UINT u = 7;
        BYTE b = 7;
        double d = 7;
        float f = 7;
        const std::string kind = c.kind;
        // Replaced for every case because it refers to the variables of this pass of the loop,
        // which end with it.
        dlg.m_exchange = [&](CDataExchange* pDX) {
            if (kind == "int")
                DDX_Text(pDX, IDC_NAME, i);
            else if (kind == "UINT")
                DDX_Text(pDX, IDC_NAME, u);
            else if (kind == "BYTE")
                DDX_Text(pDX, IDC_NAME, b);
            else if (kind == "double")
                DDX_Text(pDX, IDC_NAME, d);
            else
                DDX_Text(pDX, IDC_NAME, f);
        };
        SetDlgItemTextA(dlg.m_hWnd, IDC_NAME, c.text);
        EXPECT_EQ(dlg.UpdateData(TRUE), c.accepted ? TRUE : FALSE) << c.text << " as " << c.kind;
        const double got = kind == "int"    ? i
                           : kind == "UINT" ? u
                           : kind == "BYTE" ? b
                           : kind == "double" ? d
                                              : f;
        EXPECT_EQ(got, c.accepted ? c.value : 7) << c.text << " as " << c.kind; // refused: unchanged
        EXPECT_EQ(g_boxes, c.accepted ? std::vector<std::string>{} : std::vector<std::string>{c.message}) << c.text;
    }
    // Written back in the shortest form that reads the same.
    double d = 0.1;
    dlg.m_exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, IDC_NAME, d); };
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // The double nearest to 0.1 is not exactly 0.1; printed with 17 significant digits it would
    // read 0.10000000000000001.
    EXPECT_EQ(ItemText(dlg.m_hWnd, IDC_NAME), "0.1");
}

// 12 is refused by the first range check, and the refusal leaves the whole exchange at once, so
// the lines below it do not run.
TEST_F(UiCDialog, AFailedExchangeStopsAtTheFirstRefusal) {
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.CreateFrom(dialogtest::Module(), MAKEINTRESOURCE(IDD_MODELESS), nullptr));
    int first = 0, second = 0;
    int ranges = 0;
    dlg.m_exchange = [&](CDataExchange* pDX) {
        DDX_Text(pDX, IDC_NAME, first);
        DDV_MinMaxInt(pDX, first, 0, 9);
        ++ranges;
        DDX_Text(pDX, IDC_COUNT, second);
        DDV_MinMaxInt(pDX, second, 0, 9);
    };
    SetDlgItemTextA(dlg.m_hWnd, IDC_NAME, "12");
    // A valid value on purpose: second staying 0 then means that the field was not reached, not
    // that it was refused.
    SetDlgItemTextA(dlg.m_hWnd, IDC_COUNT, "5");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(g_boxes, std::vector<std::string>{"Enter an integer between 0 and 9."});
    EXPECT_EQ(second, 0); // never read
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg.m_hWnd, IDC_NAME));
    // A control the dialog does not have fails the exchange without a box.
    g_boxes.clear();
    dlg.m_exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 4242, first); };
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_TRUE(g_boxes.empty());
}

} // namespace
} // namespace uitest

namespace uitest {
namespace {

TEST_F(UiCDialog, ListsAndSliderExchangeTheirSelection) {
    ExchangeDialog dlg;
    ASSERT_TRUE(dlg.CreateFrom(dialogtest::Module(), MAKEINTRESOURCE(IDD_LISTS), nullptr));
    const HWND h = dlg.m_hWnd;
    // Each list gets the same entries, and none has a sorting style, so the order of insertion
    // stands: Solid is 0, Dots is 1, Dashes is 2.
    for (const char* item : {"Solid", "Dots", "Dashes"}) {
        SendDlgItemMessageA(h, IDC_PICK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageA(h, IDC_TYPED, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageA(h, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendDlgItemMessageA(h, IDC_SLIDER, TBM_SETRANGE, TRUE, MAKELPARAM(20, 100));
    int pick = 2, list = 1, slider = 50;
    CString typed = "Do"; // no entry is exactly this: the prefix selects "Dots"
    CString listed;
    // DDX_LBString is left for the reading exchange. When loading it would select by text in the
    // same list box whose selection DDX_LBIndex has just set.
    dlg.m_exchange = [&](CDataExchange* pDX) {
        DDX_CBIndex(pDX, IDC_PICK, pick);
        DDX_CBString(pDX, IDC_TYPED, typed);
        DDX_LBIndex(pDX, IDC_LIST, list);
        DDX_Slider(pDX, IDC_SLIDER, slider);
    };
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_PICK, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_TYPED, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_LIST, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendDlgItemMessageA(h, IDC_SLIDER, TBM_GETPOS, 0, 0), 50);

    SendDlgItemMessageA(h, IDC_PICK, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(h, IDC_TYPED, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // Matches no entry. A drop-down combo box accepts free text, so the exchange has to return the
    // text itself and not a selected entry.
    SetDlgItemTextA(h, IDC_TYPED, "Hatched");
    SendDlgItemMessageA(h, IDC_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(h, IDC_SLIDER, TBM_SETPOS, TRUE, 150); // kept within the range
    dlg.m_exchange = [&](CDataExchange* pDX) {
        DDX_CBIndex(pDX, IDC_PICK, pick);
        DDX_CBString(pDX, IDC_TYPED, typed);
        DDX_LBIndex(pDX, IDC_LIST, list);
        DDX_LBString(pDX, IDC_LIST, listed);
        DDX_Slider(pDX, IDC_SLIDER, slider);
    };
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(pick, 0);
    EXPECT_EQ(std::string(typed), "Hatched");
    // With nothing selected the index reads as -1 and the text as empty, and the exchange still
    // succeeds.
    EXPECT_EQ(list, -1);
    EXPECT_EQ(std::string(listed), "");
    EXPECT_EQ(slider, 100);
}

} // namespace
} // namespace uitest
