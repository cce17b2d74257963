#include "pixels/ZoomResampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "pixels/WindowKernels.h"
#include "platform/gdi/cubic_kernel.h"
#include "platform/gdi/vector_state.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define GALDRIC_RESAMPLE_SSE2 1
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

CCriticalSection gResamplerLock;

namespace {

// The four source pixels along an axis of `size` around the sample point's pixel i (i - 1 to i + 2), each
// held within the image: beyond its edge the image repeats its edge pixel.
inline void Neighbours(int64_t i, uint32_t size, uint64_t out[4]) {
    const int64_t last = int64_t{size} - 1;
    for (int64_t k = 0; k < 4; ++k)
        out[k] = static_cast<uint64_t>(std::clamp<int64_t>(i - 1 + k, 0, last));
}

template <class Sample> double Read(const BYTE* p) {
    Sample s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

// Toward zero, for the interpolated values of 16-bit samples at most (well within 64 bits).
inline double Truncate(double v) {
    return static_cast<double>(static_cast<int64_t>(v));
}

bool RangeSuitsFormat(SampleFormat format, const SampleRange& range) {
    int32_t lowest = 0;
    int32_t highest = 255;
    if (format == SampleFormat::U16) {
        highest = 65535;
    } else if (format == SampleFormat::S16) {
        lowest = -32768;
        highest = 32767;
    }
    return lowest <= range.minimum && range.minimum <= range.maximum && range.maximum <= highest;
}

// Sample is the stored type of one component: BYTE for byte components, else the 16-bit grey sample.
template <class Sample>
inline void SampleBicubicOf(const ConstImageView& source, const SampleRange& range, double sx, double sy,
                            BYTE* pixel) {
    const uint32_t width = source.Width();
    const uint32_t height = source.Height();
    sx = sx >= 0 ? std::min(sx, width - 1.0) : 0.0; // a NaN fails the test and becomes 0
    sy = sy >= 0 ? std::min(sy, height - 1.0) : 0.0;
    // Held at 0 .. 2^31, so the integer conversion is the floor.
    const auto ix = static_cast<int64_t>(sx);
    const auto iy = static_cast<int64_t>(sy);
    const double fx = sx - static_cast<double>(ix);
    const double fy = sy - static_cast<double>(iy);

    const uint32_t pixelSize = source.BytesPerPixel();
    uint64_t across[4];
    uint64_t down[4];
    Neighbours(ix, width, across);
    Neighbours(iy, height, down);

    const double lowest = range.minimum;
    const double highest = range.maximum;
    for (uint32_t c = 0; c < pixelSize; c += sizeof(Sample)) {
        double column[4];
        for (uint32_t r = 0; r < 4; ++r) {
            const BYTE* row = source.Bytes() + down[r] * source.StrideBytes() + c;
            column[r] = Truncate(wingdi::CubicInterpolate(
                fx, Read<Sample>(row + across[0] * pixelSize), Read<Sample>(row + across[1] * pixelSize),
                Read<Sample>(row + across[2] * pixelSize), Read<Sample>(row + across[3] * pixelSize)));
        }
        const double value =
            Truncate(wingdi::CubicInterpolate(fy, column[0], column[1], column[2], column[3]));
        const auto held = static_cast<Sample>(std::clamp(value, lowest, highest));
        std::memcpy(pixel + c, &held, sizeof held);
    }
}

template <class Sample>
void ResampleBox(const ConstImageView& source, const SampleRange& range, const TransformMatrix& inverse,
                 uint64_t firstX, uint64_t firstY, uint64_t width, uint64_t height, BYTE* out) {
    const uint64_t pixelSize = source.BytesPerPixel();
    for (uint64_t y = firstY; y < height; ++y) {
        BYTE* row = out + y * width * pixelSize;
        for (uint64_t x = firstX; x < width; ++x) {
            double sx = 0;
            double sy = 0;
            MatrixApply(inverse, static_cast<double>(x), static_cast<double>(y), sx, sy);
            SampleBicubicOf<Sample>(source, range, sx, sy, row + x * pixelSize);
        }
    }
}

// ---- Separable path: a matrix that scales and moves along each axis apart (every zoom by ResampleImage)
// maps output column x to the same source x on every row, and row y to the same source y. Each source row
// is then interpolated along x once, truncated, and the output rows are interpolated along y from four of
// those: the very sums and truncations of SampleBicubicOf, in the same order, done once instead of per
// pixel.

// Whether the inverse matrix keeps x and y apart: X depends on x only and Y on y only, and w is constant.
bool IsSeparable(const TransformMatrix& inverse) {
    const double* m = inverse.m;
    return m[1] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0;
}

// Where one output column (or row) samples the source along its axis, held as SampleBicubicOf holds it.
struct AxisSample {
    uint64_t at[4] = {}; // the four source pixels, the edge repeated beyond the image
    double t = 0;        // the fraction beyond the second
    bool inside = false; // the four follow one another (none repeats the edge)
};

AxisSample SampleOnAxis(double s, uint32_t size) {
    s = s >= 0 ? std::min(s, size - 1.0) : 0.0; // a NaN fails the test and becomes 0
    const auto i = static_cast<int64_t>(s);
    AxisSample a;
    a.t = s - static_cast<double>(i);
    a.inside = i >= 1 && i + 3 <= int64_t{size};
    Neighbours(i, size, a.at);
    return a;
}

#ifdef GALDRIC_RESAMPLE_SSE2
// Two doubles with the operators the cubic kernel uses, so each lane is computed exactly as a double is.
struct Double2 {
    __m128d v;
    Double2(double d) : v(_mm_set1_pd(d)) {}
    explicit Double2(__m128d x) : v(x) {}
};
inline Double2 operator+(Double2 a, Double2 b) {
    return Double2(_mm_add_pd(a.v, b.v));
}
inline Double2 operator-(Double2 a, Double2 b) {
    return Double2(_mm_sub_pd(a.v, b.v));
}
inline Double2 operator*(Double2 a, Double2 b) {
    return Double2(_mm_mul_pd(a.v, b.v));
}

// Four int32 values from memory as two pairs of doubles.
inline void LoadInts(const int32_t* p, Double2& lo, Double2& hi) {
    const __m128i i = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    lo = Double2(_mm_cvtepi32_pd(i));
    hi = Double2(_mm_cvtepi32_pd(_mm_shuffle_epi32(i, _MM_SHUFFLE(1, 0, 3, 2))));
}

// Truncated toward zero (every value is far within 32 bits) and held within [lowest, highest].
inline __m128i TruncateAndHold(Double2 v, __m128d lowest, __m128d highest) {
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v.v));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(whole, lowest), highest));
}
#endif

template <class Sample> inline Sample HeldSample(double value, double lowest, double highest) {
    return static_cast<Sample>(std::clamp(value, lowest, highest));
}

// One output row from the four truncated source rows around it: count values (components of pixels in
// a row), each interpolated along y at t, truncated and held.
template <class Sample>
void InterpolateColumns(const int32_t* const rows[4], double t, uint64_t count, double lowest, double highest,
                        Sample* out) {
    uint64_t i = 0;
#ifdef GALDRIC_RESAMPLE_SSE2
    const Double2 tv(t);
    const __m128d lo = _mm_set1_pd(lowest);
    const __m128d hi = _mm_set1_pd(highest);
    for (; i + 8 <= count; i += 8) {
        __m128i held[4];
        for (int half = 0; half < 2; ++half) {
            Double2 a0(0.0), a1(0.0), b0(0.0), b1(0.0), c0(0.0), c1(0.0), d0(0.0), d1(0.0);
            LoadInts(rows[0] + i + 4 * half, a0, a1);
            LoadInts(rows[1] + i + 4 * half, b0, b1);
            LoadInts(rows[2] + i + 4 * half, c0, c1);
            LoadInts(rows[3] + i + 4 * half, d0, d1);
            held[2 * half] = TruncateAndHold(wingdi::CubicInterpolate(tv, a0, b0, c0, d0), lo, hi);
            held[2 * half + 1] = TruncateAndHold(wingdi::CubicInterpolate(tv, a1, b1, c1, d1), lo, hi);
        }
        // Each pair of int32 sits in the low half of its register.
        const __m128i first = _mm_unpacklo_epi64(held[0], held[1]);
        const __m128i second = _mm_unpacklo_epi64(held[2], held[3]);
        if constexpr (std::is_same_v<Sample, BYTE>) {
            const __m128i words = _mm_packs_epi32(first, second);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
        } else if constexpr (std::is_same_v<Sample, int16_t>) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(first, second));
        } else {
            // 0 .. 65535 through the signed pack: moved down by 32768 and back.
            const __m128i bias32 = _mm_set1_epi32(32768);
            const __m128i packed =
                _mm_packs_epi32(_mm_sub_epi32(first, bias32), _mm_sub_epi32(second, bias32));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000))));
        }
    }
#endif
    for (; i < count; ++i) {
        const double v = Truncate(wingdi::CubicInterpolate(t, double(rows[0][i]), double(rows[1][i]),
                                                           double(rows[2][i]), double(rows[3][i])));
        out[i] = HeldSample<Sample>(v, lowest, highest);
    }
}

#ifdef GALDRIC_RESAMPLE_SSE2
// The four consecutive one-sample pixels at p and at q, as 32-bit lanes of one register each.
template <class Sample> inline void LoadFour(const BYTE* p, const BYTE* q, __m128i& a, __m128i& b) {
    __m128i words;
    if constexpr (sizeof(Sample) == 1) {
        int32_t x = 0;
        int32_t y = 0;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        words = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y)),
                                  _mm_setzero_si128());
    } else {
        words = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
    }
    if constexpr (std::is_same_v<Sample, int16_t>) {
        a = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
        b = _mm_srai_epi32(_mm_unpackhi_epi16(words, words), 16);
    } else {
        a = _mm_unpacklo_epi16(words, _mm_setzero_si128());
        b = _mm_unpackhi_epi16(words, _mm_setzero_si128());
    }
}

// Two output columns of one-sample pixels, both inside the source, at once.
template <class Sample>
inline void InterpolateTwoColumns(const BYTE* row, const AxisSample& first, const AxisSample& second,
                                  int32_t* out) {
    __m128i a;
    __m128i b;
    LoadFour<Sample>(row + first.at[0] * sizeof(Sample), row + second.at[0] * sizeof(Sample), a, b);
    const __m128i low = _mm_unpacklo_epi32(a, b);  // a0 b0 a1 b1
    const __m128i high = _mm_unpackhi_epi32(a, b); // a2 b2 a3 b3
    const Double2 value = wingdi::CubicInterpolate(
        Double2(_mm_set_pd(second.t, first.t)), Double2(_mm_cvtepi32_pd(low)),
        Double2(_mm_cvtepi32_pd(_mm_srli_si128(low, 8))), Double2(_mm_cvtepi32_pd(high)),
        Double2(_mm_cvtepi32_pd(_mm_srli_si128(high, 8))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(value.v));
}
#endif

#ifdef GALDRIC_RESAMPLE_SSE2
// One output column of four-byte pixels inside the source: the four components of each of the four pixels
// at p interpolated at t, two components a register, truncated.
inline void InterpolateFourComponents(const BYTE* p, double t, int32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = _mm_unpacklo_epi8(bytes, zero); // pixels 0 and 1 as words
    const __m128i second = _mm_unpackhi_epi8(bytes, zero);
    const __m128i pixel[4] = {_mm_unpacklo_epi16(first, zero), _mm_unpackhi_epi16(first, zero),
                              _mm_unpacklo_epi16(second, zero), _mm_unpackhi_epi16(second, zero)};
    const Double2 tv(t);
    for (int half = 0; half < 2; ++half) {
        Double2 v[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k)
            v[k] = Double2(_mm_cvtepi32_pd(half ? _mm_srli_si128(pixel[k], 8) : pixel[k]));
        const Double2 value = wingdi::CubicInterpolate(tv, v[0], v[1], v[2], v[3]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * half), _mm_cvttpd_epi32(value.v));
    }
}
#endif

#if defined(GALDRIC_RESAMPLE_SSE2) && defined(__x86_64__)
#define GALDRIC_RESAMPLE_AVX2 1
// The same loops VEX-encoded with four doubles a register, where the processor has AVX2: each lane still
// computes exactly what a double does (no fused multiply-add: the target does not include it).
GALDRIC_BEGIN_AVX2
namespace avx2 {

struct Double4 {
    __m256d v;
    Double4(double d) : v(_mm256_set1_pd(d)) {}
    explicit Double4(__m256d x) : v(x) {}
};
inline Double4 operator+(Double4 a, Double4 b) {
    return Double4(_mm256_add_pd(a.v, b.v));
}
inline Double4 operator-(Double4 a, Double4 b) {
    return Double4(_mm256_sub_pd(a.v, b.v));
}
inline Double4 operator*(Double4 a, Double4 b) {
    return Double4(_mm256_mul_pd(a.v, b.v));
}

// wingdi::CubicInterpolate word for word, instantiated here so that it is compiled for this target.
template <class T> inline T Cubic(T t, T p0, T p1, T p2, T p3) {
    const T t2 = t * t;
    const T t3 = t2 * t;
    return T(0.5) * (T(2) * p1 + (p2 - p0) * t + (T(2) * p0 - T(5) * p1 + T(4) * p2 - p3) * t2 +
                     (T(3) * p1 - p0 - T(3) * p2 + p3) * t3);
}

// Four int32 values from memory as doubles.
inline Double4 LoadInts(const int32_t* p) {
    return Double4(_mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
}

// As InterpolateColumns, eight values at a time as two registers of four.
template <class Sample>
void InterpolateColumns(const int32_t* const rows[4], double t, uint64_t count, double lowest, double highest,
                        Sample* out) {
    uint64_t i = 0;
    const Double4 tv(t);
    const __m256d lo = _mm256_set1_pd(lowest);
    const __m256d hi = _mm256_set1_pd(highest);
    for (; i + 8 <= count; i += 8) {
        __m128i held[2];
        for (int half = 0; half < 2; ++half) {
            const uint64_t at = i + 4 * half;
            const Double4 v = Cubic(tv, LoadInts(rows[0] + at), LoadInts(rows[1] + at),
                                    LoadInts(rows[2] + at), LoadInts(rows[3] + at));
            const __m256d whole = _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v.v));
            held[half] = _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(whole, lo), hi));
        }
        if constexpr (std::is_same_v<Sample, BYTE>) {
            const __m128i words = _mm_packs_epi32(held[0], held[1]);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
        } else if constexpr (std::is_same_v<Sample, int16_t>) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(held[0], held[1]));
        } else {
            const __m128i bias32 = _mm_set1_epi32(32768);
            const __m128i packed =
                _mm_packs_epi32(_mm_sub_epi32(held[0], bias32), _mm_sub_epi32(held[1], bias32));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_xor_si128(packed, _mm_set1_epi16(static_cast<short>(0x8000))));
        }
    }
    for (; i < count; ++i) {
        const double v = Truncate(
            Cubic(t, double(rows[0][i]), double(rows[1][i]), double(rows[2][i]), double(rows[3][i])));
        out[i] = HeldSample<Sample>(v, lowest, highest);
    }
}

// Source row r of four-byte pixels interpolated along x, each output pixel's four components one register.
void InterpolateRowOfFourBytes(const ConstImageView& source, uint64_t r, const AxisSample* columns,
                               uint64_t count, int32_t* out) {
    const BYTE* row = source.Bytes() + r * source.StrideBytes();
    for (uint64_t x = 0; x < count; ++x, out += 4) {
        const AxisSample& a = columns[x];
        Double4 v[4] = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k) {
            int32_t bytes = 0;
            std::memcpy(&bytes, row + a.at[k] * 4, 4);
            v[k] = Double4(_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes))));
        }
        const Double4 value = Cubic(Double4(a.t), v[0], v[1], v[2], v[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_cvttpd_epi32(value.v));
    }
}

} // namespace avx2
GALDRIC_END_AVX2
#endif

// Source row r interpolated along x for every output column of the box, truncated.
template <class Sample>
void InterpolateRow(const ConstImageView& source, uint64_t r, const AxisSample* columns, uint64_t count,
                    int32_t* out) {
    const uint32_t components = source.SamplesPerPixel();
    const uint64_t pixelSize = source.BytesPerPixel();
    const BYTE* row = source.Bytes() + r * source.StrideBytes();
    for (uint64_t x = 0; x < count; ++x, out += components) {
#ifdef GALDRIC_RESAMPLE_SSE2
        if (components == 1 && x + 2 <= count && columns[x].inside && columns[x + 1].inside) {
            InterpolateTwoColumns<Sample>(row, columns[x], columns[x + 1], out);
            ++x;
            ++out;
            continue;
        }
#endif
        const AxisSample& a = columns[x];
#ifdef GALDRIC_RESAMPLE_SSE2
        if (std::is_same_v<Sample, BYTE> && components == 4 && a.inside) {
            InterpolateFourComponents(row + a.at[0] * pixelSize, a.t, out);
            continue;
        }
#endif
        for (uint32_t c = 0; c < components; ++c) {
            const BYTE* p = row + c * sizeof(Sample);
            out[c] = static_cast<int32_t>(static_cast<int64_t>(wingdi::CubicInterpolate(
                a.t, Read<Sample>(p + a.at[0] * pixelSize), Read<Sample>(p + a.at[1] * pixelSize),
                Read<Sample>(p + a.at[2] * pixelSize), Read<Sample>(p + a.at[3] * pixelSize))));
        }
    }
}

template <class Sample>
bool ResampleSeparable(const ConstImageView& source, const SampleRange& range, const TransformMatrix& inverse,
                       uint64_t firstX, uint64_t firstY, uint64_t width, uint64_t height, BYTE* out) {
    const uint64_t columns = width - firstX;
    const uint32_t components = source.SamplesPerPixel();
    const uint64_t count = columns * components; // below 2^34
    std::unique_ptr<AxisSample[]> across(new (std::nothrow) AxisSample[columns]);
    // Four truncated source rows, each kept in the slot of its number modulo 4 while output rows need it.
    std::unique_ptr<int32_t[]> rows(new (std::nothrow) int32_t[4 * count]);
    if (!across || !rows)
        return false;
    for (uint64_t x = 0; x < columns; ++x) {
        double sx = 0;
        double unused = 0;
        MatrixApply(inverse, static_cast<double>(firstX + x), 0.0, sx, unused);
        across[x] = SampleOnAxis(sx, source.Width());
    }
    int64_t held[4] = {-1, -1, -1, -1};
#ifdef GALDRIC_RESAMPLE_AVX2
    const bool avx2Loops = wingdi::UseAvx2Kernels();
#endif
    const double lowest = range.minimum;
    const double highest = range.maximum;
    const uint64_t rowBytes = width * source.BytesPerPixel();
    for (uint64_t y = firstY; y < height; ++y) {
        double unused = 0;
        double sy = 0;
        MatrixApply(inverse, 0.0, static_cast<double>(y), unused, sy);
        const AxisSample down = SampleOnAxis(sy, source.Height());
        auto* target = reinterpret_cast<Sample*>(out + y * rowBytes + firstX * source.BytesPerPixel());
        // Four consecutive rows, or near an edge rows repeated: either way distinct rows have distinct slots.
        const int32_t* four[4];
        for (uint64_t k = 0; k < 4; ++k) {
            const uint64_t r = down.at[k];
            int32_t* slot = rows.get() + (r & 3) * count;
            if (held[r & 3] != static_cast<int64_t>(r)) {
#ifdef GALDRIC_RESAMPLE_AVX2
                if (avx2Loops && std::is_same_v<Sample, BYTE> && components == 4)
                    avx2::InterpolateRowOfFourBytes(source, r, across.get(), columns, slot);
                else
#endif
                    InterpolateRow<Sample>(source, r, across.get(), columns, slot);
                held[r & 3] = static_cast<int64_t>(r);
            }
            four[k] = slot;
        }
#ifdef GALDRIC_RESAMPLE_AVX2
        if (avx2Loops) {
            avx2::InterpolateColumns<Sample>(four, down.t, count, lowest, highest, target);
            continue;
        }
#endif
        InterpolateColumns<Sample>(four, down.t, count, lowest, highest, target);
    }
    return true;
}

// The box through the row-by-row path when the matrix allows it, else pixel by pixel; false when the
// row-by-row path cannot have its work rows.
template <class Sample>
bool ResampleBoxOf(const ConstImageView& source, const SampleRange& range, const TransformMatrix& inverse,
                   uint64_t firstX, uint64_t firstY, uint64_t width, uint64_t height, BYTE* out) {
    if (IsSeparable(inverse))
        return ResampleSeparable<Sample>(source, range, inverse, firstX, firstY, width, height, out);
    ResampleBox<Sample>(source, range, inverse, firstX, firstY, width, height, out);
    return true;
}

// Room for `count` bytes, or null; nothing here throws.
std::unique_ptr<BYTE[]> Allocate(uint64_t count) {
    if (count > static_cast<uint64_t>(PTRDIFF_MAX))
        return nullptr;
    return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[count]);
}

} // namespace

void SampleBicubic(const ConstImageView& source, const SampleRange& range, double sx, double sy,
                   BYTE* pixel) {
    switch (source.Format()) {
    case SampleFormat::U8:
        SampleBicubicOf<BYTE>(source, range, sx, sy, pixel);
        break;
    case SampleFormat::U16:
        SampleBicubicOf<uint16_t>(source, range, sx, sy, pixel);
        break;
    case SampleFormat::S16:
        SampleBicubicOf<int16_t>(source, range, sx, sy, pixel);
        break;
    }
}

std::unique_ptr<BYTE[]> ResampleWithMatrix(const ConstImageView& source, const SampleRange& range,
                                           const TransformMatrix& matrix, int& outWidth, int& outHeight) {
    if (!source.IsValid() || !RangeSuitsFormat(source.Format(), range))
        return nullptr;
    wingdi::ClearUpperVectorState(); // the baseline loops below are of the SSE2 encoding
    TransformMatrix inverse = matrix;
    MatrixInvert(inverse); // a singular matrix stays as it is

    const double width = source.Width();
    const double height = source.Height();
    const double cornerX[4] = {0, width, 0, width};
    const double cornerY[4] = {0, 0, height, height};
    double mappedX[4];
    double mappedY[4];
    bool finite = true;
    for (int i = 0; i < 4; ++i) {
        MatrixApply(matrix, cornerX[i], cornerY[i], mappedX[i], mappedY[i]);
        finite = finite && std::isfinite(mappedX[i]) && std::isfinite(mappedY[i]);
    }
    double x0 = 0;
    double y0 = 0;
    double x1 = width;
    double y1 = height;
    if (finite) {
        x0 = std::floor(*std::min_element(mappedX, mappedX + 4));
        x1 = std::ceil(*std::max_element(mappedX, mappedX + 4));
        y0 = std::floor(*std::min_element(mappedY, mappedY + 4));
        y1 = std::ceil(*std::max_element(mappedY, mappedY + 4));
        if (x1 == x0)
            x1 = x0 + 1;
        if (y1 == y0)
            y1 = y0 + 1;
    }
    if (!(x1 >= 1 && y1 >= 1 && x1 <= INT_MAX && y1 <= INT_MAX))
        return nullptr;

    // The box starts left of or above the origin only for a matrix that moves the image there; such pixels
    // have no place in the output and are left out.
    const auto outW = static_cast<uint64_t>(x1);
    const auto outH = static_cast<uint64_t>(y1);
    const uint64_t firstX = x0 > 0 ? static_cast<uint64_t>(x0) : 0;
    const uint64_t firstY = y0 > 0 ? static_cast<uint64_t>(y0) : 0;
    uint64_t byteCount = 0; // outW x outH is below 2^62; the pixel size can carry it past 2^64
    if (__builtin_mul_overflow(outW * outH, uint64_t{source.BytesPerPixel()}, &byteCount))
        return nullptr;
    std::unique_ptr<BYTE[]> out = Allocate(byteCount);
    if (!out)
        return nullptr;
    // White where the box leaves pixels out: the rows above it and the start of the rows it covers.
    const uint64_t rowBytes = outW * source.BytesPerPixel();
    std::memset(out.get(), 255, firstY * rowBytes);
    if (firstX > 0)
        for (uint64_t y = firstY; y < outH; ++y)
            std::memset(out.get() + y * rowBytes, 255, firstX * source.BytesPerPixel());

    bool done = false;
    switch (source.Format()) {
    case SampleFormat::U8:
        done = ResampleBoxOf<BYTE>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    case SampleFormat::U16:
        done = ResampleBoxOf<uint16_t>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    case SampleFormat::S16:
        done = ResampleBoxOf<int16_t>(source, range, inverse, firstX, firstY, outW, outH, out.get());
        break;
    }
    if (!done)
        return nullptr;
    outWidth = static_cast<int>(outW);
    outHeight = static_cast<int>(outH);
    return out;
}

std::unique_ptr<BYTE[]> ResampleImage(int pixelType, const BYTE* source, int width, int height,
                                      int* targetWidth, int* targetHeight, BOOL signedValues) {
    if (!source)
        return nullptr;
    CSingleLock lock(&gResamplerLock, TRUE);
    if (!targetWidth || !targetHeight || pixelType < 1 || pixelType > 16 || width <= 0 || height <= 0 ||
        *targetWidth <= 0 || *targetHeight <= 0)
        return nullptr;

    SampleFormat format = SampleFormat::U8;
    const uint32_t samplesPerPixel = pixelType < 8 ? static_cast<uint32_t>(pixelType) : 1;
    uint32_t pixelSize = samplesPerPixel;
    SampleRange range; // bytes: 0 .. 255
    if (pixelType > 8) {
        pixelSize = 2;
        const int bits = pixelType;
        if (signedValues) {
            format = SampleFormat::S16;
            range.maximum = static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(bits - 1)));
            range.minimum = -range.maximum;
        } else {
            format = SampleFormat::U16;
            range.minimum = 0;
            range.maximum = static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(bits)));
        }
    }

    const uint64_t rowBytes = static_cast<uint64_t>(width) * pixelSize;
    uint64_t byteCount = 0;
    if (__builtin_mul_overflow(rowBytes, static_cast<uint64_t>(height), &byteCount))
        return nullptr;
    if (*targetWidth == width && *targetHeight == height) {
        std::unique_ptr<BYTE[]> copy = Allocate(byteCount);
        if (copy)
            std::memcpy(copy.get(), source, byteCount);
        return copy;
    }
    // 16-bit samples are read in place; a caller's block at an odd address is copied to one that is not.
    std::unique_ptr<BYTE[]> aligned;
    const BYTE* bytes = source;
    if (pixelSize == 2 && reinterpret_cast<std::uintptr_t>(source) % 2 != 0) {
        aligned = Allocate(byteCount);
        if (!aligned)
            return nullptr;
        std::memcpy(aligned.get(), source, byteCount);
        bytes = aligned.get();
    }
    const ConstImageView view = ConstImageView::Make(
        format, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        uint64_t{static_cast<uint32_t>(width)} * samplesPerPixel, bytes, byteCount, samplesPerPixel);
    if (!view.IsValid())
        return nullptr;
    const TransformMatrix matrix = MakeScaleMatrix(0, 0, width, height, 0, 0, *targetWidth, *targetHeight);
    return ResampleWithMatrix(view, range, matrix, *targetWidth, *targetHeight);
}
