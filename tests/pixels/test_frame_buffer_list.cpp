#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dicomlib/CFrameBufferList.h"

namespace {

constexpr int64_t kBlock = 8;

// A list of `frames` frames reserved in turn, every byte of frame n (from 1) holding n.
void FillNumbered(CFrameBufferList& list, int frames, int64_t blockSize = kBlock) {
    list.SetBlockSize(blockSize);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(list.Reserve(i), 1);
        std::memset(list.GetFrame(i + 1), i + 1, static_cast<std::size_t>(blockSize));
    }
}

// The frame numbers the list now holds, read from the marks that FillNumbered wrote.
std::vector<int> Marks(const CFrameBufferList& list) {
    std::vector<int> marks;
    for (uint32_t n = 1; n <= list.GetCount(); ++n) {
        const BYTE* frame = list.GetFrame(static_cast<int>(n));
        marks.push_back(frame ? frame[0] : -1);
    }
    return marks;
}

} // namespace

TEST(FrameBufferList, ReserveRefusedWithoutAUsableBlockSize) {
    const int64_t sizes[] = {CFrameBufferList::kUnsetBlockSize, -7, 0, CFrameBufferList::kMaxBlockSize + 1};
    for (int64_t size : sizes) {
        SCOPED_TRACE(size);
        CFrameBufferList list;
        list.SetBlockSize(size);
        EXPECT_EQ(list.Reserve(0), 0);
        EXPECT_EQ(list.Reserve(2), 0);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST(FrameBufferList, ReserveInTurnGivesEveryFrameItsOwnBlock) {
    CFrameBufferList list;
    FillNumbered(list, 3);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(Marks(list), (std::vector<int>{1, 2, 3}));
    // Reserving an existing position keeps its block.
    BYTE* second = list.GetFrame(2);
    EXPECT_EQ(list.Reserve(1), 1);
    EXPECT_EQ(list.GetFrame(2), second);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.Reserve(-1), 0);
}

// Frames 0 and 1 both give the first block; a number below 0 or above the count gives none.
TEST(FrameBufferList, GetFrameRefusesNumbersOutsideTheList) {
    CFrameBufferList list;
    EXPECT_EQ(list.GetFrame(0), nullptr);
    EXPECT_EQ(list.GetFrame(1), nullptr);
    FillNumbered(list, 3);
    const struct {
        int frame;
        int mark; // 0: null
    } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {3, 3}, {4, 0}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        BYTE* frame = list.GetFrame(c.frame);
        EXPECT_EQ(list.ReadFrame(c.frame), frame) << "read and written alike";
        if (c.mark == 0) {
            EXPECT_EQ(frame, nullptr);
        } else {
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame[0], c.mark);
        }
    }
}

TEST(FrameBufferList, ReserveAheadLeavesPositionZeroWithoutABlock) {
    CFrameBufferList list;
    list.SetBlockSize(kBlock);
    EXPECT_EQ(list.Reserve(2), 1);
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetFrame(1), nullptr);
    EXPECT_NE(list.GetFrame(2), nullptr);
    EXPECT_NE(list.GetFrame(3), nullptr);
    EXPECT_EQ(list.ByteAt(0), nullptr);
    EXPECT_EQ(list.GetSample16(0), nullptr);
    EXPECT_EQ(list.Reserve(0), 1);
    EXPECT_NE(list.GetFrame(1), nullptr);
    EXPECT_EQ(list.GetCount(), 3u);
}

TEST(FrameBufferList, BlocksAreZeroedAndAlignedForTheSse2Kernels) {
#if defined(__x86_64__)
    EXPECT_TRUE(ProcessorHasMmx());
    EXPECT_TRUE(ProcessorHasSse());
    EXPECT_TRUE(UseSse2Kernels());
#endif
    CFrameBufferList list;
    list.SetBlockSize(37); // an odd size must not disturb the alignment of the next block
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(list.Reserve(i), 1);
        const BYTE* frame = list.GetFrame(i + 1);
        if (UseSse2Kernels()) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame) % 16, 0u);
        }
        for (int b = 0; b < 37; ++b)
            ASSERT_EQ(frame[b], 0) << "frame " << i + 1 << " byte " << b;
    }
}

TEST(FrameBufferList, CopyBlocksCopiesWholeBlocksOnly) {
    std::vector<BYTE> source(4 * kBlock);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<BYTE>(i + 1);
    const struct {
        const char* name;
        uint64_t bytes;
        int first;
        uint32_t count;
        std::vector<int> marks; // first byte of each frame, -1 for a position without block
    } cases[] = {
        {"two and a half blocks", 2 * kBlock + kBlock / 2, 0, 2, {1, 1 + kBlock}},
        {"two blocks from position 1", 2 * kBlock, 1, 3, {-1, 1, 1 + kBlock}},
        {"half a block makes only the position", kBlock / 2, 2, 3, {-1, -1, -1}},
        {"nothing", 0, 0, 1, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameBufferList list;
        list.SetBlockSize(kBlock);
        list.CopyBlocks(source.data(), c.bytes, c.first);
        EXPECT_EQ(list.GetCount(), c.count);
        EXPECT_EQ(Marks(list), c.marks);
        if (list.GetCount() == 3 && list.GetFrame(3)) {
            EXPECT_EQ(std::memcmp(list.GetFrame(3), source.data() + kBlock, kBlock), 0);
        }
    }
}

TEST(FrameBufferList, CopyBlocksWithoutUsableBlockSizeCopiesNothing) {
    std::vector<BYTE> source(4 * kBlock, 0x55);
    CFrameBufferList unset;
    unset.CopyBlocks(source.data(), source.size(), 1);
    EXPECT_TRUE(unset.IsEmpty());
    // A zero block size still makes the positions up to the first one, as reservations do.
    CFrameBufferList zero;
    zero.SetBlockSize(0);
    zero.CopyBlocks(source.data(), source.size(), 1);
    EXPECT_EQ(zero.GetCount(), 2u);
    EXPECT_EQ(zero.GetFrame(1), nullptr);
    EXPECT_EQ(zero.GetFrame(2), nullptr);
}

TEST(FrameBufferList, CopyBlocksOverwritesAnExistingBlockInPlace) {
    CFrameBufferList list;
    FillNumbered(list, 2);
    BYTE* first = list.GetFrame(1);
    std::vector<BYTE> source(kBlock, 0xA5);
    list.CopyBlocks(source.data(), source.size(), 0);
    EXPECT_EQ(list.GetFrame(1), first);
    EXPECT_EQ(first[kBlock - 1], 0xA5);
    EXPECT_EQ(Marks(list), (std::vector<int>{0xA5, 2}));
}

TEST(FrameBufferList, ByteAtSeesTheBlocksAsOneArray) {
    CFrameBufferList list;
    FillNumbered(list, 3);
    for (int n = 1; n <= 3; ++n)
        for (int b = 0; b < kBlock; ++b)
            list.GetFrame(n)[b] = static_cast<BYTE>(n * 16 + b);
    const struct {
        uint64_t offset;
        int value; // -1: null
    } cases[] = {
        {0, 0x10}, {kBlock + 3, 0x23}, {3 * kBlock - 1, 0x37}, {3 * kBlock, -1}, {UINT64_MAX, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const BYTE* p = list.ByteAt(c.offset);
        if (c.value < 0) {
            EXPECT_EQ(p, nullptr);
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(*p, c.value);
        }
    }
    list.SetBlockSize(0);
    EXPECT_EQ(list.ByteAt(0), nullptr);
}

TEST(FrameBufferList, GetSample16CountsHalfTheBlockSizePerFrame) {
    const struct {
        int64_t blockSize;
        uint64_t index;
        int frame; // 0: null
        int byteOffset;
    } cases[] = {
        {6, 0, 1, 0},
        {6, 2, 1, 4},
        {6, 3, 2, 0},
        {6, 8, 3, 4},
        {6, 9, 0, 0},
        {6, UINT64_MAX, 0, 0},
        // An odd block leaves its last byte out: sample 2 starts frame 2, not byte 4 of frame 1.
        {5, 1, 1, 2},
        {5, 2, 2, 0},
        {1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.blockSize << " sample " << c.index);
        CFrameBufferList list;
        FillNumbered(list, 3, c.blockSize);
        int16_t* sample = list.GetSample16(c.index);
        if (c.frame == 0) {
            EXPECT_EQ(sample, nullptr);
        } else {
            EXPECT_EQ(reinterpret_cast<BYTE*>(sample), list.GetFrame(c.frame) + c.byteOffset);
        }
    }
}

TEST(FrameBufferList, RemoveAllExceptKeepsListedPositionsInOrder) {
    const struct {
        const char* name;
        std::vector<int> keep;
        std::vector<int> marks;
    } cases[] = {
        {"one", {3}, {4}},
        {"two", {1, 4}, {2, 5}},
        {"listed out of order", {4, 1}, {2, 5}},
        {"listed twice", {0, 0}, {1}},
        {"first and last", {5, 0}, {1, 6}},
        {"outside the list", {-1, 6, 100}, {}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFrameBufferList list;
        FillNumbered(list, 6);
        std::vector<BYTE*> blocks;
        for (int n = 1; n <= 6; ++n)
            blocks.push_back(list.GetFrame(n));
        EXPECT_EQ(list.RemoveAllExcept(c.keep.data(), static_cast<int>(c.keep.size())), 1);
        EXPECT_EQ(list.GetCount(), c.marks.size());
        EXPECT_EQ(list.IsEmpty(), c.marks.empty());
        EXPECT_EQ(Marks(list), c.marks);
        // The kept frames are the same blocks, not copies.
        for (std::size_t i = 0; i < c.marks.size(); ++i)
            EXPECT_EQ(list.GetFrame(static_cast<int>(i) + 1),
                      blocks[static_cast<std::size_t>(c.marks[i] - 1)]);
    }
    CFrameBufferList list;
    FillNumbered(list, 2);
    EXPECT_EQ(list.RemoveAllExcept(nullptr, 3), 1);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(FrameBufferList, ClearKeepsTheBlockSizeAndInitForgetsIt) {
    CFrameBufferList list;
    FillNumbered(list, 3);
    EXPECT_EQ(list.Clear(), 1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFrame(1), nullptr);
    EXPECT_EQ(list.Reserve(0), 1);
    EXPECT_EQ(list.GetCount(), 1u);
    list.Init();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetBlockSize(), CFrameBufferList::kUnsetBlockSize);
    EXPECT_EQ(list.Reserve(0), 0);
}

TEST(FrameBufferList, BlockSizeBeyond32BitsIsKept) {
    // A frame of 50000 x 50000 RGB pixels stored with 16-bit samples: the size must not wrap.
    const int64_t size = int64_t{50000} * 50000 * 3 * 2;
    CFrameBufferList list;
    list.SetBlockSize(size);
    EXPECT_EQ(list.GetBlockSize(), size);
    EXPECT_EQ(list.ByteAt(static_cast<uint64_t>(size) - 1), nullptr);
    EXPECT_EQ(list.GetSample16(static_cast<uint64_t>(size) / 2 - 1), nullptr);
}

TEST(FrameBufferList, ReserveToOverwriteClearsEveryBlockButTheOneNamed) {
    // Freed blocks full of marks, which the next blocks of that size are likely to reuse.
    CFrameBufferList list;
    list.SetBlockSize(64);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(list.Reserve(i), 1);
        std::memset(list.GetFrame(i + 1), 0xEE, 64);
    }
    list.Clear();
    ASSERT_EQ(list.ReserveToOverwrite(3), 1);
    EXPECT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetFrame(1), nullptr); // position 0 as Reserve leaves it
    for (int frame : {2, 3}) {
        const BYTE* block = list.GetFrame(frame);
        ASSERT_NE(block, nullptr);
        for (int b = 0; b < 64; ++b)
            ASSERT_EQ(block[b], 0) << "frame " << frame << " byte " << b;
    }
    ASSERT_NE(list.GetFrame(4), nullptr);
    if (UseSse2Kernels()) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(list.GetFrame(4)) % 16, 0u);
    }
    // An existing block is kept as it is.
    std::memset(list.GetFrame(4), 7, 64);
    ASSERT_EQ(list.ReserveToOverwrite(3), 1);
    EXPECT_EQ(list.GetFrame(4)[63], 7);
}

TEST(FrameBufferList, AdoptBlockTakesOnlyAWholeAlignedBlock) {
    const struct {
        const char* name;
        uint64_t size;
        std::size_t shift; // from a 16-byte aligned address
        int position;
        int taken;
    } cases[] = {
        {"a whole block", kBlock, 0, 0, 1},
        {"a larger block, at a new position", kBlock + 5, 0, 2, 1},
        {"a block too small", kBlock - 1, 0, 0, 0},
        {"a misaligned block", kBlock, 1, 0, 0}, // where the kernels need aligned blocks
        {"a negative position", kBlock, 0, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shift && !UseSse2Kernels())
            continue;
        CFrameBufferList list;
        FillNumbered(list, 1); // the former block of position 0 is freed when replaced
        void* memory = nullptr;
        ASSERT_EQ(posix_memalign(&memory, 16, 32), 0);
        BYTE* block = static_cast<BYTE*>(memory) + c.shift;
        EXPECT_EQ(list.AdoptBlock(c.position, block, c.size), c.taken);
        if (c.taken) {
            EXPECT_EQ(list.GetFrame(c.position + 1), block);
            EXPECT_EQ(list.GetCount(), static_cast<uint32_t>(c.position + 1));
        } else {
            EXPECT_EQ(Marks(list), std::vector<int>{1});
            std::free(memory);
        }
    }
    CFrameBufferList unset;
    BYTE spare[16];
    EXPECT_EQ(unset.AdoptBlock(0, spare, sizeof spare), 0);
    EXPECT_EQ(unset.AdoptBlock(0, nullptr, 0), 0);
}

// In a list read once, a frame read for the last time gives back the pages wholly inside it, which then
// read as zero; the page it shares with the next frame and the next frame keep their bytes, and a list not
// marked (or cleared since) keeps all.
TEST(FrameBufferList, DiscardFrameGivesBackOnlyItsOwnWholePagesOfAListReadOnce) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t frame = page * 3 / 2, bytes = 4 * page;
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* source = static_cast<BYTE*>(mapped);
    std::memset(source, 7, bytes);
    CFrameBufferList list;
    list.SetBlockSize(static_cast<int64_t>(frame));
    ASSERT_EQ(list.BorrowBlocks(source, 2 * frame), 1);
    list.DiscardFrame(1);
    EXPECT_EQ(source[0], 7) << "not marked";
    list.SetReadOnce(true);
    list.DiscardFrame(1);
    list.DiscardFrame(0);
    list.DiscardFrame(3);
    EXPECT_EQ(source[0], 0);
    EXPECT_EQ(source[page - 1], 0);
    EXPECT_EQ(source[page], 7) << "shared with frame 2";
    EXPECT_EQ(source[frame], 7) << "frame 2";
    EXPECT_EQ(source[2 * frame - 1], 7);
    list.Clear();
    CFrameBufferList owned;
    FillNumbered(owned, 1, static_cast<int64_t>(2 * page));
    owned.SetReadOnce(true);
    owned.Clear();
    FillNumbered(owned, 1, static_cast<int64_t>(2 * page));
    owned.DiscardFrame(1);
    EXPECT_EQ(owned.GetFrame(1)[0], 1) << "cleared since";
    munmap(mapped, bytes);
}

// Lent blocks are read where they lie and never freed by the list (the sanitizer build sees a free of the
// middle of another allocation); a block adopted over a lent position is the list's own again.
TEST(FrameBufferList, BorrowBlocksLendsWholeAlignedBlocksWithoutOwningThem) {
    constexpr int kLent = 32;
    std::vector<BYTE> source(3 * kLent + kLent / 2);
    {
        CFrameBufferList list;
        list.SetBlockSize(kLent);
        ASSERT_EQ(list.BorrowBlocks(source.data(), source.size()), 1);
        EXPECT_EQ(list.GetCount(), 3u); // the half block is left out
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(list.GetFrame(n), source.data() + (n - 1) * kLent);
        EXPECT_EQ(list.ReleaseBlock(0), nullptr) << "a lent block is not the list's to give";
        EXPECT_EQ(list.BorrowBlocks(source.data(), source.size()), 0) << "only an empty list borrows";
        auto* own = static_cast<BYTE*>(std::aligned_alloc(16, kLent));
        ASSERT_EQ(list.AdoptBlock(1, own, kLent), 1);
        EXPECT_EQ(list.GetFrame(2), own);
    } // frees `own` only
    CFrameBufferList list;
    list.SetBlockSize(kLent);
    EXPECT_EQ(list.BorrowBlocks(source.data(), kLent - 1), 0) << "no whole block";
    EXPECT_EQ(list.BorrowBlocks(nullptr, source.size()), 0);
    if (UseSse2Kernels()) {
        EXPECT_EQ(list.BorrowBlocks(source.data() + 1, 2 * kLent), 0) << "not aligned for the kernels";
        list.SetBlockSize(kLent + 1);
        EXPECT_EQ(list.BorrowBlocks(source.data(), source.size()), 0) << "the second block not aligned";
    }
    EXPECT_TRUE(list.IsEmpty());
}

// Two lists hold a block once when their frames are equal; a write through either gives the writer its own
// copy first, so the other keeps what it held; a frame that differs, or a block lent, is never shared.
TEST(FrameBufferList, EqualFramesAreHeldOnceAndAWriteCopiesTheBlockFirst) {
    CFrameBufferList shown, read;
    FillNumbered(shown, 3);
    FillNumbered(read, 3);
    read.GetFrame(2)[0] = 9; // differs from the shown frame 2
    read.SetTwin(&shown);
    const struct {
        int frame;
        int shared;
    } rows[] = {{1, 1}, {2, 0}, {3, 1}, {0, 0}, {4, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        EXPECT_EQ(read.ShareFrame(r.frame), r.shared);
        if (r.shared) {
            EXPECT_EQ(read.ReadFrame(r.frame), shown.ReadFrame(r.frame));
            EXPECT_TRUE(read.IsShared(r.frame));
            EXPECT_TRUE(shown.IsShared(r.frame));
        }
    }
    read.SetTwin(nullptr);
    EXPECT_NE(read.ReadFrame(2), shown.ReadFrame(2));
    EXPECT_EQ(read.ReleaseBlock(0), nullptr) << "a shared block is not given up";

    // A write on either side: the writer's frame is its own, the other's bytes stay.
    const BYTE* before = shown.ReadFrame(1);
    BYTE* written = shown.GetFrame(1);
    ASSERT_NE(written, nullptr);
    EXPECT_NE(written, before);
    std::memset(written, 7, kBlock);
    EXPECT_EQ(read.ReadFrame(1), before);
    EXPECT_EQ(Marks(read), (std::vector<int>{1, 9, 3}));
    EXPECT_EQ(Marks(shown), (std::vector<int>{7, 2, 3}));
    EXPECT_FALSE(read.IsShared(1));
    read.CopyBlocks(std::vector<BYTE>(kBlock, 5).data(), kBlock, 2);
    EXPECT_EQ(Marks(read), (std::vector<int>{1, 9, 5}));
    EXPECT_EQ(Marks(shown), (std::vector<int>{7, 2, 3}));

    // The shown list gone, the read one keeps the block it shared.
    shown.Init();
    read.SetReadOnce(true);
    read.DiscardFrame(3);
    EXPECT_EQ(Marks(read), (std::vector<int>{1, 9, 5}));

    // Blocks lent by another store are never shared (lent blocks are aligned for the kernels).
    constexpr int kLent = 32;
    std::vector<BYTE> store(2 * kLent, 4);
    CFrameBufferList lent, copy;
    lent.SetBlockSize(kLent);
    ASSERT_EQ(lent.BorrowBlocks(store.data(), store.size()), 1);
    copy.SetBlockSize(kLent);
    copy.CopyBlocks(store.data(), store.size(), 0);
    copy.SetTwin(&lent);
    EXPECT_EQ(copy.ShareFrame(1), 0);
    copy.SetTwin(nullptr);
}

TEST(FrameBufferList, ShareAllFromTakesEveryOwnedBlock) {
    CFrameBufferList shown;
    FillNumbered(shown, 3);
    CFrameBufferList held;
    held.SetBlockSize(kBlock);
    ASSERT_EQ(held.ShareAllFrom(shown), 1);
    EXPECT_EQ(Marks(held), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(held.ShareAllFrom(shown), 0) << "a list not empty";
    shown.Clear();
    EXPECT_EQ(Marks(held), (std::vector<int>{1, 2, 3})) << "the shares outlive the list they came from";

    CFrameBufferList gap, other;
    gap.SetBlockSize(kBlock);
    ASSERT_EQ(gap.Reserve(2), 1); // position 0 without a block
    std::memset(gap.GetFrame(3), 3, kBlock);
    other.SetBlockSize(kBlock);
    EXPECT_EQ(other.ShareAllFrom(gap), 1);
    EXPECT_EQ(other.ReadFrame(1), nullptr);
    EXPECT_EQ(other.ReadFrame(3), gap.ReadFrame(3));
    constexpr int kLent = 32;
    std::vector<BYTE> store(kLent, 4);
    CFrameBufferList lent, none;
    lent.SetBlockSize(kLent);
    ASSERT_EQ(lent.BorrowBlocks(store.data(), store.size()), 1);
    none.SetBlockSize(kLent);
    EXPECT_EQ(none.ShareAllFrom(lent), 0) << "only a lent block";
    EXPECT_TRUE(none.IsEmpty());
    CFrameBufferList wider;
    wider.SetBlockSize(2 * kBlock);
    EXPECT_EQ(wider.ShareAllFrom(held), 0) << "another block size";
    EXPECT_TRUE(wider.IsEmpty());
}
