// Apartments: calls carried to a control's own thread, and the wait that serves them.
#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/com/olectl.h"
#include "platform/ui/detail/ui_state.h"
#include "platform/win32/errors.h"

namespace com {

namespace {

constexpr const char* kApartmentClass = "GaldricApartment";
constexpr UINT kRunCall = WM_USER + 1;

struct CarriedCall {
    void (*fn)(void*);
    void* context;
};

// Runs a carried call on the thread that owns the window. The 1 tells RunInApartment that fn has
// run, since a failed send gives 0.
LRESULT CALLBACK ApartmentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRunCall) {
        const auto* call = reinterpret_cast<const CarriedCall*>(lParam);
        call->fn(call->context);
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool RegisterApartmentClass() {
    // Runs once for the process, and a failure is remembered too. A class that exists already
    // counts as registered.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ApartmentProc;
        wc.lpszClassName = kApartmentClass;
        return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

thread_local HWND t_apartment = nullptr;

} // namespace

HWND ApartmentWindow() {
    if (t_apartment && IsWindow(t_apartment))
        return t_apartment;
    if (!RegisterApartmentClass())
        return nullptr;
    // A message-only window: it never shows, and the thread's end destroys it.
    t_apartment =
        CreateWindowExA(0, kApartmentClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return t_apartment;
}

BOOL RunInApartment(HWND apartment, void (*fn)(void* context), void* context) {
    // The call can live on this stack because SendMessageA returns only after the window's thread
    // has handled it. The caller's last error is put back afterwards, so neither fn nor the send
    // changes it.
    CarriedCall call{fn, context};
    const DWORD error = GetLastError();
    const LRESULT ran = SendMessageA(apartment, kRunCall, 0, reinterpret_cast<LPARAM>(&call));
    SetLastError(error);
    return ran == 1;
}

} // namespace com

HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, const HANDLE* pHandles,
                                 LPDWORD lpdwindex) {
    if (!lpdwindex)
        return E_INVALIDARG;
    // One of the MAXIMUM_WAIT_OBJECTS places is kept for the queue's signal, so a full array is
    // refused. Waiting for all is refused because the signal would then have to fire as well.
    if ((dwFlags & COWAIT_WAITALL) || cHandles == 0 || cHandles >= MAXIMUM_WAIT_OBJECTS || !pHandles)
        return E_INVALIDARG;
    std::shared_ptr<winui::ThreadQueue> queue = winui::CurrentQueue();
    if (!queue)
        return E_OUTOFMEMORY;
    HANDLE signal = queue->sentSignal.load(std::memory_order_acquire);
    if (!signal) {
        // An auto-reset event, made at the first wait that needs it and left in the queue for
        // later ones.
        signal = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!signal)
            return E_OUTOFMEMORY;
        queue->sentSignal.store(signal, std::memory_order_release);
    }
    std::vector<HANDLE> handles(pHandles, pHandles + cHandles);
    handles.push_back(signal);
    using Clock = std::chrono::steady_clock;
    // Fixed once, so served calls don't lengthen the wait: with a timeout of 500 ms and a signal
    // after 200 ms, the next round waits about 300 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(dwTimeout == INFINITE ? 0 : dwTimeout);
    for (;;) {
        // Calls sent before the signal existed, or while the last ones were served, are served here.
        winui::ServeSentMessages(*queue);
        DWORD wait = INFINITE;
        if (dwTimeout != INFINITE) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<DWORD>(std::max<long long>(0, left.count()));
        }
        const DWORD result =
            WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, wait);
        if (result == WAIT_TIMEOUT)
            return RPC_S_CALLPENDING;
        // Error 6, for example, becomes 0x80070006, which is E_HANDLE.
        if (result == WAIT_FAILED)
            return static_cast<HRESULT>(0x80070000u | (GetLastError() & 0xFFFF));
        // An abandoned mutex counts as signalled: WAIT_ABANDONED_0 + 2 gives index 2. Timeout and
        // failure are tested before this, because their larger codes would be taken for an index.
        // Index cHandles is the signal and starts another round.
        const DWORD index = result >= WAIT_ABANDONED_0 ? result - WAIT_ABANDONED_0 : result - WAIT_OBJECT_0;
        if (index < cHandles) {
            *lpdwindex = index;
            return S_OK;
        }
    }
}
