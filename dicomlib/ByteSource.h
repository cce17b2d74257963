#pragma once
// The bytes the Part 10 reader parses, behind one bounds-checked cursor: a memory image of the file (a
// fixed block, or a cFMM image that grows block by block) or an open file. The cursor is an offset from the
// start of the file, never a pointer, so a block that moves when it grows leaves nothing dangling. Every
// read checks that its bytes are there first; a read that cannot be served changes nothing.
#include <cstdint>
#include <vector>

#include "platform/win32/wintypes.h"

class cFMM;
class cQuickRead;
class CMemory;

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The reader logs different texts for a memory image and for an open file.
    virtual bool IsFile() const = 0;
    // Offset just past the last byte that can be read now.
    virtual uint64_t End() const = 0;
    // False while more of the file may still be loaded beyond End().
    virtual bool IsComplete() const = 0;

    uint64_t Tell() const { return m_position; }
    uint64_t Available() const { return m_position < End() ? End() - m_position : 0; }

    // All n bytes or nothing.
    bool Read(void* out, uint64_t n);
    // n bytes starting `ahead` bytes after the cursor, which stays.
    bool Peek(uint64_t ahead, void* out, uint64_t n);
    bool Skip(uint64_t n);
    // Any offset from 0 to End().
    bool SeekTo(uint64_t offset);
    // n contiguous bytes at the cursor, valid until the next call on this source; null when fewer are there.
    virtual const BYTE* View(uint64_t n) = 0;
    // Appends n bytes at the cursor to the store and moves past them.
    virtual bool CopyTo(CMemory& store, uint32_t n) = 0;

protected:
    virtual bool Fetch(uint64_t offset, void* out, uint64_t n) = 0;
    uint64_t m_position = 0;
};

// A memory image: the caller's block, or the image of a cFMM followed as it grows (its data pointer and
// valid count are read anew at every access).
class MemorySource : public ByteSource {
public:
    // A whole file held by the caller; the block must outlive the source.
    MemorySource(const BYTE* data, uint64_t size);
    // Complete once every byte of the file is in the image.
    explicit MemorySource(const cQuickRead& image);

    bool IsFile() const override { return false; }
    uint64_t End() const override;
    bool IsComplete() const override;
    const BYTE* View(uint64_t n) override;
    bool CopyTo(CMemory& store, uint32_t n) override;

private:
    bool Fetch(uint64_t offset, void* out, uint64_t n) override;
    const BYTE* Data() const;

    const BYTE* m_data = nullptr;
    uint64_t m_size = 0;
    const cQuickRead* m_image = nullptr;
};

// An open file read through a window of read-ahead, from the file's position when the source is made. The
// file's own position is set to the cursor again when the source is destroyed.
class FileSource : public ByteSource {
public:
    explicit FileSource(cFMM& file);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    bool IsFile() const override { return true; }
    uint64_t End() const override { return m_end; }
    bool IsComplete() const override { return true; }
    const BYTE* View(uint64_t n) override;
    bool CopyTo(CMemory& store, uint32_t n) override;
    cFMM& File() { return m_file; }
    // Puts the file's position at the cursor, for a caller that reads the file itself.
    bool SyncFile();

private:
    bool Fetch(uint64_t offset, void* out, uint64_t n) override;
    bool SeekFile(uint64_t offset);
    bool FillWindow(uint64_t offset, uint64_t n);

    cFMM& m_file;
    uint64_t m_end = 0;
    std::vector<BYTE> m_window;
    uint64_t m_windowStart = 0;
    uint64_t m_windowLength = 0;
    bool m_failed = false;
};

// The memory image of an open file (made by cFMM::LoadFirstBlock), grown as far as the parser hands values
// out in place: element headers and values come from the image, while whatever lies beyond it (item headers,
// fragments, frames, values after Pixel Data) is read where it lies in the file, so pixel bytes are copied
// once, into their store, and never held twice. The reader sees the memory form; the whole file counts as
// there.
class FileImageSource : public ByteSource {
public:
    // Bytes the image grows by at least.
    static constexpr uint64_t kGrowth = 540672;

    explicit FileImageSource(cFMM& file);

    bool IsFile() const override { return false; }
    uint64_t End() const override;
    bool IsComplete() const override { return true; }
    const BYTE* View(uint64_t n) override;
    bool CopyTo(CMemory& store, uint32_t n) override;

private:
    bool Fetch(uint64_t offset, void* out, uint64_t n) override;
    uint64_t Loaded() const;
    bool LoadUpTo(uint64_t end);
    // n bytes at offset from the file itself; the image stays as it is.
    bool ReadFile(uint64_t offset, void* out, uint64_t n);

    cFMM& m_file;
    std::vector<BYTE> m_window; // a value viewed far beyond the image
};
