#include "platform/heap_pages.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

std::atomic<bool> g_grown{false};

// Whether the system gives this process large pages where it asks for them.
bool LargePagesOffered() {
    if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) > 0)
        return false;
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    return std::getline(mode, text) && text.find("[never]") == std::string::npos;
}

} // namespace

bool GrowHeapOnLargePages(std::size_t bytes) {
    if (bytes < kLargePage || bytes > (std::size_t{1} << 30) || !LargePagesOffered())
        return false;
    // A block above the allocator's mapping threshold is a mapping of its own; given back, it raises that
    // threshold to its size (the allocator's own rule), so the next block of nearly that size comes from the
    // heap, which grows by it in one step. Given back in turn, that block stays as the heap's free top: the
    // allocator keeps a top up to twice its threshold. Neither block is written beyond its header.
    void* mapped = std::malloc(bytes + kLargePage);
    if (!mapped)
        return false;
    std::free(mapped);
    auto* const before = static_cast<char*>(sbrk(0));
    void* grown = std::malloc(bytes);
    auto* const after = static_cast<char*>(sbrk(0));
    const auto from = reinterpret_cast<std::uintptr_t>(grown);
    // A block the heap grew for ends between the old and the new end of the heap.
    const bool inHeap = grown && before != reinterpret_cast<char*>(-1) && after > before &&
                        from + bytes > reinterpret_cast<std::uintptr_t>(before) &&
                        from + bytes <= reinterpret_cast<std::uintptr_t>(after);
    std::free(grown);
    if (!inHeap)
        return false;
    const std::uintptr_t start = (from + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after) & ~(kLargePage - 1);
    if (end <= start || madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0)
        return false;
    g_grown.store(true, std::memory_order_relaxed);
    return true;
}

bool HeapGrownOnLargePages() {
    return g_grown.load(std::memory_order_relaxed);
}

void* MapOnLargePages(std::size_t length) {
    if (length > SIZE_MAX - kLargePage)
        return nullptr;
    // A large page more than asked for, so that the mapping can start on one; the ends are given back.
    const std::size_t reserved = length + kLargePage;
    void* base = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const auto from = reinterpret_cast<std::uintptr_t>(base);
    const std::uintptr_t start = (from + kLargePage - 1) & ~(kLargePage - 1);
    if (start > from)
        munmap(base, start - from);
    if (const std::size_t tail = from + reserved - (start + length))
        munmap(reinterpret_cast<void*>(start + length), tail);
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE); // advice: a refusal keeps small pages
    return reinterpret_cast<void*>(start);
}

} // namespace platform
