#pragma once
// Observing the window manager, for tests and diagnostics: a hook sees every call of a window procedure
// made by the dispatcher (sent and dispatched messages alike) before the procedure runs, on the thread
// that runs it; a paint hook sees every window DC let go; a sink receives the diagnostic line of every
// refused call.
#include "platform/platform_api.h"
#include "platform/ui/window_types.h"

namespace platform {

struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool sent;      // by SendMessage (or the system, synchronously), not taken from the queue
    DWORD threadId; // the thread that runs the procedure
};

using MessageHook = void (*)(void* context, const MessageRecord& record);
// Installs a hook; the id for RemoveMessageHook, 0 without memory. Hooks may run on any thread.
PLATFORM_API int AddMessageHook(MessageHook hook, void* context);
PLATFORM_API void RemoveMessageHook(int id);

// A window DC let go (ReleaseDC, EndPaint) after the window was presented: one call for each time what was
// drawn through a window's DC went to the screen. Runs on the thread that lets the DC go.
using PaintHook = void (*)(void* context, HWND hwnd);
// Installs a hook; the id for RemovePaintHook, 0 without memory.
PLATFORM_API int AddPaintHook(PaintHook hook, void* context);
PLATFORM_API void RemovePaintHook(int id);

using DiagnosticSink = void (*)(const char* line);
// Installs the sink of diagnostic lines; the previous one. nullptr puts the default (standard error) back.
PLATFORM_API DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

} // namespace platform
