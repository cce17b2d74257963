/*
 * Keeps a heap block with two offsets: writes append at the end offset, reads advance a separate
 * read position towards it. The fixed-size writers arrange their bytes in the write order and pass
 * them to Write, which grows the block when needed; the 16 and 32 bit readers fetch raw bytes
 * through ReadValue and assemble them in the read order. Throughout, read position <= end <=
 * capacity <= MaxSize, and the unsigned subtractions rely on it.
 */
#include "dicomlib/Buffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dicomlib/CLogFile.h"

namespace {

const char kShortRead[] =
    "vous voulez lire plus de ce que le buffer contient !! je vais vous lire ce qui reste !!!";

} // namespace

Buffer::Buffer(std::uint64_t size) {
    if (!Resize(size)) {
        // Log texts are Windows-1252, hence the escaped e-acute.
        char text[96];
        std::snprintf(text, sizeof text, "Class Buffer : Allocation m\xe9moire impossible de %llu octets",
                      static_cast<unsigned long long>(size));
        gLogFile.LOG_fn_Write(text);
    }
}

Buffer::~Buffer() = default;

bool Buffer::Resize(std::uint64_t size) {
    // Freed before the new block is requested, so a refused or failed request leaves the buffer
    // empty, without its old contents.
    Free();
    if (size == 0)
        return true;
    if (size > MaxSize)
        return false;
    // Zero-filled, so SetPosition within the block never exposes stale memory.
    m_data.reset(static_cast<BYTE*>(std::calloc(static_cast<std::size_t>(size), 1)));
    if (m_data == nullptr)
        return false;
    m_capacity = size;
    return true;
}

void Buffer::SetWriteByteOrder(BYTE order) {
    if (order == LittleEndian || order == BigEndian)
        m_writeByteOrder = order;
}

void Buffer::SetReadByteOrder(BYTE order) {
    if (order == LittleEndian || order == BigEndian)
        m_readByteOrder = order;
}

bool Buffer::Grow(std::uint64_t size) {
    // With no block yet, realloc acts as malloc, so an empty buffer can grow too. Unlike Resize,
    // this doesn't zero the added bytes; Write fills them at once.
    void* grown = std::realloc(m_data.get(), static_cast<std::size_t>(size));
    if (grown == nullptr)
        return false; // the old block is still ours
    (void)m_data.release(); // moved or extended by realloc
    m_data.reset(static_cast<BYTE*>(grown));
    m_capacity = size;
    return true;
}

bool Buffer::Write(const void* bytes, std::uint64_t n) {
    if (n == 0)
        return true;
    // Written as a subtraction because m_end + n could wrap around for a huge n.
    if (bytes == nullptr || n > MaxSize - m_end)
        return false;
    const BYTE* source = static_cast<const BYTE*>(bytes);
    if (n > m_capacity - m_end) {
        // A source inside our own block moves with it when the block is reallocated.
        const auto address = reinterpret_cast<std::uintptr_t>(source);
        const auto first = reinterpret_cast<std::uintptr_t>(m_data.get());
        const bool inside = m_data != nullptr && address >= first && address < first + m_capacity;
        // Kept as an offset because the old address is no longer valid once realloc has moved the
        // block.
        const std::uint64_t offset = inside ? address - first : 0;
        if (!Grow(m_end + n))
            return false;
        if (inside)
            source = m_data.get() + offset;
    }
    // memmove, since a source inside the block may overlap the target.
    std::memmove(m_data.get() + m_end, source, static_cast<std::size_t>(n));
    m_end += n;
    return true;
}

bool Buffer::Write8(BYTE value) {
    return Write(&value, 1);
}

bool Buffer::Write16(WORD value) {
    const BYTE low = static_cast<BYTE>(value & 0xFF);
    const BYTE high = static_cast<BYTE>(value >> 8);
    const BYTE bytes[2] = {m_writeByteOrder == LittleEndian ? low : high,
                           m_writeByteOrder == LittleEndian ? high : low};
    return Write(bytes, 2);
}

// Wider values are laid out as halves in the write order, and appended whole or not at all.
bool Buffer::Write32(DWORD value) {
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i) {
        // In big endian order 0x01020304 takes shifts 24, 16, 8 and 0, giving 01 02 03 04; little
        // endian gives 04 03 02 01.
        const int shift = m_writeByteOrder == LittleEndian ? 8 * i : 8 * (3 - i);
        bytes[i] = static_cast<BYTE>(value >> shift);
    }
    return Write(bytes, 4);
}

bool Buffer::Write64(ULONGLONG value) {
    BYTE bytes[8];
    for (int i = 0; i < 8; ++i) {
        const int shift = m_writeByteOrder == LittleEndian ? 8 * i : 8 * (7 - i);
        bytes[i] = static_cast<BYTE>(value >> shift);
    }
    return Write(bytes, 8);
}

std::uint64_t Buffer::Read(void* destination, std::uint64_t n) {
    if (n == 0 || destination == nullptr)
        return 0;
    // Unlike ReadValue, a short read here still delivers what remains: asking for 10 bytes with 4
    // left copies 4 and returns 4.
    std::uint64_t count = GetRemaining();
    if (count < n)
        gLogFile.LOG_fn_Write(kShortRead);
    else
        count = n;
    if (count > 0)
        std::memmove(destination, m_data.get() + m_readPosition, static_cast<std::size_t>(count));
    m_readPosition += count;
    return count;
}

// All or nothing, so a value is never assembled from part of its bytes.
bool Buffer::ReadValue(BYTE* bytes, std::uint64_t n) {
    if (GetRemaining() < n) {
        gLogFile.LOG_fn_Write(kShortRead);
        return false;
    }
    std::memcpy(bytes, m_data.get() + m_readPosition, static_cast<std::size_t>(n));
    m_readPosition += n;
    return true;
}

BYTE Buffer::Read8() {
    BYTE value = 0;
    ReadValue(&value, 1);
    return value;
}

WORD Buffer::Read16() {
    BYTE bytes[2] = {};
    if (!ReadValue(bytes, 2))
        return 0;
    // The bytes 12 34 (hex) read as 0x3412 in little endian order and as 0x1234 in big endian
    // order.
    if (m_readByteOrder == LittleEndian)
        return static_cast<WORD>(bytes[0] | bytes[1] << 8);
    return static_cast<WORD>(bytes[0] << 8 | bytes[1]);
}

DWORD Buffer::Read32() {
    BYTE bytes[4] = {};
    if (!ReadValue(bytes, 4))
        return 0;
    DWORD value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = m_readByteOrder == LittleEndian ? 8 * i : 8 * (3 - i);
        value |= static_cast<DWORD>(bytes[i]) << shift;
    }
    return value;
}

bool Buffer::SetPosition(std::uint64_t offset) {
    // The limit is the capacity, not the end, so the end can also move forward over bytes that
    // were not appended.
    if (offset > m_capacity)
        return false;
    m_end = offset;
    m_readPosition = offset;
    return true;
}

bool Buffer::SetReadPosition(std::uint64_t offset) {
    if (offset > m_end)
        return false;
    m_readPosition = offset;
    return true;
}

// The byte orders survive, so a buffer reused after Free or Resize keeps its settings.
void Buffer::Free() {
    m_data.reset();
    m_end = 0;
    m_capacity = 0;
    m_readPosition = 0;
}
