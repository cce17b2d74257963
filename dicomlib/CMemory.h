#pragma once
// A run of bytes filled once and read back: pixel data of an element, input and output of the codecs. The
// bytes live in one block sized in advance (memory mode) or in a temporary file (file mode, for stores of
// more than 300,000,000 bytes). The length is where the next write goes; the read position is independent.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "dicomlib/cFMM.h"
#include "platform/win32/wintypes.h"

class CMemory {
public:
    static constexpr std::size_t kNameSize = 1024;
    // Drive types of the current folder, as the platform reports them.
    static constexpr UINT kDriveRemovable = 2;
    static constexpr UINT kDriveFixed = 3;
    static constexpr UINT kDriveCdrom = 5;

    CMemory();
    virtual ~CMemory();
    CMemory(const CMemory&) = delete;
    CMemory& operator=(const CMemory&) = delete;

    // With a name, builds the temporary file name for the drive of the current folder. fileBacked nonzero
    // selects file mode, 0 memory mode. Returns the name buffer.
    char* SetName(const char* name, int fileBacked);
    // The same for a given drive type: "%c:\%s_%d" on a removable or CD-ROM drive (the Windows folder's
    // drive), "..\DATA\TEMP\%s_%d" on a fixed one, the name buffer unchanged on any other.
    char* SetNameOnDrive(const char* name, int fileBacked, UINT driveType);
    int AllocMemory(uint32_t size);
    // File mode over `length` bytes of an existing file from `offset`: the bytes are read where they lie,
    // never copied, and the store writes nothing (its writes fail) nor removes the file. 1 when the file
    // opens for reading and holds those bytes.
    int AttachFileRegion(const char* path, uint32_t offset, uint32_t length);
    bool IsFileRegion() const { return m_region; }
    int Write(const void* buffer, uint32_t count);
    // Appends count bytes read from an open file at its current position.
    int Write(cFMM* file, uint32_t count);
    // 1 only when all count bytes were read; a request past the length reads what is left.
    int Read(void* buffer, uint32_t count);
    // Appends every byte the other store holds; its read position is left alone.
    int WriteFromFile(CMemory* other);
    // Swaps the two bytes of each 16-bit word in the first count bytes.
    int SwapBytes(uint32_t count);
    // Origin 1: forward, 2: backward, other: from the start. A move below 0 or past 32 bits is refused (0).
    int SeekRead(uint32_t offset, int origin);
    // As SeekRead, on the length; in memory mode a length past the block is refused too. Bytes a moved length
    // takes in that were never written read as zeros.
    int SeekWrite(uint32_t offset, int origin);
    // Memory mode: count bytes the caller has written at GetData() + GetLength() join the content. 0 (nothing
    // changes) when they would pass the block.
    int AppendWritten(uint32_t count);
    uint32_t GetLength() const { return m_length; }
    int clear();
    // Memory mode: forgets the block without freeing it, for a caller that has taken it over (a malloc'd
    // block of GetCapacity() bytes); the store is left empty.
    void DetachBlock();

    // Memory mode: the block (null in file mode), valid up to GetLength().
    unsigned char* GetData() { return m_data.get(); }
    const unsigned char* GetData() const { return m_data.get(); }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetReadPosition() const { return m_readPosition; }
    bool IsMemoryMode() const { return m_memoryMode != 0; }
    const char* GetName() const { return m_name; }

    // Only the digits and dots of a UID may enter a temporary file name: text read from a file must never
    // steer a path. At most 64 characters are kept.
    static void UidForName(const char* uid, char* out, std::size_t outSize);

    // Numbers temporary file names, process-wide.
    static std::atomic<uint32_t> s_nameCounter;

private:
    struct FreeDeleter {
        void operator()(unsigned char* p) const;
    };

    bool ReadFileAt(uint32_t offset, void* buffer, uint32_t count);
    bool WriteFileAt(uint32_t offset, const void* buffer, uint32_t count);
    bool SeekFile(uint32_t offset);
    int AllocFile();
    // Frees the block, closes the file and removes it when this store made it; false when that could not be
    // done for want of memory.
    bool ReleaseStorage();

    char m_name[kNameSize] = {};
    std::unique_ptr<cFMM> m_file; // made anew for each temporary file, so no error flag outlives it
    std::unique_ptr<unsigned char, FreeDeleter> m_data;
    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint32_t m_written = 0; // memory mode: the block's bytes below this were written; the rest is not cleared
    uint32_t m_readPosition = 0;
    int m_memoryMode = 1;
    bool m_ownsFile = false; // the file of m_name was created by this store
    bool m_region = false;   // the bytes lie in another's file, from m_regionStart, read only
    uint32_t m_regionStart = 0;
};
