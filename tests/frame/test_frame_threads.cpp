// The study browser's workers call the frame: each call runs on the frame's own thread and returns its
// answer to the worker.
#include <atomic>
#include <thread>

#include "platform/win32/threads.h"
#include "tests/frame/FrameFixture.h"

namespace frametest {
namespace {

// A frame never shown: the desktop library paints on its own thread pool, whose locks the sanitizer
// cannot see.
class MainFrameThreads : public MainFrame {
protected:
    MainFrameThreads() { m_bShown = false; }
};

TEST_F(MainFrameThreads, AWorkersCallsRunOnTheFramesThread) {
    const DWORD frameThread = ::GetCurrentThreadId();
    std::atomic<int> presets{-1};
    std::atomic<bool> done{false};
    m_frame->SetItemLoader([&](HTREEITEM) {});
    std::thread worker([&] {
        presets = gMainFrame->GetPresetCount();
        gMainFrame->ReleaseToolButtons(kMeasureToolGroup, 0);
        gMainFrame->EnableEffect(2);
        done = true;
    });
    EXPECT_TRUE(uitest::PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(presets, 2);
    EXPECT_EQ(m_frame->GetEffectFlag(), 1);
    // The grid heard of the effect on this thread.
    EXPECT_EQ(m_grid.Joined(), "EnableEffects(2)");
    EXPECT_EQ(frameThread, ::GetWindowThreadProcessId(m_frame->m_hWnd, nullptr));
}

} // namespace
} // namespace frametest
