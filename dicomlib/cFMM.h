#pragma once
// The dataset library's one file class: opens, reads and writes through the platform's CFile, logs every
// failure in French, keeps a sticky error flag, and can hold a memory image of a file (whole, or grown
// block by block) that the Part 10 reader parses in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CFile.h"
#include "platform/mfc/CString.h"

class cQuickRead {
public:
    cQuickRead() = default;
    virtual ~cQuickRead();
    cQuickRead(const cQuickRead&) = delete;
    cQuickRead& operator=(const cQuickRead&) = delete;

    unsigned char* m_data = nullptr; // malloc'ed; moves when a block is appended
    uint32_t m_loaded = 0;           // bytes read from the file so far, the offset of the next block
    uint32_t m_valid = 0;            // bytes of m_data holding file data
    uint32_t m_position = 0;         // the parser's cursor; the loaders only reset it
    uint32_t m_fileSize = 0;
    uint32_t m_capacity = 0;
};

class cFMM {
public:
    cFMM();
    ~cFMM();
    cFMM(const cFMM&) = delete;
    cFMM& operator=(const cFMM&) = delete;

    int FMM_fn_bOpenFile(const char* path, UINT flags);
    int OpenReadOnly(const char* path);
    int OpenWriteOnly(const char* path);
    int OpenWriteNoTruncate(const char* path);
    uint32_t Read(void* buffer, uint32_t count);
    int Write(const void* buffer, uint32_t count);
    int Seek(int32_t offset, int origin);
    uint32_t GetLength();
    uint32_t GetPosition();
    bool IsClosed() const { return m_cFile.m_hFile == CFile::hFileNull; }
    void Close();

    int LoadWholeFile(const char* path);
    int LoadFirstBlock(const char* path, uint32_t blockSize);
    int ReadNextBlock(uint32_t* count);
    int ReleaseImage();
    // Gives back the image's bytes from `keep` on while the file stays open to read them again; a file
    // loaded whole keeps them, having no other copy. 1 when done or nothing to do.
    int TrimImage(uint32_t keep);
    int CopyFrom(cFMM& source, uint32_t count);

    // One line, line feed included, into the caller's buffer of `capacity` bytes, always terminated; a
    // longer line is cut and the rest of it skipped. 1 when the line counts at least 10 bytes.
    int ReadTextLine(char** buffer, std::size_t capacity);
    // Viewer only: one line, line feed included; 0 at the end of the file.
    int ReadLine(CString& line);
    int ReportFileError(const CFileException& e);

    // The log's own file: its failures are never reported through the log, which would recurse.
    void SetIsLogFile(bool isLog) { m_isLogFile = isLog; }
    cQuickRead* GetImage() const { return m_image.get(); }
    bool IsFullyBuffered() const { return m_fullyBuffered != 0; }
    bool HasError() const { return m_error != 0; }

    std::unique_ptr<cQuickRead> m_image;
    CFile m_cFile;

private:
    void Log(const char* format, const char* name = nullptr);
    // False when the name cannot be held.
    bool SetName(const char* path);
    void FreeName();
    int CloseLogged();
    // Gives back the bytes read ahead for line reads, so the file position is where the caller left it.
    bool DropReadAhead();
    int NextByte(); // -1 at the end or on failure

    int32_t m_error = 0;
    std::string m_name; // empty when no file is named
    int32_t m_fullyBuffered = 0;
    bool m_isLogFile = false;
    std::vector<char> m_readAhead;
    std::size_t m_readAheadPos = 0;
    ULONGLONG m_readAheadEnd = 0; // the file's position just after the bytes read ahead
};
