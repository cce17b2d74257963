/*
 * Runs the real viewer inside the test process and drives it with injected mouse input.
 * StartViewer prepares a temporary folder, environment and settings, then creates the application;
 * StopViewer closes it and releases all of that. In between, the navigation helpers find a row,
 * tree item or button on screen, click it, and pump messages until the viewer's own state shows
 * the result. The application, temporary folder and quit flag are static, so one run is shared by
 * the tests of a suite. Grab and MappingOf both work in window coordinates, so a mapped image
 * point can be read straight from a grabbed picture.
 */
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "platform/mfc/CFrameMenuBar.h"
#include "platform/mfc/CRect.h"
#include "platform/ui/menus.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "viewer/app/CViewerApp.h"
#include "viewer/browser/CListEditView.h"
#include "viewer/browser/CListPatient.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudy.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/CListTree.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/shell/CSettings.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {

namespace {

namespace fs = std::filesystem;

// Study UIDs are this root plus ".1.<patient>.<study>", series UIDs this root plus
// ".2.<patient>.<study>.<series>". The disc's images have to follow the same scheme for the list
// and tree lookups to find them.
const char kUidRoot[] = "1.2.826.0.1.3680043.10.5417";

// The application as VIEWER.EXE runs it, its program folder the disc's rather than the test's own.
class TestViewerApp : public CViewerApp {
public:
    explicit TestViewerApp(std::string programFolder) : m_programFolder(std::move(programFolder)) {}

protected:
    // The stored path is native; the viewer is given it in its own path form.
    std::string GetProgramFolder() override { return winpath::FromNative(m_programFolder); }
    // The off-screen platform's depth is whatever Qt reports; the viewer needs 16 to 32 bits.
    int GetScreenBitsPerPixel() override { return 32; }

private:
    std::string m_programFolder;
};

// Clicks the list's row whose column holds the text (once, or twice for a double-click).
::testing::AssertionResult ClickRow(CListEditView* list, int column, const std::string& text, bool twice) {
    // The caller may pass a list that is not yet created; this reports it instead of dereferencing
    // null.
    if (!list || !list->m_hWnd)
        return ::testing::AssertionFailure() << "no list for column " << column << " = " << text;
    CListCtrl& ctrl = list->GetListCtrl();
    for (int row = 0; row < ctrl.GetItemCount(); ++row) {
        // The whole cell must match, and the first matching row is the one clicked.
        if (std::string(ctrl.GetItemText(row, column).GetString()) != text)
            continue;
        // Scrolling and pumping come before the rectangle is read, since scrolling moves the row.
        ctrl.EnsureVisible(row, FALSE);
        ViewerSuite::Pump();
        RECT r{};
        ctrl.GetItemRect(row, &r, LVIR_BOUNDS);
        // Ten pixels in from the row's left edge and at mid height: a row from 40 to 56 is clicked
        // at y 48.
        const POINT at{r.left + 10, (r.top + r.bottom) / 2};
        uitest::MouseClick(list->m_hWnd, at);
        ViewerSuite::Pump();
        // Confirms that the click landed on the intended row before a double-click can open
        // something else.
        if (list->FirstSelectedRow() != row)
            return ::testing::AssertionFailure()
                   << "the click at (" << at.x << "," << at.y << ") on row " << row << " (" << r.top << "-"
                   << r.bottom << ") selected row " << list->FirstSelectedRow();
        if (twice) {
            uitest::MouseDoubleClick(list->m_hWnd, at);
            ViewerSuite::Pump();
        }
        return ::testing::AssertionSuccess();
    }
    // Lists what the column really holds, so a failed lookup can be understood from the test log.
    auto failure = ::testing::AssertionFailure();
    failure << "no row with \"" << text << "\" in column " << column << " of " << ctrl.GetItemCount()
            << " rows:";
    for (int row = 0; row < ctrl.GetItemCount(); ++row)
        failure << " \"" << ctrl.GetItemText(row, column).GetString() << "\"";
    return failure;
}

} // namespace

// Integer division drops the remainder: components 10, 20 and 31 give 61 / 3 = 20.
int Grey(DWORD colour) {
    return (static_cast<int>(GetRValue(colour)) + GetGValue(colour) + GetBValue(colour)) / 3;
}

::testing::AssertionResult ViewerSuite::StartViewer(const StartOptions& options) {
    // Owned through a raw pointer until StopViewer deletes it, so each start needs its matching
    // stop, after a failed start too.
    s_tmp = new TempDir;
    s_tmp->RelocatePlatformFolders();
    fs::create_directories(*s_tmp / "run");
    // Replacing the permissions removes whatever the umask left to group and others.
    fs::permissions(*s_tmp / "run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("PLATFORM_RUNTIME_DIR", (*s_tmp / "run").c_str(), 1);
    std::string programFolder = options.programFolder;
    if (!options.language.empty()) {
        // A disc of the run made of the real one's files, but for its own language list: the viewer finds its
        // disc as its program folder's parent. The images are hard links (copies across file systems): the
        // viewer refuses images reached through a symbolic link out of the disc.
        const fs::path realProgram = options.programFolder;
        // The program folder keeps its own name under the new disc, so its parent is again the
        // disc's root.
        const fs::path disc = *s_tmp / "disc";
        const fs::path program = disc / realProgram.filename();
        std::error_code ec;
        fs::create_directories(program, ec);
        // Copies everything on the disc but the program folder, which is assembled separately
        // below.
        for (const fs::directory_entry& entry : fs::directory_iterator(realProgram.parent_path(), ec))
            if (entry.path().filename() != realProgram.filename()) {
                const fs::path target = disc / entry.path().filename();
                fs::copy(entry.path(), target,
                         fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
                // A failed linking attempt may have left part of the tree behind, hence
                // overwrite_existing in the plain copy.
                if (ec)
                    fs::copy(entry.path(), target,
                             fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
            }
        // Language.lang is left out so that opening it for writing creates a new file instead of
        // writing through a link into the real disc's list.
        for (const fs::directory_entry& entry : fs::directory_iterator(realProgram, ec))
            if (entry.path().filename() != "Language.lang")
                fs::create_symlink(entry.path(), program / entry.path().filename(), ec);
        if (FILE* list = std::fopen((program / "Language.lang").c_str(), "w")) {
            std::fprintf(list, "%s\n", options.language.c_str());
            std::fclose(list);
        }
        if (ec)
            return ::testing::AssertionFailure()
                   << "no disc for " << options.language << ": " << ec.message();
        programFolder = program.string();
    }
    // Set only once programFolder is final, so it names the run's own disc when a language was
    // chosen.
    setenv("PLATFORM_MANIFEST", (programFolder + "/VIEWER.EXE.manifest").c_str(), 1);
    {
        // The settings the viewer reads at start, written as it writes them.
        CSettings seed(winpath::FromNative(*s_tmp / "windows/KXSettings.ini").c_str());
        // The section name holds e-acute as the single byte E9, not as UTF-8. The enclosing block
        // ends the life of seed before the application is created.
        seed.AddValue("Mode Cin\xE9 Settings", "Vitesse du defilement des Images",
                      std::to_string(options.cineSpeed).c_str());
        seed.AddValue("MultiMode Settings", "OuiNon", std::to_string(options.multiMode).c_str());
    }
    // Cleared for a new run: with the flag left set from an earlier one, Pump would dispatch
    // nothing.
    s_quit = false;
    s_app = new TestViewerApp(programFolder);
    // As AfxWinMain does, the loop left to the tests. The disc is the program folder's parent, the
    // default.
    static char commandLine[] = "";
    // A static, writable buffer, because the application keeps the pointer after this function
    // returns.
    s_app->m_lpCmdLine = commandLine;
    s_app->m_nCmdShow = SW_SHOWNORMAL;
    // InitInstance runs only if InitApplication succeeded.
    if (!s_app->InitApplication() || !s_app->InitInstance())
        return ::testing::AssertionFailure()
               << "the viewer did not start: status " << s_app->GetStartStatus();
    if (!Frame())
        return ::testing::AssertionFailure() << "no main frame";
    // The condition cannot hold, so this pumps for the full 200 ms; the false result is expected
    // and ignored.
    PumpUntil([] { return false; }, 200); // the first layout settled and painted
    return ::testing::AssertionSuccess();
}

// Can be called after a failed start or with nothing started. The application is deleted before
// the temporary folder that holds its settings.
void ViewerSuite::StopViewer() {
    if (s_app) {
        // The first close leaves the viewer layout, the next closes the window.
        for (int i = 0; i < 3 && s_app->m_pMainWnd && ::IsWindow(s_app->m_pMainWnd->GetSafeHwnd()); ++i) {
            const HWND main = s_app->m_pMainWnd->GetSafeHwnd();
            // Taken before the close box is pressed, so that either a layout change or the
            // window's end counts as progress and allows the next press.
            const int layout = gViewerLayoutActive.load();
            uitest::PressCloseBox(main);
            PumpUntil([&] { return !::IsWindow(main) || gViewerLayoutActive.load() != layout; }, 10000);
        }
        // Pump sets s_quit when it meets WM_QUIT. After five seconds the shutdown goes on
        // regardless.
        PumpUntil([] { return s_quit; }, 5000);
        s_app->ExitInstance();
        delete s_app;
        s_app = nullptr;
    }
    unsetenv("PLATFORM_MANIFEST");
    unsetenv("PLATFORM_RUNTIME_DIR");
    delete s_tmp;
    s_tmp = nullptr;
}

// Null before StartViewer and after StopViewer.
CViewerApp* ViewerSuite::App() {
    return s_app;
}

// Also null when the main window is missing or of another class, which StartViewer reports as a
// failure.
CMainFrame* ViewerSuite::Frame() {
    return s_app ? dynamic_cast<CMainFrame*>(s_app->m_pMainWnd) : nullptr;
}

CImageView* ViewerSuite::Grid() {
    CMainFrame* frame = Frame();
    return frame ? dynamic_cast<CImageView*>(frame->ImageViewCommands()) : nullptr;
}

// The viewer's own global, not owned here; OpenSeries tests it for null before use.
CListTree* ViewerSuite::Tree() {
    return gListTree;
}

// Viewports count from 0. An index out of range, or no grid yet, gives null.
CDicomView* ViewerSuite::Viewport(int viewport) {
    CImageView* grid = Grid();
    return grid && viewport >= 0 && viewport < grid->GetViewportCount() ? grid->GetViewport(viewport)
                                                                        : nullptr;
}

void ViewerSuite::Pump() {
    MSG msg;
    // The bound keeps a handler that goes on posting messages from trapping the test here.
    for (int i = 0; i < 100000 && !s_quit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        // WM_QUIT ends the pump without idle work, and the flag stays set, so later pumps do
        // nothing until the next start.
        if (msg.message == WM_QUIT) {
            s_quit = true;
            return;
        }
        // A message the application's filter takes is not dispatched a second time.
        if (!s_app || !s_app->PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (s_app && !s_quit) {
        // Two idle passes, with counts 0 and 1 as the loop would give them. Their results are
        // ignored, so further idle work waits for the next pump.
        s_app->OnIdle(0);
        s_app->OnIdle(1);
    }
}

// Passes this class's Pump as the step, so waiting also runs the application's filter and idle
// work.
bool ViewerSuite::PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    return uitest::PumpUntil(condition, timeoutMs, Pump);
}

::testing::AssertionResult ViewerSuite::DeleteFromItsMenu(HWND control, POINT at) {
    // Set up before the right click, because it acts on the next menu to open.
    const auto remove = uitest::ChooseFromNextMenu({"Supprimer"});
    uitest::MouseClick(control, at, uitest::Button::Right);
    if (!PumpUntil([&] { return remove->chosen; }))
        return ::testing::AssertionFailure() << "the object's menu offers no \"Supprimer\"";
    Pump();
    return ::testing::AssertionSuccess();
}

// Patient 1, study 2, series 3 give "DICOM\P1\ST2\SE3\". The closing backslash keeps SE1 from
// matching SE10.
std::string ViewerSuite::SeriesFolder(int patient, int study, int series) {
    return "DICOM\\P" + std::to_string(patient) + "\\ST" + std::to_string(study) + "\\SE" +
           std::to_string(series) + "\\";
}

std::string ViewerSuite::ShownPath(int viewport) {
    CDicomView* view = Viewport(viewport);
    if (!view)
        return {};
    // Works on a copy with one kind of separator, so comparisons with SeriesFolder hold whichever
    // slash the viewer kept.
    std::string path = view->m_szPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool ViewerSuite::Shows(int viewport, int patient, int study, int series, int image) {
    const std::string path = ShownPath(viewport);
    const std::string tail = SeriesFolder(patient, study, series) + "IM" + std::to_string(image);
    // Compared at the end of the path, so IM1 does not match a path ending in IM10. The size test
    // comes first because the subtraction would wrap for a shorter path.
    return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
}

::testing::AssertionResult ViewerSuite::OpenSeries(int patient, int study, int series) {
    const std::string p = std::to_string(patient), s = std::to_string(study), e = std::to_string(series);
    const std::string seriesUid = std::string(kUidRoot) + ".2." + p + "." + s + "." + e;
    const std::string folder = SeriesFolder(patient, study, series);
    // Evaluated afresh at each wait. Both parts are needed: the path alone could match while the
    // lists are still on screen.
    auto shown = [&] { return gViewerLayoutActive.load() && ShownPath(0).find(folder) != std::string::npos; };
    if (gViewerLayoutActive.load() && Tree()) {
        // The viewer layout's tree holds the series of the study on screen: a click on one shows it.
        HTREEITEM item = nullptr;
        for (const auto& patientNode : Tree()->GetNodes())
            for (const auto& studyNode : patientNode->studies)
                for (const auto& seriesNode : studyNode->series)
                    if (seriesNode->seriesInstanceUid == seriesUid)
                        item = seriesNode->item;
        // Stays null when the tree does not hold the series, which leads to the lists instead.
        if (item) {
            CTreeCtrl& tree = Tree()->GetTreeCtrl();
            tree.EnsureVisible(item);
            RECT r{};
            // TRUE asks for the label's rectangle only, so the click falls on the text and not on
            // the expand button or the empty part of the line.
            tree.GetItemRect(item, &r, TRUE);
            uitest::MouseClick(Tree()->m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            if (!PumpUntil(shown))
                return ::testing::AssertionFailure()
                       << "viewport 0 shows \"" << ShownPath(0) << "\", not " << folder;
            Pump();
            return ::testing::AssertionSuccess();
        }
        // Another study: the close box leaves the viewer layout for the lists.
        uitest::PressCloseBox(Frame()->m_hWnd);
        if (!PumpUntil([] { return !gViewerLayoutActive.load(); }))
            return ::testing::AssertionFailure() << "the viewer layout stays";
    }
    // Read after the viewer layout may have been left above, so the lists used are those of the
    // layout now on screen.
    const int layout = gViewerLayoutActive.load() ? kViewerLayout : kListLayout;
    char patientId[16];
    // Padded to four digits: patient 7 becomes "GALD0007".
    std::snprintf(patientId, sizeof patientId, "GALD%04d", patient);
    const std::string studyUid = std::string(kUidRoot) + ".1." + p + "." + s;
    CListPatient* patients = gListPatient[layout];
    // Visibility decides the route: patient and study lists when patients are shown, otherwise the
    // single list of all studies.
    if (patients && patients->m_hWnd && ::IsWindowVisible(patients->m_hWnd)) {
        if (auto r = ClickRow(patients, 0, patientId, false); !r)
            return r << " (patients)";
        if (auto r = ClickRow(gListStudy[layout], 1, studyUid, false); !r)
            return r << " (studies)";
    } else if (auto r = ClickRow(gListStudyRoot[layout], 10, studyUid, false); !r) {
        // The lists of every study at once.
        return r << " (studies of all patients)";
    }
    // The patient and study were only selected; the double-click on the series is what opens it.
    if (auto r = ClickRow(gListSerie[layout], 4, seriesUid, true); !r)
        return r << " (series)";
    if (!PumpUntil(shown))
        return ::testing::AssertionFailure() << "viewport 0 shows \"" << ShownPath(0) << "\", not " << folder;
    Pump();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ViewerSuite::OpenStudy(int patient, int study) {
    const std::string p = std::to_string(patient), s = std::to_string(study);
    const std::string studyUid = std::string(kUidRoot) + ".1." + p + "." + s;
    // Ends at the study with its backslash, so any series of it is accepted but ST1 does not match
    // ST10.
    const std::string folder = "DICOM\\P" + p + "\\ST" + s + "\\";
    const int layout = gViewerLayoutActive.load() ? kViewerLayout : kListLayout;
    if (layout == kViewerLayout && !gExamListShown) {
        // The viewer layout's lists show once "Liste des examens" is chosen in the menu bar.
        auto* bar = static_cast<CFrameMenuBar*>(Frame()->GetControlBar(AFX_IDW_MENUBAR));
        const HMENU menu = bar ? bar->GetMenu() : nullptr;
        // The entry is found by its command ID, not by position or text. Without a menu bar the
        // loop is skipped and the wait below fails by timing out.
        for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i)
            if (::GetMenuItemID(menu, i) == frame_ids::kExamList)
                uitest::MouseClick(bar->m_hWnd, bar->GetItemRect(i).CenterPoint());
        if (!PumpUntil([] { return gExamListShown != 0; }))
            return ::testing::AssertionFailure() << "the viewer layout keeps its exam list hidden";
        Pump();
    }
    char patientId[16];
    std::snprintf(patientId, sizeof patientId, "GALD%04d", patient);
    CListPatient* patients = gListPatient[layout];
    if (patients && patients->m_hWnd && ::IsWindowVisible(patients->m_hWnd)) {
        if (auto r = ClickRow(patients, 0, patientId, false); !r)
            return r << " (patients)";
        // Here the study row itself is double-clicked, with no series chosen.
        if (auto r = ClickRow(gListStudy[layout], 1, studyUid, true); !r)
            return r << " (studies)";
    } else if (auto r = ClickRow(gListStudyRoot[layout], 10, studyUid, true); !r) {
        return r << " (studies of all patients)";
    }
    if (!PumpUntil(
            [&] { return gViewerLayoutActive.load() && ShownPath(0).find(folder) != std::string::npos; }))
        return ::testing::AssertionFailure() << "viewport 0 shows \"" << ShownPath(0) << "\", not " << folder;
    Pump();
    return ::testing::AssertionSuccess();
}

// The ID must belong to a button of this bar, since its index and rectangle are used without a
// check.
void ViewerSuite::ClickButton(CImageToolBar& bar, UINT id) {
    RECT r{};
    bar.GetItemRect(bar.CommandToIndex(id), &r);
    uitest::MouseClick(bar.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
}

::testing::AssertionResult ViewerSuite::ChooseGrid(int count) {
    // The order must follow the grid toolbar's command IDs, because the index is added to kGrid1:
    // a count of 6 is at index 3 and clicks kGrid1 + 3.
    static const int kCounts[] = {1, 2, 4, 6, 9, 12, 16, 20};
    for (UINT i = 0; i < std::size(kCounts); ++i) {
        if (kCounts[i] != count)
            continue;
        ClickButton(Frame()->GridBar(), frame_ids::kGrid1 + i);
        // The grid is fetched again at each check, so no pointer is held while messages are being
        // handled.
        if (!PumpUntil([&] { return Grid() && Grid()->GetViewportCount() == count; }))
            return ::testing::AssertionFailure()
                   << "the grid has " << (Grid() ? Grid()->GetViewportCount() : 0) << " viewports, not "
                   << count;
        Pump();
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no grid of " << count;
}

// Without a viewport, or when the grab has the wrong size, the result is an empty Picture, whose
// At gives CLR_INVALID at any point.
Picture ViewerSuite::Grab(int viewport, const std::string& name) {
    Picture picture;
    CDicomView* view = Viewport(viewport);
    if (!view)
        return picture;
    // Lets pending paint messages through before the pixels are read.
    Pump();
    if (!name.empty())
        uitest::GrabToPng(view->m_hWnd, name);
    RECT window{};
    ::GetWindowRect(view->m_hWnd, &window);
    picture.width = window.right - window.left;
    picture.height = window.bottom - window.top;
    // The size comes from screen coordinates, but the rectangle starts at 0,0 because the grab is
    // relative to the window.
    picture.pixels = uitest::GrabPixels(view->m_hWnd, RECT{0, 0, picture.width, picture.height});
    // Ensures that a non-empty Picture has width times height pixels, which At relies on when it
    // indexes.
    if (picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        picture = Picture{};
    return picture;
}

ImageMapping ViewerSuite::MappingOf(int viewport, int imageWidth, int imageHeight) {
    ImageMapping mapping;
    CDicomView* view = Viewport(viewport);
    // Guards the divisions below; the caller then gets the default mapping, scale 1 at the origin.
    if (!view || imageWidth <= 0 || imageHeight <= 0)
        return mapping;
    RECT client{}, window{};
    ::GetClientRect(view->m_hWnd, &client);
    ::GetWindowRect(view->m_hWnd, &window);
    POINT origin{0, 0};
    ::ClientToScreen(view->m_hWnd, &origin);
    const double width = client.right - client.left, height = client.bottom - client.top;
    // The smaller ratio lets the whole image fit: 512 x 512 in a 400 x 300 client area gives
    // min(0.78, 0.586), so the image is 300 pixels square.
    mapping.scale = std::min(width / imageWidth, height / imageHeight);
    // Half the spare width centres the image, (400 - 300) / 2 = 50 in that example. The client
    // origin less the window's corner adds any border, giving 52 with a border of 2.
    mapping.left = origin.x - window.left + (width - imageWidth * mapping.scale) / 2;
    mapping.top = origin.y - window.top + (height - imageHeight * mapping.scale) / 2;
    return mapping;
}

} // namespace wholeviewer
