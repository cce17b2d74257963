// The display control module as the viewer drives it: a 512 x 512 CT file from the sample disc read and
// painted by a control (the control's share of the click-to-image time, whose goal is under 150 ms), and a
// dispatch call's round trip through the generated wrapper into the loaded module.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win32/paths.h"
#include "tests/support/MorvaneTestHost.h"
#include "bench/GuiBenchMain.h"
#include "tests/support/BuildPath.h"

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
BENCHMARK(BM_FileToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_DispatchRoundTrip(benchmark::State& state) {
    CMorvane_Wrapper& control = Host().At(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(control.GetControlStat());
}
BENCHMARK(BM_DispatchRoundTrip);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
