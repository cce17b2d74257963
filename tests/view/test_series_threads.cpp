// The series tree loading the sample disc into real display controls while threads run: a multi-frame play
// in the first viewport ends at the next series and at the unload, pinned or not; the automatic cine, the
// prefetch and the synchronisation passes run while the user changes series (run under the thread and
// address sanitizers).
#include <algorithm>
#include <mutex>

#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "tests/view/DiscTreeFixture.h"

namespace viewtest {
namespace {

using SeriesPlay = DiscTreeFixture;

TEST_F(SeriesPlay, TheNextSeriesAndTheUnloadStopAPlayInTheFirstViewport) {
    struct Case {
        bool pinned;
        bool unload; // else the colour bars are chosen
    };
    Grid(2);
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        const std::string what = std::string(c.pinned ? "pinned" : "free") + (c.unload ? ", unload" : ", next");
        ASSERT_NE(Load("XA"), nullptr);
        CDicomView* first = m_view->GetViewport(0);
        DcmData* run = first->m_pDataset;
        ASSERT_NE(run, nullptr) << what;
        if (c.pinned) {
            first->SetLockingStat(TRUE); // as the control's double-click does before it reports the pin
            m_view->PinViewport(0, 1, first->m_szPath);
        }
        ASSERT_EQ(first->PlayRealTimeXA(), 1) << what;
        m_tree->SetMultiFrameStarted(1);
        ASSERT_TRUE(m_view->IsMultiFramePlaying()) << what;

        if (c.unload)
            m_tree->UnloadSeries();
        else
            ASSERT_NE(Load("OT"), nullptr);
        EXPECT_FALSE(m_view->IsMultiFramePlaying()) << what;
        EXPECT_EQ(m_tree->GetMultiFrameStarted(), 0) << what;
        if (!c.unload) {
            const int bars = c.pinned ? 1 : 0;
            ASSERT_NE(m_view->GetViewport(bars)->m_pDataset, nullptr) << what;
            EXPECT_EQ(std::string(m_view->GetViewport(bars)->m_szPath), "..\\DICOM\\P2\\ST1\\SE2\\IM1") << what;
            if (c.pinned) {
                EXPECT_EQ(first->m_pDataset, run) << what << ": the pinned viewport keeps its run";
            }
        }
        m_tree->UnloadSeries();
    }
}

// The user changes series while the automatic cine pages through it, the prefetch reads it and
// synchronisation passes carry one viewport's window and zoom to the other. Two viewports, so that the cine
// turns pages of the small CT (4 slices) and MR (3) series; small pictures keep the sanitizers' runs short.
class SeriesThreads : public DiscTreeFixture {
protected:
    void SetUp() override {
        DiscTreeFixture::SetUp();
        gMultiMode = 1;
        gCineSpeed = 100;
    }
    void TearDown() override {
        if (m_view && ::IsWindow(m_view->m_hWnd)) {
            m_view->StopCineThread();
            FinishPass();
        }
        DiscTreeFixture::TearDown();
        gCineSpeed = 50;
    }
    // Pumps until the cine's worker made `steps` steps on the tree, starting a synchronisation pass of a new
    // window and zoom at each step, so that passes and cine steps take turns with the user's loads.
    void RunFor(int steps) {
        uitest::MessageRecorder recorder;
        recorder.Watch(m_tree->m_hWnd);
        int done = 0;
        bool passDue = true;
        uitest::PumpUntil(
            [&] {
                if (passDue && !m_view->IsSyncRunning()) {
                    // In and out again, so that the pictures stay small under the sanitizers.
                    const int step = passes % 2 ? -1 : 1;
                    m_view->QueueWindow(40, 400 + 20 * step, 0);
                    m_view->QueueZoom(step, 0);
                    passes += m_view->GetSyncThread()->Start() ? 1 : 0;
                    passDue = false;
                }
                for (const platform::MessageRecord& record : recorder.Take())
                    if (record.message == CThreadPlayer::kStepMessage)
                        ++done, passDue = true;
                return done >= steps;
            },
            60000);
        EXPECT_GE(done, steps);
    }

    int passes = 0;
    // Every viewport shows a dataset of the series cache, or nothing.
    void ExpectShownFromTheCache() {
        for (int j = 0; j < m_view->GetViewportCount(); ++j) {
            DcmData* shown = m_view->GetViewport(j)->m_pDataset;
            if (!shown)
                continue;
            std::lock_guard<std::mutex> hold(gReaderLock); // the prefetch fills slots meanwhile
            ASSERT_NE(gSeriesDatasetCache, nullptr);
            const auto& slots = gSeriesDatasetCache->slots;
            EXPECT_NE(std::find(slots.begin(), slots.end(), shown), slots.end()) << "viewport " << j;
        }
    }
};

TEST_F(SeriesThreads, SeriesChangesWhileCineSyncAndPrefetchRun) {
    Grid(2);
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(Load(round % 2 ? "MR" : "CT"), nullptr);
        gCinePlayer = new CThreadPlayer(m_tree->m_hWnd, round % 2);
        ASSERT_TRUE(gCinePlayer->Start());
        RunFor(3);
        // Chosen under the running cine, pass and prefetch: the loader stops the prefetch and frees the
        // cache while the cine and the passes go on.
        ASSERT_NE(Load(round % 2 ? "CT" : "MR"), nullptr);
        RunFor(3);
        m_view->StopCineThread();
        FinishPass();
        ExpectShownFromTheCache();
    }
    EXPECT_GT(passes, 0);
}

} // namespace
} // namespace viewtest
