// The window kernels. One template serves every kernel: the output sample type, inversion,
// the shutter and the source of the input value are compile-time flags, chosen once per call by
// RunWindowKernel. Padded and unpadded output differ only in the output view's stride.
#include "pixels/WindowKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <type_traits>
#include <vector>

#include "dicomlib/CFrameBufferList.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define GALDRIC_WINDOW_SSE2 1
#endif

namespace {

enum class Input { Plain, Subtraction, Shifted };

struct Params {
    int64_t lower = 0;
    int64_t upper = 0;
    int64_t slope = 0;
    // (M + 1) x 1024: any distance from lower at least this large gives M whatever the slope (from 1), so
    // distances are held here and the product never leaves 64 bits.
    int64_t distanceCap = 0;
    int32_t maximum = 0;
};

inline int32_t WindowSample(int32_t v, const Params& p) {
    if (v > p.upper)
        return p.maximum;
    if (v < p.lower)
        return 0;
    const int64_t distance = std::min<int64_t>(v - p.lower, p.distanceCap);
    const int64_t w = (distance * p.slope) >> 10;
    // A fractional window can put upper beyond lower + width: the top values must not wrap to black.
    return w > p.maximum ? p.maximum : static_cast<int32_t>(w);
}

// The reference loop over samples [begin, end) of one span; value(i) gives the input of sample i.
template <class Out, bool Inverted, bool Shutter, class Value>
void ScalarSpan(Value value, const uint8_t* shutter, Out* out, uint64_t begin, uint64_t end,
                const Params& p) {
    for (uint64_t i = begin; i < end; ++i) {
        if constexpr (Shutter) {
            if (!shutter[i]) {
                out[i] = 0; // black under the shutter, inverted or not
                continue;
            }
        }
        int32_t w = WindowSample(value(i), p);
        if constexpr (Inverted)
            w = p.maximum - w;
        out[i] = static_cast<Out>(w);
    }
}

#ifdef GALDRIC_WINDOW_SSE2
// The 8-bit window in 16-bit lanes. The input is first held within [lower, lower + cap], cap being the
// smallest distance whose product reaches 256 x 1024, so every product fits 19 bits. The distance d and the
// slope are then shifted left by a and b bits (a + b = 6) so that both stay below 2^16, and the high half of
// their 32-bit product is exactly (d x slope) >> 10. Such a value is at most 320: packing with unsigned
// saturation holds it at 255, and values above upper are forced to 255 after the pack.
struct VectorParams {
    __m128i lower;
    __m128i upper;
    __m128i capHigh;
    __m128i slope;         // slope << b
    __m128i distanceShift; // a, as a shift count
    bool shiftDistance;    // a > 0
};

template <bool ShiftDistance> inline __m128i Window16(__m128i v, const VectorParams& s) {
    const __m128i held = _mm_min_epi16(_mm_max_epi16(v, s.lower), s.capHigh);
    __m128i distance = _mm_sub_epi16(held, s.lower); // 0 .. 65535 as unsigned
    if constexpr (ShiftDistance)
        distance = _mm_sll_epi16(distance, s.distanceShift);
    return _mm_mulhi_epu16(distance, s.slope);
}

// Sixteen samples per step; returns how many were done, the rest is left to the scalar loop.
template <bool Inverted, bool Shutter, bool Subtract, bool ShiftDistance>
uint64_t VectorSpan(const int16_t* a, const int16_t* b, const uint8_t* shutter, uint8_t* out, uint64_t n,
                    const VectorParams& s) {
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    uint64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 8));
        if constexpr (Subtract) {
            v0 = _mm_sub_epi16(v0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
            v1 = _mm_sub_epi16(v1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 8)));
        }
        const __m128i above = _mm_packs_epi16(_mm_cmpgt_epi16(v0, s.upper), _mm_cmpgt_epi16(v1, s.upper));
        __m128i w = _mm_packus_epi16(Window16<ShiftDistance>(v0, s), Window16<ShiftDistance>(v1, s));
        w = _mm_or_si128(w, above);
        if constexpr (Inverted)
            w = _mm_xor_si128(w, ones); // 255 - w for w in 0 .. 255
        if constexpr (Shutter) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shutter + i));
            w = _mm_andnot_si128(_mm_cmpeq_epi8(m, zero), w);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), w);
    }
    return i;
}

template <bool Inverted, bool Shutter, bool Subtract>
uint64_t VectorSpan(const int16_t* a, const int16_t* b, const uint8_t* shutter, uint8_t* out, uint64_t n,
                    const VectorParams& s) {
    return s.shiftDistance ? VectorSpan<Inverted, Shutter, Subtract, true>(a, b, shutter, out, n, s)
                           : VectorSpan<Inverted, Shutter, Subtract, false>(a, b, shutter, out, n, s);
}
#else
struct VectorParams {};
#endif

// Built when the SSE2 path applies to the arguments: 8-bit output, no high-bit offset data, an unshifted
// input, bounds and slope that 16-bit lanes hold exactly. Everything else takes the scalar path.
bool MakeVectorParams(const WindowKernelArgs& a, const Params& p, VectorParams& s) {
#ifdef GALDRIC_WINDOW_SSE2
    if (!UseSse2Kernels() || a.highBitOffset || a.outputDepth > 8 ||
        a.mode == WINDOW_MODE_SHIFTED_SUBTRACTION)
        return false;
    if (p.lower < -32768 || p.lower > 32767 || p.upper < -32768 || p.slope > 65535)
        return false;
    int64_t capHigh = 32767;
    if (p.slope > 0) {
        const int64_t target = int64_t{256} * 1024;
        capHigh = std::min<int64_t>(p.lower + (target + p.slope - 1) / p.slope, 32767);
    }
    // b: as far as the slope can go below 2^16, at most 6; a = 6 - b. For a slope of k bits (k > 10) the
    // cap is at most 2^(19 - k), so the distance shifted by k - 10 stays within 2^9.
    const int slopeBits = p.slope > 0 ? std::bit_width(static_cast<uint64_t>(p.slope)) : 0;
    const int slopeShift = std::min(6, 16 - slopeBits);
    const int distanceShift = 6 - slopeShift;
    s.lower = _mm_set1_epi16(static_cast<short>(p.lower));
    s.upper = _mm_set1_epi16(static_cast<short>(std::min<int64_t>(p.upper, 32767)));
    s.capHigh = _mm_set1_epi16(static_cast<short>(capHigh));
    s.slope = _mm_set1_epi16(static_cast<short>(static_cast<uint16_t>(p.slope << slopeShift)));
    s.distanceShift = _mm_cvtsi32_si128(distanceShift);
    s.shiftDistance = distanceShift > 0;
    return true;
#else
    (void)a;
    (void)p;
    (void)s;
    return false;
#endif
}

// trunc(x) held within 0 .. count - 1; a NaN shift lands on 0.
inline uint32_t HeldIndex(double x, uint32_t count) {
    x = std::trunc(x);
    if (!(x >= 0.0))
        return 0;
    if (x > static_cast<double>(count - 1))
        return count - 1;
    return static_cast<uint32_t>(x);
}

template <class Out, bool Inverted, bool Shutter, Input In>
void Span(const int16_t* a, const int16_t* b, const uint8_t* shutter, Out* out, uint64_t n, const Params& p,
          const VectorParams* vector) {
    uint64_t done = 0;
#ifdef GALDRIC_WINDOW_SSE2
    if constexpr (std::is_same_v<Out, uint8_t>) {
        if (vector)
            done = VectorSpan<Inverted, Shutter, In == Input::Subtraction>(a, b, shutter, out, n, *vector);
    }
#else
    (void)vector;
#endif
    if constexpr (In == Input::Subtraction)
        ScalarSpan<Out, Inverted, Shutter>([a, b](uint64_t i) { return static_cast<int16_t>(a[i] - b[i]); },
                                           shutter, out, done, n, p);
    else
        ScalarSpan<Out, Inverted, Shutter>([a](uint64_t i) { return a[i]; }, shutter, out, done, n, p);
}

template <class Out, bool Inverted, bool Shutter, Input In>
void Kernel(const WindowKernelArgs& a, const Params& p, const VectorParams* vector) {
    const uint32_t rows = a.rows;
    const uint32_t columns = a.columns;
    const uint8_t* noShutter = nullptr;
    auto shutterRow = [&](uint32_t r) { return Shutter ? a.shutterMask.Row<uint8_t>(r) : noShutter; };

    if constexpr (In == Input::Shifted) {
        std::vector<uint32_t> maskColumn(columns);
        for (uint32_t c = 0; c < columns; ++c)
            maskColumn[c] = HeldIndex(static_cast<double>(c) - a.shift1, columns);
        for (uint32_t r = 0; r < rows; ++r) {
            const int16_t* live = a.live.Row<int16_t>(r);
            const int16_t* mask = a.mask.Row<int16_t>(HeldIndex(static_cast<double>(r) - a.shift2, rows));
            const uint32_t* map = maskColumn.data();
            ScalarSpan<Out, Inverted, Shutter>(
                [live, mask, map](uint64_t i) { return static_cast<int16_t>(live[i] - mask[map[i]]); },
                shutterRow(r), a.output.Row<Out>(r), 0, columns, p);
        }
    } else {
        const ConstImageView& first = In == Input::Plain ? a.source : a.live;
        const bool contiguous = a.output.IsContiguous() && first.IsContiguous() &&
                                (In == Input::Plain || a.mask.IsContiguous()) &&
                                (!Shutter || a.shutterMask.IsContiguous());
        // Unbroken rows are one span, so the vector loop leaves a single tail for the whole frame.
        const uint32_t spans = contiguous ? 1 : rows;
        const uint64_t length = contiguous ? a.pixelCount : columns;
        for (uint32_t r = 0; r < spans; ++r) {
            const int16_t* second = In == Input::Plain ? nullptr : a.mask.Row<int16_t>(r);
            Span<Out, Inverted, Shutter, In>(first.Row<int16_t>(r), second, shutterRow(r),
                                             a.output.Row<Out>(r), length, p, vector);
        }
    }
}

template <class Out, bool Inverted, bool Shutter>
void ByMode(const WindowKernelArgs& a, const Params& p, const VectorParams* vector) {
    switch (a.mode) {
    case WINDOW_MODE_SHIFTED_SUBTRACTION:
        Kernel<Out, Inverted, Shutter, Input::Shifted>(a, p, vector);
        break;
    case WINDOW_MODE_SUBTRACTION:
        Kernel<Out, Inverted, Shutter, Input::Subtraction>(a, p, vector);
        break;
    default:
        Kernel<Out, Inverted, Shutter, Input::Plain>(a, p, vector);
        break;
    }
}

template <class Out> void ByFlags(const WindowKernelArgs& a, const Params& p, const VectorParams* vector) {
    if (a.inverted) {
        if (a.shutterFlag)
            ByMode<Out, true, true>(a, p, vector);
        else
            ByMode<Out, true, false>(a, p, vector);
    } else {
        if (a.shutterFlag)
            ByMode<Out, false, true>(a, p, vector);
        else
            ByMode<Out, false, false>(a, p, vector);
    }
}

bool Matches(const ConstImageView& view, SampleFormat format, const WindowKernelArgs& a) {
    return view.IsValid() && view.Format() == format && view.SamplesPerPixel() == 1 &&
           view.Width() == a.columns && view.Height() == a.rows;
}

// The checks every kernel relies on; Params filled when they pass.
bool Prepare(const WindowKernelArgs& a, Params& p) {
    if (a.outputDepth < 1 || a.outputDepth > 16 || a.rows == 0 || a.columns == 0 ||
        a.pixelCount != uint64_t{a.rows} * a.columns)
        return false;
    const bool deep = a.outputDepth > 8;
    const ImageView& out = a.output;
    if (!out.IsValid() || out.Format() != (deep ? SampleFormat::U16 : SampleFormat::U8) ||
        out.SamplesPerPixel() != 1 || out.Width() != a.columns || out.Height() != a.rows ||
        out.Stride() != a.rowStride)
        return false;
    switch (a.mode) {
    case WINDOW_MODE_PLAIN:
    case WINDOW_MODE_PLAIN_FILE:
        if (!Matches(a.source, SampleFormat::S16, a))
            return false;
        break;
    case WINDOW_MODE_SUBTRACTION:
    case WINDOW_MODE_SHIFTED_SUBTRACTION:
        if (!Matches(a.live, SampleFormat::S16, a) || !Matches(a.mask, SampleFormat::S16, a))
            return false;
        break;
    default:
        return false;
    }
    if (a.shutterFlag && !Matches(a.shutterMask, SampleFormat::U8, a))
        return false;

    p.maximum = deep ? static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(a.outputDepth))) : 255;
    if (a.lower < -kWindowBoundLimit || a.lower > kWindowBoundLimit || a.upper < -kWindowBoundLimit ||
        a.upper > kWindowBoundLimit || a.slope < 0 || a.slope > int64_t{p.maximum} * 1024)
        return false;
    p.lower = a.lower;
    p.upper = a.upper;
    p.slope = a.slope;
    p.distanceCap = (int64_t{p.maximum} + 1) * 1024;
    return true;
}

} // namespace

double MaxPixelValue(BYTE depth) {
    return std::ldexp(1.0, depth) - (depth <= 8 ? 1.0 : 3.0);
}

int32_t TruncatedWindowValue(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool ComputeWindowBounds(double centre, double width, int outputDepth, WindowBounds& bounds) {
    if (width == 0.0 || !std::isfinite(centre) || !std::isfinite(width) || outputDepth > 16)
        return false;
    const int32_t maximum =
        outputDepth < 9 ? 255 : static_cast<int32_t>(MaxPixelValue(static_cast<BYTE>(outputDepth)));
    const double limit = static_cast<double>(kWindowBoundLimit);
    auto held = [limit](double x) { return static_cast<int64_t>(std::clamp(std::trunc(x), -limit, limit)); };
    bounds.lower = held(centre - width / 2 + 0.5);
    bounds.upper = held(centre + width / 2 + 0.5);
    const double top = static_cast<double>(maximum) * 1024.0;
    bounds.slope = static_cast<int64_t>(std::clamp(std::trunc(top / width), 0.0, top));
    bounds.maximum = maximum;
    return true;
}

bool WindowKernelUsesVectorPath(const WindowKernelArgs& args) {
    Params p;
    VectorParams s;
    return Prepare(args, p) && MakeVectorParams(args, p, s);
}

bool RunWindowKernel(const WindowKernelArgs& args, KernelPath path) {
    try {
        Params p;
        if (!Prepare(args, p))
            return false;
        VectorParams s;
        const VectorParams* vector = path == KernelPath::Auto && MakeVectorParams(args, p, s) ? &s : nullptr;
        if (args.outputDepth > 8)
            ByFlags<uint16_t>(args, p, nullptr);
        else
            ByFlags<uint8_t>(args, p, vector);
        return true;
    } catch (const std::exception&) {
        return false; // the column table of the shifted mode could not be made
    }
}
