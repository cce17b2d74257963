/*
 * Turns Windows-form paths into native ones and back, and answers the Win32 file and folder calls
 * with POSIX calls on the result. Text goes through Components, which yields clean Windows-1252
 * names; FullWinPath and ToNativeLexical join these without looking for the target on disk, while
 * Resolve also matches them against real folder entries. The Win32 functions that act on a
 * caller's path resolve it first, then report a failed system call through Fail. The process's
 * current folder is shared state: relative paths depend on it, and SetCurrentDirectoryA changes
 * it.
 */
#include "platform/win32/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"

namespace winpath {
namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }
// Native text is split at '/' alone, because a backslash is an ordinary character in a native
// name.
bool IsSlash(char c) { return c == '/'; }

// Calls f(part) for each run of text between separators, empty runs included.
template <class IsSeparator, class F> void ForEachPart(std::string_view text, IsSeparator isSep, F&& f) {
    std::size_t i = 0;
    // "a//b" yields "a", "" and "b", but a trailing separator yields no last empty part: "a/"
    // gives just "a".
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && !isSep(text[j]))
            ++j;
        f(text.substr(i, j - i));
        i = j + 1;
    }
}

bool HasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

std::string CurrentNative() {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // The buffer doubles from 4096 bytes while the path does not fit. The size is tested
        // before doubling, so the last try is made with 2 MiB; after that, or on another error,
        // the root stands in.
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Components of an absolute path after "." and ".." are applied (".." at the root stays at the root,
// as Windows does).
std::vector<std::string> Components(std::string_view path) {
    std::string_view rest = path;
    std::vector<std::string> parts;
    bool absolute = false;
    if (HasDrive(rest)) {
        // The letter is dropped, so "D:\x" and "C:\x" name the same file. What follows decides the
        // rest: "\x" is absolute, "x" is not.
        rest.remove_prefix(2);
        absolute = !rest.empty() && IsSep(rest[0]);
    } else {
        absolute = !rest.empty() && IsSep(rest[0]);
    }
    if (!absolute) {
        // Relative (or drive-relative "C:x"): start from the current folder, converted to Windows text.
        ForEachPart(Utf8ToCp1252(CurrentNative()), IsSlash, [&](std::string_view part) {
            if (!part.empty())
                parts.emplace_back(part);
        });
    }
    ForEachPart(rest, IsSep, [&](std::string_view part) {
        if (part == "..") {
            // This works on text alone and may also remove names taken from the current folder: in
            // /a/b, "..\c" gives a, c.
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
    });
    return parts;
}

bool Exists(const std::string& native) {
    struct stat st;
    // lstat does not follow a final link, so a link whose target is gone still counts as an
    // existing entry.
    return lstat(native.c_str(), &st) == 0;
}

// The entry of a folder whose name equals `name` ignoring case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& nameCp1252) {
    // Resolve passes an empty folder for the root, since its result starts out empty. A folder
    // that cannot be opened looks the same as one without a match.
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* e = readdir(dir)) {
        if (Cp1252EqualNoCase(Utf8ToCp1252(e->d_name), nameCp1252)) {
            // The entry's own bytes are kept, not the converted text, so the result names the
            // entry as it is on disk. Among names differing only in case, the first one readdir
            // gives wins.
            found = e->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return v && *v ? std::string(v) : fallback;
}

void MakeDirs(const std::string& native) {
    std::string cur;
    std::size_t i = 0;
    // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped. mkdir's result is
    // ignored because parents usually exist already, so a failure shows only when the folder is
    // used.
    while (i <= native.size()) {
        std::size_t j = native.find('/', i);
        if (j == std::string::npos)
            j = native.size();
        cur = native.substr(0, j);
        if (!cur.empty())
            mkdir(cur.c_str(), 0755);
        i = j + 1;
    }
}

} // namespace

std::string FullWinPath(std::string_view path) {
    std::string out = "C:";
    for (const auto& p : Components(path))
        out += "\\" + p;
    // No component means the root. It needs its backslash, as a bare "C:" would be read back as
    // the current folder.
    if (out.size() == 2)
        out += "\\";
    return out;
}

std::string ToNativeLexical(std::string_view path) {
    std::string out;
    for (const auto& p : Components(path))
        out += "/" + Cp1252ToUtf8(p);
    return out.empty() ? "/" : out;
}

std::string Resolve(std::string_view path) {
    std::string lexical = ToNativeLexical(path);
    // An exact hit avoids scanning folders.
    if (Exists(lexical))
        return lexical;
    std::string out;
    bool searching = true;
    for (const auto& part : Components(path)) {
        std::string exact = out + "/" + Cp1252ToUtf8(part);
        // With /disc/a.txt on disk, "C:\Disc\A.TXT" first finds no /Disc and takes "disc", then
        // finds no /disc/A.TXT and takes "a.txt". Each step searches the folder matched so far, so
        // the order of components matters.
        if (searching && !Exists(exact)) {
            std::string match = FindNoCase(out, part);
            if (!match.empty()) {
                out += "/" + match;
                continue;
            }
            searching = false; // nothing below a missing folder can exist
        }
        out = exact;
    }
    return out.empty() ? "/" : out;
}

std::string FromNative(std::string_view nativePath) {
    std::string out = "C:";
    ForEachPart(Utf8ToCp1252(nativePath), IsSlash, [&](std::string_view part) {
        if (!part.empty())
            (out += '\\') += part;
    });
    if (out.size() == 2)
        out += "\\";
    return out;
}

bool IsVolumeRootNative(const std::string& nativePath) {
    struct stat self, parent;
    if (stat(nativePath.c_str(), &self) != 0 || !S_ISDIR(self.st_mode))
        return false;
    std::string up = nativePath + "/..";
    if (stat(up.c_str(), &parent) != 0)
        return false;
    // A mounted volume has another device number than its parent. The native root is its own
    // parent, so there the inode numbers are equal instead.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool JoinInside(std::string_view baseFolder, std::string_view relativeName, std::string& out) {
    if (relativeName.empty() || HasDrive(relativeName) || IsSep(relativeName[0]))
        return false;
    int depth = 0;
    bool escapes = false;
    ForEachPart(relativeName, IsSep, [&](std::string_view part) {
        // The flag remembers any dip below the base, since the final depth can hide it:
        // "a\..\..\b\c" counts 1, 0, -1, 0, 1.
        if (part == "..")
            escapes |= --depth < 0;
        else if (!part.empty() && part != ".")
            ++depth;
    });
    if (escapes)
        return false;
    std::string joined(baseFolder);
    if (!joined.empty() && !IsSep(joined.back()))
        joined += '\\';
    joined += relativeName;
    out = FullWinPath(joined);
    return true;
}

bool FinalPath(std::string_view path, std::string& out) {
    const std::string native = Resolve(path);
    // realpath allocates the result, which must stay alive until the comparison below and then be
    // freed.
    char* real = realpath(native.c_str(), nullptr);
    if (!real)
        return false;
    const std::string file = FromNative(real);
    // A native name that does not come back from its Windows form (a backslash in a name, bytes that are
    // not text) cannot be handed to the system's callers.
    const bool named = Resolve(file) == real;
    std::free(real);
    if (!named)
        return false;
    out = file;
    return true;
}

int OpenFileNative(const std::string& native, int flags, unsigned mode) {
    struct stat st;
    const auto refused = [] {
        errno = EACCES;
        return -1;
    };
    // What is no file is refused before it is opened: opening a device may act on it.
    if (stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return refused();
    const int fd = open(native.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    // The entry may have changed between the look and the open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // errno is set after close, which could otherwise overwrite it.
        return refused();
    }
    // Non-blocking mode served the open only. It is cleared unless the caller asked for it, and
    // the current flags are read first so that others, such as O_APPEND, survive.
    if (!(flags & O_NONBLOCK))
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool IsRegularFileNative(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CopyAccessRights(std::string_view from, std::string_view to) {
    struct stat st;
    if (stat(Resolve(from).c_str(), &st) != 0)
        return false;
    // The mask keeps the permission, set-id and sticky bits and drops the file type.
    return chmod(Resolve(to).c_str(), st.st_mode & 07777) == 0;
}

std::string WindowsFolderNative() {
    std::string home = EnvOr("HOME", "/tmp");
    std::string dir = EnvOr("PLATFORM_WINDOWS_DIR",
                            EnvOr("XDG_DATA_HOME", home + "/.local/share") + "/galdric/windows");
    MakeDirs(dir);
    return dir;
}

std::string TempFolderNative() { return EnvOr("TMPDIR", "/tmp"); }

} // namespace winpath

namespace {
// Copies a result into a caller's buffer the way the Win32 string functions do: the length without the NUL
// when it fits, else the size needed with the NUL.
DWORD CopyOut(const std::string& s, DWORD bufferLength, LPSTR buffer) {
    // Five characters need a buffer of six: length 5 returns 6 and leaves the buffer untouched,
    // length 6 returns 5.
    if (!buffer || bufferLength <= s.size())
        return static_cast<DWORD>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}

BOOL Fail() {
    // errno is read here, so this must run before another call can change it.
    SetLastError(ErrnoToWin32Error(errno));
    return FALSE;
}
} // namespace

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR* filePart) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = winpath::FullWinPath(fileName);
    DWORD n = CopyOut(full, bufferLength, buffer);
    // The buffer is tested too, because with a null one CopyOut returns the needed size, which can
    // be below bufferLength.
    if (filePart && n < bufferLength && buffer) {
        // In "C:\a\b.txt" the last backslash is at 4, so the file part starts at buffer + 5. The
        // root "C:\" has none and gives null.
        std::size_t slash = full.rfind('\\');
        *filePart = (slash == std::string::npos || slash + 1 == full.size()) ? nullptr : buffer + slash + 1;
    }
    return n;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    return CopyOut(winpath::FromNative(winpath::ToNativeLexical(".")), bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return chdir(winpath::Resolve(path).c_str()) == 0 ? TRUE : Fail();
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return CopyOut(winpath::FromNative(winpath::WindowsFolderNative()), size, buffer);
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    std::string t = winpath::FromNative(winpath::TempFolderNative());
    // FromNative never returns an empty string, so back() is valid; the root already ends in a
    // backslash.
    if (t.back() != '\\')
        t += '\\';
    return CopyOut(t, bufferLength, buffer);
}

UINT GetDriveTypeA(LPCSTR rootPath) {
    std::string native = rootPath ? winpath::Resolve(rootPath) : winpath::ToNativeLexical(".");
    struct statfs fs;
    struct statvfs vfs;
    if (statfs(native.c_str(), &fs) != 0 || statvfs(native.c_str(), &vfs) != 0)
        return DRIVE_NO_ROOT_DIR;
    constexpr long kIso9660 = 0x9660, kUdf = 0x15013346, kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42,
                   kSmb2 = 0xFE534D42;
    long type = static_cast<long>(fs.f_type);
    // This comes before the network test, so a read-only network mount is reported as a CD-ROM
    // drive.
    if (type == kIso9660 || type == kUdf || (vfs.f_flag & ST_RDONLY))
        return DRIVE_CDROM;
    if (type == kNfs || type == kSmb || type == kCifs || type == kSmb2)
        return DRIVE_REMOTE;
    return DRIVE_FIXED;
}

DWORD GetFileAttributesA(LPCSTR path) {
    struct stat st;
    if (!path || stat(winpath::Resolve(path).c_str(), &st) != 0) {
        Fail();
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attrs = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    // This looks at the owner's write bit, not at whether the calling user may write.
    if (!(st.st_mode & S_IWUSR))
        attrs |= FILE_ATTRIBUTE_READONLY;
    // NORMAL is given only when no other attribute is: a writable file gives 0x80, a read-only
    // folder 0x11.
    return attrs ? attrs : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
    if (!path)
        return FALSE;
    // Only the last folder is created. A name that exists in another case resolves to that entry,
    // so mkdir fails.
    return mkdir(winpath::Resolve(path).c_str(), 0755) == 0 ? TRUE : Fail();
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (!path)
        return FALSE;
    return rmdir(winpath::Resolve(path).c_str()) == 0 ? TRUE : Fail();
}

BOOL DeleteFileA(LPCSTR path) {
    if (!path)
        return FALSE;
    std::string native = winpath::Resolve(path);
    struct stat st;
    // lstat sees a link to a folder as a link, so the link itself is removed and the folder stays.
    if (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return unlink(native.c_str()) == 0 ? TRUE : Fail();
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if (!from || !to)
        return FALSE;
    std::string src = winpath::Resolve(from), dst = winpath::Resolve(to);
    struct stat st;
    // rename replaces an existing file silently, so the caller's wish has to be checked
    // beforehand.
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(dst.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return rename(src.c_str(), dst.c_str()) == 0 ? TRUE : Fail();
}
