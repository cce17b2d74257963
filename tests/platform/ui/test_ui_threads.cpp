// Messages between threads: posting from a worker, sending with a wait, two threads sending to each other,
// a thread that ends while a sender waits, and drawing through a DC on a worker while the GUI thread paints.
#include <atomic>
#include <thread>
#include <vector>

#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/win32/threads.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using UiThreads = UiTest;

// A worker with a window of its own (one that only takes messages) and a message loop.
class Worker {
public:
    explicit Worker(std::function<void(HWND)> onReady = nullptr) {
        m_thread = std::thread([this, onReady] {
            m_hwnd = CreateWindowExA(0, kTestClass, "worker", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
            m_threadId = GetCurrentThreadId();
            if (onReady)
                onReady(m_hwnd);
            m_ready = true;
            MSG msg;
            while (!exit && GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        });
        while (!m_ready)
            std::this_thread::yield();
    }
    ~Worker() { Stop(); }
    void Stop() {
        if (m_thread.joinable()) {
            PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
            m_thread.join();
        }
    }
    HWND Hwnd() const { return m_hwnd; }
    DWORD ThreadId() const { return m_threadId; }

    // Set by a handler: the loop ends without serving anything more, and the thread with it.
    std::atomic<bool> exit{false};

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    HWND m_hwnd = nullptr;
    DWORD m_threadId = 0;
};

TEST_F(UiThreads, PostedFromAWorkerArriveOnTheOwnerThreadInOrder) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    const DWORD owner = GetCurrentThreadId();
    std::vector<WPARAM> got;
    bool onOwner = true;
    Handlers::Get().On(hwnd, WM_USER, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        onOwner = onOwner && GetCurrentThreadId() == owner;
        got.push_back(w);
        return 0;
    });
    constexpr int kCount = 500;
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i)
            PostMessageA(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return got.size() == kCount; }));
    worker.join();
    EXPECT_TRUE(onOwner);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i)], static_cast<WPARAM>(i));
}

TEST_F(UiThreads, SendFromAWorkerWaitsForTheOwnersResult) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    const DWORD owner = GetCurrentThreadId();
    std::atomic<bool> onOwner{false};
    Handlers::Get().On(hwnd, WM_USER, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        onOwner = GetCurrentThreadId() == owner;
        EXPECT_TRUE(InSendMessage());
        return static_cast<LRESULT>(w) + 1;
    });
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMessageA(hwnd, WM_USER, 41, 0);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_TRUE(onOwner);
    EXPECT_FALSE(InSendMessage());
}

TEST_F(UiThreads, TwoThreadsSendingToEachOtherDoNotDeadlock) {
    const HWND gui = Keep(MakeTop(0, 0, 10, 10));
    Handlers::Get().On(gui, WM_USER + 1, [](HWND, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w) * 2; });
    Worker worker;
    // The worker's handler sends back to the GUI thread while the GUI thread waits for it.
    Handlers::Get().On(worker.Hwnd(), WM_USER, [gui](HWND, WPARAM w, LPARAM) -> LRESULT {
        return SendMessageA(gui, WM_USER + 1, w, 0) + 1;
    });
    for (WPARAM i = 0; i < 50; ++i)
        ASSERT_EQ(SendMessageA(worker.Hwnd(), WM_USER, i, 0), static_cast<LRESULT>(i * 2 + 1));
    worker.Stop();
}

TEST_F(UiThreads, ASenderIsReleasedWhenTheTargetThreadEnds) {
    std::atomic<bool> entered{false};
    std::atomic<bool> sending{false};
    Worker worker;
    const HWND target = worker.Hwnd();
    // The handler ends the worker's thread once a send is waiting for it: the send is never served.
    Handlers::Get().On(target, WM_USER, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        entered = true;
        while (!sending)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        worker.exit = true;
        return 0;
    });
    std::atomic<bool> served{false};
    Handlers::Get().On(target, WM_USER + 1, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        served = true;
        return 99;
    });
    PostMessageA(target, WM_USER, 0, 0);
    while (!entered)
        std::this_thread::yield();
    sending = true;
    EXPECT_EQ(SendMessageA(target, WM_USER + 1, 0, 0), 0);
    EXPECT_FALSE(served.load());
    worker.Stop();
    EXPECT_FALSE(IsWindow(target)); // a thread's windows go with it
}

TEST_F(UiThreads, AWorkerDrawsThroughAClientDcWhileTheGuiThreadPaints) {
    const HWND hwnd = Keep(MakeTop(0, 0, 64, 64, WS_OVERLAPPED | WS_VISIBLE));
    std::atomic<int> paints{0};
    Handlers::Get().On(hwnd, WM_PAINT, [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT left{0, 0, 32, 64};
        FillRect(dc, &left, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(h, &ps);
        ++paints;
        return 0;
    });
    // The first paint erases the whole window: let it happen before the worker draws, or an exposure
    // arriving late under load wipes the worker's half.
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, 5000));
    std::atomic<bool> stop{false};
    std::atomic<int> draws{0};
    std::thread worker([&] {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        while (!stop) {
            HDC dc = GetDC(hwnd);
            RECT right{32, 0, 64, 64};
            FillRect(dc, &right, red);
            ReleaseDC(hwnd, dc);
            ++draws;
        }
        DeleteObject(red);
    });
    // Both sides at work together: the GUI thread paints while the worker draws.
    for (int i = 0; i < 20 || draws < 50; ++i) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        PumpPending();
    }
    stop = true;
    worker.join();
    PumpPending();
    EXPECT_GE(paints.load(), 20);
    EXPECT_EQ(GrabPixel(hwnd, 10, 10), RGB(255, 255, 255));
    EXPECT_EQ(GrabPixel(hwnd, 50, 10), RGB(255, 0, 0));
}

} // namespace
} // namespace uitest
