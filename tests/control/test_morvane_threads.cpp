// Worker threads that call a display control, as the viewer's synchronisation and prefetch threads do: each
// call runs on the control's own thread while that thread waits for the workers, so loads and stops never
// race on the control's state, and every event fires on the control's thread.
#include <atomic>

#include "platform/com/olectl.h"
#include "platform/win32/paths.h"
#include "platform/win32/threads.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/BuildPath.h"

namespace morvanetest {
namespace {

using MorvaneThreads = MorvaneCtrlFixture;

struct Work {
    IDispatch* control;
    std::string path;
    std::atomic<int> failures{0};
};

HRESULT Call(IDispatch* control, DISPID id, VARIANT* args, UINT count, VARIANT* result) {
    DISPPARAMS params{args, nullptr, count, 0};
    return control->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

// Loads the file, then stops (clears) the control, over and over.
DWORD WINAPI LoadAndStop(LPVOID context) {
    Work& work = *static_cast<Work*>(context);
    for (int i = 0; i < 15; ++i) {
        VARIANT args[4];
        for (VARIANT& a : args)
            VariantInit(&a);
        // Arguments come last first: frame 0, companion FALSE, draw TRUE, path.
        args[0].vt = VT_BOOL;
        args[0].boolVal = VARIANT_FALSE;
        args[1].vt = VT_I4;
        args[1].lVal = 0;
        args[2].vt = VT_BOOL;
        args[2].boolVal = VARIANT_TRUE;
        args[3].vt = VT_BSTR;
        args[3].bstrVal = com::BstrFromCp1252(work.path.c_str(), work.path.size());
        VARIANT result;
        VariantInit(&result);
        if (FAILED(Call(work.control, 17, args, 4, &result)) || result.iVal > 1)
            ++work.failures;
        VariantClear(&args[3]);
        if (FAILED(Call(work.control, 29, nullptr, 0, nullptr)))
            ++work.failures;
    }
    return 0;
}

TEST_F(MorvaneThreads, WorkersLoadingAndStoppingOneControlRunOnItsThread) {
    MorvaneTestHost host;
    ASSERT_TRUE(host.Create(2));
    host.TakeEvents();
    Work first{host.Dispatch(1),
               winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1")};
    Work second{host.Dispatch(1),
                winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P2/ST1/SE1/IM1")};
    HANDLE workers[2] = {CreateThread(nullptr, 0, LoadAndStop, &first, 0, nullptr),
                         CreateThread(nullptr, 0, LoadAndStop, &second, 0, nullptr)};
    for (int done = 0; done < 2;) {
        DWORD index = 0;
        ASSERT_EQ(CoWaitForMultipleHandles(COWAIT_DEFAULT, 30000, 2 - done, workers + done, &index), S_OK);
        std::swap(workers[done], workers[done + index]);
        CloseHandle(workers[done]);
        ++done;
    }
    EXPECT_EQ(first.failures, 0);
    EXPECT_EQ(second.failures, 0);
    const std::vector<EventRecord> events = host.TakeEvents();
    EXPECT_FALSE(events.empty());
    for (const EventRecord& e : events) {
        EXPECT_EQ(e.thread, GetCurrentThreadId()) << e.text;
        EXPECT_EQ(e.slot, 1) << e.text;
    }
    EXPECT_EQ(host.At(1).IsImageLoaded(), FALSE) << "each worker ends with a stop";
    EXPECT_EQ(host.At(1).GetDcmData(), 0);
}

} // namespace
} // namespace morvanetest
