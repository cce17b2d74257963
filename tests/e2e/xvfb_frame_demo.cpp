// The main frame on the sample disc, in its viewer layout, filling a real X server's screen until killed (at
// most 30 seconds). The viewport grid's place holds a plain black pane. Once it has painted, it writes the
// file named on the command line: one line per check in screen coordinates ("check X Y R,G,B what" or
// "ink WxH+X+Y least what").
//   xvfb_frame_demo <ready file> <disc folder> <work folder>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/CCreateContext.h"
#include "platform/ui/sysinfo.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CIniFileReader.h"

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    // The frame reads its presets from the current folder.
    std::filesystem::create_directories(argv[3]);
    std::filesystem::current_path(argv[3]);
    const WindowPreset presets[] = {{"Poumon", 1500, -600}, {"Os", 2000, 300}};
    CIniFileReader writer;
    if (!writer.WritePresets(presets, 2, "Fenetrage.ini"))
        return 3;
    cDCMDir dir;
    gDicomDirPatients = dir.LoadDicomDir(argv[2]);
    if (!gDicomDirPatients)
        return 4;
    auto* frame = new CMainFrame;
    CCreateContext context;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (!frame->Create(nullptr, "Galdric", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, nullptr, 0, &context))
        return 5;
    frame->InitialUpdateFrame(nullptr, TRUE);
    frame->ToggleViewerLayout();

    std::vector<std::string> checks;
    RECT pane{};
    GetWindowRect(frame->ViewerGridPane()->m_hWnd, &pane);
    checks.push_back("check " + std::to_string((pane.left + pane.right) / 2) + " " +
                     std::to_string((pane.top + pane.bottom) / 2) + " 0,0,0 the grid's pane");
    CImageToolBar& grid = frame->GridBar();
    RECT button{};
    grid.GetItemRect(grid.CommandToIndex(32964), &button);
    grid.ClientToScreen(&button);
    checks.push_back("ink " + std::to_string(button.right - button.left - 8) + "x" +
                     std::to_string(button.bottom - button.top - 8) + "+" + std::to_string(button.left + 4) + "+" +
                     std::to_string(button.top + 4) + " 5 the 9-cell grid button");
    CImageToolBar& zoom = frame->ZoomBar();
    zoom.GetItemRect(zoom.CommandToIndex(32955), &button);
    zoom.ClientToScreen(&button);
    checks.push_back("ink " + std::to_string(button.right - button.left - 8) + "x" +
                     std::to_string(button.bottom - button.top - 8) + "+" + std::to_string(button.left + 4) + "+" +
                     std::to_string(button.top + 4) + " 10 the loupe button");

    RunDemoLoop(frame->m_hWnd, argv[1], checks, std::chrono::milliseconds(800));
    if (::IsWindow(frame->m_hWnd))
        frame->DestroyWindow();
    gDicomDirPatients = nullptr;
    return 0;
}
