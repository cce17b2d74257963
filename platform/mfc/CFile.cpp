/*
 * Implements the library's file class on POSIX descriptors and turns errno values into
 * CFileException causes. Open translates the flags and the path and stores the descriptor in
 * m_hFile; the other operations on an open file get it back through Fd. Read and Write share
 * Transfer, which repeats partial and interrupted calls. Open reports failure by its return value
 * and an optional error object, while the constructor and most other operations throw. Close
 * reports errors, whereas Abort, also used by the destructor, drops them.
 */
#include "platform/mfc/CFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/shared_blocks.h"

#include "platform/win32/crt.h"
#include "platform/win32/paths.h"

CException::~CException() = default;

// The base class has no text to offer: the buffer becomes an empty string and FALSE says so.
BOOL CException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (buffer && size)
        buffer[0] = '\0';
    return FALSE;
}

CFileException::CFileException(int cause, LONG osError, LPCSTR fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName ? fileName : "") {}

BOOL CFileException::GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (!buffer || !size)
        return FALSE;
    // An OS error of 0 or below, such as the -1 that Open starts with, has no errno text and gives
    // "file error". Text that does not fit is cut and still terminated.
    std::snprintf(buffer, size, "%s: %s", static_cast<LPCSTR>(m_strFileName),
                  m_lOsError > 0 ? std::strerror(static_cast<int>(m_lOsError)) : "file error");
    return TRUE;
}

// Several errno values share a cause, so the exact one survives only in m_lOsError. Codes not
// listed become genericException.
int CFileException::ErrnoToException(int err) {
    switch (err) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
    case EINVAL:
    case EOVERFLOW:
        return badSeek;
    case EIO:
        return hardIO;
    case ETXTBSY:
    case EBUSY:
        return sharingViolation;
    case ENOLCK:
    case EDEADLK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    default:
        return genericException;
    }
}

void CFileException::ThrowErrno(int err, LPCSTR fileName) {
    throw CFileException(ErrnoToException(err), err, fileName);
}

// The descriptor is kept in the handle as fd + 1, so that the null handle stands for "no descriptor".
const HANDLE CFile::hFileNull = nullptr;

namespace {
// Descriptor 0 is valid and becomes handle 1; without the shift it would equal hFileNull. Fd
// subtracts the 1 again.
HANDLE FdToHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd) + 1); }

// Moves count bytes by steps, step(done, left) being one read or write of the descriptor, going on after a
// signal. The bytes moved: fewer than count when a step moves none. Throws CFileException when a step fails.
template <class Step> UINT Transfer(UINT count, const CString& fileName, Step step) {
    UINT done = 0;
    while (done < count) {
        // For a count of 10 where the first step moves 4 bytes, the next call is step(4, 6).
        const ssize_t r = step(done, count - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowErrno(errno, fileName);
        }
        // For a read this is the end of the file; for a write, Write turns the shortfall into an
        // exception.
        if (r == 0)
            break;
        done += static_cast<UINT>(r);
    }
    return done;
}
} // namespace

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(LPCSTR fileName, UINT openFlags) : m_hFile(hFileNull) {
    CFileException e;
    if (!Open(fileName, openFlags, &e))
        throw e;
}

// Close may throw, which a destructor must not do, so the file is released through Abort.
CFile::~CFile() { Abort(); }

int CFile::Fd() const { return static_cast<int>(reinterpret_cast<INT_PTR>(m_hFile) - 1); }

BOOL CFile::Open(LPCSTR fileName, UINT openFlags, CFileException* error) {
    if (error) {
        error->m_cause = CFileException::none;
        error->m_lOsError = -1;
        error->m_strFileName = fileName ? fileName : "";
    }
    // An object that already holds a file refuses a second Open and keeps the first one.
    if (!fileName || m_hFile != hFileNull) {
        if (error)
            error->m_cause = m_hFile != hFileNull ? CFileException::genericException : CFileException::badPath;
        return FALSE;
    }
    int flags = O_CLOEXEC;
    // The low two bits select the access; any value other than write or read-write opens for
    // reading.
    switch (openFlags & 3) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    // modeCreate empties an existing file unless modeNoTruncate is also given.
    if (openFlags & modeCreate)
        flags |= (openFlags & modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);
    std::string native = winpath::Resolve(fileName);
    // Windows refuses to open a folder as a file; a FIFO, a socket or a device is refused the same way, at
    // once, never waited on.
    const int fd = winpath::OpenFileNative(native, flags, 0644);
    // Taken at once, as the string work and stat below may change errno.
    int err = errno;
    if (fd < 0) {
        if (err == ENOENT && !(openFlags & modeCreate)) {
            // A missing folder on the way is a bad path, a missing file in an existing folder is not found.
            std::string parent = native.substr(0, native.rfind('/'));
            struct stat st;
            // ENOTDIR maps to badPath and ENOENT to fileNotFound. For "/data/a/b.txt" the folder
            // tested is "/data/a"; a file directly under the root has an empty parent and skips
            // the test.
            if (!parent.empty() && ::stat(parent.c_str(), &st) != 0)
                err = ENOTDIR;
        } else if (err == ENOENT) {
            // A file being created cannot itself be missing, so ENOENT here points to a folder on
            // the way.
            err = ENOTDIR;
        }
        if (error) {
            error->m_cause = CFileException::ErrnoToException(err);
            error->m_lOsError = err;
        }
        return FALSE;
    }
    m_hFile = FdToHandle(fd);
    m_strFileName = fileName;
    return TRUE;
}

// Returns fewer bytes than asked only at the end of the file, and 0 once there. A count of 0
// succeeds even without an open file.
UINT CFile::Read(void* buffer, UINT count) {
    if (count == 0)
        return 0;
    if (m_hFile == hFileNull || !buffer)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    auto* p = static_cast<char*>(buffer);
    const auto read = [&](UINT done, UINT left) { return ::read(Fd(), p + done, left); };
    return Transfer(count, m_strFileName, read);
}

void CFile::Write(const void* buffer, UINT count) {
    if (count == 0)
        return;
    if (m_hFile == hFileNull || !buffer)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    const auto* p = static_cast<const char*>(buffer);
    const auto write = [&](UINT done, UINT left) { return ::write(Fd(), p + done, left); };
    // Part of the data may already be in the file when this is thrown.
    if (Transfer(count, m_strFileName, write) < count)
        throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
}

// Returns the new position from the start of the file: Seek(-10, end) in a file of 100 bytes gives
// 90. Each failure is reported as badSeek, with the errno kept beside it.
ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (from > end)
        throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(Fd(), static_cast<off_t>(offset), whence);
    if (r < 0)
        throw CFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (fstat(Fd(), &st) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

// Gives an identity only to a regular file whose times are old enough to be relied on; false means
// no identity, not an error, and leaves the argument untouched.
bool CFile::Identify(platform::FileIdentity& identity) const {
    struct stat st;
    timespec now{};
    if (m_hFile == hFileNull || fstat(Fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
        clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    const auto ns = [](const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    constexpr int64_t kSettled = 2000000000; // the coarsest clock of a file system we may read from
    const int64_t settledBefore = ns(now) - kSettled;
    // A file changed moments ago could change again within the same clock tick and keep its times.
    // With now at 100 s the bound is 98 s: a time of 99 is refused and 97 accepted, as long as
    // both times pass. Times in the future are refused too.
    if (ns(st.st_mtim) >= settledBefore || ns(st.st_ctim) >= settledBefore)
        return false;
    identity = platform::FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                                      static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

// Growing the file fills the new part with zeros; the file position does not move either way.
void CFile::SetLength(ULONGLONG newLength) {
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (ftruncate(Fd(), static_cast<off_t>(newLength)) != 0)
        CFileException::ThrowErrno(errno, m_strFileName);
}

ULONGLONG CFile::GetPosition() const {
    if (m_hFile == hFileNull)
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    off_t r = ::lseek(Fd(), 0, SEEK_CUR);
    if (r < 0)
        CFileException::ThrowErrno(errno, m_strFileName);
    return static_cast<ULONGLONG>(r);
}

void CFile::Flush() {
    // EINVAL means the descriptor does not support syncing, so there is nothing to report. Without
    // an open file this does nothing.
    if (m_hFile != hFileNull && fsync(Fd()) != 0 && errno != EINVAL)
        CFileException::ThrowErrno(errno, m_strFileName);
}

void CFile::Close() {
    if (m_hFile == hFileNull)
        return;
    int fd = Fd();
    // Cleared before closing, so that an exception below leaves the object closed and the
    // destructor does not close the descriptor again.
    m_hFile = hFileNull;
    // Closed before anything that allocates, so the descriptor never outlives a failed allocation.
    const int result = ::close(fd);
    const int error = errno;
    // The name is moved out so that the exception can carry it while the object already counts as
    // closed.
    CString name = std::move(m_strFileName);
    m_strFileName.Empty();
    // After EINTR, Linux has already released the descriptor; closing it again could hit a file
    // opened since.
    if (result != 0 && error != EINTR)
        CFileException::ThrowErrno(error, name);
}

void CFile::Abort() {
    if (m_hFile == hFileNull)
        return;
    ::close(Fd());
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

// Takes what follows the last separator of either kind. In "C:\data/a.txt" they are at 2 and 7, so
// the name starts at 8; with no separator both searches give -1 and the whole name is returned.
CString CFile::GetFileName() const {
    int slash = m_strFileName.ReverseFind('\\');
    int other = m_strFileName.ReverseFind('/');
    if (other > slash)
        slash = other;
    return m_strFileName.Mid(slash + 1);
}

// The exception names the old file, whichever of the two names caused the failure.
void CFile::Rename(LPCSTR oldName, LPCSTR newName) {
    if (crt::rename(oldName, newName) != 0)
        CFileException::ThrowErrno(errno, oldName);
}

void CFile::Remove(LPCSTR fileName) {
    if (crt::remove(fileName) != 0)
        CFileException::ThrowErrno(errno, fileName);
}
