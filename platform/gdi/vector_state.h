#pragma once
// The upper halves of the vector registers. The C library's wide routines (text drawing reaches them) may
// return with those halves in use; every instruction of the older SSE encoding that follows then pays for
// the processor keeping them, and a resampling loop runs at about half speed. A loop of that encoding
// clears them first; AVX-encoded code does not need to.
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/platform_api.h"

// The functions between these two are compiled for AVX2 whatever the build's target: GCC's target pragma,
// or clang's attribute pragma, which clang has instead.
#if defined(__clang__)
#define GALDRIC_BEGIN_AVX2                                                                                   \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define GALDRIC_END_AVX2 _Pragma("clang attribute pop")
#else
#define GALDRIC_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define GALDRIC_END_AVX2 _Pragma("GCC pop_options")
#endif

namespace wingdi {

#if defined(__x86_64__)
__attribute__((target("avx"))) inline void ClearUpperHalves() {
    _mm256_zeroupper();
}
#endif

// Clears them where the processor has them; nothing elsewhere.
inline void ClearUpperVectorState() {
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        ClearUpperHalves();
#endif
}

// Whether the resamplers and the stenosis analysis run their VEX-encoded (AVX2) loops: where the processor
// has AVX2, unless the baseline loops were asked for.
PLATFORM_API bool UseAvx2Kernels();
// On, those run their baseline loops everywhere (the tests compare the two).
PLATFORM_API void UseBaselineKernelsOnly(bool on);

} // namespace wingdi
