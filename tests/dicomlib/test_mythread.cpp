// The worker thread base: one thread per start, a stop that signals and waits, an auto-reset stop signal
// seen once, restarts that a stale signal cannot end, and destruction that stops the body first. Every step
// is sequenced by events: nothing depends on how long anything takes.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "dicomlib/CMyThread.h"
#include "platform/win32/errors.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"
#include "tests/dicomlib/LogCapture.h"

namespace {

// An event owned by the test.
struct Event {
    Event() : handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    void Set() { SetEvent(handle); }
    bool Wait() { return WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0; }
    HANDLE handle;
};

// A body that reports each run and then waits for its stop, as the display thread does.
class WaitingThread : public CMyThread {
public:
    // A subclass stops its thread before its own members go: Run reads m_entered and m_runs.
    ~WaitingThread() override { Stop(); }

    Event m_entered;
    std::atomic<int> m_runs{0};
    std::atomic<bool> m_sawStopAtOnce{false};
    std::atomic<bool> m_secondPoll{true};
    std::atomic<bool>* m_left = nullptr; // set at the body's end, outside the object

protected:
    DWORD Run() override {
        ++m_runs;
        m_sawStopAtOnce = IsStopRequested(0);
        m_entered.Set();
        while (!IsStopRequested(0))
            Sleep(1);
        m_secondPoll = IsStopRequested(0); // the signal was consumed by the poll above
        if (m_left)
            *m_left = true;
        return 7;
    }
};

TEST(CMyThread, StopWithoutAThreadReturnsOneAndSignalsNothing) {
    WaitingThread t;
    EXPECT_EQ(t.Stop(), 1); // not even initialised
    EXPECT_EQ(t.Start(), 0);
    HANDLE stopEvent = t.Init(nullptr);
    ASSERT_NE(stopEvent, nullptr);
    EXPECT_FALSE(t.IsRunning(0));
    EXPECT_EQ(t.Stop(), 1);
    EXPECT_EQ(WaitForSingleObject(stopEvent, 0), DWORD{WAIT_TIMEOUT});
}

TEST(CMyThread, StartTwiceRunsOneBodyAndStopEndsIt) {
    WaitingThread t;
    t.Init(&t);
    ASSERT_EQ(t.Start(), 1);
    ASSERT_TRUE(t.m_entered.Wait());
    EXPECT_TRUE(t.IsRunning(0));
    EXPECT_EQ(t.Start(), 1); // already running
    EXPECT_EQ(t.Stop(), 1);
    EXPECT_FALSE(t.IsRunning(0));
    EXPECT_EQ(t.m_runs, 1);
    EXPECT_FALSE(t.m_sawStopAtOnce);
    EXPECT_FALSE(t.m_secondPoll); // one signal is seen once
}

TEST(CMyThread, EachStartAfterAStopRunsTheBodyAgain) {
    WaitingThread t;
    t.Init(nullptr);
    for (int run = 1; run <= 3; ++run) {
        ResetEvent(t.m_entered.handle);
        ASSERT_EQ(t.Start(), 1);
        ASSERT_TRUE(t.m_entered.Wait());
        EXPECT_EQ(t.m_runs, run);
        EXPECT_EQ(t.Stop(), 1);
    }
}

// A body that ends by itself, or waits when told to.
class OnceThread : public CMyThread {
public:
    ~OnceThread() override { Stop(); }
    std::atomic<bool> m_wait{false};
    std::atomic<int> m_runs{0};
    std::atomic<bool> m_sawStopAtOnce{false};

protected:
    DWORD Run() override {
        ++m_runs;
        m_sawStopAtOnce = IsStopRequested(0);
        if (m_wait)
            while (!IsStopRequested(INFINITE)) {
            }
        return 0;
    }
};

TEST(CMyThread, StopLeftOverFromAnEndedRunNeverEndsTheNextOne) {
    OnceThread t;
    HANDLE stopEvent = t.Init(nullptr);
    ASSERT_EQ(t.Start(), 1);
    EXPECT_FALSE(t.IsRunning(INFINITE)); // the body returned by itself
    // A stop that came as the body was leaving stays signalled, nobody having consumed it.
    SetEvent(stopEvent);
    t.m_wait = true;
    ASSERT_EQ(t.Start(), 1);
    EXPECT_EQ(t.Stop(), 1);
    EXPECT_EQ(t.m_runs, 2);
    EXPECT_FALSE(t.m_sawStopAtOnce);
}

TEST(CMyThread, DestroyingARunningThreadObjectStopsTheBodyFirst) {
    std::atomic<bool> left{false};
    auto* t = new WaitingThread;
    t->m_left = &left;
    t->Init(nullptr);
    ASSERT_EQ(t->Start(), 1);
    ASSERT_TRUE(t->m_entered.Wait());
    delete t;
    EXPECT_TRUE(left);
}

TEST(CMyThread, InitAgainStopsTheRunningBody) {
    std::atomic<bool> left{false};
    WaitingThread t;
    t.m_left = &left;
    HANDLE first = t.Init(nullptr);
    ASSERT_EQ(t.Start(), 1);
    ASSERT_TRUE(t.m_entered.Wait());
    HANDLE second = t.Init(nullptr);
    EXPECT_TRUE(left);
    EXPECT_NE(second, nullptr);
    EXPECT_FALSE(t.IsRunning(0));
    SetLastError(0xDEADBEEF);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_FAILED); // the old event is closed
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
}

class BaseBody : public CMyThread {};

class ThrowingBody : public CMyThread {
public:
    ~ThrowingBody() override { Stop(); }

protected:
    DWORD Run() override { throw std::runtime_error("body failed"); }
};

TEST(CMyThread, BaseBodyReturnsAtOnceAndAnEscapingExceptionIsLogged) {
    BaseBody base;
    base.Init(nullptr);
    ASSERT_EQ(base.Start(), 1);
    EXPECT_FALSE(base.IsRunning(INFINITE));

    LogCapture log;
    ThrowingBody thrower;
    thrower.Init(nullptr);
    ASSERT_EQ(thrower.Start(), 1);
    EXPECT_FALSE(thrower.IsRunning(INFINITE));
    EXPECT_TRUE(log.Contains("Exeption catcher dans CMyThread::Run"));
}

} // namespace
