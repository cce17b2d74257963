// Changing the viewport grid as a person does, on the whole viewer in this process (started on the generated
// disc, the 512 x 512 CT series open in one viewport): a click on the grid toolbar's button for 9, 16 or 20
// viewports, to every viewport painted. Each timed change starts from one viewport (chosen untimed). The
// counter paints_per_viewport is the number of times a viewport's window was painted by the change, over
// the viewports of the new grid (goal: 1); the goal of a change to 20 viewports is under 60 ms.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/WholeViewerBench.h"
#include "platform/ui/message_hook.h"
#include "tests/e2e/WholeViewer.h"
#include "tests/support/BuildPath.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace {

using wholeviewer::ViewerSuite;

constexpr double kGoalMs = 60;

void CountPaint(void* context, HWND hwnd) {
    ++(*static_cast<std::map<HWND, int>*>(context))[hwnd];
}

void BM_GridFromOne(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    int paints = 0, viewports = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = ViewerSuite::ChooseGrid(1);
        ViewerSuite::Pump();
        std::map<HWND, int> painted;
        const int hook = platform::AddPaintHook(CountPaint, &painted);
        state.ResumeTiming();
        const bool changed = ready && ViewerSuite::ChooseGrid(count); // the click, pumped until painted
        state.PauseTiming();
        platform::RemovePaintHook(hook);
        if (!changed) {
            state.SkipWithError("the grid did not change");
            break;
        }
        for (int v = 0; v < count; ++v)
            if (CDicomView* view = ViewerSuite::Viewport(v))
                paints += painted[view->m_hWnd];
        viewports += count;
        state.ResumeTiming();
    }
    state.counters["paints_per_viewport"] = viewports ? static_cast<double>(paints) / viewports : 0;
}
BENCHMARK(BM_GridFromOne)
    ->Arg(9)
    ->Arg(16)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    if (!bench::StartViewerOnDisc(GALDRIC_DISC_DIR))
        return 1;
    if (!ViewerSuite::OpenSeries(3, 1, 1)) {
        std::fprintf(stderr, "the CT series did not open\n");
        ViewerSuite::StopViewer();
        return 1;
    }
    bench::RatioReporter reporter;
    const bool ran = bench::Run(argc, argv, reporter);
    if (ran) {
        const double median = reporter.Median("BM_GridFromOne/20/process_time/real_time") * 1e3;
        if (median > 0)
            std::printf("\n1 -> 20 viewports, median %.1f ms, goal under %.0f ms (%s)\n", median, kGoalMs,
                        median < kGoalMs ? "met" : "NOT MET");
    }
    ViewerSuite::StopViewer();
    benchmark::Shutdown();
    return ran ? 0 : 1;
}
