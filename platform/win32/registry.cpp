#include "platform/win32/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#include "platform/detail/handle_table.h"
#include "platform/win32/detail/registry_hive.h"

using namespace winreg;

namespace {

static_assert(sizeof(HKEY) == 8, "key handles carry a generation above a 32-bit slot index");

constexpr int kHiveCount = 2;
constexpr int kMachineHive = 0;
constexpr int kUserHive = 1;
const char* const kHiveNames[kHiveCount] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"};

constexpr DWORD kGenericRead = 0x80000000u;
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericAll = 0x10000000u;
constexpr DWORD kMaximumAllowed = 0x02000000u;

// A hive as last read from its file. Reads compare the file's bytes with these and parse again only when
// another writer changed them: cheap for the few kilobytes of a hive, and immune to the coarse timestamps
// and reused inode numbers that would fool a stat-based check.
struct Snapshot {
    bool loaded = false;
    std::string path;
    std::string raw;
    RegKey root;
    FILETIME written{};
};

struct State {
    std::mutex mutex; // the snapshots, and this process's writers
    Snapshot snapshots[kHiveCount];
};

// Never destroyed: keys may still be used by other static objects' destructors at exit.
State& GetState() {
    static State* state = new State;
    return *state;
}

using KeyPath = std::vector<std::string>;

// What an open key handle stands for.
struct OpenKey {
    int hive = 0;
    KeyPath path;
    REGSAM access = 0;
};

// A handle value is (generation << 32) | (index + 1): no tag, no type.
constexpr winhandle::Layout kKeyLayout{
    .tagBits = 0, .tag = 0, .indexBits = 32, .typeBits = 0, .maxSlots = std::size_t{1} << 20};
using KeyTable = winhandle::HandleTable<OpenKey, kKeyLayout>;

KeyTable& Keys() {
    // Never destroyed: keys may still be closed by other static objects' destructors at exit.
    static KeyTable* keys = new KeyTable;
    return *keys;
}

// A key as a call sees it: an open key or one of the predefined roots.
struct KeyRef : OpenKey {
    bool predefined = false;
};

template <typename F> LONG Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

REGSAM MapAccess(REGSAM sam) {
    if (sam & (kGenericAll | kMaximumAllowed))
        sam |= KEY_ALL_ACCESS;
    if (sam & kGenericRead)
        sam |= KEY_READ;
    if (sam & kGenericWrite)
        sam |= KEY_WRITE;
    return sam;
}

LONG Resolve(HKEY key, KeyRef& out) {
    out = KeyRef{};
    out.access = KEY_ALL_ACCESS;
    out.predefined = true;
    if (key == HKEY_LOCAL_MACHINE) {
        out.hive = kMachineHive;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_CURRENT_USER) {
        out.hive = kUserHive;
        return ERROR_SUCCESS;
    }
    if (key == HKEY_CLASSES_ROOT) {
        out.hive = kMachineHive;
        out.path = {"SOFTWARE", "Classes"};
        return ERROR_SUCCESS;
    }
    out.predefined = false;
    // Copying the path may throw std::bad_alloc.
    const bool live = Keys().Find(reinterpret_cast<ULONG_PTR>(key), winhandle::kAnyType,
                                  [&](const OpenKey& open) { static_cast<OpenKey&>(out) = open; });
    return live ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG AllocateHandle(int hive, KeyPath path, REGSAM access, HKEY& out) {
    DWORD error = ERROR_SUCCESS;
    const UINT_PTR handle = Keys().Insert(OpenKey{hive, std::move(path), MapAccess(access)}, 0, error);
    if (handle == 0)
        return static_cast<LONG>(error);
    out = reinterpret_cast<HKEY>(handle);
    return ERROR_SUCCESS;
}

// The names of the keys along path as stored, which may differ in case from the caller's.
std::vector<std::string> StoredPath(const RegKey& root, const std::vector<std::string>& path) {
    std::vector<std::string> out;
    const RegKey* key = &root;
    for (const auto& part : path) {
        auto it = key->subkeys.find(FoldName(part));
        if (it == key->subkeys.end()) {
            out.push_back(part);
            continue;
        }
        key = &it->second;
        out.push_back(key->name);
    }
    return out;
}

// ---- the hive files ----

std::string HivePath(const std::string& folder, int hive) {
    return folder + "/" + kHiveNames[hive] + ".hive";
}

FILETIME ToFileTime(const struct timespec& ts) {
    constexpr std::int64_t kEpochDelta = 11644473600LL; // seconds from 1601 to 1970
    std::int64_t sec = static_cast<std::int64_t>(ts.tv_sec) + kEpochDelta;
    auto ticks = static_cast<std::uint64_t>(sec < 0 ? 0 : sec) * 10000000u +
                 static_cast<std::uint64_t>(ts.tv_nsec / 100);
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// The whole file; a missing one is an empty hive.
LONG ReadHiveFile(const std::string& path, std::string& raw, FILETIME& written) {
    raw.clear();
    written = FILETIME{};
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_SUCCESS
                                                   : static_cast<LONG>(ErrnoToWin32Error(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return static_cast<LONG>(ErrnoToWin32Error(errno));
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kMaxHiveBytes)
        return ERROR_REGISTRY_CORRUPT;
    written = ToFileTime(st.st_mtim);
    raw.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < raw.size()) {
        ssize_t n = ::read(fd.get(), raw.data() + got, raw.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ERROR_REGISTRY_IO_FAILED;
        if (n == 0)
            break; // shrunk under us: what was read is all there is
        got += static_cast<std::size_t>(n);
    }
    raw.resize(got);
    return ERROR_SUCCESS;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A temporary file beside the hive, then rename: a reader or a crash sees the old hive or the new one,
// never a part of either.
LONG ReplaceHiveFile(const std::string& folder, const std::string& path, const std::string& text,
                     FILETIME& written) {
    std::string tmp = path + ".XXXXXX";
    Fd fd(::mkstemp(tmp.data()));
    if (fd.get() < 0)
        return static_cast<LONG>(ErrnoToWin32Error(errno));
    struct stat st;
    bool ok = WriteAll(fd.get(), text) && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &st) == 0;
    int err = errno;
    if (::close(fd.release()) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return static_cast<LONG>(ErrnoToWin32Error(err));
    }
    written = ToFileTime(st.st_mtim);
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get()); // make the rename itself durable
    return ERROR_SUCCESS;
}

// The hive as its file holds it now.
LONG LoadHive(State& st, int hive, const Snapshot*& out) {
    std::string folder = RegistryFolderNative();
    if (folder.empty())
        return ERROR_PATH_NOT_FOUND;
    std::string path = HivePath(folder, hive);
    std::string raw;
    FILETIME written;
    LONG rc = ReadHiveFile(path, raw, written);
    if (rc != ERROR_SUCCESS)
        return rc;
    Snapshot& snap = st.snapshots[hive];
    if (!snap.loaded || snap.path != path || snap.raw != raw) {
        snap.root = ParseHive(raw);
        snap.raw = std::move(raw);
        snap.path = std::move(path);
        snap.loaded = true;
    }
    snap.written = written;
    out = &snap;
    return ERROR_SUCCESS;
}

// Read-modify-write of a hive under its lock file, so writers in other processes are serialised with us
// and none loses another's change. mutate(root, changed) returns an error code; the file is rewritten
// only when it succeeds and reports a change.
template <typename F> LONG UpdateHive(State& st, int hive, F&& mutate) {
    std::string folder = RegistryFolderNative();
    if (folder.empty())
        return ERROR_PATH_NOT_FOUND;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return static_cast<LONG>(ErrnoToWin32Error(ec.value()));
    std::string lockPath = folder + "/" + kHiveNames[hive] + ".lock";
    Fd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.get() < 0)
        return static_cast<LONG>(ErrnoToWin32Error(errno));
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return static_cast<LONG>(ErrnoToWin32Error(errno));
    }
    const Snapshot* current = nullptr;
    LONG rc = LoadHive(st, hive, current);
    if (rc != ERROR_SUCCESS)
        return rc;
    RegKey root = current->root;
    bool changed = false;
    rc = mutate(root, changed);
    if (rc != ERROR_SUCCESS || !changed)
        return rc;
    if (CountNodes(root) > kMaxNodes)
        return ERROR_NOT_ENOUGH_MEMORY;
    std::string text = SerializeHive(root, kHiveNames[hive]);
    if (text.size() > kMaxHiveBytes)
        return ERROR_NOT_ENOUGH_MEMORY;
    Snapshot& snap = st.snapshots[hive];
    FILETIME written;
    rc = ReplaceHiveFile(folder, snap.path, text, written);
    if (rc != ERROR_SUCCESS)
        return rc;
    snap.raw = std::move(text);
    snap.root = std::move(root);
    snap.written = written;
    return ERROR_SUCCESS;
}

const RegKey& EmptyKey() {
    static const RegKey empty;
    return empty;
}

// The key a handle stands for in a loaded hive. A predefined root that does not exist yet
// (HKEY_CLASSES_ROOT before anything was registered) reads as an empty key.
LONG KeyOf(const RegKey& root, const KeyRef& ref, const RegKey*& out) {
    out = FindKey(root, ref.path);
    if (out)
        return ERROR_SUCCESS;
    if (ref.predefined) {
        out = &EmptyKey();
        return ERROR_SUCCESS;
    }
    return ERROR_KEY_DELETED;
}

// The same for writing: a predefined root is made when missing.
LONG KeyOfForWrite(RegKey& root, const KeyRef& ref, RegKey*& out, bool& changed) {
    if (ref.predefined) {
        bool created = false;
        out = CreateKeyPath(root, ref.path, created);
        changed |= created;
        return ERROR_SUCCESS;
    }
    out = FindKey(root, ref.path);
    return out ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

std::string_view NameOrEmpty(LPCSTR name) {
    return name ? std::string_view(name) : std::string_view();
}

// Copies a name with its NUL into a buffer of *cch characters; on success *cch is the name's length.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD cch) {
    if (name.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Type, data and size out of a value, with Windows's rules for a short or missing buffer.
LONG CopyValue(const RegValue& value, LPDWORD type, LPBYTE data, LPDWORD cbData) {
    if (type)
        *type = value.type;
    if (!cbData)
        return ERROR_SUCCESS;
    auto size = static_cast<DWORD>(value.data.size());
    if (data) {
        if (*cbData < size) {
            *cbData = size;
            return ERROR_MORE_DATA;
        }
        std::memcpy(data, value.data.data(), value.data.size());
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

void ClearClass(LPSTR lpClass, LPDWORD lpcchClass) {
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = '\0';
    if (lpcchClass)
        *lpcchClass = 0;
}

// Runs body(state, ref) for a valid handle, under the state's lock: the frame of every call on a key.
template <typename F> LONG WithKey(HKEY hKey, F&& body) noexcept {
    return Guarded([&]() -> LONG {
        State& st = GetState();
        std::lock_guard<std::mutex> guard(st.mutex);
        KeyRef ref;
        LONG rc = Resolve(hKey, ref);
        return rc != ERROR_SUCCESS ? rc : body(st, ref);
    });
}

// The hive of a handle as its file holds it now, and the handle's key in it.
LONG LoadKey(State& st, const KeyRef& ref, const Snapshot*& snap, const RegKey*& key) {
    LONG rc = LoadHive(st, ref.hive, snap);
    return rc != ERROR_SUCCESS ? rc : KeyOf(snap->root, ref, key);
}

// The frame of the calls that read a key: the handle, then the arguments, then the right, then
// body(snapshot, key) on the key as its file holds it now.
template <typename F> LONG ReadKey(HKEY hKey, bool argumentsValid, REGSAM right, F&& body) noexcept {
    return WithKey(hKey, [&](State& st, const KeyRef& ref) -> LONG {
        if (!argumentsValid)
            return ERROR_INVALID_PARAMETER;
        if (!(ref.access & right))
            return ERROR_ACCESS_DENIED;
        const Snapshot* snap = nullptr;
        const RegKey* key = nullptr;
        LONG rc = LoadKey(st, ref, snap, key);
        return rc != ERROR_SUCCESS ? rc : body(*snap, *key);
    });
}

// The frame of the calls that hand out a handle to a subkey: the result cleared, then the handle, then the
// subkey's name (badName when it is no key path or too deep), then body(state, ref, sub, path) with the
// subkey's path below the key and from the hive's root.
template <typename F>
LONG WithSubkey(HKEY hKey, LPCSTR subKey, PHKEY result, LONG badName, F&& body) noexcept {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return WithKey(hKey, [&](State& st, const KeyRef& ref) -> LONG {
        KeyPath sub;
        if (!SplitKeyPath(NameOrEmpty(subKey), sub) || ref.path.size() + sub.size() > kMaxDepth)
            return badName;
        KeyPath path = ref.path;
        path.insert(path.end(), sub.begin(), sub.end());
        return body(st, ref, sub, path);
    });
}

} // namespace

std::string winreg::RegistryFolderNative() {
    if (const char* dir = std::getenv("PLATFORM_REGISTRY_DIR"); dir && *dir)
        return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/galdric/registry";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = env;
    } else {
        struct passwd pw;
        struct passwd* found = nullptr;
        char buf[4096];
        if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    return home.empty() ? std::string() : home + "/.config/galdric/registry";
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    const auto open = [&](State& st, const KeyRef& ref, const KeyPath& sub, const KeyPath& path) -> LONG {
        const Snapshot* snap = nullptr;
        const RegKey* parent = nullptr;
        LONG rc = LoadKey(st, ref, snap, parent);
        if (rc != ERROR_SUCCESS)
            return rc;
        if (!sub.empty() && !FindKey(*parent, sub))
            return ERROR_FILE_NOT_FOUND;
        return AllocateHandle(ref.hive, StoredPath(snap->root, path), samDesired, *phkResult);
    };
    return WithSubkey(hKey, lpSubKey, phkResult, ERROR_FILE_NOT_FOUND, open);
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired,
                     LPSECURITY_ATTRIBUTES, PHKEY phkResult, LPDWORD lpdwDisposition) {
    const auto create = [&](State& st, const KeyRef& ref, const KeyPath& sub, const KeyPath& path) -> LONG {
        // An existing key opens without taking the hive's lock, so a read-only folder still serves it.
        const Snapshot* snap = nullptr;
        LONG rc = LoadHive(st, ref.hive, snap);
        if (rc != ERROR_SUCCESS)
            return rc;
        bool created = false;
        if (!FindKey(snap->root, path) || !FindKey(snap->root, ref.path)) {
            rc = UpdateHive(st, ref.hive, [&](RegKey& root, bool& changed) -> LONG {
                RegKey* parent = nullptr;
                LONG r = KeyOfForWrite(root, ref, parent, changed);
                if (r != ERROR_SUCCESS)
                    return r;
                if (!sub.empty() && !FindKey(*parent, sub)) {
                    if (!(ref.access & KEY_CREATE_SUB_KEY))
                        return ERROR_ACCESS_DENIED;
                    CreateKeyPath(*parent, sub, created);
                    changed = true;
                }
                return ERROR_SUCCESS;
            });
            if (rc != ERROR_SUCCESS)
                return rc;
            snap = &st.snapshots[ref.hive];
        }
        rc = AllocateHandle(ref.hive, StoredPath(snap->root, path), samDesired, *phkResult);
        if (rc == ERROR_SUCCESS && lpdwDisposition)
            *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        return rc;
    };
    return WithSubkey(hKey, lpSubKey, phkResult, ERROR_INVALID_PARAMETER, create);
}

LONG RegCloseKey(HKEY hKey) {
    // The predefined keys are never closed.
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT)
        return ERROR_SUCCESS;
    OpenKey closed; // its path is freed after the table's lock
    return Keys().Take(reinterpret_cast<ULONG_PTR>(hKey), winhandle::kAnyType, closed) ? ERROR_SUCCESS
                                                                                       : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    const bool argumentsValid = !(lpData && !lpcbData);
    return ReadKey(hKey, argumentsValid, KEY_QUERY_VALUE, [&](const Snapshot&, const RegKey& key) -> LONG {
        auto it = key.values.find(FoldName(NameOrEmpty(lpValueName)));
        if (it == key.values.end())
            return ERROR_FILE_NOT_FOUND;
        return CopyValue(it->second, lpType, lpData, lpcbData);
    });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    return WithKey(hKey, [&](State& st, const KeyRef& ref) -> LONG {
        if (!(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        std::string_view name = NameOrEmpty(lpValueName);
        if ((!lpData && cbData != 0) || name.size() > kMaxValueNameBytes)
            return ERROR_INVALID_PARAMETER;
        if (cbData > kMaxHiveBytes)
            return ERROR_NOT_ENOUGH_MEMORY;
        RegValue value;
        value.name = name;
        value.type = dwType;
        if (cbData)
            value.data.assign(reinterpret_cast<const char*>(lpData), cbData);
        NormalizeValueData(dwType, value.data);
        return UpdateHive(st, ref.hive, [&](RegKey& root, bool& changed) -> LONG {
            RegKey* key = nullptr;
            LONG r = KeyOfForWrite(root, ref, key, changed);
            if (r != ERROR_SUCCESS)
                return r;
            auto [it, isNew] = key->values.try_emplace(FoldName(name));
            if (isNew) {
                it->second = std::move(value);
                changed = true;
            } else if (it->second.type != value.type || it->second.data != value.data) {
                // An existing value keeps the case of its name, as Windows does.
                it->second.type = value.type;
                it->second.data = std::move(value.data);
                changed = true;
            }
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return WithKey(hKey, [&](State& st, const KeyRef& ref) -> LONG {
        if (!(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        std::string folded = FoldName(NameOrEmpty(lpValueName));
        return UpdateHive(st, ref.hive, [&](RegKey& root, bool& changed) -> LONG {
            RegKey* key = FindKey(root, ref.path);
            if (!key)
                return ref.predefined ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
            if (key->values.erase(folded) == 0)
                return ERROR_FILE_NOT_FOUND;
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    return WithKey(hKey, [&](State& st, const KeyRef& ref) -> LONG {
        std::vector<std::string> sub;
        if (!SplitKeyPath(NameOrEmpty(lpSubKey), sub))
            return ERROR_FILE_NOT_FOUND;
        if (sub.empty())
            return ERROR_INVALID_PARAMETER;
        std::vector<std::string> parentPath = ref.path;
        parentPath.insert(parentPath.end(), sub.begin(), sub.end() - 1);
        return UpdateHive(st, ref.hive, [&](RegKey& root, bool& changed) -> LONG {
            if (!ref.predefined && !FindKey(root, ref.path))
                return ERROR_KEY_DELETED;
            RegKey* parent = FindKey(root, parentPath);
            if (!parent)
                return ERROR_FILE_NOT_FOUND;
            auto it = parent->subkeys.find(FoldName(sub.back()));
            if (it == parent->subkeys.end())
                return ERROR_FILE_NOT_FOUND;
            if (!it->second.subkeys.empty())
                return ERROR_ACCESS_DENIED;
            parent->subkeys.erase(it);
            changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    const auto enumerate = [&](const Snapshot& snap, const RegKey& key) -> LONG {
        if (dwIndex >= key.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        auto it = std::next(key.subkeys.begin(), static_cast<std::ptrdiff_t>(dwIndex));
        LONG rc = CopyName(it->second.name, lpName, lpcchName);
        if (rc != ERROR_SUCCESS)
            return rc;
        ClearClass(lpClass, lpcchClass);
        if (lpftLastWriteTime)
            *lpftLastWriteTime = snap.written;
        return ERROR_SUCCESS;
    };
    return ReadKey(hKey, lpName && lpcchName, KEY_ENUMERATE_SUB_KEYS, enumerate);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    const bool argumentsValid = lpValueName && lpcchValueName && !(lpData && !lpcbData);
    return ReadKey(hKey, argumentsValid, KEY_QUERY_VALUE, [&](const Snapshot&, const RegKey& key) -> LONG {
        if (dwIndex >= key.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = std::next(key.values.begin(), static_cast<std::ptrdiff_t>(dwIndex))->second;
        LONG rc = CopyName(value.name, lpValueName, lpcchValueName);
        return rc != ERROR_SUCCESS ? rc : CopyValue(value, lpType, lpData, lpcbData);
    });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime) {
    return ReadKey(hKey, true, KEY_QUERY_VALUE, [&](const Snapshot& snap, const RegKey& key) -> LONG {
        std::size_t maxSubKey = 0, maxValueName = 0, maxValue = 0;
        for (const auto& [folded, sub] : key.subkeys)
            maxSubKey = std::max(maxSubKey, sub.name.size());
        for (const auto& [folded, value] : key.values) {
            maxValueName = std::max(maxValueName, value.name.size());
            maxValue = std::max(maxValue, value.data.size());
        }
        ClearClass(lpClass, lpcchClass);
        if (lpcSubKeys)
            *lpcSubKeys = static_cast<DWORD>(key.subkeys.size());
        if (lpcbMaxSubKeyLen)
            *lpcbMaxSubKeyLen = static_cast<DWORD>(maxSubKey);
        if (lpcbMaxClassLen)
            *lpcbMaxClassLen = 0;
        if (lpcValues)
            *lpcValues = static_cast<DWORD>(key.values.size());
        if (lpcbMaxValueNameLen)
            *lpcbMaxValueNameLen = static_cast<DWORD>(maxValueName);
        if (lpcbMaxValueLen)
            *lpcbMaxValueLen = static_cast<DWORD>(maxValue);
        if (lpcbSecurityDescriptor)
            *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime)
            *lpftLastWriteTime = snap.written;
        return ERROR_SUCCESS;
    });
}

LONG RegFlushKey(HKEY hKey) {
    return WithKey(hKey, [](State&, const KeyRef&) -> LONG { return ERROR_SUCCESS; });
}
