/*
 * Resolves Windows-style paths, tests and removes files, and creates folder trees. Paths are made
 * full first, by the system or else on gWorkingFolder, and the tree builder then climbs from
 * parent to parent until it meets a drive root or an existing folder. The path functions return
 * new[] strings that the caller must release with delete[]. Failures are reported through return
 * values, some also in the log file.
 */
#include "dicomlib/cDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win32/cp1252_literal.h"
#include "platform/win32/crt.h"
#include "platform/win32/paths.h"

// Base for relative paths, used only when GetFullPathNameA fails.
char gWorkingFolder[1024] = "";

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Zero-filled, so the copy needs no terminator of its own; minSize gives the caller spare room
// behind the text.
char* NewString(const std::string& s, std::size_t minSize = 0) {
    std::size_t size = s.size() + 1 > minSize ? s.size() + 1 : minSize;
    char* out = new char[size]();
    std::memcpy(out, s.data(), s.size());
    return out;
}

} // namespace

cDir::cDir() : m_errorLog(new char[kLogNameSize]()) {
    std::snprintf(m_errorLog.get(), kLogNameSize, "erreur.log");
}

cDir::~cDir() = default;

char* cDir::GetFullPath(const char* path) {
    constexpr std::size_t kSize = 261;
    if (!path)
        return nullptr;
    // A root goes back as given, since resolving a bare "C:" would yield the current folder of
    // that drive.
    if (IsDriveRoot(path))
        return NewString(path, kSize);
    // Paths longer than the classic limit are returned whole rather than cut.
    DWORD need = GetFullPathNameA(path, 0, nullptr, nullptr);
    if (need != 0) {
        // The size from the first call includes the terminator. The buffer never gets smaller than
        // the classic 261 bytes.
        std::unique_ptr<char[]> out(new char[need > kSize ? need : kSize]());
        if (GetFullPathNameA(path, need, out.get(), nullptr) != 0)
            return out.release(); // the caller's
    }
    if (path[0] && path[1] == ':')
        return NewString(path, kSize);
    return ComposeOnWorkingFolder(path);
}

// Only leading "." and ".." steps are resolved: with folder "C:\a\b", "..\img" gives "C:\a\img".
char* cDir::ComposeOnWorkingFolder(const char* path) {
    // strnlen bounds the read even if the array is filled without a terminator.
    std::string folder(gWorkingFolder, strnlen(gWorkingFolder, sizeof gWorkingFolder));
    const char* rest = path;
    if (rest[0] == '.' && IsSep(rest[1]))
        rest += 2;
    cDir dir;
    while (rest[0] == '.' && rest[1] == '.' && IsSep(rest[2])) {
        const std::unique_ptr<char[]> parent(dir.GetParentDir(folder.c_str()));
        folder = parent ? parent.get() : "";
        rest += 3;
    }
    return NewString(folder + "\\" + rest, 261);
}

bool cDir::IsDriveRoot(const char* path) {
    if (!path)
        return false;
    std::size_t n = std::strlen(path);
    bool letter = n >= 2 && path[1] == ':' &&
                  ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (letter && (n == 2 || (n == 3 && IsSep(path[2]))))
        return true;
    // Here the native root and the folder where a disc is mounted are drive roots too.
    if (n == 0 || (!letter && !IsSep(path[0])) || (letter && n > 3 && IsSep(path[3])))
        return false;
    return winpath::IsVolumeRootNative(winpath::Resolve(path));
}

// Drops one trailing separator, then cuts at the last one left: "C:\a\b\" gives "C:\a", and "C:\a"
// gives "C:". A name without separators gives an empty string, whereas null means there was no
// input.
char* cDir::GetParentDir(const char* path) {
    if (!path || !*path)
        return nullptr;
    std::string p(path);
    if (IsSep(p.back()))
        p.pop_back();
    std::size_t cut = p.find_last_of("\\/");
    return NewString(cut == std::string::npos ? std::string() : p.substr(0, cut));
}

// A failed stat is logged; a path that exists but is a file returns false without a log line.
bool cDir::IsDirectory(const char* path) {
    struct crt::_stat st;
    if (!path)
        return false;
    if (crt::_stat(path, &st) != 0) {
        LogError(22, path);
        return false;
    }
    return (st.st_mode & _S_IFDIR) != 0;
}

bool cDir::FileExists(const char* path) {
    struct crt::_stat st;
    if (!path)
        return false;
    if (crt::_stat(path, &st) != 0) {
        LogError(2, path);
        return false;
    }
    return (st.st_mode & _S_IFDIR) == 0;
}

int cDir::RemoveFile(const char* path) {
    if (!path)
        return 0;
    const std::unique_ptr<char[]> full(GetFullPath(path));
    int result = 0;
    if (full && FileExists(full.get())) {
        // Mode 2 asks for write permission. A read-only file is made writable first, because
        // Windows semantics refuse to delete it otherwise.
        if (crt::_access(full.get(), 2) != 0)
            crt::_chmod(full.get(), _S_IWRITE);
        if (crt::remove(full.get()) == 0)
            result = 1;
        else
            LogError(errno, full.get());
    }
    return result;
}

// Parents are made before children: for "C:\a\b" the calls go down to "C:", which is a root and is
// left alone, then create "C:\a" and "C:\a\b". No result is reported.
void cDir::CreateDirTree(const char* path) {
    const std::unique_ptr<char[]> full(GetFullPath(path));
    if (!full)
        return;
    struct crt::_stat st;
    bool exists = crt::_stat(full.get(), &st) == 0 && (st.st_mode & _S_IFDIR);
    if (!IsDriveRoot(full.get()) && !exists) {
        const std::unique_ptr<char[]> parent(GetParentDir(full.get()));
        // Each step removes one component of a full path, so the recursion ends.
        if (parent && *parent.get() && std::strlen(parent.get()) < std::strlen(full.get()))
            CreateDirTree(parent.get());
        crt::_mkdir(full.get());
    }
}

// Creates the subfolder as well as composing its path. Returns 1 only when this call made it, so
// an existing subfolder gives 0.
int cDir::JoinPath(const char* folder, const char* name) {
    if (!folder || !name)
        return 0;
    CreateDirTree(folder);
    std::string sub(folder);
    if (sub.empty() || !IsSep(sub.back()))
        sub += '\\';
    sub += name;
    return crt::_mkdir(sub.c_str()) == 0 ? 1 : 0;
}

// Only codes 2, 13 and 22 have a message; others are dropped.
void cDir::LogError(int err, const char* path) {
    const char* format = err == 2    ? "Fichier introuvable : %s\n"_cp1252
                         : err == 13 ? "Fichier en lecture seule : %s\n"_cp1252
                         : err == 22 ? "Répertoire introuvable : %s\n"_cp1252
                                     : nullptr;
    if (!format)
        return;
    // Opened without _O_CREAT, so messages are kept only if the log file already exists.
    int fd = crt::_open(m_errorLog.get(), _O_RDWR | _O_APPEND);
    if (fd < 0)
        return;
    char line[1400];
    // snprintf returns the untruncated length, so a longer line is clipped to the 1399 characters
    // actually held.
    int n = std::snprintf(line, sizeof line, format, path ? path : "");
    if (n > 0)
        crt::_write(fd, line, static_cast<unsigned>(n < static_cast<int>(sizeof line) ? n : sizeof line - 1));
    crt::_close(fd);
}
