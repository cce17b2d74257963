// Synchronisation in multi-mode over recording controls: what one viewport queued reaches the others in
// one pass of the worker, on the controls' own thread; pinned viewports drop theirs; the accumulator brings
// new viewports in line; pins and unpins.
#include "dicomlib/DcmData.h"
#include "platform/win32/threads.h"
#include "tests/view/ViewFixture.h"
#include "viewer/browser/SeriesView.h"

namespace viewtest {
namespace {

using Calls = std::vector<std::string>;

class ViewSync : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        gMultiMode = 1;
        Grid(4);
        FinishPass();
        Take();
    }
    Calls Pass() {
        EXPECT_TRUE(m_view->GetSyncThread()->Start());
        FinishPass();
        return Take();
    }
};

TEST_F(ViewSync, QueuedChangesReachTheOthersInOnePassOnTheGuiThread) {
    for (int i = 0; i < 3; ++i)
        m_view->QueueEffect(kEffectTurnRight, 0);
    m_view->QueuePan(5, -3, 0);
    m_view->QueuePan(2, 1, 0);
    m_view->QueueZoom(1, 0);
    m_view->QueueEffect(kEffectInvert, 0);
    m_view->QueueWindow(40, 400, 0);
    const std::vector<unsigned long> none;
    Calls expected;
    for (int i = 1; i < 4; ++i)
        for (const char* call : {"MovImage(7,-2,0)", "ZoomImage(1,0)", "SetEtatCour(1,\"TRBL\",0,TRUE)",
                                 "SetEtatCour(0,\"\",0,TRUE)", "AppliContrast(40,400,0,0)", "Refresh()"})
            expected.push_back(std::to_string(i) + ":" + call);
    EXPECT_TRUE(m_view->GetSyncThread()->Start());
    FinishPass();
    for (unsigned long thread : Threads())
        EXPECT_EQ(thread, GetCurrentThreadId()) << "a control is called on its own thread";
    EXPECT_EQ(Take(), expected) << "the source viewport 0 gets nothing back";
    EXPECT_EQ(Pass(), Calls{}) << "a pass takes what it sends";
}

TEST_F(ViewSync, TheSourceOfATurnIsNotToldAgain) {
    m_view->QueueEffect(kEffectMirrorLR, 1);
    EXPECT_EQ(Pass(),
              (Calls{"0:SetEtatCour(1,\"RTLB\",0,TRUE)", "0:Refresh()", "2:SetEtatCour(1,\"RTLB\",0,TRUE)",
                     "2:Refresh()", "3:SetEtatCour(1,\"RTLB\",0,TRUE)", "3:Refresh()"}));
}

TEST_F(ViewSync, APinnedViewportDropsWhatWasQueuedForIt) {
    m_view->PinViewport(2, 1, "pinned");
    m_view->QueueZoom(2, 0);
    m_view->QueueEffect(kEffectMirrorTB, 0);
    EXPECT_EQ(Pass(), (Calls{"1:ZoomImage(2,0)", "1:SetEtatCour(1,\"LBRT\",0,TRUE)", "1:Refresh()",
                             "3:ZoomImage(2,0)", "3:SetEtatCour(1,\"LBRT\",0,TRUE)", "3:Refresh()"}));
    {
        SyncLock lock;
        gPinRecords[2].Clear(); // unpinned behind the view's back: nothing was kept for it
    }
    EXPECT_EQ(Pass(), Calls{});
}

// Pins are taken off while a pass reads them (the unpin event of a control, the browser's unload): every
// road writes the pin records under the sync lock, as the pass reads them (the thread sanitizer's run of this
// test sees any write made outside it).
TEST_F(ViewSync, PinsTakenOffWhileAPassRunsAreWrittenUnderTheLock) {
    ASSERT_NE(gSeriesView, nullptr);
    m_view->PinViewport(1, 1, "first");
    m_view->PinViewport(2, 1, "second");
    Take();
    m_view->QueuePan(1, 1, 0);
    ASSERT_TRUE(m_view->GetSyncThread()->Start());
    // The pass reads the pins of viewports 0 to 2, then waits for this thread to run viewport 3's calls.
    Sleep(100);
    m_view->OnSendFixedParam(1, 1, "first", 3);
    gSeriesView->ClearPins();
    FinishPass();
    EXPECT_EQ(m_view->GetPinnedCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(m_view->IsPinned(i)) << i;
}

TEST_F(ViewSync, PollingFromTheGuiThreadLetsThePassFinish) {
    m_view->QueuePan(1, 1, 0);
    ASSERT_TRUE(m_view->GetSyncThread()->Start());
    // The pass calls controls this thread owns: a poll that did not serve them would never see it end.
    while (m_view->IsSyncRunning()) {
    }
    EXPECT_EQ(Take().size(), 6u);
}

TEST_F(ViewSync, SingleModeStartsNoPass) {
    gMultiMode = 0;
    m_view->QueuePan(1, 1, 0);
    EXPECT_FALSE(m_view->GetSyncThread()->Start());
    EXPECT_EQ(Take(), Calls{});
}

TEST_F(ViewSync, NewViewportsTakeTheAccumulatedChanges) {
    m_view->ResetSync(0);
    Take();
    m_view->QueueZoom(1, 0);
    m_view->QueueZoom(1, 0);
    Pass();
    ASSERT_EQ(m_view->SetViewportCount(6), 1);
    FinishPass();
    Calls calls = Take();
    for (const char* call : {"4:ZoomImage(2,0)", "5:ZoomImage(2,0)"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), call), 1) << call;
    for (const std::string& call : calls)
        EXPECT_TRUE(call[0] == '4' || call[0] == '5') << call << ": the others are in line already";
}

TEST_F(ViewSync, ResetPutsUnpinnedViewportsBackAndKeepsThePreset) {
    m_view->PinViewport(1, 1, "pinned");
    {
        SyncLock lock;
        gSyncRecords[kSyncAccumulator].preset = 4;
    }
    m_view->QueuePan(3, 3, 0);
    m_view->QueueEffect(kEffectTurnLeft, 0);
    m_view->ResetSync(0);
    EXPECT_EQ(Take(), (Calls{"0:SetInitPosition()", "2:SetInitPosition()", "3:SetInitPosition()"}));
    SyncLock lock;
    EXPECT_EQ(gSyncRecords[kSyncAccumulator].panX, 0);
    EXPECT_STREQ(gSyncRecords[3].current.GetText(), "LTRB");
    EXPECT_EQ(gSyncRecords[kSyncAccumulator].preset, 4);
}

TEST_F(ViewSync, UnpinningFreesAControlOwnedDatasetAndBringsTheViewportInLine) {
    m_view->PinViewport(2, 0,
                        "C:\\a\\very\\long\\path\\that\\goes\\on\\and\\on\\beyond\\sixty\\four\\characters");
    EXPECT_EQ(std::strlen(gPinRecords[2].name), 64u);
    m_view->PinViewport(2, 0, "again");
    EXPECT_EQ(m_view->GetPinnedCount(), 1) << "pinned twice, counted once";
    CRect cell = m_view->GetCellRect(2);
    EXPECT_EQ(uitest::RectInParent(m_view->GetViewport(2)->m_hWnd).left, cell.left + 2 + 10);
    m_view->QueueEffect(kEffectTurnRight, 0);
    FinishPass();
    Take();
    m_view->GetViewport(2)->m_pDataset = new DcmData; // handed over to the pinned control
    m_view->UnpinViewport(0, 2);
    FinishPass();
    const Calls calls = Take();
    EXPECT_EQ(m_view->GetViewport(2)->m_pDataset, nullptr) << "freed (the leak check sees it)";
    const Calls head(calls.begin(), calls.begin() + std::min<std::size_t>(calls.size(), 4));
    EXPECT_EQ(head, (Calls{"2:ClearBitmap()", "2:SetControlStat(1)", "2:SetEtatCour(1,\"BLTR\",0,TRUE)",
                           "2:Refresh()"}));
    EXPECT_EQ(gPinRecords[2].viewport, -1);
}

} // namespace
} // namespace viewtest
