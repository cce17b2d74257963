// The series cache and its prefetch on a long CT series of 512 x 512 slices (200 and 2,000 files), without
// display controls, so that what is timed is the loader and the reader alone:
// - Paging: a series opened as the loader opens it, then paged four viewports a step, one step a 60 Hz
//   frame, while the prefetch reads the rest. The iteration's time is its longest step (goal: one frame,
//   16.7 ms), also with every file read delayed by 5 ms as a slow drive delays it. A step that finds its
//   files unread reads them itself; the longest step whose files were all read ahead is reported apart
//   (read_ahead_step_ms): it reads nothing, so all of it is waiting. The longest wait of any step for the
//   prefetch (its time less its own reads: longest_wait_ms) should be one file's read at most; the steps'
//   mean and the steps over a frame show how far the paging outran the reading. Four new files a frame
//   outrun a slow drive, whoever reads them.
// - Reopening: the series opened, read whole, closed, ten times over; the resident memory the program adds
//   after the first open and close and after the tenth, and the time the whole series took to read then.
//   Closing should give the memory back and the tenth open cost what the first did. The same with a new
//   prefetch thread for each open shows what one thread kept for the program saves. Run with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=524288 to see the pixel blocks mapped one by one instead.
// The slices are links to one file written by DCMTK: every read parses and copies the pixels afresh.
// The paging's time is set by hand (its longest step); the reopening's processor column counts every
// thread of the process, the reader's too.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchSupport.h"
#include "tests/browser/FakeSeriesView.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesViewports.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kViewports = 4;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr int kMaxSteps = 120; // two seconds of paging

// The folder "series<n>" of the data folder, made on first use, relative to it (the current folder).
std::string SeriesFolder(int files) {
    const std::string folder = "series" + std::to_string(files);
    const std::string source = bench::File(bench::kCt512);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int i = 1; i <= files; ++i) {
        const std::string path = folder + "/IM" + std::to_string(i);
        if (std::filesystem::exists(path, ec))
            continue;
        std::filesystem::create_hard_link(source, path, ec);
        if (ec)
            std::filesystem::copy_file(source, path, ec);
        if (ec) {
            std::fprintf(stderr, "cannot make %s\n", path.c_str());
            std::abort();
        }
    }
    return folder;
}

// The paging thread's own reads, added up: a step's time less its own reads is its wait for the prefetch.
// Both are touched by the paging thread alone.
std::thread::id gPagingThread;
Clock::duration gOwnReads{};

int TimedRead(const char* path, DcmData** slot, std::chrono::milliseconds delay) {
    const auto start = Clock::now();
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
    const int read = ReadWithLoadDicomImage(path, slot);
    if (std::this_thread::get_id() == gPagingThread)
        gOwnReads += Clock::now() - start;
    return read;
}
int Read(const char* path, DcmData** slot) {
    return TimedRead(path, slot, std::chrono::milliseconds(0));
}
// A drive that takes 5 ms more for every file.
int SlowRead(const char* path, DcmData** slot) {
    return TimedRead(path, slot, std::chrono::milliseconds(5));
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The series opened as the loader opens it: the prefetch stopped, the old series freed, the first page read
// on this thread, then the prefetch started for the rest.
void Open(CThreadReader& reader, browsertest::FakeSeriesView& view, const std::string& folder, int files,
          SeriesFileReader read) {
    reader.Stop(1);
    FreeSeriesDatasets(&view);
    FreeSeriesFileList();
    gSeriesFileList = new SeriesFileList;
    for (int i = 1; i <= files; ++i)
        gSeriesFileList->Add(folder + "\\IM" + std::to_string(i), nullptr);
    gSeriesDatasetCache = new SeriesDatasetCache(files, read);
    for (int j = 0; j < kViewports; ++j)
        series::ShowFileOrClear(view, j, j);
    reader.Start();
}

void Close(CThreadReader& reader, browsertest::FakeSeriesView& view) {
    reader.Stop(1);
    for (int j = 0; j < view.GetViewportCount(); ++j)
        view.ClearViewport(j);
    FreeSeriesDatasets(&view);
    FreeSeriesFileList();
}

struct Series {
    CThreadReader reader;
    browsertest::FakeSeriesView view{kViewports};
    Series() { gThreadReader = &reader; }
    ~Series() {
        Close(reader, view);
        gThreadReader = nullptr;
    }
};

void PageWhileReading(benchmark::State& state, SeriesFileReader read) {
    const int files = static_cast<int>(state.range(0));
    const std::string folder = SeriesFolder(files);
    Series series;
    gPagingThread = std::this_thread::get_id();
    double steps = 0, readAhead = 0, ownReads = 0, overFrame = 0;
    Clock::duration longestCached{}, longestWait{}, total{};
    for (auto _ : state) {
        Open(series.reader, series.view, folder, files, read);
        Clock::duration longest{};
        int step = 0;
        for (int first = kViewports; step < kMaxSteps && first < files && series.reader.IsRunning();
             first += kViewports, ++step) {
            int unread = 0;
            {
                std::lock_guard<std::mutex> hold(gReaderLock);
                for (int j = 0; j < kViewports && first + j < files; ++j)
                    unread += gSeriesFileList->loaded[first + j] ? 0 : 1;
            }
            const auto start = Clock::now();
            const auto readBefore = gOwnReads;
            series::ShowPage(series.view, first);
            const auto took = Clock::now() - start;
            longest = std::max(longest, took);
            longestWait = std::max(longestWait, took - (gOwnReads - readBefore));
            total += took;
            overFrame += took > kFrame ? 1 : 0;
            // A page read ahead whole needs no file read: all its time is waiting.
            if (unread == 0)
                longestCached = std::max(longestCached, took);
            ownReads += unread;
            std::this_thread::sleep_until(start + kFrame);
        }
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
        steps += step;
        {
            std::lock_guard<std::mutex> hold(gReaderLock);
            readAhead += static_cast<double>(
                std::count(gSeriesFileList->loaded.begin(), gSeriesFileList->loaded.end(), 1));
        }
        Close(series.reader, series.view);
    }
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    // Files in the cache when paging ended: the reader went on while the pages were shown.
    state.counters["files_read"] = benchmark::Counter(readAhead, benchmark::Counter::kAvgIterations);
    // Files the steps found unread (read by the step itself, or by the reader while the step waited).
    state.counters["unread"] = benchmark::Counter(ownReads, benchmark::Counter::kAvgIterations);
    state.counters["read_ahead_step_ms"] = std::chrono::duration<double, std::milli>(longestCached).count();
    // The longest a step waited for the prefetch (its time less its own reads): at most one file's read.
    state.counters["longest_wait_ms"] = std::chrono::duration<double, std::milli>(longestWait).count();
    // The steps' mean, and how many of them missed their frame.
    state.counters["mean_step_ms"] =
        steps > 0 ? std::chrono::duration<double, std::milli>(total).count() / steps : 0.0;
    state.counters["over_frame"] = benchmark::Counter(overFrame, benchmark::Counter::kAvgIterations);
}

void BM_PageWhileReading(benchmark::State& state) {
    PageWhileReading(state, Read);
}
void BM_PageWhileReadingSlowDrive(benchmark::State& state) {
    PageWhileReading(state, SlowRead);
}
// Both drives on the same series, measured alike.
void PagedSeries(benchmark::internal::Benchmark* b) {
    b->Arg(200)->Arg(2000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PageWhileReading)->Apply(PagedSeries);
BENCHMARK(BM_PageWhileReadingSlowDrive)->Apply(PagedSeries);

// With threadPerOpen each open gets a prefetch of its own, as when every series started its own thread: the
// C library then gives each thread's reads a heap of their own.
void ReopenSeries(benchmark::State& state, bool threadPerOpen) {
    const int files = static_cast<int>(state.range(0));
    const std::string folder = SeriesFolder(files);
    Series series;
    malloc_trim(0); // what earlier runs left freed is not this run's
    const double base = ResidentMiB();
    double afterOpen[10] = {}, afterClose[10] = {}, readSeconds[10] = {};
    for (auto _ : state) {
        for (int n = 0; n < 10; ++n) {
            std::unique_ptr<CThreadReader> own;
            if (threadPerOpen) {
                own = std::make_unique<CThreadReader>();
                gThreadReader = own.get();
            }
            CThreadReader& reader = threadPerOpen ? *own : series.reader;
            const auto start = Clock::now();
            Open(reader, series.view, folder, files, ReadWithLoadDicomImage);
            while (reader.IsRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            readSeconds[n] = std::chrono::duration<double>(Clock::now() - start).count();
            afterOpen[n] = ResidentMiB() - base;
            Close(reader, series.view);
            afterClose[n] = ResidentMiB() - base;
            gThreadReader = &series.reader;
        }
    }
    state.counters["open1_MiB"] = afterOpen[0];
    state.counters["close1_MiB"] = afterClose[0];
    state.counters["open10_MiB"] = afterOpen[9];
    state.counters["close10_MiB"] = afterClose[9];
    state.counters["read1_s"] = readSeconds[0];
    state.counters["read10_s"] = readSeconds[9];
}

void BM_ReopenSeries(benchmark::State& state) {
    ReopenSeries(state, false);
}
void BM_ReopenSeriesThreadPerOpen(benchmark::State& state) {
    ReopenSeries(state, true);
}
// Both ways of reading on the same series, measured alike.
void ReopenedSeries(benchmark::internal::Benchmark* b) {
    b->Arg(200)->Arg(2000)->Iterations(1)->UseRealTime()->MeasureProcessCPUTime()->Unit(
        benchmark::kMillisecond);
}
BENCHMARK(BM_ReopenSeriesThreadPerOpen)->Apply(ReopenedSeries);
BENCHMARK(BM_ReopenSeries)->Apply(ReopenedSeries);

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    bench::RatioReporter reporter;
    return bench::Run(argc, argv, reporter) ? 0 : 1;
}
