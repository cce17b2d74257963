// Controls are apartment-threaded: calls made on a worker run on the control's own thread, while the
// control's thread waits for that worker in CoWaitForMultipleHandles.
#include <atomic>
#include <thread>

#include "platform/win32/sync.h"
#include "platform/win32/threads.h"
#include "tests/platform/com/com_test_support.h"

namespace comtest {
namespace {

using Apartment = ComTest;

// Shared by the test thread and one worker, which gets it through the thread parameter. It lives
// on the test's stack, so the worker must have finished before the test body returns. The count
// has to fit a SHORT, because the loop index is cast to one.
struct WorkerCalls {
    CTestCtrlWrapper* control;
    int count;
    std::atomic<int> rightThread{0};
    std::atomic<int> rightSums{0};
};

DWORD WINAPI CallControl(LPVOID parameter) {
    auto* w = static_cast<WorkerCalls*>(parameter);
    for (int i = 0; i < w->count; ++i) {
        // The sum differs on each pass, from 1000 for i = 0 to 1049 for i = 49, so a result left
        // over from an earlier call is not counted as right.
        if (w->control->Add(static_cast<SHORT>(i), LONG(1000)) == i + 1000)
            ++w->rightSums;
        // The event the call fires reaches the sink on the control's thread too.
        w->control->SetAddress(static_cast<LONGLONG>(0x1'0000'0000LL + i));
    }
    w->control->SetCaption("from the worker");
    return 0;
}

TEST_F(Apartment, AWorkerCallingAControlCompletesWhileItsThreadWaitsForTheWorker) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(0, 0, 50, 50), &host, 1));
    Recorder recorder(a.GetControlUnknown());
    const DWORD self = GetCurrentThreadId();
    std::atomic<int> onOwner{0};
    // The handler compares the thread it runs on with the test's own, so the total reaches 50 only
    // if each SetAddress from the worker raised its event here.
    recorder.sink->On<Events::AddressSeen>([&](LONGLONG) {
        if (GetCurrentThreadId() == self)
            ++onOwner;
    });

    WorkerCalls calls{&a, 50};
    HANDLE worker = CreateThread(nullptr, 0, CallControl, &calls, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    // Starts at a value the wait cannot return for a single handle, so the later check for 0 shows
    // that the wait wrote it.
    DWORD index = 99;
    // This wait has to serve the worker's calls while it blocks. A plain blocking wait would leave
    // each thread waiting for the other. The ten-second limit turns such a deadlock into a test
    // failure.
    ASSERT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 10000, 1, &worker, &index), S_OK);
    EXPECT_EQ(index, 0u);
    CloseHandle(worker);
    EXPECT_EQ(calls.rightSums.load(), 50);
    EXPECT_EQ(onOwner.load(), 50);
    EXPECT_STREQ(a.GetCaption(), "from the worker");

    // The call ran on the control's thread, whoever made it.
    struct Probe {
        CTestCtrlWrapper* control;
        LONG seen = 0;
    } probe{&a};
    // The lambda captures nothing so that it converts to a plain thread function; the control and
    // the answer travel through the Probe pointer instead.
    HANDLE asker = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* probe = static_cast<Probe*>(p);
            probe->seen = probe->control->ThreadId();
            return 0;
        },
        &probe, 0, nullptr);
    ASSERT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 10000, 1, &asker, &index), S_OK);
    CloseHandle(asker);
    EXPECT_EQ(static_cast<DWORD>(probe.seen), self);
    a.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(Apartment, TheLastReleaseOnAWorkerDestroysTheControlOnItsOwnThread) {
    CWnd host;
    ASSERT_TRUE(MakeHost(host));
    CTestCtrlWrapper a;
    ASSERT_TRUE(a.CreateControl(TESTCTRL_PROGID, "", WS_VISIBLE, CRect(0, 0, 50, 50), &host, 1));
    IUnknown* kept = a.GetControlUnknown();
    // Taken before the window is destroyed, so the object outlives its host and the pointer stays
    // valid for the worker.
    kept->AddRef();
    a.DestroyWindow(); // the host lets go; the worker's reference is the last
    EXPECT_EQ(COleControl::LiveObjects(), 1);
    HANDLE worker = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD { return static_cast<IUnknown*>(p)->Release(); }, kept, 0, nullptr);
    DWORD index = 0;
    // The live count is read only after this wait, by which time the worker's Release has
    // returned.
    ASSERT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 10000, 1, &worker, &index), S_OK);
    CloseHandle(worker);
    EXPECT_EQ(COleControl::LiveObjects(), 0);
    host.DestroyWindow();
}

TEST_F(Apartment, ACallToAControlWhoseThreadEndedFailsWithoutRunning) {
    LogCapture log;
    IDispatch* orphan = nullptr;
    std::thread owner([&] {
        CLSID clsid;
        if (SUCCEEDED(com::ClassIdFromName(TESTCTRL_PROGID, clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             reinterpret_cast<void**>(&orphan));
    });
    // Joining ends the thread that created the control and makes its write to orphan visible here.
    owner.join();
    ASSERT_NE(orphan, nullptr);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(orphan->Invoke(5, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              RPC_E_DISCONNECTED);
    // VariantInit set VT_EMPTY, so an unchanged type shows that the failed call delivered no
    // value.
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_TRUE(LogCapture::Contains("thread of the control is gone"));
    // The reference must still be given back after the owner has ended, and doing so must bring
    // the live count to zero.
    orphan->Release();
    EXPECT_EQ(COleControl::LiveObjects(), 0);
}

TEST_F(Apartment, TheWaitTimesOutAndRefusesWhatItCannotDo) {
    // Manual reset and initially unsignalled, so the first wait can only time out.
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD index = 7;
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 20, 1, &never, &index), RPC_S_CALLPENDING);
    EXPECT_EQ(index, 7u);
    // With the event still unsignalled, E_INVALIDARG instead of the pending code tells a refused
    // request from a timeout.
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_WAITALL, 20, 1, &never, &index), E_INVALIDARG);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 20, 0, &never, &index), E_INVALIDARG);
    SetEvent(never);
    EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 20, 1, &never, &index), S_OK);
    EXPECT_EQ(index, 0u);
    CloseHandle(never);
}

} // namespace
} // namespace comtest
