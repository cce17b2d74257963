#pragma once
// Keyboard and mouse: focus, capture, key state, cursors and timers. Input reaches a window as queued
// messages (mouse messages in client coordinates with MK_ flags, WM_MOUSEWHEEL in screen coordinates,
// key messages with VK_ codes), taken from Qt's input events on the GUI thread.
#include "platform/platform_api.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_types.h"

// Virtual keys. Digits and letters are their ASCII capitals ('0'..'9', 'A'..'Z').
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
// A key that only types a character.
#define VK_PACKET 0xE7

// Key state as of the last message the thread retrieved: the high bit while down, the low bit toggled
// by every press. 0 for an unknown key.
PLATFORM_API SHORT GetKeyState(int virtualKey);
// Key state now: the high bit while down.
PLATFORM_API SHORT GetAsyncKeyState(int virtualKey);

// Focus belongs to one window of the thread. WM_KILLFOCUS (wParam: the window getting it) goes to the old
// window first, then WM_SETFOCUS (wParam: the window losing it) to the new one. Returns the old focus;
// nullptr with the last error for a bad or disabled window or one of another thread.
PLATFORM_API HWND SetFocus(HWND hWnd);
PLATFORM_API HWND GetFocus();
PLATFORM_API HWND GetActiveWindow();
PLATFORM_API HWND SetActiveWindow(HWND hWnd);
PLATFORM_API BOOL SetForegroundWindow(HWND hWnd);
PLATFORM_API HWND GetForegroundWindow();

// Mouse capture: every mouse message goes to the capturing window, in its client coordinates, until
// released. The window losing it gets WM_CAPTURECHANGED (lParam: the window taking it, or nullptr).
PLATFORM_API HWND SetCapture(HWND hWnd);
PLATFORM_API BOOL ReleaseCapture();
PLATFORM_API HWND GetCapture();

// Asks for one WM_MOUSELEAVE when the mouse leaves the window (TME_LEAVE), or withdraws the request
// (TME_LEAVE | TME_CANCEL). FALSE with the last error for a bad window or other flags.
#define TME_LEAVE 0x00000002
#define TME_CANCEL 0x80000000
typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
PLATFORM_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);

// The cursor's screen position as the last mouse message saw it.
PLATFORM_API BOOL GetCursorPos(LPPOINT point);
PLATFORM_API BOOL SetCursorPos(int x, int y);

// The cursor shown over the window that has the mouse from now on (a cursor of LoadCursor); the previous
// one. nullptr hides it; a bad handle gives nullptr with ERROR_INVALID_CURSOR_HANDLE.
PLATFORM_API HCURSOR SetCursor(HCURSOR cursor);
PLATFORM_API HCURSOR GetCursor();
PLATFORM_API int ShowCursor(BOOL show);

// Timers run on the thread that owns the window (or, with no window, on the calling thread). A timer is
// due every elapse milliseconds (at least USER_TIMER_MINIMUM); WM_TIMER comes after every other message,
// and once however late it is. With a procedure, DispatchMessage calls it instead of the window's
// procedure. Setting an existing (window, id) restarts it. Returns the id (a new one without a window); 0
// with the last error for a window of another thread.
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF
PLATFORM_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
PLATFORM_API BOOL KillTimer(HWND hWnd, UINT_PTR id);

