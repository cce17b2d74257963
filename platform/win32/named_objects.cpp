// Named mutexes across processes.
//
// Each name has one lock file in the user's runtime folder. Every process that holds the mutex open keeps
// the file open once (one object per name and process) and uses two one-byte locks on it. They are
// open-file-description locks: they belong to that open file, the kernel drops them when the process dies,
// and closing some other descriptor of the file does not drop them (unlike classic POSIX record locks).
//  - Byte 0, "exists": a shared lock for as long as the process holds the name open. A creator first tries
//    an exclusive lock. If it gets it, no other process holds the name, and it turns that lock into a shared
//    one in a single step (the kernel downgrades these locks atomically; flock does not), so two processes
//    creating the name at once cannot both believe they came first. If it does not get it, the name exists
//    elsewhere: ERROR_ALREADY_EXISTS, and the creator waits for its shared lock, which is blocked at most
//    while another creator downgrades.
//  - Byte 1, "owner": an exclusive lock while a thread of the process owns the mutex. It is only tried
//  without
//    blocking, under the process's wait lock, so one thread per process tries at a time and a waiter that
//    finds it taken looks again a little later, which lets waits time out.
// The owner lock is taken after the exists lock and given up before it, so a process that holds neither
// cannot stand in the way of one that believes it is alone. Lock files are never removed: removing one while
// another process opens it would split the name into two files. A child made by fork() without exec shares
// the parent's open files and so its locks; the files are closed on exec.
#include "platform/win32/detail/named_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/win32/errors.h"

namespace winkernel {
namespace {

constexpr off_t kExistsByte = 0;
constexpr off_t kOwnerByte = 1;

// 0 or the errno value. Waits only when asked to.
int SetLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock;
    std::memset(&lock, 0, sizeof lock);
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

bool IsAbsoluteEnv(const char* value) {
    return value && value[0] == '/';
}

// The folder of the lock files: $PLATFORM_RUNTIME_DIR, else $XDG_RUNTIME_DIR/galdric, else
// $TMPDIR/galdric-<uid> (/tmp when TMPDIR is unset). Only absolute values count: a relative one would name
// another folder in each process's current folder.
std::string RuntimeFolderPath() {
    if (const char* own = std::getenv("PLATFORM_RUNTIME_DIR"); IsAbsoluteEnv(own))
        return own;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); IsAbsoluteEnv(xdg))
        return std::string(xdg) + "/galdric";
    const char* tmp = std::getenv("TMPDIR");
    return std::string(IsAbsoluteEnv(tmp) ? tmp : "/tmp") + "/galdric-" + std::to_string(geteuid());
}

// A descriptor of the runtime folder, or -1 with the error. The folder must be the user's own and closed to
// others: in a shared /tmp, another user could otherwise plant a folder, or lock files, to hold our names.
int OpenRuntimeFolder(bool create, DWORD& error) {
    const std::string path = RuntimeFolderPath();
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrnoToWin32Error(errno);
        return -1;
    }
    const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) {
        error = errno == ENOENT && !create ? ERROR_FILE_NOT_FOUND : ErrnoToWin32Error(errno);
        return -1;
    }
    struct stat st;
    if (fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
        close(dir);
        error = ERROR_ACCESS_DENIED;
        return -1;
    }
    return dir;
}

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// A file name that only letters, digits, '_' and '%' escapes make up: no '/', no "..", no leading '.',
// so no name can reach outside the folder or hide in it. Long names keep a readable head and are told
// apart by a hash of the whole key, within the file system's 255 bytes.
std::string LockFileName(const std::string& key) {
    static const char kHex[] = "0123456789ABCDEF";
    constexpr std::size_t kHeadLimit = 150;
    std::string out = "mutex-";
    out += key[0] == 'G' ? 'G' : 'L';
    out += '-';
    bool cut = false;
    for (std::size_t i = 2; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (out.size() + 3 > kHeadLimit) {
            cut = true;
            break;
        }
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (cut) {
        const std::uint64_t hash = Fnv1a64(key);
        out += '~';
        for (int shift = 60; shift >= 0; shift -= 4)
            out += kHex[(hash >> shift) & 15];
    }
    return out;
}

} // namespace

bool ObjectNameKey(LPCSTR name, std::string& key, DWORD& error) {
    const std::size_t length = strnlen(name, MAX_PATH + 1);
    if (length > MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    std::string_view rest(name, length);
    std::string prefix = "L:";
    if (rest.starts_with("Global\\")) {
        prefix = "G:";
        rest.remove_prefix(7);
    } else if (rest.starts_with("Local\\")) {
        rest.remove_prefix(6);
    }
    if (rest.empty()) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // Windows reads a '\' as a step into an object folder, and only Global and Local exist here.
    if (rest.find('\\') != std::string_view::npos) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    key = prefix;
    key += rest;
    return true;
}

std::unique_ptr<CrossProcessLock> CrossProcessLock::Open(const std::string& key, bool create,
                                                         bool& heldElsewhere, DWORD& error) {
    heldElsewhere = false;
    const int dir = OpenRuntimeFolder(create, error);
    if (dir < 0)
        return nullptr;
    const std::string fileName = LockFileName(key);
    const int fd = openat(dir, fileName.c_str(),
                          O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    const int openError = errno;
    close(dir);
    if (fd < 0) {
        error = openError == ENOENT && !create ? ERROR_FILE_NOT_FOUND : ErrnoToWin32Error(openError);
        return nullptr;
    }
    std::unique_ptr<CrossProcessLock> lock(new (std::nothrow) CrossProcessLock(fd));
    if (!lock) {
        close(fd);
        error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    int result = SetLock(fd, F_WRLCK, kExistsByte, false);
    if (result == 0) {
        if (!create) {
            error = ERROR_FILE_NOT_FOUND; // the file outlived every holder of the name
            return nullptr;
        }
        result = SetLock(fd, F_RDLCK, kExistsByte, false);
    } else if (result == EAGAIN || result == EACCES) {
        heldElsewhere = true;
        result = SetLock(fd, F_RDLCK, kExistsByte, true);
    }
    if (result != 0) {
        error = ErrnoToWin32Error(result);
        return nullptr;
    }
    return lock;
}

CrossProcessLock::~CrossProcessLock() {
    close(m_fd);
}

bool CrossProcessLock::TryOwn() {
    return SetLock(m_fd, F_WRLCK, kOwnerByte, false) == 0;
}

void CrossProcessLock::Disown() {
    SetLock(m_fd, F_UNLCK, kOwnerByte, false);
}

} // namespace winkernel
