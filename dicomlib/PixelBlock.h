#pragma once
// Blocks for pixel data. The C library keeps freed blocks of up to 32 MB for reuse, but maps larger ones
// afresh at every allocation: a block that large is aligned on 2 MB and marked for large pages where the
// system offers them, so that filling it faults a few large pages instead of thousands of small ones, which
// cost more than the copies. Freed with std::free, as any malloc'ed block.
#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstddef>
#include <cstdlib>

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;

// A block aligned on a large page and marked for large pages.
inline void* AllocateLargePageBlock(std::size_t size) {
    void* p = nullptr;
    if (posix_memalign(&p, kLargePage, size) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(p, size, MADV_HUGEPAGE); // advice only: a refusal leaves ordinary pages
#endif
    return p;
}

inline void* AllocatePixelBlock(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    constexpr std::size_t kMappedAfresh = std::size_t{32} << 20;
    if (size >= kMappedAfresh)
        return AllocateLargePageBlock(size);
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

// A frame's block of a frame list. A frame of a large page or more (1024 x 1024 stored samples) is aligned
// on 2 MB and marked for large pages as well, though the C library would reuse it: a run's frames are made
// anew at each load, and a thousand of them would otherwise fault half a million small pages, which cost
// more than converting the frames.
inline void* AllocateFrameBlock(std::size_t size, std::size_t alignment) {
    return size < kLargePage ? AllocatePixelBlock(size, alignment) : AllocateLargePageBlock(size);
}

// Gives the pages of freed blocks back to the system. The C library keeps freed blocks below the sizes it
// maps afresh for reuse, and keeps those freed into a worker thread's own heap for that heap only, so after
// many images are freed at once their memory would stay with the process.
inline void ReleaseFreedPixelBlocks() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
