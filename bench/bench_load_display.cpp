// From file to the first display buffer: a 512 x 512 CT slice loaded whole through the load entry
// (LoadDicomImage: read, rescale into stored frames, mask, shutters) and windowed with its file window; and
// the first frame of a long 512 x 512 run opened for frames on demand (header, one frame, its display
// buffer), which must not cost the whole run. The JPEG-lossless copy of the run, loaded whole, reports the
// process's peak memory: run it alone (--benchmark_filter=JpegRun) for a figure of its own.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dicomlib/DcmData.h"
#include "dicomlib/Dictionary.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/LoadDicomImage.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/DicomBytes.h"

namespace {

constexpr int kSide = 512;
constexpr int kRunFrames = 100;

// Signed 12-bit CT samples in HU + 1024, Rescale Intercept -1024, window 40/400.
std::string CtImage(int frames) {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.826.0.1.3680043.10.5417.98.1", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    if (frames > 1)
        d.Text(0x0028, 0x0008, "IS", std::to_string(frames));
    d.Us(0x0028, 0x0010, kSide).Us(0x0028, 0x0011, kSide);
    d.Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12).Us(0x0028, 0x0102, 11).Us(0x0028, 0x0103, 1);
    d.Text(0x0028, 0x1050, "DS", "40").Text(0x0028, 0x1051, "DS", "400");
    d.Text(0x0028, 0x1052, "DS", "-1024").Text(0x0028, 0x1053, "DS", "1");
    std::string pixels(static_cast<std::size_t>(frames) * kSide * kSide * 2, '\0');
    for (std::size_t i = 0; i < pixels.size(); i += 2) {
        const int x = static_cast<int>(i / 2 % kSide), y = static_cast<int>(i / 2 / kSide % kSide);
        const int dx = x - kSide / 2, dy = y - kSide / 2;
        const int value = dx * dx + dy * dy < 200 * 200 ? 1024 + (x + y) % 64 : 24; // water-like body in air
        pixels[i] = static_cast<char>(value & 0xFF);
        pixels[i + 1] = static_cast<char>(value >> 8);
    }
    d.Element(0x7FE0, 0x0010, "OW", pixels);
    return DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
}

// The files of the run, in a folder of their own removed at exit.
struct Files {
    std::string folder;
    std::string slice;
    std::string run;
    std::string jpegRun; // empty when the DCMTK tools are not there
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Files& TheFiles() {
    static const Files files = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "bench_load_display-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            std::abort();
        std::ofstream(folder + "/slice.dcm", std::ios::binary) << CtImage(1);
        std::ofstream(folder + "/run.dcm", std::ios::binary) << CtImage(kRunFrames);
        // The dictionary is read from the current folder.
        std::filesystem::copy_file(GALDRIC_DICOM_DIC, folder + "/dicom.dic");
        if (chdir(folder.c_str()) != 0 || !gDictionary.Load())
            std::abort();
        const bool jpeg = std::system("dcmcjpeg +e1 run.dcm jpeg_run.dcm > /dev/null 2>&1") == 0;
        return Files{folder, winpath::FromNative(folder + "/slice.dcm"),
                     winpath::FromNative(folder + "/run.dcm"),
                     jpeg ? winpath::FromNative(folder + "/jpeg_run.dcm") : std::string()};
    }();
    return files;
}

void BM_SliceToFirstDisplayBuffer(benchmark::State& state) {
    const std::string& path = TheFiles().slice;
    for (auto _ : state) {
        DcmData* data = nullptr;
        if (!LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1))
            state.SkipWithError("load failed");
        else
            benchmark::DoNotOptimize(data->GetDisplayBuffer(1, 1, 0, 0, 0));
        delete data;
    }
}
BENCHMARK(BM_SliceToFirstDisplayBuffer)->Unit(benchmark::kMillisecond);

void BM_RunToFirstDisplayBuffer(benchmark::State& state) {
    const std::string& path = TheFiles().run;
    for (auto _ : state) {
        CMultiFrameLoader loader;
        if (!loader.OpenFile(path.c_str(), nullptr, nullptr) || !loader.LoadNextFrame())
            state.SkipWithError("first frame failed");
        else
            benchmark::DoNotOptimize(loader.GetDataset()->GetDisplayBuffer(1, 1, 0, 0, 0));
    }
}
BENCHMARK(BM_RunToFirstDisplayBuffer)->Unit(benchmark::kMillisecond);

// Peak resident memory of this program run again to load `path` whole (nothing for an empty path), in a
// process of its own so that making the files counts for nothing. -1 when it cannot be run.
double PeakMiBOfLoad(const std::string& path) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        execl("/proc/self/exe", "bench_load_display", "--load-whole", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The JPEG-lossless run loaded whole to its first display buffer. Peak memory: that of a process loading the
// file, less that of one loading nothing; the compressed file's size beside it.
void BM_JpegRunLoadedWhole(benchmark::State& state) {
    const std::string& path = TheFiles().jpegRun;
    if (path.empty()) {
        state.SkipWithError("dcmcjpeg not found");
        return;
    }
    for (auto _ : state) {
        DcmData* data = nullptr;
        if (!LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1))
            state.SkipWithError("load failed");
        else
            benchmark::DoNotOptimize(data->GetDisplayBuffer(1, 1, 0, 0, 0));
        delete data;
    }
    const double loaded = PeakMiBOfLoad(path), idle = PeakMiBOfLoad("");
    if (loaded < 0 || idle < 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    state.counters["load_peak_MiB"] = loaded - idle;
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(
                                     std::filesystem::path(TheFiles().folder) / "jpeg_run.dcm")) /
                                 (1024.0 * 1024.0);
}
BENCHMARK(BM_JpegRunLoadedWhole)->Unit(benchmark::kMillisecond);

// Run as the measuring process: loads the file whole to its first display buffer, or nothing.
int LoadWhole(const char* path) {
    if (!*path)
        return 0;
    if (!gDictionary.Load())
        return 1;
    DcmData* data = nullptr;
    const bool ok =
        LoadDicomImage(path, &data, 1, nullptr, nullptr, 1) && data->GetDisplayBuffer(1, 1, 0, 0, 0);
    delete data;
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load-whole")
        return LoadWhole(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
