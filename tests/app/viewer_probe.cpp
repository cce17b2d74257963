// The viewer's application as VIEWER.EXE runs it, with three stand-ins a test or a headless run sets
// through the environment:
//   GALDRIC_PROBE_PROGRAM   the program's folder (native), in place of this file's own folder;
//   GALDRIC_PROBE_DEPTH     the screen's bits per pixel;
//   GALDRIC_PROBE_SNAPSHOT  a PNG file: once the main window is up, its picture is saved there and the
//                           viewer closes as a person closing the window would.
// The exit status is the viewer's.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/win32/paths.h"
#include "tests/support/ui_test_support.h"
#include "viewer/app/CViewerApp.h"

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

public:
    BOOL InitInstance() override {
        if (!CViewerApp::InitInstance())
            return FALSE;
        const char* snapshot = std::getenv("GALDRIC_PROBE_SNAPSHOT");
        if (snapshot && *snapshot) {
            uitest::PumpUntil([] { return false; }, 300);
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
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return TRUE;
    }
};

ProbeApp theApp;

} // namespace

int main(int argc, char** argv) {
    std::string commandLine = CViewerApp::CommandLineOf(argc, argv);
    return AfxWinMain(nullptr, nullptr, commandLine.data(), SW_SHOWNORMAL);
}
