// Registry conformance: results in Windows codes, values kept with their types in the hive files, case rules
// of key and value names, several processes writing one hive, and hostile hive files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/registry.h"
#include "tests/platform/last_error.h"
#include "tests/support/TempDir.h"

namespace {

// Drives the registry functions on hives in a temporary folder and checks the results twice over:
// through the same functions and in the files on disk. The Registry fixture points
// PLATFORM_REGISTRY_DIR at that folder, and forked children inherit the variable, so parent and
// child work on the same hives. Small helpers wrap creating, opening, setting, querying and
// enumerating; a key they hand out belongs to the test, which closes it. Children report through
// their exit code, which Wait collects, because a googletest failure recorded in a child would be
// lost with it. The last test stands apart from the fixture and sets the environment itself.
const char kProductKey[] = "SOFTWARE\\Q7M\\TARVINO1.0";
const char kGenerale[] = "SOFTWARE\\Q7M\\TARVINO1.0\\G\xE9n\xE9rale"; // Windows-1252, as the system spells it
using platformtest::kSentinel;

// Restores an environment variable at the end of a test.
class EnvGuard {
public:
    // Copies the value, since the pointer from getenv may no longer hold once the variable is set
    // again. The name is kept as a bare pointer, so it has to outlive the guard; the tests pass
    // string literals.
    explicit EnvGuard(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name))
            m_old = v;
    }
    // An unset variable and an empty one are told apart: without a saved value the variable is
    // removed, while a saved empty string is set again as empty.
    ~EnvGuard() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // write hives when there is no temporary folder to redirect them to.
        ASSERT_FALSE(m_dir.path().empty());
        // The folder is named here but not created. The registry functions make it on their first
        // write; a test that opens a hive file with fopen has to create it beforehand.
        m_folder = m_dir / "registry";
        setenv("PLATFORM_REGISTRY_DIR", m_folder.c_str(), 1);
    }

    std::string HiveFile(const char* hive = "HKEY_LOCAL_MACHINE") const {
        return m_folder + "/" + hive + ".hive";
    }
    // The bytes as they stand in the file, still escaped and in UTF-8. The path is relative to
    // m_dir and leads to the same file as HiveFile.
    std::string ReadHive(const char* hive = "HKEY_LOCAL_MACHINE") const {
        return m_dir.Read(std::string("registry/") + hive + ".hive");
    }
    void WriteHive(const std::string& text) const { m_dir.Write("registry/HKEY_LOCAL_MACHINE.hive", text); }

    // Declared first so that it saves the variable before SetUp changes it, and is destroyed last,
    // after m_dir.
    EnvGuard m_env{"PLATFORM_REGISTRY_DIR"};
    TempDir m_dir;
    std::string m_folder;
};

// Uses EXPECT because the ASSERT macros need a function returning void: a failure is recorded and
// the test goes on with the key it got. The caller closes the key.
HKEY Create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    LONG rc =
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition);
    EXPECT_EQ(rc, ERROR_SUCCESS) << path;
    return key;
}

LONG Open(HKEY root, const char* path, REGSAM sam, HKEY& key) {
    return RegOpenKeyExA(root, path, 0, sam, &key);
}

// The size counts the terminating NUL that c_str() supplies, so "QZ" is stored as 3 bytes.
LONG SetSz(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

// Type and bytes of a value, through a size query first, as callers size their buffers.
LONG Query(HKEY key, const char* name, DWORD& type, std::string& data) {
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    data.assign(size, '\0');
    rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // Cut to the size the second call reports, which is the one that filled the buffer.
    data.resize(size);
    return rc;
}

// Folds failures into two marker texts so that a test can compare in one line. A value of another
// type, or one without its terminator, also counts as "<no value>". A null or empty name asks for
// the key's default value.
std::string QuerySz(HKEY root, const char* path, const char* name) {
    HKEY key = nullptr;
    if (Open(root, path, KEY_READ, key) != ERROR_SUCCESS)
        return "<no key>";
    DWORD type = 0;
    std::string data;
    LONG rc = Query(key, name, type, data);
    RegCloseKey(key);
    // The emptiness test has to come before back(), which is undefined on an empty string.
    if (rc != ERROR_SUCCESS || type != REG_SZ || data.empty() || data.back() != '\0')
        return "<no value>";
    data.pop_back();
    return data;
}

// Stops at the first error of whatever kind, so a key without read access gives an empty list, and
// a name too long for the buffer would cut the list short.
std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // Set again on each round, because the call overwrites it with the length of the name it
        // returned.
        DWORD cch = sizeof name;
        if (RegEnumKeyExA(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    return names;
}

// Works as SubkeyNames does, with a larger buffer for value names. The default value appears as an
// empty string.
std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    char name[512];
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof name;
        if (RegEnumValueA(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, cch);
    }
    return names;
}

// Runs body in a child process and gives its exit code (or -1 when it died).
template <typename F> pid_t Spawn(F body) {
    pid_t pid = fork();
    // _exit keeps the child from returning into the test body, running the fixture's destructors
    // or flushing stdio buffers copied from the parent. Only the low 8 bits of the result reach
    // the parent, enough for the small counts used here.
    if (pid == 0)
        _exit(body());
    return pid;
}

// Blocks until the child ends and collects it, so a pid can be waited for once. A failed fork also
// gives -1, so a child that never ran cannot pass for exit code 0.
int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The error code overload gives an empty set for a folder that cannot be opened, instead of
// throwing.
std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.insert(e.path().filename().string());
    return names;
}

// Data and expected are strings with explicit lengths because they may hold NULs. They differ only
// where a REG_SZ is stored without its terminator: "abc" goes in as 3 bytes and comes back as 4.
struct TypedValue {
    const char* name;
    DWORD type;
    std::string data;
    std::string expected; // what a query returns
};

TEST_F(Registry, ValuesRoundTripWithTheirTypes) {
    // Every byte value once, so binary data has to survive the characters that mean something in a
    // text hive, such as quotes, percent signs and line feeds.
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<char>(i);
    // Mixes the hive's own syntax characters with control characters and 0x81, which has no
    // character in Windows-1252 and must still come back as the same byte.
    const std::string hostile = "a\"b%c[d]e\\f\nG\xE9\r\t\x81\x7F";
    // Lengths are given because a plain literal would stop at its first NUL. "Fran\xE7" is split
    // from "ais" since the a would otherwise be read as a further hex digit; 5 + 3 characters and
    // the NUL make 9. A REG_DWORD of 2 bytes is kept as 2 bytes: the type does not force the
    // length.
    const std::vector<TypedValue> values = {
        {"Langue", REG_SZ,
         std::string("Fran\xE7"
                     "ais\0",
                     9),
         std::string("Fran\xE7"
                     "ais\0",
                     9)},
        {"Empty", REG_SZ, std::string("\0", 1), std::string("\0", 1)},
        {"NoNul", REG_SZ, "abc", std::string("abc\0", 4)}, // a terminator is added
        {"Zero length", REG_SZ, "", std::string("\0", 1)},
        {"Hostile", REG_SZ, hostile + '\0', hostile + '\0'},
        {"Path", REG_EXPAND_SZ, std::string("%TEMP%\\x\0", 9), std::string("%TEMP%\\x\0", 9)},
        {"Count", REG_DWORD, std::string("\x2A\0\0\x80", 4), std::string("\x2A\0\0\x80", 4)},
        {"Odd dword", REG_DWORD, std::string("\1\2", 2), std::string("\1\2", 2)},
        {"Blob", REG_BINARY, all, all},
        {"No data", REG_BINARY, "", ""},
        {"Quad", REG_QWORD, std::string("\1\0\0\0\0\0\0\2", 8), std::string("\1\0\0\0\0\0\0\2", 8)},
        {"", REG_SZ, std::string("default\0", 8), std::string("default\0", 8)},
        {"Line\nbreak \"name\" [x]", REG_NONE, "", ""},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    for (const auto& v : values)
        ASSERT_EQ(RegSetValueExA(key, v.name, 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                                 static_cast<DWORD>(v.data.size())),
                  ERROR_SUCCESS)
            << v.name;
    RegCloseKey(key);

    // Read back in another process, which has nothing of this one's memory: only the file can tell it.
    pid_t child = Spawn([&] {
        HKEY k = nullptr;
        if (Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, k) != ERROR_SUCCESS)
            return 10;
        // Mismatches are counted and returned as the exit code, so the parent's check for 0 covers
        // all the values at once.
        int bad = 0;
        for (const auto& v : values) {
            // Does not start at 0, because 0 is REG_NONE: a query that left the type untouched
            // would then pass for the last value of the table.
            DWORD type = kSentinel;
            std::string data;
            if (Query(k, v.name, type, data) != ERROR_SUCCESS || type != v.type || data != v.expected)
                ++bad;
        }
        RegCloseKey(k);
        return bad;
    });
    EXPECT_EQ(Wait(child), 0);

    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    // The default value is enumerated too, so all 13 rows are counted.
    EXPECT_EQ(ValueNames(key).size(), values.size()); // the hostile name made no extra value or key
    EXPECT_TRUE(SubkeyNames(key).empty());
    RegCloseKey(key);
}

TEST_F(Registry, ValueWrittenByAnotherProcessIsRead) {
    pid_t child = Spawn([] {
        HKEY k = nullptr;
        // The space before the second backslash belongs to the key's name and has to survive the
        // trip through the file.
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Viewer X \\Settings", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &k, nullptr) != ERROR_SUCCESS)
            return 1;
        LONG rc = SetSz(k, "Recent", "C:\\disc");
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? 0 : 2;
    });
    ASSERT_EQ(Wait(child), 0);
    EXPECT_EQ(QuerySz(HKEY_CURRENT_USER, "Software\\Viewer X \\Settings", "Recent"), "C:\\disc");
    EXPECT_TRUE(std::filesystem::exists(HiveFile("HKEY_CURRENT_USER")));
    EXPECT_FALSE(std::filesystem::exists(HiveFile())); // the hives are apart

    // Reads follow the file: removing it removes the value.
    std::filesystem::remove(HiveFile("HKEY_CURRENT_USER"));
    // The key itself is gone, not only its value: a missing hive file reads as an empty hive, and
    // nothing kept in memory answers in its place.
    EXPECT_EQ(QuerySz(HKEY_CURRENT_USER, "Software\\Viewer X \\Settings", "Recent"), "<no key>");
}

TEST_F(Registry, TwoProcessesWritingOneKeyKeepAllValues) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    RegCloseKey(key);
    constexpr int kEach = 30;
    // Each child makes its 30 writes through one handle opened at the start. A set must therefore
    // build on the hive as the other child last left it; writing back what was read at the open
    // would drop the other's names.
    auto writer = [](char tag) {
        return [tag] {
            HKEY k = nullptr;
            if (Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_SET_VALUE, k) != ERROR_SUCCESS)
                return 1;
            int bad = 0;
            for (int i = 0; i < kEach; ++i) {
                std::string name = std::string(1, tag) + std::to_string(i);
                bad += SetSz(k, name.c_str(), name) != ERROR_SUCCESS;
            }
            RegCloseKey(k);
            return bad;
        };
    };
    // Both children are started before either is waited for, otherwise they would run one after
    // the other and never compete.
    pid_t a = Spawn(writer('A'));
    pid_t b = Spawn(writer('B'));
    EXPECT_EQ(Wait(a), 0);
    EXPECT_EQ(Wait(b), 0);

    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    // A0 to A29 and B0 to B29 are 60 distinct names, so a smaller count means that one child's
    // write undid the other's.
    EXPECT_EQ(ValueNames(key).size(), 2u * kEach);
    RegCloseKey(key);
    for (int i = 0; i < kEach; ++i) {
        for (char tag : {'A', 'B'}) {
            std::string name = std::string(1, tag) + std::to_string(i);
            EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, name.c_str()), name);
        }
    }
    // Every write replaced the hive through a temporary file of the folder; none is left.
    EXPECT_EQ(FolderEntries(m_folder),
              (std::set<std::string>{"HKEY_LOCAL_MACHINE.hive", "HKEY_LOCAL_MACHINE.lock"}));
}

TEST_F(Registry, NamesIgnoreCaseAndKeepTheirCase) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(SetSz(key, "Font Struct", "12|0"), ERROR_SUCCESS);
    // The data is replaced but the first spelling of the name stays, as the enumeration further
    // down shows.
    ASSERT_EQ(SetSz(key, "FONT STRUCT", "14|0"), ERROR_SUCCESS); // the same value
    RegCloseKey(key);

    const char* other = "software\\q7m\\tarvino1.0\\G\xC9N\xC9RALE"; // É folds to é
    key = Create(HKEY_LOCAL_MACHINE, other, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, other, "font struct"), "14|0");

    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kProductKey, KEY_READ, key), ERROR_SUCCESS);
    // Creating the key again under another spelling opened it without renaming it.
    EXPECT_EQ(SubkeyNames(key), std::vector<std::string>{"G\xE9n\xE9rale"});
    RegCloseKey(key);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Font Struct"});
    RegCloseKey(key);

    // The accent is kept in the file, as UTF-8.
    EXPECT_NE(ReadHive().find("[SOFTWARE\\Q7M\\TARVINO1.0\\G\xC3\xA9n\xC3\xA9rale]"), std::string::npos);
}

TEST_F(Registry, SizeQueriesAndShortBuffers) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    ASSERT_EQ(SetSz(key, "Mode Execution", "QZ"), ERROR_SUCCESS);
    ASSERT_EQ(SetSz(key, "A much longer value name", "x"), ERROR_SUCCESS);
    RegCloseKey(Create(key, "Annot"));
    RegCloseKey(Create(key, "Modalities Setting"));

    DWORD type = kSentinel, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Mode Execution", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // A null buffer with a size pointer only asks for the size, and this counts as success.
    EXPECT_EQ(size, 3u); // "QZ" and its NUL

    char buf[8] = "#######";
    // One byte less than needed: the call fails but sets the size to the 3 bytes a second attempt
    // has to offer.
    size = 2;
    EXPECT_EQ(RegQueryValueExA(key, "Mode Execution", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "Mode Execution", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buf, "QZ");
    // A buffer without a size is refused, since the call could not know how much room there is.
    EXPECT_EQ(
        RegQueryValueExA(key, "Mode Execution", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values,
                               &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 2u);
    // Name lengths come without the NUL, 18 here and 24 for the longest value name, while the
    // longest data includes it: "QZ" counts 3 and "x" counts 2. Callers add 1 to the name lengths
    // for their buffers.
    EXPECT_EQ(maxSubkey, std::strlen("Modalities Setting"));
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxName, std::strlen("A much longer value name"));
    EXPECT_EQ(maxData, 3u);

    // Enumeration: a name buffer without room for the NUL is short; the end is ERROR_NO_MORE_ITEMS.
    char name[64];
    // 5 holds the letters of "Annot" but not its NUL. On success the call gives back 5, again
    // without the NUL.
    DWORD cch = static_cast<DWORD>(std::strlen("Annot"));
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    cch = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Annot");
    EXPECT_EQ(cch, 5u);
    cch = sizeof name;
    // With two subkeys the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExA(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    cch = sizeof name;
    size = 1;
    // The 3 bytes asked for are those of "Mode Execution", at index 1 although it was set first;
    // the other value would need 2. Enumeration does not follow the order in which values were
    // set.
    EXPECT_EQ(RegEnumValueA(key, 1, name, &cch, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    cch = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(key);
}

TEST_F(Registry, ForgedStaleAndClosedHandlesAreRejected) {
    HKEY live = Create(HKEY_LOCAL_MACHINE, kProductKey);
    HKEY closed = Create(HKEY_LOCAL_MACHINE, kGenerale);
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // The forgeries derive from a live handle so that each differs from it in one part only. The
    // shift by 32 relies on handles of 64 bits.
    auto bits = reinterpret_cast<ULONG_PTR>(live);
    const std::vector<HKEY> bad = {
        nullptr,
        closed,
        reinterpret_cast<HKEY>(bits ^ (ULONG_PTR{1} << 32)),                // right slot, wrong generation
        reinterpret_cast<HKEY>((bits & ~ULONG_PTR{0xFFFFFFFF}) | 0xFFFFFF), // a slot beyond the table
        reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)),
        reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)), // a predefined key we do not have
        reinterpret_cast<HKEY>(~ULONG_PTR{0}),
    };
    for (HKEY h : bad) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(h));
        SetLastError(kSentinel);
        // Starts as a valid handle, so the null check after the failed open proves that the result
        // was cleared and not merely left alone.
        HKEY out = live;
        DWORD size = 0;
        EXPECT_EQ(RegOpenKeyExA(h, "x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(RegCreateKeyExA(h, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(h, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetSz(h, "x", "y"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(h, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyA(h, "x"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &size, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegFlushKey(h), ERROR_INVALID_HANDLE);
        // One of these forgeries names the slot of the live key. Closing it must not free that
        // slot, which the flush of the live key after the loop would reveal.
        EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GetLastError(), kSentinel); // registry functions report through their result only
    }
    // The live handle still works, and the predefined keys can be "closed" without effect.
    EXPECT_EQ(RegFlushKey(live), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(live), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegFlushKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(Registry, MissingKeysAndDeletion) {
    // Not null to begin with, so that the check after the failed open shows the result being
    // cleared.
    HKEY key = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(1));
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/HKEY_LOCAL_MACHINE.lock")); // reading wrote nothing

    HKEY parent = Create(HKEY_LOCAL_MACHINE, kProductKey);
    // Creates both levels of the path at once, the parent included.
    HKEY child = Create(parent, "G\xE9n\xE9rale\\Annot");
    EXPECT_EQ(RegDeleteValueA(child, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(parent, "G\xE9n\xE9rale"), ERROR_ACCESS_DENIED); // it has a subkey
    EXPECT_EQ(RegDeleteKeyA(parent, "Nothing"), ERROR_FILE_NOT_FOUND);
    // A path of two levels, in another case, deletes only its last key. The parent can go
    // afterwards because it no longer has a subkey.
    EXPECT_EQ(RegDeleteKeyA(parent, "G\xC9N\xC9RALE\\ANNOT"), ERROR_SUCCESS);
    DWORD size = 0;
    // The handle is still valid although its key is gone, hence ERROR_KEY_DELETED and not
    // ERROR_INVALID_HANDLE. It still has to be closed.
    EXPECT_EQ(RegQueryValueExA(child, "x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(SetSz(child, "x", "y"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(parent, "G\xE9n\xE9rale"), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(parent).size(), 0u);

    ASSERT_EQ(SetSz(parent, "Gone", "soon"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(parent, "GONE"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(parent, "Gone", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(child);
    RegCloseKey(parent);
}

TEST_F(Registry, AccessFollowsTheRequestedRights) {
    // The system creates its keys with these rights, then reopens them with KEY_ALL_ACCESS.
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE);
    EXPECT_EQ(SetSz(key, "Qualit\xE9", "75"), ERROR_SUCCESS);
    RegCloseKey(key);

    DWORD size = 0;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    // The rights are those asked for when the handle was opened; that the same key was writable
    // through an earlier handle does not matter.
    EXPECT_EQ(SetSz(key, "x", "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Qualit\xE9"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExA(key, "Qualit\xE9", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_SET_VALUE, key), ERROR_SUCCESS);
    // KEY_SET_VALUE alone allows no reading, not even a size query, yet it is enough to delete a
    // value.
    EXPECT_EQ(RegQueryValueExA(key, "Qualit\xE9", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    char name[16];
    DWORD cch = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(key, "Qualit\xE9"), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, ClassesRootIsMachineSoftwareClasses) {
    HKEY key = nullptr;
    char name[64];
    DWORD cch = sizeof name;
    // The root can be enumerated before Software\Classes exists: it counts as an empty key, not as
    // a missing one.
    EXPECT_EQ(RegEnumKeyExA(HKEY_CLASSES_ROOT, 0, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "MORVANE.MorvaneCtrl.1", KEY_READ, key), ERROR_FILE_NOT_FOUND);

    key = Create(HKEY_CLASSES_ROOT, "MORVANE.MorvaneCtrl.1\\CLSID");
    // A null name sets the default value. The two queries below ask for it with an empty name and
    // with a null one, and reach the same value.
    ASSERT_EQ(SetSz(key, nullptr, "{0123}"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, "Software\\Classes\\MORVANE.MorvaneCtrl.1\\CLSID", ""), "{0123}");
    EXPECT_EQ(QuerySz(HKEY_CLASSES_ROOT, "morvane.morvanectrl.1\\clsid", nullptr), "{0123}");
}

TEST_F(Registry, HiveWithBadLinesKeepsItsGoodLines) {
    // Each bad line is dropped alone and reading goes on. Among them are values before any key,
    // hex of an odd length, a percent sign without two hex digits, and 1FFFFFFFF, which needs 33
    // bits. Type 11 is REG_QWORD, written as hex(11). Lines may end in CR LF or LF.
    std::string text = "# comment\r\n"
                       "\"Orphan\"=sz:\"before any key\"\n"
                       "[SOFTWARE\\Q7M\\TARVINO1.0\\G\xC3\xA9n\xC3\xA9rale]\r\n"
                       "\"Good1\"=sz:\"one\"\r\n"
                       "\"Bad quote=sz:\"x\"\n"
                       "\"BadHex\"=binary:0G\n"
                       "\"OddHex\"=binary:012\n"
                       "\"BadEscape\"=sz:\"%G1\"\n"
                       "\"ShortEscape\"=sz:\"%4\"\n"
                       "\"Unknown\"=qword:1\n"
                       "\"BigDword\"=dword:1FFFFFFFF\n"
                       "\"BadType\"=hex(99999999999):00\n"
                       "\"Inner\"=sz:\"a\"b\"\n"
                       "\"Good2\"=dword:0000002a\n"
                       "garbage without quotes\n"
                       "\"Good3\"=hex(11):0100000000000000\n";
    // The length is given because appending the plain literal would stop at the NUL: 9 characters
    // of quoted name, 4 of =sz:, 5 of quoted text and the line feed make 19.
    text += std::string("\"Bin\0ary\"=sz:\"nul\"\n", 19); // a NUL inside a name
    // The values below a bad header must be lost with it. If the reader stayed in the key before,
    // Lost1 to Lost4 would turn up there. The valid header then comes a second time and adds to
    // the same key, so its Good1 replaces the first.
    text += "[Bad\\\\Empty]\n\"Lost1\"=sz:\"x\"\n"
            "[" +
            std::string(300, 'k') +
            "]\n\"Lost2\"=sz:\"x\"\n"
            "[Bad%5CSlash]\n\"Lost3\"=sz:\"x\"\n"
            "[Unterminated\n\"Lost4\"=sz:\"x\"\n"
            "[SOFTWARE\\Q7M\\TARVINO1.0\\G\xC3\xA9n\xC3\xA9rale]\n"
            "\"Good1\"=sz:\"last wins\"\n"
            "\"Good4\"=sz:\"four\""; // no final line feed
    WriteHive(text);

    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, "Good1"), "last wins");
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, "Good4"), "four");
    HKEY key = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Good1", "Good2", "Good3", "Good4"}));
    DWORD type = 0;
    std::string data;
    EXPECT_EQ(Query(key, "Good2", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    // 0000002a is stored with its lowest byte first.
    EXPECT_EQ(data, std::string("\x2A\0\0\0", 4));
    RegCloseKey(key);
    // A null path opens the root itself.
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, nullptr, KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(key), std::vector<std::string>{"SOFTWARE"}); // no bad key was made
    RegCloseKey(key);

    // The next write keeps the good values and drops the rest.
    key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    ASSERT_EQ(SetSz(key, "Good5", "five"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_READ, key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Good3", type, data), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_QWORD);
    // The eight bytes keep their type and order through the rewrite of the hive that setting Good5
    // caused.
    EXPECT_EQ(data, std::string("\1\0\0\0\0\0\0\0", 8));
    RegCloseKey(key);
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, "Good1"), "last wins");
    EXPECT_EQ(ReadHive().find("garbage"), std::string::npos);
}

// Seeded mutations of a valid hive: whatever the bytes, reading walks the whole tree without a fault.
TEST_F(Registry, MutatedHivesNeverCrash) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    ASSERT_EQ(SetSz(key, "Font struct", "-13|0|0|0|400|0|0|0|0|3|2|1|34|Arial"), ERROR_SUCCESS);
    DWORD n = 7;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\0\1\2\3"), 4),
              ERROR_SUCCESS);
    // Three levels below the key, so that the walk also meets nested headers.
    RegCloseKey(Create(key, "Annot\\Deep\\Er"));
    RegCloseKey(key);
    const std::string seed = ReadHive();
    // The characters with a meaning in a hive, so that edits often hit its syntax. The subtraction
    // where it is used leaves out the literal's closing NUL but keeps the one in the middle.
    const char alphabet[] = "[]\\\"%=:\n\r\0#x0F";

    // A fixed seed repeats the same numbers on each run, so a failing round can be reproduced.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        std::string text = seed;
        int edits = 1 + static_cast<int>(rng() % 8);
        // An erase can empty a short text, and the next edit would then take a remainder by 0.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text[at] = static_cast<char>(rng());
                break;
            case 1:
                text[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 2:
                text.erase(at, rng() % 16);
                break;
            default:
                // Copies up to 63 characters from elsewhere in the text, which can double headers
                // and values or splice one line into another.
                text.insert(at, text.substr(rng() % text.size(), rng() % 64));
                break;
            }
        }
        WriteHive(text);
        // The keys still to visit. The walk owns each opened handle in it and closes it after its
        // visit; the predefined root is the exception.
        std::vector<HKEY> pending{HKEY_LOCAL_MACHINE};
        int visited = 0;
        // The bound ends the round even if an altered hive yields a very large tree.
        while (!pending.empty() && visited < 1000) {
            HKEY k = pending.back();
            pending.pop_back();
            ++visited;
            DWORD subkeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
            if (RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, &maxSub, nullptr, &values, &maxName,
                                 &maxData, nullptr, nullptr) == ERROR_SUCCESS) {
                // Buffers are sized from the key's own figures, plus 1 for the NUL. The
                // enumeration below must then succeed for each value, so the two functions have to
                // agree whatever the file holds. The extra byte for the data also keeps that
                // buffer from being empty.
                std::vector<char> name(maxName + 1);
                std::vector<BYTE> data(maxData + 1);
                for (DWORD i = 0; i < values; ++i) {
                    DWORD cch = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()),
                          type = 0;
                    EXPECT_EQ(RegEnumValueA(k, i, name.data(), &cch, nullptr, &type, data.data(), &size),
                              ERROR_SUCCESS);
                }
                std::vector<char> sub(maxSub + 1);
                for (DWORD i = 0; i < subkeys; ++i) {
                    DWORD cch = static_cast<DWORD>(sub.size());
                    HKEY child = nullptr;
                    // A subkey that cannot be opened is passed over: the test is about surviving
                    // the bytes, not about which keys remain.
                    if (RegEnumKeyExA(k, i, sub.data(), &cch, nullptr, nullptr, nullptr, nullptr) ==
                            ERROR_SUCCESS &&
                        Open(k, sub.data(), KEY_READ, child) == ERROR_SUCCESS)
                        pending.push_back(child);
                }
            }
            if (k != HKEY_LOCAL_MACHINE)
                RegCloseKey(k);
        }
        // Handles are left here only when the walk stopped at its bound.
        for (HKEY k : pending)
            RegCloseKey(k);
    }
}

TEST_F(Registry, OversizedHiveIsRefusedAndKeptIntact) {
    std::filesystem::create_directories(m_folder);
    {
        std::FILE* f = std::fopen(HiveFile().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // A valid header at the start, so the refusal comes from the size and not from the
        // content.
        std::fputs("[Big]\n", f);
        std::fclose(f);
        // 16 << 20 is 16,777,216 bytes, and the file is made one byte longer.
        std::filesystem::resize_file(HiveFile(), (std::uintmax_t{16} << 20) + 1); // sparse: costs no disk
    }
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Big", KEY_READ, key), ERROR_REGISTRY_CORRUPT);
    // Writing has to be refused as well, since it would replace the file with whatever part of it
    // had been understood.
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(std::filesystem::file_size(HiveFile()), (std::uintmax_t{16} << 20) + 1);
    // The other hive is not affected.
    key = Create(HKEY_CURRENT_USER, "Software");
    RegCloseKey(key);
}

TEST_F(Registry, WritesReplaceTheHiveFile) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, kGenerale);
    ASSERT_EQ(SetSz(key, "A", "1"), ERROR_SUCCESS);
    struct stat before {};
    ASSERT_EQ(stat(HiveFile().c_str(), &before), 0);
    // While this stream is open the old file's inode cannot be given to a new file, which makes
    // the comparison of inode numbers below sound.
    std::FILE* reader = std::fopen(HiveFile().c_str(), "rb"); // a reader in the middle of the old hive
    ASSERT_NE(reader, nullptr);
    const std::string old = ReadHive();

    ASSERT_EQ(SetSz(key, "B", std::string(10000, 'b')), ERROR_SUCCESS);
    struct stat after {};
    ASSERT_EQ(stat(HiveFile().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file took the old one's place
    // Room for 100 bytes more than the old hive, so that a reader getting extra data would be
    // noticed.
    std::string seen(old.size() + 100, '\0');
    seen.resize(std::fread(seen.data(), 1, seen.size(), reader));
    std::fclose(reader);
    EXPECT_EQ(seen, old); // the reader kept a whole hive

    // Setting a value to what it holds does not rewrite the hive.
    ASSERT_EQ(SetSz(key, "A", "1"), ERROR_SUCCESS);
    struct stat same {};
    ASSERT_EQ(stat(HiveFile().c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, after.st_ino);
    RegCloseKey(key);

    // A write that fails half way (here the file size limit) leaves the hive as it was and no temporary file.
    pid_t child = Spawn([] {
        // The hive now holds a value of 10,000 characters, so rewriting it passes 100 bytes for
        // certain. The limit is set in a child because it applies to the whole process and would
        // hinder the other tests.
        struct rlimit limit = {100, 100};
        // The signal's default action would kill the child; ignored, it leaves the write to fail
        // with an error that the registry code has to handle.
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 1;
        HKEY k = nullptr;
        if (Open(HKEY_LOCAL_MACHINE, kGenerale, KEY_SET_VALUE, k) != ERROR_SUCCESS)
            return 2;
        LONG rc = SetSz(k, "C", "3");
        RegCloseKey(k);
        // Turned round on purpose: the set is meant to fail, so success is reported as 3.
        return rc == ERROR_SUCCESS ? 3 : 0;
    });
    EXPECT_EQ(Wait(child), 0);
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, "A"), "1");
    EXPECT_EQ(QuerySz(HKEY_LOCAL_MACHINE, kGenerale, "C"), "<no value>");
    EXPECT_EQ(FolderEntries(m_folder),
              (std::set<std::string>{"HKEY_LOCAL_MACHINE.hive", "HKEY_LOCAL_MACHINE.lock"}));
}

// A null pointer stands for an unset variable, an empty string for one that is set but empty.
struct FolderCase {
    const char* registryDir;
    const char* xdgConfig;
    const char* home;
    const char* expected;
};

TEST(RegistryFolder, FollowsTheEnvironmentAtEachCall) {
    // The guards are needed here because this test has no fixture and changes all three variables
    // in the test process itself.
    EnvGuard registryDir("PLATFORM_REGISTRY_DIR"), xdgConfig("XDG_CONFIG_HOME"), home("HOME");
    // PLATFORM_REGISTRY_DIR is taken as it is; XDG_CONFIG_HOME gets galdric/registry added, and
    // HOME gets .config/galdric/registry. Each row drops the variable that decided before it, so
    // the next in rank shows.
    const std::vector<FolderCase> cases = {
        {"/r", "/x", "/h", "/r"},
        {nullptr, "/x", "/h", "/x/galdric/registry"},
        {"", "relative", "/h", "/h/.config/galdric/registry"}, // empty and relative values do not count
        {nullptr, nullptr, "/h", "/h/.config/galdric/registry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto set = [](const char* name, const char* value) {
            value ? setenv(name, value, 1) : unsetenv(name);
        };
        set("PLATFORM_REGISTRY_DIR", c.registryDir);
        set("XDG_CONFIG_HOME", c.xdgConfig);
        set("HOME", c.home);
        // All rows run in one process, so a folder remembered from the first call would fail from
        // the second row on.
        EXPECT_EQ(winreg::RegistryFolderNative(), c.expected);
    }
}

} // namespace
