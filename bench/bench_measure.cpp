// Measurement hot paths, run on every drag move of an object: the density of an ellipse of 512 x 512 on a
// 2048 x 2048 frame, beside the same statistic made the way the drawing layer's regions answer it (one
// region query per pixel of the box), and a hit test of a point against 1,000 objects. Each must stay well
// under a frame's time (16 ms), as must a paint of a layer's objects.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DensityCalculator.h"
#include "pixels/PixelState.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/regions.h"
#include "platform/mfc/CDC.h"
#include "viewer/shell/AnnotationLayers.h"

namespace {

constexpr int kSide = 2048;
constexpr int kLeft = 700, kTop = 600, kRight = kLeft + 512, kBottom = kTop + 512;

// A 2048 x 2048 stored frame of the phantom's samples.
DcmData& Frame() {
    static std::unique_ptr<DcmData> data = [] {
        auto d = std::make_unique<DcmData>();
        std::vector<Uint16> pixels(static_cast<std::size_t>(kSide) * kSide);
        bench::Phantom(kSide, 0, pixels.data());
        d->m_columns = kSide;
        d->m_rows = kSide;
        PixelsOf(*d).StoredFrames().SetBlockSize(int64_t{2} * kSide * kSide);
        PixelsOf(*d).StoredFrames().CopyBlocks(pixels.data(), pixels.size() * 2, 0);
        return d;
    }();
    return *data;
}

void BM_EllipseDensity512(benchmark::State& state) {
    DcmData& data = Frame();
    double mean = 0, maximum = 0, minimum = 0;
    BYTE status = 0;
    for (auto _ : state) {
        DensityCalculator::EllipseDensity(&data, kLeft, kTop, kRight, kBottom, kSide, kSide, mean, status,
                                          maximum, minimum);
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

// The same statistic through an elliptic region asked about every pixel of the box.
void BM_EllipseDensity512ByRegionQueries(benchmark::State& state) {
    DcmData& data = Frame();
    const auto* samples = reinterpret_cast<const int16_t*>(PixelsOf(data).StoredFrames().GetFrame(1));
    double mean = 0;
    for (auto _ : state) {
        HRGN region = CreateEllipticRgn(kLeft, kSide - kBottom, kRight, kSide - kTop);
        int64_t sum = 0, count = 0;
        for (int r = kSide - kBottom; r < kSide - kTop; ++r)
            for (int x = kLeft; x < kRight; ++x)
                if (PtInRegion(region, x, r)) {
                    sum += samples[static_cast<int64_t>(r) * kSide + x];
                    ++count;
                }
        DeleteObject(region);
        mean = count ? static_cast<double>(sum) / count : 0;
        benchmark::DoNotOptimize(mean);
    }
    state.counters["mean"] = mean;
}

BENCHMARK(BM_EllipseDensity512)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_EllipseDensity512ByRegionQueries)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// 1,000 objects of every kind with strokes spread over the image, and a point that none of them accepts, so
// the search asks every one.
std::vector<std::unique_ptr<CDrawObj>> ManyObjects() {
    std::vector<std::unique_ptr<CDrawObj>> objects;
    const DrawObjKind kinds[] = {KindLine,     KindRectangle, KindEllipse, KindAngle,        KindArrow,
                                 KindFreehand, KindCobbAngle, KindContour, KindStitchPoints, KindText};
    for (int i = 0; i < 1000; ++i) {
        const int x = 40 + (i * 97) % 1900, y = 40 + (i * 61) % 1900;
        auto o = std::make_unique<CDrawObj>(x, y, x + 60, y + 25, x + 10, y + 70, x + 80, y + 90);
        o->m_nKind = kinds[i % std::size(kinds)];
        o->m_rect = CDoubleRect(x, y, x + 70, y + 45);
        o->m_rcText = CRect(0, 0, 60, 16);
        if (o->m_nKind == KindFreehand || o->m_nKind == KindContour)
            for (int k = 0; k < 40; ++k)
                o->AddPoint(CPoint(x + static_cast<int>(30 * std::cos(k * 0.157)),
                                   y + static_cast<int>(30 * std::sin(k * 0.157))),
                            nullptr);
        o->m_fZoom = 0.5f;
        objects.push_back(std::move(o));
    }
    return objects;
}

void BM_HitTest1000Objects(benchmark::State& state) {
    const auto objects = ManyObjects();
    const int x = 2040, y = 5; // a corner no object reaches
    int hits = 0;
    for (auto _ : state) {
        const CDrawObj* found = nullptr;
        for (const auto& o : objects)
            if (o->HitTest(x, y)) {
                found = o.get();
                break;
            }
        hits += found != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(objects.size()));
}
BENCHMARK(BM_HitTest1000Objects)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

// One paint of a layer holding 500 measured lines spread over 10 frames, 50 of them on the frame shown:
// the others must cost only their filter checks.
void BM_LayerPaint500Lines(benchmark::State& state) {
    CDrawManager layer;
    layer.SetViewTransform(CRect(0, 0, 1024, 1024), 0, 0, 1.0f);
    for (int i = 0; i < 500; ++i) {
        CDrawObj* line = layer.AddLine(CPoint(10 + i, 20 + i), CPoint(300 + i, 40 + i), FALSE);
        line->m_strMeasure = "12.3 mm";
        line->m_nFrame = 1 + i % 10;
        line->m_pLabel->m_nFrame = line->m_nFrame;
    }
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 1024, -1024, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const HGDIOBJ old = dc.SelectObject(bitmap);
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.Draw(&dc, 1));
    dc.SelectObject(old);
    DeleteObject(bitmap);
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_LayerPaint500Lines)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A disc's stored annotations of one image: 20,000 line records of many lengths (each line brings its label),
// built into a layer as the viewer builds them when it opens the series, then copied as the control copies
// the layer it is handed. Both must stay well under a second.
std::vector<StoredAnnotationLayer> StoredLines(int count) {
    std::vector<StoredAnnotationLayer> stored(1);
    stored[0].key = "P|1|2|3";
    for (int i = 0; i < count; ++i) {
        const int x = i % 400, y = (i * 7) % 400, length = 1 + (i * 13) % 300;
        stored[0].annotations.push_back({"0",
                                         std::to_string(x) + "|" + std::to_string(y) + "|" +
                                             std::to_string(x + length) + "|" + std::to_string(y + i % 5),
                                         "", "12", "255", "1", "1"});
    }
    return stored;
}

void BM_LayerFromRecords(benchmark::State& state) {
    const auto stored = StoredLines(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeAnnotationLayers(stored));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayerFromRecords)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Stored lines in every direction, of every length up to the image's side, each with its label.
std::vector<StoredAnnotationLayer> StoredLinesAcross(int count) {
    std::vector<StoredAnnotationLayer> stored(1);
    stored[0].key = "P|1|2|3";
    for (int i = 0; i < count; ++i) {
        const int x1 = (i * 37) % 400, y1 = (i * 91) % 400, x2 = (i * 53 + 17) % 400,
                  y2 = (i * 29 + 211) % 400;
        stored[0].annotations.push_back({"0",
                                         std::to_string(x1) + "|" + std::to_string(y1) + "|" +
                                             std::to_string(x2) + "|" + std::to_string(y2),
                                         "", "12", "255", "1", "1"});
    }
    return stored;
}

// Stored texts spread over the image, of a few words each.
std::vector<StoredAnnotationLayer> StoredTexts(int count) {
    std::vector<StoredAnnotationLayer> stored(1);
    stored[0].key = "P|1|2|3";
    for (int i = 0; i < count; ++i)
        stored[0].annotations.push_back(
            {"4", std::to_string((i * 37) % 380) + "|" + std::to_string((i * 91) % 390) + "|",
             "Note " + std::to_string(i % 100), "12", "255", "1", "1"});
    return stored;
}

// Stored records painted as the control paints the layer of the image shown, over a 512 x 512 view of a
// 400-pixel image: short, nearly level lines (kind 0), lines in every direction across the image (kind 1),
// texts (kind 2); 20,000 to 200,000 of them (goal: 20,000 lines in under 0.5 s; every line drawn, none lost).
void BM_StoredLinesPaint(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto layers = MakeAnnotationLayers(state.range(1) == 2   ? StoredTexts(count)
                                             : state.range(1) == 1 ? StoredLinesAcross(count)
                                                                   : StoredLines(count));
    CDrawManager& layer = *layers[0];
    layer.SetViewTransform(CRect(0, 0, 512, 512), 0, 0, 512.0f / 400.0f);
    const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 512, -512, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        state.SkipWithError("no bitmap");
        return;
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    const HGDIOBJ old = dc.SelectObject(bitmap);
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.Draw(&dc, 1));
    // Every line is drawn: red pixels at the ends of the first and of the last one.
    std::size_t red = 0;
    for (std::size_t i = 0; i < 512u * 512u; ++i)
        red += (static_cast<const std::uint32_t*>(bits)[i] & 0xFFFFFF) == 0xFF0000;
    state.counters["red_pixels"] = static_cast<double>(red);
    dc.SelectObject(old);
    DeleteObject(bitmap);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoredLinesPaint)
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Args({50000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_LayerCopy(benchmark::State& state) {
    const auto layers = MakeAnnotationLayers(StoredLines(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        CDrawManager copy;
        benchmark::DoNotOptimize(copy.CopyFrom(layers[0].get()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayerCopy)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    reporter.PrintRatio("ellipse density 512 on 2048 / region queries",
                        "BM_EllipseDensity512/process_time/real_time",
                        "BM_EllipseDensity512ByRegionQueries/process_time/real_time");
    benchmark::Shutdown();
    return 0;
}
