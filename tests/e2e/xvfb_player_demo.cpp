// The multi-frame player dialog on a real X server: the sample disc's XA run read by the player window,
// stopped on its first frame, at the top-left of the screen until killed (at most 30 seconds). Once painted
// it writes the file named on the command line with one probe per line: "x y red green blue what", in screen
// coordinates, the colour expected there.
// Usage: xvfb_player_demo <ready file>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "control/CMFramesDlg.h"
#include "dicomlib/Dictionary.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/paths.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "tests/support/BuildPath.h"

int main(int argc, char** argv) {
    if (argc < 2 || chdir(GALDRIC_RESOURCES_DIR) != 0 || !gDictionary.Load())
        return 2;
    CWnd host;
    if (!host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                       nullptr))
        return 1;
    const std::string run = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P2/ST1/SE1/IM1");
    if (!LaunchMultiFramePlayer(run.c_str(), 64, 64, &host))
        return 1;
    CMFramesDlg* dialog = gMultiFrameDialogs[0].get();
    dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG msg;
    while (!dialog->GetPlayer()->IsLoaded() && std::chrono::steady_clock::now() < end) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CWndMPlayer* player = dialog->GetPlayer();
    if (!player->IsLoaded())
        return 1;
    player->StopPlay();
    player->LastFrame();
    player->FirstFrame();
    // Frame 1's disc at (16, 32) of the 64 x 64 image and the black left of the image.
    RECT client;
    player->GetClientRect(&client);
    const float zoom = player->GetFitZoom();
    const int side = static_cast<int>(64 * zoom);
    POINT disc{(client.right - side) / 2 + static_cast<int>(16 * zoom),
               (client.bottom - side) / 2 + static_cast<int>(32 * zoom)};
    POINT frame8{(client.right - side) / 2 + static_cast<int>(44 * zoom), disc.y};
    player->ClientToScreen(&disc);
    player->ClientToScreen(&frame8);
    std::vector<std::string> lines;
    char line[128];
    std::snprintf(line, sizeof line, "%d %d 255 255 255 disc-of-frame-1", static_cast<int>(disc.x),
                  static_cast<int>(disc.y));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "%d %d 0 0 0 no-disc-of-frame-8", static_cast<int>(frame8.x),
                  static_cast<int>(frame8.y));
    lines.push_back(line);
    RunDemoLoop(dialog->m_hWnd, argv[1], lines, std::chrono::milliseconds(1500));
    CleanMultiFramePlayers();
    return 0;
}
