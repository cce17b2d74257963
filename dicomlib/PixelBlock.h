#pragma once
// Blocks for pixel data. A block of several megabytes is aligned on 2 MB and marked for large pages where
// the system offers them, so that filling it faults a few large pages instead of thousands of small ones: a
// large image lands on fresh memory at every load, and those faults cost more than the copies. Freed with
// std::free, as any malloc'ed block.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>

inline void* AllocatePixelBlock(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    if (size >= 2 * kLargePage) {
        void* p = nullptr;
        if (posix_memalign(&p, kLargePage, size) != 0)
            return nullptr;
#ifdef MADV_HUGEPAGE
        madvise(p, size, MADV_HUGEPAGE); // advice only: a refusal leaves ordinary pages
#endif
        return p;
    }
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}
