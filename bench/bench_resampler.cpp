// The zoom resampler on a 2048 x 2048 8-bit image, reduced to 1024 x 1024 and enlarged to 4096 x 4096, as
// the print and loupe code asks of it. Each run reports the time per megapixel of output ("per_MP").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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
    const double megapixels = double(target) * target / 1e6;
    state.counters["per_MP"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

BENCHMARK(BM_Resample8Bit)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
