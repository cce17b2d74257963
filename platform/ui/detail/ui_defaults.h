#pragma once
// The parts of the default window procedure and of message retrieval that live with their area, for the
// platform's own use.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/detail/ui_state.h"

namespace winui {

// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH on the window's stored text.
LRESULT DefaultText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window manager (a person) moved or resized a top-level window: WM_MOVE and WM_SIZE follow.
void TopLevelMovedByUser(HWND hwnd, const RECT& rect);

namespace painting {
// Fills the update area with the class's background brush; nonzero when it erased.
LRESULT DefaultErase(HWND hwnd, HDC hdc);
// A default brush and colours of a control of the kind.
LRESULT DefaultCtlColor(UINT msg, HDC hdc);
// The brush of a system colour index (a class background of COLOR_* + 1).
HBRUSH SystemColorBrush(int index);
} // namespace painting

namespace input {
// Updates the thread's key state from a message it retrieved.
void NoteRetrieved(ThreadQueue& queue, const MSG& msg);
// Whether the Alt key now released was pressed alone (no other key since it went down), which selects the
// menu bar; answers once per press.
bool TakeAltAlone();
LRESULT DefaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);
// The procedure of a live timer of the calling thread, if lParam is it; nullptr otherwise.
TIMERPROC TimerProcOf(HWND hwnd, UINT_PTR id, LPARAM lParam);

// Input from Qt, on the GUI thread. Mouse positions are in the client coordinates of the window whose
// widget saw the event; messages go to the capture window when there is one.
enum class MouseAction { Move, Press, Release, DoubleClick };
// button: 0 left, 1 right, 2 middle (ignored for moves). keys: the MK_ flags after the event.
void MouseInput(HWND hwnd, MouseAction action, int button, POINT client, WPARAM keys);
// delta in WHEEL_DELTA units (120 a notch); goes to the focus window, else to the one under the mouse.
void WheelInput(HWND hwnd, POINT client, int delta, WPARAM keys);
// A key went down or up: WM_KEYDOWN/WM_KEYUP (WM_SYSKEY* with Alt or F10) to the focus window, else to
// hwnd; chars: what it typed, Windows-1252.
void KeyInput(HWND hwnd, bool down, int virtualKey, bool repeat, bool alt, const std::string& chars);
// A key went down or up in a window of the thread that is not one of ours (a Qt dialog): the key state
// follows, as Windows' follows every key message of the thread, and no message is posted.
void KeyElsewhere(int virtualKey, bool down);
// Files dropped on a window that accepts them: WM_DROPFILES is posted with a new HDROP.
void DropFiles(HWND hwnd, POINT client, std::vector<std::string> files);
// The window the mouse is over changed (or nullptr when it left every window).
void MouseOver(HWND hwnd);
// The mouse left the window: a leave it asked for is posted.
void MouseLeft(HWND hwnd);
} // namespace input

namespace scroll {
// The state of a window's bar, for the backend; false when it has none.
bool StateOf(HWND hwnd, int bar, ScrollState& state);
// A person acted on a window's bar: WM_VSCROLL or WM_HSCROLL goes to the window (code SB_*, the thumb's
// position while tracking).
void UserAction(HWND hwnd, int bar, int code, int trackPos);
} // namespace scroll

} // namespace winui
