// From file to the first display buffer, ours beside DCMTK's on the same files in the same run:
// - one image loaded whole through the load entry (LoadDicomImage: read, decode, rescale into stored frames,
//   mask, shutters) and windowed with its file window, against DicomImage + setWindow + getOutputData(8);
//   512, 2048 and 4096 pixels a side, native and JPEG lossless;
// - the first frame of a 300-frame 512 x 512 run opened for frames on demand (header, one frame, its display
//   buffer), which must not cost the whole run, against DicomImage reading the first frame only;
// - the whole run loaded and its first frame shown, against DicomImage of every frame.
// Both sides get the same kind of pages: large transparent pages are turned off for the whole process
// (PR_SET_THP_DISABLE), so our pixel blocks, which ask for them, and DCMTK's, which do not, are both made of
// ordinary 4 KB pages and fault alike. Both sides also start every iteration from the same heap state: before
// each, out of the timing, the C library gives every freed page back to the system (malloc_trim), so neither
// side reuses pages the previous iteration faulted in (the 2048 and 4096 images' blocks would otherwise be
// kept warm for one side and mapped afresh for the other, by the allocator's own thresholds), as a process
// opening its first image finds them. Each side reports the page faults of an iteration ("faults"). After
// the runs the ratios (our median time over DCMTK's), then the ratio of each pair of repetitions run side by
// side with their median and spread, the faults of the first-frame comparison, and the peak memory each side
// adds for the whole run, native and JPEG lossless, are printed. The processor column counts every thread.
// Run it pinned to one processor too (bench/run-side-by-side.sh).
#include <benchmark/benchmark.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"

namespace {

const bench::Image kImages[] = {bench::kCt512,      bench::kCt512Jpeg, bench::kDx2048,
                                bench::kDx2048Jpeg, bench::kDx4096,    bench::kDx4096Jpeg};

bool ShowOurs(const std::string& path) {
    DcmData* data = nullptr;
    const bool ok = LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1) &&
                    PixelsOf(*data).GetDisplayBuffer(1, 1, 0, 0, 0) != nullptr;
    delete data;
    return ok;
}

bool ShowFirstFrameOurs(const std::string& path) {
    CMultiFrameLoader loader;
    return loader.OpenFile(path.c_str(), nullptr, nullptr) && loader.LoadNextFrame() &&
           PixelsOf(*loader.GetDataset()).GetDisplayBuffer(1, 1, 0, 0, 0) != nullptr;
}

// frames 0: all of them.
bool ShowDcmtk(const std::string& native, const bench::Image& image, unsigned long frames) {
    DicomImage picture(native.c_str(), frames ? CIF_UsePartialAccessToPixelData : 0, 0, frames);
    if (picture.getStatus() != EIS_Normal || !picture.setWindow(image.centre, image.width))
        return false;
    const void* out = picture.getOutputData(8, 0);
    benchmark::DoNotOptimize(out);
    return out != nullptr;
}

long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The heap state both sides start each iteration from: no freed page kept.
void GiveBackFreedPages(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void Ours(benchmark::State& state, const std::string& native, bool firstFrameOnly) {
    const std::string path = winpath::FromNative(native);
    long faults = 0;
    for (auto _ : state) {
        GiveBackFreedPages(state);
        const long before = PageFaults();
        if (!(firstFrameOnly ? ShowFirstFrameOurs(path) : ShowOurs(path)))
            state.SkipWithError("no display buffer");
        faults += PageFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

void Dcmtk(benchmark::State& state, const std::string& native, const bench::Image& image,
           unsigned long frames) {
    long faults = 0;
    for (auto _ : state) {
        GiveBackFreedPages(state);
        const long before = PageFaults();
        if (!ShowDcmtk(native, image, frames))
            state.SkipWithError("DCMTK gave no picture");
        faults += PageFaults() - before;
    }
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}

std::string Name(const char* image, const char* what, const char* side) {
    return std::string("Display/") + image + "/" + what + "/" + side;
}

// The name the library reports a run under: its processor time is the process's.
std::string Reported(const char* image, const char* what, const char* side) {
    return Name(image, what, side) + "/process_time";
}

} // namespace

int main(int argc, char** argv) {
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
        std::fprintf(stderr, "large pages could not be turned off: our side may fault fewer pages\n");
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    DJDecoderRegistration::registerCodecs();
    for (const bench::Image& image : kImages) {
        const std::string file = bench::File(image);
        benchmark::RegisterBenchmark(Name(image.name, "whole", "ours").c_str(), Ours, file, false)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name(image.name, "whole", "dcmtk").c_str(), Dcmtk, file, image, 0ul)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    const bench::Image& run = bench::kRun300;
    const std::string runFile = bench::File(run);
    benchmark::RegisterBenchmark(Name(run.name, "first_frame", "ours").c_str(), Ours, runFile, true)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(Name(run.name, "first_frame", "dcmtk").c_str(), Dcmtk, runFile, run, 1ul)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(Name(run.name, "whole", "ours").c_str(), Ours, runFile, false)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(Name(run.name, "whole", "dcmtk").c_str(), Dcmtk, runFile, run, 0ul)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime();

    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;

    std::printf("\nour time / DCMTK's time, file to first display buffer (goal: at most 1)\n");
    for (const bench::Image& image : kImages)
        reporter.PrintRatio(image.name, Reported(image.name, "whole", "ours"),
                            Reported(image.name, "whole", "dcmtk"));
    for (const char* what : {"first_frame", "whole"})
        reporter.PrintRatio(std::string(run.name) + " " + what, Reported(run.name, what, "ours"),
                            Reported(run.name, what, "dcmtk"));
    std::printf(
        "\neach repetition's ratio beside the peer's of the same rank, their median, lowest and highest\n");
    for (const bench::Image& image : kImages)
        reporter.PrintPairRatios(image.name, Reported(image.name, "whole", "ours"),
                                 Reported(image.name, "whole", "dcmtk"));
    for (const char* what : {"first_frame", "whole"})
        reporter.PrintPairRatios(std::string(run.name) + " " + what, Reported(run.name, what, "ours"),
                                 Reported(run.name, what, "dcmtk"));
    const double oursFaults = reporter.CounterMedian(Reported(run.name, "first_frame", "ours"), "faults");
    const double dcmtkFaults = reporter.CounterMedian(Reported(run.name, "first_frame", "dcmtk"), "faults");
    if (oursFaults >= 0 && dcmtkFaults >= 0)
        std::printf("\npage faults of %s's first frame (median): ours %.0f, DCMTK %.0f\n", run.name,
                    oursFaults, dcmtkFaults);

    // The peaks only when the whole run was measured, so a filtered run stays short.
    if (reporter.Median(Reported(run.name, "whole", "ours")) <= 0)
        return 0;
    std::printf("\n");
    for (const bench::Image& image : {run, bench::kRun300Jpeg}) {
        const std::string file = bench::File(image);
        const std::string path = winpath::FromNative(file);
        const int64_t ours = bench::PeakResidentBytes([&] { ShowOurs(path); });
        const int64_t dcmtk = bench::PeakResidentBytes([&] { ShowDcmtk(file, image, 0); });
        std::printf("peak memory added loading %s whole (%.1f MiB): ours %.1f MiB, DCMTK %.1f MiB\n",
                    image.name, bench::FileMiB(file), static_cast<double>(ours) / (1 << 20),
                    static_cast<double>(dcmtk) / (1 << 20));
    }
    DJDecoderRegistration::cleanup();
    benchmark::Shutdown();
    return 0;
}
