// One coronary stenosis analysis as a person runs it: two clicks along a vessel on a 512 x 512 angiographic
// frame, the edge engine on the region around them, tracking, chords, borders placed on the profile and the
// results. The goal is an interactive answer: under 100 ms. The figure measured is printed beside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "tests/cardiac/AngioFrame.h"

namespace {

struct Case {
    AngioFrame frame;
    std::vector<CPoint> clicks;
};

// A 3 mm vessel narrowed to 1.5 mm over 6 mm, crossing the frame at 20 degrees, 0.1 mm pixels.
const Case& Angio() {
    static const Case c = [] {
        Case made;
        AngioVessel v;
        v.angle = 20;
        v.x0 = 5;
        v.y0 = 15;
        v.length = 40;
        made.frame = MakeAngioFrame(v, 512, 512, 0.1, 0.1, 400, 6, 5);
        made.clicks = CentrelineClicks(made.frame, v, {1.0, 39.0});
        return made;
    }();
    return c;
}

void BM_StenosisAnalysis512(benchmark::State& state) {
    const Case& c = Angio();
    QcaResult result;
    for (auto _ : state) {
        CQcaAnalysis qca;
        const int outline =
            qca.CalculateStenosisOnFrame(c.frame.stored.data(), c.frame.columns, c.frame.rows,
                                         c.clicks.data(), static_cast<int>(c.clicks.size()), 0.1, 0.1);
        if (outline <= 0) {
            state.SkipWithError("the analysis failed");
            return;
        }
        qca.ComputeResults();
        result = qca.GetResult();
        benchmark::DoNotOptimize(result);
    }
    state.counters["minimum_mm"] = result.minimum;
    state.counters["reference_mm"] = result.reference;
    state.counters["reduction_pct"] = result.reference > 0 ? result.minimum * 100 / result.reference : 0;
    state.counters["length_mm"] = result.length;
}
BENCHMARK(BM_StenosisAnalysis512)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("goal: one stenosis analysis on a 512 x 512 frame under 100 ms (a 3.0 mm vessel narrowed to "
                "1.5 mm, 50 %%)\n");
    benchmark::Shutdown();
    return 0;
}
