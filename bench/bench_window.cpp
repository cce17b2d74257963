// Windowing a 2048 x 2048 signed 16-bit frame to 8 bits: our display buffer (PixelState::GetDisplayBuffer)
// beside DCMTK's DicomImage making the same 8-bit picture from the same samples, and a plain pass that reads
// the same 16-bit samples and writes as many bytes (the memory-bandwidth floor). After the runs the two
// ratios are printed, then each pair of repetitions' ratio with their median and spread, and how far DCMTK's
// picture lies from ours (its window function rounds differently).
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcvrcs.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"

namespace {

constexpr uint32_t kSide = 2048;
constexpr uint64_t kPixels = uint64_t{kSide} * kSide;
constexpr double kCentre = 40;
constexpr double kWidth = 400;

// A CT-like slice: air around a disc of soft tissue with a bone-like core and noise, -1024 .. 3071, stored
// bottom row first as the rescale leaves it.
const std::vector<int16_t>& StoredFrame() {
    static const std::vector<int16_t> frame = [] {
        std::vector<int16_t> f(kPixels);
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 25.0);
        const double c = kSide / 2.0;
        for (uint32_t r = 0; r < kSide; ++r) {
            for (uint32_t col = 0; col < kSide; ++col) {
                const double dx = col - c, dy = r - c;
                const double d2 = dx * dx + dy * dy;
                double v = d2 < 0.8 * c * c ? 40 + 60 * std::sin(col / 37.0) * std::cos(r / 53.0) : -1000;
                if (d2 < 0.05 * c * c)
                    v = 1200;
                v += noise(rng);
                f[uint64_t{r} * kSide + col] = static_cast<int16_t>(std::clamp(v, -1024.0, 3071.0));
            }
        }
        return f;
    }();
    return frame;
}

std::unique_ptr<DcmData> MakeDataset() {
    auto d = std::make_unique<DcmData>();
    d->m_rows = kSide;
    d->m_columns = kSide;
    d->m_photometric = PHOTOMETRIC_MONOCHROME2;
    d->m_framesLoaded = 1;
    PixelsOf(*d).StoredFrames().SetBlockSize(static_cast<int64_t>(kPixels * 2));
    PixelsOf(*d).StoredFrames().CopyBlocks(StoredFrame().data(), kPixels * 2, 0);
    PixelsOf(*d).SetDisplayWindow(static_cast<int32_t>(kCentre), static_cast<int32_t>(kWidth));
    return d;
}

// The same picture for DCMTK: top row first, signed 16 bits stored, no rescale.
std::unique_ptr<DicomImage> MakeDcmtkImage(DcmDataset& dataset) {
    auto putUS = [&](const DcmTagKey& key, Uint16 value) {
        auto* e = new DcmUnsignedShort(DcmTag(key, EVR_US));
        e->putUint16(value);
        dataset.insert(e, true);
    };
    putUS(DCM_Rows, kSide);
    putUS(DCM_Columns, kSide);
    putUS(DCM_SamplesPerPixel, 1);
    putUS(DCM_BitsAllocated, 16);
    putUS(DCM_BitsStored, 16);
    putUS(DCM_HighBit, 15);
    putUS(DCM_PixelRepresentation, 1);
    auto* photometric = new DcmCodeString(DcmTag(DCM_PhotometricInterpretation, EVR_CS));
    photometric->putString("MONOCHROME2");
    dataset.insert(photometric, true);

    const std::vector<int16_t>& stored = StoredFrame();
    std::vector<Uint16> topDown(kPixels);
    for (uint32_t y = 0; y < kSide; ++y)
        std::memcpy(&topDown[uint64_t{y} * kSide], &stored[uint64_t{kSide - 1 - y} * kSide], kSide * 2);
    auto* pixels = new DcmPixelData(DcmTag(DCM_PixelData, EVR_OW));
    pixels->putUint16Array(topDown.data(), static_cast<unsigned long>(kPixels));
    dataset.insert(pixels, true);

    auto image = std::make_unique<DicomImage>(&dataset, EXS_LittleEndianExplicit);
    if (image->getStatus() != EIS_Normal)
        return nullptr;
    image->setWindow(kCentre, kWidth);
    return image;
}

void BM_GaldricWindow(benchmark::State& state) {
    std::unique_ptr<DcmData> d = MakeDataset();
    for (auto _ : state) {
        BYTE* out = PixelsOf(*d).GetDisplayBuffer(1, 0, 0, 0, 0);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 3));
}

void BM_DcmtkWindow(benchmark::State& state) {
    DcmDataset dataset;
    std::unique_ptr<DicomImage> image = MakeDcmtkImage(dataset);
    if (!image) {
        state.SkipWithError("DCMTK could not make the image");
        return;
    }
    std::vector<Uint8> out(kPixels);
    for (auto _ : state) {
        const int ok = image->getOutputData(out.data(), out.size(), 8, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 3));
}

// Reads every 16-bit sample once and writes one byte per sample, sixteen at a time with the least work SSE2
// allows (a shift and a pack): what no window of these bytes can beat.
void BM_MemoryFloor(benchmark::State& state) {
    const std::vector<int16_t>& in = StoredFrame();
    std::vector<uint8_t> out(kPixels);
    for (auto _ : state) {
        const auto* src = reinterpret_cast<const __m128i*>(in.data());
        auto* dst = reinterpret_cast<__m128i*>(out.data());
        for (uint64_t i = 0; i < kPixels / 16; ++i) {
            const __m128i a = _mm_srai_epi16(_mm_loadu_si128(src + 2 * i), 4);
            const __m128i b = _mm_srai_epi16(_mm_loadu_si128(src + 2 * i + 1), 4);
            _mm_storeu_si128(dst + i, _mm_packus_epi16(a, b));
        }
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPixels * 3));
}

BENCHMARK(BM_GaldricWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DcmtkWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// How far DCMTK's picture lies from ours, pixel by pixel (ours is bottom row first).
void CompareOutputs() {
    std::unique_ptr<DcmData> d = MakeDataset();
    const BYTE* ours = PixelsOf(*d).GetDisplayBuffer(1, 0, 0, 0, 0);
    DcmDataset dataset;
    std::unique_ptr<DicomImage> image = MakeDcmtkImage(dataset);
    std::vector<Uint8> theirs(kPixels);
    if (!ours || !image || !image->getOutputData(theirs.data(), theirs.size(), 8, 0)) {
        std::printf("outputs not compared: a picture could not be made\n");
        return;
    }
    int maxDifference = 0;
    uint64_t differing = 0;
    for (uint32_t y = 0; y < kSide; ++y) {
        const BYTE* row = ours + uint64_t{kSide - 1 - y} * kSide;
        for (uint32_t x = 0; x < kSide; ++x) {
            const int diff = std::abs(int{row[x]} - int{theirs[uint64_t{y} * kSide + x]});
            maxDifference = std::max(maxDifference, diff);
            differing += diff != 0;
        }
    }
    std::printf("DCMTK against ours: largest difference %d grey levels, %.2f %% of the pixels differ\n",
                maxDifference, 100.0 * static_cast<double>(differing) / static_cast<double>(kPixels));
}

} // namespace

int main(int argc, char** argv) {
    bench::WithoutMonitorCorrection();
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    constexpr const char* kOurs = "BM_GaldricWindow/process_time";
    constexpr const char* kDcmtk = "BM_DcmtkWindow/process_time";
    constexpr const char* kFloor = "BM_MemoryFloor/process_time";
    std::printf("\n");
    reporter.PrintRatio("ours / DCMTK (goal: at most 1)", kOurs, kDcmtk);
    reporter.PrintRatio("ours / memory floor (goal: at most 3)", kOurs, kFloor);
    reporter.PrintPairRatios("ours / DCMTK", kOurs, kDcmtk);
    reporter.PrintPairRatios("ours / memory floor", kOurs, kFloor);
    CompareOutputs();
    benchmark::Shutdown();
    return 0;
}
