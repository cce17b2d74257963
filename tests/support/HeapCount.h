#pragma once
// The heap a piece of work holds, counted by the program's own malloc: this header replaces the C library's
// allocation functions, so it is included by one source of a test program that runs apart and only without
// the sanitizers (their allocators cannot be replaced). Every block is counted at its usable size.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace heapcount {

inline std::atomic<int64_t> gLive{0};
inline std::atomic<int64_t> gPeak{0};

inline void Added(void* p) {
    if (!p)
        return;
    const int64_t live = gLive += static_cast<int64_t>(malloc_usable_size(p));
    for (int64_t peak = gPeak.load(); live > peak && !gPeak.compare_exchange_weak(peak, live);) {
    }
}

inline void Removed(void* p) {
    if (p)
        gLive -= static_cast<int64_t>(malloc_usable_size(p));
}

// The bytes held now.
inline int64_t Live() {
    return gLive.load();
}

// The heap the work adds at its peak, in bytes.
template <typename Work> int64_t PeakAdded(Work work) {
    const int64_t before = gLive.load();
    gPeak = before;
    work();
    return gPeak.load() - before;
}

} // namespace heapcount

extern "C" {
void* malloc(std::size_t size) {
    void* p = __libc_malloc(size);
    heapcount::Added(p);
    return p;
}
void free(void* p) {
    heapcount::Removed(p);
    __libc_free(p);
}
void* calloc(std::size_t count, std::size_t size) {
    void* p = __libc_calloc(count, size);
    heapcount::Added(p);
    return p;
}
void* realloc(void* p, std::size_t size) {
    const int64_t before = p ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* q = __libc_realloc(p, size);
    if (q || size == 0) {
        heapcount::gLive -= before;
        heapcount::Added(q);
    }
    return q;
}
void* memalign(std::size_t alignment, std::size_t size) {
    void* p = __libc_memalign(alignment, size);
    heapcount::Added(p);
    return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
}
void* pvalloc(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return memalign(page, (size + page - 1) / page * page);
}
}
