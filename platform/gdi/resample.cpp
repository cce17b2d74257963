#include "platform/gdi/detail/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/cubic_kernel.h"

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

inline Float4 Splat(float v) {
    return Float4{v, v, v, v};
}

// The channels to 0..255, each rounded half away from zero as Resample rounds: the fraction is taken
// exactly (a float below 2^23 less its truncation), so no sum lands on the wrong side of a half.
inline Int4 Levels(Float4 c) {
    const Float4 zero = Splat(0), top = Splat(255);
    c = c > zero ? c : zero;
    c = c < top ? c : top;
    const Int4 whole = __builtin_convertvector(c, Int4);
    // A comparison gives -1 where true.
    return whole - (c - __builtin_convertvector(whole, Float4) >= Splat(0.5f));
}

// A row of sums as opaque pixels.
void PackRow(const Float4* in, std::size_t width, std::uint32_t* out) {
    std::size_t x = 0;
#if defined(__SSE2__)
    // Four pixels at once: their levels narrowed to bytes with saturation, which the clamp makes exact.
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4) {
        const __m128i low = _mm_packs_epi32(__m128i(Levels(in[x])), __m128i(Levels(in[x + 1])));
        const __m128i high = _mm_packs_epi32(__m128i(Levels(in[x + 2])), __m128i(Levels(in[x + 3])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
#endif
    for (; x < width; ++x) {
        const Byte4 bytes = __builtin_convertvector(Levels(in[x]), Byte4);
        std::memcpy(&out[x], &bytes, sizeof out[x]);
        out[x] |= 0xFF000000u;
    }
}

// Rows summed with their weights, tap after tap, for a count known when compiled: the weights stay in
// registers and each pixel's sum in one.
template <std::size_t N>
void SumRows(const Float4* const* rows, const float* weights, std::size_t width, Float4* out) {
    Float4 w[N];
    for (std::size_t k = 0; k < N; ++k)
        w[k] = Splat(weights[k]);
    for (std::size_t x = 0; x < width; ++x) {
        Float4 sum = w[0] * rows[0][x];
        for (std::size_t k = 1; k < N; ++k)
            sum += w[k] * rows[k][x];
        out[x] = sum;
    }
}

void SumRows(const Float4* const* rows, const float* weights, std::size_t count, std::size_t width,
             Float4* out) {
    switch (count) {
    case 2:
        return SumRows<2>(rows, weights, width, out);
    case 3:
        return SumRows<3>(rows, weights, width, out);
    case 4:
        return SumRows<4>(rows, weights, width, out);
    case 5:
        return SumRows<5>(rows, weights, width, out);
    case 6:
        return SumRows<6>(rows, weights, width, out);
    default:
        for (std::size_t x = 0; x < width; ++x) {
            Float4 sum = weights[0] * rows[0][x];
            for (std::size_t k = 1; k < count; ++k)
                sum += weights[k] * rows[k][x];
            out[x] = sum;
        }
    }
}

} // namespace

void ResampleOpaque(const Taps& cols, const Taps& rows,
                    const std::function<void(int, std::uint32_t*)>& readRow,
                    const std::function<void(int, const std::uint32_t*)>& writeRow) {
    const std::size_t outWidth = cols.first.size();
    if (outWidth == 0 || rows.first.empty())
        return;
    const int base = cols.lowest;
    const std::size_t sourceWidth = static_cast<std::size_t>(cols.highest - cols.lowest + 1);
    // The pass along the rows takes a pixel's taps one by one; the pass down the columns runs over whole
    // rows. So the rows pass goes where there are fewer rows: on the source rows first when the picture
    // grows downwards, on the output rows last otherwise.
    const bool acrossFirst = rows.highest - rows.lowest + 1 < static_cast<int>(rows.first.size());
    const std::size_t ringWidth = acrossFirst ? outWidth : sourceWidth;

    std::vector<std::uint32_t> raw(sourceWidth);
    auto convert = [&](int y, Float4* to) {
        readRow(y, raw.data());
        for (std::size_t x = 0; x < sourceWidth; ++x) {
            const std::uint32_t p = raw[x];
            to[x] = Float4{static_cast<float>(p & 0xFF), static_cast<float>((p >> 8) & 0xFF),
                           static_cast<float>((p >> 16) & 0xFF), 0.0f};
        }
    };
    // Along a row of source width into a row of output width, each output pixel from its own taps.
    auto across = [&](const Float4* from, Float4* to) {
        for (std::size_t x = 0; x < outWidth; ++x) {
            const float* weights = &cols.weights[x * static_cast<std::size_t>(cols.maxCount)];
            const Float4* c = &from[static_cast<std::size_t>(cols.first[x] - base)];
            Float4 sum = weights[0] * c[0];
            for (int k = 1; k < cols.count[x]; ++k)
                sum += weights[k] * c[k];
            to[x] = sum;
        }
    };
    // Rows after their first pass, in a ring that holds every row one output row takes; those rows move
    // one way as the output rows do, so each is made about once.
    const std::size_t ringSize = static_cast<std::size_t>(rows.maxCount) + 1;
    std::vector<Float4> ring(ringSize * ringWidth);
    std::vector<int> ringRow(ringSize, INT32_MIN);
    std::vector<Float4> converted(acrossFirst ? sourceWidth : 0);
    auto ringAt = [&](int y) -> const Float4* {
        const std::size_t slot = static_cast<std::size_t>(y - rows.lowest) % ringSize;
        Float4* data = &ring[slot * ringWidth];
        if (ringRow[slot] != y) {
            if (acrossFirst) {
                convert(y, converted.data());
                across(converted.data(), data);
            } else {
                convert(y, data);
            }
            ringRow[slot] = y;
        }
        return data;
    };

    std::vector<Float4> down(ringWidth);
    std::vector<const Float4*> taps;
    std::vector<float> weights;
    std::vector<Float4> along(acrossFirst ? 0 : outWidth);
    std::vector<std::uint32_t> out(outWidth);
    for (std::size_t i = 0; i < rows.first.size(); ++i) {
        const int firstRow = rows.first[i];
        const int rowCount = rows.count[i];
        const float* rowWeights = &rows.weights[i * static_cast<std::size_t>(rows.maxCount)];
        const Float4* column = ringAt(firstRow);
        if (rowCount > 1) {
            // The taps in order, each pixel summed in a register: the same sums as tap after tap over
            // the whole row, with one store a pixel.
            taps.clear();
            weights.clear();
            for (int k = 0; k < rowCount; ++k)
                if (k == 0 || rowWeights[k] != 0) {
                    taps.push_back(ringAt(firstRow + k));
                    weights.push_back(rowWeights[k]);
                }
            SumRows(taps.data(), weights.data(), taps.size(), ringWidth, down.data());
            column = down.data();
        }
        const Float4* result = column;
        if (!acrossFirst) {
            across(column, along.data());
            result = along.data();
        }
        PackRow(result, outWidth, out.data());
        writeRow(static_cast<int>(i), out.data());
    }
}

} // namespace wingdi
