#pragma once
// A run of 32-bit pixels copied with some bits kept and others set, (p & keep) | set, four at a time where
// the processor can: the copies of whole surfaces (a paint's off-screen picture put on the window, a
// resampled picture's rows) are runs of a million pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wingdi {

inline void CopyPixelsMasked(const void* from, void* to, std::size_t count, std::uint32_t keep,
                             std::uint32_t set) {
    const auto* in = static_cast<const unsigned char*>(from);
    auto* out = static_cast<unsigned char*>(to);
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i keepv = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i setv = _mm_set1_epi32(static_cast<int>(set));
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                         _mm_or_si128(_mm_and_si128(v, keepv), setv));
    }
#endif
    for (; i < count; ++i) {
        std::uint32_t v;
        std::memcpy(&v, in + 4 * i, 4);
        v = (v & keep) | set;
        std::memcpy(out + 4 * i, &v, 4);
    }
}

} // namespace wingdi
