// The print and export tools the control uses before their windows exist: what they hold, that nothing
// reports work it did not do, and one owner for the video-export worker.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "tests/tools/FakeViewer.h"
#include "tools/CAVIGenDlg.h"
#include "tools/CLoupDlg.h"
#include "tools/CPrintFormat.h"
#include "tools/PartZoomDlg.h"

namespace {

TEST(Loupe, StartsWithItsDefaultsAndNoSettings) {
    CLoupDlg loupe;
    EXPECT_FLOAT_EQ(loupe.GetZoom(), 1.3f);
    EXPECT_FLOAT_EQ(loupe.GetTotalZoom(), 1.0f);
    EXPECT_EQ(loupe.GetViewerIndex(), -1);
    EXPECT_EQ(loupe.GetQuality(), 1);
    EXPECT_FALSE(loupe.m_shown);
    EXPECT_FALSE(loupe.SelectSettings("CT")) << "nothing is loaded before the window opens";
    FakeViewer v;
    EXPECT_FALSE(loupe.IsOverViewer(&v)); // no loupe window yet
}

TEST(Loupe, SetViewerTakesTheControlsSlot) {
    FakeViewer a, b, absent;
    RegisterViewer(&a);
    RegisterViewer(&b);
    CLoupDlg loupe;
    PartZoomDlg zoom;
    loupe.SetViewer(&b);
    zoom.SetViewer(&b);
    EXPECT_EQ(loupe.GetViewerIndex(), 1);
    EXPECT_EQ(zoom.m_viewerIndex, 1);
    UnregisterViewer(&a);
    loupe.SetViewer(&b);
    EXPECT_EQ(loupe.GetViewerIndex(), 0);
    EXPECT_EQ(loupe.SetViewer(&absent), -1);
    EXPECT_EQ(loupe.GetViewerIndex(), 0) << "an absent control leaves the slot";
    UnregisterViewer(&b);
}

TEST(PrintFormats, DeleteAllLeavesTheListEmpty) {
    PrintFormatList formats;
    for (const char* text : {"A4", "", "2x2"}) {
        formats.push_back(std::make_unique<CPrintFormat>());
        formats.back()->m_text = text;
    }
    formats.push_back(nullptr); // an empty record is passed over
    DeleteAllPrintFormats(formats);
    EXPECT_TRUE(formats.empty());
    DeleteAllPrintFormats(formats);
    EXPECT_TRUE(formats.empty());
}

class CountedWorker : public CVideoExportThread {
public:
    explicit CountedWorker(std::atomic<int>& ended) : m_ended(ended) {}
    ~CountedWorker() override { ++m_ended; }

private:
    std::atomic<int>& m_ended;
};

// The dialog's caller and the engine's destructor may both end the export, from different threads: the
// worker ends exactly once.
TEST(VideoExportSlot, EndsTheWorkerOnceWhoeverEndsIt) {
    std::atomic<int> ended{0};
    VideoExportSlot slot;
    slot.Start(std::make_unique<CountedWorker>(ended));
    EXPECT_TRUE(slot.IsRunning());
    std::atomic<int> claimed{0};
    std::vector<std::thread> enders;
    for (int i = 0; i < 4; ++i)
        enders.emplace_back([&] { claimed += slot.EndVideoExport(); });
    for (std::thread& t : enders)
        t.join();
    EXPECT_EQ(claimed.load(), 1);
    EXPECT_EQ(ended.load(), 1);
    EXPECT_FALSE(slot.IsRunning());
}

TEST(VideoExportSlot, ANewExportEndsTheOneStillRunning) {
    std::atomic<int> ended{0};
    VideoExportSlot& slot = gVideoExportThread();
    slot.Start(std::make_unique<CountedWorker>(ended));
    slot.Start(std::make_unique<CountedWorker>(ended));
    EXPECT_EQ(ended.load(), 1);
    EXPECT_TRUE(slot.EndVideoExport());
    EXPECT_EQ(ended.load(), 2);
}

} // namespace
