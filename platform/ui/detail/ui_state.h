#pragma once
// The window manager's state, for the platform's own use: window objects behind HWNDs, window classes and
// the message queue of each thread.
//
// Locks, always taken in this order and never held while a window procedure or Qt runs:
//   WindowLock()   every window object's mutable fields, the class table and the focus and capture state;
//   queue mutex    one thread's queues, timers and paint list.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/detail/region.h"
#include "platform/gdi/detail/surface.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/winuser.h"

namespace winui {

class ThreadQueue;
namespace controls {
struct ControlClass;
}

struct WindowClass {
    WNDCLASSA info{};
    std::string name; // as registered
    std::string key;  // lower case
    std::string menuName;
    const controls::ControlClass* control = nullptr; // a built-in control class
};

// Registers a built-in control class (at load time); false when the name is taken.
bool RegisterControlClass(const controls::ControlClass& control);

struct ScrollState {
    bool present = false; // the style asked for the bar
    bool shown = false;
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

struct WindowObject {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<const WindowClass> cls;
    std::atomic<bool> hasWidget{false}; // made on the GUI thread, backed by a Qt widget

    // Under WindowLock().
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // top of the z-order first
    RECT rect{};                // in the parent's client area, the screen for top-level windows
    std::string text;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    HGDIOBJ font = nullptr;
    HMENU menu = nullptr; // a top-level window's menu bar (SetMenu)
    HMENU systemMenu = nullptr; // its own copy of the system menu (GetSystemMenu), destroyed with it
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;      // DestroyWindow has begun
    void* framework = nullptr;    // the class library's object attached to the window
    wingdi::Region update;        // client coordinates
    bool erase = false;           // WM_ERASEBKGND due before the next paint
    // What paints left undone because visible children covered it (client coordinates): due again when a
    // child moves, shrinks, hides or goes.
    wingdi::Region unpaintedUnderChildren;
    bool internalPaint = false;   // WM_PAINT due even with an empty region
    std::shared_ptr<wingdi::Surface> surface;
    ScrollState vscroll;
    ScrollState hscroll;

    // The client rectangle in window coordinates (the window less its border and scroll bars). Lock held.
    RECT ClientInWindow() const;
    int ClientWidth() const;
    int ClientHeight() const;
    bool UpdatePending() const { return !update.Empty() || internalPaint; }
    // A top-level window (no WS_CHILD). Takes the lock.
    bool TopLevel() const;
};

std::mutex& WindowLock();

// The window behind a handle, or nullptr with ERROR_INVALID_WINDOW_HANDLE set and a diagnostic line
// naming the caller. A window being destroyed still resolves until its WM_NCDESTROY is over.
std::shared_ptr<WindowObject> ResolveWindow(HWND hwnd, const char* caller);
// As above without error or diagnostic (for optional handles and internal look-ups).
std::shared_ptr<WindowObject> FindWindowObject(HWND hwnd);
// Whether the Close item of the window's system menu is enabled (no copy made yet: enabled).
bool CloseAllowed(HWND hwnd);

// The part of a window's client area its visible children cover (client coordinates). Lock held.
wingdi::Region ChildrenCover(const WindowObject& w);
// A visible child of a window leaves `was` (its rectangle in the parent's client area) for `now` (nullptr: it
// hides or goes): what the parent left unpainted under it there is due again. Lock held. Returns the parent
// when it now has a paint due, for PaintUncovered once the lock is released.
std::shared_ptr<WindowObject> UncoverInParent(const WindowObject& child, const RECT& was, const RECT* now);
// Tells the parent UncoverInParent returned (nullptr: none) that it has a paint due. Lock not held.
void PaintUncovered(const std::shared_ptr<WindowObject>& parent);

// Every live window, for searches (a snapshot).
std::vector<std::shared_ptr<WindowObject>> AllWindows();
// Makes and removes the handle.
HWND InsertWindow(const std::shared_ptr<WindowObject>& window, DWORD& error);
void RemoveWindow(HWND hwnd);

// The width of a vertical scroll bar and the height of a horizontal one.
constexpr int kScrollBarSize = 17;
// The width of the border the window manager draws round a window's client area, inside its rectangle:
// WS_BORDER one pixel (a top-level window with a caption has Qt's frame outside its rectangle instead),
// WS_EX_STATICEDGE one, WS_EX_CLIENTEDGE two.
int BorderWidth(DWORD style, DWORD exStyle);

// A message sent from one thread to a window of another, waiting to be served.
struct SentCall {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::shared_ptr<ThreadQueue> replyTo; // nullptr: no one waits (SendNotifyMessage)
    // Under replyTo's mutex.
    LRESULT result = 0;
    bool done = false;
};

struct QueuedMessage {
    MSG msg{};
    std::string chars; // what a key press typed, Windows-1252, for TranslateMessage
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    std::chrono::steady_clock::time_point due;
    TIMERPROC proc = nullptr;
};

// The largest number of messages a queue holds, as on Windows.
constexpr std::size_t kPostQuota = 10000;

class ThreadQueue {
public:
    ThreadQueue(DWORD threadId, bool gui) : m_threadId(threadId), m_gui(gui) {}
    DWORD ThreadId() const { return m_threadId; }
    // The thread runs the Qt application (it may start it after its queue was made).
    bool Gui() const { return m_gui.load(std::memory_order_acquire); }
    void MarkGui() { m_gui.store(true, std::memory_order_release); }

    std::mutex mutex;
    std::condition_variable cv;
    // Under mutex.
    std::deque<QueuedMessage> posted;
    std::deque<std::shared_ptr<SentCall>> sent;
    std::vector<Timer> timers;
    std::vector<HWND> paintWindows; // windows that may want WM_PAINT
    std::vector<HWND> windows;      // windows the thread owns
    bool paintNoted = false; // a window may want WM_PAINT since the last look
    bool quit = false;
    int quitCode = 0;
    bool alive = true;
    UINT_PTR nextTimerId = 1;

    std::atomic<bool> wakePending{false}; // the GUI thread has a wake event in Qt's queue
    // An auto-reset event set whenever a call is sent to this thread, made by a wait that serves sent
    // calls while it waits for kernel objects (closed when the thread ends).
    std::atomic<HANDLE> sentSignal{nullptr};

    // The owner thread's own fields, never touched by another thread.
    int inSendDepth = 0;        // serving a message sent by another thread
    bool waitingInLoop = false; // GetMessage/WaitMessage waits in Qt's loop with no procedure above it
    MSG lastMessage{};
    BYTE keyState[256] = {};
    std::string lastKeyChars;   // the characters of the last key message retrieved
    MSG lastKeyMessage{};
    bool altAlone = false;      // Alt went down and no other key since
    HWND focus = nullptr;
    HWND active = nullptr;

private:
    const DWORD m_threadId;
    std::atomic<bool> m_gui;
};

// The calling thread's queue, made on first use; nullptr only without memory.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a thread that has one, or nullptr.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
// Wakes the queue's thread wherever it waits: a condition, or Qt's event loop on the GUI thread.
void Wake(ThreadQueue& queue);
// Adds a message to the end of the queue; false with ERROR_NOT_ENOUGH_QUOTA or for a dead thread.
bool Enqueue(ThreadQueue& queue, QueuedMessage message, bool front = false);
// Marks a window of the queue's thread as wanting WM_PAINT and wakes it.
void NotePaint(ThreadQueue& queue, HWND hwnd);
// Drops the window's queued messages and timers (it is being destroyed).
void ForgetWindow(ThreadQueue& queue, HWND hwnd);

// Calls the window's procedure through the message hooks; 0 for a bad window. sent: the call came by
// SendMessage rather than from the queue.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool sent);
// Calls the procedure of a window the caller's thread owns, sending from another thread as SendMessage does.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Serves the messages other threads have sent to the calling thread (out of every lock).
void ServeSentMessages(ThreadQueue& queue);
// Dispatches what is queued on the GUI thread when a loop other than ours runs (a Qt dialog's, or
// QApplication::exec): at most a batch, then Qt's own events get their turn.
void DispatchForForeignLoop();
// The earliest timer due of the queue, if any.
bool NextTimerDue(ThreadQueue& queue, std::chrono::steady_clock::time_point& due);

// A diagnostic line for a refused call (to the installed sink, standard error by default).
void Diagnose(const char* caller, const char* what, const void* handle);
// One line to the diagnostic sink (standard error by default).
void DiagnosticLine(const char* line);

// Marks the whole client area as needing paint (with erase).
void InvalidateWhole(WindowObject& window);

// Runs a window procedure for a message arriving from Qt (input, scroll bars), keeping loop state sane.
LRESULT SendFromBackend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace winui
