/*
 * Checks a growable byte buffer that appends at a write end and consumes from a separate read
 * position. Multi-byte values are laid out in the write order and interpreted in the read order,
 * two settings that are independent of each other. The length counts the bytes written, not the
 * size of the block, and the read position may not pass it. The tests go from plain writes and
 * reads to the limits: short reads, null pointers, sizes that overflow, failed allocations,
 * rewinding and freeing. Each one builds its own buffer, so they share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"

namespace {

// Copies from the start of the block to the write end, whatever has been read already. A freed
// buffer or one whose allocation failed has null data, which becomes an empty vector.
std::vector<BYTE> Contents(const Buffer& buffer) {
    const BYTE* data = buffer.GetData();
    return data == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(data, data + buffer.GetLength());
}

// Stops at the first zero byte, so it suits expected contents without embedded zeros.
std::vector<BYTE> Bytes(const char* text) {
    return std::vector<BYTE>(text, text + std::strlen(text));
}

} // namespace

TEST(Buffer, ByteOrdersDefaultToBigEndianAndIgnoreUnknownCodes) {
    Buffer buffer;
    EXPECT_EQ(buffer.GetWriteByteOrder(), Buffer::BigEndian);
    EXPECT_EQ(buffer.GetReadByteOrder(), Buffer::BigEndian);
    // Little endian is set first so that the unknown code 0 can be told apart from a reset:
    // falling back to the default would show big endian.
    buffer.SetWriteByteOrder(Buffer::LittleEndian);
    buffer.SetWriteByteOrder(0);
    buffer.SetReadByteOrder(3);
    EXPECT_EQ(buffer.GetWriteByteOrder(), Buffer::LittleEndian);
    EXPECT_EQ(buffer.GetReadByteOrder(), Buffer::BigEndian);
}

TEST(Buffer, WritersLayOutValuesInTheWriteOrder) {
    struct Case {
        BYTE order;
        std::vector<BYTE> expected;
    } const cases[] = {
        {Buffer::LittleEndian,
         {0xAB, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {Buffer::BigEndian,
         {0xAB, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order));
        Buffer buffer;
        buffer.SetWriteByteOrder(c.order);
        // A single byte is the same in both orders, and it pushes the wider values to the odd
        // offsets 1, 3 and 7, so the writers must cope with unaligned positions.
        EXPECT_TRUE(buffer.Write8(0xAB));
        EXPECT_TRUE(buffer.Write16(0x0102));
        EXPECT_TRUE(buffer.Write32(16909060)); // 0x01020304
        EXPECT_TRUE(buffer.Write64(0x0102030405060708ull));
        EXPECT_EQ(Contents(buffer), c.expected);
    }
}

TEST(Buffer, ReadersTakeValuesInTheReadOrder) {
    struct Case {
        BYTE writeOrder;
        BYTE readOrder;
        WORD word;
        DWORD dword;
    } const cases[] = {
        {Buffer::LittleEndian, Buffer::LittleEndian, 0x0102, 0x01020304},
        {Buffer::BigEndian, Buffer::BigEndian, 0x0102, 0x01020304},
        // Differing orders convert values as they pass.
        {Buffer::LittleEndian, Buffer::BigEndian, 0x0201, 0x04030201},
        {Buffer::BigEndian, Buffer::LittleEndian, 0x0201, 0x04030201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.writeOrder) << " then " << int(c.readOrder));
        Buffer buffer;
        buffer.SetWriteByteOrder(c.writeOrder);
        buffer.SetReadByteOrder(c.readOrder);
        // As in the writers' test, one leading byte makes the later values unaligned. With
        // differing orders, 0x0102 written little endian is stored as 02 01 and read big endian as
        // 0x0201.
        buffer.Write8(0x7F);
        buffer.Write16(0x0102);
        buffer.Write32(0x01020304);
        EXPECT_EQ(buffer.Read8(), 0x7F);
        EXPECT_EQ(buffer.Read16(), c.word);
        EXPECT_EQ(buffer.Read32(), c.dword);
        EXPECT_EQ(buffer.GetRemaining(), 0u);
    }
}

TEST(Buffer, ShortReadCopiesWhatRemains) {
    Buffer buffer;
    buffer.Write("abcdef", 6);
    char head[4] = {};
    ASSERT_EQ(buffer.Read(head, 4), 4u);

    // The dashes show how far the copy went: two of the six bytes remain, so the last two places
    // must keep theirs.
    char tail[4] = {'-', '-', '-', '-'};
    EXPECT_EQ(buffer.Read(tail, 4), 2u);
    EXPECT_EQ(std::string(tail, 4), "ef--");
    EXPECT_EQ(buffer.GetReadPosition(), 6u);
    EXPECT_EQ(buffer.Read(tail, 4), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 6u);
}

TEST(Buffer, ReadWithoutDestinationCopiesNothing) {
    Buffer buffer;
    buffer.Write("abcd", 4);
    EXPECT_EQ(buffer.Read(nullptr, 2), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
}

TEST(Buffer, ValueReadersRefuseToReadPastTheEnd) {
    Buffer buffer;
    buffer.SetReadByteOrder(Buffer::LittleEndian);
    buffer.Write("\x11\x22\x33", 3);
    // Four bytes are wanted and three are there, so the result is 0 and nothing is consumed; the
    // next Read16 therefore still starts at 0x11. A refused read returns the same 0 as a stored
    // zero, and only the read position tells them apart.
    EXPECT_EQ(buffer.Read32(), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    EXPECT_EQ(buffer.Read16(), 0x2211);
    EXPECT_EQ(buffer.Read16(), 0);
    EXPECT_EQ(buffer.GetReadPosition(), 2u);
    EXPECT_EQ(buffer.Read8(), 0x33);
    EXPECT_EQ(buffer.Read8(), 0);
    EXPECT_EQ(buffer.GetReadPosition(), 3u);
}

TEST(Buffer, WriteGrowsToExactlyTheSizeNeededAndKeepsContents) {
    // The constructor's size reserves a block but writes nothing, so the length starts at 0. The
    // first write fills the four bytes and the second has to grow the block to seven.
    Buffer buffer(4);
    ASSERT_NE(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_TRUE(buffer.Write("abcd", 4));
    EXPECT_TRUE(buffer.Write("efg", 3));
    EXPECT_EQ(Contents(buffer), Bytes("abcdefg"));
    // Growth is exact, so the block ends where the data ends.
    EXPECT_FALSE(buffer.SetPosition(8));
    EXPECT_TRUE(buffer.SetPosition(7));
}

TEST(Buffer, WriteWithoutSourceAppendsNothing) {
    Buffer buffer;
    buffer.Write("ab", 2);
    // A null source fails only when bytes are asked for; a zero-length write succeeds and does
    // nothing.
    EXPECT_FALSE(buffer.Write(nullptr, 3));
    EXPECT_TRUE(buffer.Write(nullptr, 0));
    EXPECT_EQ(Contents(buffer), Bytes("ab"));
}

TEST(Buffer, WriteOfItsOwnBytesSurvivesReallocation) {
    Buffer buffer;
    buffer.Write("abcd", 4);
    // The source lies inside the buffer's own block, which must grow from 4 to 7 bytes and may
    // move. The bytes have to be copied while the old block is still valid, or the tail would come
    // from freed memory.
    EXPECT_TRUE(buffer.Write(buffer.GetData() + 1, 3));
    EXPECT_EQ(Contents(buffer), Bytes("abcdbcd"));
}

TEST(Buffer, WriteBeyondTheLargestLengthIsRefusedWithoutWrapping) {
    Buffer buffer;
    buffer.Write("x", 1);
    const BYTE small[4] = {};
    // end + n would pass 32 bits: refused before the source is touched.
    EXPECT_FALSE(buffer.Write(small, Buffer::MaxSize));
    // In 64-bit arithmetic 1 + ~0ull wraps to 0, so a limit tested on the sum would let this
    // length through.
    EXPECT_FALSE(buffer.Write(small, ~0ull));
    EXPECT_EQ(Contents(buffer), Bytes("x"));
}

TEST(Buffer, FailedAllocationLeavesAnEmptyBufferThatStillGrows) {
    // A size over the limit does not throw from the constructor; it shows as null data, and a
    // later write allocates afresh.
    Buffer buffer(Buffer::MaxSize + 1);
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_TRUE(buffer.Write("ok", 2));
    EXPECT_EQ(Contents(buffer), Bytes("ok"));
}

TEST(Buffer, ResizeDropsContentsAndReportsAllocation) {
    Buffer buffer;
    buffer.Write("abcd", 4);
    // Moves the read position to 1, so that its return to 0 after Resize proves something.
    buffer.Read8();
    EXPECT_TRUE(buffer.Resize(16));
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    ASSERT_NE(buffer.GetData(), nullptr);

    // A refused size also gives up the 16-byte block obtained above: the buffer ends empty instead
    // of keeping its former storage.
    EXPECT_FALSE(buffer.Resize(Buffer::MaxSize + 1));
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetLength(), 0u);
}

TEST(Buffer, SetPositionRewindsForReuseWithinTheBlock) {
    Buffer buffer(8);
    buffer.Write("abcdef", 6);
    buffer.Read8();
    // Moving the write end back to 0 takes the read position, then at 1, back with it; otherwise
    // it would lie past the written bytes.
    EXPECT_TRUE(buffer.SetPosition(0));
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    buffer.Write("XY", 2);
    EXPECT_EQ(Contents(buffer), Bytes("XY"));

    // The whole block may be claimed (a caller filled it through GetData), never more.
    EXPECT_TRUE(buffer.SetPosition(8));
    EXPECT_EQ(buffer.GetLength(), 8u);
    // Nothing was written to bytes 6 and 7, so their zeros show that the block is cleared when
    // allocated.
    EXPECT_EQ(std::memcmp(buffer.GetData() + 6, "\0\0", 2), 0);
    EXPECT_FALSE(buffer.SetPosition(9));
    EXPECT_EQ(buffer.GetLength(), 8u);
}

TEST(Buffer, SetReadPositionStaysWithinWrittenBytes) {
    // The block holds 16 bytes but only 4 are written, so the bound under test is the length.
    // Position 4, the end itself, is accepted with nothing left to read; 5 is refused although it
    // lies within the block.
    Buffer buffer(16);
    buffer.Write("abcd", 4);
    EXPECT_TRUE(buffer.SetReadPosition(2));
    EXPECT_EQ(buffer.Read8(), 'c');
    EXPECT_TRUE(buffer.SetReadPosition(4));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    EXPECT_FALSE(buffer.SetReadPosition(5));
    EXPECT_EQ(buffer.GetReadPosition(), 4u);
    EXPECT_EQ(buffer.GetLength(), 4u);
}

TEST(Buffer, FreeEmptiesTheBuffer) {
    Buffer buffer;
    buffer.Write("abcd", 4);
    buffer.Read8();
    buffer.Free();
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetLength(), 0u);
    EXPECT_EQ(buffer.GetReadPosition(), 0u);
    char out[4];
    EXPECT_EQ(buffer.Read(out, 4), 0u);
    // Freeing is not final: the next write allocates a new block and starts at offset 0.
    EXPECT_TRUE(buffer.Write("z", 1));
    EXPECT_EQ(Contents(buffer), Bytes("z"));
}
