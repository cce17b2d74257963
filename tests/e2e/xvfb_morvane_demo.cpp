// Four display controls, loaded from Morvane_R.ocx through the manifest, showing the sample disc's CT, MR,
// colour and XA images at the top-left of the screen until killed (at most 30 seconds). Once painted it
// writes the file named on the command line with one probe per line: "x y red green blue what", in screen
// coordinates, the colour expected there.
// Usage: xvfb_morvane_demo <ready file> <disc folder>
#include <cstdio>
#include <string>

#include "platform/win32/paths.h"
#include "tests/e2e/xvfb_demo_loop.h"
#include "tests/support/MorvaneTestHost.h"

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const std::string disc = argv[2];
    morvanetest::MorvaneTestHost host;
    if (!host.Create(4, 512, 512))
        return 1;
    const char* images[] = {"DICOM/P1/ST1/SE1/IM1", "DICOM/P1/ST2/SE1/IM1", "DICOM/P2/ST1/SE2/IM1",
                            "DICOM/P2/ST1/SE1/IM1"};
    for (int i = 0; i < 4; ++i) {
        const std::string path = winpath::FromNative(disc + "/" + images[i]);
        if (host.At(i).BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), FALSE) != 0)
            return 1;
    }
    // The CT phantom's grey, the MR's dark centre, the colour image's yellow bar, the XA's bright disc.
    struct Probe {
        double fx, fy;
        int red, green, blue;
        const char* what;
    };
    const Probe probes[] = {{0.5, 0.59, 128, 128, 128, "CT"},
                            {0.5, 0.5, 0, 0, 0, "MR"},
                            {0.19, 0.29, 255, 255, 0, "colour"},
                            {0.24, 0.49, 255, 255, 255, "XA"}};
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) {
        RECT r;
        GetWindowRect(host.At(i).m_hWnd, &r);
        char line[128];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %s",
                      r.left + static_cast<int>(probes[i].fx * (r.right - r.left)),
                      r.top + static_cast<int>(probes[i].fy * (r.bottom - r.top)), probes[i].red,
                      probes[i].green, probes[i].blue, probes[i].what);
        lines.push_back(line);
    }
    RunDemoLoop(host.Window(), argv[1], lines, std::chrono::milliseconds(1500));
    return 0;
}
