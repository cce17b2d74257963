// Paging on the generated disc, through the series tree, the loader and real display controls: a cached
// 100-image series four viewports at a time (goal at least 60 images a second). (The double-click that opens
// a series is timed on the whole viewer by bench_series_loading.) Wall time counts: the controls paint on the
// GUI thread and the reader works beside it, so the main thread's CPU time alone would flatter the rate.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/GuiBenchMain.h"
#include "dicomlib/DcmData.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/support/BuildPath.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/SeriesViewports.h"
#include "viewer/browser/cDCMDir.h"

namespace {

constexpr int kViewports = 4;

// The loader's view of a host's real controls: a dataset is shown by its address, as the grid does.
class HostPort : public ISeriesView {
public:
    explicit HostPort(morvanetest::MorvaneTestHost& host) : m_host(host) {}
    int GetViewportCount() override { return m_host.Count(); }
    int GetFocusedViewport() override { return 0; }
    int HasViewport(int j) override { return j >= 0 && j < m_host.Count(); }
    int IsViewportPinned(int) override { return 0; }
    int GetIndexDcmdataCour(int) override { return -1; }
    void SetIndexDcmdataCour(int, int) override {}
    void SetIndexCxImage(int, int) override {}
    void ShowDataset(int j, DcmData* data, int file, const char* path, HTREEITEM item) override {
        m_host.At(j).BuildBitmapFromDcmData(static_cast<LONGLONG>(reinterpret_cast<intptr_t>(data)),
                                            static_cast<SHORT>(file), path);
        m_data[j] = data;
        m_items[j] = item;
    }
    void RefreshViewport(int j) override { m_host.At(j).Refresh(); }
    void ShowFile(int, const char*, const char*, const char*, int, HTREEITEM) override {}
    void ShowUnshownFile(int j, int, const char*, HTREEITEM, int) override { ClearViewport(j); }
    void ShowSeriesWithoutImage(int j, const char*) override { ClearViewport(j); }
    void ClearViewport(int j) override {
        m_host.At(j).ClearBitmap();
        m_data[j] = nullptr;
    }
    DcmData* GetViewportDataset(int j) override { return m_data[j]; }
    HTREEITEM GetViewportItem(int j) override { return m_items[j]; }
    int GetLockingStat(int) override { return 0; }
    void SetLockingStat(int, int) override {}
    int GetControlStat(int) override { return 1; }
    void SetControlStat(int, int) override {}
    void OnNewFocus(int) override {}
    void ResetDensityDisplay() override {}
    void SetLastShownFile(int) override {}
    void UpdateViewport(int j) override { ::UpdateWindow(m_host.At(j).m_hWnd); }
    void UndoZoom() override {}
    void ResetSync(int) override {}
    void EndCineModes() override {}
    int IsMultiFramePlaying() override { return 0; }
    void StopMultiFramePlay() override {}
    void CloseLoupeOnAll() override {}
    void ClearPins() override {}
    void BeginWait() override {}
    void EndWait() override {}

private:
    morvanetest::MorvaneTestHost& m_host;
    DcmData* m_data[morvanetest::MorvaneTestHost::kMaxControls] = {};
    HTREEITEM m_items[morvanetest::MorvaneTestHost::kMaxControls] = {};
};

class Frame : public IBrowserFrame {
public:
    int IsViewerLayoutActive() override { return 1; }
    void DisableMouseMove() override {}
    int GetViewportCount() override { return gSeriesView ? gSeriesView->GetViewportCount() : 1; }
    int GetPinnedCount() override { return 0; }
    int IsSyncRunning() override { return 0; }
    void LoadItemIntoViewports(HTREEITEM item) override { gListTree->LoadItemIntoViewports(item); }
    HTREEITEM GetViewportItem(int j) override {
        return gSeriesView ? gSeriesView->GetViewportItem(j) : nullptr;
    }
};

// The disc, its tree and the controls, made once for the program.
struct Road {
    Road(int viewports) {
        std::filesystem::current_path(std::filesystem::path(GALDRIC_DISC_DIR) / "PELLIX");
        gDicomDirPatients = dir.LoadDicomDir(GALDRIC_DISC_DIR);
        host.Create(viewports, 1024, 1024);
        port = std::make_unique<HostPort>(host);
        gSeriesView = port.get();
        gBrowserFrame = &frame;
        window = new CFrameWnd;
        window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 700));
        tree = new CListTree;
        tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 300, 660), window, 900, nullptr);
        for (const DirPatientRecord* p = gDicomDirPatients; p; p = p->next)
            for (const DirStudyRecord* s = p->firstStudy; s; s = s->next)
                for (const DirSeriesRecord* e = s->firstSeries; e; e = e->next)
                    if (browser::CountImages(*e) == 30) {
                        tree->SetKeys(p->name, p->patientId, s->studyInstanceUid, e->seriesNumber,
                                      e->seriesInstanceUid);
                        tree->LoadByKeys(0, 1); // the patient's tree: its CT and the other series
                    }
        uitest::PumpPending();
    }

    cDCMDir dir;
    morvanetest::MorvaneTestHost host;
    std::unique_ptr<HostPort> port;
    Frame frame;
    CFrameWnd* window = nullptr;
    CListTree* tree = nullptr;
};

Road& TheRoad(int viewports) {
    static Road* road = new Road(viewports); // lives to the end of the program
    return *road;
}

void BM_PageCachedSeries(benchmark::State& state) {
    Road& road = TheRoad(kViewports);
    (void)road;
    // 100 files of the CT series (its 30 slices over and over), all read into the cache first.
    gThreadReader->Stop(1);
    FreeSeriesDatasets(gSeriesView);
    FreeSeriesFileList();
    gSeriesFileList = new SeriesFileList;
    for (int i = 0; i < 100; ++i)
        gSeriesFileList->Add("..\\DICOM\\P3\\ST1\\SE1\\IM" + std::to_string(i % 30 + 1), nullptr);
    gSeriesDatasetCache = new SeriesDatasetCache(100);
    for (int i = 0; i < 100; ++i)
        if (!ReadSeriesFile(i, "bench: ")) {
            state.SkipWithError("the CT series could not be read");
            return;
        }
    int first = 0;
    for (auto _ : state) {
        for (int j = 0; j < gSeriesView->GetViewportCount(); ++j) {
            series::ShowFileOrClear(*gSeriesView, (first + j) % 100, j);
            gSeriesView->UpdateViewport(j);
        }
        first = (first + gSeriesView->GetViewportCount()) % 100;
    }
    state.SetItemsProcessed(state.iterations() * gSeriesView->GetViewportCount());
    FreeSeriesDatasets(gSeriesView);
    FreeSeriesFileList();
}
BENCHMARK(BM_PageCachedSeries)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
