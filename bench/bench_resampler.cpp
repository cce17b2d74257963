// The zoom resampler on a 2048 x 2048 8-bit image, reduced to 1024 x 1024 and enlarged to 4096 x 4096, as
// the print and loupe code asks of it, against Qt's smooth scaling of the same image to the same sizes in
// the same run. Each run reports the time per megapixel of output ("per_MP"); the ratios printed at the end
// are medians of ours over Qt's (below 1: faster). Run with --benchmark_repetitions=N and
// --benchmark_enable_random_interleaving=true, so load drift cannot favour one side.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "pixels/ZoomResampler.h"

namespace {

constexpr int kSide = 2048;

// A smooth picture with noise, so every neighbourhood differs.
const std::vector<BYTE>& Source() {
    static const std::vector<BYTE> image = [] {
        std::vector<BYTE> pixels(size_t{kSide} * kSide);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const double v = 128 + 90 * std::sin(x / 41.0) * std::cos(y / 67.0) + noise(rng);
                pixels[size_t(y) * kSide + x] =
                    static_cast<BYTE>(std::lround(std::fmin(255, std::fmax(0, v))));
            }
        }
        return pixels;
    }();
    return image;
}

void PerMegapixel(benchmark::State& state, int target) {
    const double megapixels = double(target) * target / 1e6;
    state.counters["per_MP"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

void BM_Resample8Bit(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    const std::vector<BYTE>& source = Source();
    for (auto _ : state) {
        int width = target;
        int height = target;
        auto out = ResampleImage(8, source.data(), kSide, kSide, &width, &height, FALSE);
        if (!out) {
            state.SkipWithError("ResampleImage failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    PerMegapixel(state, target);
}

// The reference: Qt's smooth scaling of the same 8-bit grey picture (its rows copied into the image once).
void BM_QtSmooth8Bit(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    QImage image(kSide, kSide, QImage::Format_Grayscale8);
    for (int y = 0; y < kSide; ++y)
        std::memcpy(image.scanLine(y), Source().data() + size_t(y) * kSide, kSide);
    for (auto _ : state) {
        QImage out = image.scaled(target, target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (out.isNull()) {
            state.SkipWithError("QImage::scaled failed");
            break;
        }
        benchmark::DoNotOptimize(out.constBits());
    }
    PerMegapixel(state, target);
}

BENCHMARK(BM_Resample8Bit)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtSmooth8Bit)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    benchmark::Shutdown();
    for (const char* size : {"1024", "4096"})
        reporter.PrintRatio(std::string("2048 -> ") + size + ": ours / Qt smooth",
                            std::string("BM_Resample8Bit/") + size + "/real_time",
                            std::string("BM_QtSmooth8Bit/") + size + "/real_time");
    return 0;
}
