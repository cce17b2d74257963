/*
 * Implements the Windows runtime's file calls on top of POSIX ones. Paths go through Native first,
 * flags and modes are then translated bit by bit, and the POSIX result and errno are passed back.
 * Calls carry a leading "::" to reach the C library; without it, names such as rename would call
 * the functions of this namespace. Binary streams are plain descriptors wrapped by fdopen, while
 * text streams run through a TextStream and the four Text callbacks.
 */
#include "platform/win32/crt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/paths.h"

namespace crt {
namespace {

// A null path gives an empty string, which _chmod relies on since it resolves the path before
// testing it.
std::string Native(const char* path) { return path ? winpath::Resolve(path) : std::string(); }

// Text-mode reading: a carriage return is held back until the next byte shows whether a line feed
// follows it.
struct TextStream {
    // Owned by the stream: TextClose closes it and deletes the structure.
    int fd;
    int pending = -1; // a held-back byte, or -1
};

// Reads byte by byte, turning CR LF into LF and leaving a lone CR as it is. Example: 'a' CR CR LF
// comes out as 'a' CR LF, because the second CR is held back and then examined in its turn.
ssize_t TextRead(void* cookie, char* buf, size_t size) {
    auto* ts = static_cast<TextStream*>(cookie);
    size_t n = 0;
    while (n < size) {
        char c;
        if (ts->pending >= 0) {
            c = static_cast<char>(ts->pending);
            ts->pending = -1;
        } else {
            ssize_t r = ::read(ts->fd, &c, 1);
            // Bytes already converted are handed over first; -1 is returned only when there are
            // none.
            if (r < 0)
                return n ? static_cast<ssize_t>(n) : -1;
            if (r == 0)
                break;
        }
        if (c == '\r') {
            char next;
            ssize_t r = ::read(ts->fd, &next, 1);
            if (r == 1 && next == '\n') {
                c = '\n';
            } else if (r == 1) {
                // The byte is kept in the structure rather than in a local because the buffer may
                // be full, and the next call must then start with it.
                ts->pending = static_cast<unsigned char>(next);
            }
        }
        buf[n++] = c;
        if (c == '\n')
            break; // keep line reads cheap: return at each line end
    }
    return static_cast<ssize_t>(n);
}

ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
    return ::write(static_cast<TextStream*>(cookie)->fd, buf, size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    auto* ts = static_cast<TextStream*>(cookie);
    // The held-back byte belongs to the old position and would otherwise appear at the new one.
    ts->pending = -1;
    off_t r = ::lseek(ts->fd, *offset, whence);
    if (r < 0)
        return -1;
    *offset = r;
    return 0;
}

int TextClose(void* cookie) {
    auto* ts = static_cast<TextStream*>(cookie);
    int r = ::close(ts->fd);
    delete ts;
    return r;
}

} // namespace

int _stat(const char* path, struct _stat* buffer) {
    struct ::stat st;
    if (!path || !buffer) {
        errno = EINVAL;
        return -1;
    }
    if (::stat(Native(path).c_str(), &st) != 0)
        return -1;
    // Whatever is not a directory counts as a regular file, and reading is always reported as
    // allowed. Example: a file of mode 0444 gives 0x8100, a directory of mode 0755 gives 0x4180.
    buffer->st_mode = static_cast<unsigned short>((S_ISDIR(st.st_mode) ? _S_IFDIR : _S_IFREG) | _S_IREAD |
                                                  ((st.st_mode & S_IWUSR) ? _S_IWRITE : 0));
    buffer->st_size = st.st_size;
    buffer->st_atim = st.st_atim;
    buffer->st_mtim = st.st_mtim;
    buffer->st_ctim = st.st_ctim;
    return 0;
}

int _access(const char* path, int mode) {
    // With neither bit set, F_OK remains and only existence is tested.
    int m = F_OK;
    if (mode & 2)
        m |= W_OK;
    if (mode & 4)
        m |= R_OK;
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    std::string native = Native(path);
    struct ::stat st;
    // The read-only attribute is the owner's write bit, whoever asks (root too).
    if ((mode & 2) && ::stat(native.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return -1;
    }
    return ::access(native.c_str(), m);
}

int _chmod(const char* path, int mode) {
    std::string native = Native(path);
    struct ::stat st;
    if (!path || ::stat(native.c_str(), &st) != 0)
        return -1;
    // Keeps the permission bits and drops the file type. Making a file read-only clears all three
    // write bits, but making it writable restores only the owner's: 0664 becomes 0444, then 0644.
    mode_t m = st.st_mode & 07777;
    if (mode & _S_IWRITE)
        m |= S_IWUSR;
    else
        m &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    return ::chmod(native.c_str(), m);
}

int _mkdir(const char* path) { return path ? ::mkdir(Native(path).c_str(), 0755) : (errno = EINVAL, -1); }

int _rmdir(const char* path) { return path ? ::rmdir(Native(path).c_str()) : (errno = EINVAL, -1); }

int remove(const char* path) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    std::string native = Native(path);
    struct ::stat st;
    // lstat does not follow links, so a symbolic link to a directory is unlinked like a file.
    if (::lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES; // the Windows runtime removes files only
        return -1;
    }
    return ::unlink(native.c_str());
}

int rename(const char* from, const char* to) {
    if (!from || !to) {
        errno = EINVAL;
        return -1;
    }
    std::string src = Native(from), dst = Native(to);
    struct ::stat st;
    // lstat also finds a dangling symbolic link, which therefore counts as an existing target.
    if (::lstat(dst.c_str(), &st) == 0) {
        errno = EEXIST; // the Windows runtime never replaces the target
        return -1;
    }
    return ::rename(src.c_str(), dst.c_str());
}

int _open(const char* path, int flags, int mode) {
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    // _O_RDONLY is 0 and can't be tested as a bit, so it is what remains when the other two are
    // absent.
    int f = (flags & _O_RDWR) ? O_RDWR : (flags & _O_WRONLY) ? O_WRONLY : O_RDONLY;
    if (flags & _O_APPEND)
        f |= O_APPEND;
    if (flags & _O_CREAT)
        f |= O_CREAT;
    if (flags & _O_TRUNC)
        f |= O_TRUNC;
    if (flags & _O_EXCL)
        f |= O_EXCL;
    // Permissions for a new file: the default mode gives 0644, _S_IREAD alone gives 0444.
    mode_t m = S_IRUSR | S_IRGRP | S_IROTH | ((mode & _S_IWRITE) ? S_IWUSR : 0);
    return winpath::OpenFileNative(Native(path), f, m);
}

int _read(int fd, void* buffer, unsigned int count) { return static_cast<int>(::read(fd, buffer, count)); }

int _write(int fd, const void* buffer, unsigned int count) {
    return static_cast<int>(::write(fd, buffer, count));
}

long long _lseeki64(int fd, long long offset, int origin) {
    // Any origin other than 1 or 2 counts from the start of the file.
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return ::lseek(fd, offset, whence);
}

int _close(int fd) { return ::close(fd); }

std::FILE* fopen(const char* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string m = mode;
    bool plus = m.find('+') != std::string::npos;
    int flags = 0;
    // An empty mode string yields a NUL here and is refused before any file is opened or
    // truncated.
    switch (m[0]) {
    case 'r':
        flags = plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    int fd = winpath::OpenFileNative(Native(path), flags, 0644);
    if (fd < 0)
        return nullptr;
    // Rebuilt from the first letter and '+', so "rb+" and "r+b" both become "r+".
    std::string cmode = m.substr(0, 1) + (plus ? "+" : "");
    if (m.find('b') != std::string::npos) {
        // fdopen takes over the descriptor only on success; after a failure it must be closed
        // here.
        std::FILE* f = ::fdopen(fd, cmode.c_str());
        if (!f)
            ::close(fd);
        return f;
    }
    auto* ts = new TextStream{fd};
    std::FILE* f = ::fopencookie(ts, cmode.c_str(), {TextRead, TextWrite, TextSeek, TextClose});
    // Without a stream TextClose will never run, so both the descriptor and the structure are
    // released here.
    if (!f) {
        ::close(fd);
        delete ts;
    }
    return f;
}

} // namespace crt
