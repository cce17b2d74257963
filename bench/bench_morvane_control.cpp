// The display control module as the viewer drives it: a 512 x 512 CT file from the sample disc read and
// painted by a control (the control's share of the click-to-image time, whose goal is under 150 ms), and a
// dispatch call's round trip through the generated wrapper into the loaded module; one mouse-move step of a
// window drag and of a pan on a 1024 x 1024 viewport, from the message to the painted viewport (goal: under
// 16.7 ms, 60 steps a second).
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/GuiBenchMain.h"
#include "platform/win32/paths.h"
#include "tests/support/BuildPath.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"

namespace {

morvanetest::MorvaneTestHost& Host() {
    static auto* host = [] {
        auto* h = new morvanetest::MorvaneTestHost; // lives to the end of the program
        h->Create(1, 512, 512);
        return h;
    }();
    return *host;
}

void BM_FileToFirstPaint(benchmark::State& state) {
    const std::string ct = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P3/ST1/SE1/IM1");
    CMorvane_Wrapper& control = Host().At(0);
    for (auto _ : state) {
        state.PauseTiming();
        control.ClearBitmap();
        state.ResumeTiming();
        // Drawn at once on the control's window.
        if (control.BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE) != 0)
            state.SkipWithError("the CT was not shown");
    }
}
BENCHMARK(BM_FileToFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DispatchRoundTrip(benchmark::State& state) {
    CMorvane_Wrapper& control = Host().At(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.GetControlStat());
}
BENCHMARK(BM_DispatchRoundTrip)->MeasureProcessCPUTime();

// A second host: one 1024 x 1024 viewport showing the CT.
CMorvane_Wrapper& LargeViewport() {
    static auto* host = [] {
        auto* h = new morvanetest::MorvaneTestHost;
        h->Create(1, 1024, 1024);
        const std::string ct = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P3/ST1/SE1/IM1");
        h->At(0).BuildBitmapFromFile(ct.c_str(), TRUE, LONG(0), FALSE);
        uitest::PumpPending();
        return h;
    }();
    return host->At(0);
}

// Moves with the button held, back and forth by 10 pixels, each dispatched and painted before the next.
void DragSteps(benchmark::State& state, uitest::Button button, unsigned held, POINT delta) {
    CMorvane_Wrapper& control = LargeViewport();
    if (!control.IsImageLoaded()) {
        state.SkipWithError("the CT was not shown");
        return;
    }
    HWND hwnd = control.m_hWnd;
    // Pressed beside the steps' points: a move back onto the press point is no drag step.
    const POINT start{500, 500};
    uitest::MousePress(hwnd, POINT{start.x - 5, start.y - 5}, button);
    uitest::PumpPending();
    bool out = false;
    for (auto _ : state) {
        out = !out;
        uitest::MouseMove(hwnd, out ? POINT{start.x + delta.x, start.y + delta.y} : start, held);
        uitest::PumpPending();
    }
    uitest::MouseRelease(hwnd, out ? POINT{start.x + delta.x, start.y + delta.y} : start, button);
    uitest::PumpPending();
}

void BM_WindowDragStep(benchmark::State& state) {
    DragSteps(state, uitest::Button::Right, MK_RBUTTON, POINT{10, 10});
}
BENCHMARK(BM_WindowDragStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_PanStep(benchmark::State& state) {
    DragSteps(state, uitest::Button::Left, MK_LBUTTON, POINT{10, 10});
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
