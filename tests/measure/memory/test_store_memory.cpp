// What the per-image state store holds for each image shown, counted by this program's own malloc (it
// replaces the C library's, so it runs apart and only without sanitizers). The store keeps a record, with
// its layer, for every image shown for as long as the control module lives, so a long series paged through
// must leave little per slice once it is closed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "measure/CAnnotManager.h"
#include "tests/support/HeapCount.h"

namespace {

TEST(StoreMemory, AnImageShownLeavesItsRecordAtLittleMoreThanItsKey) {
    constexpr int kImages = 2000;
    // Keys and series as the control builds them for a CT series of a disc: patient, study, series and
    // instance UIDs.
    const std::string root = "1.2.826.0.1.3680043.10.5417";
    const std::string series = root + ".2.1.1.1";
    const std::string base = "PAGING^BENCH|" + root + ".1.1.1|" + series + "|" + root + ".3.1.1.1.";
    const auto layer = [](CHistoric&) { return std::make_unique<CDrawManager>(nullptr); };
    CAnnotManager store;
    const int64_t before = heapcount::Live();
    for (int i = 1; i <= kImages; ++i) {
        const std::string key = base + std::to_string(i);
        ASSERT_NE(store.AttachOrCreate(key.c_str(), series.c_str(), layer), nullptr);
    }
    const int64_t perImage = (heapcount::Live() - before) / kImages;
    // The record, its empty layer, the key twice (the record's and the index's) and the series UID: a
    // kilobyte at most, so a 10,000-slice series paged through leaves under 10 MiB.
    EXPECT_LE(perImage, 1024) << "bytes held for each image shown";
    EXPECT_EQ(store.GetCount(), static_cast<std::size_t>(kImages));
}

} // namespace
