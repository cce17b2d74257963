// Kernel handles, events, unnamed mutexes, waits, critical sections and interlocked operations, stated in
// Win32 terms: call, result, last error.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "sync_test_support.h"

namespace {

// The tests make events, mutexes, critical sections and counters, act on them from the test thread
// and from helper threads, and compare each result with the Win32 one. Most handles sit in a
// UniqueHandle, whose deleter closes them when the scope ends, so a handle is declared before the
// threads that wait on it. A TestThread runs a lambda and Join gives back the DWORD the lambda
// returned. Where the last error matters, it is first set to a sentinel in the same thread, since
// the value is kept per thread and an old one could match by chance.
struct HandleCloser {
    void operator()(void* handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Both parameters are BOOL, so swapped arguments still compile: manual reset comes first, the
// initial state second. The name is null, so every call makes a separate event. If creation fails
// the result is empty, and unique_ptr does not run its deleter on null.
UniqueHandle NewEvent(BOOL manualReset, BOOL initialState) {
    return UniqueHandle(CreateEventA(nullptr, manualReset, initialState, nullptr));
}

TEST(KernelHandles, InvalidHandlesAreRejectedWithInvalidHandle) {
    // Kept as a raw HANDLE because the test closes it itself and then goes on using the old value;
    // a UniqueHandle would close it a second time at scope end.
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    UniqueHandle live = NewEvent(TRUE, TRUE);
    // Two cases are derived from the live handle. Adding 1 sets the lowest bit, so 0x10 would
    // become 0x11. Flipping bit 40 leaves all lower bits as they were, so only a check of the
    // upper half can tell the two values apart. The shift needs a 64-bit UINT_PTR.
    const struct {
        const char* what;
        HANDLE handle;
    } cases[] = {
        {"null", nullptr},
        {"closed", closed},
        {"forged", reinterpret_cast<HANDLE>(UINT_PTR{0x7FFF0})},
        {"not a multiple of 4", reinterpret_cast<HANDLE>(reinterpret_cast<UINT_PTR>(live.get()) + 1)},
        {"another generation",
         reinterpret_cast<HANDLE>(reinterpret_cast<UINT_PTR>(live.get()) ^ (UINT_PTR{1} << 40))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(kSentinelError);
        EXPECT_EQ(WaitForSingleObject(c.handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        // The sentinel is set again before each call, because the failure just checked left
        // ERROR_INVALID_HANDLE behind and the next check would pass on that alone.
        SetLastError(kSentinelError);
        EXPECT_FALSE(SetEvent(c.handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(kSentinelError);
        EXPECT_FALSE(CloseHandle(c.handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(WaitForSingleObject(live.get(), 0), WAIT_OBJECT_0); // untouched by the forgeries
}

TEST(KernelHandles, WrongTypeIsRejected) {
    // Both handles are open and valid, so each refusal below can only come from the kind of object
    // behind the handle.
    UniqueHandle event = NewEvent(TRUE, TRUE);
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    SetLastError(kSentinelError);
    EXPECT_FALSE(SetEvent(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinelError);
    EXPECT_FALSE(ResetEvent(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinelError);
    EXPECT_FALSE(ReleaseMutex(event.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD code = 0;
    SetLastError(kSentinelError);
    EXPECT_FALSE(GetExitCodeThread(event.get(), &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(KernelHandles, StaleHandleStaysInvalidWhenItsSlotIsReused) {
    HANDLE first = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(first));
    // The new event is unsignalled while the old one was signalled, which keeps the outcomes
    // apart: a wait on the old value would give WAIT_OBJECT_0 if the old event lived on,
    // WAIT_TIMEOUT if the value reached the new event, and WAIT_FAILED only if it is refused.
    UniqueHandle second = NewEvent(TRUE, FALSE);
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(second.get(), first);
    // Win32 handles are multiples of 4, so the two low bits must be zero.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(second.get()) & 3, 0u);
    SetLastError(kSentinelError);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_TIMEOUT);
}

TEST(KernelHandles, PseudoHandleOfCurrentThreadNeedsNoClose) {
    // Closing the pseudo handle reports success but has no effect, which the next call shows by
    // still using it.
    EXPECT_TRUE(CloseHandle(GetCurrentThread()));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST(Events, AutoAndManualReset) {
    // The two waits follow each other with no set between them. An auto-reset event that starts
    // signalled gives its signal to the first wait, so the second times out; a manual-reset one
    // satisfies both.
    const struct {
        BOOL manual, initial;
        DWORD firstWait, secondWait;
    } cases[] = {
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
        UniqueHandle event = NewEvent(c.manual, c.initial);
        ASSERT_NE(event.get(), nullptr);
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.firstWait);
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.secondWait);
        ASSERT_TRUE(SetEvent(event.get()));
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        // Set again first, because the waits above have already cleared an auto-reset event and
        // ResetEvent would then have nothing to undo.
        ASSERT_TRUE(SetEvent(event.get()));
        ASSERT_TRUE(ResetEvent(event.get()));
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    }
}

TEST(Events, AutoResetReleasesOneWaiterPerSet) {
    UniqueHandle event = NewEvent(FALSE, FALSE);
    UniqueHandle woke = NewEvent(FALSE, FALSE);
    std::atomic<int> released{0};
    auto waiter = [&]() -> DWORD {
        const DWORD result = WaitForSingleObject(event.get(), INFINITE);
        // The count goes up before woke is set, so once the test thread has seen woke it also sees
        // the new count.
        ++released;
        SetEvent(woke.get());
        return result;
    };
    TestThread a(waiter), b(waiter);
    // This works even if neither thread has reached its wait yet: the event stays signalled until
    // one wait takes it.
    ASSERT_TRUE(SetEvent(event.get()));
    ASSERT_EQ(WaitForSingleObject(woke.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT); // consumed by the released waiter
    // The second set must come after the first signal was taken. An event holds a state and not a
    // count, so two sets in a row could merge into one and leave a waiter blocked for good.
    ASSERT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(a.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(b.Join(), WAIT_OBJECT_0);
    EXPECT_EQ(released.load(), 2);
}

TEST(Events, ManualResetReleasesEveryWaiterAndStaysSignalled) {
    UniqueHandle event = NewEvent(TRUE, FALSE);
    // Each TestThread has its own allocation, so the vector can grow without moving a thread
    // object that is already running.
    std::vector<std::unique_ptr<TestThread>> threads;
    std::vector<HANDLE> handles;
    for (int i = 0; i < 4; ++i) {
        threads.push_back(
            std::make_unique<TestThread>([&] { return WaitForSingleObject(event.get(), INFINITE); }));
        handles.push_back(threads.back()->Handle());
    }
    ASSERT_TRUE(SetEvent(event.get()));
    // A thread handle is signalled when its thread ends, so this returns once all four are
    // through. A thread that reaches its wait late passes too, because the event stays set.
    EXPECT_EQ(WaitForMultipleObjects(DWORD(handles.size()), handles.data(), TRUE, INFINITE), WAIT_OBJECT_0);
    for (auto& thread : threads)
        EXPECT_EQ(thread->Join(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
}

TEST(Events, PulseReleasesWaitersAndLeavesTheEventReset) {
    // One pulse can release both waiters of a manual-reset event but only one of an auto-reset
    // event, so the auto case needs at least two pulses.
    for (BOOL manual : {TRUE, FALSE}) {
        SCOPED_TRACE(manual ? "manual" : "auto");
        UniqueHandle event = NewEvent(manual, FALSE);
        TestThread a([&] { return WaitForSingleObject(event.get(), INFINITE); });
        TestThread b([&] { return WaitForSingleObject(event.get(), INFINITE); });
        const HANDLE both[] = {a.Handle(), b.Handle()};
        // A pulse reaches only the threads already waiting: pulse until both have been released.
        while (WaitForMultipleObjects(2, both, TRUE, 1) == WAIT_TIMEOUT)
            ASSERT_TRUE(PulseEvent(event.get()));
        EXPECT_EQ(a.Join(), WAIT_OBJECT_0);
        EXPECT_EQ(b.Join(), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
        // The auto-reset event must be signalled here for the pulse to have something to clear;
        // otherwise the timeout below would prove nothing.
        ASSERT_TRUE(SetEvent(event.get()));
        ASSERT_TRUE(PulseEvent(event.get())); // no waiter: the event is just reset
        EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    }
}

TEST(Waits, TimeoutsOnAnUnsignalledObject) {
    UniqueHandle event = NewEvent(TRUE, FALSE);
    for (DWORD timeout : {0u, 1u, 20u}) {
        SetLastError(kSentinelError);
        EXPECT_EQ(WaitForSingleObject(event.get(), timeout), WAIT_TIMEOUT) << timeout;
        // A timeout is a normal result and not a failure, so the last error must still be the
        // sentinel.
        EXPECT_EQ(GetLastError(), kSentinelError);
    }
}

TEST(Waits, WaitAnyGivesTheLowestSignalledIndex) {
    // All three are auto-reset, so a successful wait uses up the one event it reports. The first
    // wait gives index 1 and leaves e2 set, the second gives index 2, and the third finds nothing.
    UniqueHandle e0 = NewEvent(FALSE, FALSE), e1 = NewEvent(FALSE, TRUE), e2 = NewEvent(FALSE, TRUE);
    const HANDLE handles[] = {e0.get(), e1.get(), e2.get()};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_TIMEOUT);
    const HANDLE twice[] = {e1.get(), e1.get()}; // the same object twice is fine when waiting for any
    ASSERT_TRUE(SetEvent(e1.get()));
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Waits, WaitAllTakesEverythingOrNothing) {
    UniqueHandle e0 = NewEvent(FALSE, TRUE), e1 = NewEvent(FALSE, FALSE);
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    // The unsignalled event stands last, so a wait that took objects one by one would already hold
    // e0 and the mutex when it reached e1.
    const HANDLE handles[] = {e0.get(), mutex.get(), e1.get()};
    EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, 0), WAIT_TIMEOUT);
    // Nothing was taken: the auto-reset event is still set and the mutex free for another thread.
    TestThread other([&] {
        // The mutex is tried from another thread because ownership is recursive: the test thread
        // could take it again even if the failed wait had left it as the owner.
        const DWORD result = WaitForSingleObject(mutex.get(), 0);
        ReleaseMutex(mutex.get());
        return result;
    });
    EXPECT_EQ(other.Join(), WAIT_OBJECT_0);
    TestThread setter([&] { return DWORD(SetEvent(e1.get())); });
    // This also depends on the failed wait having left e0 set. Nothing sets e0 again, so if it had
    // been used up this wait would not end.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e0.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(e1.get(), 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

TEST(Waits, BadArgumentsFailWithInvalidParameter) {
    UniqueHandle event = NewEvent(TRUE, TRUE);
    // The event is signalled, so a wait that skipped its argument checks would succeed at once
    // instead of failing. The array has one entry more than the limit, which keeps the oversized
    // count within its bounds.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, event.get());
    const HANDLE twice[] = {event.get(), event.get()};
    const struct {
        const char* what;
        DWORD count;
        const HANDLE* handles;
        BOOL waitAll;
    } cases[] = {
        {"no handle", 0, many.data(), FALSE},
        {"above MAXIMUM_WAIT_OBJECTS", MAXIMUM_WAIT_OBJECTS + 1, many.data(), FALSE},
        {"null array", 1, nullptr, FALSE},
        {"one object twice in a wait for all", 2, twice, TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(kSentinelError);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, c.waitAll, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST(Mutexes, OwnershipIsRecursiveAndOnlyTheOwnerReleases) {
    SetLastError(kSentinelError);
    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    ASSERT_NE(mutex.get(), nullptr);
    // Creation also writes the last error when it succeeds: ERROR_SUCCESS tells a new mutex from
    // one that already existed.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); // second level
    // The return value names the step that went wrong: 1 if the stranger could take the mutex, 2
    // if its release was accepted or gave another error.
    TestThread stranger([&]() -> DWORD {
        if (WaitForSingleObject(mutex.get(), 0) != WAIT_TIMEOUT)
            return 1;
        SetLastError(kSentinelError);
        if (ReleaseMutex(mutex.get()) || GetLastError() != ERROR_NOT_OWNER)
            return 2;
        return 0;
    });
    EXPECT_EQ(stranger.Join(), 0u);
    // Two releases undo the two levels, one from creation with initial ownership and one from the
    // wait. The third, below, finds no owner and fails.
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    SetLastError(kSentinelError);
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    TestThread taker([&] {
        const DWORD result = WaitForSingleObject(mutex.get(), 0);
        ReleaseMutex(mutex.get());
        return result;
    });
    EXPECT_EQ(taker.Join(), WAIT_OBJECT_0);
}

TEST(Mutexes, WaiterGetsTheMutexWhenReleased) {
    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    TestThread waiter([&] {
        const DWORD result = WaitForSingleObject(mutex.get(), INFINITE);
        ReleaseMutex(mutex.get());
        return result;
    });
    // The waiter cannot end while the test thread owns the mutex, so its handle stays unsignalled
    // whether or not it has reached its wait.
    EXPECT_EQ(WaitForSingleObject(waiter.Handle(), 1), WAIT_TIMEOUT);
    ASSERT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(waiter.Join(), WAIT_OBJECT_0);
}

TEST(Mutexes, MutexOfAnEndedThreadIsAbandonedOnce) {
    // Abandonment must be noticed for a thread started through CreateThread and equally for one
    // started by the C++ library.
    for (bool createThread : {true, false}) {
        SCOPED_TRACE(createThread ? "CreateThread" : "std::thread");
        UniqueHandle event = NewEvent(TRUE, FALSE);
        UniqueHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
        DWORD taken = WAIT_FAILED;
        if (createThread) {
            // The lambda returns without a release, so the thread ends as the owner.
            TestThread owner([&] { return WaitForSingleObject(mutex.get(), INFINITE); });
            taken = owner.Join();
        } else {
            std::thread([&] { taken = WaitForSingleObject(mutex.get(), INFINITE); }).join();
        }
        EXPECT_EQ(taken, WAIT_OBJECT_0);
        const HANDLE handles[] = {event.get(), mutex.get()};
        // The event at index 0 is unsignalled, so the mutex at index 1 satisfies the wait.
        // WAIT_ABANDONED_0 + 1 reports the lost owner and also makes the test thread the new one.
        EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 0), WAIT_ABANDONED_0 + 1);
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); // now a plain recursive level
        // One release is for the abandoned wait and one for the plain wait after it. The mutex is
        // then free, and the next wait no longer reports it as abandoned.
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
    }
}

TEST(Mutexes, MutualExclusionUnderContention) {
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
    long counter = 0; // deliberately not atomic: the mutex must order every access
    auto body = [&]() -> DWORD {
        for (int i = 0; i < 2000; ++i) {
            if (WaitForSingleObject(mutex.get(), INFINITE) != WAIT_OBJECT_0)
                return 1;
            ++counter;
            ReleaseMutex(mutex.get());
        }
        return 0;
    };
    {
        TestThread a(body), b(body), c(body);
        // Each body returns 1 if a wait fails, so a sum of 0 means that all three threads finished
        // their loops.
        EXPECT_EQ(a.Join() + b.Join() + c.Join(), 0u);
    }
    EXPECT_EQ(counter, 6000);
}

TEST(CriticalSections, RecursiveAndExclusive) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    TestThread other([&] {
        const BOOL got = TryEnterCriticalSection(&section);
        if (got)
            LeaveCriticalSection(&section);
        return DWORD(got);
    });
    EXPECT_EQ(other.Join(), DWORD(FALSE));
    // Two calls balance the Enter and the successful TryEnter. With one level left over, the
    // threads below would block for good.
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);

    long counter = 0;
    auto body = [&]() -> DWORD {
        for (int i = 0; i < 5000; ++i) {
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
        }
        return 0;
    };
    { TestThread a(body), b(body), c(body); }
    // Three threads of 5000 rounds. The plain counter can be read here only because the closing
    // brace above has waited for the threads; the section may likewise be deleted only when no
    // thread uses it.
    EXPECT_EQ(counter, 15000);
    DeleteCriticalSection(&section);
}

TEST(Interlocked, ReturnValues) {
    // Increment and decrement return the new value, whereas exchange, exchange-add and
    // compare-exchange return the old one: adding 3 to 9 returns 9 and leaves 12. Compare-exchange
    // takes the new value before the comparand.
    volatile LONG value = 5;
    EXPECT_EQ(InterlockedIncrement(&value), 6);
    EXPECT_EQ(InterlockedDecrement(&value), 5);
    EXPECT_EQ(InterlockedExchange(&value, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&value, 3), 9);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(value, 12);
    EXPECT_EQ(InterlockedCompareExchange(&value, 1, 12), 12);
    EXPECT_EQ(value, 1);
    value = 0x7FFFFFFF;
    // The smallest LONG is written as a subtraction because its magnitude does not fit in a signed
    // 32-bit value.
    EXPECT_EQ(InterlockedIncrement(&value), LONG(-0x7FFFFFFF - 1)); // wraps as on Windows
}

TEST(Interlocked, ConcurrentIncrementsAreNotLost) {
    // volatile does not make an increment atomic. Only the interlocked call keeps all 4 x 10000
    // steps.
    volatile LONG value = 0;
    auto body = [&]() -> DWORD {
        for (int i = 0; i < 10000; ++i)
            InterlockedIncrement(&value);
        return 0;
    };
    { TestThread a(body), b(body), c(body), d(body); }
    EXPECT_EQ(value, 40000);
}

} // namespace
