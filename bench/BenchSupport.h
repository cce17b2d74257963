#pragma once
// What the benchmark programs share:
// - the images they read: 16-bit CT/DX-like pictures of 512, 2048 and 4096 pixels a side, native and JPEG
//   lossless, and long 512 x 512 runs, written once into the build folder by DCMTK's writer and encoder
//   (an independent implementation), never committed;
// - the ratio report: each side's time is the median of its runs, so a ratio stays right with
//   --benchmark_repetitions, with or without --benchmark_report_aggregates_only; the pairs of repetitions
//   run side by side give the ratio's spread;
// - the entry point, which interleaves the benchmarks' repetitions at random unless told otherwise, so a
//   drift of the machine's load cannot favour one side;
// - the peak of resident memory a piece of work adds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dicomlib/Dictionary.h"
#include "pixels/MonitorCorrection.h"
#include "tests/support/BuildPath.h"

namespace bench {

// One benchmark image. Samples are 12 bits stored in 16, unsigned; the window is the file's.
struct Image {
    const char* name; // file name in the data folder, without extension
    uint32_t side;
    uint32_t frames;
    bool jpegLossless;
    double centre;
    double width;
};

inline constexpr Image kCt512{"ct512", 512, 1, false, 40, 400};
inline constexpr Image kCt512Jpeg{"ct512-jpll", 512, 1, true, 40, 400};
inline constexpr Image kDx2048{"dx2048", 2048, 1, false, 1800, 3000};
inline constexpr Image kDx2048Jpeg{"dx2048-jpll", 2048, 1, true, 1800, 3000};
inline constexpr Image kDx4096{"dx4096", 4096, 1, false, 1800, 3000};
inline constexpr Image kDx4096Jpeg{"dx4096-jpll", 4096, 1, true, 1800, 3000};
inline constexpr Image kRun200{"run512x200", 512, 200, false, 40, 400}; // about 100 MB
inline constexpr Image kRun300{"run512x300", 512, 300, false, 40, 400}; // about 157 MB
inline constexpr Image kRun300Jpeg{"run512x300-jpll", 512, 300, true, 40, 400};

inline std::string DataFolder() {
    return GALDRIC_BENCH_DATA;
}

// A program's environment: this process's, with these values set.
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& set) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!set.count(entry.substr(0, entry.find('='))))
            entries.push_back(entry);
    }
    for (const auto& [name, value] : set)
        entries.push_back(name + "=" + value);
    return entries;
}

// Starts a program with these environment values set, its output into a pipe whose read end is `output`
// and its errors dropped. Returns posix_spawn's result; `child` is the started process.
inline int SpawnWithOutput(const std::string& program, const std::map<std::string, std::string>& set,
                           int& output, pid_t& child) {
    int out[2];
    if (pipe(out) != 0)
        return errno;
    std::vector<std::string> env = EnvironmentWith(set);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    output = out[0];
    return spawned;
}

// The environment of the viewer's probe started off-screen on a disc: `root` (made when missing) holds the
// viewer's own settings, log, registry and named objects, kept between runs.
inline std::map<std::string, std::string> ProbeEnvironment(const std::filesystem::path& root,
                                                           const std::filesystem::path& disc) {
    namespace fs = std::filesystem;
    for (const char* sub : {"windows", "run", "registry"})
        fs::create_directories(root / sub);
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    return {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"PLATFORM_WINDOWS_DIR", (root / "windows").string()},
        {"PLATFORM_RUNTIME_DIR", (root / "run").string()},
        {"XDG_RUNTIME_DIR", (root / "run").string()},
        {"PLATFORM_REGISTRY_DIR", (root / "registry").string()},
        {"PLATFORM_MANIFEST", (disc / "PELLIX" / "VIEWER.EXE.manifest").string()},
        {"GALDRIC_PROBE_PROGRAM", (disc / "PELLIX").string()},
        {"GALDRIC_PROBE_SHOWN", "1"},
    };
}

// Frame `frame` of a body seen in a 12-bit range: air, a disc of soft tissue with texture, two dense
// ellipses and noise, shifted a little from frame to frame so a run is not one picture repeated. Noise
// keeps the lossless code streams about as large as a real image's.
inline void Phantom(uint32_t side, uint32_t frame, Uint16* out) {
    uint32_t state = 0x9E3779B9u ^ (frame * 2654435761u);
    const double c = side / 2.0 + frame % 16;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const double dx = (x - c) / (0.45 * side), dy = (y - c) / (0.33 * side);
            double v = 24;
            if (dx * dx + dy * dy < 1)
                v = 1064 + 60 * std::sin(x * 25.0 / side) * std::cos(y * 35.0 / side);
            for (double bx : {-0.25, 0.25}) {
                const double ex = (x - c - bx * side) / (0.06 * side), ey = (y - c) / (0.06 * side);
                if (ex * ex + ey * ey < 1)
                    v = 2200;
            }
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            v += static_cast<int>(state % 25) - 12;
            out[uint64_t{y} * side + x] = static_cast<Uint16>(std::clamp(v, 0.0, 4095.0));
        }
    }
}

// Writes the image with DCMTK: explicit VR little endian, or JPEG lossless first-order prediction.
inline bool WriteImage(const Image& image, const std::string& path) {
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    const bool ct = image.side == 512;
    d.putAndInsertString(DCM_SOPClassUID, ct ? UID_CTImageStorage : UID_DigitalXRayImageStorageForPresentation);
    d.putAndInsertString(DCM_SOPInstanceUID, (std::string("1.2.826.0.1.3680043.10.5417.97.") +
                                              std::to_string(image.side) + "." + std::to_string(image.frames) +
                                              (image.jpegLossless ? ".2" : ".1"))
                                                 .c_str());
    d.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.5417.97.1");
    d.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.5417.97.2");
    d.putAndInsertString(DCM_Modality, ct ? "CT" : "DX");
    d.putAndInsertString(DCM_PatientName, "BENCH^IMAGE");
    d.putAndInsertString(DCM_PatientID, "BENCH0001");
    d.putAndInsertString(DCM_PixelSpacing, ct ? "0.5\\0.5" : "0.1\\0.1");
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    if (image.frames > 1)
        d.putAndInsertString(DCM_NumberOfFrames, std::to_string(image.frames).c_str());
    d.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(image.side));
    d.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(image.side));
    d.putAndInsertUint16(DCM_BitsAllocated, 16);
    d.putAndInsertUint16(DCM_BitsStored, 12);
    d.putAndInsertUint16(DCM_HighBit, 11);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    char number[32];
    std::snprintf(number, sizeof number, "%g", image.centre);
    d.putAndInsertString(DCM_WindowCenter, number);
    std::snprintf(number, sizeof number, "%g", image.width);
    d.putAndInsertString(DCM_WindowWidth, number);
    if (ct) {
        d.putAndInsertString(DCM_RescaleIntercept, "-1024");
        d.putAndInsertString(DCM_RescaleSlope, "1");
    }
    const uint64_t framePixels = uint64_t{image.side} * image.side;
    std::vector<Uint16> pixels(framePixels * image.frames);
    for (uint32_t f = 0; f < image.frames; ++f)
        Phantom(image.side, f, pixels.data() + f * framePixels);
    if (d.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size())).bad())
        return false;
    pixels = {};
    E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    if (image.jpegLossless) {
        DJEncoderRegistration::registerCodecs();
        DJ_RPLossless lossless(1, 0); // first-order prediction, no point transform
        syntax = EXS_JPEGProcess14SV1;
        if (d.chooseRepresentation(syntax, &lossless).bad() || !d.canWriteXfer(syntax))
            return false;
    }
    return file.saveFile(path.c_str(), syntax).good();
}

// The image's file, made on first use (into a temporary name, renamed when whole, so an interrupted run
// leaves nothing that looks finished); aborts when it cannot be made.
inline std::string File(const Image& image) {
    const std::string folder = DataFolder();
    const std::string path = folder + "/" + image.name + ".dcm";
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return path;
    std::filesystem::create_directories(folder, ec);
    const std::string partial = path + ".part" + std::to_string(getpid());
    std::fprintf(stderr, "making %s\n", path.c_str());
    if (!WriteImage(image, partial) || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        std::abort();
    }
    return path;
}

// A long XA run of `frames` frames of side x side samples, 8-bit or 12 bits in 16, 30 frames a second, each
// frame a gradient moved by its number.
struct XaRun {
    const char* name; // file name in the data folder, without extension
    uint32_t side;
    uint32_t frames;
    uint16_t bits; // allocated: 8, or 16 holding 12

    uint64_t FrameBytes() const { return uint64_t{side} * side * (bits / 8); }
    uint64_t PixelBytes() const { return FrameBytes() * frames; }
};

// The run's file, written by DCMTK on first use (into a temporary name, renamed when whole); aborts when it
// cannot be made.
inline std::string RunFile(const XaRun& run) {
    const std::string path = DataFolder() + "/" + run.name + ".dcm";
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return path;
    std::filesystem::create_directories(DataFolder(), ec);
    std::fprintf(stderr, "making %s\n", path.c_str());
    DcmFileFormat file;
    DcmDataset& d = *file.getDataset();
    const std::string uid =
        "1.2.826.0.1.3680043.10.5417.98." + std::to_string(run.side) + "." + std::to_string(run.frames);
    d.putAndInsertString(DCM_SOPClassUID, UID_XRayAngiographicImageStorage);
    d.putAndInsertString(DCM_SOPInstanceUID, (uid + "." + std::to_string(run.bits)).c_str());
    d.putAndInsertString(DCM_StudyInstanceUID, "1.2.826.0.1.3680043.10.5417.98.1");
    d.putAndInsertString(DCM_SeriesInstanceUID, "1.2.826.0.1.3680043.10.5417.98.2");
    d.putAndInsertString(DCM_Modality, "XA");
    d.putAndInsertString(DCM_PatientName, "BENCH^RUN");
    d.putAndInsertString(DCM_PatientID, "BENCH0002");
    d.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    d.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    d.putAndInsertString(DCM_NumberOfFrames, std::to_string(run.frames).c_str());
    d.putAndInsertString(DCM_FrameTime, "33.3");
    d.putAndInsertTagKey(DCM_FrameIncrementPointer, DCM_FrameTime);
    d.putAndInsertUint16(DCM_Rows, static_cast<Uint16>(run.side));
    d.putAndInsertUint16(DCM_Columns, static_cast<Uint16>(run.side));
    d.putAndInsertUint16(DCM_BitsAllocated, run.bits);
    d.putAndInsertUint16(DCM_BitsStored, run.bits == 8 ? 8 : 12);
    d.putAndInsertUint16(DCM_HighBit, run.bits == 8 ? 7 : 11);
    d.putAndInsertUint16(DCM_PixelRepresentation, 0);
    const uint64_t framePixels = uint64_t{run.side} * run.side;
    OFCondition put;
    if (run.bits == 8) {
        std::vector<Uint8> pixels(framePixels * run.frames);
        for (uint64_t f = 0; f < run.frames; ++f)
            for (uint64_t i = 0; i < framePixels; ++i)
                pixels[f * framePixels + i] =
                    static_cast<Uint8>((i % run.side + i / run.side + 4 * f) & 0xFF);
        put =
            d.putAndInsertUint8Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    } else {
        std::vector<Uint16> pixels(framePixels * run.frames);
        for (uint64_t f = 0; f < run.frames; ++f)
            for (uint64_t i = 0; i < framePixels; ++i)
                pixels[f * framePixels + i] =
                    static_cast<Uint16>((4 * (i % run.side) + 4 * (i / run.side) + 16 * f) & 0x0FFF);
        put = d.putAndInsertUint16Array(DCM_PixelData, pixels.data(),
                                        static_cast<unsigned long>(pixels.size()));
    }
    const std::string partial = path + ".part" + std::to_string(getpid());
    if (put.bad() || !file.saveFile(partial.c_str(), EXS_LittleEndianExplicit).good() ||
        std::rename(partial.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        std::abort();
    }
    return path;
}

inline double FileMiB(const std::string& path) {
    std::error_code ec;
    return static_cast<double>(std::filesystem::file_size(path, ec)) / (1024.0 * 1024.0);
}

// Our reader takes its dictionary from the current folder: the build's is copied into the data folder, which
// becomes the current one. Aborts when the dictionary cannot be loaded.
inline void UseBuildDictionary() {
    const std::string folder = DataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::copy_file(GALDRIC_DICOM_DIC, folder + "/dicom.dic",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (chdir(folder.c_str()) != 0 || !gDictionary.Load())
        std::abort();
}

// No monitor correction from this machine's settings: the registry is read from an empty folder.
inline void WithoutMonitorCorrection() {
    const std::string folder = DataFolder() + "/registry";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    setenv("PLATFORM_REGISTRY_DIR", folder.c_str(), 1);
    ForgetMonitorCalibration();
}

inline double MiB(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

// The process's resident bytes now (second field of /proc/self/statm, in pages); -1 where it cannot be read.
inline int64_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    int64_t size = 0, resident = -1;
    in >> size >> resident;
    return resident < 0 ? -1 : resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// The resident memory the work adds at its peak, in bytes, or -1 where the system cannot tell. Freed heap
// memory goes back to the system first, so work that reuses it counts it too.
inline int64_t PeakResidentBytes(const std::function<void()>& work) {
    auto status = [](const char* key) -> int64_t {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0)
                return std::atoll(line.c_str() + std::strlen(key)) * 1024;
        return -1;
    };
    malloc_trim(0);
    const int64_t before = status("VmRSS:");
    {
        // Writing 5 sets the high-water mark back to the resident size now.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        if (!reset.flush())
            return -1;
    }
    work();
    const int64_t peak = status("VmHWM:");
    return before < 0 || peak < 0 ? -1 : std::max<int64_t>(peak - before, 0);
}

// The console report, keeping the real time per iteration of every run (seconds) and the medians the
// library computes when only aggregates are reported.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                m_runs[name].push_back(seconds);
                for (const auto& [counter, value] : run.counters)
                    m_counters[name][counter].push_back(value.value);
            } else if (run.aggregate_name == "median" && run.aggregate_unit == benchmark::kTime)
                m_medians[name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median time of a benchmark's runs in seconds, 0 when it did not run.
    double Median(const std::string& name) const {
        if (auto it = m_runs.find(name); it != m_runs.end() && !it->second.empty())
            return MedianOf(it->second);
        auto it = m_medians.find(name);
        return it == m_medians.end() ? 0.0 : it->second;
    }
    // The median of a counter over a benchmark's runs, -1 when no run reported it.
    double CounterMedian(const std::string& name, const std::string& counter) const {
        auto it = m_counters.find(name);
        if (it == m_counters.end())
            return -1;
        auto values = it->second.find(counter);
        return values == it->second.end() || values->second.empty() ? -1 : MedianOf(values->second);
    }
    std::size_t Runs(const std::string& name) const {
        auto it = m_runs.find(name);
        return it == m_runs.end() ? 0 : it->second.size();
    }

    // "ratio <label> <ours / peer>", with both medians; nothing when a side did not run.
    void PrintRatio(const std::string& label, const std::string& ours, const std::string& peer) const {
        const double a = Median(ours), b = Median(peer);
        if (a <= 0 || b <= 0)
            return;
        std::printf("ratio %-44s %6.3f   (medians %.3f ms / %.3f ms", label.c_str(), a / b, a * 1e3, b * 1e3);
        if (Runs(ours) && Runs(peer))
            std::printf(", %zu / %zu runs)\n", Runs(ours), Runs(peer));
        else
            std::printf(" as the library aggregated them)\n");
    }

    // "pairs <label> <ours / peer> ..." for each repetition of ours beside the peer's repetition of the same
    // rank (interleaved runs made close in time, so a drift of the machine's load hits both), then the
    // median of those ratios and their lowest and highest; nothing when a side did not run.
    void PrintPairRatios(const std::string& label, const std::string& ours, const std::string& peer) const {
        auto a = m_runs.find(ours), b = m_runs.find(peer);
        if (a == m_runs.end() || b == m_runs.end())
            return;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < a->second.size() && i < b->second.size(); ++i)
            if (b->second[i] > 0)
                ratios.push_back(a->second[i] / b->second[i]);
        if (ratios.empty())
            return;
        std::printf("pairs %-44s", label.c_str());
        for (double r : ratios)
            std::printf(" %.3f", r);
        std::printf("   median %.3f (%.3f to %.3f)\n", MedianOf(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }

private:
    static double MedianOf(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> m_runs;
    std::map<std::string, double> m_medians;
    std::map<std::string, std::map<std::string, std::vector<double>>> m_counters;
};

// Initialises the library with the program's arguments and runs the benchmarks selected: five repetitions
// interleaved at random unless the arguments say otherwise. False on an unknown argument.
inline bool Run(int argc, char** argv, RatioReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char repetitions[] = "--benchmark_repetitions=5";
    for (char* option : {interleave, repetitions}) {
        const std::size_t key = std::strchr(option, '=') - option;
        if (std::none_of(args.begin(), args.end(), [&](const char* a) { return std::strncmp(a, option, key) == 0; }))
            args.insert(args.begin() + 1, option);
    }
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return false;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

} // namespace bench
