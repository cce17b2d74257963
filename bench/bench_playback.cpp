// Real-time playback of a 512 x 512 run, as a control's display thread plays it: each frame read through the
// multi-frame loader when first shown, switched into the display bitmap (its window applied), then painted
// through the engine in the playback draw mode. One iteration is one frame; the run is played from a native
// file and from a JPEG-lossless one, its frames freed behind the playback so every frame is read again, as
// on a first play. After the runs the sustained frames per second and the split of a frame's time between
// read, window and paint are printed beside the 30 frames a second an XA run asks.
#include <chrono>
#include <cstdlib>
#include <memory>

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

void Play(benchmark::State& state, const bench::Image& image) {
    const std::string path = winpath::FromNative(bench::File(image));
    bench::OffscreenSurface surface{kViewport};
    CMultiFrameLoader loader;
    CMorvane engine;
    int frames = 0, width = 0, centre = 0;
    if (!loader.OpenFile(path.c_str(), nullptr, nullptr) || !loader.LoadNextFrame() ||
        !engine.SetDataset(surface.dc(), loader.GetDataset(), &frames, &width, &centre)) {
        state.SkipWithError("no run");
        return;
    }
    engine.SetClientRect(CRect(0, 0, kViewport, kViewport));
    engine.FitAndCenter(CRect(0, 0, kViewport, kViewport), FALSE);
    engine.SetDrawMode(CMorvane::DRAW_DRAWDIB);
    engine.SetFullDrawing(FALSE);
    double read = 0, window = 0, paint = 0;
    int frame = 1;
    for (auto _ : state) {
        frame = frame % frames + 1;
        const Clock::time_point start = Clock::now();
        if (!loader.IsFrameLoaded(frame) && !loader.LoadFrame(frame)) {
            state.SkipWithError("a frame could not be read");
            break;
        }
        const Clock::time_point readDone = Clock::now();
        Clock::time_point windowDone;
        {
            const CMorvane::Hold hold = engine.HoldLock();
            engine.SetShownFrame(frame);
            windowDone = Clock::now();
            engine.DrawView(surface.dc());
        }
        const Clock::time_point paintDone = Clock::now();
        read += Seconds(start, readDone);
        window += Seconds(readDone, windowDone);
        paint += Seconds(windowDone, paintDone);
        // Only the frame shown stays, so the next pass reads every frame again.
        loader.ReleaseFramesExcept(frame);
    }
    engine.Clear();
    const double n = static_cast<double>(state.iterations());
    state.counters["read_ms"] = n ? read / n * 1e3 : 0;
    state.counters["window_ms"] = n ? window / n * 1e3 : 0;
    state.counters["paint_ms"] = n ? paint / n * 1e3 : 0;
    state.counters["frames/s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(Play, native, bench::kRun300)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK_CAPTURE(Play, jpeg_lossless, bench::kRun300Jpeg)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    for (const char* name :
         {"Play/native/min_time:2.000/real_time", "Play/jpeg_lossless/min_time:2.000/real_time"}) {
        const double median = reporter.Median(name);
        if (median > 0)
            std::printf("%-44s %.1f frames/s sustained, goal %.0f (%s)\n", name, 1.0 / median, kGoalFps,
                        1.0 / median >= kGoalFps ? "met" : "NOT MET");
    }
    benchmark::Shutdown();
    return 0;
}
