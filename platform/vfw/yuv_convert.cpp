#include "platform/vfw/yuv_convert.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace vfw_detail {

namespace {

// Fixed-point weights scaled by 2^16, rounded; the luma weights sum to exactly 2^16 so grey stays grey.
constexpr int kShift = 16;
constexpr int kHalf = 1 << (kShift - 1);

struct Weights {
    int yr, yg, yb, yOffset;
    int ur, ug, ub;
    int vr, vg, vb;
};

constexpr Weights kFull{19595, 38470, 7471, 0, -11059, -21709, 32768, 32768, -27439, -5329};
// The full-range weights scaled by 219/255 (luma) and 224/255 (chroma).
constexpr Weights kLimited{16829, 33039, 6416, 16, -9714, -19070, 28784, 28784, -24103, -4681};

inline uint8_t Clamp(int value) {
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// Pixels from `c` on: each blue copied to y; true when every one has equal blue, green and red.
bool GreyPixelsToLuma(const uint8_t* in, int c, int width, int bytesPerPixel, uint8_t* y) {
    bool grey = true;
    for (in += static_cast<std::ptrdiff_t>(c) * bytesPerPixel; c < width; ++c, in += bytesPerPixel) {
        y[c] = in[0];
        grey &= (in[0] == in[1]) & (in[1] == in[2]);
    }
    return grey;
}

#if defined(__x86_64__)
// The same for 3-byte pixels, 16 at a time: the blues are gathered with byte shuffles, then spread again
// over all three samples of their pixels; the row is grey where that gives back the very bytes read.
__attribute__((target("ssse3"))) bool GreyRowToLumaSsse3(const uint8_t* in, int width, uint8_t* y) {
    const __m128i blue[3] = {_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1),
                             _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13)};
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    __m128i equal = _mm_set1_epi8(-1);
    int c = 0;
    for (; c + 16 <= width; c += 16, in += 48) {
        // Written out: as loops over the three vectors, the compiler keeps them in memory.
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
        const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
        const __m128i b =
            _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(first, blue[0]), _mm_shuffle_epi8(second, blue[1])),
                         _mm_shuffle_epi8(third, blue[2]));
        equal = _mm_and_si128(equal, _mm_cmpeq_epi8(first, _mm_shuffle_epi8(b, spread[0])));
        equal = _mm_and_si128(equal, _mm_cmpeq_epi8(second, _mm_shuffle_epi8(b, spread[1])));
        equal = _mm_and_si128(equal, _mm_cmpeq_epi8(third, _mm_shuffle_epi8(b, spread[2])));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y + c), b);
    }
    const bool grey = _mm_movemask_epi8(equal) == 0xFFFF;
    return GreyPixelsToLuma(in - static_cast<std::ptrdiff_t>(c) * 3, c, width, 3, y) && grey;
}
#endif

// Each blue of the row copied to y; true when every pixel is grey.
bool GreyRowToLuma(const uint8_t* in, int width, int bytesPerPixel, uint8_t* y) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3 && bytesPerPixel == 3)
        return GreyRowToLumaSsse3(in, width, y);
#endif
    return GreyPixelsToLuma(in, 0, width, bytesPerPixel, y);
}

} // namespace

void BgrToYuv420(const uint8_t* bgr, int width, int height, int bytesPerPixel, const Planes& out,
                 bool fullRange) {
    const Weights& w = fullRange ? kFull : kLimited;
    const std::size_t stride = (static_cast<std::size_t>(width) * bytesPerPixel * 8 + 31) / 32 * 4;
    // Output row r (top-down) is input row height - 1 - r.
    auto row = [&](int r) { return bgr + static_cast<std::size_t>(height - 1 - r) * stride; };
    // Grey pictures (every frame of a monochrome run) are the common case: where both rows of a chroma row
    // are grey, each luma is the grey's own (through a table of the weights' sum outside full range) and the
    // chroma neutral, the very values the weights give.
    uint8_t greyLuma[256];
    bool identity = true;
    for (int v = 0; v < 256; ++v) {
        greyLuma[v] = Clamp((((w.yr + w.yg + w.yb) * v + kHalf) >> kShift) + w.yOffset);
        identity &= greyLuma[v] == v;
    }
    for (int r = 0; r < height; r += 2) {
        const uint8_t* top = row(r);
        const uint8_t* bottom = r + 1 < height ? row(r + 1) : top;
        uint8_t* u = out.u + static_cast<std::ptrdiff_t>(r / 2) * out.uStride;
        uint8_t* v = out.v + static_cast<std::ptrdiff_t>(r / 2) * out.vStride;
        const int rows = r + 1 < height ? 2 : 1;
        uint8_t* luma[2] = {out.y + static_cast<std::ptrdiff_t>(r) * out.yStride,
                            out.y + static_cast<std::ptrdiff_t>(r + rows - 1) * out.yStride};
        const bool grey = GreyRowToLuma(top, width, bytesPerPixel, luma[0]) &&
                          (rows == 1 || GreyRowToLuma(bottom, width, bytesPerPixel, luma[1]));
        if (grey) {
            for (int k = 0; k < rows && !identity; ++k)
                for (int c = 0; c < width; ++c)
                    luma[k][c] = greyLuma[luma[k][c]];
            std::memset(u, 128, static_cast<std::size_t>(width + 1) / 2);
            std::memset(v, 128, static_cast<std::size_t>(width + 1) / 2);
            continue;
        }
        for (int k = 0; k < rows; ++k) {
            const uint8_t* in = k == 0 ? top : bottom;
            for (int c = 0; c < width; ++c, in += bytesPerPixel)
                luma[k][c] =
                    Clamp(((w.yr * in[2] + w.yg * in[1] + w.yb * in[0] + kHalf) >> kShift) + w.yOffset);
        }
        for (int c = 0; c < width; c += 2) {
            const int right = c + 1 < width ? 1 : 0;
            int sum[3] = {0, 0, 0};
            for (const uint8_t* line : {top, bottom})
                for (int k = 0; k < 3; ++k)
                    sum[k] += line[c * bytesPerPixel + k] + line[(c + right) * bytesPerPixel + k];
            const int b = sum[0], g = sum[1], red = sum[2]; // four samples each
            u[c / 2] = Clamp(((w.ur * red + w.ug * g + w.ub * b + 4 * kHalf) >> (kShift + 2)) + 128);
            v[c / 2] = Clamp(((w.vr * red + w.vg * g + w.vb * b + 4 * kHalf) >> (kShift + 2)) + 128);
        }
    }
}

} // namespace vfw_detail
