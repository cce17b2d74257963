/*
 * Repeats each grey byte three times to make RGB pixels. The allocating overload checks its input
 * and passes a new buffer to the other one, which sends blocks of sixteen through SSSE3 shuffles
 * where the processor has them and finishes with a plain loop.
 */
#include "pixels/GrayToRgb24.h"

#include <new>

#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

std::unique_ptr<BYTE[]> GrayToRgb24(const BYTE* gray, std::size_t n) {
    std::size_t size = 0;
    // A product that overflowed would give a buffer too small for the loop.
    if (!gray || n == 0 || __builtin_mul_overflow(n, std::size_t{3}, &size))
        return nullptr;
    std::unique_ptr<BYTE[]> rgb(new (std::nothrow) BYTE[size]);
    if (!rgb)
        return nullptr;
    GrayToRgb24(gray, n, rgb.get());
    return rgb;
}

namespace {

#if defined(__x86_64__)
// Sixteen grey bytes to their 48 samples with three byte shuffles: the video export expands every frame of
// a run, and the byte-by-byte loop was half of its rendering thread's work.
__attribute__((target("ssse3"))) std::size_t GrayToRgb24Ssse3(const BYTE* gray, std::size_t n, BYTE* rgb) {
    // Each entry names the grey byte to copy. Byte 5 straddles two registers: one copy ends the
    // first, two begin the second.
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    std::size_t i = 0;
    // Whole blocks only, so no load passes the end: n = 40 returns 32.
    for (; i + 16 <= n; i += 16, rgb += 48) {
        const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gray + i));
        for (int k = 0; k < 3; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 16 * k), _mm_shuffle_epi8(grey, spread[k]));
    }
    return i;
}
#endif

} // namespace

void GrayToRgb24(const BYTE* gray, std::size_t n, BYTE* rgb) {
    std::size_t i = 0;
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        i = GrayToRgb24Ssse3(gray, n, rgb);
        // The helper advanced its own copy of the pointer; after 32 grey bytes the loop resumes at
        // byte 96.
        rgb += 3 * i;
    }
#endif
    for (; i < n; ++i, rgb += 3)
        rgb[0] = rgb[1] = rgb[2] = gray[i];
}
