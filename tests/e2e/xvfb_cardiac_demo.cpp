// One display control, loaded from Morvane_R.ocx through the manifest, showing the sample disc's stenosis run
// with the stenosis analysis started by the host, for a person's mouse (xdotool) to click along the vessel
// on a real X server. Once painted it writes the ready file: "control left top right bottom" (the client
// area on the screen) and "zoom z" (the picture's zoom, centred in the client area). When the results dialog
// opens it writes "<ready file>.dialog" with "dialog left top right bottom". Runs until killed (at most 60
// s). Usage: xvfb_cardiac_demo <ready file> <disc folder>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/win32/cp1252_literal.h"
#include "platform/win32/paths.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "tests/support/MorvaneTestHost.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string disc = argv[2];
    morvanetest::MorvaneTestHost host;
    if (!host.Create(1, 512, 512))
        return 1;
    const std::string run = winpath::FromNative(disc + "/DICOM/P3/ST2/SE3/IM1");
    if (host.At(0).BuildBitmapFromFile(run.c_str(), TRUE, LONG(0), FALSE) != 0)
        return 1;
    host.At(0).StartQCAAnalisys(1);
    RECT client;
    GetClientRect(host.At(0).m_hWnd, &client);
    POINT corner{0, 0};
    ClientToScreen(host.At(0).m_hWnd, &corner);
    char line[128];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "control %d %d %d %d", static_cast<int>(corner.x),
                  static_cast<int>(corner.y), static_cast<int>(corner.x + client.right),
                  static_cast<int>(corner.y + client.bottom));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "zoom %.4f", static_cast<double>(host.At(0).GetZoom()));
    lines.push_back(line);

    const std::string dialogFile = std::string(argv[1]) + ".dialog";
    const auto start = std::chrono::steady_clock::now();
    bool ready = false, told = false;
    SetTimer(host.Window(), 1, 50, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (!ready && elapsed > std::chrono::milliseconds(1500) && AllTopLevelsPainted()) {
            if (FILE* f = std::fopen(argv[1], "w")) {
                for (const std::string& l : lines)
                    std::fprintf(f, "%s\n", l.c_str());
                std::fclose(f);
                ready = true;
            }
        }
        HWND dialog = FindWindowA(nullptr, "Calcul de la sténose"_cp1252);
        if (ready && !told && dialog && IsWindowVisible(dialog) && AllTopLevelsPainted()) {
            RECT r;
            GetWindowRect(dialog, &r);
            if (FILE* f = std::fopen(dialogFile.c_str(), "w")) {
                std::fprintf(f, "dialog %d %d %d %d\n", static_cast<int>(r.left), static_cast<int>(r.top),
                             static_cast<int>(r.right), static_cast<int>(r.bottom));
                std::fclose(f);
                told = true;
            }
        }
        if (elapsed > std::chrono::seconds(60))
            break;
    }
    return 0;
}
