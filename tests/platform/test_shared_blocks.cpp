#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/shared_blocks.h"

namespace {

struct Maker {
    int made = 0;
    std::string seen; // the source bytes as make saw them
    const char* source = nullptr;
    std::size_t size = 0;
};

const void* Make(void* context, std::size_t& count) {
    auto& maker = *static_cast<Maker*>(context);
    ++maker.made;
    maker.seen.assign(maker.source, maker.size);
    count = maker.size;
    return new int(maker.made);
}

std::unique_ptr<char[]> Copy(const std::string& text) {
    std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    return bytes;
}

// Bytes handed over are kept to know them again, as copied ones are: the same bytes, copied or given up, get
// the one block made first; other bytes of the same size get their own.
TEST(SharedBlocks, BytesGivenUpAreKnownAgainLikeCopiedOnes) {
    const std::string kind =
        "shared block test " + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string first = "first bytes", other = "other bytes";
    Maker maker;
    std::size_t count = 0;

    std::unique_ptr<char[]> given = Copy(first);
    maker.source = given.get();
    maker.size = first.size();
    const void* block =
        platform::SharedBlock(kind.c_str(), std::move(given), first.size(), &Make, &maker, count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(maker.seen, first); // make reads the bytes it was given
    EXPECT_EQ(count, first.size());

    maker.source = first.data();
    EXPECT_EQ(platform::SharedBlock(kind.c_str(), first.data(), first.size(), &Make, &maker, count), block);
    EXPECT_EQ(platform::SharedBlock(kind.c_str(), Copy(first), first.size(), &Make, &maker, count), block);
    EXPECT_EQ(maker.made, 1);

    std::unique_ptr<char[]> changed = Copy(other);
    maker.source = changed.get();
    const void* second =
        platform::SharedBlock(kind.c_str(), std::move(changed), other.size(), &Make, &maker, count);
    EXPECT_NE(second, block);
    EXPECT_EQ(maker.made, 2);
    maker.source = other.data();
    EXPECT_EQ(platform::SharedBlock(kind.c_str(), other.data(), other.size(), &Make, &maker, count), second);
    EXPECT_EQ(maker.made, 2);
}

// A block is known by the identity of the file its bytes were read from, and by no identity that differs in
// anything; a block made from bytes alone is known by none.
TEST(SharedBlocks, AFileIsKnownAgainOnlyByItsWholeIdentity) {
    const std::string kind =
        "identified block test " + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string bytes = "file bytes";
    Maker maker;
    maker.source = bytes.data();
    maker.size = bytes.size();
    std::size_t count = 0;
    const platform::FileIdentity file{3, 41, bytes.size(), 1700000000000000000, 1700000000500000000};

    EXPECT_EQ(platform::KnownSharedBlock(kind.c_str(), file, count), nullptr);
    const void* block =
        platform::SharedBlock(kind.c_str(), Copy(bytes), bytes.size(), &file, &Make, &maker, count);
    ASSERT_NE(block, nullptr);
    count = 0;
    EXPECT_EQ(platform::KnownSharedBlock(kind.c_str(), file, count), block);
    EXPECT_EQ(count, bytes.size());
    EXPECT_EQ(platform::KnownSharedBlock((kind + " other").c_str(), file, count), nullptr);

    auto differs = [&](auto change) {
        platform::FileIdentity other = file;
        change(other);
        return other;
    };
    const platform::FileIdentity others[] = {
        differs([](platform::FileIdentity& f) { ++f.device; }),
        differs([](platform::FileIdentity& f) { ++f.inode; }),
        differs([](platform::FileIdentity& f) { ++f.size; }),
        differs([](platform::FileIdentity& f) { ++f.modified; }),
        differs([](platform::FileIdentity& f) { ++f.changed; }),
    };
    for (const platform::FileIdentity& other : others)
        EXPECT_EQ(platform::KnownSharedBlock(kind.c_str(), other, count), nullptr);

    // A copy of the file found by its bytes is known by its own identity from then on.
    EXPECT_EQ(
        platform::SharedBlock(kind.c_str(), Copy(bytes), bytes.size(), &others[1], &Make, &maker, count),
        block);
    EXPECT_EQ(platform::KnownSharedBlock(kind.c_str(), others[1], count), block);
    EXPECT_EQ(maker.made, 1);

    const std::string unnamed = "bytes alone";
    maker.source = unnamed.data();
    maker.size = unnamed.size();
    ASSERT_NE(platform::SharedBlock(kind.c_str(), Copy(unnamed), unnamed.size(), &Make, &maker, count),
              nullptr);
    const platform::FileIdentity sized = differs([&](platform::FileIdentity& f) { f.size = unnamed.size(); });
    EXPECT_EQ(platform::KnownSharedBlock(kind.c_str(), sized, count), nullptr);
}

} // namespace
