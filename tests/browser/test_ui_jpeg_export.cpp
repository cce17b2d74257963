// The JPEG export of a study or series of the sample disc into a temporary folder, with the folder chosen
// by typing in the chooser: the names, the pictures, collisions, cancel and failures.
#include <QImage>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "pixels/JpegExport.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/paths.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/browser/FolderChooserSteps.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/dialog_test_support.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/JpegExporter.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/shell/CPathDialog.h"

namespace {

using browsertest::BrowserLists;
namespace fs = std::filesystem;

// Texts of the message boxes raised during the running test, in order. RecordBox answers IDOK at
// once, so no modal box waits for a click, and SetUp empties the list so that counts are per test.
std::vector<std::string> g_boxes;
int RecordBox(HWND, LPCSTR text, LPCSTR, UINT) {
    g_boxes.push_back(text);
    return IDOK;
}

// Command ID that Pick returns for the next popup menu. SetUp leaves it as it was, so a test sets
// it before the right-click that opens the menu, as ExportFirstStudy does.
UINT g_pick = 0;
UINT Pick(HMENU, UINT, int, int, HWND) {
    return g_pick;
}

// The clock of the file names: frozen, and able to act on the n-th name asked for.
SYSTEMTIME g_frozen{2026, 12, 2, 15, 1, 2, 3, 4};
int g_names = 0;
std::function<void(int)> g_onName;
// Gives the same time on every call, so the file names made from it collide and the exporter has
// to number them. The count goes up before the hook runs, so the hook sees 1 for the first name.
void FrozenClock(SYSTEMTIME* utc) {
    *utc = g_frozen;
    ++g_names;
    if (g_onName)
        g_onName(g_names);
}

// Lists one folder without descending, so a sub-folder counts as one entry. A folder that does not
// exist gives an empty list instead of an exception. Sorting is needed because directory_iterator
// promises no order.
std::vector<fs::path> Files(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

using browsertest::ChooseFolderSteps;

class JpegExport : public BrowserLists {
protected:
    void SetUp() override {
        BrowserLists::SetUp();
        // The language texts stay loaded for the whole process, so only the first test that finds
        // them missing loads them.
        if (!gLangFile.IsLoaded())
            gLangFile.Load((std::string(GALDRIC_RESOURCES_DIR) + "/EngLang.lang").c_str());
        g_boxes.clear();
        g_names = 0;
        g_onName = nullptr;
        m_previousBox = platform::SetMessageBoxPresenter(&RecordBox);
        m_previousChooser = platform::SetPopupMenuChooser(&Pick);
        JpegExporter::SetClock(&FrozenClock);
        m_previousCwd = fs::current_path();
        // Image paths such as ..\DICOM\P1\ST1\SE1\IM1 are relative to the working folder and
        // resolve from here.
        fs::current_path(fs::path(GALDRIC_DISC_DIR) / "DICOM"); // one folder below the disc root
    }
    void TearDown() override {
        fs::current_path(m_previousCwd);
        JpegExporter::SetClock(nullptr);
        platform::SetPopupMenuChooser(m_previousChooser);
        platform::SetMessageBoxPresenter(m_previousBox);
        // The hook may hold references into the test that set it, so it must not outlive that
        // test.
        g_onName = nullptr;
        BrowserLists::TearDown();
    }

    // Chooses DOE JOHN's CT study in the flat list and exports it through its menu into the folder.
    void ExportFirstStudy(const std::string& nativeFolder) {
        // Must return void because of the fatal assertion inside, and that assertion ends only
        // this helper, not the calling test.
        CListCtrl& list = m_root[0]->GetListCtrl();
        int row = 0;
        for (; row < list.GetItemCount(); ++row) {
            // Columns 1, 2 and 10 of the flat list hold the patient name, the patient ID and the
            // study UID, which together identify the record.
            const DirStudyRecord* study = CListTree::FindStudyRecord(list.GetItemText(row, 1).GetString(),
                                                                     list.GetItemText(row, 2).GetString(),
                                                                     list.GetItemText(row, 10).GetString());
            // Only the first series decides: a study of DOE JOHN with a CT series further down the
            // chain is passed over.
            if (study && study->firstSeries && study->firstSeries->modality.starts_with("CT") &&
                std::string(list.GetItemText(row, 1).GetString()) == "DOE JOHN")
                break;
        }
        // The loop leaves row equal to the item count when nothing matched.
        ASSERT_LT(row, list.GetItemCount());
        ClickRow(m_root[0], row);
        g_pick = ID_STUDY_ROOT_EXPORT_JPG;
        // The right-click opens the menu, Pick answers with the export command, and the steps then
        // type the folder into the chooser that appears.
        uitest::RunModal(
            [&] {
                ClickRow(m_root[0], row, uitest::Button::Right);
                return 0;
            },
            ChooseFolderSteps(nativeFolder));
        // StudyImageCount looks the study up by this UID, so it is meaningful only after an
        // export.
        m_studyUid = m_root[0]->GetStudyUid();
    }
    // The images of the exported study, of every modality or of one.
    int StudyImageCount(std::string_view modality = {}) const {
        // A study that is not found counts as 0 images, because the loop then starts from a null
        // series. Modalities are compared by prefix, so trailing padding in the record does no
        // harm.
        const DirStudyRecord* study = CListTree::FindStudyRecord("DOE JOHN", "GALD0001", m_studyUid);
        int count = 0;
        for (const DirSeriesRecord* s = study ? study->firstSeries : nullptr; s; s = s->next)
            if (modality.empty() || s->modality.starts_with(modality))
                count += browser::CountImages(*s);
        return count;
    }

    TempDir m_dir;
    std::string m_studyUid;
    fs::path m_previousCwd;
    platform::MessageBoxPresenter m_previousBox = nullptr;
    platform::PopupMenuChooser m_previousChooser = nullptr;
};

// The folder is the name, an underscore and the ID without trailing spaces. Separators, colons,
// wildcards, quotes and control characters become one underscore each, while dots stay. So
// "../../x" with ID "1" becomes the single folder name ".._.._x_1" and cannot climb out of the
// target.
TEST(JpegExportNames, SubFolderAndFileNames) {
    const std::pair<std::pair<const char*, const char*>, const char*> folders[] = {
        {{"DOE JOHN", "12345   "}, "DOE JOHN_12345"},
        {{"../../x", "1"}, ".._.._x_1"},
        {{"a/b\\c:d", ""}, "a_b_c_d_"},
        {{"C:x", "..\\.."}, "C_x_.._.."},
        {{"bad\x01name*?\"<>|", "ID"}, "bad_name_______ID"},
        {{"", ""}, "_"},
    };
    for (const auto& [in, out] : folders)
        EXPECT_EQ(JpegExportName::SubFolder(in.first, in.second), out) << in.first;
    // Day, month, year, hour, minute, second and millisecond are joined without padding: 5, 3,
    // 2009, 7, 0, 1, 23 give 53200970123. The day of the week, the third field, is not used.
    EXPECT_EQ(JpegExportName::FileName(SYSTEMTIME{2009, 3, 0, 5, 7, 0, 1, 23}), "53200970123.jpg");
}

TEST_F(JpegExport, AStudyIsWrittenAsPicturesOfItsImages) {
    ExportFirstStudy(m_dir.path());
    const fs::path folder = fs::path(m_dir.path()) / "DOE JOHN_GALD0001";
    const std::vector<fs::path> files = Files(folder);
    // Without this check, a study that was not found and an export that wrote nothing would agree
    // at 0.
    ASSERT_GT(StudyImageCount(), 0);
    EXPECT_EQ(static_cast<int>(files.size()), StudyImageCount());
    // The streamed front() is evaluated only when the expectation fails, which is when the list
    // has an element.
    EXPECT_TRUE(g_boxes.empty()) << g_boxes.front();
    // Frozen clock: the first name is the clock's, the others are numbered.
    std::set<std::string> names;
    for (const fs::path& f : files)
        names.insert(f.filename().string());
    // Day 15, month 12, year 2026, then 1, 2, 3 and 4 from the frozen time.
    EXPECT_TRUE(names.count("151220261234.jpg"));
    EXPECT_TRUE(names.count("151220261234_2.jpg"));
    // The CT slices at their own window: outside the circle black, bone white, water grey.
    int ct = 0;
    for (const fs::path& f : files) {
        QImage picture(QString::fromStdString(f.string()));
        ASSERT_FALSE(picture.isNull()) << f;
        // CT slices are recognised by their size and the bright bone at (88, 64), and other
        // pictures are skipped. A CT slice rendered with the wrong window may be skipped too,
        // which the count after the loop then shows.
        if (picture.size() != QSize(128, 128) || qGray(picture.pixel(88, 64)) < 240)
            continue;
        ++ct;
        EXPECT_LT(qGray(picture.pixel(0, 0)), 10) << f;
        // The tolerance, 94 to 110, leaves room for JPEG loss.
        EXPECT_NEAR(qGray(picture.pixel(64, 64)), 102, 8) << f;
    }
    EXPECT_EQ(ct, StudyImageCount("CT"));
}

TEST_F(JpegExport, AnExistingFileIsNeverReplaced) {
    const fs::path folder = fs::path(m_dir.path()) / "DOE JOHN_GALD0001";
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the export starts. It occupies the first name the frozen clock produces.
    std::ofstream(folder / "151220261234.jpg") << "keep";
    ExportFirstStudy(m_dir.path());
    ExportFirstStudy(m_dir.path());
    // The second export meets the names of the first as well as the planted file. Each must still
    // add one file per image, so a study of N images leaves 2N + 1 files.
    EXPECT_EQ(static_cast<int>(Files(folder).size()), 2 * StudyImageCount() + 1);
    std::ifstream kept(folder / "151220261234.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(JpegExport, CancelStopsAfterTheCurrentFileLeavingWholeFiles) {
    // As the third name is asked for, the person clicks Cancel; the click is handled between two files.
    g_onName = [&](int n) {
        if (n != 3)
            return;
        // Its caption carries the percentage done.
        HWND progress = nullptr;
        // The test does not know how far the bar has moved, so it tries each possible caption
        // until a window answers.
        for (int percent = 0; percent <= 100 && !progress; ++percent)
            progress = FindWindowA(nullptr, ("Progress [" + std::to_string(percent) + "%]").c_str());
        ASSERT_NE(progress, nullptr);
        const HWND cancel = GetDlgItem(progress, CProgressWnd::kCancelId);
        RECT r{};
        GetClientRect(cancel, &r);
        uitest::MouseClick(cancel, POINT{r.right / 2, r.bottom / 2});
    };
    ExportFirstStudy(m_dir.path());
    const std::vector<fs::path> files = Files(fs::path(m_dir.path()) / "DOE JOHN_GALD0001");
    // The click arrives while the third name is being made, so that file is still finished and the
    // fourth is not begun.
    EXPECT_EQ(files.size(), 3u);
    for (const fs::path& f : files)
        EXPECT_FALSE(QImage(QString::fromStdString(f.string())).isNull()) << f;
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], gLangFile.GetText("Msgkx_canceled_operation").GetString());
}

TEST_F(JpegExport, FilesThatCannotBeExportedAreNamedAtTheEnd) {
    JpegExporter exporter;
    const std::string folder = winpath::FromNative(m_dir.path());
    // One real image, one path that does not exist and one file that exists but holds no picture.
    // One file is written and two fail, hence the result 1 and "2/3" in the single message.
    const std::vector<std::string> paths = {"..\\DICOM\\P1\\ST1\\SE1\\IM1", "..\\DICOM\\nothing\\here",
                                            "..\\DICOMDIR"};
    EXPECT_EQ(exporter.ExportFiles(paths, folder, "DOE JOHN"), 1);
    EXPECT_EQ(Files(m_dir.path()).size(), 1u);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_NE(g_boxes[0].find("2/3"), std::string::npos) << g_boxes[0];
    // The message gives the native path with the leading ..\DICOM folded away, so it starts at the
    // working folder.
    EXPECT_NE(g_boxes[0].find("file not found: " + (fs::current_path() / "nothing/here").string()),
              std::string::npos)
        << g_boxes[0];
}

TEST_F(JpegExport, AFolderThatCannotBeWrittenSaysSo) {
    // Root ignores permission bits, so the export would succeed and the test would prove nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "every folder is writable for root";
    const fs::path locked = fs::path(m_dir.path()) / "locked";
    fs::create_directories(locked);
    // Read and execute stay set so that Files can still list the folder; only creating files in it
    // is refused.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    JpegExporter exporter;
    const std::vector<std::string> paths = {"..\\DICOM\\P1\\ST1\\SE1\\IM1"};
    EXPECT_EQ(exporter.ExportFiles(paths, winpath::FromNative(locked.string()), "DOE JOHN"), 0);
    EXPECT_TRUE(Files(locked).empty());
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "The images cannot be written into the folder:\n" + locked.string());
}

// A target that refuses the files says why, naming the folder, once, and stops the export there: a full disk
// (the writer's files open on /dev/full), a read-only medium (they cannot be opened). Not "unreadable image",
// which blamed the source.
TEST_F(JpegExport, AFullOrReadOnlyTargetSaysSo) {
    struct Case {
        const char* name;
        JpegFileOpener opener;
        const char* key;
        std::size_t boxes;
    };
    // Static so that the lambdas can count without capturing.
    static int opened = 0;
    const Case cases[] = {
        {"full disk",
         [](const char*) {
             // Opening /dev/full succeeds and writing to it fails with "no space left", so this
             // case reaches the write stage, unlike the next one.
             ++opened;
             return std::fopen("/dev/full", "wb");
         },
         "Msgkx_export_disk_full", 1},
        {"read-only medium",
         [](const char*) -> std::FILE* {
             ++opened;
             // Set as a failing fopen would set it, since the reason has to come from errno when
             // there is no stream.
             errno = EROFS;
             return nullptr;
         },
         "Msgkx_export_folder_read_only", 1},
    };
    const std::string folder = winpath::FromNative(m_dir.path());
    // Two images, so that one opened file shows the export stopped instead of trying the next.
    const std::vector<std::string> paths = {"..\\DICOM\\P1\\ST1\\SE1\\IM1", "..\\DICOM\\P1\\ST1\\SE1\\IM2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_boxes.clear();
        opened = 0;
        const JpegFileOpener previous = SetJpegFileOpener(c.opener);
        JpegExporter exporter;
        const int result = exporter.ExportFiles(paths, folder, "DOE JOHN");
        // The opener is global, so it is put back before the checks; a fatal one would otherwise
        // leave it in place for later tests.
        SetJpegFileOpener(previous);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(opened, 1) << "the export stops at the first file the target refuses";
        EXPECT_TRUE(Files(m_dir.path()).empty());
        ASSERT_EQ(g_boxes.size(), c.boxes);
        std::string expected = gLangFile.GetText(c.key).GetString();
        // The language text holds a backslash, an n and %s as four plain characters. They are
        // replaced by a real line break and the folder. If a text lacked them, find would return
        // npos and replace would throw.
        expected.replace(expected.find("\\n%s"), 4, "\n" + m_dir.path());
        EXPECT_EQ(g_boxes.back(), expected);
    }
}

// The chooser opens at the user's own folder (the counterpart of the drive root), not at the root.
TEST_F(JpegExport, CancellingTheChooserExportsNothing) {
    const fs::path before = fs::current_path();
    const char* home = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string previousHome = home ? home : "";
    TempDir users;
    const fs::path ownFolder = fs::path(users.path()) / "home user";
    fs::create_directories(ownFolder);
    setenv("HOME", ownFolder.c_str(), 1);
    JpegExporter exporter;
    const std::vector<std::string> uids = {"x"};
    std::string shown;
    const int result = static_cast<int>(uitest::RunModal(
        [&] { return exporter.ExportSeries(m_serie[0], uids, 3, "s", "DOE JOHN", "GALD0001"); },
        {[&](HWND hDlg) {
            char text[MAX_PATH] = {};
            GetDlgItemTextA(hDlg, CPathDialog::kEditId, text, MAX_PATH);
            shown = text;
            uitest::ClickDlgItem(hDlg, IDCANCEL);
        }}));
    // An unset HOME and an empty one are different states, so each is restored in its own way.
    if (home)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(fs::path(shown), ownFolder) << shown;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_TRUE(Files(m_dir.path()).empty());
}

} // namespace
