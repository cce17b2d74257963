// The display thread against the control's thread, on the real clock: a load or a clear right after a
// stop, or a destruction during playback, never leaves the thread reading a dataset that is gone.
#include <atomic>
#include <chrono>
#include <thread>

#include "pixels/CMultiFrameLoader.h"
#include "tests/control/PlayFixture.h"

namespace playtest {
namespace {

using MorvanePlayThreads = PlayFixture;

bool FramesTold(std::size_t count, const std::function<std::size_t()>& told) {
    return PumpUntil([&] { return told() >= count; });
}

TEST_F(MorvanePlayThreads, ALoadOrAClearRightAfterPlaybackWaitsForTheThread) {
    const std::string run = PutRun("run.dcm", 5);
    auto told = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    };
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
        m_ctrl->SetXASpeed(1);
        TakeEvents();
        ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
        ASSERT_TRUE(FramesTold(2, told));
        if (i % 2) {
            // The host's stop, then at once the next image.
            m_ctrl->StopPlayImageMultiframe();
            EXPECT_EQ(m_ctrl->BuildBitmapFromFile(run.c_str(), TRUE, 0, FALSE), 0);
        } else {
            // A load during playback stops it first; then a clear.
            EXPECT_EQ(m_ctrl->BuildBitmapFromFile(run.c_str(), TRUE, 0, FALSE), 0);
            EXPECT_FALSE(m_ctrl->IsPlaying());
            ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
            m_ctrl->ClearBitmap();
        }
        EXPECT_FALSE(m_ctrl->IsPlaying());
        EXPECT_EQ(m_ctrl->IsPlayMFrameActive(), FALSE);
        PumpPending();
    }
}

TEST_F(MorvanePlayThreads, AControlDestroyedWhilePlayingStopsItsThreadFirst) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
    m_ctrl->SetXASpeed(1);
    TakeEvents();
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    ASSERT_TRUE(FramesTold(2, [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    }));
    m_sink->Disconnect();
    m_ctrl->DestroyControlWindow();
    EXPECT_FALSE(m_ctrl->IsPlaying());
    m_ctrl->Release();
    m_ctrl = nullptr;
    PumpPending();
}

// The host zooms, pans and fits while a run plays: the display thread paints the frame and its border from
// the image rectangle under the engine's lock, and every step that moves it takes the lock too (the
// ThreadSanitizer build checks).
TEST_F(MorvanePlayThreads, ZoomPanAndFitFromTheHostDuringPlayback) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
    m_ctrl->SetXASpeed(1);
    TakeEvents();
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    const auto told = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    };
    ASSERT_TRUE(FramesTold(2, told));
    for (int i = 0; i < 20; ++i) {
        const std::size_t before = told();
        EXPECT_EQ(m_ctrl->ZoomImage(1, 1), 1);
        EXPECT_EQ(m_ctrl->MovImage(3, -2, 1), 1);
        EXPECT_EQ(m_ctrl->ZoomImageSlider(static_cast<SHORT>(i % 3), 1), 1);
        EXPECT_EQ(m_ctrl->ZoomImage(-1, 1), 1);
        m_ctrl->UndoZoomAndDeplacement(1);
        // A frame painted between the steps, so the thread's paints meet the host's.
        ASSERT_TRUE(FramesTold(before + 1, told));
    }
    EXPECT_TRUE(m_ctrl->IsPlaying());
    m_ctrl->StopPlayImageMultiframe();
    EXPECT_FALSE(m_ctrl->IsPlaying());
    PumpPending();
}

// A run the host read whole plays from the frames it holds, and a cine build the host makes meanwhile stops
// the thread before the control takes the new dataset.
TEST_F(MorvanePlayThreads, AHostsRunPlaysFromTheFramesItHolds) {
    CMultiFrameLoader host, other;
    ASSERT_TRUE(host.LoadFile(SampleXa().c_str()));
    ASSERT_TRUE(other.LoadFile(SampleXa().c_str()));
    const auto told = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size();
    };
    m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(host.GetDataset()), 0, SampleXa().c_str());
    m_ctrl->SetXASpeed(1);
    TakeEvents();
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    ASSERT_TRUE(FramesTold(3, told));
    m_ctrl->BuildBmpForCineMode(reinterpret_cast<LONGLONG>(other.GetDataset()));
    EXPECT_FALSE(m_ctrl->IsPlaying());
    EXPECT_EQ(m_ctrl->GetDcmData(), reinterpret_cast<LONGLONG>(other.GetDataset()));
    m_ctrl->ClearBitmap();
    PumpPending();
}

// The loader has a lock of its own: its queries answer while another thread holds the engine's lock
// (a paint, a window rebuild), rather than waiting for it.
TEST_F(MorvanePlayThreads, TheLoadersQueriesDoNotWaitForTheEngine) {
    const std::string run = PutRun("run.dcm", 5);
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(run.c_str(), TRUE, 0, FALSE), 0);
    const LONG rate = m_ctrl->GetXASpeed();
    std::atomic<bool> held{false}, release{false}, answered{false};
    std::thread holder([&] {
        m_ctrl->GetEngine().WorkOnPicture([&](CDIBWrapper&) {
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    LONG asked = 0;
    std::thread query([&] {
        asked = m_ctrl->GetXASpeed();
        answered = true;
    });
    for (int i = 0; i < 10000 && !answered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool answeredWhileHeld = answered;
    release = true;
    holder.join();
    query.join();
    EXPECT_TRUE(answeredWhileHeld);
    EXPECT_EQ(asked, rate);
}

} // namespace
} // namespace playtest
