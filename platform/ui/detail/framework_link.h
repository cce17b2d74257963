#pragma once
// The link between windows and the class library's window objects, for the platform's own use. The class
// library names its object before it creates the window; the window takes it, and the class library's
// procedure, before its first message, so that the object hears WM_NCCREATE and WM_CREATE.
#include "platform/ui/window_types.h"

namespace winui::framework {

// The object and procedure for the next window the calling thread creates; the window's own procedure is
// stored in *superProc when it is taken.
void SetPending(void* object, WNDPROC proc, WNDPROC* superProc);
void ClearPending();
// Attaches what is pending, if anything, to the new window.
void AttachPending(HWND hwnd);

// The object attached to a window, or nullptr.
void* ObjectOf(HWND hwnd);
// Attaches (or, with nullptr, detaches) an object to an existing window; false for a bad window.
bool SetObject(HWND hwnd, void* object);

} // namespace winui::framework
