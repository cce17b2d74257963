// One display control, loaded from Morvane_R.ocx through the manifest, showing the sample disc's CT at the
// top-left of the screen until killed (at most 30 seconds), for a person's mouse (xdotool) to act on. Once
// painted it writes the file named on the command line: "probe x y" (a grey pixel of the picture),
// "control left top right bottom" (the control on the screen) and "tools 1" when the host can arm the
// distance tool (the annotation layer's tools are built), else "tools 0".
// Usage: xvfb_input_demo <ready file> <disc folder>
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
    if (!host.Create(1, 512, 512))
        return 1;
    const std::string ct = winpath::FromNative(disc + "/DICOM/P1/ST1/SE1/IM1");
    if (host.At(0).BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE) != 0)
        return 1;
    // The distance tool (AnnotType 1, tool state 0), armed as a host arms it.
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I2;
    value.iVal = 1;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &named, 1, 1};
    const HRESULT armed =
        host.Dispatch(0)->Invoke(1, GUID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(host.At(0).m_hWnd, &r);
    char line[128];
    std::vector<std::string> lines;
    // The CT phantom's grey body below its centre.
    std::snprintf(line, sizeof line, "probe %d %d", r.left + (r.right - r.left) / 2,
                  r.top + static_cast<int>(0.59 * (r.bottom - r.top)));
    lines.push_back(line);
    std::snprintf(line, sizeof line, "control %d %d %d %d", static_cast<int>(r.left), static_cast<int>(r.top),
                  static_cast<int>(r.right), static_cast<int>(r.bottom));
    lines.push_back(line);
    lines.push_back(SUCCEEDED(armed) ? "tools 1" : "tools 0");
    RunDemoLoop(host.Window(), argv[1], lines, std::chrono::milliseconds(1500));
    return 0;
}
