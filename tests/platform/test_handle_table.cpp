// The checked handle table shared by kernel handles, GDI handles and registry keys, on small layouts that
// reach its limits quickly: a full table, the generation wrapping, the type field.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/detail/handle_table.h"

namespace {

using winhandle::kAnyType;

constexpr winhandle::Layout kThreeSlots{.tagBits = 2, .tag = 0, .indexBits = 4, .typeBits = 0, .maxSlots = 3};
// 17 bits of generation under the sign bit: a slot goes round all of them in a moment.
constexpr winhandle::Layout kShortGeneration{
    .tagBits = 2, .tag = 2, .indexBits = 40, .typeBits = 4, .maxSlots = 1};

TEST(HandleTable, FullTableRefusesUntilAHandleIsClosed) {
    winhandle::HandleTable<int, kThreeSlots> table;
    DWORD error = ERROR_SUCCESS;
    UINT_PTR handles[3];
    for (int i = 0; i < 3; ++i) {
        int value = i;
        handles[i] = table.Insert(std::move(value), 1, error);
        ASSERT_NE(handles[i], 0u);
        EXPECT_EQ(handles[i] & 3, 0u);
    }
    int refused = 7;
    EXPECT_EQ(table.Insert(std::move(refused), 1, error), 0u);
    EXPECT_EQ(error, DWORD{ERROR_NOT_ENOUGH_MEMORY});

    int taken = -1;
    ASSERT_TRUE(table.Take(handles[1], kAnyType, taken));
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(table.Take(handles[1], kAnyType, taken)); // closed once only
    int again = 8;
    const UINT_PTR reused = table.Insert(std::move(again), 1, error);
    ASSERT_NE(reused, 0u);
    EXPECT_NE(reused, handles[1]);
    int seen = -1;
    EXPECT_FALSE(table.Find(handles[1], kAnyType, [&](int v) { seen = v; }));
    EXPECT_TRUE(table.Find(reused, kAnyType, [&](int v) { seen = v; }));
    EXPECT_EQ(seen, 8);
}

TEST(HandleTable, GenerationWrapsPastZeroAndNeverReachesTheSignBit) {
    winhandle::HandleTable<int, kShortGeneration> table;
    DWORD error = ERROR_SUCCESS;
    constexpr std::size_t kGenerations = (std::size_t{1} << 17) - 1; // 0 is never used
    std::set<UINT_PTR> values;
    UINT_PTR first = 0;
    for (std::size_t i = 0; i <= kGenerations; ++i) {
        int value = 1;
        const UINT_PTR handle = table.Insert(std::move(value), 3, error);
        ASSERT_NE(handle, 0u);
        ASSERT_GT(static_cast<LONG_PTR>(handle), 0) << "negative values are pseudo handles";
        ASSERT_EQ(handle & 3, 2u);
        if (i == 0)
            first = handle;
        if (i < kGenerations)
            ASSERT_TRUE(values.insert(handle).second) << "value handed out twice within one round";
        else
            EXPECT_EQ(handle, first); // the round is over: generation 1 again, never 0
        int taken = 0;
        ASSERT_TRUE(table.Take(handle, kAnyType, taken));
    }
}

TEST(HandleTable, TypeIsPartOfTheValueAndOfTheLookup) {
    winhandle::HandleTable<int, kShortGeneration> table;
    DWORD error = ERROR_SUCCESS;
    for (unsigned bad : {0u, 16u}) {
        int value = 1;
        EXPECT_EQ(table.Insert(std::move(value), bad, error), 0u);
        EXPECT_EQ(error, DWORD{ERROR_INVALID_PARAMETER});
    }
    int value = 5;
    const UINT_PTR handle = table.Insert(std::move(value), 3, error);
    ASSERT_NE(handle, 0u);
    const auto found = [&](UINT_PTR h, unsigned type) { return table.Find(h, type, [](int) {}); };
    EXPECT_TRUE(found(handle, 3));
    EXPECT_TRUE(found(handle, kAnyType));
    EXPECT_FALSE(found(handle, 4));
    const UINT_PTR otherType = handle ^ (UINT_PTR{7} << 42); // type 3 written as 4 in the value
    EXPECT_FALSE(found(otherType, kAnyType));
    EXPECT_FALSE(found(otherType, 4));
}

TEST(HandleTable, ClosingHandsTheOnlyReferenceBack) {
    winhandle::HandleTable<std::shared_ptr<int>, kThreeSlots> table;
    DWORD error = ERROR_SUCCESS;
    auto object = std::make_shared<int>(42);
    const std::weak_ptr<int> watch = object;
    const UINT_PTR handle = table.Insert(std::move(object), 1, error);
    ASSERT_NE(handle, 0u);
    std::shared_ptr<int> back;
    ASSERT_TRUE(table.Take(handle, kAnyType, back));
    EXPECT_EQ(watch.use_count(), 1); // the table keeps nothing, so the caller drops it outside the lock
    back.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
