#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/heap_pages.h"

namespace {

// Whether the mapping that holds `at` may be backed by large pages, as the system's own account of the
// process's mappings says; false when no mapping holds it.
bool OnLargePageMapping(const void* at) {
    std::ifstream maps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            return line.find('1') != std::string::npos;
    }
    return false;
}

bool LargePagesOffHere() {
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.empty() || text.find("[never]") != std::string::npos;
}

// Grown on small pages the heap would only cost more: a process the system gives no large pages leaves it as
// it was.
// First of these tests: the heap has not been grown yet.
TEST(HeapPages, WithoutLargePagesTheHeapIsLeftAsItWas) {
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    const void* end = sbrk(0);
    const bool grown = platform::GrowHeapOnLargePages(std::size_t{16} << 20);
    const void* after = sbrk(0);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    EXPECT_FALSE(grown);
    EXPECT_EQ(after, end);
}

// The start-up's allocations after the call lie in the grown part of the heap, which the system may back with
// large pages; the heap keeps that part when the blocks that grew it are given back.
TEST(HeapPages, TheGrownHeapTakesTheNextBlocksOnLargePages) {
    if (LargePagesOffHere())
        GTEST_SKIP() << "this system has no large pages";
    if (!platform::GrowHeapOnLargePages(std::size_t{16} << 20))
        GTEST_SKIP() << "the allocator here is not the system's heap (a sanitizer's, say)";
    // A block larger than any free piece left below comes from the grown top of the heap.
    void* block = std::malloc(std::size_t{3} << 20);
    ASSERT_NE(block, nullptr);
    // Only whole large pages of the grown part are advised, so the probe is the block's first large-page
    // boundary (within its first 2 MB), wherever the heap happened to start.
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t largePage = std::uintptr_t{2} << 20;
    const auto* boundary = reinterpret_cast<const char*>((at + largePage - 1) & ~(largePage - 1));
    EXPECT_TRUE(OnLargePageMapping(boundary));
    EXPECT_LT(static_cast<const void*>(boundary), sbrk(0)) << "the block is a mapping of its own, not the heap";
    std::free(block);
}

TEST(HeapPages, SizesOutsideTheUsefulRangeAreRefused) {
    EXPECT_FALSE(platform::GrowHeapOnLargePages(0));
    EXPECT_FALSE(platform::GrowHeapOnLargePages(std::size_t{1} << 20));
    EXPECT_FALSE(platform::GrowHeapOnLargePages(std::size_t{1} << 40));
}

} // namespace
