// The window preset panel in a toolbar-like window whose handlers are the frame's: sequences of choosing,
// typing, saving and removing presets, after each of which the list still mirrors the presets and only
// the user's own presets can be saved over or removed.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/mfc/afxmsg.h"
#include "platform/ui/clipboard.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/paths.h"
#include "resources/preset_skins.h"
#include "tests/shell/settings_dialog_fixture.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/shell/CPreContrast.h"
#include "viewer/shell/CSaveContrast.h"
#include "viewer/shell/ExtendedMessageBox.h"
#include "viewer/shell/PresetPanelCommands.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "tests/support/BuildPath.h"

namespace shelltest {
namespace {

// The navigation toolbar's part: the panel's notifications go to the frame's handlers.
class PanelHost : public CWnd {
public:
    PresetPanelCommands* m_pCommands = nullptr;

protected:
    afx_msg void OnSelChange() { m_pCommands->ApplySelectedPreset(); }
    afx_msg void OnWidth() { m_pCommands->OnWidthChanged(); }
    afx_msg void OnCentre() { m_pCommands->OnCentreChanged(); }
    afx_msg void OnSave() { m_pCommands->SavePreset(); }
    afx_msg void OnRemove() { m_pCommands->RemovePreset(); }
    DECLARE_MESSAGE_MAP()
};

// An edit sends EN_CHANGE for text set by code as well as typed, so these handlers also run when a
// test calls SetWindowText. A combo box sends CBN_SELCHANGE only for a user's choice, so SetCurSel
// bypasses them.
BEGIN_MESSAGE_MAP(PanelHost, CWnd)
ON_CONTROL(CBN_SELCHANGE, CPreContrast::IDC_PRESET_LIST, OnSelChange)
ON_CONTROL(EN_CHANGE, CPreContrast::IDC_WIDTH, OnWidth)
ON_CONTROL(EN_CHANGE, CPreContrast::IDC_CENTRE, OnCentre)
ON_BN_CLICKED(CPreContrast::IDC_SAVE, OnSave)
ON_BN_CLICKED(CPreContrast::IDC_REMOVE, OnRemove)
END_MESSAGE_MAP()

class PresetPanel : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        // gLangFile is global and stays loaded for later tests, so the file is read once. The
        // message texts the tests expect come from it too. Binary mode keeps the bytes as they are
        // in the file.
        if (!gLangFile.IsLoaded()) {
            std::ifstream file(std::string(GALDRIC_SOURCE_DIR) + "/resources/FrLang.lang", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            gLangFile.LoadFromMemory(bytes.data(), bytes.size());
        }
        // The program's folder, with the buttons' pictures.
        m_dir.MakeCurrent();
        std::filesystem::create_directories(m_dir / "SKINS");
        for (const presetskins::SkinFile& skin : presetskins::kSkinFiles)
            m_dir.Write(std::string("SKINS/") + skin.name,
                        presetskins::ToBmp(presetskins::Draw(skin.glyph, skin.hot)));
        const LPCSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(
            m_host.CreateEx(0, cls, "navigation", WS_POPUP | WS_VISIBLE, 0, 0, 700, 130, nullptr, nullptr));
        m_panel = std::make_unique<CPreContrast>();
        m_commands = std::make_unique<PresetPanelCommands>(*m_panel, &m_host);
        // Before Create, so that a notification sent while the panel is being built finds its
        // target.
        m_host.m_pCommands = m_commands.get();
        const CPoint position(160, 0);
        ASSERT_EQ(m_panel->Create(CRect(0, 0, 30, 30), nullptr, &m_host, &position), 1);
        m_panel->SetIniMode(1);
        uitest::PumpPending();
    }
    void TearDown() override {
        // The panel goes while its host window still exists, and the base class, set up first, is
        // torn down last.
        m_panel.reset();
        m_host.DestroyWindow();
        SettingsDialogTest::TearDown();
    }

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < m_panel->List().GetCount(); ++i) {
            CString text;
            m_panel->List().GetLBText(i, text);
            names.emplace_back(static_cast<const char*>(text));
        }
        return names;
    }

    // The list shows the presets in order, then the user entry while there is one; the buttons offered
    // match the selection.
    ::testing::AssertionResult Mirrors() {
        // The presets fill items 0 to n - 1 and the user entry, when there is one, is item n. The
        // image's presets come before the user's: with two of the image and one stored, n is 3,
        // item 2 is the only one that can be removed and item 3 the one that can be saved.
        const int n = m_panel->GetPresetCount();
        std::vector<std::string> expected;
        for (int i = 0; i < n; ++i)
            expected.push_back(m_panel->GetPreset(i).name);
        if (m_panel->HasUserEntry())
            expected.emplace_back(CPreContrast::UserEntryName(gUiLanguage));
        if (Names() != expected)
            return ::testing::AssertionFailure() << "the list does not mirror the presets";
        const int selection = m_panel->GetCurSel();
        const bool userPreset = selection >= m_panel->GetImagePresetCount() && selection < n;
        // Checked in one direction: a visible button must be allowed, but a hidden one is no
        // failure here. Tests that need a button shown or hidden ask for it themselves.
        if (m_panel->RemoveButton().IsWindowVisible() && !userPreset)
            return ::testing::AssertionFailure() << "Remove offered for item " << selection;
        if (m_panel->SaveButton().IsWindowVisible() && !(m_panel->HasUserEntry() && selection == n))
            return ::testing::AssertionFailure() << "Save offered for item " << selection;
        return ::testing::AssertionSuccess();
    }

    std::string EditText(CEdit& edit) {
        CString text;
        edit.GetWindowText(text);
        return static_cast<const char*>(text);
    }

    // Save pressed: the name typed into the save dialog and confirmed.
    void SaveAs(const char* name) {
        // SavePreset stays in its modal dialog while the steps type and confirm, so RunModal
        // returns only once the dialog is closed.
        uitest::RunModal(
            [&] {
                m_commands->SavePreset();
                return 0;
            },
            {[&](HWND hDlg) {
                 const HWND edit = GetDlgItem(hDlg, IDC_PRESET_NAME);
                 SetFocus(edit);
                 for (const char* p = name; *p; ++p)
                     uitest::KeyClick(edit, 0, *p);
             },
             [](HWND hDlg) { uitest::PressKey(hDlg, VK_RETURN); }});
        uitest::PumpPending();
    }

    // Reads the presets file again with a reader of its own, so the tests compare what is on disk
    // and not what the panel holds. A null array counts as no presets.
    std::vector<WindowPreset> Stored() {
        CIniFileReader reader;
        int count = 0;
        std::unique_ptr<WindowPreset[]> presets =
            reader.ReadPresets(&count, m_panel->GetPresetsPath().c_str(), 0, 1);
        return std::vector<WindowPreset>(presets.get(), presets.get() + (presets ? count : 0));
    }

    PanelHost m_host;
    std::unique_ptr<CPreContrast> m_panel;
    std::unique_ptr<PresetPanelCommands> m_commands;
};

// Puts a preset into one string, such as Os=2000/300, so one comparison covers names, values and
// order.
std::vector<std::string> StoredNames(const std::vector<WindowPreset>& presets) {
    std::vector<std::string> names;
    for (const WindowPreset& p : presets)
        names.push_back(p.name + "=" + std::to_string(p.width) + "/" + std::to_string(p.centre));
    return names;
}

// One long sequence: each part starts from the list the one before left, so the item numbers
// depend on what went earlier. Moving or removing a part changes the indexes expected after it.
TEST_F(PresetPanel, ChoosingTypingSavingAndRemovingKeepTheListWhole) {
    EXPECT_EQ(m_panel->GetPresetsPath(), winpath::FromNative(m_dir / "windows") + "\\Fenetrage.ini");
    const double widths[] = {400, 1500}, centres[] = {40, -600};
    ASSERT_EQ(m_panel->SetImagePresets(widths, centres, 2, 0), 1);
    const WindowPreset stored[] = {{"Os", 2000, 300}};
    m_panel->AddStoredPresets(stored, 1);
    ASSERT_EQ(m_panel->SetOriginValues(400, 40), 1);
    EXPECT_TRUE(Mirrors());
    // An image preset is named after its own width and centre, so a centre of -600 gives "(1500 -
    // -600)". Stored presets follow those of the image.
    EXPECT_EQ(Names(), (std::vector<std::string>{"(400 - 40)", "(1500 - -600)", "Os"}));
    EXPECT_EQ(EditText(m_panel->WidthEdit()), "400");
    EXPECT_FALSE(m_panel->SaveButton().IsWindowVisible());
    EXPECT_FALSE(m_panel->RemoveButton().IsWindowVisible());
    uitest::GrabToPng(m_host.m_hWnd, "preset_panel_origin");

    // Values of a preset select it; values of none add the user entry and offer Save.
    ASSERT_EQ(m_panel->ShowUserValues(2000, 300), 1);
    EXPECT_EQ(m_panel->GetCurSel(), 2);
    EXPECT_FALSE(m_panel->HasUserEntry());
    ASSERT_EQ(m_panel->ShowUserValues(123, 45), 1);
    // 123/45 belongs to none of the three presets, so the user entry is added as item 3, which is
    // n.
    EXPECT_EQ(m_panel->GetCurSel(), 3);
    EXPECT_TRUE(m_panel->SaveButton().IsWindowVisible());
    EXPECT_TRUE(Mirrors());
    uitest::GrabToPng(m_host.m_hWnd, "preset_panel_user_entry");
    // The Save picture: the face, and the disc in the middle.
    EXPECT_EQ(uitest::GrabPixel(m_panel->SaveButton(), 3, 3), RGB(170, 190, 210));
    EXPECT_EQ(uitest::GrabPixel(m_panel->SaveButton(), 16, 14), RGB(30, 60, 120));

    // Saved under a new name: appended, written, applied.
    s_calls.clear();
    // The new preset takes item 3 from the user entry, whose values now have a name, and the entry
    // goes.
    SaveAs("Lung");
    EXPECT_EQ(Names(), (std::vector<std::string>{"(400 - 40)", "(1500 - -600)", "Os", "Lung"}));
    EXPECT_EQ(m_panel->GetCurSel(), 3);
    EXPECT_TRUE(Mirrors());
    // The file holds the user's presets only; those of the image are not in it.
    EXPECT_EQ(StoredNames(Stored()), (std::vector<std::string>{"Os=2000/300", "Lung=123/45"}));
    EXPECT_EQ(s_calls, (std::vector<ViewportCall>{{"ApplyContrast", {123, 45, 3}, ""}}));

    // Saved under a user preset's name: its values change, no second entry.
    m_panel->ShowUserValues(10, 20);
    // The user entry is item 4 here; saving under Os drops it and moves the selection back to item
    // 2.
    SaveAs("Os");
    EXPECT_EQ(Names(), (std::vector<std::string>{"(400 - 40)", "(1500 - -600)", "Os", "Lung"}));
    EXPECT_EQ(m_panel->GetCurSel(), 2);
    EXPECT_EQ(StoredNames(Stored()), (std::vector<std::string>{"Os=10/20", "Lung=123/45"}));
    EXPECT_TRUE(Mirrors());

    // Saved under an image preset's name: refused, said, nothing changes.
    m_panel->ShowUserValues(11, 22);
    s_boxes.clear();
    SaveAs("(400 - 40)");
    EXPECT_EQ(s_boxes, (std::vector<std::string>{
                           gLangFile.GetText("MsgGaldricMainFram_ErrorSaveNewWind").GetString()}));
    EXPECT_EQ(m_panel->GetPreset(0).width, 400);
    // The refused values stay on offer, so the user can still save them under another name.
    EXPECT_TRUE(m_panel->HasUserEntry());
    EXPECT_TRUE(Mirrors());

    // A new image keeps the user's presets and the user entry.
    const double w2[] = {300}, c2[] = {30};
    // Two image presets give way to one, so Os and Lung move from items 2 and 3 to 1 and 2, and
    // the user entry becomes item 3.
    ASSERT_EQ(m_panel->SetImagePresets(w2, c2, 1, 1), 1);
    ASSERT_EQ(m_panel->SetOriginValues(300, 30), 1); // as the frame follows a new image
    EXPECT_EQ(Names(), (std::vector<std::string>{"(300 - 30)", "Os", "Lung", "Utilisateur"}));
    EXPECT_TRUE(Mirrors());

    // Remove, clicked on a chosen user preset, asks, removes and writes.
    ASSERT_EQ(m_panel->SelectPreset(2), 1);
    EXPECT_TRUE(m_panel->RemoveButton().IsWindowVisible());
    EXPECT_EQ(uitest::GrabPixel(m_panel->RemoveButton(), 16, 14), RGB(200, 30, 30));
    uitest::GrabToPng(m_host.m_hWnd, "preset_panel_user_preset");
    s_calls.clear();
    uitest::RunModal(
        [&] {
            m_commands->RemovePreset();
            return 0;
        },
        {[](HWND hDlg) { uitest::ClickDlgItem(hDlg, IDYES); }});
    uitest::PumpPending();
    EXPECT_EQ(Names(), (std::vector<std::string>{"(300 - 30)", "Os", "Utilisateur"}));
    EXPECT_TRUE(Mirrors());
    EXPECT_EQ(StoredNames(Stored()), (std::vector<std::string>{"Os=10/20"}));
    ASSERT_EQ(s_calls.size(), 1u);
    EXPECT_EQ(s_calls[0].name, "ApplyContrast");

    // An image preset or the user entry is never removed, whatever reaches the handler.
    m_commands->m_bConfirmDelete = 0; // the Yes just given stands
    // Item 0 is the image's preset and item 2 the user entry. Setting the list directly brings
    // about a selection for which Remove is not offered, and with the question switched off no
    // answer can hold the removal back.
    for (int item : {0, 2}) {
        m_panel->List().SetCurSel(item);
        m_commands->RemovePreset();
        EXPECT_EQ(Names(), (std::vector<std::string>{"(300 - 30)", "Os", "Utilisateur"})) << item;
    }

    // The last user preset removed: the file goes.
    m_panel->List().SetCurSel(1);
    // Item 1 is Os, the last of the user's presets; with none left to store, the file is deleted
    // instead of written empty.
    ASSERT_EQ(m_panel->RemoveSelected(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"(300 - 30)", "Utilisateur"}));
    EXPECT_TRUE(Mirrors());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "windows/Fenetrage.ini"));
}

// Remove asks Yes or No, No being the default; a ticked "Don't ask me again" makes that answer stand for
// every later Remove, which then asks nothing.
TEST_F(PresetPanel, DontAskAgainKeepsTheAnswerForLaterRemovals) {
    struct Case {
        bool tick;
        int press;
        size_t leftAfterFirst;
        // Value of m_bConfirmDelete after the first Remove: 1 to ask again, 0 once the answer
        // stands.
        int confirmAfter;
        size_t leftAfterSecond; // after a second Remove on the first preset left
    };
    // Three presets at the start of each case. A ticked Yes goes 3, 2, 1, as the second Remove
    // needs no click; a ticked No leaves 3 both times, because the kept answer is No.
    const Case cases[] = {
        {false, IDYES, 2, 1, 1},
        {false, IDNO, 3, 1, 3},
        {true, IDYES, 2, 0, 1},
        {true, IDNO, 3, 0, 3},
    };
    for (const Case& c : cases) {
        // Empties what the turn before left. Only user presets are in the list here, so item 0 can
        // be removed each time; the assertion ends the loop should a removal fail.
        while (m_panel->List().GetCount() > 0) {
            m_panel->List().SetCurSel(0);
            ASSERT_EQ(m_panel->RemoveSelected(), 1);
        }
        const WindowPreset stored[] = {{"A", 1, 2}, {"B", 3, 4}, {"C", 5, 6}};
        m_panel->AddStoredPresets(stored, 3);
        // A ticked case leaves 0 behind, which would silence the next one.
        m_commands->m_bConfirmDelete = 1;
        auto remove = [&](std::vector<uitest::DialogStep> steps) {
            ASSERT_EQ(m_panel->SelectPreset(0), 1);
            uitest::RunModal(
                [&] {
                    m_commands->RemovePreset();
                    return 0;
                },
                std::move(steps));
            uitest::PumpPending();
        };
        int focused = 0;
        bool hasBox = false;
        remove({[&](HWND hDlg) {
                    // Copied out while the box exists and compared after it has closed.
                    focused = uitest::FocusedId(hDlg);
                    hasBox = GetDlgItem(hDlg, kIdCheckBox) != nullptr;
                    if (c.tick)
                        uitest::ClickDlgItem(hDlg, kIdCheckBox);
                },
                [&](HWND hDlg) { uitest::ClickDlgItem(hDlg, c.press); }});
        EXPECT_EQ(focused, IDNO);
        EXPECT_TRUE(hasBox);
        EXPECT_EQ(static_cast<size_t>(m_panel->List().GetCount()), c.leftAfterFirst) << c.tick << c.press;
        EXPECT_EQ(m_commands->m_bConfirmDelete, c.confirmAfter) << c.tick << c.press;
        // The second Remove: answered No when it asks, silent when it may not.
        if (c.confirmAfter)
            remove({[](HWND hDlg) { uitest::ClickDlgItem(hDlg, IDNO); }});
        else
            remove({});
        // When the second Remove asks it is answered No, so the count stays at leftAfterFirst;
        // leftAfterSecond matters only when it is silent.
        const size_t expected = c.confirmAfter ? c.leftAfterFirst : c.leftAfterSecond;
        EXPECT_EQ(static_cast<size_t>(m_panel->List().GetCount()), expected) << c.tick << c.press;
        EXPECT_TRUE(Mirrors());
    }
}

TEST_F(PresetPanel, RemovingTheOnlyPresetLeavesAnEmptyList) {
    const WindowPreset stored[] = {{"A", 1, 2}};
    m_panel->AddStoredPresets(stored, 1);
    m_panel->List().SetCurSel(0);
    EXPECT_EQ(m_panel->RemoveSelected(), 1);
    EXPECT_EQ(m_panel->List().GetCount(), 0);
    // -1 is the combo box's answer for no selection; with n at 0 and no user entry, Mirrors
    // expects an empty list.
    EXPECT_EQ(m_panel->GetCurSel(), -1);
    EXPECT_TRUE(Mirrors());
}

// The windows of an image come from its file: one that is no usable number (NaN, infinite, beyond an int)
// is never turned into a preset, nor is any after it, so the presets keep the image's window numbers.
TEST_F(PresetPanel, WindowsThatAreNoUsableNumbersAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::vector<double> widths, centres;
        int result;
        std::vector<std::string> names;
    };
    // The first bad number ends the import: 80/8 after a NaN is left out although it is usable.
    // Fractions are cut off, so 2147483647.5 still gives the largest int, 2147483647, while
    // 2147483648 is one too many; -2147483648 is the smallest int and just fits.
    const Case cases[] = {
        {{400, 1500}, {40, -600}, 1, {"(400 - 40)", "(1500 - -600)"}},
        {{400, nan, 80}, {40, 10, 8}, 1, {"(400 - 40)"}},
        {{400, 80}, {40, -inf}, 1, {"(400 - 40)"}},
        {{1e300, 80}, {40, 8}, 0, {}},
        {{2147483647.5, 80}, {-2147483648.0, 8}, 1, {"(2147483647 - -2147483648)", "(80 - 8)"}},
        {{400}, {2147483648.0}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.widths) + " " + ::testing::PrintToString(c.centres));
        const double keep[] = {1};
        ASSERT_EQ(m_panel->SetImagePresets(keep, keep, 1, 0), 1);
        EXPECT_EQ(
            m_panel->SetImagePresets(c.widths.data(), c.centres.data(), static_cast<int>(c.widths.size()), 0),
            c.result);
        if (c.result) {
            EXPECT_EQ(Names(), c.names);
        }
        EXPECT_TRUE(Mirrors());
    }
}

TEST_F(PresetPanel, NamesWithTheFileDialectsCharactersComeBackWhole) {
    // Brackets, the equals sign, the semicolon and # have a meaning in INI files. The % tests
    // escapes: 41 is the hexadecimal code of A, so g%41 would come back as gA if it were written
    // as it is and then decoded.
    const char* names[] = {"[Os]", "a=b", "c;d", "#e", "f$", "g%41"};
    for (const char* name : names)
        ASSERT_EQ(m_panel->AddUserPreset(name, 7, 8), 1) << name;
    ASSERT_EQ(m_panel->SavePresets(), 1);
    const std::vector<WindowPreset> stored = Stored();
    ASSERT_EQ(stored.size(), std::size(names));
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].name, names[i]);
    EXPECT_TRUE(Mirrors());
}

// The user entry's bit selects item n and changes nothing else: without the user entry the list then shows
// no choice, the edits and buttons as they were.
TEST_F(PresetPanel, TheUserEntryBitSelectsItemNOnly) {
    const double widths[] = {400, 1500}, centres[] = {40, -600};
    ASSERT_EQ(m_panel->SetImagePresets(widths, centres, 2, 0), 1);
    ASSERT_EQ(m_panel->SetOriginValues(400, 40), 1);
    ASSERT_EQ(m_panel->SelectPreset(1), 1);
    ASSERT_FALSE(m_panel->HasUserEntry());
    // The 5 below the bit is ignored and item n, here 2, is asked for. The list has only items 0
    // and 1, so the combo box drops its selection.
    EXPECT_EQ(m_panel->SelectPreset(5 | CPreContrast::kUserEntryBit), 1);
    EXPECT_EQ(m_panel->GetCurSel(), -1) << "no item n to choose";
    EXPECT_EQ(EditText(m_panel->WidthEdit()), "1500");
    EXPECT_FALSE(m_panel->SaveButton().IsWindowVisible());

    ASSERT_EQ(m_panel->ShowUserValues(123, 45), 1);
    ASSERT_EQ(m_panel->SelectPreset(0), 1);
    // Now there is a user entry at item 2, so the bit finds it; the edits keep the 400 of preset
    // 0, although 123 was shown for the entry.
    EXPECT_EQ(m_panel->SelectPreset(CPreContrast::kUserEntryBit), 1);
    EXPECT_EQ(m_panel->GetCurSel(), 2) << "the user entry";
    EXPECT_EQ(EditText(m_panel->WidthEdit()), "400") << "the edits stay";
    EXPECT_TRUE(Mirrors());
}

TEST_F(PresetPanel, AUserPresetNamedLikeTheUserEntryIsNotTakenForIt) {
    // In this language the user entry is called User, the very name of the preset stored below, so
    // the panel has to tell them apart by something other than the name.
    gUiLanguage = 2;
    const double widths[] = {400}, centres[] = {40};
    m_panel->SetImagePresets(widths, centres, 1, 0);
    const WindowPreset stored[] = {{"User", 5, 6}};
    m_panel->AddStoredPresets(stored, 1);
    ASSERT_EQ(m_panel->ShowUserValues(7, 8), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"(400 - 40)", "User", "User"}));
    EXPECT_EQ(m_panel->GetCurSel(), 2);
    EXPECT_TRUE(Mirrors());
}

TEST_F(PresetPanel, TypedValuesChooseTheUserEntryAndABadCentreIsRefused) {
    const double widths[] = {400}, centres[] = {40};
    m_panel->SetImagePresets(widths, centres, 1, 0);
    m_panel->SetOriginValues(400, 40);
    s_calls.clear();
    m_panel->WidthEdit().SetFocus();
    // Puts the caret behind 400, so the 5 makes 4005.
    m_panel->WidthEdit().SetSel(3, 3);
    uitest::KeyClick(m_panel->WidthEdit(), '5', '5');
    uitest::PumpPending();
    // -1 as the last number: the values belong to no preset.
    EXPECT_EQ(s_calls, (std::vector<ViewportCall>{{"ApplyContrast", {4005, 40, -1}, ""}}));
    EXPECT_TRUE(m_panel->HasUserEntry());
    EXPECT_EQ(m_panel->GetCurSel(), 1);
    EXPECT_TRUE(m_panel->SaveButton().IsWindowVisible());
    EXPECT_TRUE(Mirrors());

    struct Row {
        const char* centre;
        int valid;
    } const rows[] = {{"", 1}, {"-12", 1}, {"12", 1}, {"-", 1}, {"1-2", 0}, {"--1", 0}, {"4a", 0}, {" 4", 0}};
    // The empty text and the lone minus are accepted, as the stages on the way to typing -12; a
    // minus elsewhere than in front, a letter or a space is refused.
    for (const Row& row : rows) {
        m_panel->CentreEdit().SetWindowText(row.centre);
        EXPECT_EQ(m_panel->IsCentreTextValid(), row.valid) << row.centre;
    }

    // Pasted past the digits-only typing: a letter is refused with the message, nothing applied.
    ASSERT_TRUE(OpenClipboard(m_host.m_hWnd));
    EmptyClipboard();
    // Three bytes for 4, a and the closing null. The clipboard wants movable memory and owns it
    // after SetClipboardData, so it is not freed here.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(memory), "4a", 3);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    // Empties the edit so that the paste makes exactly 4a; the notification this causes is pumped
    // and its records cleared before the paste.
    m_panel->CentreEdit().SetWindowText("");
    uitest::PumpPending();
    s_calls.clear();
    s_boxes.clear();
    m_panel->CentreEdit().Paste();
    uitest::PumpPending();
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(s_boxes,
              (std::vector<std::string>{gLangFile.GetText("MsgGaldricMainFram_ValidValue").GetString()}));
}

TEST_F(PresetPanel, CineLocksTheListAndTheButtons) {
    const double widths[] = {400}, centres[] = {40};
    m_panel->SetImagePresets(widths, centres, 1, 0);
    const WindowPreset stored[] = {{"Os", 5, 6}};
    m_panel->AddStoredPresets(stored, 1);
    m_panel->DisableForCine();
    EXPECT_FALSE(m_panel->List().IsWindowEnabled());
    // Os is a user preset, so Remove would show here if the panel were not locked.
    m_panel->SelectPreset(1);
    EXPECT_FALSE(m_panel->RemoveButton().IsWindowVisible());
    // UpdateButtons lifts the lock and shows the button that fits the selection, which is still
    // Os.
    m_panel->UpdateButtons();
    EXPECT_TRUE(m_panel->List().IsWindowEnabled());
    EXPECT_TRUE(m_panel->RemoveButton().IsWindowVisible());
    EXPECT_TRUE(Mirrors());
}

} // namespace
} // namespace shelltest
