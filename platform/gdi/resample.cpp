#include "platform/gdi/detail/resample.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/cubic_kernel.h"
#include "platform/gdi/detail/bands.h"
#include "platform/gdi/vector_state.h"

namespace wingdi {

Taps MakeTaps(Kernel kernel, bool prefilter, double start, double length, int outCount, bool mirror, int lo,
              int hi) {
    // Samples further than this beyond the image are left out rather than folded onto its edge, so a
    // source span far larger than the image costs no more than the image.
    constexpr std::int64_t kMargin = 64;
    Taps taps;
    const auto n = static_cast<std::size_t>(std::max(outCount, 0));
    taps.first.resize(n);
    taps.count.resize(n);
    const double scale = outCount > 0 ? length / outCount : 1;
    const double widen = prefilter && scale > 1 ? scale : 1;
    double support = 0;
    switch (kernel) {
    case Kernel::Nearest:
        break;
    case Kernel::Area:
        support = std::max(scale, 1.0) / 2 + 1;
        break;
    case Kernel::Bilinear:
        support = widen;
        break;
    case Kernel::Bicubic:
        support = 2 * widen;
        break;
    }
    const double window = static_cast<double>(hi - lo) + 2;
    taps.maxCount =
        kernel == Kernel::Nearest ? 1 : static_cast<int>(std::min(std::ceil(2 * support) + 2, window));
    taps.weights.assign(n * static_cast<std::size_t>(taps.maxCount), 0.0f);
    taps.lowest = hi - 1;
    taps.highest = lo;

    const auto index = [](double v) { return static_cast<std::int64_t>(std::clamp(v, -9e15, 9e15)); };
    std::vector<double> folded(static_cast<std::size_t>(taps.maxCount));
    for (std::size_t i = 0; i < n; ++i) {
        const double position = (static_cast<double>(i) + 0.5) * scale;
        const double centre = mirror ? start + length - position : start + position;
        // The source pixels the kernel reaches: [kFirst, kEnd).
        std::int64_t kFirst, kEnd;
        if (kernel == Kernel::Nearest) {
            kFirst = index(std::floor(centre));
            kEnd = kFirst + 1;
        } else if (kernel == Kernel::Area) {
            kFirst = index(std::floor(centre - scale / 2));
            kEnd = index(std::ceil(centre + scale / 2));
        } else {
            kFirst = index(std::floor(centre - 0.5 - support)) + 1;
            kEnd = index(std::ceil(centre - 0.5 + support));
        }
        kFirst = std::max(kFirst, std::int64_t{lo} - kMargin);
        kEnd = std::min(kEnd, std::int64_t{hi} + kMargin);
        // Sources beyond the image repeat its edge: their weights fold onto the edge pixels.
        const int begin = static_cast<int>(std::clamp<std::int64_t>(kFirst, lo, hi - 1));
        std::fill(folded.begin(), folded.end(), 0.0);
        double sum = 0;
        int span = 1;
        for (std::int64_t k = kFirst; k < kEnd; ++k) {
            double w;
            if (kernel == Kernel::Nearest) {
                w = 1;
            } else if (kernel == Kernel::Area) {
                const double a = centre - scale / 2, b = centre + scale / 2;
                w = std::max(0.0, std::min<double>(b, static_cast<double>(k + 1)) -
                                      std::max<double>(a, static_cast<double>(k)));
            } else {
                const double d = (static_cast<double>(k) + 0.5 - centre) / widen;
                w = kernel == Kernel::Bilinear ? std::max(0.0, 1 - std::fabs(d)) : CubicWeight(d);
            }
            const int at = static_cast<int>(std::clamp<std::int64_t>(k, lo, hi - 1)) - begin;
            if (w == 0 || at >= taps.maxCount)
                continue;
            folded[static_cast<std::size_t>(at)] += w;
            sum += w;
            span = std::max(span, at + 1);
        }
        float* out = &taps.weights[i * static_cast<std::size_t>(taps.maxCount)];
        if (sum <= 0) { // nothing reached (or the lobes cancel out): the nearest pixel
            taps.first[i] = static_cast<int>(std::clamp<std::int64_t>(index(std::floor(centre)), lo, hi - 1));
            taps.count[i] = 1;
            out[0] = 1;
        } else {
            taps.first[i] = begin;
            taps.count[i] = span;
            for (int k = 0; k < span; ++k)
                out[k] = static_cast<float>(folded[static_cast<std::size_t>(k)] / sum);
        }
        if (taps.count[i] != 1)
            taps.single = false;
        taps.lowest = std::min(taps.lowest, taps.first[i]);
        taps.highest = std::max(taps.highest, taps.first[i] + taps.count[i] - 1);
    }
    return taps;
}

void Resample(const Taps& cols, const Taps& rows, const std::function<void(int, std::uint32_t*)>& readRow,
              const std::function<void(int, const std::uint32_t*)>& writeRow) {
    const std::size_t outWidth = cols.first.size();
    if (outWidth == 0 || rows.first.empty())
        return;
    ClearUpperVectorState();
    const int base = cols.lowest;
    const std::size_t sourceWidth = static_cast<std::size_t>(cols.highest - cols.lowest + 1);
    std::map<int, std::vector<std::uint32_t>> cache;
    auto row = [&](int y) -> const std::vector<std::uint32_t>& {
        auto it = cache.find(y);
        if (it == cache.end()) {
            std::vector<std::uint32_t> data(sourceWidth);
            readRow(y, data.data());
            it = cache.emplace(y, std::move(data)).first;
        }
        return it->second;
    };
    std::vector<std::uint32_t> out(outWidth);
    std::vector<float> vertical(sourceWidth * 4);
    for (std::size_t i = 0; i < rows.first.size(); ++i) {
        const int firstRow = rows.first[i];
        const int rowCount = rows.count[i];
        // Keep only the rows this output row needs, plus what the next ones are likely to need.
        if (cache.size() > static_cast<std::size_t>(2 * rows.maxCount + 2))
            for (auto it = cache.begin(); it != cache.end();)
                it = (it->first < firstRow - rows.maxCount || it->first > firstRow + 2 * rows.maxCount)
                         ? cache.erase(it)
                         : std::next(it);
        if (cols.single && rows.single) {
            const std::vector<std::uint32_t>& source = row(firstRow);
            for (std::size_t x = 0; x < outWidth; ++x)
                out[x] = source[static_cast<std::size_t>(cols.first[x] - base)];
            writeRow(static_cast<int>(i), out.data());
            continue;
        }
        std::fill(vertical.begin(), vertical.end(), 0.0f);
        const float* rowWeights = &rows.weights[i * static_cast<std::size_t>(rows.maxCount)];
        for (int k = 0; k < rowCount; ++k) {
            const float weight = rowWeights[k];
            if (weight == 0)
                continue;
            const std::vector<std::uint32_t>& source = row(firstRow + k);
            for (std::size_t x = 0; x < sourceWidth; ++x) {
                const std::uint32_t p = source[x];
                const float alpha = static_cast<float>(p >> 24) * weight;
                float* v = &vertical[4 * x];
                v[0] += alpha;
                v[1] += alpha * static_cast<float>((p >> 16) & 0xFF);
                v[2] += alpha * static_cast<float>((p >> 8) & 0xFF);
                v[3] += alpha * static_cast<float>(p & 0xFF);
            }
        }
        for (std::size_t x = 0; x < outWidth; ++x) {
            const float* colWeights = &cols.weights[x * static_cast<std::size_t>(cols.maxCount)];
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < cols.count[x]; ++k) {
                const float weight = colWeights[k];
                const float* v = &vertical[4 * static_cast<std::size_t>(cols.first[x] - base + k)];
                for (int c = 0; c < 4; ++c)
                    sum[c] += weight * v[c];
            }
            // Rounded half away from zero as lround does; adding one half in double is exact for a float,
            // and far cheaper than the library call in this innermost loop.
            auto channel = [](float value) -> std::uint32_t {
                if (!(value > 0))
                    return 0;
                if (value >= 255)
                    return 255;
                return static_cast<std::uint32_t>(static_cast<double>(value) + 0.5);
            };
            const std::uint32_t alpha = channel(sum[0]);
            if (sum[0] <= 0) {
                out[x] = 0;
                continue;
            }
            out[x] = (alpha << 24) | (channel(sum[1] / sum[0]) << 16) | (channel(sum[2] / sum[0]) << 8) |
                     channel(sum[3] / sum[0]);
        }
        writeRow(static_cast<int>(i), out.data());
    }
}

namespace {

// One pixel's blue, green and red (and an unused lane), in the order of their bytes in memory, as one
// vector: every tap is then one multiply and one add for all three channels, each lane computing exactly
// what a scalar float would.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using Byte4 = std::uint8_t __attribute__((vector_size(4)));
// Eight grey pixels' sums, and their levels: only ever held in variables, never passed, so the baseline
// build does them as two halves and the AVX2 build as one register.
using F32x8 = float __attribute__((vector_size(32)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));
using U32x8 = std::uint32_t __attribute__((vector_size(32)));

namespace baseline {
#include "platform/gdi/detail/resample_kernels.inc"
} // namespace baseline

#if defined(__x86_64__)
// The same loops VEX-encoded: they pay no penalty when the C library's wide routines have left the upper
// halves of the vector registers in use, and the grey sums take eight pixels a register.
GALDRIC_BEGIN_AVX2
namespace avx2 {
#define GALDRIC_GATHER_AVX2
#include "platform/gdi/detail/resample_kernels.inc"
#undef GALDRIC_GATHER_AVX2
} // namespace avx2
GALDRIC_END_AVX2
#endif

std::atomic<bool> gBaselineOnly{false};

template <class Pixel, class Raw>
void ResampleRowsOnThisMachine(const Taps& cols, const Taps& rows,
                               const std::function<void(int, Raw*)>& readRow,
                               const std::function<void(int, const std::uint32_t*)>& writeRow) {
    if (cols.first.empty() || rows.first.empty())
        return;
#if defined(__x86_64__)
    const bool avx2 = UseAvx2Kernels();
#endif
    // A band's first rows take source rows its neighbour also reads: bands of fewer rows than this would
    // spend more on those than the threads bring.
    constexpr int kRowsPerBand = 64;
    const int outRows = static_cast<int>(std::min<std::size_t>(rows.first.size(), INT32_MAX));
    ForEachBand(outRows, kRowsPerBand, [&](int first, int end) {
        const auto from = static_cast<std::size_t>(first), to = static_cast<std::size_t>(end);
#if defined(__x86_64__)
        if (avx2)
            return avx2::ResampleRows<Pixel, Raw>(cols, rows, from, to, readRow, writeRow);
#endif
        ClearUpperVectorState();
        baseline::ResampleRows<Pixel, Raw>(cols, rows, from, to, readRow, writeRow);
    });
}

} // namespace

void ResampleOpaque(const Taps& cols, const Taps& rows,
                    const std::function<void(int, std::uint32_t*)>& readRow,
                    const std::function<void(int, const std::uint32_t*)>& writeRow) {
    ResampleRowsOnThisMachine<Float4, std::uint32_t>(cols, rows, readRow, writeRow);
}

void ResampleOpaqueGrey(const Taps& cols, const Taps& rows,
                        const std::function<void(int, std::uint8_t*)>& readRow,
                        const std::function<void(int, const std::uint32_t*)>& writeRow) {
    ResampleRowsOnThisMachine<float, std::uint8_t>(cols, rows, readRow, writeRow);
}

bool UseAvx2Kernels() {
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available && !gBaselineOnly.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void UseBaselineKernelsOnly(bool on) {
    gBaselineOnly.store(on, std::memory_order_relaxed);
}

} // namespace wingdi
