// The ventricle wall motion as the results dialog runs it on a 1024 x 1024 ventriculogram: both contour
// regions, the centreline from base to base, 101 chords, the contour picture and the schema. The goal is an
// interactive answer: under 100 ms. The centreline length and the mean chord are printed beside the timing.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "cardiac/CardiacAnalysis.h"
#include "cardiac/QcaCanvas.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "tests/cardiac/LvaShapes.h"

namespace {

void BM_LvaWallMotion1024(benchmark::State& state) {
    DcmData data;
    const WORD size = 1024;
    data.SetDataOfTag(&size, 0x0028, 0x0010, 2);
    data.SetDataOfTag(&size, 0x0028, 0x0011, 2);
    data.SetDataOfTag("0.1\\0.1", 0x0028, 0x0030, DcmData::kTextLength);
    CDrawManager layer;
    layer.m_pDataset = &data;
    layer.SetImageRect(CRect(0, 0, 1024, 1024));
    CLvaAnalysis lva;
    lva.m_pDataset = &data;
    const std::vector<CPoint> ed = LvaVentricle(30, 330, [](double) { return 0.0; });
    const std::vector<CPoint> es = LvaVentricle(30, 330, [](double t) { return t < 180 ? 150.0 : 110.0; });
    lva.m_pDiastole = layer.SetLvaContour(static_cast<int>(ed.size()), ed.data(), 1);
    lva.m_pSystole = layer.SetLvaContour(static_cast<int>(es.size()), es.data(), 2);
    int done = 0;
    for (auto _ : state) {
        QcaCanvas contour(1024, 1024, kQcaWhite);
        QcaCanvas schema(CLvaAnalysis::kSchemaWidth, CLvaAnalysis::kSchemaHeight, kQcaWhite);
        done = lva.ComputeWallMotion(contour.Dc(), schema.Dc(), 5);
        benchmark::DoNotOptimize(done);
    }
    if (!done) {
        state.SkipWithError("the wall motion failed");
        return;
    }
    double mean = 0;
    for (const AnalysisNode& chord : lva.GetChords())
        mean += chord.diameter / CLvaAnalysis::kChords;
    std::printf("wall motion 1024 x 1024: %zu centreline nodes, mean chord %.2f mm (goal: under 100 ms)\n",
                lva.GetCentreline().size(), mean);
}
BENCHMARK(BM_LvaWallMotion1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
