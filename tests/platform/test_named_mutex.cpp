// Named objects: one namespace per user, mutexes shared with other processes (fork() children here).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "sync_test_support.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own runtime folder, so names never meet those of another test or of a real viewer.
class NamedObjects : public testing::Test {
protected:
    // Only the path is exported here. The folder does not exist yet, and the first named object of
    // a test makes it.
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs with a runtime folder
        // built on an empty path.
        ASSERT_FALSE(m_temp.path().empty());
        setenv("PLATFORM_RUNTIME_DIR", RuntimeFolder().c_str(), 1);
    }
    void TearDown() override { unsetenv("PLATFORM_RUNTIME_DIR"); }

    std::string RuntimeFolder() const { return m_temp / "runtime"; }
    // A missing folder gives an empty set instead of an exception, because the iterator reports
    // through ec. Callers therefore can't tell a missing folder from an empty one.
    std::set<std::string> Entries(const std::string& folder) const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    TempDir m_temp;
};

TEST_F(NamedObjects, SecondCreateOpensTheSameMutexWithAlreadyExists) {
    // The last error is seeded before a call whose success code matters; otherwise a leftover
    // ERROR_SUCCESS would look like one set by the call.
    SetLastError(kSentinelError);
    HANDLE first = CreateMutexA(nullptr, FALSE, "SINGLE_INSTANCE_VIEWER");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SetLastError(kSentinelError);
    HANDLE second = CreateMutexA(nullptr, TRUE, "SINGLE_INSTANCE_VIEWER"); // ownership only for a creator
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);

    ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    // The check needs a second thread: a mutex lets its owner in again, so a wait on this thread
    // would succeed through either handle and prove nothing.
    TestThread other([&] { return WaitForSingleObject(second, 0); });
    EXPECT_EQ(other.Join(), WAIT_TIMEOUT); // one object: owned through the first handle
    // Taken through first and released through second: ownership belongs to the thread and the
    // object, not to a handle. One release is enough, since the TRUE passed for second took no
    // ownership.
    EXPECT_TRUE(ReleaseMutex(second));

    // The object lives while either handle does, and its name goes with the last one.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, "SINGLE_INSTANCE_VIEWER");
    EXPECT_NE(opened, nullptr);
    EXPECT_TRUE(CloseHandle(opened));
    EXPECT_TRUE(CloseHandle(second));
    SetLastError(kSentinelError);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "SINGLE_INSTANCE_VIEWER"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(kSentinelError);
    // ERROR_SUCCESS instead of ERROR_ALREADY_EXISTS shows that this is a new object and that the
    // old name left nothing behind.
    HANDLE again = CreateMutexA(nullptr, FALSE, "SINGLE_INSTANCE_VIEWER");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(again));
}

// The first creation fixes the reset kind, so the FALSE (auto reset) passed with the second is
// ignored. The "Global\" name is a separate object even though the rest of the name is equal.
TEST_F(NamedObjects, NamedEventIsSharedAndKeepsItsFirstKind) {
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, "Ready");
    SetLastError(kSentinelError);
    HANDLE same = CreateEventA(nullptr, FALSE, FALSE, "Local\\Ready"); // "Local\" is the default namespace
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    SetLastError(kSentinelError);
    HANDLE global = CreateEventA(nullptr, FALSE, FALSE, "Global\\Ready");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_TRUE(SetEvent(manual));
    // The event is set through manual and seen through same. With auto reset this wait would use
    // up the signal and the next one would time out.
    EXPECT_EQ(WaitForSingleObject(same, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(same, 0), WAIT_OBJECT_0); // still manual reset
    EXPECT_EQ(WaitForSingleObject(global, 0), WAIT_TIMEOUT);
    for (HANDLE h : {manual, same, global})
        EXPECT_TRUE(CloseHandle(h));
}

// Events and mutexes share one set of names. A clash of kinds gives ERROR_INVALID_HANDLE for
// create and open alike, which sets it apart from a free name (ERROR_FILE_NOT_FOUND on open).
TEST_F(NamedObjects, NameHeldByAnotherKindFails) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, "Shared_name");
    ASSERT_NE(event, nullptr);
    SetLastError(kSentinelError);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Shared_name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinelError);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Shared_name"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(event));
}

TEST_F(NamedObjects, NamesWindowsRefusesAreRefused) {
    // One character over the limit; the next test uses names of exactly MAX_PATH characters, which
    // must be accepted.
    const std::string tooLong(MAX_PATH + 1, 'a');
    const struct {
        std::string name;
        DWORD error;
    } cases[] = {
        {"a\\b", ERROR_PATH_NOT_FOUND},          {"..\\..\\outside", ERROR_PATH_NOT_FOUND},
        {"Session\\1\\x", ERROR_PATH_NOT_FOUND}, {"Global\\", ERROR_INVALID_NAME},
        {tooLong, ERROR_FILENAME_EXCED_RANGE},
    };
    // A backslash may only end a "Global\" or "Local\" prefix, and something must follow it.
    // Mutexes and events have to agree on the error for each name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinelError);
        EXPECT_EQ(CreateMutexA(nullptr, FALSE, c.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
        SetLastError(kSentinelError);
        EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, c.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // A refused name must leave no file behind, whether or not the runtime folder was made on the
    // way.
    EXPECT_TRUE(Entries(m_temp.path()).count("runtime") == 0 || Entries(RuntimeFolder()).empty());
}

// To Windows a forward slash is an ordinary character in an object name, so these names are all
// valid and must succeed. Each one must still become a single plain file name inside the runtime
// folder.
TEST_F(NamedObjects, NoNameSteersTheLockFileOutOfTheRuntimeFolder) {
    const std::string longName(MAX_PATH, '/');
    std::string longName2 = longName;
    // The two names share all but their last character, so cutting them to fit a file name would
    // merge them, and the second creation would report ERROR_ALREADY_EXISTS.
    longName2.back() = '.';
    const std::vector<std::string> names = {
        "../escape",
        "../../escape",
        "Global\\../../escape",
        "/etc/passwd",
        ".",
        "..",
        ".hidden",
        "a/../../b",
        "Local/Local_log_file",
        "Global\\Global_SINCRO_MANAGER",
        longName,
        longName2,
    };
    // The handles stay open until the folder has been examined, because a name goes away with its
    // last handle.
    std::vector<HANDLE> handles;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        SetLastError(kSentinelError);
        HANDLE handle = CreateMutexA(nullptr, TRUE, name.c_str());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS); // long names that differ only at the end stay apart
        handles.push_back(handle);
    }
    EXPECT_EQ(Entries(m_temp.path()), std::set<std::string>{"runtime"});
    const std::set<std::string> files = Entries(RuntimeFolder());
    EXPECT_EQ(files.size(), names.size());
    for (const std::string& file : files) {
        // No leading dot also rules out "." and ".." as results. 255 bytes is the usual Linux
        // limit for one file name, less than the 260 characters of the long names.
        EXPECT_NE(file[0], '.') << file;
        EXPECT_LE(file.size(), 255u);
        // symlink_status does not follow links, so a link to a regular file would fail here too.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(RuntimeFolder() + "/" + file))) << file;
    }
    // From the runtime folder, "../escape" would land in the temp folder, which the entry check
    // above covers; "../../escape" would land one level higher, here.
    EXPECT_FALSE(fs::exists(fs::path(m_temp.path()).parent_path() / "escape"));
    for (HANDLE handle : handles) {
        EXPECT_TRUE(ReleaseMutex(handle));
        EXPECT_TRUE(CloseHandle(handle));
    }
}

TEST_F(NamedObjects, RuntimeFolderOpenToOthersIsRefused) {
    HANDLE first = CreateMutexA(nullptr, FALSE, "Probe"); // creates the folder
    ASSERT_NE(first, nullptr);
    // Closing frees the name, so the failure below comes from the folder's rights and not from an
    // object still held.
    ASSERT_TRUE(CloseHandle(first));
    ASSERT_EQ(chmod(RuntimeFolder().c_str(), 0777), 0);
    SetLastError(kSentinelError);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Probe"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE unnamed = CreateMutexA(nullptr, FALSE, nullptr); // needs no folder
    EXPECT_NE(unnamed, nullptr);
    EXPECT_TRUE(CloseHandle(unnamed));
}

// The child creates the mutex as its owner and then obeys one-letter commands:
// 'r' release, 'R' release a little later, 't' try to take it (answers 'T' on timeout, 'O' when owned),
// 'x' exit at once without releasing, end of input: close and exit.
int MutexHoldingChild(ChildProcess& parent, const char* name) {
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    // Anything but a fresh creation means TRUE gave no ownership, and the 'o' sent next would be
    // untrue.
    if (!mutex || GetLastError() != ERROR_SUCCESS)
        return 10;
    parent.Send('o');
    for (;;) {
        const char command = parent.Receive();
        switch (command) {
        case 'r':
            parent.Send(ReleaseMutex(mutex) ? 'r' : '!');
            break;
        case 'R':
            // The answer goes out before the sleep, so the parent can already be blocked in its
            // wait when the release comes.
            parent.Send('R');
            Sleep(30);
            if (!ReleaseMutex(mutex))
                return 11;
            break;
        case 't': {
            // An 'O' leaves this process as the owner, so the parent has to send 'r' before it can
            // take the mutex itself.
            const DWORD result = WaitForSingleObject(mutex, 0);
            parent.Send(result == WAIT_TIMEOUT ? 'T' : result == WAIT_OBJECT_0 ? 'O' : '!');
            break;
        }
        case 'x':
            // _exit skips the CloseHandle below as well as destructors and exit handlers, so only
            // the end of the process can free the mutex.
            _exit(0);
        default:
            CloseHandle(mutex);
            return 0;
        }
    }
}

TEST_F(NamedObjects, MutexOwnedByAnotherProcessBlocksUntilReleased) {
    const char* name = "Local/Local_log_file";
    ChildProcess child([&](ChildProcess& parent) { return MutexHoldingChild(parent, name); });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Receive(), 'o');

    SetLastError(kSentinelError);
    HANDLE mutex = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT); // not owned despite initialOwner
    EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);

    child.Send('R');
    ASSERT_EQ(child.Receive(), 'R');
    // The long limit is a guard: a release that goes unnoticed fails the test instead of hanging
    // it.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0); // blocked until the child's release
    child.Send('t');
    EXPECT_EQ(child.Receive(), 'T'); // now the child waits for us
    EXPECT_TRUE(ReleaseMutex(mutex));
    child.Send('t');
    EXPECT_EQ(child.Receive(), 'O');
    child.Send('r');
    EXPECT_EQ(child.Receive(), 'r');
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    child.Send('q');
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(NamedObjects, ProcessThatDiesReleasesOwnershipAndName) {
    const char* name = "Global\\Global_SINCRO_MANAGER";
    ChildProcess child([&](ChildProcess& parent) { return MutexHoldingChild(parent, name); });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(child.Receive(), 'o');

    HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, name); // present while the child holds it
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    child.Send('x');
    EXPECT_EQ(child.Wait(), 0);
    // The dead owner's mutex is expected as a plain WAIT_OBJECT_0, not as WAIT_ABANDONED.
    EXPECT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(opened));
    // This is the last live handle. The child never closed its own, and that one must not keep the
    // name alive.
    EXPECT_TRUE(CloseHandle(opened));

    SetLastError(kSentinelError);
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, name), nullptr); // nobody holds the name any more
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(kSentinelError);
    HANDLE created = CreateMutexA(nullptr, FALSE, name);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(CloseHandle(created));
}

TEST_F(NamedObjects, ExactlyOneOfProcessesCreatingAtOnceIsTheCreator) {
    constexpr int kChildren = 4;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(std::make_unique<ChildProcess>([](ChildProcess& parent) {
            // The children start one after another, so each waits for 'g'; otherwise the first
            // could be done before the last exists and there would be no race.
            if (parent.Receive() != 'g')
                return 10;
            HANDLE mutex = CreateMutexA(nullptr, FALSE, "SINGLE_INSTANCE_VIEWER");
            // The error is saved at once, before Send can make calls that change it.
            const DWORD error = GetLastError();
            parent.Send(!mutex                          ? '!'
                        : error == ERROR_SUCCESS        ? 'c'
                        : error == ERROR_ALREADY_EXISTS ? 'e'
                                                        : '?');
            parent.Receive(); // hold the name until the parent has heard everyone
            CloseHandle(mutex);
            return 0;
        }));
        ASSERT_TRUE(children.back()->Started());
    }
    for (auto& child : children)
        child->Send('g');
    int creators = 0, others = 0;
    // Every answer is read before the first 'q' goes out. If a child closed early the name could
    // vanish, and a slower child would rightly become a second creator.
    for (auto& child : children) {
        const char answer = child->Receive();
        creators += answer == 'c';
        others += answer == 'e';
    }
    EXPECT_EQ(creators, 1);
    // With four children this means one 'c' and three 'e'. A '!' or '?' counts in neither sum, so
    // a failed creation shows up here.
    EXPECT_EQ(others, kChildren - 1);
    for (auto& child : children) {
        child->Send('q');
        EXPECT_EQ(child->Wait(), 0);
    }
}

} // namespace
