#pragma once
// Binary file object of the class library over a POSIX descriptor. Paths are Windows-form and resolved
// ignoring case. Share flags are accepted but advisory only: POSIX has no mandatory sharing modes.
#include "platform/mfc/CException.h"
#include "platform/mfc/CString.h"
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

namespace platform {
struct FileIdentity;
}

class PLATFORM_API CFileException : public CException {
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCSTR fileName = nullptr);
    BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const override;

    // The cause that a POSIX errno value stands for.
    static int ErrnoToException(int err);
    [[noreturn]] static void ThrowErrno(int err, LPCSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class PLATFORM_API CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile();
    // Opens or throws CFileException.
    CFile(LPCSTR fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *error when given; never throws for a file error.
    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    // The reads and writes throw CFileException on a failure of the system call; Read returns 0 at the end.
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG newLength);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    // The identity of the open file (platform/shared_blocks.h). False when it has none, or none to trust: a
    // file written or changed in the last two seconds could be written again within the same tick of the
    // file system's clock (two seconds on FAT) and keep its identity with other bytes.
    bool Identify(platform::FileIdentity& identity) const;

    static void Rename(LPCSTR oldName, LPCSTR newName);
    static void Remove(LPCSTR fileName);

    HANDLE m_hFile;

protected:
    int Fd() const;
    CString m_strFileName;
};
