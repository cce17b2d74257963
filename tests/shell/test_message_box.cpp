// The viewer's message box: buttons, default button and what Escape does for each kind of box, the check
// box's bits in the result, the texts of the three languages fitting their controls, and the system box
// for a system-modal error.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/text.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/msgbox.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/shell/ExtendedMessageBox.h"
#include "viewer/shell/UiLanguage.h"

namespace {

// \xEA is the e with a circumflex in code page 1252; the t after it is no hexadecimal digit, so
// the escape ends there.
const char* const kText = "Voulez-vous vraiment supprimer ce fen\xEAtrage ?";

// Keeps the items' order, so comparing the result checks the order of the row as well as its
// captions.
std::vector<std::string> ButtonTexts(const CDialogTemplate& box) {
    std::vector<std::string> texts;
    for (const auto& item : box.Items())
        if (item->id != kIdCheckBox && item->id != kIdText && item->id != kIdIcon)
            texts.push_back(item->text);
    return texts;
}

TEST(ExtendedMessageBox, EachTypeGetsItsButtonsDefaultAndClosing) {
    struct Case {
        UINT type;
        std::vector<std::string> buttons;
        int focus;
        bool closeGreyed;
    };
    const UINT en = kMbBuiltInTexts;
    // 0x124 is MB_YESNO with MB_ICONQUESTION (0x20) and MB_DEFBUTTON2 (0x100), hence the focus on
    // No. Close is greyed in the rows that have neither a Cancel nor the plain OK set, since
    // Escape then has no button to stand for.
    const Case cases[] = {
        {en | MB_YESNO | kMbYesToAll | kMbNoToAll, {"&Yes", "Yes to &All", "&No", "No to A&ll"}, IDYES, true},
        {en | MB_YESNOCANCEL | kMbYesToAll, {"&Yes", "Yes to &All", "&No", "Cancel"}, IDYES, false},
        {en | MB_OKCANCEL | kMbYesToAll | kMbNoToAll, {"OK", "Cancel"}, IDOK, false}, // only Yes/No sets add them
        {en | 0x01000124, {"&Yes", "&No"}, IDNO, true},
        {en | MB_OK, {"OK"}, IDOK, false},
        {en | MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {"&Abort", "&Retry", "&Ignore"}, IDIGNORE, true},
        {en | MB_YESNO | MB_DEFBUTTON3, {"&Yes", "&No"}, IDYES, true}, // beyond the row: the first
        {en | MB_RETRYCANCEL | MB_HELP, {"&Retry", "Cancel", "&Help"}, IDRETRY, false},
        {en | 8, {"&Continue", "&Abort"}, IDCONTINUE, true},
        {en | 7, {"OK"}, IDOK, true}, // an OK of another set, not set 0: Escape does nothing
    };
    for (const Case& c : cases) {
        const CDialogTemplate box(nullptr, kText, c.type);
        EXPECT_EQ(ButtonTexts(box), c.buttons) << std::hex << c.type;
        EXPECT_EQ(box.DefaultButtonId(), c.focus) << std::hex << c.type;
        EXPECT_EQ(box.IsCloseGreyed(), c.closeGreyed) << std::hex << c.type;
        // The row is sized for the buttons it holds, and the box holds the row.
        const auto& items = box.Items();
        // Searched from the end, because the last button is the one that closes the row on the
        // right. With the margin of 16 added below, a button ending at 180 needs a box at least
        // 196 wide.
        const auto last = std::find_if(items.rbegin(), items.rend(), [](const auto& i) {
            return i->id != kIdCheckBox && i->id != kIdText && i->id != kIdIcon;
        });
        ASSERT_NE(last, items.rend());
        EXPECT_LE((*last)->rect.right + 16, box.DialogRect().right) << std::hex << c.type;
    }
}

// Runs the box with the steps; its result.
int RunBox(UINT type, std::vector<uitest::DialogStep> steps) {
    // The sound is switched off in these runs, and the caption passed is a word that must not
    // appear: the box shows kMessageBoxCaption instead.
    return static_cast<int>(
        uitest::RunModal([&] { return ShowExtendedMessageBox(nullptr, kText, "ignored", type | kMbNoSound); },
                         std::move(steps)));
}

TEST(ExtendedMessageBox, TheCheckBoxComesBackInTheHighBitsOfAButtonOnly) {
    struct Case {
        UINT type;
        bool check;
        int press; // a button id, or 0 for Escape
        int result;
    };
    // The tick is added to the id of the button pressed, so both can be read from one number. With
    // both check box flags set the result carries kDontAskAgainChecked alone, and a plain OK box
    // answers Escape with IDOK.
    const Case cases[] = {
        {0x01000124, true, IDYES, IDYES + kDontAskAgainChecked},
        {0x01000124, false, IDNO, IDNO},
        {MB_OKCANCEL | kMbDontAskAgain, true, 0, IDCANCEL}, // Escape never reads the box
        {MB_OK | kMbDontTellAgain, true, IDOK, IDOK + kDontTellAgainChecked},
        {MB_OK | kMbDontAskAgain | kMbDontTellAgain, true, IDOK, IDOK + kDontAskAgainChecked},
        {MB_OK, false, 0, IDOK},
    };
    for (const Case& c : cases) {
        std::vector<uitest::DialogStep> steps;
        // Ticking and pressing are separate steps, so the tick has been handled before the press
        // closes the box. The lambdas hold c by reference, which works because RunBox returns
        // within the same turn of the loop.
        steps.push_back([&](HWND hDlg) {
            if (c.check)
                uitest::ClickDlgItem(hDlg, kIdCheckBox);
        });
        steps.push_back([&](HWND hDlg) {
            if (c.press)
                uitest::ClickDlgItem(hDlg, c.press);
            else
                uitest::PressKey(hDlg, VK_ESCAPE);
        });
        EXPECT_EQ(RunBox(c.type, steps), c.result) << std::hex << c.type;
    }
}

TEST(ExtendedMessageBox, EscapeAndHelpLeaveABoxWithoutCancelOpen) {
    // Yes/No without Cancel has no button for Escape. The later steps need a box that is still
    // open, and the final result comes from the last click, so nothing before it ended the box.
    const int result = RunBox(MB_YESNO | kMbYesToAll | kMbNoToAll | MB_HELP,
                              {
                                  [](HWND hDlg) {
                                      EXPECT_EQ(uitest::FocusedId(hDlg), IDYES);
                                      // Close is grey: the close box and Alt+F4 do nothing either.
                                      EXPECT_TRUE(GetMenuState(GetSystemMenu(hDlg, FALSE), SC_CLOSE,
                                                               MF_BYCOMMAND) & MF_GRAYED);
                                      uitest::PressCloseBox(hDlg);
                                      uitest::PressKey(hDlg, VK_F4, uitest::kAltHeld);
                                      uitest::PressKey(hDlg, VK_ESCAPE);
                                  },
                                  [](HWND hDlg) {
                                      // Help is grey (there is no help file) and a click on it does nothing.
                                      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, kIdHelpButton)));
                                      uitest::ClickDlgItem(hDlg, kIdHelpButton);
                                  },
                                  [](HWND hDlg) { uitest::ClickDlgItem(hDlg, kIdNoToAll); },
                              });
    EXPECT_EQ(result, kIdNoToAll);
}

// Every text of the box fits its control at the box's font.
void ExpectTextsFit(HWND hDlg) {
    for (HWND child = GetWindow(hDlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[1024] = {};
        GetWindowTextA(child, text, sizeof text);
        std::string shown = text;
        // Buttons and the check box use & to underline a letter and do not draw it, while the
        // message control shows it, so there it stays in the measured text. DT_NOPREFIX below then
        // measures what is left as it is.
        if (GetDlgCtrlID(child) != kIdText)
            shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
        RECT client;
        GetClientRect(child, &client);
        const HDC dc = GetDC(child);
        // A fresh DC has the system font, so the control's own is selected before measuring, and
        // the old one is put back before the DC is released.
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(child, WM_GETFONT, 0, 0)));
        RECT need{0, 0, client.right, 0};
        // DT_CALCRECT draws nothing: it wraps at the given width and lets the rectangle grow
        // downwards, and to the right only when a single word is wider than the control.
        DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &need,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, old);
        ReleaseDC(child, dc);
        const int room = GetDlgCtrlID(child) == kIdCheckBox ? client.right - 16 : client.right; // the box itself
        EXPECT_LE(need.right, room) << shown;
        EXPECT_LE(need.bottom, client.bottom) << shown;
    }
}

TEST(ExtendedMessageBox, TheButtonsSpeakTheUsersLanguage) {
    struct Case {
        UiLanguage language;
        const char* yes;
        const char* no;
        const char* dontAsk;
    };
    const Case cases[] = {
        {1, "&Oui", "&Non", "Ne plus me demander"},
        {2, "&Yes", "&No", "Don't ask me again"},
        {3, "&S\xED", "&No", "No volver a preguntar"},
    };
    for (const Case& c : cases) {
        // Set before the box is built, because its captions have to follow the language of this
        // case.
        gUiLanguage = c.language;
        const int result = RunBox(0x01000124, {[&](HWND hDlg) {
                                      char text[64];
                                      GetDlgItemTextA(hDlg, IDYES, text, sizeof text);
                                      EXPECT_STREQ(text, c.yes);
                                      GetDlgItemTextA(hDlg, IDNO, text, sizeof text);
                                      EXPECT_STREQ(text, c.no);
                                      GetDlgItemTextA(hDlg, kIdCheckBox, text, sizeof text);
                                      EXPECT_STREQ(text, c.dontAsk);
                                      GetWindowTextA(hDlg, text, sizeof text);
                                      EXPECT_STREQ(text, kMessageBoxCaption);
                                      ExpectTextsFit(hDlg);
                                      // Our question mark: a blue disc in the top-left corner.
                                      const HWND icon = GetDlgItem(hDlg, kIdIcon);
                                      EXPECT_EQ(uitest::GrabPixel(icon, 5, GetSystemMetrics(SM_CYICON) / 2),
                                                RGB(32, 96, 200));
                                      uitest::GrabToPng(hDlg, "message_box_lang" + std::to_string(c.language));
                                      uitest::PressKey(hDlg, VK_RETURN); // the default: No
                                  }});
        EXPECT_EQ(result, IDNO);
    }
    // The global outlives the test, so it goes back to French for the tests that follow.
    gUiLanguage = 1;
}

TEST(ExtendedMessageBox, ALongTextWrapsWithinHalfTheScreen) {
    // Sixty words of ten characters with their space, 600 in all, far more than one line of the
    // box can hold.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "fen\xEAtrage ";
    const CDialogTemplate box(nullptr, text.c_str(), MB_OK | MB_ICONWARNING);
    const auto& items = box.Items();
    const auto message = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->id == kIdText; });
    ASSERT_NE(message, items.end());
    // On a screen 1024 pixels wide the limit is 512 + 100 = 612.
    const LONG limit = GetSystemMetrics(SM_CXSCREEN) / 2 + 100;
    EXPECT_LE((*message)->rect.right - (*message)->rect.left, limit);
    EXPECT_GT((*message)->rect.bottom - (*message)->rect.top, 30); // several lines
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& i) { return i->id == kIdIcon; }));
    // RunBox shows kText and not the long text, so this part only checks that the box with the
    // warning icon appears and closes by OK.
    const int result = RunBox(MB_OK | MB_ICONWARNING, {[](HWND hDlg) {
                                  uitest::GrabToPng(hDlg, "message_box_warning");
                                  uitest::ClickDlgItem(hDlg, IDOK);
                              }});
    EXPECT_EQ(result, IDOK);
}

// The presenter is a plain function without a context argument, so it leaves what it was given in
// globals.
std::string g_caption;
UINT g_type = 0;
int SystemBox(HWND, LPCSTR, LPCSTR caption, UINT type) {
    g_caption = caption;
    g_type = type;
    return IDOK;
}

TEST(ExtendedMessageBox, ASystemModalErrorGoesToTheSystemBox) {
    const platform::MessageBoxPresenter previous = platform::SetMessageBoxPresenter(&SystemBox);
    // Called directly, since RunBox would add its no-sound flag and the type must arrive
    // unchanged. 0x1010 is MB_SYSTEMMODAL (0x1000) with MB_ICONERROR (0x10). No steps are needed:
    // SystemBox answers at once.
    EXPECT_EQ(ShowExtendedMessageBox(nullptr, kText, "ignored", 0x1010), IDOK);
    // Put back before the checks, so that later boxes do not end up in SystemBox.
    platform::SetMessageBoxPresenter(previous);
    EXPECT_EQ(g_caption, kMessageBoxCaption);
    EXPECT_EQ(g_type, 0x1010u);
}

} // namespace
