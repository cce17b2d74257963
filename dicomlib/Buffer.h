#pragma once
// The growable byte block through which element headers, binary values and whole serialised datasets pass.
// Reading and writing each have their own byte order, so values read in one order can be written in the
// other.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/win32/wintypes.h"

class Buffer {
public:
    static constexpr BYTE LittleEndian = 1;
    static constexpr BYTE BigEndian = 2;
    // Every length a dataset carries fits in 32 bits, so a larger block is refused like a failed allocation.
    static constexpr std::uint64_t MaxSize = 0xFFFFFFFFu;

    Buffer() = default;
    // Logs and stays empty when the block cannot be had; later writes try to grow it.
    explicit Buffer(std::uint64_t size);
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    virtual ~Buffer();

    // Drops the contents and the old block for a new zero-filled one of size bytes; true when it was had.
    bool Resize(std::uint64_t size);
    // 1 little endian or 2 big endian; other values are ignored.
    void SetWriteByteOrder(BYTE order);
    void SetReadByteOrder(BYTE order);
    BYTE GetWriteByteOrder() const { return m_writeByteOrder; }
    BYTE GetReadByteOrder() const { return m_readByteOrder; }

    // Appends all n bytes or nothing; the block grows to exactly the size needed.
    bool Write(const void* bytes, std::uint64_t n);
    bool Write8(BYTE value);
    bool Write16(WORD value);
    bool Write32(DWORD value);
    bool Write64(ULONGLONG value);

    // Copies up to n bytes from the read position and returns how many; a short read is logged.
    std::uint64_t Read(void* destination, std::uint64_t n);
    // When fewer bytes remain than the value needs: logged, 0, and the read position is left alone.
    BYTE Read8();
    WORD Read16();
    DWORD Read32();

    BYTE* GetData() { return m_data.get(); }
    const BYTE* GetData() const { return m_data.get(); }
    // Number of bytes written (the offset of the next write).
    std::uint64_t GetLength() const { return m_end; }
    std::uint64_t GetReadPosition() const { return m_readPosition; }
    std::uint64_t GetRemaining() const { return m_readPosition < m_end ? m_end - m_readPosition : 0; }

    // Sets both the end and the read position; 0 empties the buffer for reuse. Refused (false) beyond the
    // block, whose bytes past the end are zero or written earlier.
    bool SetPosition(std::uint64_t offset);
    // Refused (false) beyond the end.
    bool SetReadPosition(std::uint64_t offset);
    // Releases the block; the buffer is empty afterwards.
    void Free();

private:
    bool Grow(std::uint64_t size);
    bool ReadValue(BYTE* bytes, std::uint64_t n);

    struct BlockFree {
        void operator()(BYTE* p) const { std::free(p); }
    };
    std::unique_ptr<BYTE, BlockFree> m_data; // grown with realloc
    std::uint64_t m_end = 0;
    std::uint64_t m_capacity = 0;
    BYTE m_writeByteOrder = BigEndian;
    BYTE m_readByteOrder = BigEndian;
    std::uint64_t m_readPosition = 0;
};
