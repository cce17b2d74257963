// Reading a DICOM file: our Part 10 reader (DcmData::LoadFile, whole file, all frames, as the image loader
// reads) side by side with DCMTK's DcmFileFormat::loadFile on the same files in the same run: 512 x 512,
// 2048 x 2048 and 4096 x 4096 16-bit images and a file of about 100 MB (200 frames of 512 x 512). DCMTK
// leaves values above 4 KB in the file until they are used; its "all values" runs make it load them, which
// is the work our reader does, and the ratios compare with those. After the runs the ratios (our median time
// over DCMTK's) and the peak of memory each reader adds for the 100 MB file are printed.
#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "platform/win32/paths.h"

namespace {

const bench::Image kImages[] = {bench::kCt512, bench::kDx2048, bench::kDx4096, bench::kRun200};

bool ReadOurs(const std::string& path) {
    DcmData data;
    if (!data.LoadFile(path.c_str(), true, false))
        return false;
    benchmark::DoNotOptimize(data.GetOrgPixelMemory()->GetData());
    return true;
}

bool ReadDcmtk(const std::string& native, bool allValues) {
    const Uint32 maxReadLength = allValues ? std::numeric_limits<Uint32>::max() : DCM_MaxReadLength;
    DcmFileFormat file;
    if (file.loadFile(native.c_str(), EXS_Unknown, EGL_noChange, maxReadLength).bad())
        return false;
    const Uint16* pixels = nullptr;
    if (allValues)
        file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels);
    benchmark::DoNotOptimize(pixels);
    return true;
}

void Ours(benchmark::State& state, const std::string& native) {
    const std::string path = winpath::FromNative(native);
    for (auto _ : state)
        if (!ReadOurs(path))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(native)));
}

void Dcmtk(benchmark::State& state, const std::string& native, bool allValues) {
    for (auto _ : state)
        if (!ReadDcmtk(native, allValues))
            state.SkipWithError("read failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(native)));
}

std::string Name(const bench::Image& image, const char* side) {
    return std::string("Read/") + image.name + "/" + side;
}

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    for (const bench::Image& image : kImages) {
        const std::string file = bench::File(image);
        const auto unit = image.side * image.frames > 512 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark(Name(image, "ours").c_str(), Ours, file)->Unit(unit);
        benchmark::RegisterBenchmark(Name(image, "dcmtk_all_values").c_str(), Dcmtk, file, true)->Unit(unit);
        benchmark::RegisterBenchmark(Name(image, "dcmtk_deferred").c_str(), Dcmtk, file, false)->Unit(unit);
    }
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;

    std::printf("\nour time / DCMTK's time (goal: at most 1)\n");
    for (const bench::Image& image : kImages) {
        const std::string label = std::string(image.name) + ", DCMTK loading all values";
        reporter.PrintRatio(label, Name(image, "ours"), Name(image, "dcmtk_all_values"));
    }
    for (const bench::Image& image : kImages) {
        const std::string label = std::string(image.name) + ", DCMTK deferring pixels";
        reporter.PrintRatio(label, Name(image, "ours"), Name(image, "dcmtk_deferred"));
    }

    // The peaks only when the large file was measured, so a filtered run stays short.
    if (reporter.Median(Name(bench::kRun200, "ours")) <= 0)
        return 0;
    const std::string large = bench::File(bench::kRun200);
    const std::string largePath = winpath::FromNative(large);
    const int64_t ours = bench::PeakResidentBytes([&] { ReadOurs(largePath); });
    const int64_t dcmtk = bench::PeakResidentBytes([&] { ReadDcmtk(large, true); });
    std::printf("\npeak memory added reading %s (%.1f MiB): ours %.1f MiB, DCMTK (all values) %.1f MiB\n",
                bench::kRun200.name, bench::FileMiB(large), static_cast<double>(ours) / (1 << 20),
                static_cast<double>(dcmtk) / (1 << 20));
    benchmark::Shutdown();
    return 0;
}
