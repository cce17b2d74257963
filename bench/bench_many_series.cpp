// A study of many series of one image each (2,500 to 100,000), as a disc may carry it: each stage of listing
// it and opening a series of it, measured apart. In this process: the DICOMDIR read by the study browser's
// reader, the series tree filled by a series' keys (as a double click in the series list fills it, shown by
// its Qt view), a paging step through the opened series, and the relinking of a long series' files after the
// tree is rebuilt (one series of 2,500 to 40,000 images). Then the whole viewer on such a disc, one process
// each (its probe, VIEWER.EXE with headless stand-ins): from its start to its lists shown, and from the
// double click on the first series to the series shown. Goal: 100,000 series listed (start to lists shown) in
// under 10 s and opened in under 10 s; every stage linear in the series and images. With
// BENCH_OLD_VIEWER_PROBE naming the probe of an older build, the whole-viewer figures are taken with it too,
// in the same run, for comparison.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BrowserFrameStandIn.h"
#include "bench/GuiBenchMain.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/browser/DicomDirBytes.h"
#include "tests/browser/FakeSeriesView.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/cDCMDir.h"

namespace {

namespace fs = std::filesystem;

constexpr char kPatient[] = "MANY^SERIES";
constexpr char kPatientId[] = "MS0001";
constexpr char kStudyUid[] = "1.2.826.0.1.3680043.10.5417.81";

std::string SeriesUid(int series) {
    return std::string(kStudyUid) + "." + std::to_string(series);
}

// The disc of `series` series of `images` images each, made once in the build folder: its DICOMDIR (records
// in file order, no offsets), a folder for each series, and its images, each the sample disc's first CT image
// (linked, not copied; on the largest discs only those of the first and the middle series). The program
// folder holds the sample disc's program.
fs::path Disc(int series, int images = 1) {
    const fs::path disc = fs::path(bench::DataFolder()) /
                          ("many_series_" + std::to_string(series) + "x" + std::to_string(images));
    if (fs::exists(disc / "DICOMDIR"))
        return disc;
    fs::create_directories(disc / "DICOM" / "ST1" / "SE1");
    std::string records =
        dirbytes::Item(dirbytes::Patient(kPatient, kPatientId), true) +
        dirbytes::Item(dirbytes::Study(kStudyUid) + dirbytes::Element(0x00080020, "DA", "20240115"), true);
    const fs::path sample = fs::path(GALDRIC_DISC_DIR) / "DICOM" / "P1" / "ST1" / "SE1" / "IM1";
    const bool everyImage = static_cast<long long>(series) * images <= 200000;
    std::error_code ec;
    // A file takes a limited number of links (65,000 on ext4): the images link to copies of the sample kept
    // beside the disc, a new one each time the last is full.
    fs::path linked;
    int copies = 0;
    const auto link = [&](const fs::path& to) {
        if (!linked.empty() && (fs::create_hard_link(linked, to, ec), !ec))
            return;
        linked = disc.string() + ".sample" + std::to_string(++copies);
        fs::copy_file(sample, linked, fs::copy_options::overwrite_existing);
        fs::create_hard_link(linked, to, ec);
    };
    for (int s = 1; s <= series; ++s) {
        const fs::path folder = disc / "DICOM" / "ST1" / ("SE" + std::to_string(s));
        fs::create_directories(folder);
        if (everyImage || s == 1 || s == series / 2)
            for (int i = 1; i <= images; ++i)
                link(folder / ("IM" + std::to_string(i)));
        records += dirbytes::Item(
            dirbytes::Series(SeriesUid(s)) + dirbytes::Element(0x00200011, "IS", std::to_string(s)), true);
        for (int i = 1; i <= images; ++i)
            records += dirbytes::Item(
                dirbytes::Image("DICOM\\ST1\\SE" + std::to_string(s) + "\\IM" + std::to_string(i),
                                SeriesUid(s) + "." + std::to_string(i)) +
                    dirbytes::Element(0x00200013, "IS", std::to_string(i)),
                true);
    }
    std::ofstream(disc / "DICOMDIR.part", std::ios::binary) << dirbytes::File(records);
    fs::create_directories(disc / "PELLIX");
    for (const auto& entry : fs::directory_iterator(fs::path(GALDRIC_DISC_DIR) / "PELLIX"))
        fs::create_symlink(entry.path(), disc / "PELLIX" / entry.path().filename(), ec);
    fs::rename(disc / "DICOMDIR.part", disc / "DICOMDIR");
    return disc;
}

std::string DirFolder(const fs::path& disc) {
    return disc.string() + "/";
}

// ---- In this process.

void BM_ReadDirectory(benchmark::State& state) {
    const int series = static_cast<int>(state.range(0));
    const std::string folder = DirFolder(Disc(series));
    for (auto _ : state) {
        cDCMDir dir;
        const DirPatientRecord* patients = dir.LoadDicomDir(folder.c_str());
        int counted = 0;
        for (const DirSeriesRecord* s = patients && patients->firstStudy ? patients->firstStudy->firstSeries
                                                                         : nullptr;
             s; s = s->next)
            ++counted;
        if (counted != series) {
            state.SkipWithError("the directory did not give every series");
            return;
        }
    }
    state.counters["us_per_series"] =
        benchmark::Counter(static_cast<double>(series) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

constexpr int kViewports = 4;

// The series tree in its window over the directory of a disc, with a grid that draws nothing: the images
// are not read (the view takes the paths the loader gives it).
class Road {
public:
    explicit Road(const fs::path& disc) {
        gDicomDirPatients = m_dir.LoadDicomDir(DirFolder(disc).c_str());
        gSeriesView = &m_view;
        gBrowserFrame = &m_frame;
        m_window = bench::OpenTreeWindow(m_tree);
        uitest::PumpPending();
    }
    ~Road() { bench::CloseTreeWindow(m_window); }
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // The keys of a series, as the series list hands them, and its load: the tree cleared and filled, the
    // series selected and its first page given to the grid; then shown.
    void Open(int series) {
        // The name as the lists show it: the DICOMDIR's '^' read as a blank.
        m_tree->SetKeys("MANY SERIES", kPatientId, kStudyUid, std::to_string(series), SeriesUid(series));
        m_tree->LoadByKeys(2, 1);
        uitest::PumpPending();
    }
    int SeriesItems() const {
        CTreeCtrl& tree = m_tree->GetTreeCtrl();
        HTREEITEM study = tree.GetChildItem(tree.GetRootItem());
        int count = 0;
        for (HTREEITEM i = study ? tree.GetChildItem(study) : nullptr; i; i = tree.GetNextSiblingItem(i))
            ++count;
        return count;
    }
    CListTree& Tree() { return *m_tree; }
    HWND TreeWindow() const { return m_tree->m_hWnd; }

private:
    cDCMDir m_dir;
    browsertest::FakeSeriesView m_view{kViewports};
    bench::BrowserFrameStandIn m_frame{kViewports};
    CFrameWnd* m_window = nullptr;
    CListTree* m_tree = nullptr;
};

void BM_TreeFilledBySeriesKeys(benchmark::State& state) {
    const int series = static_cast<int>(state.range(0));
    Road road(Disc(series));
    for (auto _ : state) {
        road.Open(1);
        state.PauseTiming();
        const int items = road.SeriesItems();
        state.ResumeTiming();
        if (items != series) {
            state.SkipWithError("the tree does not hold every series");
            return;
        }
    }
}

// A Down key in the series shown, the study holding many others: one page further.
void BM_PagingStepAmongSeries(benchmark::State& state) {
    const int series = static_cast<int>(state.range(0));
    Road road(Disc(series, 2 * kViewports + 1));
    road.Open(series / 2);
    for (auto _ : state) {
        state.PauseTiming();
        road.Tree().SelectNthImage(
            road.Tree().GetTreeCtrl().GetParentItem(road.Tree().GetTreeCtrl().GetSelectedItem()), kViewports,
            1);
        uitest::PumpPending();
        state.ResumeTiming();
        uitest::KeyClick(road.TreeWindow(), VK_DOWN);
        uitest::PumpPending();
    }
    if (road.Tree().GetLastShownPosition() != 2 * kViewports)
        state.SkipWithError("the step did not show the next page");
}

// One series of many images shown, the tree rebuilt in the other layout (its items made anew), then the next
// page: the loader's files find their new items, all in one relinking.
void BM_RelinkAfterRebuild(benchmark::State& state) {
    const int images = static_cast<int>(state.range(0));
    Road road(Disc(1, images));
    road.Open(1);
    int relinked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        road.Tree().BuildStudyTree(); // the flat layout: the items are made again, the relink flag set
        road.Tree().BuildPatientTree();
        uitest::PumpPending();
        state.ResumeTiming();
        uitest::KeyClick(road.TreeWindow(), VK_DOWN);
        uitest::PumpPending();
        state.PauseTiming();
        relinked =
            gSeriesFileList && gSeriesFileList->count == images && gSeriesFileList->items[images - 1] ? 1 : 0;
        state.ResumeTiming();
    }
    if (!relinked)
        state.SkipWithError("the files were not relinked");
}

// ---- The whole viewer, one process a start.

// The longest a start is waited for.
constexpr long long kViewerLimitSeconds = 180;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct ViewerRun {
    long long shown = -1;  // ns from the start
    long long opened = -1; // ns from the double click's start (shown) to the series shown
};

// The probe on the disc, off-screen, with a folder of its own for settings, log and registry.
ViewerRun RunViewer(const std::string& probe, const fs::path& disc, bool open) {
    std::map<std::string, std::string> set =
        bench::ProbeEnvironment(fs::path(bench::DataFolder()) / "many_series_run", disc);
    if (open)
        set["GALDRIC_PROBE_OPEN_SERIES"] = "1";
    const long long start = Now();
    pid_t child = 0;
    int output = -1;
    const int spawned = bench::SpawnWithOutput(probe, set, output, child);
    if (output < 0)
        return {};
    // A start that takes longer than the limit is ended there and reported as not done.
    const long long deadline = start + kViewerLimitSeconds * 1000000000LL;
    std::string said;
    char chunk[256];
    bool late = false;
    while (spawned == 0) {
        const long long left = (deadline - Now()) / 1000000;
        pollfd wait{output, POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) == 0) {
            late = true;
            kill(child, SIGKILL);
            break;
        }
        const ssize_t n = read(output, chunk, sizeof chunk);
        if (n <= 0)
            break;
        said.append(chunk, static_cast<std::size_t>(n));
    }
    close(output);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    if (late)
        said.erase(said.find("opened ") == std::string::npos ? 0 : said.size());
    ViewerRun run;
    long long shown = 0, opened = 0;
    const std::size_t at = said.find("shown ");
    if (at != std::string::npos && std::sscanf(said.c_str() + at, "shown %lld", &shown) == 1 &&
        shown >= start)
        run.shown = shown - start;
    const std::size_t openedAt = said.find("opened ");
    if (openedAt != std::string::npos && std::sscanf(said.c_str() + openedAt, "opened %lld", &opened) == 1 &&
        run.shown >= 0 && opened >= shown)
        run.opened = opened - shown;
    return run;
}

void TimeViewer(benchmark::State& state, const char* probe, bool open) {
    if (!probe || !*probe) {
        state.SkipWithError("no probe (BENCH_OLD_VIEWER_PROBE unset)");
        return;
    }
    const fs::path disc = Disc(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const ViewerRun run = RunViewer(probe, disc, open);
        const long long ns = open ? run.opened : run.shown;
        if (ns < 0) {
            state.SkipWithError(open ? "the series was not shown within 180 s"
                                     : "the lists were not shown within 180 s");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}

void BM_ViewerListsShown(benchmark::State& state) {
    TimeViewer(state, VIEWER_PROBE, false);
}
void BM_ViewerSeriesOpened(benchmark::State& state) {
    TimeViewer(state, VIEWER_PROBE, true);
}
void BM_OldViewerListsShown(benchmark::State& state) {
    TimeViewer(state, std::getenv("BENCH_OLD_VIEWER_PROBE"), false);
}
void BM_OldViewerSeriesOpened(benchmark::State& state) {
    TimeViewer(state, std::getenv("BENCH_OLD_VIEWER_PROBE"), true);
}

void SeriesCounts(benchmark::internal::Benchmark* b) {
    for (int n : {2500, 5000, 10000, 20000, 50000, 100000})
        b->Arg(n);
}

BENCHMARK(BM_ReadDirectory)->Apply(SeriesCounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreeFilledBySeriesKeys)->Apply(SeriesCounts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PagingStepAmongSeries)->Arg(2500)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RelinkAfterRebuild)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ViewerListsShown)
    ->Apply(SeriesCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ViewerSeriesOpened)
    ->Apply(SeriesCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_OldViewerListsShown)
    ->Apply(SeriesCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OldViewerSeriesOpened)
    ->Apply(SeriesCounts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
