// The viewer's settings dialogs opened as a person would: each one in each language with its texts whole,
// confirmed and cancelled (only confirming changes anything), and the cases of each dialog's own rules.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CFont.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/sysinfo.h"
#include "tests/shell/settings_dialog_fixture.h"
#include "viewer/shell/CConeffMultMod.h"
#include "viewer/shell/CConfigAnnot.h"
#include "viewer/shell/CConfigannlevel.h"
#include "viewer/shell/CDisplaySetting.h"
#include "viewer/shell/CSaveContrast.h"
#include "viewer/shell/ConfigDlg.h"
#include "viewer/shell/RegletteDlg.h"
#include "viewer/shell/ViewerSettingsValues.h"

namespace shelltest {
namespace {

using uitest::ClickDlgItem;
using uitest::DialogStep;
using uitest::GrabToPng;
using uitest::PressKey;
using uitest::RunModal;

using SettingsDialogs = SettingsDialogTest;

// A click on the upper or lower half of a spin control.
void ClickSpin(HWND hDlg, int id, bool upper) {
    const HWND spin = GetDlgItem(hDlg, id);
    RECT rect{};
    GetClientRect(spin, &rect);
    // A quarter and three quarters of the height keep the click well away from the line between
    // the two arrows: in a spin 20 pixels high they are 5 and 15.
    uitest::MouseClick(spin, POINT{rect.right / 2, upper ? rect.bottom / 4 : rect.bottom * 3 / 4});
}

// Types at the caret without clearing the box, so a caller that wants to replace the text must
// empty it first. Virtual key codes of letters are those of the capitals and digits are their own
// codes, so 'o' goes out as key 'O' with character 'o'. Other characters have no such match, so
// keep the text to letters and digits.
void TypeText(HWND hDlg, int id, const char* text) {
    const HWND edit = GetDlgItem(hDlg, id);
    SetFocus(edit);
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        const int vk = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        uitest::KeyClick(edit, vk, c);
    }
}

// The texts are indexed by gUiLanguage - 1, so their order has to follow the language numbers 1, 2
// and 3.
struct LanguageRow {
    int id; // 0: the caption
    const char* texts[3]; // French, English, Spanish
};

// A dialog is made through a function rather than stored, so that each language gets a fresh one,
// constructed after the language was set. The spots are samples to compare word for word; TextsFit
// looks at the dialog as a whole.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<CDialog>()> make;
    std::vector<LanguageRow> spots;
};

std::string CaptionOrItem(HWND hDlg, int id) {
    if (id != 0)
        return ItemText(hDlg, id);
    // A caption longer than 255 characters would be cut here and fail its comparison.
    char text[256] = {};
    GetWindowTextA(hDlg, text, sizeof text);
    return text;
}

TEST_F(SettingsDialogs, EveryDialogShowsItsLanguageWholeAndCancelsUntouched) {
    // In "N\xFA" "cleo" the literal is split on purpose: a hex escape takes every hex digit that
    // follows, so the c of "cleo" would otherwise become part of it. The accented letters are
    // single bytes, as the dialogs' narrow texts are.
    const DialogCase cases[] = {
        {"multi_mode", [] { return std::make_unique<CConeffMultMod>(); },
         {{IDOK, {"OK", "Ok", "Aplicar"}}, {IDCANCEL, {"&Annuler", "Cancel", "Cancelar"}}}},
        {"annot_level", [] { return std::make_unique<CConfigannlevel>(); },
         {{0, {"Configuration des Annotations", "Annotations setting", "Configuraci\xF3n de anotaciones"}},
          {1175, {"Convultion kernel", "Convultion kernel", "Convulsi\xF3n del N\xFA" "cleo"}},
          {IDC_LEVEL_PRODUCT, {"Tarvino 2009", "Tarvino 2009", "Tarvino 2009"}}}},
        {"measure", [] { return std::make_unique<CConfigAnnot>(); },
         {{IDOK, {"Valider", "Valider", "Valider"}}, {IDC_ANNOT_DASHES, {"Petits traits", "Petits traits", "Petits traits"}}}},
        {"display", [] { return std::make_unique<CDisplaySetting>(); },
         {{IDC_DISPLAY_AUTO,
           {"Affichage automatique (recommand\xE9)", "Display automatically (recommended)",
            "Autom\xE1ticamente (recomendado)"}},
          {IDCANCEL, {"Cancel", "Cancel", "Cancelar"}}}},
        {"rulers", [] { return std::make_unique<RegletteDlg>(); },
         {{IDOK, {"OK", "Ok", "Ok"}}, {IDC_RULER_HORIZONTAL, {"Horizontal", "Horizontal", "Horizontal"}}}},
        {"save_preset", [] { return std::make_unique<CSaveContrast>(); },
         {{IDOK, {"Enregistrer", "Enregistrer", "Enregistrer"}}, {0, {"Enregistrement du fen\xEAtrage",
                                                                      "Enregistrement du fen\xEAtrage",
                                                                      "Enregistrement du fen\xEAtrage"}}}},
    };
    // Taken once before the 18 runs (6 dialogs in 3 languages) and compared after them, so a
    // single cancelled dialog that stored something fails the test.
    const std::string settingsBefore = SettingsText();
    for (const DialogCase& c : cases)
        for (int language : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(language));
            // Set before the dialog is made, so its constructor and its DoModal see the same
            // language.
            gUiLanguage = language;
            std::unique_ptr<CDialog> dialog = c.make();
            // DoModal blocks until the dialog ends, so whatever has to happen while it is open is
            // passed as steps, which receive its window.
            const INT_PTR result = RunModal([&] { return dialog->DoModal(); },
                                            {[&](HWND hDlg) {
                                                EXPECT_TRUE(TextsFit(hDlg));
                                                for (const LanguageRow& row : c.spots)
                                                    EXPECT_EQ(CaptionOrItem(hDlg, row.id), row.texts[language - 1])
                                                        << "control " << row.id;
                                                GrabToPng(hDlg, std::string("settings_") + c.name + "_" +
                                                                    std::to_string(language));
                                                // Escape also ends the modal loop; a run whose steps
                                                // do not close the dialog would not come back from
                                                // DoModal.
                                                PressKey(hDlg, VK_ESCAPE);
                                            }});
            EXPECT_EQ(result, IDCANCEL);
        }
    EXPECT_EQ(SettingsText(), settingsBefore);
    // s_calls records what the dialogs send to the viewport, so cancelling must leave it empty.
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(SettingsDialogs, MultiModeTakesTheChoiceOnlyWhenConfirmed) {
    // A click of 0 means none. Starting at 1, "No" with OK gives 0, but the same click with Cancel
    // leaves 1; the last row confirms an untouched dialog and must keep its 0.
    struct Row {
        int start;
        int click;
        int closeWith;
        int expected;
    } const rows[] = {
        {1, IDC_MULTI_NO, IDOK, 0},
        {1, IDC_MULTI_NO, IDCANCEL, 1},
        {0, IDC_MULTI_YES, IDOK, 1},
        {0, 0, IDOK, 0},
    };
    for (const Row& row : rows) {
        CConeffMultMod dialog;
        dialog.m_nApplyToSeries = row.start;
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                        {[&](HWND hDlg) {
                                             // Checked before the click: the dialog has to open
                                             // with the member's value, or confirming it untouched
                                             // would change the choice.
                                             EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_MULTI_NO),
                                                       row.start == 0 ? BST_CHECKED : BST_UNCHECKED);
                                             if (row.click)
                                                 ClickDlgItem(hDlg, row.click);
                                         },
                                         [&](HWND hDlg) { ClickDlgItem(hDlg, row.closeWith); }});
        EXPECT_EQ(result, row.closeWith);
        EXPECT_EQ(dialog.m_nApplyToSeries, row.expected) << row.start << " " << row.click << " " << row.closeWith;
    }
}

TEST_F(SettingsDialogs, AnnotationLevelKeepsTheProductFieldAndTheFieldsWithoutBox) {
    // Character 0 (the product box) off, 24 to 29 mixed: neither "All" nor "None" may touch them.
    const std::string start = "0" + std::string(23, '1') + "010110";
    // "None" turns characters 1 to 23 to 0 and leaves the rest. An apply choice other than 1 opens
    // with the "all images" radio checked, so confirming 22019 without touching the radios stores
    // 0, while cancelling keeps 22019.
    struct Row {
        int button;      // "All" or "None"
        int applyChoice; // before
        int radio;       // clicked, 0 for none
        int close;
        std::string expected;
        int expectedChoice;
    } const rows[] = {
        {IDC_LEVEL_NONE, 22019, 0, IDC_LEVEL_OK, "0" + std::string(23, '0') + "010110", 0},
        {IDC_LEVEL_EVERY, 1, 0, IDC_LEVEL_OK, start, 1},
        {IDC_LEVEL_NONE, 0, IDC_LEVEL_FIRST_IMAGE, IDC_LEVEL_OK, "0" + std::string(23, '0') + "010110", 1},
        {IDC_LEVEL_NONE, 22019, IDC_LEVEL_FIRST_IMAGE, IDC_LEVEL_CANCEL, start, 22019},
    };
    for (const Row& row : rows) {
        // Both globals are seeded again for each row, because a confirmed row rewrites them: the
        // first one leaves zeros in characters 1 to 23 and a choice of 0.
        std::memcpy(gAnnotLevel, start.data(), kAnnotLevelChars);
        gAnnotApplyChoice = row.applyChoice;
        s_calls.clear();
        CConfigannlevel dialog;
        const INT_PTR result = RunModal(
            [&] { return dialog.DoModal(); },
            {[&](HWND hDlg) {
                 // The product box mirrors character 0, which is off in the seed, while 1164 shows
                 // one of the characters that are on.
                 EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_LEVEL_PRODUCT), BST_UNCHECKED);
                 EXPECT_EQ(IsDlgButtonChecked(hDlg, 1164), BST_CHECKED);
                 EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_LEVEL_FIRST_IMAGE),
                           row.applyChoice == 1 ? BST_CHECKED : BST_UNCHECKED);
                 EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_LEVEL_ALL_IMAGES),
                           row.applyChoice == 1 ? BST_UNCHECKED : BST_CHECKED);
                 // Box 23 is the last one and entry 24 is null, so code that walks the boxes has
                 // to allow for null entries.
                 EXPECT_EQ(dialog.m_pLevelBoxes[23] != nullptr && dialog.m_pLevelBoxes[24] == nullptr, true);
                 ClickDlgItem(hDlg, row.button);
             },
             [&](HWND hDlg) {
                 if (row.radio)
                     ClickDlgItem(hDlg, row.radio);
             },
             [&](HWND hDlg) { ClickDlgItem(hDlg, row.close); }});
        const bool ok = row.close == IDC_LEVEL_OK;
        // The dialog has its own ids for the OK and Cancel buttons, yet DoModal must still return
        // the standard IDOK and IDCANCEL.
        EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
        EXPECT_EQ(std::string(gAnnotLevel), row.expected);
        EXPECT_EQ(gAnnotApplyChoice, row.expectedChoice);
        // Confirming sends exactly one call, with the new choice and the new characters, followed
        // by a slash and 30 zeros; cancelling sends none.
        if (ok)
            EXPECT_EQ(s_calls, (std::vector<ViewportCall>{{"ApplyAnnotateLevel",
                                                           {row.expectedChoice},
                                                           row.expected + "/" + std::string(30, '0')}}));
        else
            EXPECT_TRUE(s_calls.empty());
    }
}

// Enter gives IDOK like the OK button but does not take over the boxes. "None" is clicked first so
// that there is something to lose: had the boxes been read, characters 1 to 23 would hold zeros
// except for the box ticked again.
TEST_F(SettingsDialogs, AnnotationLevelEnterEndsWithoutReadingTheBoxes) {
    CConfigannlevel dialog;
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                    {[](HWND hDlg) { ClickDlgItem(hDlg, IDC_LEVEL_NONE); },
                                     // Enter on a push button pushes it: the focus goes to a box first.
                                     [](HWND hDlg) { ClickDlgItem(hDlg, 1164); },
                                     [](HWND hDlg) { PressKey(hDlg, VK_RETURN); }});
    EXPECT_EQ(result, IDOK);
    // Thirty ones is the level the test started with, so the global is untouched although the
    // result is IDOK.
    EXPECT_EQ(std::string(gAnnotLevel), std::string(30, '1'));
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(SettingsDialogs, DisplayModeFromTheStoreAndWrittenOnlyOnConfirm) {
    // A missing value and an unknown one such as "5" both open as automatic, and confirming then
    // writes "2", which replaces the unknown value. The cancelled row clicks another mode first
    // and must still find "1" in the store.
    struct Row {
        const char* stored; // null: missing
        int checked;
        int click; // 0: none
        int close;
        const char* after;
    } const rows[] = {
        {nullptr, IDC_DISPLAY_AUTO, 0, IDOK, "2"},
        {"0", IDC_DISPLAY_FAST, 0, IDOK, "0"},
        {"1", IDC_DISPLAY_QUALITY, 0, IDOK, "1"},
        {"2", IDC_DISPLAY_AUTO, IDC_DISPLAY_FAST, IDOK, "0"},
        {"5", IDC_DISPLAY_AUTO, 0, IDOK, "2"},
        {"1", IDC_DISPLAY_QUALITY, IDC_DISPLAY_FAST, IDCANCEL, "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored ? row.stored : "missing");
        // Removes what the previous row stored, so that a row with a null value really finds the
        // key missing.
        m_settings->Clear();
        if (row.stored)
            m_settings->SetString("Display Settings", "Display Settings value", row.stored);
        s_calls.clear();
        CDisplaySetting dialog;
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                        {[&](HWND hDlg) {
                                             // Looks at all three buttons, so a second one left
                                             // checked is noticed as well as a wrong one.
                                             for (int id : {IDC_DISPLAY_FAST, IDC_DISPLAY_QUALITY, IDC_DISPLAY_AUTO})
                                                 EXPECT_EQ(IsDlgButtonChecked(hDlg, id),
                                                           id == row.checked ? BST_CHECKED : BST_UNCHECKED);
                                             if (row.click)
                                                 ClickDlgItem(hDlg, row.click);
                                         },
                                         [&](HWND hDlg) { ClickDlgItem(hDlg, row.close); }});
        EXPECT_EQ(result, row.close);
        const std::string stored = m_settings->GetString("Display Settings", "Display Settings value");
        if (row.close == IDOK) {
            EXPECT_EQ(stored, row.after);
            // The viewport gets the same mode as the store, as a number: "0" in the file goes with
            // SetDisplaySetting(0).
            EXPECT_EQ(s_calls, (std::vector<ViewportCall>{{"SetDisplaySetting", {std::atoi(row.after)}, ""}}));
        } else {
            // A cancelled row needs a stored value: comparing a std::string with a null pointer is
            // undefined.
            EXPECT_EQ(stored, row.stored);
            EXPECT_TRUE(s_calls.empty());
        }
    }
}

TEST_F(SettingsDialogs, MeasureWidthAndStyleFollowTheSpin) {
    // Dashes and dots are offered only at width 1: a seeded style 1 at width 3 comes out solid.
    // Seeds are brought into 1 to 5 (0 gives 1, 9 gives 5) and an unknown style 7 becomes solid.
    // The spin stops at both ends, so 4 raised three times gives 5 and 2 lowered three times gives
    // 1. A typed 9 is not cut to 5 first: one step down gives 8.
    struct Row {
        BYTE width;  // seeded
        int style;   // seeded
        const char* typed; // typed into the width box first, or null
        std::vector<bool> upper; // spin clicks: upper half raises
        int expectedWidth;
        int expectedStyle;
        bool finerStylesEnabled;
    } const rows[] = {
        {3, 1, nullptr, {}, 3, PS_SOLID, false},
        {3, 0, nullptr, {false, false}, 1, PS_SOLID, true},
        {1, 1, nullptr, {}, 1, PS_DASH, true},
        {1, 2, nullptr, {}, 1, PS_DOT, true},
        {0, 7, nullptr, {}, 1, PS_SOLID, true},
        {4, 0, nullptr, {true, true, true}, 5, PS_SOLID, false},
        {2, 0, nullptr, {false, false, false}, 1, PS_SOLID, true},
        {1, 0, "9", {false}, 8, PS_SOLID, false},
        {9, 0, nullptr, {}, 5, PS_SOLID, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " style " + std::to_string(row.style));
        s_calls.clear();
        CConfigAnnot dialog;
        // The null font leaves the dialog's own default in place, which is why the call expected
        // below carries "Arial/28".
        dialog.SetValues(nullptr, RGB(255, 255, 255), row.width, row.style, 1);
        std::vector<DialogStep> steps;
        if (row.typed)
            steps.push_back([&](HWND hDlg) {
                // The box already shows the seeded width and TypeText does not clear it, so
                // without this the 9 would join the 1.
                SetDlgItemTextA(hDlg, IDC_ANNOT_WIDTH, "");
                TypeText(hDlg, IDC_ANNOT_WIDTH, row.typed);
            });
        // The direction is captured by value because the step runs inside RunModal, after this
        // loop and its variable are gone. Each click is a step of its own.
        for (bool upper : row.upper)
            steps.push_back([upper](HWND hDlg) { ClickSpin(hDlg, IDC_ANNOT_WIDTH_SPIN, upper); });
        // Added last, so the width box and the style buttons are checked after the typing and the
        // spin clicks, just before OK.
        steps.push_back([&](HWND hDlg) {
            EXPECT_EQ(ItemText(hDlg, IDC_ANNOT_WIDTH), std::to_string(row.expectedWidth));
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, IDC_ANNOT_DOTS)) != FALSE, row.finerStylesEnabled);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(hDlg, IDC_ANNOT_DASHES)) != FALSE, row.finerStylesEnabled);
            ClickDlgItem(hDlg, IDOK);
        });
        EXPECT_EQ(RunModal([&] { return dialog.DoModal(); }, steps), IDOK);
        // Stops the test here when nothing was sent, since the next line reads the first element.
        ASSERT_EQ(s_calls.size(), 1u);
        EXPECT_EQ(s_calls[0], (ViewportCall{"UpdateAnnotParamsOnAll",
                                            {1, static_cast<int>(RGB(255, 255, 255)), row.expectedStyle,
                                             row.expectedWidth},
                                            "Arial/28"}));
    }
}

TEST_F(SettingsDialogs, MeasureCancelSendsNothing) {
    CConfigAnnot dialog;
    // The width is raised before cancelling, so there is a change that could wrongly be sent.
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                    {[](HWND hDlg) { ClickSpin(hDlg, IDC_ANNOT_WIDTH_SPIN, true); },
                                     [](HWND hDlg) { ClickDlgItem(hDlg, IDCANCEL); }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(s_calls.empty());
}

// The font chooser's answer, and the height it was offered.
LOGFONTA g_offered{};
// Tells ChooseMono whether to act as a chooser that was confirmed or one that was cancelled.
bool g_choose = false;
bool ChooseMono(HWND, DWORD, LOGFONTA& font, COLORREF& colour) {
    // Recorded before the answer is decided, so the offered height can be checked in the cancelled
    // case too.
    g_offered = font;
    if (!g_choose)
        return false;
    std::strcpy(font.lfFaceName, "Liberation Mono");
    // A negative height asks for a character height in pixels. At 96 pixels per inch 40 pixels are
    // 40 * 72 / 96 = 30 points, hence the "-30" expected in the call.
    font.lfHeight = -40;
    colour = RGB(255, 0, 0);
    return true;
}

TEST_F(SettingsDialogs, MeasureFontFromTheChooserOnlyWhenChosen) {
    // The presenter is shared by the whole program, so the previous one is kept and put back at
    // the end; later tests would otherwise get this chooser.
    const platform::FontDialogPresenter previous = platform::SetFontDialogPresenter(ChooseMono);
    for (bool choose : {true, false}) {
        g_choose = choose;
        s_calls.clear();
        CConfigAnnot dialog;
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                        {[](HWND hDlg) { ClickDlgItem(hDlg, IDC_ANNOT_FONT); },
                                         [](HWND hDlg) { ClickDlgItem(hDlg, IDOK); }});
        EXPECT_EQ(result, IDOK);
        // Offered in the screen's pixels (96 per inch here), kept in points.
        EXPECT_EQ(g_offered.lfHeight, 37);
        ASSERT_EQ(s_calls.size(), 1u);
        // SetValues is not called in this test, so a cancelled chooser leaves the dialog's default
        // colour, green, along with its default font.
        EXPECT_EQ(s_calls[0].values[1], static_cast<int>(choose ? RGB(255, 0, 0) : RGB(0, 255, 0)));
        EXPECT_EQ(s_calls[0].text, choose ? "Liberation Mono/-30" : "Arial/28");
    }
    platform::SetFontDialogPresenter(previous);
}

TEST_F(SettingsDialogs, RulersTakeTheBoxesOnlyWhenConfirmed) {
    for (int close : {IDOK, IDCANCEL}) {
        RegletteDlg dialog;
        // Only the horizontal ruler is set; the vertical one keeps its initial 0, which the
        // cancelled case expects to find again.
        dialog.m_bHorizontal = 1;
        dialog.m_nLeft = 40;
        dialog.m_nTop = 60;
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); },
                                        {[&](HWND hDlg) {
                                             RECT rect{};
                                             GetWindowRect(hDlg, &rect);
                                             // The two position members are screen coordinates of
                                             // the window's corner, and the dialog has to be there
                                             // already when the first step runs.
                                             EXPECT_EQ(rect.left, 40);
                                             EXPECT_EQ(rect.top, 60);
                                             EXPECT_EQ(IsDlgButtonChecked(hDlg, IDC_RULER_HORIZONTAL), BST_CHECKED);
                                             // Each click flips one box, so vertical goes on and
                                             // horizontal goes off. Both members differ from their
                                             // start values, and a dialog that copied only one of
                                             // them back would fail.
                                             ClickDlgItem(hDlg, IDC_RULER_VERTICAL);
                                             ClickDlgItem(hDlg, IDC_RULER_HORIZONTAL);
                                         },
                                         [&](HWND hDlg) {
                                             if (close == IDOK)
                                                 ClickDlgItem(hDlg, IDOK);
                                             else
                                                 PressKey(hDlg, VK_ESCAPE);
                                         }});
        EXPECT_EQ(result, close);
        // OK takes over the flipped pair, 1 and 0; Escape leaves the members at 0 and 1 although
        // the boxes on screen had changed.
        EXPECT_EQ(dialog.m_bVertical, close == IDOK ? 1 : 0);
        EXPECT_EQ(dialog.m_bHorizontal, close == IDOK ? 0 : 1);
    }
}

TEST_F(SettingsDialogs, SavePresetNeedsANameAndItsSpinsHaveNoBound) {
    CSaveContrast dialog;
    // A null text is refused with 0, and the dialog can still be given proper values afterwards.
    EXPECT_EQ(dialog.SetValues(nullptr, "1"), 0);
    ASSERT_EQ(dialog.SetValues("1", "40"), 1);
    const INT_PTR result = RunModal(
        [&] { return dialog.DoModal(); },
        {[](HWND hDlg) {
             // With no name yet OK has to be disabled, while the two numbers are filled in from
             // SetValues from the start.
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
             EXPECT_EQ(ItemText(hDlg, IDC_PRESET_WIDTH), "1");
             TypeText(hDlg, IDC_PRESET_NAME, "Os");
         },
         [](HWND hDlg) {
             EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
             // Two backspaces take away the two letters of "Os". The next step expects OK to be
             // disabled again, so the button must follow the text in both directions and not just
             // the first key.
             SetFocus(GetDlgItem(hDlg, IDC_PRESET_NAME));
             uitest::KeyClick(GetDlgItem(hDlg, IDC_PRESET_NAME), VK_BACK, '\b');
             uitest::KeyClick(GetDlgItem(hDlg, IDC_PRESET_NAME), VK_BACK, '\b');
         },
         [](HWND hDlg) {
             EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
             TypeText(hDlg, IDC_PRESET_NAME, "Lung");
         },
         // Down three times from 1 goes below zero; the centre up once.
         [](HWND hDlg) { ClickSpin(hDlg, IDC_PRESET_WIDTH_SPIN, false); },
         [](HWND hDlg) { ClickSpin(hDlg, IDC_PRESET_WIDTH_SPIN, false); },
         [](HWND hDlg) { ClickSpin(hDlg, IDC_PRESET_WIDTH_SPIN, false); },
         [](HWND hDlg) { ClickSpin(hDlg, IDC_PRESET_CENTRE_SPIN, true); },
         [](HWND hDlg) {
             // From 1 three steps down give -2, and from 40 one step up gives 41; the name typed
             // before the spin clicks must survive them.
             EXPECT_EQ(ItemText(hDlg, IDC_PRESET_WIDTH), "-2");
             EXPECT_EQ(ItemText(hDlg, IDC_PRESET_CENTRE), "41");
             EXPECT_EQ(ItemText(hDlg, IDC_PRESET_NAME), "Lung");
             // Enter confirms here because "Lung" has enabled OK again.
             PressKey(hDlg, VK_RETURN);
         }});
    EXPECT_EQ(result, IDOK);
    int width = 0, centre = 0;
    // The values are read after the window is gone, so the dialog must have copied them into its
    // members on OK. The name is returned and the two numbers come back through the pointers.
    EXPECT_EQ(std::string(dialog.GetValues(&width, &centre)), "Lung");
    EXPECT_EQ(width, -2);
    EXPECT_EQ(centre, 41);
}

// Gives each test a modeless dialog that exists but has not been shown. Since it has no modal loop
// of its own, the tests pump pending messages themselves after acting on it.
class CineDialog : public SettingsDialogTest {
protected:
    void SetUp() override {
        // The base goes first, so that what it sets up is there when the dialog is created;
        // TearDown goes the other way round for the same reason.
        SettingsDialogTest::SetUp();
        ASSERT_TRUE(m_dialog.CreateModeless(nullptr));
    }
    void TearDown() override {
        // Two tests have already destroyed this window themselves; for a dialog without a window
        // DestroyWindow does nothing and returns false.
        m_dialog.DestroyWindow();
        SettingsDialogTest::TearDown();
    }
    // Looked up at each call rather than kept, so it belongs to the window the dialog has at that
    // moment.
    HWND Bar() const { return ::GetDlgItem(m_dialog.m_hWnd, IDC_CINE_SPEED); }
    ConfigDlg m_dialog;
};

TEST_F(CineDialog, SpeedFollowsTheScrollBarWithinItsRange) {
    m_dialog.ShowWindow(SW_SHOW);
    uitest::PumpPending();
    RECT bar{};
    GetClientRect(Bar(), &bar);
    // The arrows at the two ends are taken as squares as wide as the bar is high, so half the
    // height in from either end is the middle of an arrow.
    const int h = bar.bottom;
    struct Row {
        int start;
        const char* action;
        std::function<void()> act;
        int expected;
    };
    const POINT left{h / 2, h / 2}, right{bar.right - h / 2, h / 2};
    // The arrows move the speed by 1 and stop at 20 and 100. Clicks just inside the arrows, on the
    // page areas, leave it at 50. A thumb position outside the range is ignored, not brought to
    // the nearest end: 10 and 150 both leave 50, while 60 is taken.
    const Row rows[] = {
        {20, "line left at the minimum", [&] { uitest::MouseClick(Bar(), left); }, 20},
        {50, "line left", [&] { uitest::MouseClick(Bar(), left); }, 49},
        {100, "line right at the maximum", [&] { uitest::MouseClick(Bar(), right); }, 100},
        {50, "line right", [&] { uitest::MouseClick(Bar(), right); }, 51},
        {50, "page right", [&] { uitest::MouseClick(Bar(), POINT{bar.right - h - 4, h / 2}); }, 50},
        {50, "page left", [&] { uitest::MouseClick(Bar(), POINT{h + 4, h / 2}); }, 50},
        // Positions no thumb of this bar can reach, as another sender could give them.
        {50, "thumb 10", [&] { m_dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10), reinterpret_cast<LPARAM>(Bar())); }, 50},
        {50, "thumb 150", [&] { m_dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 150), reinterpret_cast<LPARAM>(Bar())); }, 50},
        {50, "thumb 60", [&] { m_dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 60), reinterpret_cast<LPARAM>(Bar())); }, 60},
    };
    for (const Row& row : rows) {
        // The speed and the bar's position are separate states and are set together, so that a row
        // does not start from where the previous one left the bar.
        gCineSpeed = row.start;
        SetScrollPos(Bar(), SB_CTL, row.start, TRUE);
        uitest::PumpPending();
        row.act();
        // Handles whatever the action left in the queue before the speed is read.
        uitest::PumpPending();
        EXPECT_EQ(gCineSpeed.load(), row.expected) << row.action;
    }
    GrabToPng(m_dialog.m_hWnd, "settings_cine_1");
    // Below the controls the tile shows, its diagonal thread repeating every tile from the client origin.
    CRect client;
    m_dialog.GetClientRect(&client);
    const int y = client.bottom - 3;
    int x = client.right - 14;
    // Moves x left to the nearest column where x - y is a multiple of the tile size, which is
    // where the thread runs. The remainder of a negative number is negative in C++, hence the
    // addition and the second remainder: with a tile of 8 and x - y = -3 it gives 5, and x - y
    // becomes -8.
    x -= ((x - y) % CSkinDialog::kTileSize + CSkinDialog::kTileSize) % CSkinDialog::kTileSize;
    EXPECT_EQ(uitest::GrabPixel(m_dialog.m_hWnd, x, y), CSkinDialog::kTileThread);
    // One tile further right the thread must show again, and 4 pixels beside it the plain colour
    // of the tile, so neither a flat fill nor a single line would pass.
    EXPECT_EQ(uitest::GrabPixel(m_dialog.m_hWnd, x + CSkinDialog::kTileSize, y), CSkinDialog::kTileThread);
    EXPECT_EQ(uitest::GrabPixel(m_dialog.m_hWnd, x + 4, y), CSkinDialog::kTileColour);
}

TEST_F(CineDialog, StoredOnlyWhenConfirmedAndConfirmedByCloseIfOpen) {
    EXPECT_EQ(m_dialog.CloseIfOpen(), 0); // never shown
    m_dialog.ShowWindow(SW_SHOW);
    uitest::PumpPending();
    EXPECT_EQ(m_dialog.m_bClosed, 0);
    // The direction button acts on the global immediately, without waiting for a confirmation;
    // only the store has to wait.
    ClickDlgItem(m_dialog.m_hWnd, IDC_CINE_DOWN);
    uitest::PumpPending();
    EXPECT_EQ(gCineDirection, 1); // at once, while a cine may run
    // Closed with the caption's button: hidden, nothing stored.
    m_dialog.SendMessage(WM_CLOSE);
    uitest::PumpPending();
    EXPECT_FALSE(m_dialog.IsWindowVisible());
    // -1 is what GetInt gives for a missing key, so closing by the caption has written nothing.
    EXPECT_EQ(m_settings->GetInt("Mode Cin\xE9 Settings", "Sens du defilement des Images"), -1);
    // The next CloseIfOpen confirms it.
    EXPECT_EQ(m_dialog.CloseIfOpen(), 1);
    EXPECT_EQ(m_dialog.m_bClosed, 1);
    EXPECT_EQ(m_settings->GetInt("Mode Cin\xE9 Settings", "Sens du defilement des Images"), 1);
    // The test never moved the speed, so the initial 50 is stored along with the changed
    // direction.
    EXPECT_EQ(m_settings->GetInt("Mode Cin\xE9 Settings", "Vitesse du defilement des Images"), 50);
    EXPECT_EQ(m_settings->GetInt("Mode Cin\xE9 Settings", "Position x"), m_dialog.m_nPosX);
    // Once confirmed, a further call has nothing to do and returns 0, so it can be repeated
    // without storing twice.
    EXPECT_EQ(m_dialog.CloseIfOpen(), 0);
}

TEST_F(CineDialog, OpensAtTheStoredPlaceOnlyWhenItIsOnTheScreen) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // One coordinate off the screen is enough to refuse the whole place: with -1 and 40 the window
    // stays at 5, 6 and does not take the valid 40 either.
    struct Row {
        int x, y;
        bool moved;
    } const rows[] = {{30, 40, true}, {-1, 40, false}, {screenWidth + 50, 40, false}, {30, -200, false}};
    for (const Row& row : rows) {
        // The stored place is applied when the dialog is shown, so each row hides it first.
        m_dialog.ShowWindow(SW_HIDE);
        // Puts the window at 5, 6, which no row stores, so that an unmoved window can be told from
        // one moved by the row before. The two zeros for the size are ignored because of
        // SWP_NOSIZE.
        m_dialog.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_settings->SetString("Mode Cin\xE9 Settings", "Position x", std::to_string(row.x).c_str());
        m_settings->SetString("Mode Cin\xE9 Settings", "Position y", std::to_string(row.y).c_str());
        m_dialog.ShowWindow(SW_SHOW);
        uitest::PumpPending();
        RECT rect{};
        m_dialog.GetWindowRect(&rect);
        EXPECT_EQ(rect.left, row.moved ? row.x : 5) << row.x << "," << row.y;
        EXPECT_EQ(rect.top, row.moved ? row.y : 6) << row.x << "," << row.y;
    }
}

TEST_F(CineDialog, TextsFitInEachLanguage) {
    // The fixture's dialog was created before the loop chooses a language, so it gives way to one
    // dialog per language.
    m_dialog.DestroyWindow();
    for (int language : {1, 2, 3}) {
        gUiLanguage = language;
        ConfigDlg dialog;
        ASSERT_TRUE(dialog.CreateModeless(nullptr));
        dialog.ShowWindow(SW_SHOW);
        uitest::PumpPending();
        EXPECT_TRUE(TextsFit(dialog.m_hWnd)) << language;
        // IsWindowVisible is also false for a control whose parent is hidden, so this means
        // something only because the dialog was shown above: the OK control exists but is itself
        // hidden.
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, IDOK)));
        GrabToPng(dialog.m_hWnd, "settings_cine_" + std::to_string(language));
        dialog.DestroyWindow();
    }
}

// A window manager writes the caption in its own title font, beside the window's icon and three buttons:
// measured under openbox's default theme, its title bar keeps 110 pixels of the window's width besides the
// title, written in DejaVu Sans Bold at 8 points (11 pixels). The title shows whole in each language.
TEST_F(CineDialog, TheCaptionShowsWholeInAWindowManagersTitleBar) {
    // Pixels of the window's width that the title cannot use: a window 300 wide leaves 190 for the
    // text.
    constexpr int kTitleBarFurniture = 110;
    m_dialog.DestroyWindow();
    for (int language : {1, 2, 3}) {
        gUiLanguage = language;
        ConfigDlg dialog;
        ASSERT_TRUE(dialog.CreateModeless(nullptr));
        // Declared outside the inner block, so the font outlives the device context it is selected
        // into.
        CFont title;
        ASSERT_TRUE(
            title.CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "DejaVu Sans"));
        CString caption;
        dialog.GetWindowText(caption);
        CSize extent;
        {
            CClientDC dc(&dialog);
            // The font selected before is kept and selected back after measuring, because a GDI
            // font must not be deleted while a device context still holds it.
            CFont* old = dc.SelectObject(&title);
            extent = dc.GetTextExtent(caption, caption.GetLength());
            dc.SelectObject(old);
        }
        CRect window;
        // The whole window's rectangle, borders included, since the title bar spans the window and
        // not just its client area.
        dialog.GetWindowRect(&window);
        EXPECT_GE(window.Width() - kTitleBarFurniture, extent.cx) << caption.GetString();
        dialog.DestroyWindow();
    }
}

} // namespace
} // namespace shelltest
