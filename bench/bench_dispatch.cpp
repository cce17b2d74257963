// A control's dispatch call round trip: through a host's InvokeHelper into the control's table-made
// dispatch map on the same thread, and from another thread carried to the control's own thread (what a
// viewer worker's call costs), beside the bare SendMessage round trip it rides on.
// The processor column counts every thread of the process, the control's owner thread too.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/com/olectl.h"
#include "platform/ui/winuser.h"
#include "platform/win32/threads.h"
#include "bench/GuiBenchMain.h"

namespace {

#define BENCHCTRL_DISPATCH(X)                                                                                \
    X(1, Property, Zoom, VT_R8)                                                                              \
    X(2, Method, Add, VT_I4, VT_I2, VT_I4)                                                                   \
    X(3, Method, Describe, VT_BSTR, VT_BSTR)

class CBenchCtrl : public COleControl {
public:
    double GetZoom() { return m_zoom; }
    void SetZoom(double zoom) { m_zoom = zoom; }
    LONG Add(SHORT a, LONG b) { return a + b; }
    BSTR Describe(LPCSTR text) { return CString(text).AllocSysString(); }
    GALDRIC_DISPATCH_MAP(CBenchCtrl, BENCHCTRL_DISPATCH)

private:
    double m_zoom = 1.0;
};

// The host's wrapper over a bare dispatch pointer (no window needed to call it).
class CBenchWrapper {
public:
    explicit CBenchWrapper(IDispatch* d) : m_d(d) {}
    HRESULT InvokeHelper(DISPID id, WORD flags, VARTYPE vtRet, void* pvRet, const BYTE* info, ...) {
        va_list args;
        va_start(args, info);
        const HRESULT hr = com::InvokeHelperV(m_d, id, flags, vtRet, pvRet, info, args);
        va_end(args);
        return hr;
    }
    GALDRIC_DISPATCH_WRAPPER(BENCHCTRL_DISPATCH)

private:
    IDispatch* m_d;
};

void BM_DispatchSameThread(benchmark::State& state) {
    auto* control = new CBenchCtrl;
    CBenchWrapper w(control);
    LONG i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Add(SHORT(1), i++));
    state.SetItemsProcessed(state.iterations());
    control->Release();
}
BENCHMARK(BM_DispatchSameThread)->MeasureProcessCPUTime();

void BM_DispatchStringSameThread(benchmark::State& state) {
    auto* control = new CBenchCtrl;
    CBenchWrapper w(control);
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Describe("Coronaire gauche"));
    state.SetItemsProcessed(state.iterations());
    control->Release();
}
BENCHMARK(BM_DispatchStringSameThread)->MeasureProcessCPUTime();

void BM_DispatchCrossThread(benchmark::State& state) {
    std::atomic<CBenchCtrl*> made{nullptr};
    std::atomic<DWORD> ownerId{0};
    std::thread owner([&] {
        ownerId = GetCurrentThreadId();
        made = new CBenchCtrl; // owned by this thread, which serves its calls
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    });
    while (!made)
        std::this_thread::yield();
    CBenchWrapper w(made.load());
    LONG i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(w.Add(SHORT(1), i++));
    state.SetItemsProcessed(state.iterations());
    made.load()->Release(); // the last release runs on the owner thread too
    PostThreadMessageA(ownerId, WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_DispatchCrossThread)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
