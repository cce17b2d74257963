// Message queues of threads, sending and posting, the retrieval loop and the default window procedure.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/ui/detail/framework_link.h"
#include "platform/ui/detail/ui_defaults.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/window_paint.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"
#include "platform/win32/timefn.h"

namespace winui {

namespace {

using Clock = std::chrono::steady_clock;

// Guards Registry. Allocated once and never freed, so a thread ending while the process shuts down
// can still lock it in ShutDown.
std::mutex& RegistryLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// Thread id to queue. The pointers are weak: the registry keeps no queue alive, and an entry whose
// thread has ended locks to null.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& Registry() {
    static auto* registry = new std::map<DWORD, std::weak_ptr<ThreadQueue>>;
    return *registry;
}

// Wakes a wait of the target thread that serves sent calls while it waits for kernel objects.
void SignalSent(ThreadQueue& target) {
    if (HANDLE signal = target.sentSignal.load(std::memory_order_acquire)) {
        // Kept and put back, so a failing SetEvent does not change the last error the sender sees.
        const DWORD error = GetLastError();
        SetEvent(signal); // fails harmlessly when the thread ended and closed it
        SetLastError(error);
    }
}

// Finishes a call from another thread. result and done are written under the mutex of the sender's
// queue, the one SendMessageA holds while it tests done, so the wake cannot fall between its test
// and its wait. A call from SendNotifyMessageA has no replyTo and nobody to wake.
void Reply(SentCall& call, LRESULT result) {
    if (!call.replyTo)
        return;
    {
        std::lock_guard<std::mutex> guard(call.replyTo->mutex);
        call.result = result;
        call.done = true;
    }
    call.replyTo->cv.notify_all();
}

// A thread's queue lives while the thread does; its end fails every call still waiting for it and
// destroys the windows it still owns (never the GUI thread's: those live until the process ends).
void ShutDown(const std::shared_ptr<ThreadQueue>& queue) {
    if (!queue->Gui()) {
        std::vector<HWND> windows;
        {
            std::lock_guard<std::mutex> guard(queue->mutex);
            windows = queue->windows;
        }
        // Windows without a parent go first and normally take their children along; the second
        // pass gets those still there, such as children of another thread's window. IsWindow is
        // asked each time because destroying one window may end others.
        for (HWND hwnd : windows)
            if (IsWindow(hwnd) && !GetParent(hwnd))
                DestroyWindow(hwnd);
        for (HWND hwnd : windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
    }
    std::deque<std::shared_ptr<SentCall>> pending;
    {
        // alive goes false under the mutex that SendMessageA and Enqueue hold when they test it. A
        // call is thus either in sent by now and answered below, or refused; none is left waiting
        // for a thread that has ended.
        std::lock_guard<std::mutex> guard(queue->mutex);
        queue->alive = false;
        pending.swap(queue->sent);
        queue->posted.clear();
    }
    // Answered only after the lock is released, since Reply locks the sender's queue and two queue
    // mutexes are not to be held together.
    for (auto& call : pending)
        Reply(*call, 0);
    if (HANDLE signal = queue->sentSignal.exchange(nullptr))
        CloseHandle(signal);
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Registry().find(queue->ThreadId());
    // Thread ids are reused, so the entry goes only while it still names this queue.
    if (it != Registry().end() && it->second.lock() == queue)
        Registry().erase(it);
}

// Runs ShutDown when the thread ends, through the destructor of the thread_local t_queue below. A
// thread that never needed a queue has null here.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (queue)
            ShutDown(queue);
    }
};

thread_local QueueHolder t_queue;

// Applies the window and range arguments of GetMessageA. 0, 0 lets every message number through.
// When min is above max the range is turned inside out: with min 0x200 and max 0x100, 0x150 is
// refused while 0x80 and 0x250 pass. A window filter takes in the window's children; (HWND)-1
// takes only messages without a window.
bool MatchesFilter(HWND msgWindow, UINT message, HWND filter, UINT min, UINT max) {
    if (min != 0 || max != 0) {
        if (min <= max ? (message < min || message > max) : (message < min && message > max))
            return false;
    }
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msgWindow == nullptr;
    return msgWindow == filter || IsChild(filter, msgWindow);
}

bool IsMouseMessage(UINT m) {
    return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST;
}
bool IsKeyMessage(UINT m) {
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}

// The character a key press types when the message came without one from a keyboard (posted by code).
std::string CharsOfKey(WPARAM vk, bool shift, bool control) {
    if (control) // Ctrl+letter types its control character (Ctrl+V is 0x16); other keys type nothing
        return vk >= 'A' && vk <= 'Z' ? std::string(1, static_cast<char>(vk - 'A' + 1)) : std::string();
    if (vk >= 'A' && vk <= 'Z')
        return std::string(1, static_cast<char>(shift ? vk : vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9' && !shift)
        return std::string(1, static_cast<char>(vk));
    switch (vk) {
    case VK_SPACE:
        return " ";
    case VK_RETURN:
        return "\r";
    case VK_BACK:
        return "\b";
    case VK_TAB:
        return "\t";
    case VK_ESCAPE:
        return "\x1b";
    default:
        return std::string();
    }
}

enum class Take { Peek, Remove };

// The next message of the thread without waiting; false when there is none. Sent messages are served
// first, on this thread.
bool Retrieve(ThreadQueue& q, MSG& out, HWND filter, UINT min, UINT max, Take take, bool allowQuit) {
    // Done before the lock is taken, because the procedures run here may post to this very queue.
    // It happens for Peek too.
    ServeSentMessages(q);
    QueuedMessage found;
    bool have = false;
    {
        std::lock_guard<std::mutex> guard(q.mutex);
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!MatchesFilter(it->msg.hwnd, it->msg.message, filter, min, max))
                continue;
            found = take == Take::Remove ? std::move(*it) : *it;
            if (take == Take::Remove)
                q.posted.erase(it);
            have = true;
            break;
        }
        // WM_QUIT is a flag, not a queue entry: it comes only when no posted message matches, and
        // the filter does not apply to it. Without allowQuit the flag stays set for a later
        // GetMessageA.
        if (!have && q.quit && allowQuit) {
            found.msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, GetTickCount(), q.lastMessage.pt};
            if (take == Take::Remove)
                q.quit = false;
            have = true;
        }
    }
    if (!have) {
        // WM_PAINT for a visible window of the thread with something to paint.
        std::vector<HWND> candidates;
        {
            // The flag is cleared together with the copy, so a window noted afterwards sets it
            // again and ends the next wait of a worker thread.
            std::lock_guard<std::mutex> guard(q.mutex);
            candidates = q.paintWindows;
            q.paintNoted = false;
        }
        std::vector<HWND> done;
        std::vector<HWND> wanting;
        for (HWND hwnd : candidates) {
            auto w = FindWindowObject(hwnd);
            bool wants = false;
            if (w && IsWindowVisible(hwnd)) {
                std::lock_guard<std::mutex> guard(WindowLock());
                wants = !w->destroying && w->UpdatePending();
            } else if (w) {
                continue; // hidden: it is painted once shown
            }
            if (wants)
                wanting.push_back(hwnd);
            else
                done.push_back(hwnd);
        }
        // Parents paint before their children, as on Windows.
        for (HWND hwnd : wanting) {
            // A child is passed over while an ancestor in the list still wants paint; its turn
            // comes in a later call, once the ancestor has nothing pending.
            bool ancestorWaits = false;
            for (HWND other : wanting)
                if (other != hwnd && IsChild(other, hwnd))
                    ancestorWaits = true;
            if (ancestorWaits || !MatchesFilter(hwnd, WM_PAINT, filter, min, max))
                continue;
            // WM_PAINT is made up here on each call. Taking it removes nothing: it keeps coming
            // until the window's update is no longer pending.
            found.msg = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), q.lastMessage.pt};
            have = true;
            break;
        }
        if (!done.empty()) {
            std::lock_guard<std::mutex> guard(q.mutex);
            for (HWND hwnd : done)
                q.paintWindows.erase(std::remove(q.paintWindows.begin(), q.paintWindows.end(), hwnd),
                                     q.paintWindows.end());
        }
    }
    if (!have) {
        std::lock_guard<std::mutex> guard(q.mutex);
        const auto now = Clock::now();
        Timer* due = nullptr;
        for (Timer& t : q.timers)
            if (t.due <= now && MatchesFilter(t.hwnd, WM_TIMER, filter, min, max) && (!due || t.due < due->due))
                due = &t;
        if (due) {
            found.msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), GetTickCount(),
                            q.lastMessage.pt};
            // Counted from now, not from the old due time, so missed ticks merge into one: an
            // interval of 50 due at 100 and taken at 270 is next due at 320.
            if (take == Take::Remove)
                due->due = now + std::chrono::milliseconds(due->interval);
            have = true;
        }
    }
    if (!have)
        return false;
    out = found.msg;
    if (take == Take::Remove) {
        q.lastMessage = out;
        input::NoteRetrieved(q, out);
        if (IsKeyMessage(out.message) && (out.message == WM_KEYDOWN || out.message == WM_SYSKEYDOWN)) {
            q.lastKeyMessage = out;
            q.lastKeyChars = found.chars;
        }
        // The cursor is settled as the mouse message is taken, before it is dispatched. No
        // WM_SETCURSOR is sent while there is a capture, nor for the wheel.
        if (IsMouseMessage(out.message) && out.hwnd && out.message != WM_MOUSEWHEEL && !GetCapture())
            Send(out.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(out.hwnd), MAKELPARAM(HTCLIENT, out.message));
    }
    return true;
}

// Waits until the thread may have something to retrieve.
void WaitForWork(ThreadQueue& q) {
    Clock::time_point due{};
    const bool timer = NextTimerDue(q, due);
    // The GUI thread waits inside Qt, so the next timer has to be armed there to end the wait.
    // waitingInLoop tells DispatchForForeignLoop to leave the messages to our caller; the old
    // value is put back because loops can nest.
    if (q.Gui()) {
        if (timer)
            backend::ArmTimer(due);
        const bool before = q.waitingInLoop;
        q.waitingInLoop = true;
        backend::ProcessEvents(true);
        q.waitingInLoop = before;
        return;
    }
    // Worker threads sleep on the condition variable. ready is tested under the mutex that the
    // writers of these fields hold, so a message arriving just before the wait is not missed.
    std::unique_lock<std::mutex> lock(q.mutex);
    // A paint candidate that turned out hidden does not count: it is noted again when shown.
    auto ready = [&] { return !q.posted.empty() || !q.sent.empty() || q.quit || q.paintNoted; };
    if (timer)
        q.cv.wait_until(lock, due, ready);
    else
        q.cv.wait(lock, ready);
}

std::atomic<int> s_hookCount{0};
std::mutex& HookLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
struct HookEntry {
    int id;
    platform::MessageHook hook;
    void* context;
};
std::vector<HookEntry>& Hooks() {
    static auto* hooks = new std::vector<HookEntry>;
    return *hooks;
}

std::atomic<platform::DiagnosticSink> s_sink{nullptr};

// A command chosen in a popup menu reaches its owner as a queued WM_COMMAND, as on Windows.
BOOL PostMenuCommand(HWND owner, UINT command) {
    return PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}
// The comma expression installs the poster while the statics of this file are initialized; the
// bool only gives it a place to run. The notifier below is installed the same way.
const bool s_menuPosterInstalled = (platform::SetMenuCommandPoster(&PostMenuCommand), true);

// A popup about to show asks its owner to set its items first, as Windows sends WM_INITMENUPOPUP.
void SendInitMenuPopup(HWND owner, HMENU popup, UINT position) {
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(position, FALSE));
}
const bool s_menuNotifierInstalled = (platform::SetMenuPopupNotifier(&SendInitMenuPopup), true);

// What the next window created on this thread is to be joined with, from SetPending until
// AttachPending takes it. Per thread, so two threads creating windows at once do not mix theirs
// up.
thread_local struct {
    void* object = nullptr;
    WNDPROC proc = nullptr;
    WNDPROC* superProc = nullptr;
} t_pending;

} // namespace

// The queue is created the first time a thread needs one. A thread whose queue was made before it
// counted as the GUI thread is marked on a later call. Null means no memory, and callers have to
// test for it.
std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (t_queue.queue) {
        if (!t_queue.queue->Gui() && backend::IsGuiThread())
            t_queue.queue->MarkGui();
        return t_queue.queue;
    }
    try {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId(), backend::IsGuiThread());
        {
            std::lock_guard<std::mutex> guard(RegistryLock());
            // Assigning replaces an entry left under a reused thread id, which insert would keep.
            Registry()[queue->ThreadId()] = queue;
        }
        t_queue.queue = queue;
        return queue;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
    std::lock_guard<std::mutex> guard(RegistryLock());
    auto it = Registry().find(threadId);
    return it == Registry().end() ? nullptr : it->second.lock();
}

// Called after the change is stored and the mutex released. The condition variable wakes workers
// and threads blocked in SendMessageA, WakeGui the GUI thread inside Qt. wakePending lets many
// posts share one wake until it is cleared.
void Wake(ThreadQueue& queue) {
    queue.cv.notify_all();
    if (queue.Gui() && !queue.wakePending.exchange(true))
        backend::WakeGui();
}

// The last error tells the failures apart: ERROR_INVALID_THREAD_ID for a queue already shut down,
// ERROR_NOT_ENOUGH_QUOTA once kPostQuota messages wait. front puts the message ahead of everything
// posted, as TranslateMessage needs.
bool Enqueue(ThreadQueue& queue, QueuedMessage message, bool front) {
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        if (!queue.alive) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return false;
        }
        if (queue.posted.size() >= kPostQuota) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return false;
        }
        if (front)
            queue.posted.push_front(std::move(message));
        else
            queue.posted.push_back(std::move(message));
    }
    Wake(queue);
    return true;
}

// A window is listed once however often it is noted, but paintNoted is set every time: the window
// may still be listed from when it was hidden, and a waiting worker must look again.
void NotePaint(ThreadQueue& queue, HWND hwnd) {
    {
        std::lock_guard<std::mutex> guard(queue.mutex);
        if (std::find(queue.paintWindows.begin(), queue.paintWindows.end(), hwnd) == queue.paintWindows.end())
            queue.paintWindows.push_back(hwnd);
        queue.paintNoted = true;
    }
    Wake(queue);
}

// Drops what is queued for a window. Calls in sent stay, because their senders wait for a reply;
// ServeSentMessages answers 0 for a window it cannot find.
void ForgetWindow(ThreadQueue& queue, HWND hwnd) {
    std::lock_guard<std::mutex> guard(queue.mutex);
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(),
                                      [&](const QueuedMessage& m) { return m.msg.hwnd == hwnd; }),
                       queue.posted.end());
    queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                      [&](const Timer& t) { return t.hwnd == hwnd; }),
                       queue.timers.end());
    queue.paintWindows.erase(std::remove(queue.paintWindows.begin(), queue.paintWindows.end(), hwnd),
                             queue.paintWindows.end());
    queue.windows.erase(std::remove(queue.windows.begin(), queue.windows.end(), hwnd), queue.windows.end());
}

bool NextTimerDue(ThreadQueue& queue, Clock::time_point& due) {
    std::lock_guard<std::mutex> guard(queue.mutex);
    bool any = false;
    for (const Timer& t : queue.timers)
        if (!any || t.due < due) {
            due = t.due;
            any = true;
        }
    return any;
}

// Runs the hooks and then the window's procedure on the calling thread, which must be the window's
// own: SendMessageA, SendNotifyMessageA, ServeSentMessages and DispatchMessageA compare the thread
// ids first. A window without a procedure gets DefWindowProcA.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sent) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return 0;
    WNDPROC proc;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        proc = w->proc;
    }
    if (s_hookCount.load(std::memory_order_acquire) > 0) {
        std::vector<HookEntry> hooks;
        {
            // Hooks run from a copy with HookLock released, so a hook may add or remove hooks, or
            // send messages, without locking itself out.
            std::lock_guard<std::mutex> guard(HookLock());
            hooks = Hooks();
        }
        const platform::MessageRecord record{hwnd, msg, wParam, lParam, sent, w->threadId};
        for (const HookEntry& h : hooks)
            h.hook(h.context, record);
    }
    // The procedure may run a loop of its own: a wake event reaching Qt meanwhile must dispatch.
    ThreadQueue& q = *w->queue;
    const bool before = q.waitingInLoop;
    q.waitingInLoop = false;
    const LRESULT result = proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcA(hwnd, msg, wParam, lParam);
    q.waitingInLoop = before;
    return result;
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hwnd, msg, wParam, lParam);
}

LRESULT SendFromBackend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(hwnd, msg, wParam, lParam);
}

void ServeSentMessages(ThreadQueue& q) {
    // One call at a time, with the mutex released while the procedure runs: it may send or post
    // itself, and a thread it sends to can call back into this one. Calls that arrive meanwhile
    // are taken by the same loop.
    for (;;) {
        std::shared_ptr<SentCall> call;
        {
            std::lock_guard<std::mutex> guard(q.mutex);
            if (q.sent.empty())
                return;
            call = std::move(q.sent.front());
            q.sent.pop_front();
        }
        LRESULT result = 0;
        auto w = FindWindowObject(call->hwnd);
        // The window may have been destroyed since the call was queued. The sender still gets a
        // reply, 0; otherwise it would wait forever.
        if (w && w->threadId == q.ThreadId()) {
            ++q.inSendDepth;
            result = CallProc(call->hwnd, call->msg, call->wParam, call->lParam, true);
            --q.inSendDepth;
        }
        Reply(*call, result);
    }
}

void DispatchForForeignLoop() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return;
    // Cleared before looking, so a message posted from here on asks for a new wake; clearing it
    // after the loop could swallow one.
    q->wakePending = false;
    if (q->waitingInLoop)
        return; // our own loop waits in Qt: it retrieves the messages itself
    // A batch at a time, so a window that never validates cannot starve Qt's own events.
    MSG msg;
    for (int i = 0; i < 64; ++i) {
        // allowQuit is false: WM_QUIT is left for the program's own GetMessageA loop, which it has
        // to end.
        if (!Retrieve(*q, msg, nullptr, 0, 0, Take::Remove, false)) {
            Clock::time_point due;
            if (NextTimerDue(*q, due))
                backend::ArmTimer(due);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Wake(*q);
}

void Diagnose(const char* caller, const char* what, const void* handle) {
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s %p", caller ? caller : "?", what, handle);
    DiagnosticLine(line);
}

void DiagnosticLine(const char* line) {
    platform::DiagnosticSink sink = s_sink.load();
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "platform: %s\n", line);
}

namespace framework {

// Stays set until AttachPending uses it or ClearPending drops it; a second call on the same thread
// overwrites the first.
void SetPending(void* object, WNDPROC proc, WNDPROC* superProc) {
    t_pending.object = object;
    t_pending.proc = proc;
    t_pending.superProc = superProc;
}

void ClearPending() {
    t_pending.object = nullptr;
    t_pending.proc = nullptr;
    t_pending.superProc = nullptr;
}

// Order matters: superProc receives the old procedure before proc replaces it, so the new one can
// pass messages on. Everything is cleared even when the window is not found, so that a later
// window cannot pick it up. Without a pending object nothing happens.
void AttachPending(HWND hwnd) {
    if (!t_pending.object)
        return;
    auto w = FindWindowObject(hwnd);
    if (w) {
        std::lock_guard<std::mutex> guard(WindowLock());
        w->framework = t_pending.object;
        if (t_pending.superProc)
            *t_pending.superProc = w->proc;
        if (t_pending.proc)
            w->proc = t_pending.proc;
    }
    ClearPending();
}

void* ObjectOf(HWND hwnd) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> guard(WindowLock());
    return w->framework;
}

bool SetObject(HWND hwnd, void* object) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return false;
    std::lock_guard<std::mutex> guard(WindowLock());
    w->framework = object;
    return true;
}

} // namespace framework

} // namespace winui

using namespace winui;

namespace platform {

int AddMessageHook(MessageHook hook, void* context) {
    // Ids start at 1, so 0 can mean failure. HookLock guards the counter, which moves on only
    // after the entry is stored.
    static int nextId = 1;
    if (!hook)
        return 0;
    std::lock_guard<std::mutex> guard(HookLock());
    try {
        Hooks().push_back(HookEntry{nextId, hook, context});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    s_hookCount.fetch_add(1, std::memory_order_release);
    return nextId++;
}

void RemoveMessageHook(int id) {
    std::lock_guard<std::mutex> guard(HookLock());
    auto& hooks = Hooks();
    const auto before = hooks.size();
    hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [&](const HookEntry& h) { return h.id == id; }),
                hooks.end());
    // An unknown id must not lower the count: at 0, CallProc would skip hooks that are still
    // installed.
    if (hooks.size() != before)
        s_hookCount.fetch_sub(1, std::memory_order_release);
}

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
    return s_sink.exchange(sink);
}

} // namespace platform

// ---- sending and posting ----

LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The results of a broadcast are dropped. IsWindow is asked for each window because one called
    // earlier may have destroyed it.
    if (hWnd == HWND_BROADCAST) {
        for (const auto& w : AllWindows())
            if (w->TopLevel() && IsWindow(w->hwnd))
                SendMessageA(w->hwnd, msg, wParam, lParam);
        return 0;
    }
    auto w = ResolveWindow(hWnd, "SendMessage");
    if (!w)
        return 0;
    if (w->threadId == GetCurrentThreadId())
        return CallProc(hWnd, msg, wParam, lParam, true);
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    if (!self) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    std::shared_ptr<SentCall> call;
    try {
        call = std::make_shared<SentCall>();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    call->hwnd = hWnd;
    call->msg = msg;
    call->wParam = wParam;
    call->lParam = lParam;
    call->replyTo = self;
    ThreadQueue& target = *w->queue;
    {
        std::lock_guard<std::mutex> guard(target.mutex);
        if (!target.alive)
            return 0;
        target.sent.push_back(call);
    }
    Wake(target);
    SignalSent(target);
    // Wait, serving what other threads send to this one meanwhile.
    std::unique_lock<std::mutex> lock(self->mutex);
    // Without serving calls here, thread A sending to B while B's procedure sends back to A would
    // hang both. The lock is let go meanwhile, because ServeSentMessages takes it and runs
    // procedures.
    while (!call->done) {
        if (!self->sent.empty()) {
            lock.unlock();
            ServeSentMessages(*self);
            lock.lock();
            continue;
        }
        self->cv.wait(lock);
    }
    return call->result;
}

BOOL SendNotifyMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        for (const auto& w : AllWindows())
            if (w->TopLevel())
                SendNotifyMessageA(w->hwnd, msg, wParam, lParam);
        return TRUE;
    }
    auto w = ResolveWindow(hWnd, "SendNotifyMessage");
    if (!w)
        return FALSE;
    if (w->threadId == GetCurrentThreadId()) {
        CallProc(hWnd, msg, wParam, lParam, true);
        return TRUE;
    }
    // No replyTo is set: nobody waits, and Reply drops the result. The message still overtakes
    // posted ones, since Retrieve serves sent calls first.
    auto call = std::make_shared<SentCall>();
    call->hwnd = hWnd;
    call->msg = msg;
    call->wParam = wParam;
    call->lParam = lParam;
    ThreadQueue& target = *w->queue;
    {
        std::lock_guard<std::mutex> guard(target.mutex);
        if (!target.alive)
            return FALSE;
        target.sent.push_back(std::move(call));
    }
    Wake(target);
    SignalSent(target);
    return TRUE;
}

BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    QueuedMessage m;
    m.msg = MSG{hWnd, msg, wParam, lParam, GetTickCount(), POINT{}};
    GetCursorPos(&m.msg.pt);
    // Without a window the message goes to the caller's own thread. DispatchMessageA finds no
    // window procedure for it, so the loop has to handle it itself.
    if (!hWnd) {
        std::shared_ptr<ThreadQueue> self = CurrentQueue();
        return self && Enqueue(*self, std::move(m)) ? TRUE : FALSE;
    }
    if (hWnd == HWND_BROADCAST) {
        for (const auto& w : AllWindows())
            if (w->TopLevel())
                PostMessageA(w->hwnd, msg, wParam, lParam);
        return TRUE;
    }
    auto w = ResolveWindow(hWnd, "PostMessage");
    if (!w)
        return FALSE;
    return Enqueue(*w->queue, std::move(m)) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The caller's own queue is created on demand. Another thread must already have made its
    // queue, by some call that needs one, or the post fails.
    std::shared_ptr<ThreadQueue> q =
        threadId == GetCurrentThreadId() ? CurrentQueue() : QueueOfThread(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    QueuedMessage m;
    m.msg = MSG{nullptr, msg, wParam, lParam, GetTickCount(), POINT{}};
    GetCursorPos(&m.msg.pt);
    return Enqueue(*q, std::move(m)) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return;
    {
        std::lock_guard<std::mutex> guard(q->mutex);
        // Only a flag: posted messages that match are still retrieved first, and a second call
        // before it is taken just replaces the exit code.
        q->quit = true;
        q->quitCode = exitCode;
    }
    Wake(*q);
}

// ---- retrieving and dispatching ----

BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !ResolveWindow(hWnd, "GetMessage"))
        return -1;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    for (;;) {
        // A wait can end with nothing to return, for example when the wake was for a sent call
        // that Retrieve then serves, so the two alternate until a message matches.
        if (Retrieve(*q, *msg, hWnd, filterMin, filterMax, Take::Remove, true))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        WaitForWork(*q);
    }
}

BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return FALSE;
    const Take take = (removeFlags & PM_REMOVE) ? Take::Remove : Take::Peek;
    if (Retrieve(*q, *msg, hWnd, filterMin, filterMax, take, true))
        return TRUE;
    // A worker's input is all in its queue already; only the GUI thread can have some still inside
    // Qt.
    if (!q->Gui())
        return FALSE;
    // Nothing queued: let Qt turn pending input into messages, our own loop marker keeping it from
    // dispatching, and look again.
    const bool before = q->waitingInLoop;
    q->waitingInLoop = true;
    backend::ProcessEvents(false);
    q->waitingInLoop = before;
    return Retrieve(*q, *msg, hWnd, filterMin, filterMax, take, true) ? TRUE : FALSE;
}

BOOL WaitMessage() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return FALSE;
    MSG msg;
    if (Retrieve(*q, msg, nullptr, 0, 0, Take::Peek, true))
        return TRUE;
    WaitForWork(*q);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || !IsKeyMessage(msg->message))
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return TRUE;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return FALSE;
    // The keyboard's own characters, kept by Retrieve, are used only when all five fields match
    // the last key taken. A posted or altered key message thus cannot get the text of another key;
    // CharsOfKey works it out instead.
    const MSG& last = q->lastKeyMessage;
    std::string chars;
    if (last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
        last.lParam == msg->lParam && last.time == msg->time)
        chars = q->lastKeyChars;
    else
        chars = CharsOfKey(msg->wParam, (GetKeyState(VK_SHIFT) < 0) != ((GetKeyState(VK_CAPITAL) & 1) != 0),
                           GetKeyState(VK_CONTROL) < 0 && msg->message == WM_KEYDOWN);
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters come next, before anything queued after the key.
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
        QueuedMessage m;
        m.msg = MSG{msg->hwnd, charMessage, static_cast<WPARAM>(static_cast<unsigned char>(*it)), msg->lParam,
                    msg->time, msg->pt};
        Enqueue(*q, std::move(m), true);
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure of a live timer of this thread is called: a forged lParam is never jumped to.
        TIMERPROC proc = input::TimerProcOf(msg->hwnd, msg->wParam, msg->lParam);
        if (!proc)
            return 0;
        std::shared_ptr<ThreadQueue> q = CurrentQueue();
        // The same step as in CallProc, which this path goes around: a loop run by the timer
        // procedure must get its messages dispatched. Message hooks do not see this call.
        const bool before = q ? q->waitingInLoop : false;
        if (q)
            q->waitingInLoop = false;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        if (q)
            q->waitingInLoop = before;
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    auto w = FindWindowObject(msg->hwnd);
    if (!w || w->threadId != GetCurrentThreadId()) {
        // Destroyed after the message was queued, or forged: dropped.
        if (!w)
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam, false);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc)
        return 0;
    return proc(hWnd, msg, wParam, lParam);
}

BOOL InSendMessage() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    // The depth rises only for calls that came from another thread; a send within one thread goes
    // straight to CallProc and does not raise it.
    return q && q->inSendDepth > 0 ? TRUE : FALSE;
}

LONG GetMessageTime() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    return q ? static_cast<LONG>(q->lastMessage.time) : 0;
}

DWORD GetMessagePos() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    // x goes into the low word and y into the high one, 16 bits each: (100, 50) gives 0x00320064.
    // Negative coordinates come back right only when the words are read as signed.
    return q ? static_cast<DWORD>(MAKELONG(q->lastMessage.pt.x, q->lastMessage.pt.y)) : 0;
}

UINT RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static std::mutex lock;
    static std::map<std::string, UINT> numbers;
    std::string key(name);
    for (char& c : key)
        c = Cp1252ToUpper(c);
    std::lock_guard<std::mutex> guard(lock);
    auto it = numbers.find(key);
    if (it != numbers.end())
        return it->second;
    // Entries are never removed, so the size grows by one per new name and no number is given
    // twice. The last number that can be given is 0xFFFF.
    const UINT next = WM_REGISTERED_FIRST + static_cast<UINT>(numbers.size());
    if (next > 0xFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    numbers.emplace(std::move(key), next);
    return next;
}

// ---- the default procedure ----

LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowObject(hWnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // An integer resource id passed as the name is not a text pointer and must not be read as
        // one.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            DefaultText(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
        return TRUE;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return DefaultText(hWnd, msg, wParam, lParam);
    case WM_CLOSE:
        // A procedure that wants to ask first or refuse handles WM_CLOSE itself and does not pass
        // it on.
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off, since the system uses them internally: 0xF061 still
        // matches SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(hWnd, SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(hWnd, SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(hWnd, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR: {
        // A child leaves the system keys to its parent, up to the top-level window.
        if (GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) {
            const HWND parent = GetParent(hWnd);
            return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
        }
        // Bit 29 of lParam is set while Alt is held; F10 arrives as a system key without it.
        const bool alt = (lParam & (LPARAM{1} << 29)) != 0;
        if (msg == WM_SYSKEYDOWN && wParam == VK_F4 && alt) {
            // Alt+F4 closes the window, unless its system menu has Close greyed.
            if (CloseAllowed(hWnd))
                PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (msg == WM_SYSKEYUP && (wParam == VK_F10 || (wParam == VK_MENU && input::TakeAltAlone()))) {
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0); // the menu bar, by keyboard
        } else if (msg == WM_SYSCHAR && alt) {
            SendMessageA(hWnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF)); // a mnemonic
        }
        return 0;
    }
    case WM_PAINT: {
        // BeginPaint validates the window. Without this pair the update would stay pending and
        // Retrieve would hand out WM_PAINT again and again.
        PAINTSTRUCT ps;
        if (BeginPaint(hWnd, &ps))
            EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return painting::DefaultErase(hWnd, reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
        return input::DefaultSetCursor(hWnd, wParam, lParam);
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU: {
        HWND parent = nullptr;
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            // Only a window with WS_CHILD passes these on, so the climb ends at the first one
            // without it. The lock is released before the send, which runs the parent's procedure.
            if (w->style & WS_CHILD)
                parent = w->parent;
        }
        return parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    // WM_MOVE and WM_SIZE are derived from this message, so a procedure that handles it without
    // passing it on here does not get them from this step.
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos)
            return 0;
        if (!(pos->flags & SWP_NOCLIENTMOVE)) {
            POINT origin{};
            {
                std::lock_guard<std::mutex> guard(WindowLock());
                const RECT client = w->ClientInWindow();
                // Window origin plus the client's offset in it: a window at (200, 100) with offset
                // (4, 23) reports (204, 123).
                origin = POINT{w->rect.left + client.left, w->rect.top + client.top};
            }
            SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (!(pos->flags & SWP_NOCLIENTSIZE)) {
            RECT client{};
            GetClientRect(hWnd, &client);
            SendMessageA(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        }
        return 0;
    }
    case WM_NCHITTEST: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT window;
        if (!ScreenToClient(hWnd, &pt) || !GetWindowRect(hWnd, &window))
            return HTNOWHERE;
        RECT client;
        GetClientRect(hWnd, &client);
        if (pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom)
            return HTCLIENT;
        // The strip right of the client area counts as the vertical scroll bar, the one below as
        // the horizontal. With a client 100 wide in a window 117 wide, x 105 gives HTVSCROLL; the
        // corner does too, since the right side is tested first.
        if (pt.x >= client.right && pt.x < window.right - window.left)
            return HTVSCROLL;
        if (pt.y >= client.bottom && pt.y < window.bottom - window.top)
            return HTHSCROLL;
        return HTNOWHERE;
    }
    case WM_SETFONT: {
        std::lock_guard<std::mutex> guard(WindowLock());
        // The handle is stored as given, and WM_GETFONT returns the same one.
        w->font = reinterpret_cast<HGDIOBJ>(wParam);
        return 0;
    }
    case WM_GETFONT: {
        std::lock_guard<std::mutex> guard(WindowLock());
        return reinterpret_cast<LRESULT>(w->font);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return painting::DefaultCtlColor(msg, reinterpret_cast<HDC>(wParam));
    default:
        return 0;
    }
}
