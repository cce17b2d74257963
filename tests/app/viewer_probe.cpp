// The viewer's application as VIEWER.EXE runs it, with three stand-ins a test or a headless run sets
// through the environment:
//   GALDRIC_PROBE_PROGRAM   the program's folder (native), in place of this file's own folder;
//   GALDRIC_PROBE_DEPTH     the screen's bits per pixel;
//   GALDRIC_PROBE_SNAPSHOT  a PNG file: once the main window is up, its picture is saved there and the
//                           viewer closes as a person closing the window would (twice from the viewer
//                           layout);
//   GALDRIC_PROBE_OPEN_SERIES  set: before the picture, the first series of the list is double-clicked as a
//                           person would, and the picture shows the viewer layout with its images; the
//                           probe prints what the first viewport holds and shows:
//                           "viewport <dataset 0|1> <mid-grey pixels> <pixels> <path>|<notice>", or,
//                           when the grid holds no control, what it says over its cells:
//                           "grid <white pixels> <pixels>|<notice>";
//   GALDRIC_PROBE_SHOWN     set: once the main window is up and presented, the probe prints
//                           "shown <CLOCK_MONOTONIC in ns>" and ends at once (the start-up benchmark);
//                           with GALDRIC_PROBE_OPEN_SERIES set too, it then double-clicks the first series
//                           of the list as a person would, prints "opened <ns>" once the viewer layout
//                           shows it (its first viewport holds an image or its notice, the tree its items),
//                           and ends.
// The exit status is the viewer's.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/paths.h"
#include "tests/support/ui_test_support.h"
#include "viewer/app/CViewerApp.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace {

class ProbeApp : public CViewerApp {
protected:
    std::string GetProgramFolder() override {
        const char* folder = std::getenv("GALDRIC_PROBE_PROGRAM");
        return folder && *folder ? winpath::FromNative(folder) : CViewerApp::GetProgramFolder();
    }
    int GetScreenBitsPerPixel() override {
        const char* depth = std::getenv("GALDRIC_PROBE_DEPTH");
        return depth && *depth ? std::atoi(depth) : CViewerApp::GetScreenBitsPerPixel();
    }

    void OpenFirstSeries();
    bool DoubleClickFirstSeries();
    CImageView* Grid() const;
    CDicomView* FirstViewport() const;
    bool FirstViewportFilled() const {
        const CDicomView* view = FirstViewport();
        return view && (view->m_pDataset || !view->GetNoticeText().empty());
    }
    static void SayTime(const char* what) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    }

public:
    BOOL InitInstance() override {
        if (!CViewerApp::InitInstance())
            return FALSE;
        const char* shown = std::getenv("GALDRIC_PROBE_SHOWN");
        if (shown && *shown) {
            uitest::PumpPending(); // Qt presents what the window painted
            SayTime("shown");
            const char* open = std::getenv("GALDRIC_PROBE_OPEN_SERIES");
            if (open && *open && DoubleClickFirstSeries()) {
                uitest::PumpUntil([this] { return gViewerLayoutActive != 0 && FirstViewportFilled(); },
                                  600000);
                uitest::PumpPending();
                if (gViewerLayoutActive)
                    SayTime("opened");
            }
            _exit(0); // the time to close is not the benchmark's
        }
        const char* snapshot = std::getenv("GALDRIC_PROBE_SNAPSHOT");
        if (snapshot && *snapshot) {
            uitest::PumpUntil([] { return false; }, 300);
            const char* open = std::getenv("GALDRIC_PROBE_OPEN_SERIES");
            if (open && *open)
                OpenFirstSeries();
            // The grab goes below the current folder: make it the snapshot's, not the program's.
            namespace fs = std::filesystem;
            std::error_code ec;
            const fs::path target = fs::absolute(snapshot, ec);
            const fs::path programFolder = fs::current_path(ec);
            fs::current_path(target.parent_path(), ec);
            const std::string grabbed = uitest::GrabToPng(m_pMainWnd->GetSafeHwnd(), "viewer_probe_window");
            if (!grabbed.empty()) {
                fs::rename(grabbed, target, ec);
                fs::remove(fs::path(grabbed).parent_path(), ec); // only when empty
            }
            fs::current_path(programFolder, ec);
            // Closing the viewer layout only goes back to the lists; the second close ends the program.
            if (gViewerLayoutActive)
                m_pMainWnd->SendMessage(WM_CLOSE);
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return TRUE;
    }
};

bool ProbeApp::DoubleClickFirstSeries() {
    CListSerie* list = gListSerie[kListLayout];
    if (!list || list->GetListCtrl().GetItemCount() == 0)
        return false;
    RECT row{};
    list->GetListCtrl().GetItemRect(0, &row, LVIR_BOUNDS);
    const POINT at{row.left + 20, (row.top + row.bottom) / 2};
    uitest::MouseClick(list->m_hWnd, at);
    uitest::MouseDoubleClick(list->m_hWnd, at);
    return true;
}

CImageView* ProbeApp::Grid() const {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    return frame ? dynamic_cast<CImageView*>(frame->ImageViewCommands()) : nullptr;
}

CDicomView* ProbeApp::FirstViewport() const {
    CImageView* grid = Grid();
    return grid && grid->GetViewportCount() > 0 ? grid->GetViewport(0) : nullptr;
}

void ProbeApp::OpenFirstSeries() {
    if (!DoubleClickFirstSeries())
        return;
    uitest::PumpUntil([] { return gViewerLayoutActive != 0; }, 5000);
    uitest::PumpUntil([] { return false; }, 500); // the first page painted
    // What the first viewport holds, and how much of it shows mid greys: a grey image does, the empty
    // viewport's tinted background and a notice's black and white do not.
    CDicomView* view = FirstViewport();
    if (CImageView* grid = Grid(); !view && grid && grid->m_hWnd) {
        RECT area{};
        grid->GetClientRect(&area);
        const std::vector<DWORD> pixels = uitest::GrabPixels(grid->m_hWnd, area);
        std::size_t white = 0;
        for (DWORD c : pixels)
            white += c != CLR_INVALID && GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
        std::printf("grid %zu %zu|%s\n", white, pixels.size(), grid->GetNoticeText().c_str());
        std::fflush(stdout);
    }
    if (!view)
        return;
    RECT area{};
    view->GetClientRect(&area);
    const std::vector<DWORD> pixels = uitest::GrabPixels(view->m_hWnd, area);
    std::size_t grey = 0;
    for (DWORD c : pixels) {
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        grey += c != CLR_INVALID && r == g && g == b && r >= 40 && r <= 220;
    }
    std::printf("viewport %d %zu %zu %s|%s\n", view->m_pDataset != nullptr, grey, pixels.size(),
                view->m_szPath, view->GetNoticeText().c_str());
    std::fflush(stdout);
}

ProbeApp theApp;

} // namespace

int main(int argc, char** argv) {
    std::string commandLine = CViewerApp::CommandLineOf(argc, argv);
    return AfxWinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
