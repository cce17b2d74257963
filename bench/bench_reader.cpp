// Reading a DICOM file: our Part 10 reader (DcmData::LoadFile, whole file, all frames, as the image loader
// reads) side by side with DCMTK's DcmFileFormat::loadFile on the same files in the same run: 512 x 512,
// 2048 x 2048 and 4096 x 4096 16-bit images and a file of about 100 MB (200 frames of 512 x 512). DCMTK
// leaves values above 4 KB in the file until they are used; its "all values" runs make it load them, which
// is the work our reader does, and the ratios compare with those. After the runs the ratios (our median time
// over DCMTK's) and the peak of memory each reader adds for the 100 MB file are printed; then, for the
// JPEG-lossless files, the peak resident memory of reading each in a process of its own: ours (this program
// started again to read that one file) beside dcmdump's (which loads every value), each measured by the
// system (wait4's maximum resident size), and the ratio of what the file adds to each program's start.
// The benchmarks' processor column counts every thread of the process.
#include <benchmark/benchmark.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dicomlib/DcmData.h"
#include "platform/win32/paths.h"

namespace {

const bench::Image kImages[] = {bench::kCt512,  bench::kDx2048,     bench::kDx4096,
                                bench::kRun200, bench::kDx2048Jpeg, bench::kDx4096Jpeg};
const bench::Image kJpegImages[] = {bench::kDx2048Jpeg, bench::kDx4096Jpeg, bench::kRun300Jpeg};
constexpr char kReadOne[] = "--read-one";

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

// The name the library reports a run under: its processor time is the process's.
std::string Reported(const bench::Image& image, const char* side) {
    return Name(image, side) + "/process_time";
}

// The peak resident memory of a program run to its end, in KiB, as the max_rss helper reports it; -1 when it
// could not be run or failed.
long ProcessPeakKiB(std::vector<std::string> args) {
    args.insert(args.begin(), BENCH_MAX_RSS);
    int out[2];
    if (pipe(out) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    long kib = -1;
    return std::sscanf(text.c_str(), "max_rss %ld", &kib) == 1 ? kib : -1;
}

std::string ThisProgram() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// Ours and dcmdump's peaks for each JPEG-lossless file, each read in a process of its own. The programs start
// from different sizes (ours maps Qt and the platform, DCMTK and the dictionary), so each is also run on the
// small native image, and the ratio compares what the file adds above that start.
void PrintProcessPeaks() {
    auto ours = [](const std::string& file) { return ProcessPeakKiB({ThisProgram(), kReadOne, file}); };
    auto dcmdump = [](const std::string& file) { return ProcessPeakKiB({"/usr/bin/dcmdump", file}); };
    const std::string small = bench::File(bench::kCt512);
    const long oursStart = ours(small), dcmdumpStart = dcmdump(small);
    std::printf(
        "\npeak resident memory reading a JPEG-lossless file, each in a process of its own (goal: what the "
        "file adds to ours at most 1.1 x what it adds to dcmdump's)\n");
    std::printf("each program reading %s: ours %.1f MiB, dcmdump %.1f MiB\n", bench::kCt512.name,
                oursStart / 1024.0, dcmdumpStart / 1024.0);
    for (const bench::Image& image : kJpegImages) {
        const std::string file = bench::File(image);
        const long a = ours(file), b = dcmdump(file);
        if (a <= 0 || b <= 0 || oursStart <= 0 || dcmdumpStart <= 0 || b <= dcmdumpStart) {
            std::printf("%-12s could not be measured (ours %ld KiB, dcmdump %ld KiB)\n", image.name, a, b);
            continue;
        }
        std::printf("ratio %-20s %6.3f   (added: ours %.1f MiB, dcmdump %.1f MiB; whole processes: ours %.1f "
                    "MiB, dcmdump %.1f MiB, %.3f; the file %.1f MiB)\n",
                    image.name, static_cast<double>(a - oursStart) / static_cast<double>(b - dcmdumpStart),
                    (a - oursStart) / 1024.0, (b - dcmdumpStart) / 1024.0, a / 1024.0, b / 1024.0,
                    static_cast<double>(a) / static_cast<double>(b), bench::FileMiB(file));
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    // Started again by PrintProcessPeaks: reads one file and ends.
    if (argc == 3 && std::strcmp(argv[1], kReadOne) == 0)
        return ReadOurs(winpath::FromNative(argv[2])) ? 0 : 1;
    for (const bench::Image& image : kImages) {
        const std::string file = bench::File(image);
        const auto unit = image.side * image.frames > 512 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        benchmark::RegisterBenchmark(Name(image, "ours").c_str(), Ours, file)
            ->Unit(unit)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name(image, "dcmtk_all_values").c_str(), Dcmtk, file, true)
            ->Unit(unit)
            ->MeasureProcessCPUTime();
        benchmark::RegisterBenchmark(Name(image, "dcmtk_deferred").c_str(), Dcmtk, file, false)
            ->Unit(unit)
            ->MeasureProcessCPUTime();
    }
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;

    std::printf("\nour time / DCMTK's time (goal: at most 1)\n");
    for (const bench::Image& image : kImages) {
        const std::string label = std::string(image.name) + ", DCMTK loading all values";
        reporter.PrintRatio(label, Reported(image, "ours"), Reported(image, "dcmtk_all_values"));
    }
    for (const bench::Image& image : kImages) {
        const std::string label = std::string(image.name) + ", DCMTK deferring pixels";
        reporter.PrintRatio(label, Reported(image, "ours"), Reported(image, "dcmtk_deferred"));
    }

    if (reporter.Median(Reported(bench::kDx4096Jpeg, "ours")) > 0)
        PrintProcessPeaks();
    // The peaks only when the large file was measured, so a filtered run stays short.
    if (reporter.Median(Reported(bench::kRun200, "ours")) <= 0)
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
