// An anonymised disc: two patients share one name, two others have none, each has its own ID and its own
// study. Clicking, double-clicking, the row menus and the JPEG export must each reach that patient's study,
// never the first one of the same name.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/ui/menus.h"
#include "platform/win32/msgbox.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/browser/FolderChooserSteps.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/browser/JpegExporter.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/shell/CPathDialog.h"

namespace {

using browsertest::BrowserLists;
namespace fs = std::filesystem;

// name, ID, study UID, image count: the counts tell the studies apart in the export.
struct DiscPatient {
    // Written both into each image's patient name and into the directory record. The lists and the
    // tree show the caret as a space, so DOE^JANE is expected back as "DOE JANE".
    const char* name;
    const char* id;
    const char* study;
    int images;
};
// IDs, study UIDs and image counts must stay distinct, since the tests find rows by the first two
// and recognise an export by the third. The order matters too: the tests expect the patient list
// and the step down it to follow this table.
constexpr DiscPatient kPatients[] = {
    {"DOE^JANE", "A1", "1.1", 1}, {"DOE^JANE", "A2", "1.2", 2}, {"", "B1", "1.3", 3}, {"", "B2", "1.4", 4}};

// The command the next popup menu answers with, 0 standing for no choice. It is a global because
// the chooser is a plain function that carries no state of its own.
UINT g_pick = 0;
UINT Pick(HMENU, UINT, int, int, HWND) {
    return g_pick;
}

// Answers each message box with OK at once, so that no test stops at a box waiting for a user.
int Answer(HWND, LPCSTR, LPCSTR, UINT) {
    return IDOK;
}

// Takes its own copy and strips spaces at the end only, as DICOM text may be padded to an even
// length. A text of blanks alone becomes empty, which is how the unnamed patients compare equal to
// "".
std::vector<std::string> Trimmed(std::vector<std::string> texts) {
    for (std::string& t : texts)
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
    return texts;
}

using browsertest::ChooseFolderSteps;

// The disc is built once for the whole suite and shared by its tests, while the menu and message
// box hooks and the working folder are set and put back around each test.
class SameNamePatients : public BrowserLists {
protected:
    // The disc: tiny images made by DCMTK, the DICOMDIR written record by record.
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        fs::create_directories(*s_disc / "PELLIX");
        // The syntax given here must match the one passed to DirectoryFile below, because the
        // records are encoded by this writer before the file is put together.
        const dirbytes::SyntaxWriter w(dirbytes::kExplicitLittle);
        std::vector<dirbytes::DirNode> patients;
        for (const DiscPatient& p : kPatients) {
            std::vector<dirbytes::DirNode> images;
            for (int i = 1; i <= p.images; ++i) {
                // The file ID as the directory record holds it, with backslashes, for example
                // D\A2\IM1. The path on disk needs the same text with forward slashes, hence the
                // separate copy.
                const std::string id = std::string("D\\") + p.id + "\\IM" + std::to_string(i);
                const std::string uid = std::string(p.study) + ".1." + std::to_string(i);
                std::string file = id;
                std::replace(file.begin(), file.end(), '\\', '/');
                fs::create_directories(fs::path(*s_disc / file).parent_path());
                // A 2 by 2 greyscale image of 8 bits, so the pixel data is exactly four bytes.
                // Changing the rows or columns means changing the byte list as well.
                s_disc->Write(file + ".dump",
                              "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [" + uid +
                                  "]\n(0008,0060) CS [OT]\n(0010,0010) PN [" + p.name +
                                  "]\n(0010,0020) LO [" + p.id + "]\n(0020,000d) UI [" + p.study +
                                  "]\n(0020,000e) UI [" + p.study +
                                  ".1]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n"
                                  "(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                                  "(0028,0103) US 0\n(7fe0,0010) OB 00\\40\\80\\ff\n");
                // Needs DCMTK's dump2dcm on the path. The quotes keep a temporary folder with
                // blanks in its name as one argument.
                const std::string command =
                    "dump2dcm -q +te '" + (*s_disc / file) + ".dump' '" + (*s_disc / file) + "'";
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                images.push_back({w.Image(id, uid), {}});
            }
            patients.push_back(
                {w.Patient(p.name, p.id),
                 {{w.Study(p.study), {{w.Series(std::string(p.study) + ".1"), std::move(images)}}}}});
        }
        // Written after the loop, since the directory needs the records of all patients, and read
        // back right away through the program's own reader.
        s_disc->Write("DICOMDIR", dirbytes::DirectoryFile(dirbytes::kExplicitLittle, patients));
        s_dir = new cDCMDir;
        gDicomDirPatients = s_dir->LoadDicomDir(s_disc->path().c_str());
    }
    static void TearDownTestSuite() {
        // The base class finishes first, so the disc's folder is still there while it does.
        BrowserLists::TearDownTestSuite();
        delete s_disc;
        s_disc = nullptr;
    }

    void SetUp() override {
        BrowserLists::SetUp();
        // The hooks are process-wide, so the previous ones are kept here and put back in TearDown;
        // otherwise later tests would get these canned answers.
        m_previousPick = platform::SetPopupMenuChooser(&Pick);
        m_previousBox = platform::SetMessageBoxPresenter(&Answer);
        g_pick = 0;
        m_previousCwd = fs::current_path();
        fs::current_path(*s_disc / "PELLIX"); // one folder below the disc root, as the viewer runs
    }
    void TearDown() override {
        // Leaves the disc's folder before anything else, so the process does not stay in a folder
        // that is deleted at the end of the suite.
        fs::current_path(m_previousCwd);
        platform::SetMessageBoxPresenter(m_previousBox);
        platform::SetPopupMenuChooser(m_previousPick);
        BrowserLists::TearDown();
    }

    // The row of a list whose column holds the text (blanks at the end aside).
    static int RowOf(const CListCtrl& list, int column, const std::string& text) {
        // The first match wins, so callers search a column whose values are unique, such as the ID
        // or the study UID, and not the name.
        const std::vector<std::string> texts = Trimmed(browsertest::Column(list, column));
        const auto at = std::find(texts.begin(), texts.end(), text);
        EXPECT_NE(at, texts.end()) << text;
        // A missing text has already failed the test above; row 0 merely gives the caller a valid
        // index to go on with.
        return at == texts.end() ? 0 : static_cast<int>(at - texts.begin());
    }
    int PatientRow(const char* id) { return RowOf(m_patient[0]->GetListCtrl(), 0, id); }
    int FlatRow(const char* study) { return RowOf(m_root[0]->GetListCtrl(), 10, study); }
    void RowMenu(CListEditView* view, int row, UINT command) {
        g_pick = command;
        // The menu is asked for its choice during this click, so the command has to be set before
        // it and cleared after it, or a later menu would repeat the command.
        ClickRow(view, row, uitest::Button::Right);
        g_pick = 0;
    }

    // What the tree holds: "name|ID: study UIDs" per patient node, blanks at the ends aside.
    std::vector<std::string> TreeNodes() const {
        std::vector<std::string> out;
        for (const auto& p : m_tree->GetNodes()) {
            // Trimmed works on lists, so each text goes in as a list of one. The second Jane gives
            // "DOE JANE|A2: 1.2" and an unnamed patient starts with the bar, as in "|B2: 1.4".
            std::string line = Trimmed({p->name})[0] + "|" + Trimmed({p->patientId})[0] + ":";
            for (const auto& s : p->studies)
                line += " " + s->studyInstanceUid;
            out.push_back(line);
        }
        return out;
    }
    // Exports through a row menu into a fresh folder; the files written in each sub-folder.
    std::vector<std::string> Export(CListEditView* view, int row, UINT command) {
        TempDir target;
        g_pick = command;
        // The click does not return while the folder chooser is open, so the steps that choose the
        // target folder are handed over along with it.
        uitest::RunModal(
            [&] {
                ClickRow(view, row, uitest::Button::Right);
                return 0;
            },
            ChooseFolderSteps(target.path()));
        g_pick = 0;
        std::vector<std::string> out;
        // One entry per exported folder, its name followed by how many files it holds, for example
        // "DOE JANE_A2 2".
        for (const auto& folder : fs::directory_iterator(target.path()))
            out.push_back(folder.path().filename().string() + " " +
                          std::to_string(std::distance(fs::directory_iterator(folder.path()), {})));
        // A directory is walked in no particular order, so the result is sorted to be comparable.
        std::sort(out.begin(), out.end());
        return out;
    }

    static inline TempDir* s_disc = nullptr;
    fs::path m_previousCwd;
    platform::PopupMenuChooser m_previousPick = nullptr;
    platform::MessageBoxPresenter m_previousBox = nullptr;
};

TEST_F(SameNamePatients, TheReaderKeepsEveryPatientApart) {
    EXPECT_EQ(Trimmed(browsertest::Column(m_patient[0]->GetListCtrl(), 0)),
              (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
    EXPECT_EQ(Trimmed(browsertest::Column(m_patient[0]->GetListCtrl(), 1)),
              (std::vector<std::string>{"DOE JANE", "DOE JANE", "", ""}));
}

TEST_F(SameNamePatients, AClickedPatientShowsItsOwnStudiesAndSeries) {
    for (const DiscPatient& p : kPatients) {
        SCOPED_TRACE(p.id);
        ClickRow(m_patient[0], PatientRow(p.id));
        // One click on the patient must reach the study list of every layout, not just the visible
        // one.
        for (int layout = 0; layout < kLayoutCount; ++layout) {
            EXPECT_EQ(Trimmed(browsertest::Column(m_study[layout]->GetListCtrl(), 1)),
                      std::vector<std::string>{p.study});
            EXPECT_EQ(m_study[layout]->GetPatientId(), p.id);
        }
        EXPECT_EQ(Trimmed(browsertest::Column(m_serie[0]->GetListCtrl(), 4)),
                  std::vector<std::string>{std::string(p.study) + ".1"});
        // The image count differs for each patient, so a series of the wrong namesake shows here:
        // A2 must give 2, where A1 would give 1.
        EXPECT_EQ(browsertest::Column(m_serie[0]->GetListCtrl(), 3),
                  std::vector<std::string>{std::to_string(p.images)});
        // Moving down the list hands over the next patient, not the first of its name.
        if (&p != &kPatients[3]) {
            Key(m_patient[0], VK_DOWN);
            // Stays inside the table because the last patient is excluded by the condition above.
            const DiscPatient& next = (&p)[1];
            EXPECT_EQ(Trimmed(browsertest::Column(m_study[0]->GetListCtrl(), 1)),
                      std::vector<std::string>{next.study});
        }
    }
}

TEST_F(SameNamePatients, EachListLoadsItsOwnPatientIntoTheTree) {
    // The patient list.
    DoubleClickRow(m_patient[0], PatientRow("A2"));
    // A double click replaces what the tree held, so one node is expected after each load.
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"DOE JANE|A2: 1.2"});
    DoubleClickRow(m_patient[0], PatientRow("B2"));
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"|B2: 1.4"});
    // The study list of the patient clicked, and then its series list.
    ClickRow(m_patient[0], PatientRow("B1"));
    DoubleClickRow(m_study[0], 0);
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"|B1: 1.3"});
    DoubleClickRow(m_serie[0], 0);
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"|B1: 1.3"});
    ASSERT_FALSE(m_frame.loaded.empty());
    // The node list reads the same after a study load and a series load; the item handed to the
    // frame is what shows that the series itself was selected.
    EXPECT_EQ(m_frame.loaded.back(), m_tree->GetNodes().front()->studies.front()->series.front()->item);
    // The flat list.
    DoubleClickRow(m_root[0], FlatRow("1.2"));
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"DOE JANE|A2: 1.2"});
    // In the flat layout of the tree too.
    CListTree::SetTreeMode(0);
    DoubleClickRow(m_root[0], FlatRow("1.4"));
    EXPECT_EQ(TreeNodes(), std::vector<std::string>{"|B2: 1.4"});
}

TEST_F(SameNamePatients, AddReachesTheRowsOwnPatient) {
    DoubleClickRow(m_patient[0], PatientRow("A1"));
    RowMenu(m_patient[0], PatientRow("A2"), ID_PATIENT_ADD);
    RowMenu(m_patient[0], PatientRow("B2"), ID_PATIENT_ADD);
    EXPECT_EQ(TreeNodes(), (std::vector<std::string>{"DOE JANE|A1: 1.1", "DOE JANE|A2: 1.2", "|B2: 1.4"}));
    ClickRow(m_patient[0], PatientRow("B1"));
    RowMenu(m_study[0], 0, ID_STUDY_ADD);
    // The same study as the line before, now from the flat list: adding it twice must leave a
    // single B1 node.
    RowMenu(m_root[0], FlatRow("1.3"), ID_STUDY_ROOT_ADD);
    EXPECT_EQ(TreeNodes(),
              (std::vector<std::string>{"DOE JANE|A1: 1.1", "DOE JANE|A2: 1.2", "|B2: 1.4", "|B1: 1.3"}));
}

TEST_F(SameNamePatients, TheExportWritesTheRowsOwnImages) {
    // The series list of the second patient of the name; the flat list's study of an unnamed one.
    ClickRow(m_patient[0], PatientRow("A2"));
    ClickRow(m_serie[0], 0);
    // Taking the first patient of the name instead would give "DOE JANE_A1 1".
    EXPECT_EQ(Export(m_serie[0], 0, ID_SERIES_EXPORT_JPG), std::vector<std::string>{"DOE JANE_A2 2"});
    // With no name, the folder is just the underscore and the ID, which keeps the two unnamed
    // patients apart.
    EXPECT_EQ(Export(m_root[0], FlatRow("1.4"), ID_STUDY_ROOT_EXPORT_JPG), std::vector<std::string>{"_B2 4"});
    EXPECT_EQ(Export(m_root[0], FlatRow("1.3"), ID_STUDY_ROOT_EXPORT_JPG), std::vector<std::string>{"_B1 3"});
}

} // namespace
