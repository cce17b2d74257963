// The lists' row and header menus as a person uses them (right-click, choose), in the three languages,
// and the study report opened from them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/ui/header.h"
#include "platform/ui/menus.h"
#include "platform/ui/shellapi.h"
#include "platform/win32/msgbox.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/support/TempDir.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/shell/UiLanguage.h"

namespace {

using browsertest::BrowserLists;
namespace fs = std::filesystem;

// What the person picks in the next menu shown, and what that menu held.
struct MenuSeen {
    std::vector<std::pair<UINT, std::string>> items; // every command with its text, sub-menus included
    std::vector<std::pair<UINT, UINT>> states;       // and its MF_ state
    std::vector<std::string> popupCaptions;
    // Called with the open menu after its content is recorded; the returned ID is the chosen
    // command. When empty, the menu closes with 0, nothing chosen.
    std::function<UINT(HMENU)> pick;
    int shown = 0;
};
// The menu chooser is a plain function without access to the fixture, so it reaches the current
// test's record through this pointer. It must be set before a menu opens.
MenuSeen* g_menu = nullptr;

// Walks the menu depth first. A sub-menu adds its caption and then its own commands to the same
// flat lists, so a lookup by ID need not know the level.
void Collect(HMENU menu, MenuSeen& seen) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[128] = {};
        // Read by position because an entry that opens a sub-menu has no command ID to ask by.
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        if (HMENU sub = GetSubMenu(menu, i)) {
            seen.popupCaptions.push_back(text);
            Collect(sub, seen);
        } else {
            const UINT id = GetMenuItemID(menu, i);
            seen.items.emplace_back(id, text);
            seen.states.emplace_back(id, GetMenuState(menu, id, MF_BYCOMMAND));
        }
    }
}

// The lists describe only the last menu shown, while the shown count runs on through the test.
// Recording comes before picking, so the recorded states are those from before the chosen command
// took effect.
UINT Choose(HMENU menu, UINT, int, int, HWND) {
    g_menu->items.clear();
    g_menu->states.clear();
    g_menu->popupCaptions.clear();
    Collect(menu, *g_menu);
    ++g_menu->shown;
    return g_menu->pick ? g_menu->pick(menu) : 0;
}

std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    g_boxes.push_back(text);
    return IDOK;
}

std::vector<std::string> g_opened;
bool g_noProgram = false; // the desktop has no program for the document
// Records the path even when it reports failure, so a refused attempt still counts in g_opened.
bool RecordOpen(const std::string& nativePath) {
    g_opened.push_back(nativePath);
    return !g_noProgram;
}

// Fixture that answers menus, message boxes and document opening without a person or a desktop. A
// test sets m_seen.pick, right-clicks, then reads what the menu held through TextOf and StateOf.
// The three hooks are global, so TearDown restores them before it drops the pointer to m_seen.
class ListMenus : public BrowserLists {
protected:
    void SetUp() override {
        BrowserLists::SetUp();
        g_menu = &m_seen;
        m_previousChooser = platform::SetPopupMenuChooser(&Choose);
        m_previousBox = platform::SetMessageBoxPresenter(&RecordBox);
        m_previousOpener = platform::SetDocumentOpener(&RecordOpen);
        g_boxes.clear();
        g_opened.clear();
    }
    void TearDown() override {
        platform::SetPopupMenuChooser(m_previousChooser);
        platform::SetMessageBoxPresenter(m_previousBox);
        platform::SetDocumentOpener(m_previousOpener);
        g_menu = nullptr;
        BrowserLists::TearDown();
    }

    void RightClickRow(CListEditView* view, int row) { ClickRow(view, row, uitest::Button::Right); }
    // The point is computed from the column specs, and pending messages are handled before
    // returning so that the menu has been seen by then.
    void RightClickHeader(CListEditView* view, int column) {
        uitest::MouseClick(view->m_hWnd, browsertest::HeaderPoint(view->GetListCtrl(), view->GetColumnSpecs(), column),
                           uitest::Button::Right);
        uitest::PumpPending();
    }
    // The placeholder equals no expected text, so an absent command shows up plainly in the
    // failure message.
    std::string TextOf(UINT id) const {
        for (const auto& [item, text] : m_seen.items)
            if (item == id)
                return text;
        return "<missing>";
    }
    // An absent command gives 0, the same as one that is enabled and unchecked. An expectation
    // that a flag is clear therefore does not prove that the command is there.
    UINT StateOf(UINT id) const {
        for (const auto& [item, state] : m_seen.states)
            if (item == id)
                return state;
        return 0;
    }

    MenuSeen m_seen;
    platform::PopupMenuChooser m_previousChooser = nullptr;
    platform::MessageBoxPresenter m_previousBox = nullptr;
    platform::DocumentOpener m_previousOpener = nullptr;
};

TEST_F(ListMenus, MenuTextsFollowTheLanguage) {
    enum class On { Row, Header };
    // Language 1 is French, 2 English and 3 Spanish, as the expected texts show.
    struct Case {
        int language;
        int list; // 0 patient, 1 study, 2 series, 3 flat
        On on;
        UINT id;
        const char* text;
    };
    // Texts are compared byte for byte in a single-byte code page, where \xF3 is an accented o and
    // \xB0 the degree sign. A UTF-8 text would not match.
    const Case cases[] = {
        {1, 0, On::Row, ID_PATIENT_ADD, "&Ajouter"},
        {2, 0, On::Row, ID_PATIENT_ADD, "Add"},
        {3, 0, On::Row, 32790, "Fecha de nacimiento"},
        {2, 1, On::Row, ID_STUDY_REPORT, "View Report"},
        {3, 1, On::Row, 32795, "Descripci\xF3n"},
        {3, 2, On::Row, ID_SERIES_EXPORT_JPG, "Exportar JPG"},
        {2, 2, On::Row, 32802, "Number of image"},
        {2, 3, On::Row, 32806, "&Date examen"}, // the flat list's sorts stay French
        {2, 3, On::Row, ID_STUDY_ROOT_EXPORT_JPG, "Export JPG"},
        {2, 1, On::Header, 32947, "UID Exam"},
        {1, 1, On::Header, 32947, "UID de l'examen"},
        {3, 0, On::Header, 32932, "Sexo"},
        {2, 3, On::Header, 32904, "Exam date"},
        {3, 2, On::Header, 32918, "N\xB0 series"},
    };
    ClickRow(m_patient[0], 0); // the study and series lists fill
    // Order matters: the patient fills the study list, and only then is there a study to click
    // that fills the series list. Without rows the row menus below would have nothing under the
    // pointer.
    ClickRow(m_study[0], 0);
    for (const Case& c : cases) {
        // Changed between menus without rebuilding the lists, so the texts must be chosen when a
        // menu opens.
        gUiLanguage = c.language;
        CListEditView* views[] = {m_patient[0], m_study[0], m_serie[0], m_root[0]};
        if (c.on == On::Row)
            RightClickRow(views[c.list], 0);
        else
            RightClickHeader(views[c.list], 0);
        EXPECT_EQ(TextOf(c.id), c.text) << "language " << c.language << " list " << c.list << " id " << c.id;
    }
    gUiLanguage = 2;
    RightClickRow(m_serie[0], 0);
    // The series row menu has exactly one sub-menu, and its caption follows the language too.
    EXPECT_EQ(m_seen.popupCaptions, std::vector<std::string>{"Sort"});
    gUiLanguage = 1;
    RightClickRow(m_serie[0], 0);
    EXPECT_EQ(m_seen.popupCaptions, std::vector<std::string>{"&Trier Par"});
}

TEST_F(ListMenus, TheSortColumnIsCheckedAndAddNeedsAMarkedRow) {
    RightClickRow(m_patient[0], 0);
    EXPECT_EQ(m_seen.shown, 1);
    EXPECT_TRUE(StateOf(32949) & MF_CHECKED); // sorted by patient ID at start
    EXPECT_FALSE(StateOf(32788) & MF_CHECKED);
    EXPECT_FALSE(StateOf(ID_PATIENT_ADD) & MF_GRAYED);

    // Below the last row: nothing marked any more.
    CListCtrl& list = m_patient[0]->GetListCtrl();
    RECT last{};
    // The click goes 20 pixels below the last row, so the list must have empty space there.
    list.GetItemRect(list.GetItemCount() - 1, &last, LVIR_BOUNDS);
    uitest::MouseClick(m_patient[0]->m_hWnd, POINT{20, last.bottom + 20}, uitest::Button::Right);
    uitest::PumpPending();
    // The menu still opens on empty space; only the command that needs a row is greyed.
    EXPECT_EQ(m_seen.shown, 2);
    EXPECT_EQ(list.GetSelectedCount(), 0u);
    EXPECT_TRUE(StateOf(ID_PATIENT_ADD) & MF_GRAYED);
}

TEST_F(ListMenus, ASortItemSortsAsAHeaderClickDoes) {
    ClickRow(m_patient[0], 0);
    // Kept by name because sorting moves the rows, and row 0 may then hold another patient.
    const std::string chosen = browsertest::SelectedText(m_patient[0]->GetListCtrl(), 1);
    m_seen.pick = [](HMENU) { return 32788u; }; // "&Nom patient"
    RightClickRow(m_patient[0], 0);
    EXPECT_EQ(m_patient[0]->GetSortColumn(), 1);
    // -1 means no sort mark. The mark has to move from column 0, the order at start, to column 1.
    EXPECT_NE(m_patient[0]->GetHeaderBitmap(1), -1);
    EXPECT_EQ(m_patient[0]->GetHeaderBitmap(0), -1);
    const std::vector<std::string> names = browsertest::Column(m_patient[0]->GetListCtrl(), 1);
    // Either direction is accepted; the test is about which column sorts.
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()) || std::is_sorted(names.begin(), names.end()));
    // The remembered patient is still the one chosen.
    EXPECT_EQ(m_patient[0]->GetPatientName(), chosen);

    m_seen.pick = [](HMENU) { return 32951u; }; // the study list's "Modalité"
    // After the sort, row 0 may be another patient, so it is clicked again to fill the study list.
    // A left click opens no menu, so the new pick is first used on the study list.
    ClickRow(m_patient[0], 0);
    RightClickRow(m_study[0], 0);
    EXPECT_EQ(m_study[0]->GetSortColumn(), 3);
    EXPECT_NE(m_study[0]->GetHeaderBitmap(3), -1);
}

TEST_F(ListMenus, TheHeaderMenuHidesAndShowsAColumn) {
    CListStudyRoot* root = m_root[0];
    CListCtrl& list = root->GetListCtrl();
    // Index of the column that command 32912 switches.
    const int sex = 8;
    ASSERT_EQ(list.GetColumnWidth(sex), 75);
    m_seen.pick = [](HMENU) { return 32912u; }; // "Sexe"
    RightClickHeader(root, 0);
    // Still checked although the column is already hidden: the state was recorded before the
    // command ran. The second menu below shows the result of the first choice.
    EXPECT_TRUE(StateOf(32912) & MF_CHECKED);
    EXPECT_FALSE(StateOf(32937) & MF_CHECKED); // the study UID column starts hidden
    EXPECT_EQ(list.GetColumnWidth(sex), 0);
    // Width and the visible flag must change together, and showing the column again brings back
    // its earlier width of 75.
    EXPECT_EQ(root->GetColumnSpecs()[sex].visible, 0);

    RightClickHeader(root, 0);
    EXPECT_FALSE(StateOf(32912) & MF_CHECKED);
    EXPECT_EQ(list.GetColumnWidth(sex), 75);
    EXPECT_EQ(root->GetColumnSpecs()[sex].visible, 1);
}

// Counts only top-level items, following siblings from the first root and ignoring children.
int RootCount(CListTree* tree) {
    int count = 0;
    for (HTREEITEM item = tree->GetTreeCtrl().GetRootItem(); item;
         item = tree->GetTreeCtrl().GetNextSiblingItem(item))
        ++count;
    return count;
}

TEST_F(ListMenus, AddPutsTheRowBesideWhatTheTreeHolds) {
    DoubleClickRow(m_patient[0], 0);
    ASSERT_EQ(RootCount(m_tree), 1);
    m_seen.pick = [](HMENU) { return static_cast<UINT>(ID_PATIENT_ADD); };
    // A different row from the one already in the tree, so the count can tell adding from
    // replacing.
    RightClickRow(m_patient[0], 1);
    EXPECT_EQ(RootCount(m_tree), 2);
    // A double-click clears first.
    DoubleClickRow(m_patient[0], 2);
    // Adding without clearing would give 3 here.
    EXPECT_EQ(RootCount(m_tree), 1);
}

// The last two components, image and series, are dropped and the report name is put in the folder
// that remains, one level above the program: A\B\C\D gives ..\A\B\CR_KX10.DOC. With exactly two
// components the report lies at the root, and with fewer there is no path. A ".." component also
// gives an empty path, even in the middle.
TEST(StudyReport, PathDropsTheLastTwoComponents) {
    const std::pair<const char*, const char*> cases[] = {
        {"A\\B\\C\\D", "..\\A\\B\\CR_KX10.DOC"},
        {"DICOM\\P1\\ST1\\SE1\\IM1", "..\\DICOM\\P1\\ST1\\CR_KX10.DOC"},
        {"A\\B", "..\\CR_KX10.DOC"},
        {"A", ""},
        {"..\\..\\etc\\B\\C", ""},
        {"A\\..\\..\\B\\C", ""},
        {"", ""},
    };
    for (const auto& [id, path] : cases)
        EXPECT_EQ(StudyReportPath(id), path) << id;
    // A disc folder named on the command line: the report is looked for there, and only there.
    EXPECT_EQ(StudyReportPath("DICOM\\P1\\ST1\\SE1\\IM1", "/media/disc 2/"),
              "/media/disc 2/DICOM\\P1\\ST1\\CR_KX10.DOC");
    EXPECT_EQ(StudyReportPath("..\\..\\etc\\B\\C", "/media/disc 2/"), "");
}

TEST_F(ListMenus, TheReportOpensWithTheDesktopOrSaysItIsMissing) {
    // Plays the disc root. It holds no report yet, so the first attempt has to end in the message.
    TempDir dir;
    fs::create_directories(fs::path(dir.path()) / "PELLIX");
    const fs::path previous = fs::current_path();
    fs::current_path(fs::path(dir.path()) / "PELLIX"); // the program runs one folder below the disc root
    ClickRow(m_patient[0], 0);
    m_seen.pick = [](HMENU) { return static_cast<UINT>(ID_STUDY_REPORT); };
    const int row = 0;
    RightClickRow(m_study[0], row);
    EXPECT_TRUE(g_opened.empty());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], gLangFile.GetText("MsgGaldricListStudy_noRapport").GetString());

    // With the document in the study's folder.
    const DirStudyRecord* study = CListTree::FindStudyRecord(
        m_study[0]->GetPatientName(), m_study[0]->GetPatientId(), m_study[0]->GetStudyUid());
    ASSERT_NE(study, nullptr);
    // The report's folder is derived from the file ID of the study's first image, the same rule as
    // in the path test above.
    std::string folder = StudyReportPath(study->firstSeries->firstImage->referencedFileId);
    // The file ID uses backslashes, which fs::path does not treat as separators on POSIX systems.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const fs::path document = fs::path(dir.path()) / "PELLIX" / folder;
    fs::create_directories(document.parent_path());
    std::ofstream(document) << "report";
    RightClickRow(m_study[0], row);
    ASSERT_EQ(g_opened.size(), 1u);
    // Compared in canonical form because both paths may go through "..", spelled differently.
    EXPECT_EQ(fs::canonical(g_opened[0]), fs::canonical(document));
    // Still the one message from the first attempt; a successful opening adds none.
    EXPECT_EQ(g_boxes.size(), 1u);

    // No program to open it: a message naming the document, not silence.
    g_noProgram = true;
    RightClickRow(m_study[0], row);
    g_noProgram = false;
    // The opener was asked a second time and refused, which is what leads to the second message.
    EXPECT_EQ(g_opened.size(), 2u);
    ASSERT_EQ(g_boxes.size(), 2u);
    const std::string text = gLangFile.GetText("MsgGaldricListStudy_noProgram").GetString();
    // The language text writes its line break as a backslash and an n. Only the part before it is
    // fixed; without a break the whole text is taken.
    const std::string firstLine = text.substr(0, text.find("\\n"));
    ASSERT_FALSE(firstLine.empty());
    // rfind from position 0 tests for a prefix: the message must begin with that line.
    EXPECT_EQ(g_boxes[1].rfind(firstLine, 0), 0u) << g_boxes[1];
    // Only the last folder and the file name are required, such as ST1/CR_KX10.DOC, so the
    // spelling of the path before them does not matter.
    const std::string named = (document.parent_path().filename() / document.filename()).string();
    EXPECT_NE(g_boxes[1].find(named), std::string::npos) << g_boxes[1];
    // Leaves the temporary folder before dir is destroyed at the end of the test.
    fs::current_path(previous);
}

} // namespace
