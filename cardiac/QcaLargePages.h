#pragma once
// The analysis's work tables of a region, for containers: a table of some hundred kilobytes or more lies on
// large pages (dicomlib/PixelBlock.h), rounded up to whole ones, so that filling it faults a page of 2 MB
// instead of hundreds of 4 KB ones, each of which costs more than the pass that touches it on virtual
// machines. The C library maps such tables afresh at every run, or gives them back from the top of its heap.
// Smaller ones come from the C library as usual.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "dicomlib/PixelBlock.h"

template <typename T> struct QcaLargePageAllocator {
    using value_type = T;
    static constexpr std::size_t kFromBytes = 256 * 1024;

    QcaLargePageAllocator() = default;
    template <typename U> QcaLargePageAllocator(const QcaLargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        void* p = bytes >= kFromBytes
                      ? AllocateLargePageBlock((bytes + kLargePage - 1) / kLargePage * kLargePage)
                      : std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <typename U> bool operator==(const QcaLargePageAllocator<U>&) const noexcept { return true; }
};

// A work table of T on large pages.
template <typename T> using QcaLargeTable = std::vector<T, QcaLargePageAllocator<T>>;
