// Real-time playback of a 512 x 512 run, as a control's display thread plays it: each frame read through the
// multi-frame loader when first shown, switched into the display bitmap (its window applied), then painted
// through the engine in the playback draw mode. One iteration is one frame; the run is played from a native
// file and from a JPEG-lossless one, its frames freed behind the playback so every frame is read again, as
// on a first play. The split of a frame's time is printed per run as read_ms, window_ms and paint_ms. After
// the runs the sustained frames per second are printed beside the 30 frames a second an XA run asks, and the
// peak of memory playing each run once through beside the size of its file.
// The processor column counts every thread of the process.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/OffscreenSurface.h"
#include "control/CMorvane.h"
#include "pixels/CMultiFrameLoader.h"
#include "platform/win32/paths.h"

namespace {

constexpr int kViewport = 512;
constexpr double kGoalFps = 30;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Where a frame's time goes.
struct Split {
    double read = 0;   // the frame read from the file and decoded (the loader)
    double window = 0; // switched into the display bitmap, its window applied
    double paint = 0;  // drawn through the engine
};

// The report, keeping each repetition's split of a frame's time as its counters give it, to print after the
// runs under the stages' names.
class PlaybackReporter : public bench::RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            auto counter = [&](const char* name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : it->second.value;
            };
            Split& s = m_splits[run.run_name.str()].emplace_back();
            s.read = counter("read_ms");
            s.window = counter("window_ms");
            s.paint = counter("paint_ms");
        }
        RatioReporter::ReportRuns(runs);
    }

    void PrintSplit(const std::string& name, const char* label) const {
        const auto it = m_splits.find(name);
        if (it == m_splits.end() || it->second.empty())
            return;
        std::vector<double> read, window, paint;
        for (const Split& s : it->second) {
            read.push_back(s.read);
            window.push_back(s.window);
            paint.push_back(s.paint);
        }
        std::printf(
            "%-44s read %.3f ms, window %.3f ms, paint %.3f ms a frame (medians of %zu repetitions)\n", label,
            MedianOf(read), MedianOf(window), MedianOf(paint), it->second.size());
    }

private:
    static double MedianOf(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<Split>> m_splits;
};

// A run opened as a control's display thread opens it, shown frame by frame.
class Player {
public:
    explicit Player(const bench::Image& image) : m_surface(kViewport) {
        const std::string path = winpath::FromNative(bench::File(image));
        int width = 0, centre = 0;
        m_open = m_loader.OpenFile(path.c_str(), nullptr, nullptr) && m_loader.LoadNextFrame() &&
                 m_engine.SetDataset(m_surface.dc(), m_loader.GetDataset(), &m_frames, &width, &centre);
        if (!m_open)
            return;
        m_engine.SetClientRect(CRect(0, 0, kViewport, kViewport));
        m_engine.FitAndCenter(CRect(0, 0, kViewport, kViewport), FALSE);
        m_engine.SetDrawMode(CMorvane::DRAW_DRAWDIB);
        m_engine.SetFullDrawing(FALSE);
    }
    ~Player() { m_engine.Clear(); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    bool IsOpen() const { return m_open; }
    int Frames() const { return m_frames; }

    // Shows frame n (from 1), then frees every other frame, so the next pass reads every frame again.
    bool Show(int frame, Split& split) {
        const Clock::time_point start = Clock::now();
        if (!m_loader.IsFrameLoaded(frame) && !m_loader.LoadFrame(frame))
            return false;
        const Clock::time_point readDone = Clock::now();
        Clock::time_point windowDone;
        m_engine.WorkOnPicture([&](CDIBWrapper&) {
            m_engine.SetShownFrame(frame);
            windowDone = Clock::now();
            m_engine.DrawView(m_surface.dc());
        });
        const Clock::time_point paintDone = Clock::now();
        split.read += Seconds(start, readDone);
        split.window += Seconds(readDone, windowDone);
        split.paint += Seconds(windowDone, paintDone);
        m_loader.ReleaseFramesExcept(frame);
        return true;
    }

private:
    bench::OffscreenSurface m_surface;
    CMultiFrameLoader m_loader;
    CMorvane m_engine;
    int m_frames = 0;
    bool m_open = false;
};

void Play(benchmark::State& state, const bench::Image& image) {
    Player player(image);
    if (!player.IsOpen()) {
        state.SkipWithError("no run");
        return;
    }
    Split split;
    int frame = 1;
    for (auto _ : state) {
        frame = frame % player.Frames() + 1;
        if (!player.Show(frame, split)) {
            state.SkipWithError("a frame could not be read");
            break;
        }
    }
    const double n = static_cast<double>(state.iterations());
    // Each counter is named for the one stage it times.
    state.counters["read_ms"] = n ? split.read / n * 1e3 : 0;
    state.counters["window_ms"] = n ? split.window / n * 1e3 : 0;
    state.counters["paint_ms"] = n ? split.paint / n * 1e3 : 0;
    state.counters["frames/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

// The peak of resident memory playing the run once through, only the frame shown kept, beside the size of
// the file: a player that held the file would add as much again.
void PrintPlayingPeak(const bench::Image& image) {
    const std::string file = bench::File(image);
    bool played = true;
    const int64_t peak = bench::PeakResidentBytes([&] {
        Player player(image);
        Split split;
        played = player.IsOpen();
        for (int frame = 1; played && frame <= player.Frames(); ++frame)
            played = player.Show(frame, split);
    });
    if (!played || peak < 0) {
        std::printf("peak memory playing %s: not measured\n", image.name);
        return;
    }
    const double mib = static_cast<double>(peak) / (1 << 20), fileMiB = bench::FileMiB(file);
    std::printf(
        "peak memory added playing %s once through: %.1f MiB, the file %.1f MiB, ratio %.3f (goal: no "
        "copy of the file held)\n",
        image.name, mib, fileMiB, mib / fileMiB);
}

} // namespace

BENCHMARK_CAPTURE(Play, native, bench::kRun300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2);
BENCHMARK_CAPTURE(Play, jpeg_lossless, bench::kRun300Jpeg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(2);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    PlaybackReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    const struct {
        const char* name;
        const bench::Image& image;
    } runs[] = {{"Play/native/min_time:2.000/process_time/real_time", bench::kRun300},
                {"Play/jpeg_lossless/min_time:2.000/process_time/real_time", bench::kRun300Jpeg}};
    std::printf("\n");
    for (const auto& run : runs) {
        const double median = reporter.Median(run.name);
        if (median <= 0)
            continue;
        std::printf("%-44s %.1f frames/s sustained, goal %.0f (%s)\n", run.name, 1.0 / median, kGoalFps,
                    1.0 / median >= kGoalFps ? "met" : "NOT MET");
        reporter.PrintSplit(run.name, run.image.name);
        PrintPlayingPeak(run.image);
    }
    benchmark::Shutdown();
    return 0;
}
