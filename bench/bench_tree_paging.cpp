// One paging step through a long series, early and late in it: the Down key on the real series tree, its
// selection notifications, the loader's page from the cache and the tree's marks, on generated series of
// 100, 2,000 and 10,000 images. The images are shown by a stand-in view that draws nothing (the series is
// a non-DICOM one, so no file is read either): what is left is what a step costs in the tree and the
// loader, which must not grow with the step's place in the series; and a whole series paged from its first
// page to its last. Beside it, the per-image state store asked for an image it holds no record of yet (each
// new image shown) and for the first image shown, holding one record per image already shown.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/BrowserFrameStandIn.h"
#include "bench/GuiBenchMain.h"
#include "measure/CAnnotManager.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/browser/FakeSeriesView.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/cDCMDir.h"

namespace {

constexpr int kViewports = 4;

// One patient, one study, one series of the given count of images, loaded into a tree in its window.
class Road {
public:
    explicit Road(int images) {
        m_patient.name = "BENCH PAGING";
        m_study.studyInstanceUid = "1.2.826.0.1.3680043.9.7";
        m_study.studyDate = "20240115";
        m_study.studyDescription = "Paging";
        m_series.seriesInstanceUid = "1.2.826.0.1.3680043.9.7.NONDICOM";
        m_series.seriesNumber = "1";
        m_patient.firstStudy = &m_study;
        m_study.firstSeries = &m_series;
        m_images.resize(static_cast<std::size_t>(images));
        for (int i = 0; i < images; ++i) {
            DirImageRecord& image = m_images[static_cast<std::size_t>(i)];
            image.instanceNumber = std::to_string(i + 1);
            image.referencedFileId = "DICOM\\ST1\\SE1\\IM" + std::to_string(i + 1);
            image.next = i + 1 < images ? &m_images[static_cast<std::size_t>(i) + 1] : nullptr;
        }
        m_series.firstImage = images > 0 ? m_images.data() : nullptr;
        gDicomDirPatients = &m_patient;
        gSeriesView = &m_view;
        gBrowserFrame = &m_frame;
        m_window = bench::OpenTreeWindow(m_tree);
        m_tree->SetKeys(m_patient.name, "", m_study.studyInstanceUid, "", m_series.seriesInstanceUid);
        m_tree->LoadByKeys(2, 1); // the series is selected and loaded
        uitest::PumpPending();
        m_seriesItem = m_tree->GetTreeCtrl().GetSelectedItem();
        if (m_tree->GetLevel(m_seriesItem) == kLevelImage)
            m_seriesItem = m_tree->GetTreeCtrl().GetParentItem(m_seriesItem);
    }
    ~Road() { bench::CloseTreeWindow(m_window); }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // The caret on the image at position (1-based), without a load, as after the page before was shown.
    bool PlaceCaret(int position) {
        m_tree->SelectNthImage(m_seriesItem, position, 1);
        uitest::PumpPending();
        return m_tree->GetLevel(m_tree->GetTreeCtrl().GetSelectedItem()) == kLevelImage;
    }
    HWND TreeWindow() const { return m_tree->m_hWnd; }
    int LastShown() const { return m_tree->GetLastShownPosition(); }

private:
    DirPatientRecord m_patient;
    DirStudyRecord m_study;
    DirSeriesRecord m_series;
    std::vector<DirImageRecord> m_images;
    browsertest::FakeSeriesView m_view{kViewports}; // takes what the loader gives it and draws nothing
    bench::BrowserFrameStandIn m_frame{kViewports};
    CFrameWnd* m_window = nullptr;
    CListTree* m_tree = nullptr;
    HTREEITEM m_seriesItem = nullptr;
};

// Arguments: the series' image count, the caret's position before the step.
void BM_SeriesTreeDownStep(benchmark::State& state) {
    const int images = static_cast<int>(state.range(0));
    const int position = static_cast<int>(state.range(1));
    Road road(images);
    for (auto _ : state) {
        state.PauseTiming();
        const bool placed = road.PlaceCaret(position);
        state.ResumeTiming();
        if (!placed) {
            state.SkipWithError("the caret could not be placed on an image");
            break;
        }
        uitest::KeyClick(road.TreeWindow(), VK_DOWN);
        uitest::PumpPending();
    }
    // The step showed the page after the caret: the last image shown is a page further on.
    if (road.LastShown() != position + kViewports)
        state.SkipWithError("the step did not show the next page");
}
BENCHMARK(BM_SeriesTreeDownStep)
    ->Args({100, 90})
    ->Args({2000, 100})
    ->Args({2000, 1990})
    ->Args({10000, 100})
    ->Args({10000, 9990})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Argument: the series' image count. The whole series paged by Down from its first page to its last, as a
// held key pages it: the iteration's time is the mean step; the mean of the first and of the last hundred
// steps and the longest step are reported beside it (goal: under 6 ms each, the first hundred and the last
// alike).
void BM_SeriesTreePageThrough(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int images = static_cast<int>(state.range(0));
    Road road(images);
    std::vector<double> steps, cpu; // ms, wall and the paging thread's processor time
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    for (auto _ : state) {
        if (!road.PlaceCaret(kViewports)) {
            state.SkipWithError("the caret could not be placed on an image");
            break;
        }
        steps.clear();
        cpu.clear();
        while (road.LastShown() < images) {
            const int before = road.LastShown();
            const auto start = Clock::now();
            const double startCpu = threadMs();
            uitest::KeyClick(road.TreeWindow(), VK_DOWN);
            uitest::PumpPending();
            steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(threadMs() - startCpu);
            if (road.LastShown() <= before) {
                state.SkipWithError("a step did not show the next page");
                return;
            }
        }
        double sum = 0;
        for (double ms : steps)
            sum += ms;
        state.SetIterationTime(sum / 1000.0 / static_cast<double>(steps.size()));
    }
    const auto meanOf = [](const std::vector<double>& of, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += of[i];
        return to > from ? sum / static_cast<double>(to - from) : 0.0;
    };
    const std::size_t hundred = std::min<std::size_t>(100, steps.size());
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["first100_ms"] = meanOf(steps, 0, hundred);
    state.counters["last100_ms"] = meanOf(steps, steps.size() - hundred, steps.size());
    // The same in processor time, which other programs on the machine do not lengthen.
    state.counters["first100_cpu_ms"] = meanOf(cpu, 0, hundred);
    state.counters["last100_cpu_ms"] = meanOf(cpu, cpu.size() - hundred, cpu.size());
    state.counters["longest_ms"] = steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end());
    state.counters["longest_cpu_ms"] = cpu.empty() ? 0.0 : *std::max_element(cpu.begin(), cpu.end());
}
BENCHMARK(BM_SeriesTreePageThrough)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Argument: the records held, one per image shown. Each iteration asks for an image not yet shown and for
// the first image shown (the oldest record).
void BM_AnnotStoreFindAmongShown(benchmark::State& state) {
    const int records = static_cast<int>(state.range(0));
    CAnnotManager store;
    const auto key = [](int i) {
        return "..\\DICOM\\ST1\\SE1\\IM" + std::to_string(i + 1) + "|1.2.826.0.1.3680043.9.7";
    };
    for (int i = 0; i < records; ++i)
        store.Add(std::make_unique<CDrawManager>(), key(i).c_str(), "1.2.826.0.1.3680043.9.7.1", 40, 400, -1,
                  "LTRB", 0, nullptr);
    const std::string unseen = key(records), first = key(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Find(unseen.c_str()));
        benchmark::DoNotOptimize(store.Find(first.c_str()));
    }
}
BENCHMARK(BM_AnnotStoreFindAmongShown)
    ->Arg(100)
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kNanosecond)
    ->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
