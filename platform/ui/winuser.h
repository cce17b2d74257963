#pragma once
// Windows and their messages. Every window is owned by the thread that created it and has a queue on that
// thread; a window made on the GUI thread is backed by a Qt widget, one made on another thread is a hidden
// window that only takes messages (no widget may be touched off the GUI thread). A stale, closed or forged
// HWND is refused with ERROR_INVALID_WINDOW_HANDLE and a diagnostic line, never dereferenced.
#include "platform/platform_api.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_types.h"

// Window classes. The class name compares ignoring case; a class is private to the process. The default
// procedure of the built-in class names is DefWindowProc. 0 with ERROR_CLASS_ALREADY_EXISTS when the name
// is taken, ERROR_INVALID_PARAMETER without a name or procedure.
PLATFORM_API ATOM RegisterClassA(const WNDCLASSA* wndClass);
// The same with cbSize set to the structure's size (else ERROR_INVALID_PARAMETER). The small icon is not
// kept: no window here shows its class's icon.
PLATFORM_API ATOM RegisterClassExA(const WNDCLASSEXA* wndClass);
PLATFORM_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
PLATFORM_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, LPWNDCLASSA wndClass);
// The class name of a window, truncated to count - 1 characters; the length copied, 0 on failure.
PLATFORM_API int GetClassNameA(HWND hWnd, LPSTR name, int count);

// Creates a window of a registered class. The new window gets, in order: WM_NCCREATE, WM_CREATE (a
// CREATESTRUCT in lParam), WM_SIZE, WM_MOVE, then its parent gets WM_PARENTNOTIFY (WM_CREATE) unless the
// child has WS_EX_NOPARENTNOTIFY; with WS_VISIBLE it is then shown as ShowWindow(SW_SHOW) does. FALSE from
// WM_NCCREATE or -1 from WM_CREATE destroys it again and returns nullptr. A child needs a parent
// (ERROR_TLW_WITH_WSCHILD) owned by the calling thread (ERROR_WINDOW_OF_OTHER_THREAD). CW_USEDEFAULT
// places and sizes a top-level window.
PLATFORM_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                  LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Hides the window, moves focus and capture away, sends WM_DESTROY to it and then to its children (parent
// first), then WM_NCDESTROY to the children and last to itself; its timers are killed and its queued
// messages dropped. Only the owner thread may destroy a window (ERROR_ACCESS_DENIED otherwise).
PLATFORM_API BOOL DestroyWindow(HWND hWnd);
PLATFORM_API BOOL IsWindow(HWND hWnd);
PLATFORM_API BOOL IsChild(HWND parent, HWND hWnd);
// The owning thread's id (and the process id), 0 for a bad window.
PLATFORM_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD processId);

PLATFORM_API HWND GetParent(HWND hWnd);
// The old parent; the window keeps its position in the new parent's client area.
PLATFORM_API HWND SetParent(HWND hWnd, HWND newParent);
PLATFORM_API HWND GetWindow(HWND hWnd, UINT relation);
PLATFORM_API HWND GetTopWindow(HWND hWnd);
// The first child with the id, or nullptr with ERROR_CONTROL_ID_NOT_FOUND.
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
PLATFORM_API HWND GetDlgItem(HWND hDlg, int id);
PLATFORM_API int GetDlgCtrlID(HWND hWnd);
// Top-level windows of this process only, by class and title (either may be null).
PLATFORM_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// The window of this process under a screen point (the deepest visible child).
PLATFORM_API HWND WindowFromPoint(POINT point);
PLATFORM_API HWND ChildWindowFromPoint(HWND parent, POINT point);

PLATFORM_API LONG_PTR GetWindowLongPtrA(HWND hWnd, int index);
// The previous value; a change of GWL_STYLE is told to the window with WM_STYLECHANGED. GWL_STYLE keeps
// WS_CHILD as created and applies WS_VISIBLE and WS_DISABLED as ShowWindow and EnableWindow would only
// through those calls; a positive index addresses the class's extra window bytes. ERROR_INVALID_INDEX for
// anything else.
PLATFORM_API LONG_PTR SetWindowLongPtrA(HWND hWnd, int index, LONG_PTR value);
inline LONG GetWindowLongA(HWND hWnd, int index) {
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, index));
}
inline LONG SetWindowLongA(HWND hWnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, index, value));
}

// Showing: WM_SHOWWINDOW, then WM_SIZE for maximising or restoring. Returns whether it was visible.
PLATFORM_API BOOL ShowWindow(HWND hWnd, int command);
// Visible when it and every ancestor have WS_VISIBLE.
PLATFORM_API BOOL IsWindowVisible(HWND hWnd);
PLATFORM_API BOOL IsIconic(HWND hWnd);
PLATFORM_API BOOL IsZoomed(HWND hWnd);
// WM_ENABLE when the state changes; a disabled window loses the focus. Returns whether it was disabled.
PLATFORM_API BOOL EnableWindow(HWND hWnd, BOOL enable);
PLATFORM_API BOOL IsWindowEnabled(HWND hWnd);

// Position in the parent's client area (screen for top-level windows). A change of position sends
// WM_MOVE (client origin, in the parent's client coordinates), a change of size WM_SIZE (client size).
PLATFORM_API BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
PLATFORM_API BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// A top-level window's menu bar: the menu is kept with the window (not destroyed with it) and handed to
// the class library's frame, which routes its commands; a child refuses one (ERROR_INVALID_PARAMETER).
PLATFORM_API BOOL SetMenu(HWND hWnd, HMENU menu);
PLATFORM_API HMENU GetMenu(HWND hWnd);
PLATFORM_API BOOL DrawMenuBar(HWND hWnd);
// The window's system menu, its own copy made on first use: Restore, Minimize and Maximize as its boxes
// allow, Move, Size with a sizing frame, then Close (SC_ commands). Greying Close (EnableMenuItem with
// SC_CLOSE) makes the close box and Alt+F4 do nothing. revert TRUE drops the copy and returns nullptr.
PLATFORM_API HMENU GetSystemMenu(HWND hWnd, BOOL revert);
// The length must be sizeof(WINDOWPLACEMENT) (else ERROR_INVALID_PARAMETER). The minimised and maximised
// positions read as (-1, -1); setting moves the window to the normal position and shows it as showCmd says.
PLATFORM_API BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* placement);
PLATFORM_API BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* placement);
// Screen coordinates of the whole window.
PLATFORM_API BOOL GetWindowRect(HWND hWnd, LPRECT rect);
// (0, 0, client width, client height): the window less its border and scroll bars. The border lies inside
// the window: WS_BORDER one pixel (not on a top-level window with a caption, which has the desktop's frame
// outside its rectangle), WS_EX_STATICEDGE one, WS_EX_CLIENTEDGE two.
PLATFORM_API BOOL GetClientRect(HWND hWnd, LPRECT rect);
// Grows a client rectangle to the window rectangle of the styles (the border above; a menu bar takes no
// room outside the client area here).
PLATFORM_API BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
inline BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
PLATFORM_API BOOL ClientToScreen(HWND hWnd, LPPOINT point);
PLATFORM_API BOOL ScreenToClient(HWND hWnd, LPPOINT point);
// Maps points from one window's client coordinates to another's (nullptr: the screen). Returns the
// offset, x in the low word and y in the high word; 0 with the last error set for a bad window (0 is
// also the offset of two windows at one place: the last error tells them apart).
PLATFORM_API int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

PLATFORM_API BOOL SetWindowTextA(HWND hWnd, LPCSTR text);
// Copies at most count - 1 characters and a terminator; the number copied.
PLATFORM_API int GetWindowTextA(HWND hWnd, LPSTR text, int count);
PLATFORM_API int GetWindowTextLengthA(HWND hWnd);

// A key message that matches an entry of the table is sent to the window as WM_COMMAND (the command in the
// low word, 1 in the high word, lParam 0) and consumed: nonzero. WM_KEYDOWN and WM_SYSKEYDOWN match the
// virtual-key entries with the shift, control and alt keys held as the message was made; WM_CHAR and
// WM_SYSCHAR the character entries. 0 for anything else, a bad table or a bad window.
PLATFORM_API int TranslateAcceleratorA(HWND hWnd, HACCEL table, LPMSG msg);
// Dialog units to pixels with the base units of the window's font (WM_GETFONT; the system font's without
// one), as a dialog lays out its template. FALSE for a bad window or rectangle.
PLATFORM_API BOOL MapDialogRect(HWND hDlg, LPRECT rect);

// Messages. SendMessage runs the window procedure at once on the owner thread; from another thread it
// queues the call to the owner and waits, serving the messages sent to its own thread meanwhile, so two
// threads sending to each other never deadlock. It returns the procedure's result, or 0 when the window
// or its thread goes away first. HWND_BROADCAST sends to every top-level window of the process.
PLATFORM_API LRESULT SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// As SendMessage on the owner thread; from another thread it queues the call and returns at once.
PLATFORM_API BOOL SendNotifyMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues the message to the window's thread, in order. FALSE with ERROR_NOT_ENOUGH_QUOTA when that queue
// holds 10,000 messages already. nullptr posts to the calling thread.
PLATFORM_API BOOL PostMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message without a window to a thread that has a queue (ERROR_INVALID_THREAD_ID otherwise).
PLATFORM_API BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API void PostQuitMessage(int exitCode);

// The next message of the thread: messages sent from other threads are served first (inside the call),
// then posted and input messages in order, then WM_QUIT once posted, then WM_PAINT for a window with an
// update region, then WM_TIMER. On the GUI thread the wait runs Qt's own event loop. Returns 0 for
// WM_QUIT, -1 for a bad filter window, nonzero otherwise. hWnd and the range filter (0, 0: all) select.
PLATFORM_API BOOL GetMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax);
PLATFORM_API BOOL PeekMessageA(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until the thread has something to retrieve.
PLATFORM_API BOOL WaitMessage();
// Posts WM_CHAR (WM_SYSCHAR) after a key message that produced a character; TRUE for a key message.
PLATFORM_API BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure (or the timer procedure of a WM_TIMER that carries one); a message for a
// window destroyed since it was queued is dropped.
PLATFORM_API LRESULT DispatchMessageA(const MSG* msg);
PLATFORM_API LRESULT CallWindowProcA(WNDPROC proc, HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API LRESULT DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// TRUE while the thread runs a procedure for a message sent by another thread.
PLATFORM_API BOOL InSendMessage();
// The time and screen position of the last message retrieved.
PLATFORM_API LONG GetMessageTime();
PLATFORM_API DWORD GetMessagePos();
// The same name gives the same number, 0xC000 to 0xFFFF, for the whole process (names compare ignoring
// case). 0 with ERROR_INVALID_PARAMETER for an empty name, ERROR_NOT_ENOUGH_MEMORY when all are taken.
PLATFORM_API UINT RegisterWindowMessageA(LPCSTR name);

// Scroll bars of WS_VSCROLL and WS_HSCROLL windows. The position is clamped to [min, max - page + 1];
// user actions on the bar send WM_VSCROLL or WM_HSCROLL and leave the position to the window, as on
// Windows (the thumb follows the mouse while tracking).
PLATFORM_API int SetScrollInfo(HWND hWnd, int bar, LPCSCROLLINFO info, BOOL redraw);
PLATFORM_API BOOL GetScrollInfo(HWND hWnd, int bar, LPSCROLLINFO info);
PLATFORM_API int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw);
PLATFORM_API int GetScrollPos(HWND hWnd, int bar);
PLATFORM_API BOOL SetScrollRange(HWND hWnd, int bar, int minPos, int maxPos, BOOL redraw);
PLATFORM_API BOOL GetScrollRange(HWND hWnd, int bar, LPINT minPos, LPINT maxPos);
PLATFORM_API BOOL ShowScrollBar(HWND hWnd, int bar, BOOL show);

#define RegisterClass RegisterClassA
#define RegisterClassEx RegisterClassExA
#define UnregisterClass UnregisterClassA
#define GetClassInfo GetClassInfoA
#define GetClassName GetClassNameA
#define CreateWindowEx CreateWindowExA
#define CreateWindow CreateWindowA
#define FindWindow FindWindowA
#define GetWindowLongPtr GetWindowLongPtrA
#define SetWindowLongPtr SetWindowLongPtrA
#define GetWindowLong GetWindowLongA
#define SetWindowLong SetWindowLongA
#define SetWindowText SetWindowTextA
#define GetWindowText GetWindowTextA
#define GetWindowTextLength GetWindowTextLengthA
#define SendMessage SendMessageA
#define TranslateAccelerator TranslateAcceleratorA
#define SendNotifyMessage SendNotifyMessageA
#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define CallWindowProc CallWindowProcA
#define DefWindowProc DefWindowProcA
#define RegisterWindowMessage RegisterWindowMessageA
