/*
 * Routes the messages of the test windows through TestProc, which looks in one shared table for a
 * handler and otherwise takes the default. UiTest registers the class and empties the table before
 * a test makes windows. At the end it destroys the kept windows while their handlers are still
 * plugged in, pumps the queue and only then empties the table again.
 */
#pragma once
// Windows for the window manager's tests: one class whose procedure runs the handlers a test plugs in per
// window and message, and falls back to DefWindowProc.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/input.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/winuser.h"
#include "platform/win32/errors.h"
#include "tests/support/ui_test_support.h"

namespace uitest {

// Put in as the last error before a call, so that a code left untouched can be told from one that
// was set.
constexpr DWORD kSentinel = 0xDEADBEEF;
constexpr const char* kTestClass = "UiTestWindow";

using Handler = std::function<LRESULT(HWND, WPARAM, LPARAM)>;

class Handlers {
public:
    static Handlers& Get() {
        static Handlers handlers;
        return handlers;
    }
    // hwnd nullptr: every window of the class (for the messages of creation).
    void On(HWND hwnd, UINT msg, Handler handler) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_handlers[{hwnd, msg}] = std::move(handler);
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_handlers.clear();
    }
    // A handler for the exact window wins over one for the whole class. It is copied out under the
    // lock and called after its release, so a handler may itself call On or Clear.
    bool Find(HWND hwnd, UINT msg, Handler& out) {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_handlers.find({hwnd, msg});
        if (it == m_handlers.end())
            it = m_handlers.find({nullptr, msg});
        if (it == m_handlers.end())
            return false;
        out = it->second;
        return true;
    }

private:
    std::mutex m_lock;
    std::map<std::pair<HWND, UINT>, Handler> m_handlers;
};

inline LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Handler handler;
    if (Handlers::Get().Find(hwnd, msg, handler))
        return handler(hwnd, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline void RegisterTestClass() {
    // A static initialiser runs once per process; registering the name a second time would fail.
    // The result is kept, so a failure also stops the later tests.
    static bool done = [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = TestProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kTestClass;
        return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(done);
}

inline HWND MakeTop(int x, int y, int w, int h, DWORD style = WS_OVERLAPPED, const char* title = "top") {
    return CreateWindowExA(0, kTestClass, title, style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

// For a child, the menu parameter carries the control id.
inline HWND MakeChild(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE) {
    return CreateWindowExA(0, kTestClass, "", style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Every test starts with no handlers and destroys what it made.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestClass();
        Handlers::Get().Clear();
    }
    void TearDown() override {
        // Tests may have destroyed a window themselves or kept a null handle; both are passed
        // over.
        for (HWND hwnd : m_windows)
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
        PumpPending();
        Handlers::Get().Clear();
    }
    HWND Keep(HWND hwnd) {
        m_windows.push_back(hwnd);
        return hwnd;
    }

    std::vector<HWND> m_windows;
};

} // namespace uitest
