// Reading a long multi-frame run, ours beside DCMTK's on the same files in the same run: an XA run of 1,000
// frames of 1024 x 1024 8-bit samples (1 GiB) and one of 1,500 frames of 512 x 512 12-bit samples in 16
// (750 MiB), written into the build folder by DCMTK at their first use.
// - WholeRead: the whole run as the viewer's series loader and the multi-frame player read it
//   (LoadDicomImage: every frame read and prepared for display), beside DCMTK's DcmFileFormat::loadFile with
//   every value loaded and the pixel array taken (dcmtk). The peak of resident memory each adds is a counter
//   (peak_MiB; the files' pixel bytes as run_MiB).
// - FirstFrame: the first frame ready to show as the control's file road reads it (the multi-frame loader:
//   header, then frame 1 prepared and windowed into its display buffer), beside DCMTK reading the header with
//   its values left in the file and then frame 1 alone (getUncompressedFrame).
// After the runs the ratios of our median time over DCMTK's are printed (goal for the whole read: at most
// 1.5), with the ratios of the repetitions run side by side and their spread. Repetitions are interleaved at
// random so the machine's drift hits both sides alike; the files are read from the page cache after their
// first read, for both sides. The processor column counts every thread of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfcache.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"

namespace {

using Run = bench::XaRun;

constexpr Run kRuns[] = {{"xa1024x1000", 1024, 1000, 8}, {"run512x1500", 512, 1500, 16}};

using bench::MiB;

bool ReadOursWhole(const std::string& path) {
    DcmData* data = nullptr;
    const bool read = LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1) != nullptr;
    delete data;
    return read;
}

bool ReadDcmtkWhole(const std::string& native, uint16_t bits) {
    DcmFileFormat file;
    if (file.loadFile(native.c_str(), EXS_Unknown, EGL_noChange, std::numeric_limits<Uint32>::max()).bad())
        return false;
    if (bits == 8) {
        const Uint8* pixels = nullptr;
        file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels);
        benchmark::DoNotOptimize(pixels);
        return pixels != nullptr;
    }
    const Uint16* pixels = nullptr;
    file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels);
    benchmark::DoNotOptimize(pixels);
    return pixels != nullptr;
}

bool ReadOursFirstFrame(const std::string& path) {
    CMultiFrameLoader loader;
    if (!loader.OpenFile(path.c_str(), nullptr, nullptr) || !loader.LoadNextFrame())
        return false;
    DcmData* data = loader.GetDataset();
    const BYTE* shown = PixelsOf(*data).GetDisplayBuffer(1, 1, 0, 0, 0);
    benchmark::DoNotOptimize(shown);
    return shown != nullptr;
}

bool ReadDcmtkFirstFrame(const std::string& native, const Run& run) {
    DcmFileFormat file;
    if (file.loadFile(native.c_str()).bad())
        return false;
    DcmElement* pixels = nullptr;
    if (file.getDataset()->findAndGetElement(DCM_PixelData, pixels).bad() || !pixels)
        return false;
    std::vector<Uint8> frame(run.FrameBytes());
    Uint32 start = 0;
    OFString model;
    DcmFileCache cache;
    return pixels
        ->getUncompressedFrame(file.getDataset(), 0, start, frame.data(), static_cast<Uint32>(frame.size()),
                               model, &cache)
        .good();
}

std::string Name(const char* what, const Run& run, const char* side) {
    return std::string(what) + "/" + run.name + "/" + side;
}

void Register(const Run& run) {
    const std::string native = bench::RunFile(run);
    const std::string path = winpath::FromNative(native);
    const double runMiB = MiB(static_cast<double>(run.PixelBytes()));
    auto whole = [=](benchmark::State& state, bool ours) {
        double peak = 0;
        for (auto _ : state) {
            bool read = false;
            const int64_t added = bench::PeakResidentBytes(
                [&] { read = ours ? ReadOursWhole(path) : ReadDcmtkWhole(native, run.bits); });
            if (!read) {
                state.SkipWithError("the run could not be read");
                break;
            }
            peak = MiB(static_cast<double>(added));
        }
        state.counters["peak_MiB"] = peak;
        state.counters["run_MiB"] = runMiB;
    };
    auto first = [=](benchmark::State& state, bool ours) {
        for (auto _ : state)
            if (!(ours ? ReadOursFirstFrame(path) : ReadDcmtkFirstFrame(native, run))) {
                state.SkipWithError("the first frame could not be read");
                break;
            }
    };
    for (const bool ours : {true, false}) {
        const char* side = ours ? "ours" : "dcmtk";
        benchmark::RegisterBenchmark(Name("WholeRead", run, side).c_str(), whole, ours)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(Name("FirstFrame", run, side).c_str(), first, ours)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    }
}

std::string Reported(const char* what, const Run& run, const char* side) {
    return Name(what, run, side) + "/iterations:1/process_time/real_time";
}

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    for (const Run& run : kRuns)
        Register(run);
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\nour time / DCMTK's time (goal for the whole read: at most 1.5)\n");
    for (const Run& run : kRuns) {
        const std::string label = std::string("whole read ") + run.name;
        reporter.PrintRatio(label, Reported("WholeRead", run, "ours"), Reported("WholeRead", run, "dcmtk"));
        reporter.PrintPairRatios(label, Reported("WholeRead", run, "ours"),
                                 Reported("WholeRead", run, "dcmtk"));
    }
    for (const Run& run : kRuns) {
        const std::string label = std::string("first frame ") + run.name;
        const std::string ours = Name("FirstFrame", run, "ours") + "/process_time/real_time";
        const std::string dcmtk = Name("FirstFrame", run, "dcmtk") + "/process_time/real_time";
        reporter.PrintRatio(label, ours, dcmtk);
    }
    benchmark::Shutdown();
    return 0;
}
