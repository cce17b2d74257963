// Window manager hot paths: a posted message's way to its procedure, a SendMessage round trip to another
// thread, and a full repaint of a 1024 x 1024 window presented on screen (the budget of cine at 60 frames
// per second is well under 16 ms per frame, window included).
// The processor column counts every thread of the process, the receiving thread too.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/detail/qt_widget.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/winuser.h"
#include "bench/GuiBenchMain.h"

namespace {

// Counts on whichever thread owns the window: the benchmark's own for posted messages, the worker
// for sent ones. Relaxed order is enough, as no other data is published through it.
std::atomic<long> g_handled{0};
// Set by the repaint loop before it invalidates and read by WM_PAINT on the same thread, so it
// needs no atomic.
COLORREF g_fill = RGB(0, 0, 0);

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_USER:
        g_handled.fetch_add(1, std::memory_order_relaxed);
        return static_cast<LRESULT>(wParam) + 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming back.
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

const char* ClassName() {
    // The static's initializer registers the class once, at the first call, even when that call
    // comes from the worker thread.
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = "BenchWindow";
        RegisterClassA(&wc);
        return "BenchWindow";
    }();
    return name;
}

void BM_PostToDispatch(benchmark::State& state) {
    const HWND hwnd = CreateWindowExA(0, ClassName(), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The whole batch is queued before the first message is taken out, so Arg(100) times a
        // queue 100 deep; the peek loop then runs until the queue is empty.
        for (int i = 0; i < batch; ++i)
            PostMessageA(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_PostToDispatch)->Arg(1)->Arg(100)->MeasureProcessCPUTime();

void BM_CrossThreadSendRoundTrip(benchmark::State& state) {
    // A window's messages run on the thread that created it, so the worker makes the window and
    // hands its handle over here.
    std::atomic<HWND> target{nullptr};
    std::thread worker([&] {
        const HWND hwnd =
            CreateWindowExA(0, ClassName(), "", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        target = hwnd;
        MSG msg;
        // Sent messages are delivered inside this wait without being returned by it. WM_QUIT gives
        // 0 and an error -1, and both end the loop.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(hwnd);
    });
    while (!target)
        std::this_thread::yield();
    DWORD threadId = GetWindowThreadProcessId(target, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessageA(target, WM_USER, 1, 0));
    // Ends the worker's loop; the join must follow before target, captured by reference, goes out
    // of scope.
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    worker.join();
}
BENCHMARK(BM_CrossThreadSendRoundTrip)->UseRealTime()->MeasureProcessCPUTime();

void BM_RepaintAndPresent1024(benchmark::State& state) {
    const HWND hwnd = CreateWindowExA(0, ClassName(), "cine", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 1024, nullptr,
                                      nullptr, nullptr, nullptr);
    QWidget* widget = PlatformWidgetOf(hwnd);
    if (!widget) {
        state.SkipWithError("no widget for the window");
        return;
    }
    UpdateWindow(hwnd);
    int frame = 0;
    for (auto _ : state) {
        g_fill = RGB(frame & 0xFF, 0x40, 0x80);
        ++frame;
        // UpdateWindow paints only if something is invalid, so each frame first marks the whole
        // client area.
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd); // WM_PAINT fills the whole surface
        widget->repaint();  // Qt presents it now
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(hwnd);
}
BENCHMARK(BM_RepaintAndPresent1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
