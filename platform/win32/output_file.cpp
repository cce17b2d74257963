/*
 * Replaces an output file by filling a temporary file beside it and renaming that over the target.
 * OpenNative resolves the name with LocateOutput and creates the temporary, Write appends to it,
 * and Commit sets its mode, syncs, closes, resolves the name again and renames. System errors on
 * this path end in Refuse, which records them in the object and for the thread and removes the
 * temporary. After that Write and Commit return false until the next open.
 */
#include "platform/win32/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

namespace winfile {
namespace {

thread_local OutputFailure t_last;
std::atomic<OutputCommitFault> s_commitFault{nullptr};

// The longest chain of links followed, as the system's own limit.
constexpr int kMaxLinks = 40;

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
std::string FolderOf(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// A name to be made in a folder: the folder must be there.
OutputFault NewFileIn(const std::string& file, int& error) {
    struct stat st {};
    if (::stat(FolderOf(file).c_str(), &st) != 0) {
        error = errno;
        return error == EACCES ? OutputFault::ReadOnly : OutputFault::MissingFolder;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ENOTDIR;
        return OutputFault::MissingFolder;
    }
    return OutputFault::None;
}

// The name a link names, relative names taken in the link's own folder.
bool LinkTarget(const std::string& link, std::string& target) {
    std::vector<char> text(4096);
    const ssize_t n = ::readlink(link.c_str(), text.data(), text.size());
    // readlink cuts a long target without an error, so a result that fills the whole buffer is
    // refused as possibly incomplete.
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size())
        return false;
    target.assign(text.data(), static_cast<std::size_t>(n));
    if (target[0] != '/')
        target = FolderOf(link) + "/" + target;
    return true;
}

int ModeOfNewFile() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file with no write right for its owner is read-only, as Windows marks it, even for whom may write
// anything; a read-only medium refuses the write too.
bool MayBeWritten(const std::string& file, const struct stat& st, int& error) {
    if (!(st.st_mode & S_IWUSR)) {
        error = EACCES;
        return false;
    }
    if (::access(file.c_str(), W_OK) != 0) {
        error = errno;
        return false;
    }
    return true;
}

} // namespace

OutputFault FaultOfErrno(int error) {
    switch (error) {
    case 0:
        return OutputFault::None;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return OutputFault::Full;
    case EROFS:
    case EACCES:
    case EPERM:
    case ETXTBSY:
        return OutputFault::ReadOnly;
    case ENOENT:
    case ENOTDIR:
        return OutputFault::MissingFolder;
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return OutputFault::NotAFile;
    default:
        return OutputFault::Other;
    }
}

int ErrnoOfWin32Error(DWORD code) {
    switch (code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
        return ENOENT;
    default:
        return EIO;
    }
}

OutputFault LocateOutput(const std::string& native, std::string& file, int& error) {
    error = 0;
    std::string current = native;
    // Forty links may be followed, which takes 41 looks; if the 41st name is a link as well, the
    // loop ends with ELOOP.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            // ENOENT covers both a free name and a missing folder; NewFileIn tells them apart.
            // After a dangling link, current is already the name the link points to.
            if (errno != ENOENT) {
                error = errno;
                return FaultOfErrno(error);
            }
            file = current;
            return NewFileIn(file, error);
        }
        if (S_ISREG(st.st_mode)) {
            file = current;
            return MayBeWritten(file, st, error) ? OutputFault::None : FaultOfErrno(error);
        }
        if (!S_ISLNK(st.st_mode))
            return OutputFault::NotAFile;
        std::string next;
        if (!LinkTarget(current, next)) {
            error = EINVAL;
            return OutputFault::Other;
        }
        current = std::move(next);
    }
    error = ELOOP;
    return OutputFault::Other;
}

bool IsNoFileOutput(const std::string& native) {
    std::string file;
    int error = 0;
    return LocateOutput(native, file, error) == OutputFault::NotAFile;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(std::string_view windowsPath) {
    return OpenNative(winpath::Resolve(windowsPath));
}

bool OutputFile::OpenNative(const std::string& native) {
    Abandon();
    t_last = OutputFailure{};
    m_failed = false;
    m_failure = OutputFailure{};
    m_failure.path = native;
    int error = 0;
    const OutputFault fault = LocateOutput(native, m_file, error);
    if (fault != OutputFault::None)
        return Refuse(fault, error);
    struct stat st {};
    // mkostemp makes the temporary with mode 0600, so the final mode is worked out here and
    // applied in Commit. With a umask of 022 a new file gets 0644.
    m_mode = ::stat(m_file.c_str(), &st) == 0 ? (st.st_mode & 07777) : ModeOfNewFile();
    // Beside the file replaced, so that the rename stays on one file system.
    std::string name = m_file + ".XXXXXX";
    // The XXXXXX is replaced inside name itself, which afterwards holds the real path of the
    // temporary.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        // A folder that is there and takes no new name (a system folder such as /proc) is one that may not
        // be written.
        return Refuse(error == ENOENT ? OutputFault::ReadOnly : FaultOfErrno(error), error);
    }
    m_fd = fd;
    m_aside = name;
    return true;
}

// The error arrives by value, so the close and unlink in Abandon cannot change what is recorded.
bool OutputFile::Refuse(OutputFault fault, int error) {
    m_failed = true;
    m_failure.fault = fault;
    m_failure.error = error;
    t_last = m_failure;
    Abandon();
    return false;
}

bool OutputFile::Write(const void* bytes, std::size_t size) {
    if (m_failed || m_fd < 0)
        return false;
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        // write may take fewer bytes than asked: if 4 of 10 go out, the next turn sends the
        // remaining 6 from at + 4. A return of 0 counts as EIO, which keeps the loop from
        // spinning.
        const ssize_t n = ::write(m_fd, at, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            Fail(n < 0 ? errno : EIO);
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void OutputFile::Fail(int error) {
    // The first failure is kept and later ones are ignored. Zero becomes EIO, because
    // FaultOfErrno(0) would record a failure with the cause None.
    if (!m_failed)
        Refuse(FaultOfErrno(error ? error : EIO), error ? error : EIO);
}

bool OutputFile::Commit() {
    if (m_failed || m_fd < 0)
        return false;
    if (const OutputCommitFault fault = s_commitFault.load())
        if (const int error = fault(m_aside)) {
            Fail(error);
            return false;
        }
    // The sync comes before the rename, so the target name is not switched to content that has yet
    // to reach the medium.
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0 || ::fsync(m_fd) != 0) {
        Fail(errno);
        return false;
    }
    const int fd = m_fd;
    // Cleared before the close, so that a failing close does not lead Abandon to close the same
    // number again, which another thread may have been given meanwhile.
    m_fd = -1;
    if (::close(fd) != 0) {
        Fail(errno);
        return false;
    }
    // What stands at the name is looked at again: it may have changed while the file was written.
    std::string file;
    int error = 0;
    const OutputFault fault = LocateOutput(m_failure.path, file, error);
    // If a link was turned to another file since the open, file differs from m_file and the output
    // fails with EBUSY instead of replacing either one.
    if (fault != OutputFault::None || file != m_file)
        return Refuse(fault != OutputFault::None ? fault : OutputFault::Other,
                      fault != OutputFault::None ? error : EBUSY);
    if (::rename(m_aside.c_str(), m_file.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    // The temporary's name no longer exists after the rename; forgetting it keeps a later Abandon,
    // as from the destructor, from unlinking anything.
    m_aside.clear();
    return true;
}

void OutputFile::Abandon() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_aside.empty())
        ::unlink(m_aside.c_str());
    m_aside.clear();
}

OutputFailure LastOutputFailure() {
    return t_last;
}

void ClearLastOutputFailure() {
    t_last = OutputFailure{};
}

void SetLastOutputFailure(const OutputFailure& failure) {
    t_last = failure;
}

OutputCommitFault SetOutputCommitFault(OutputCommitFault fault) {
    return s_commitFault.exchange(fault);
}

} // namespace winfile
