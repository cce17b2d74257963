// Threads, identifiers, priorities and sessions, stated in Win32 terms.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <atomic>
#include <fstream>
#include <string>

#include "sync_test_support.h"

namespace {

TEST(Threads, HandleIsSignalledWhenTheThreadEndsWithItsExitCode) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TestThread thread([&]() -> DWORD {
        WaitForSingleObject(go, INFINITE);
        return 42;
    });
    ASSERT_NE(thread.Handle(), nullptr);
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.Handle(), &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    ASSERT_TRUE(SetEvent(go));
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread.Handle(), &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_OBJECT_0); // stays signalled
    CloseHandle(go);
}

TEST(Threads, ThreadIdIsTheOneTheThreadSees) {
    std::atomic<DWORD> seen{0}, seenAgain{0};
    TestThread thread([&]() -> DWORD {
        seen = GetCurrentThreadId();
        seenAgain = GetCurrentThreadId();
        return 0;
    });
    thread.Join();
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_EQ(seen.load(), thread.Id());
    EXPECT_EQ(seenAgain.load(), thread.Id());
    EXPECT_NE(thread.Id(), GetCurrentThreadId());
    EXPECT_EQ(GetCurrentThreadId(), DWORD(syscall(SYS_gettid)));
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
}

TEST(Threads, ThreadIdOfAForkedChildIsItsOwn) {
    const DWORD parentId = GetCurrentThreadId();
    ChildProcess child([&](ChildProcess&) {
        const DWORD id = GetCurrentThreadId();
        return id == DWORD(getpid()) && id != parentId ? 0 : 1;
    });
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 0);
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResume) {
    std::atomic<int> ran{0};
    TestThread thread(
        [&]() -> DWORD {
            ran = 1;
            return 7;
        },
        CREATE_SUSPENDED);
    ASSERT_NE(thread.Handle(), nullptr);
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 20), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(ResumeThread(thread.Handle()), 1u);
    EXPECT_EQ(thread.Join(), 7u);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(ResumeThread(thread.Handle()), 0u);
}

TEST(Threads, BadArgumentsAndHandles) {
    SetLastError(kSentinelError);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetLastError(kSentinelError);
    EXPECT_EQ(ResumeThread(event), DWORD(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinelError);
    EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(event);
}

TEST(Threads, PriorityIsKeptPerThread) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> seenInside{0};
    TestThread thread([&]() -> DWORD {
        WaitForSingleObject(go, INFINITE);
        seenInside = GetThreadPriority(GetCurrentThread());
        return 0;
    });
    for (int priority : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                         THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                         THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(thread.Handle(), priority)) << priority;
        EXPECT_EQ(GetThreadPriority(thread.Handle()), priority);
    }
    for (int invalid : {3, -3, 14, 100}) {
        SetLastError(kSentinelError);
        EXPECT_FALSE(SetThreadPriority(thread.Handle(), invalid)) << invalid;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    SetEvent(go);
    thread.Join();
    EXPECT_EQ(seenInside.load(), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL); // the caller's own is untouched
    CloseHandle(go);
}

TEST(Threads, SleepAndSwitchReturn) {
    Sleep(0);
    Sleep(1);
    EXPECT_TRUE(SwitchToThread());
}

TEST(Sessions, SessionIsTheAuditLoginSessionOrOne) {
    std::ifstream file("/proc/self/sessionid");
    unsigned long long audit = 0;
    const bool present = static_cast<bool>(file >> audit);
    const DWORD expected = present && audit != 0 && audit < 0xFFFFFFFFull ? DWORD(audit) : 1u;
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, expected);

    SetLastError(kSentinelError);
    EXPECT_FALSE(ProcessIdToSessionId(0x7FFFFFFE, &session)); // above any pid the kernel gives
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(kSentinelError);
    EXPECT_FALSE(ProcessIdToSessionId(GetCurrentProcessId(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
