#pragma once
// What the window manager asks of Qt, for the platform's own use. Every call but IsGuiThread, WakeGui and
// RequestPresent must come from the GUI thread; a window without a widget is ignored. No Qt type crosses
// this interface, so the rest of the window manager never includes Qt.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/detail/ui_state.h"

namespace winui::backend {

// True on the thread that runs the Qt application (starting it when the caller is the main thread and
// none runs).
bool EnsureGui();
// True when the calling thread runs the Qt application (never starts one).
bool IsGuiThread();

// The widget of a new window: a child of the parent's widget, or a top-level widget. Lock not held.
bool CreateWidget(HWND hwnd, HWND parent, const RECT& rect, DWORD style, DWORD exStyle, const std::string& title);
void DestroyWidget(HWND hwnd);
void SetParentWidget(HWND hwnd, HWND parent, const RECT& rect);
void SetGeometry(HWND hwnd, const RECT& rect);
void SetVisible(HWND hwnd, bool visible, bool maximized, bool minimized);
void SetEnabled(HWND hwnd, bool enabled);
void SetTitle(HWND hwnd, const std::string& title);
void RaiseWidget(HWND hwnd, bool top);
// Lays the scroll bars out and shows their state.
void SyncScrollBars(HWND hwnd);
void SetKeyboardFocus(HWND hwnd);
// Asks the window system to make the top-level window the one the keyboard types into.
void ActivateWidget(HWND hwnd);
void GrabMouse(HWND hwnd, bool grab);
void ApplyCursor(HWND hwnd, HCURSOR cursor);
void SetAcceptDrops(HWND hwnd, bool accept);
// Runs a drag of the blocks (CLIPFORMAT, bytes) with the mouse; the DROPEFFECT of its end.
DWORD DragBlocks(const std::vector<std::pair<WORD, std::string>>& blocks, DWORD allowed);

// Shows the retained surface again (a rectangle of it, or all of it for nullptr), now or soon.
void Present(HWND hwnd, const RECT* rect);
// From any thread: presents the window on the GUI thread soon.
void RequestPresent(HWND hwnd);
// Paints what Qt has been asked to present now (tests and UpdateWindow's callers want the pixels).
void PresentNow(HWND hwnd);

// From any thread: the GUI thread's event loop wakes and dispatches or returns to its waiting loop.
void WakeGui();
// The GUI thread's wait for the next timer.
void ArmTimer(std::chrono::steady_clock::time_point due);
// One pass of Qt's event loop, waiting for events when asked (GUI thread).
void ProcessEvents(bool wait);

} // namespace winui::backend
