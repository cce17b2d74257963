// One coronary stenosis analysis as a person runs it: two clicks along a vessel on an angiographic frame,
// the edge engine on the region around them, tracking, the tube fitted to the profile along the vessel and
// the results. The goal is an interactive answer: under 100 ms on a 512 x 512 frame, under 200 ms on a
// 1024 x 1024 one. The figures measured are printed beside the timing.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "platform/gdi/vector_state.h"
#include "tests/cardiac/AngioFrame.h"
#include "tests/cardiac/CathLabCases.h"

namespace {

struct Case {
    AngioFrame frame;
    std::vector<CPoint> clicks;
};

// A 3 mm vessel narrowed to 1.5 mm over 6 mm at 0.1 mm pixels: crossing a 512 x 512 frame at 20 degrees
// (38 mm between the clicks), and a 60 mm segment across the diagonal of a 512 x 512 and of a 1024 x 1024
// frame (the same vessel and work, the frame alone larger). With `band`, a band of bone 3 mm wide crosses the
// narrowing at 45 degrees, taking 14 % of the light, as a rib crosses a vessel: the background is levelled
// about the crossing before the widths are measured.
Case Angio(int size, double angle, double x0, double y0, double length, bool band = false) {
    Case made;
    AngioVessel v;
    v.angle = angle;
    v.x0 = x0;
    v.y0 = y0;
    v.length = length;
    v.at = length / 2;
    made.frame = MakeAngioFrame(v, size, size, 0.1, 0.1, 400, 6, 5);
    if (band)
        AddBand(made.frame, v, v.at, 45, 3, 0.15);
    made.clicks = CentrelineClicks(made.frame, v, {1.0, length - 1.0});
    return made;
}

void Run(benchmark::State& state, const Case& c, double pixel = 0.1) {
    QcaResult result;
    for (auto _ : state) {
        CQcaAnalysis qca;
        const int outline =
            qca.CalculateStenosisOnFrame(c.frame.stored.data(), c.frame.columns, c.frame.rows,
                                         c.clicks.data(), static_cast<int>(c.clicks.size()), pixel, pixel);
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
    state.counters["reduction_pct"] = result.reference > 0 ? 100 - result.minimum * 100 / result.reference : 0;
    state.counters["length_mm"] = result.length;
}

void BM_StenosisAnalysis512(benchmark::State& state) {
    static const Case c = Angio(512, 20, 5, 15, 40);
    Run(state, c);
}
BENCHMARK(BM_StenosisAnalysis512)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_StenosisAnalysis512Segment60(benchmark::State& state) {
    static const Case c = Angio(512, 45, 4, 4, 60);
    Run(state, c);
}
BENCHMARK(BM_StenosisAnalysis512Segment60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The same with the baseline loops a processor without AVX2 runs: the same figures, the vector lanes' gain.
void BM_StenosisAnalysis512Segment60BaselineLoops(benchmark::State& state) {
    static const Case c = Angio(512, 45, 4, 4, 60);
    wingdi::UseBaselineKernelsOnly(true);
    Run(state, c);
    wingdi::UseBaselineKernelsOnly(false);
}
BENCHMARK(BM_StenosisAnalysis512Segment60BaselineLoops)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_StenosisAnalysis512Segment60Band(benchmark::State& state) {
    static const Case c = Angio(512, 45, 4, 4, 60, true);
    Run(state, c);
}
BENCHMARK(BM_StenosisAnalysis512Segment60Band)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A 60 % narrowing of a 2.5 mm vessel on an arc of 15 mm radius under photon noise (0.2 mm pixels), in two
// frames drawn alike but for the noise: in the first the tracking holds the vessel; in the second it wanders
// into the bend at the faint narrowing, and the vessel is followed again along its darkest course.
Case OnTightBend(uint32_t seed) {
    using namespace cathlab;
    Scene s = OnArc(Plateau(60, 0.2, 2.5), 15, 20, 1);
    s.photons = kWhitePhotons;
    const Frame f = Phantom(s).Draw(seed);
    Case made;
    made.frame.columns = f.columns;
    made.frame.rows = f.rows;
    made.frame.stored = f.stored;
    made.clicks = f.clicks;
    return made;
}
void BM_StenosisAnalysisTightBendTracked(benchmark::State& state) {
    static const Case c = OnTightBend(1);
    Run(state, c, 0.2);
}
BENCHMARK(BM_StenosisAnalysisTightBendTracked)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
void BM_StenosisAnalysisTightBendAlongCourse(benchmark::State& state) {
    static const Case c = OnTightBend(4);
    Run(state, c, 0.2);
}
BENCHMARK(BM_StenosisAnalysisTightBendAlongCourse)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
void BM_StenosisAnalysis1024Segment60(benchmark::State& state) {
    static const Case c = Angio(1024, 45, 4, 4, 60);
    Run(state, c);
}
BENCHMARK(BM_StenosisAnalysis1024Segment60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("goal: one stenosis analysis under 100 ms on a 512 x 512 frame and under 200 ms on a 1024 x 1024 "
                "frame, 60 mm segment (a 3.0 mm vessel narrowed to 1.5 mm, 50 %%)\n");
    benchmark::Shutdown();
    return 0;
}
