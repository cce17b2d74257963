// The prefetch worker and the on-demand read sharing the dataset cache: every file read once, a stop that
// waits for the read in progress before the cache goes, failures left to the on-demand read, and paging
// while the prefetch runs and the series changes (run under the thread sanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/browser/FakeSeriesView.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesViewports.h"

namespace browsertest {
namespace {

class Prefetch : public ::testing::Test {
protected:
    void SetUp() override {
        FakeReads::Reset();
        gThreadReader = &m_reader;
        gSeriesView = &m_view;
        NewSeries(10);
    }
    void TearDown() override {
        m_reader.Stop(1);
        FreeSeriesDatasets(&m_view);
        FreeSeriesFileList();
        gThreadReader = nullptr;
        gSeriesView = nullptr;
    }
    // The loader's change of series: the prefetch stopped and waited for before anything is freed.
    void NewSeries(int files) {
        m_reader.Stop(1);
        FreeSeriesDatasets(&m_view);
        FreeSeriesFileList();
        gSeriesFileList = new SeriesFileList;
        for (int i = 0; i < files; ++i)
            gSeriesFileList->Add("..\\S" + std::to_string(++m_series) + "\\IM" + std::to_string(i + 1),
                                 nullptr);
        gSeriesDatasetCache = new SeriesDatasetCache(files, FakeReads::Read);
    }
    int Loaded() {
        std::lock_guard<std::mutex> hold(gReaderLock);
        int loaded = 0;
        for (int flag : gSeriesFileList->loaded)
            loaded += flag;
        return loaded;
    }
    void Finish() {
        while (m_reader.IsRunning())
            std::this_thread::yield();
    }

    CThreadReader m_reader;
    FakeSeriesView m_view{4};
    int m_series = 0;
};

TEST_F(Prefetch, ReadsEveryFileOnceAndOnDemandReadsNothingAgain) {
    ASSERT_TRUE(m_reader.Start());
    Finish();
    EXPECT_EQ(Loaded(), 10);
    EXPECT_EQ(FakeReads::reads.load(), 10);
    for (int i = 0; i < 10; ++i)
        series::ShowFileOrClear(m_view, i, i % 4);
    EXPECT_EQ(FakeReads::reads.load(), 10);
    EXPECT_EQ(m_view.viewports[1].data, gSeriesDatasetCache->slots[9]);
}

TEST_F(Prefetch, StopWaitsForTheReadInProgressBeforeTheCacheIsFreed) {
    gSeriesDatasetCache->reader = GatedReads::Read;
    GatedReads::Close();
    ASSERT_TRUE(m_reader.Start());
    GatedReads::WaitInRead();
    m_reader.Stop(0); // told now, however late the thread below comes to wait
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        m_reader.Stop(1);
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopped.load()); // still reading
    GatedReads::Open();
    stopper.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(m_reader.IsRunning());
    // The read that was in progress finished into its slot; freeing now is safe.
    EXPECT_EQ(Loaded(), 1);
    FreeSeriesDatasets(&m_view);
    FreeSeriesFileList();
}

// A file that cannot be read is passed over: the files after it are read ahead, a restarted prefetch does not
// read it again, and a viewport that needs it reads it on demand.
TEST_F(Prefetch, FailedFileIsPassedOverAndReadAgainOnDemand) {
    {
        std::lock_guard<std::mutex> hold(FakeReads::lock);
        FakeReads::failing.insert(gSeriesFileList->paths[3]);
    }
    ASSERT_TRUE(m_reader.Start());
    Finish();
    EXPECT_EQ(Loaded(), gSeriesFileList->count - 1);
    EXPECT_EQ(gSeriesDatasetCache->slots[3], nullptr);
    const int reads = FakeReads::reads;
    ASSERT_TRUE(m_reader.Start());
    Finish();
    EXPECT_EQ(FakeReads::reads, reads) << "the failed file is not read again by the prefetch";
    FakeReads::Reset();
    series::ShowFileOrClear(m_view, 3, 0); // reads it on demand
    EXPECT_NE(m_view.viewports[0].data, nullptr);
    m_reader.Stop(1);
    EXPECT_EQ(m_view.viewports[0].data, gSeriesDatasetCache->slots[3]);
}

TEST_F(Prefetch, PagingWhilePrefetchRunsAndTheSeriesChanges) {
    for (int round = 0; round < 6; ++round) {
        NewSeries(12 + round);
        ASSERT_TRUE(m_reader.Start());
        // Paging from the UI thread races the prefetch for the same slots.
        for (int first = 0; first < gSeriesFileList->count; first += 4)
            for (int j = 0; j < 4; ++j)
                series::ShowFileOrClear(m_view, first + j, j);
        for (int j = 0; j < 4; ++j) {
            if (m_view.viewports[j].file >= 0) {
                EXPECT_EQ(m_view.viewports[j].data, gSeriesDatasetCache->slots[m_view.viewports[j].file]);
            }
        }
    }
    Finish();
    EXPECT_EQ(Loaded(), gSeriesFileList->count);
}

} // namespace
} // namespace browsertest
