#pragma once
// The Windows C runtime calls the system makes on paths, taking Windows-form paths (case-insensitive
// resolution as in paths.h). They live in their own namespace so they never collide with the C library.
#include <sys/stat.h> // st_mtime and its kin are macros over st_mtim there

#include <cstdio>
#include <ctime>

#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

namespace crt {

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_APPEND 0x0008
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_EXCL 0x0400
#define _O_TEXT 0x4000
#define _O_BINARY 0x8000

struct _stat {
    unsigned short st_mode; // _S_IFDIR or _S_IFREG, with _S_IREAD and _S_IWRITE for the owner
    long long st_size;
    struct timespec st_atim; // read as st_atime
    struct timespec st_mtim; // read as st_mtime
    struct timespec st_ctim; // read as st_ctime
};

// 0 on success, -1 with errno set.
PLATFORM_API int _stat(const char* path, struct _stat* buffer);
// Modes 0 (exists), 2 (writable), 4 (readable), 6 (both).
PLATFORM_API int _access(const char* path, int mode);
PLATFORM_API int _chmod(const char* path, int mode);
PLATFORM_API int _mkdir(const char* path);
PLATFORM_API int _rmdir(const char* path);
PLATFORM_API int remove(const char* path);
PLATFORM_API int rename(const char* from, const char* to);
PLATFORM_API int _open(const char* path, int flags, int mode = _S_IREAD | _S_IWRITE);
PLATFORM_API int _read(int fd, void* buffer, unsigned int count);
PLATFORM_API int _write(int fd, const void* buffer, unsigned int count);
PLATFORM_API long long _lseeki64(int fd, long long offset, int origin);
PLATFORM_API int _close(int fd);
// Without 'b' in the mode the stream is in text mode: reading drops a carriage return before a line feed.
PLATFORM_API std::FILE* fopen(const char* path, const char* mode);

} // namespace crt
