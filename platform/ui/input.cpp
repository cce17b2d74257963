// Focus, capture, key state, cursors, timers, and the messages made from Qt's input events.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "platform/detail/handle_table.h"
#include "platform/ui/detail/dragdrop_object.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/ui/detail/ui_defaults.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/input.h"
#include "platform/win32/errors.h"
#include "platform/win32/threads.h"
#include "platform/win32/timefn.h"

namespace winui {

namespace {

// Keys as they are now: bit 0x80 down, bit 0x01 toggled.
std::array<std::atomic<BYTE>, 256>& AsyncKeys() {
    // Indexed by virtual key. The entries are atomic because GetAsyncKeyState may read them from
    // one thread while input arrives on another.
    static std::array<std::atomic<BYTE>, 256> keys{};
    return keys;
}

// One capture for the whole process, not one for each thread, so SetCapture on one thread takes it
// from a window of another.
HWND s_capture = nullptr; // under WindowLock()
// The last known position in screen coordinates, set by MouseInput and SetCursorPos. PostInput
// stamps it on each message it queues.
std::atomic<LONG> s_cursorX{0};
std::atomic<LONG> s_cursorY{0};
std::atomic<HWND> s_mouseWindow{nullptr}; // the window the mouse was last over (GUI thread writes)

// The cursor last chosen with SetCursor, shared by all windows. MouseOver applies it again when
// the mouse comes over a window.
std::atomic<HCURSOR> s_cursor{nullptr};

// The windows that asked for one WM_MOUSELEAVE.
std::mutex& LeaveLock() {
    static std::mutex lock;
    return lock;
}
// Reached under LeaveLock(). An entry serves once: MouseLeft removes it before posting, so a
// window has to ask again after each WM_MOUSELEAVE.
std::set<HWND>& LeaveTracked() {
    static std::set<HWND> windows;
    return windows;
}

void SetAsyncKey(int vk, bool down) {
    if (vk <= 0 || vk > 255)
        return;
    std::atomic<BYTE>& key = AsyncKeys()[static_cast<std::size_t>(vk)];
    // The toggle bit flips only when a key that was up goes down. From 0x00 a press gives 0x81, a
    // repeat leaves 0x81, the release gives 0x01, and the next press and release give 0x80 and
    // 0x00.
    BYTE v = key.load();
    if (down && !(v & 0x80))
        v ^= 0x01;
    v = static_cast<BYTE>(down ? (v | 0x80) : (v & ~0x80));
    key.store(v);
}

void SetAsyncKeyAndTwin(int vk, bool down) {
    SetAsyncKey(vk, down);
    // The generic key and its left-hand twin move together.
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU)
        SetAsyncKey(vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU, down);
}

// Follows the same toggle rule as SetAsyncKey, but on one queue's own table. That table moves as
// messages are retrieved, so GetKeyState agrees with the message being handled and not with the
// keyboard at this instant.
void SetThreadKey(ThreadQueue& q, int vk, bool down) {
    if (vk <= 0 || vk > 255)
        return;
    BYTE& v = q.keyState[vk];
    if (down && !(v & 0x80))
        v ^= 0x01;
    v = static_cast<BYTE>(down ? (v | 0x80) : (v & ~0x80));
}

HWND CaptureWindow() {
    std::lock_guard<std::mutex> guard(WindowLock());
    return s_capture;
}

// Queues an input message for the thread that owns the window, which need not be the calling one.
// An event for a window that no longer exists is dropped. The characters a key produced travel
// beside the MSG, which has no field for them.
void PostInput(HWND target, UINT msg, WPARAM wParam, LPARAM lParam, const std::string& chars = std::string()) {
    auto w = FindWindowObject(target);
    if (!w)
        return;
    QueuedMessage m;
    m.msg = MSG{target, msg, wParam, lParam, GetTickCount(), POINT{s_cursorX.load(), s_cursorY.load()}};
    m.chars = chars;
    Enqueue(*w->queue, std::move(m));
}

} // namespace

namespace input {

// Brings the queue's key table up to date with a message taken from it. Without this step
// GetKeyState would not see keys that arrive as messages.
void NoteRetrieved(ThreadQueue& q, const MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetThreadKey(q, static_cast<int>(msg.wParam), true);
        // Tracks whether Alt was pressed with no other key after it. Alt down followed by F down
        // clears the flag; an Alt repeat, which has bit 30 set, leaves it alone. Releases don't
        // touch it, so it is still there when Alt comes up.
        if (msg.wParam != VK_MENU)
            q.altAlone = false;
        else if (!(msg.lParam & (LPARAM{1} << 30)))
            q.altAlone = true; // a first press, not a repeat
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetThreadKey(q, static_cast<int>(msg.wParam), false);
        break;
    default:
        // A mouse message carries the state of the buttons in wParam, so one message sets all
        // three keys, also those whose own press went to another window.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
            const WPARAM keys = msg.wParam;
            SetThreadKey(q, VK_LBUTTON, (keys & MK_LBUTTON) != 0);
            SetThreadKey(q, VK_RBUTTON, (keys & MK_RBUTTON) != 0);
            SetThreadKey(q, VK_MBUTTON, (keys & MK_MBUTTON) != 0);
        }
        break;
    }
}

bool TakeAltAlone() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q || !q->altAlone)
        return false;
    // Reading uses the flag up, so one press of Alt is reported once.
    q->altAlone = false;
    return true;
}

LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return FALSE;
    HWND parent = nullptr;
    {
        // The parent is copied out and the lock released before the message is sent. The parent's
        // handler may call functions that take this same lock, which would then block forever.
        std::lock_guard<std::mutex> guard(WindowLock());
        if (w->style & WS_CHILD)
            parent = w->parent;
    }
    // The parent decides first.
    if (parent && SendMessageA(parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // The low word is the hit-test code. It is read as signed because some codes are negative,
    // such as HTTRANSPARENT, which is -1.
    if (static_cast<short>(LOWORD(lParam)) != HTCLIENT)
        return FALSE;
    // A class without a cursor leaves the current one in place, and FALSE tells the sender that
    // nothing was set.
    HCURSOR cursor = w->cls ? w->cls->info.hCursor : nullptr;
    if (!cursor)
        return FALSE;
    SetCursor(cursor);
    return TRUE;
}

// The procedure is returned only if a timer of this thread's queue matches in window, id and
// pointer. A WM_TIMER still queued after KillTimer, or one made up with some other lParam,
// therefore gives nullptr instead of a pointer to call.
TIMERPROC TimerProcOf(HWND hwnd, UINT_PTR id, LPARAM lParam) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return nullptr;
    std::lock_guard<std::mutex> guard(q->mutex);
    for (const Timer& t : q->timers)
        if (t.hwnd == hwnd && t.id == id && reinterpret_cast<LPARAM>(t.proc) == lParam)
            return t.proc;
    return nullptr;
}

void MouseInput(HWND hwnd, MouseAction action, int button, POINT client, WPARAM keys) {
    POINT screen = client;
    // The point goes through screen coordinates because the receiver may be another window. With
    // hwnd at screen (300, 200) and the capture window at (100, 100), client point (10, 10)
    // becomes (310, 210) and then (210, 110).
    if (!ClientToScreen(hwnd, &screen))
        return;
    s_cursorX = screen.x;
    s_cursorY = screen.y;
    // Button state is taken from the keys mask and not from the action, so a press or release that
    // was missed is made good by the next mouse event.
    SetAsyncKey(VK_LBUTTON, (keys & MK_LBUTTON) != 0);
    SetAsyncKey(VK_RBUTTON, (keys & MK_RBUTTON) != 0);
    SetAsyncKey(VK_MBUTTON, (keys & MK_MBUTTON) != 0);
    HWND target = CaptureWindow();
    if (!target)
        target = hwnd;
    POINT pt = screen;
    ScreenToClient(target, &pt);
    UINT msg = WM_MOUSEMOVE;
    if (action != MouseAction::Move) {
        static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        static constexpr UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
        // Buttons are 0 left, 1 right and 2 middle, the order of the tables above. For others no
        // message is posted, though position and key state are already updated.
        if (button < 0 || button > 2)
            return;
        const auto b = static_cast<std::size_t>(button);
        msg = action == MouseAction::Press ? kDown[b] : action == MouseAction::Release ? kUp[b] : kDouble[b];
        if (action == MouseAction::DoubleClick) {
            auto w = FindWindowObject(target);
            if (!w || !w->cls || !(w->cls->info.style & CS_DBLCLKS))
                msg = kDown[b]; // a class without CS_DBLCLKS sees a second press
        }
    }
    // Each coordinate is cut to 16 bits. With capture a point may lie left of or above the window:
    // -5 is stored as 0xFFFB and has to be read back as signed.
    PostInput(target, msg, keys, MAKELPARAM(pt.x, pt.y));
}

void WheelInput(HWND hwnd, POINT client, int delta, WPARAM keys) {
    POINT screen = client;
    if (!ClientToScreen(hwnd, &screen))
        return;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    // The wheel goes to the focus window, and to the window under the pointer only when this
    // thread has no living focus. Capture plays no part.
    HWND target = q && q->focus && IsWindow(q->focus) ? q->focus : hwnd;
    // The delta sits in the high word as a signed 16-bit value: -120 becomes 0xFF88. Unlike the
    // other mouse messages, this one carries screen coordinates.
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<short>(delta))),
              MAKELPARAM(screen.x, screen.y));
}

void KeyInput(HWND hwnd, bool down, int virtualKey, bool repeat, bool alt, const std::string& chars) {
    // The asynchronous state changes as soon as the event arrives; the thread's own state follows
    // when NoteRetrieved sees the message.
    SetAsyncKeyAndTwin(virtualKey, down);
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    HWND target = q && q->focus && IsWindow(q->focus) ? q->focus : hwnd;
    // VK_F1 + 9 is F10. It and Alt itself make WM_SYSKEY messages even without the Alt flag, as
    // they do on Windows.
    const bool system = alt || virtualKey == VK_F1 + 9 || virtualKey == VK_MENU;
    const UINT msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, the context bit with Alt, the previous state and the transition bit.
    LPARAM lParam = 1;
    if (alt)
        lParam |= LPARAM{1} << 29;
    // Bit 30 says the key was down before, which is true for a repeat and for any release.
    if (!down || repeat)
        lParam |= LPARAM{1} << 30;
    // Examples: a first press with Alt gives 0x20000001, its release with Alt still held
    // 0xE0000001, and a plain repeat 0x40000001.
    if (!down)
        lParam |= LPARAM{1} << 31;
    PostInput(target, msg, static_cast<WPARAM>(virtualKey), lParam, down ? chars : std::string());
}

// For keys that don't become messages here. NoteRetrieved will not see them, so both the
// asynchronous and the thread's table are set directly.
void KeyElsewhere(int virtualKey, bool down) {
    SetAsyncKeyAndTwin(virtualKey, down);
    if (std::shared_ptr<ThreadQueue> q = CurrentQueue())
        SetThreadKey(*q, virtualKey, down);
}

void DropFiles(HWND hwnd, POINT client, std::vector<std::string> files) {
    auto w = FindWindowObject(hwnd);
    if (!w)
        return;
    {
        // The flag is checked before a drop is made, so a window that does not accept files costs
        // no handle.
        std::lock_guard<std::mutex> guard(WindowLock());
        if (!(w->exStyle & WS_EX_ACCEPTFILES))
            return;
    }
    HDROP drop = dragdrop::CreateDrop(std::move(files), client);
    if (!drop)
        return;
    // Once the message is posted the receiver owns the drop and frees it with DragFinish. If
    // posting fails nobody else knows the handle, so it is freed here.
    if (!PostMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0))
        DragFinish(drop);
}

void MouseLeft(HWND hwnd) {
    bool asked = false;
    {
        std::lock_guard<std::mutex> guard(LeaveLock());
        // Asking and removing are one step under the lock, so two leave events can't both post for
        // a single request. The post itself happens after the lock is released.
        asked = LeaveTracked().erase(hwnd) != 0;
    }
    if (asked)
        PostMessageA(hwnd, WM_MOUSELEAVE, 0, 0);
}

void MouseOver(HWND hwnd) {
    // A null hwnd is stored too, so that SetCursor no longer applies cursors to a window the mouse
    // has left.
    s_mouseWindow = hwnd;
    if (hwnd && backend::IsGuiThread())
        backend::ApplyCursor(hwnd, s_cursor.load());
}

} // namespace input

} // namespace winui

using namespace winui;

// ---- key state ----

SHORT GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return 0;
    const BYTE v = q->keyState[virtualKey];
    // Down sets the top bit, which makes the SHORT negative, and toggled sets the lowest: a key
    // stored as 0x81 gives 0x8001.
    return static_cast<SHORT>(((v & 0x80) ? 0x8000 : 0) | (v & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    const BYTE v = AsyncKeys()[static_cast<std::size_t>(virtualKey)].load();
    // Only the down bit is reported; the toggle state is available from GetKeyState alone.
    return static_cast<SHORT>((v & 0x80) ? 0x8000 : 0);
}

// ---- focus ----

HWND SetFocus(HWND hWnd) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q)
        return nullptr;
    // A focus window destroyed meanwhile counts as none, so no WM_KILLFOCUS is sent to it.
    const HWND old = q->focus && IsWindow(q->focus) ? q->focus : nullptr;
    if (hWnd) {
        auto w = ResolveWindow(hWnd, "SetFocus");
        if (!w)
            return nullptr;
        // The focus is kept in the calling thread's queue, so a window of another thread is
        // refused.
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        {
            std::lock_guard<std::mutex> guard(WindowLock());
            if ((w->style & WS_DISABLED) || w->destroying) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
    }
    // Setting the same focus again sends no messages.
    if (hWnd == old)
        return old;
    // Stored before any message goes out, so GetFocus inside the WM_KILLFOCUS handler already
    // answers with the new window.
    q->focus = hWnd;
    if (hWnd) {
        // The focus window's top-level ancestor is the active window.
        HWND top = hWnd;
        // Climbs from child to parent until a window is no child. The limit of 256 steps ends the
        // walk even if the parent links form a loop, and the lock is taken anew for each step.
        for (int depth = 0; depth < 256; ++depth) {
            auto w = FindWindowObject(top);
            if (!w)
                break;
            std::lock_guard<std::mutex> guard(WindowLock());
            if (!(w->style & WS_CHILD) || !w->parent)
                break;
            top = w->parent;
        }
        q->active = top;
    }
    if (old)
        SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    // A handler may have moved the focus again.
    if (hWnd && q->focus == hWnd && IsWindow(hWnd)) {
        // The widget gets the keyboard before WM_SETFOCUS is sent, so the handler runs with both
        // sides in agreement.
        if (backend::IsGuiThread())
            backend::SetKeyboardFocus(hWnd);
        SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    return q && q->focus && IsWindow(q->focus) ? q->focus : nullptr;
}

HWND GetActiveWindow() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    return q && q->active && IsWindow(q->active) ? q->active : nullptr;
}

HWND SetActiveWindow(HWND hWnd) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    if (!q || (hWnd && !ResolveWindow(hWnd, "SetActiveWindow")))
        return nullptr;
    const HWND old = GetActiveWindow();
    // Only the record in the queue changes: no message is sent and the focus stays where it is. A
    // null result can mean failure or that no window was active.
    q->active = hWnd;
    return old;
}

BOOL SetForegroundWindow(HWND hWnd) {
    // SetActiveWindow returns the previous window, which is null when there was none. The second
    // test keeps a valid window from being reported as a failure in that case.
    return SetActiveWindow(hWnd) || IsWindow(hWnd) ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
    return GetActiveWindow();
}

// ---- capture ----

HWND SetCapture(HWND hWnd) {
    auto w = ResolveWindow(hWnd, "SetCapture");
    if (!w)
        return nullptr;
    HWND old;
    {
        // The exchange is done under the lock, the messages and mouse grabs after it, because
        // handlers may ask for the capture themselves.
        std::lock_guard<std::mutex> guard(WindowLock());
        old = s_capture;
        s_capture = hWnd;
    }
    // Capturing the same window again sends nothing. Otherwise the old grab is released before the
    // new one is set, and the loser learns the winner from lParam.
    if (old && old != hWnd) {
        if (backend::IsGuiThread())
            backend::GrabMouse(old, false);
        SendMessageA(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    if (w->hasWidget && backend::IsGuiThread())
        backend::GrabMouse(hWnd, true);
    return old;
}

BOOL ReleaseCapture() {
    HWND old;
    {
        std::lock_guard<std::mutex> guard(WindowLock());
        old = s_capture;
        // Cleared before WM_CAPTURECHANGED is sent, so a handler that calls ReleaseCapture in turn
        // finds nothing to release and does not start a loop.
        s_capture = nullptr;
    }
    if (old) {
        if (backend::IsGuiThread())
            backend::GrabMouse(old, false);
        SendMessageA(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::mutex> guard(WindowLock());
    // The capture of a destroyed window is dropped here, the next time someone asks for it.
    if (s_capture && !FindWindowObject(s_capture))
        s_capture = nullptr;
    return s_capture;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    point->x = s_cursorX.load();
    point->y = s_cursorY.load();
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
    // TME_CANCEL is taken out first, so a request and its cancellation pass the same test for
    // exactly TME_LEAVE. This runs before the null check, hence the guard on track.
    const DWORD flags = track ? track->dwFlags & ~DWORD{TME_CANCEL} : 0;
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || flags != TME_LEAVE || !IsWindow(track->hwndTrack)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(winui::LeaveLock());
    if (track->dwFlags & TME_CANCEL)
        winui::LeaveTracked().erase(track->hwndTrack);
    else
        winui::LeaveTracked().insert(track->hwndTrack);
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // Only the stored position changes, and the next mouse event overwrites it.
    s_cursorX = x;
    s_cursorY = y;
    return TRUE;
}

// ---- cursors ----

HCURSOR SetCursor(HCURSOR cursor) {
    if (cursor) {
        // Loaded just to find out whether the handle names a cursor; the picture itself is not
        // used. A null cursor skips the test and is accepted.
        CursorPicture picture;
        if (!GetCursorPicture(cursor, picture))
            return nullptr;
    }
    const HCURSOR old = s_cursor.exchange(cursor);
    if (backend::IsGuiThread()) {
        // The capture window comes first, as it receives the mouse input; otherwise the window the
        // mouse was last over gets the new cursor at once.
        HWND target = GetCapture();
        if (!target)
            target = s_mouseWindow.load();
        if (target && IsWindow(target))
            backend::ApplyCursor(target, cursor);
    }
    return old;
}

HCURSOR GetCursor() {
    return s_cursor.load();
}

int ShowCursor(BOOL show) {
    static std::atomic<int> count{0};
    // Returns the count after the change, so a first call with FALSE gives -1.
    return show ? ++count : --count;
}

// ---- timers ----

UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    std::shared_ptr<ThreadQueue> q;
    if (hWnd) {
        auto w = ResolveWindow(hWnd, "SetTimer");
        if (!w)
            return 0;
        // A window's timers live in its own thread's queue, and only that thread may set them.
        // KillTimer has no such limit.
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        q = w->queue;
    } else {
        q = CurrentQueue();
        if (!q) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
    }
    // An interval of 0 becomes the minimum instead of a timer that is due all the time.
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    {
        std::lock_guard<std::mutex> guard(q->mutex);
        // A timer with the same window and id is replaced, not doubled. Without a window, id 0
        // matches nothing and so asks for a new timer.
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hWnd && t.id == id && (hWnd || id); });
        if (!hWnd && it == q->timers.end()) {
            // A timer without a window gets a fresh id.
            do
                id = q->nextTimerId++;
            // The counter may wrap round, so 0, which means failure, and ids still in use by other
            // windowless timers are passed over.
            while (id == 0 || std::any_of(q->timers.begin(), q->timers.end(),
                                          [&](const Timer& t) { return !t.hwnd && t.id == id; }));
        }
        // The due time counts from now, so setting an existing timer again restarts its interval.
        Timer timer{hWnd, id, elapse, std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse), proc};
        if (it != q->timers.end())
            *it = timer;
        else
            q->timers.push_back(timer);
    }
    // A thread waiting on this queue has to learn of the new due time. This comes after the
    // queue's mutex is released, so the woken thread does not run straight into it.
    Wake(*q);
    // For a window timer with id 0 the answer is 1, since 0 would read as failure. The timer
    // itself is stored under 0, and KillTimer finds it by that id.
    return hWnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> q;
    if (hWnd) {
        auto w = ResolveWindow(hWnd, "KillTimer");
        if (!w)
            return FALSE;
        q = w->queue;
    } else {
        q = CurrentQueue();
    }
    if (!q)
        return FALSE;
    std::lock_guard<std::mutex> guard(q->mutex);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
    if (it == q->timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A WM_TIMER already in the queue is not removed, but TimerProcOf no longer finds a procedure
    // for it.
    q->timers.erase(it);
    return TRUE;
}
