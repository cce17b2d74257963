// Threads, identifiers, priorities and sessions, stated in Win32 terms.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/syscall.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "sync_test_support.h"

namespace {

// The tests start threads and child processes and check what the Win32 calls say about them from
// outside and from inside. An event or a pipe usually holds the thread or child at a known point,
// so that its running state can be examined before it is let go. Values written by a thread go
// through atomics and are read after the thread has been joined. Identifiers are compared with the
// kernel's own, since a thread id here is the Linux thread id.
TEST(Threads, HandleIsSignalledWhenTheThreadEndsWithItsExitCode) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    TestThread thread([&]() -> DWORD {
        WaitForSingleObject(go, INFINITE);
        return 42;
    });
    ASSERT_NE(thread.Handle(), nullptr);
    // The thread cannot end before go is set, so the timeout and STILL_ACTIVE do not depend on
    // timing. The exit code 42 differs from STILL_ACTIVE, which would look like a running thread.
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.Handle(), &code));
    EXPECT_EQ(code, DWORD(STILL_ACTIVE));
    ASSERT_TRUE(SetEvent(go));
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), INFINITE), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread.Handle(), &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 0), WAIT_OBJECT_0); // stays signalled
    // Closed only now, when the thread that waited on it has ended.
    CloseHandle(go);
}

TEST(Threads, ThreadIdIsTheOneTheThreadSees) {
    std::atomic<DWORD> seen{0}, seenAgain{0};
    TestThread thread([&]() -> DWORD {
        seen = GetCurrentThreadId();
        // The second call must repeat the first answer, so an id that is remembered after the
        // first call is covered too.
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
    // Read before the fork, so an id remembered by this thread would be copied into the child. The
    // child's only thread has an id equal to its process id, and a copied one would fail that
    // test.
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
    // The 20 ms give a thread that ignored CREATE_SUSPENDED time to run and be noticed.
    EXPECT_EQ(WaitForSingleObject(thread.Handle(), 20), WAIT_TIMEOUT);
    EXPECT_EQ(ran.load(), 0);
    // ResumeThread returns the suspend count from before the call: 1 here, which lets the thread
    // run, and 0 at the end, when nothing is suspended.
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
    // The event is an open handle of the wrong kind. Failure is the largest DWORD because 0 is a
    // valid earlier count.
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
    // The list ends with a value other than the default, so what the thread later reads about
    // itself must come from the last call here.
    for (int priority : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                         THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                         THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_BELOW_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(thread.Handle(), priority)) << priority;
        EXPECT_EQ(GetThreadPriority(thread.Handle()), priority);
    }
    // 3 and -3 lie just outside the ordinary range of -2 to 2, and 14 lies just below
    // THREAD_PRIORITY_TIME_CRITICAL. A refused value must leave the priority as it was, which the
    // value seen inside the thread confirms.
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

// Sleep waits at least the milliseconds asked. SwitchToThread gives the processor to a thread ready on it:
// with both threads held to one processor, the new thread runs while the caller does nothing but switch.
TEST(Threads, SleepWaitsTheTimeAskedAndSwitchingLetsAReadyThreadRun) {
    for (DWORD ms : {1u, 20u}) {
        const auto start = std::chrono::steady_clock::now();
        Sleep(ms);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms)) << ms;
    }

    // The old affinity is saved because the change applies to the test thread itself and would
    // otherwise last into later tests.
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    // Must come before the thread is created, because a new thread takes its creator's affinity at
    // that moment.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0); // the new thread inherits it
    std::atomic<bool> ran{false};
    std::thread other([&] { ran = true; });
    bool switched = true;
    // The limit keeps the loop from running for good if the other thread gets no turn.
    // SwitchToThread stands on the left of the && so that it is still called after an earlier call
    // has returned false.
    for (int i = 0; i < 100000 && !ran; ++i)
        switched = SwitchToThread() && switched;
    other.join();
    EXPECT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_TRUE(switched);
    EXPECT_TRUE(ran); // a switch that gave nothing away would spin far shorter than a scheduler tick
}

// The processes of one login share its session, which is never session 0 (the services' session); a
// process that has ended has none.
TEST(Sessions, ProcessesOfOneLoginShareASessionThatIsNotZero) {
    DWORD mine = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &mine));
    EXPECT_NE(mine, 0u);

    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The child gives up its copy of the write end. While any copy is open, the read below
        // cannot see the end of the pipe, and the child would wait on itself.
        close(go[1]);
        char c;
        (void)!read(go[0], &c, 1);
        // _exit leaves without running the exit handlers and buffered output that the child copied
        // from the test process.
        _exit(0);
    }
    ASSERT_GT(child, 0);
    DWORD childSession = 0;
    EXPECT_TRUE(ProcessIdToSessionId(static_cast<DWORD>(child), &childSession));
    EXPECT_EQ(childSession, mine);
    // Closing the last write end lets the child's read return, so it exits. Until then it was
    // certain to be alive for the session query above.
    close(go[1]);
    close(go[0]);
    int status = 0;
    // The child must be reaped before the next query, because an ended process keeps its process
    // id until it has been waited for.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    SetLastError(kSentinelError);
    EXPECT_FALSE(ProcessIdToSessionId(static_cast<DWORD>(child), &childSession));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    DWORD session = 0;
    SetLastError(kSentinelError);
    EXPECT_FALSE(ProcessIdToSessionId(0x7FFFFFFE, &session)); // above any pid the kernel gives
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(kSentinelError);
    // The process id is valid here, so the null result pointer alone causes the error.
    EXPECT_FALSE(ProcessIdToSessionId(GetCurrentProcessId(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
