// Messages on one thread: the queue's order and priorities, filters, quitting, nested and foreign loops,
// registered messages, timers, and messages for windows destroyed while queued.
#include <QEventLoop>

#include <vector>

#include "platform/win32/threads.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using UiMessages = UiTest;

// WM_QUIT is handed out only when no posted message is left, so the five window messages and the
// thread message all come before it although the quit is asked for in the same run.
TEST_F(UiMessages, PostedMessagesComeInOrderThenQuit) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    for (UINT i = 0; i < 5; ++i)
        ASSERT_TRUE(PostMessageA(hwnd, WM_USER + i, i, 0));
    // A thread message has a null window, so DispatchMessageA has no procedure to call for it. The
    // loop still sees it, which is why WM_APP ends up in got.
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_APP, 9, 0));
    PostQuitMessage(3);
    MSG msg;
    std::vector<UINT> got;
    BOOL r;
    // GetMessageA answers 0 for WM_QUIT and -1 for an error. Testing for > 0 ends the loop on
    // both, and r is kept so that the check below can tell them apart.
    while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        got.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(r, FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    const std::vector<UINT> expected{WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4, WM_APP};
    EXPECT_EQ(got, expected);
}

TEST_F(UiMessages, PeekFiltersByRangeAndWindowAndCanLeaveTheMessage) {
    const HWND a = Keep(MakeTop(0, 0, 10, 10));
    const HWND b = Keep(MakeTop(0, 0, 10, 10));
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_APP, 0, 0);
    MSG msg;
    // Minimum and maximum are both WM_APP, so the two messages posted earlier are passed over.
    // PM_NOREMOVE leaves the match in its place at the end of the queue.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, a);
    // A range of 0 to 0 means no limit on the number; only the window selects here, taking b's
    // message from between the two for a.
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_APP)); // still there after the first peek
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(UiMessages, SendOnTheOwnerThreadCallsTheProcedureAtOnce) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    // The product shows that both parameters arrive and that the handler's result goes back to the
    // sender: 6 * 7 = 42.
    Handlers::Get().On(hwnd, WM_USER, [](HWND, WPARAM w, LPARAM l) -> LRESULT { return static_cast<LRESULT>(w) * l; });
    MessageRecorder rec;
    rec.Watch(hwnd);
    EXPECT_EQ(SendMessageA(hwnd, WM_USER, 6, 7), 42);
    EXPECT_TRUE(rec.Matches({{hwnd, WM_USER, kSent | kWParam | kLParam, 6, 7}}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, hwnd, WM_USER, WM_USER, PM_REMOVE)); // nothing was queued
    // For a window of the calling thread SendNotifyMessageA calls the procedure directly as well,
    // so the record is marked sent and not posted.
    EXPECT_TRUE(SendNotifyMessageA(hwnd, WM_USER, 1, 1));
    EXPECT_TRUE(rec.Matches({{hwnd, WM_USER, kSent}}));
}

TEST_F(UiMessages, RegisteredMessagesShareOneNumberPerName) {
    const UINT a = RegisterWindowMessageA("DICOMPRINT");
    // Names are compared without regard to case, so this spelling must give the number of the
    // first one.
    const UINT again = RegisterWindowMessageA("dicomprint");
    const UINT b = RegisterWindowMessageA("DELETE IMAGE");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, b);
    // The sentinel makes sure that the error read afterwards was set by this call and is not left
    // over from an earlier one.
    SetLastError(kSentinel);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(UiMessages, AMessageForAWindowDestroyedWhileQueuedIsDropped) {
    const HWND parent = Keep(MakeTop(0, 0, 50, 50));
    const HWND child = MakeChild(parent, 1, 0, 0, 10, 10);
    ASSERT_TRUE(PostMessageA(child, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessageA(parent, WM_USER, 2, 0));
    MSG stale;
    // The copy has to be taken while the child still exists, since a peek filtered by a destroyed
    // window would find nothing. PM_NOREMOVE keeps the original queued, so the queued message and
    // the copy are both put to the test.
    ASSERT_TRUE(PeekMessageA(&stale, child, WM_USER, WM_USER, PM_NOREMOVE));
    ASSERT_TRUE(DestroyWindow(child));
    // Made after DestroyWindow, so the messages that the destruction itself sends stay out of the
    // comparison.
    MessageRecorder rec;
    rec.Ignore({WM_PAINT, WM_ERASEBKGND});
    PumpPending();
    EXPECT_TRUE(rec.Matches({{parent, WM_USER, kPosted | kWParam, 2}}));
    // A copy of the message kept by the caller is dropped at dispatch too.
    SetLastError(kSentinel);
    EXPECT_EQ(DispatchMessageA(&stale), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_TRUE(rec.Matches({}));
}

TEST_F(UiMessages, ANestedLoopInsideAHandlerServesTheQueueAndReturns) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    std::vector<int> order;
    // WM_USER runs a modal loop until WM_USER + 2 arrives; WM_USER + 1 is served inside it.
    Handlers::Get().On(hwnd, WM_USER, [&](HWND h, WPARAM, LPARAM) -> LRESULT {
        order.push_back(0);
        // This flag lives in the frame of the running handler and the WM_USER + 2 handler holds it
        // by reference, so that message must be dispatched before this handler returns.
        bool done = false;
        Handlers::Get().On(h, WM_USER + 2, [&](HWND, WPARAM, LPARAM) -> LRESULT {
            done = true;
            return 0;
        });
        MSG msg;
        // The flag is tested before GetMessageA. With the order reversed, the loop would fetch
        // once more after WM_USER + 2 and swallow the WM_QUIT that the outer loop needs to end.
        while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        order.push_back(2);
        return 0;
    });
    Handlers::Get().On(hwnd, WM_USER + 1, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        order.push_back(1);
        return 0;
    });
    // Posted before any loop runs, so the outer loop picks it up and enters the nested one from
    // inside DispatchMessageA.
    PostMessageA(hwnd, WM_USER, 0, 0);
    const int result = RunInsideLoop(
        [&] {
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            return static_cast<int>(msg.wParam);
        },
        [&] {
            // Runs inside the nested loop, the outer one still below it.
            PostMessageA(hwnd, WM_USER + 1, 0, 0);
            PostMessageA(hwnd, WM_USER + 2, 0, 0);
            // The quit stays behind the two posts above: the nested loop serves WM_USER + 1 and
            // WM_USER + 2, sees done and returns, and only then does the outer loop receive
            // WM_QUIT with code 5.
            PostQuitMessage(5);
        });
    EXPECT_EQ(result, 5);
    // 0 is logged on entering the WM_USER handler, 1 by the message served inside it, and 2 once
    // the nested loop has ended.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST_F(UiMessages, AQtLoopOfItsOwnDispatchesPostedMessages) {
    // A Qt dialog's loop (or QApplication::exec) is not ours: the queue is served from it all the same.
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    QEventLoop loop;
    int seen = 0;
    Handlers::Get().On(hwnd, WM_USER, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        seen += static_cast<int>(w);
        // The parameters 1 and 2 add up to 3 only when both messages have been dispatched. If
        // either were lost, exec would not return.
        if (seen == 3)
            loop.quit();
        return 0;
    });
    PostMessageA(hwnd, WM_USER, 1, 0);
    PostMessageA(hwnd, WM_USER, 2, 0);
    loop.exec();
    EXPECT_EQ(seen, 3);
}

TEST_F(UiMessages, TimersComeLastAndStopWhenKilled) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    int ticks = 0;
    Handlers::Get().On(hwnd, WM_TIMER, [&](HWND, WPARAM id, LPARAM) -> LRESULT {
        EXPECT_EQ(id, 4u);
        ++ticks;
        return 0;
    });
    ASSERT_EQ(SetTimer(hwnd, 4, 15, nullptr), 4u);
    // WM_TIMER is produced only when no posted message is waiting, so this one must be served
    // first even if the timer has already expired.
    PostMessageA(hwnd, WM_USER, 0, 0);
    MessageRecorder rec;
    rec.Watch(hwnd);
    ASSERT_TRUE(PumpUntil([&] { return ticks >= 2; }));
    auto records = rec.Take();
    // One WM_USER and at least two ticks make three records, which also makes the indexing below
    // valid.
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0].message, static_cast<UINT>(WM_USER)); // queued before: served before
    EXPECT_EQ(records[1].message, static_cast<UINT>(WM_TIMER));
    EXPECT_FALSE(records[1].sent);
    EXPECT_TRUE(KillTimer(hwnd, 4));
    SetLastError(kSentinel);
    // The first call removed the timer, so a second one finds nothing to kill and reports failure.
    EXPECT_FALSE(KillTimer(hwnd, 4));
    const int after = ticks;
    // 60 ms covers four periods of 15 ms, long enough for a timer that was still running to show
    // itself.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < end)
        PumpPending();
    EXPECT_EQ(ticks, after);
}

TEST_F(UiMessages, TimerProceduresRunOnDispatchAndForgedOnesNever) {
    // A TIMERPROC is a plain function pointer and its lambda cannot capture, so the results go
    // through static locals.
    static int calls = 0;
    static UINT_PTR seenId = 0;
    // Statics keep their values when the test is repeated in one process, so the count is set back
    // before the timer starts.
    calls = 0;
    const TIMERPROC proc = [](HWND, UINT msg, UINT_PTR id, DWORD) {
        EXPECT_EQ(msg, static_cast<UINT>(WM_TIMER));
        seenId = id;
        ++calls;
    };
    // Without a window the id passed in is ignored and a new one is chosen. The returned value is
    // the one that the procedure receives and that KillTimer needs.
    const UINT_PTR id = SetTimer(nullptr, 0, 10, proc);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(PumpUntil([] { return calls >= 1; }));
    EXPECT_EQ(seenId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
    // A WM_TIMER posted with a procedure address that no timer has is not jumped to.
    const int before = calls;
    // The address is that of the procedure which ran a moment ago. Only the KillTimer above makes
    // it unknown, so the check depends on that order.
    MSG forged{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), 0, {}};
    DispatchMessageA(&forged);
    EXPECT_EQ(calls, before);
}

TEST_F(UiMessages, PostingToAThreadWithoutAQueueFails) {
    SetLastError(kSentinel);
    EXPECT_FALSE(PostThreadMessageA(0x7FFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(UiMessages, AFullQueueRefusesMorePosts) {
    const HWND hwnd = Keep(MakeTop(0, 0, 10, 10));
    int posted = 0;
    // The bound of 20000 ends the loop even if the queue had no limit. The loop normally stops at
    // the first refused post, whose error code is checked below.
    while (posted < 20000 && PostMessageA(hwnd, WM_USER, 0, 0))
        ++posted;
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    PumpPending();
    // Draining the queue makes room again, so the refusal is not permanent. The last pump leaves
    // no message behind for whatever runs next.
    EXPECT_TRUE(PostMessageA(hwnd, WM_USER, 0, 0));
    PumpPending();
}

} // namespace
} // namespace uitest
