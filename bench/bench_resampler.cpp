// The zoom resampler (bicubic) as the print and loupe code asks of it, each against a reference on the same
// picture to the same size in the same run. The reference is Pillow's BICUBIC resize (Debian's python3-pil,
// timed inside its own process by perf_counter around each resize, one resize per iteration), the same
// kernel on the same kind of pixels:
// - a 2048 x 2048 8-bit grey image reduced to 1024 x 1024 and enlarged to 4096 x 4096, beside Pillow's
//   resize of it as "L";
// - a 512 x 512 picture of 32 bits a pixel (four independent bytes) enlarged to 1024 x 1024, beside Pillow's
//   resize of it as RGBX and beside Qt's smooth (bilinear) scaling of it as RGB32, the picture a Qt program
//   draws.
// Each run reports the time per megapixel of output ("per_MP"); the ratios printed at the end are medians
// of ours over the reference's (below 1: faster), then each pair of repetitions' ratio. Run with
// --benchmark_repetitions=N and --benchmark_enable_random_interleaving=true, so load drift cannot favour one
// side.
// The processor column of ours and Qt's counts every thread of the process; Pillow's times, taken in its
// own process, are set by hand.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "pixels/ZoomResampler.h"

namespace {

constexpr int kSide = 2048;
constexpr int kColourSide = 512;
constexpr int kColourTarget = 1024;

// A smooth picture with noise, so every neighbourhood differs.
const std::vector<BYTE>& Source() {
    static const std::vector<BYTE> image = [] {
        std::vector<BYTE> pixels(size_t{kSide} * kSide);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const double v = 128 + 90 * std::sin(x / 41.0) * std::cos(y / 67.0) + noise(rng);
                pixels[size_t(y) * kSide + x] =
                    static_cast<BYTE>(std::lround(std::fmin(255, std::fmax(0, v))));
            }
        }
        return pixels;
    }();
    return image;
}

// A smooth colour picture with noise, four bytes a pixel (blue, green, red and a fourth channel of its
// own), so every channel of every neighbourhood differs.
const std::vector<BYTE>& ColourSource() {
    static const std::vector<BYTE> image = [] {
        std::vector<BYTE> pixels(size_t{kColourSide} * kColourSide * 4);
        std::mt19937 rng(13);
        std::uniform_int_distribution<int> noise(-12, 12);
        for (int y = 0; y < kColourSide; ++y)
            for (int x = 0; x < kColourSide; ++x)
                for (int c = 0; c < 4; ++c) {
                    const double v =
                        128 + 90 * std::sin(x / (17.0 + 6 * c)) * std::cos(y / (23.0 + 5 * c)) + noise(rng);
                    pixels[(size_t(y) * kColourSide + x) * 4 + c] =
                        static_cast<BYTE>(std::lround(std::fmin(255, std::fmax(0, v))));
                }
        return pixels;
    }();
    return image;
}

void PerMegapixel(benchmark::State& state, int target) {
    const double megapixels = double(target) * target / 1e6;
    state.counters["per_MP"] = benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}

void BM_Resample8Bit(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    const std::vector<BYTE>& source = Source();
    for (auto _ : state) {
        int width = target;
        int height = target;
        auto out = ResampleImage(8, source.data(), kSide, kSide, &width, &height, FALSE);
        if (!out) {
            state.SkipWithError("ResampleImage failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    PerMegapixel(state, target);
}

BENCHMARK(BM_Resample8Bit)
    ->Arg(1024)
    ->Arg(4096)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_Resample32Bit(benchmark::State& state) {
    const std::vector<BYTE>& source = ColourSource();
    for (auto _ : state) {
        int width = kColourTarget;
        int height = kColourTarget;
        auto out = ResampleImage(4, source.data(), kColourSide, kColourSide, &width, &height, FALSE);
        if (!out) {
            state.SkipWithError("ResampleImage failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    PerMegapixel(state, kColourTarget);
}

void BM_QtSmoothBilinear32Bit(benchmark::State& state) {
    QImage image(kColourSide, kColourSide, QImage::Format_RGB32);
    for (int y = 0; y < kColourSide; ++y)
        std::memcpy(image.scanLine(y), ColourSource().data() + size_t(y) * kColourSide * 4, kColourSide * 4);
    for (auto _ : state) {
        QImage out =
            image.scaled(kColourTarget, kColourTarget, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (out.isNull()) {
            state.SkipWithError("QImage::scaled failed");
            break;
        }
        benchmark::DoNotOptimize(out.constBits());
    }
    PerMegapixel(state, kColourTarget);
}

// What Pillow is asked to resize: the 8-bit picture to either size, or the colour one.
enum class PillowJob { kGreyTo1024, kGreyTo4096, kColour };

// Pillow in a Python process of its own, started once: it reads the pictures from files, and for each line
// it is sent (a job's number) makes that resize once and answers the seconds it took.
class Pillow {
public:
    static Pillow& Instance() {
        static Pillow pillow; // ends with the program
        return pillow;
    }
    bool Ready() const { return m_to && m_from; }
    // The seconds of one resize, or a negative value when the process does not answer.
    double Resize(PillowJob job) {
        const std::string request = std::to_string(static_cast<int>(job)) + "\n";
        if (!Ready() || std::fputs(request.c_str(), m_to) < 0 || std::fflush(m_to) != 0)
            return -1;
        char line[64];
        if (!std::fgets(line, sizeof line, m_from))
            return -1;
        return std::atof(line);
    }

private:
    Pillow() {
        const std::string colour = bench::DataFolder() + "/colour512.rgbx";
        const std::string grey = bench::DataFolder() + "/grey2048.l";
        std::error_code ec;
        std::filesystem::create_directories(bench::DataFolder(), ec);
        signal(SIGPIPE, SIG_IGN); // a process that went away is an error to report, not the end of this one
        for (const auto& [path, pixels] : {std::pair{colour, &ColourSource()}, std::pair{grey, &Source()}}) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(pixels->data()),
                      static_cast<std::streamsize>(pixels->size()));
            if (!out)
                return;
        }
        const std::string side = std::to_string(kSide), colourSide = std::to_string(kColourSide),
                          colourTarget = std::to_string(kColourTarget);
        // The jobs in the order of PillowJob, each made once before the first is timed.
        const std::string script = "import sys, time\n"
                                   "from PIL import Image\n"
                                   "grey = Image.frombytes('L', (" +
                                   side + ", " + side +
                                   "), open(sys.argv[1], 'rb').read())\n"
                                   "colour = Image.frombytes('RGBX', (" +
                                   colourSide + ", " + colourSide +
                                   "), open(sys.argv[2], 'rb').read())\n"
                                   "jobs = [(grey, (1024, 1024)), (grey, (4096, 4096)), (colour, (" +
                                   colourTarget + ", " + colourTarget +
                                   "))]\n"
                                   "for im, size in jobs:\n"
                                   "    im.resize(size, Image.BICUBIC)\n"
                                   "print('ready', flush=True)\n"
                                   "for line in sys.stdin:\n"
                                   "    im, size = jobs[int(line)]\n"
                                   "    start = time.perf_counter()\n"
                                   "    out = im.resize(size, Image.BICUBIC)\n"
                                   "    print(repr(time.perf_counter() - start), flush=True)\n";
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0)
            return;
        if (pipe(fromChild) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        // Debian's interpreter, whose modules are Debian's packages.
        std::string python = "/usr/bin/python3", flag = "-c";
        char* argv[] = {python.data(),
                        flag.data(),
                        const_cast<char*>(script.c_str()),
                        const_cast<char*>(grey.c_str()),
                        const_cast<char*>(colour.c_str()),
                        nullptr};
        const int spawned = posix_spawn(&m_child, python.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        m_to = fdopen(toChild[1], "w");
        m_from = fdopen(fromChild[0], "r");
        char line[64];
        if (spawned != 0 || !m_to || !m_from || !std::fgets(line, sizeof line, m_from) ||
            std::strncmp(line, "ready", 5) != 0)
            Stop();
    }
    ~Pillow() { Stop(); }
    void Stop() {
        if (m_to)
            std::fclose(m_to); // the end of its input ends the process
        if (m_from)
            std::fclose(m_from);
        m_to = m_from = nullptr;
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

    pid_t m_child = -1;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

void PillowResizes(benchmark::State& state, PillowJob job, int target) {
    Pillow& pillow = Pillow::Instance();
    if (!pillow.Ready()) {
        state.SkipWithError("/usr/bin/python3 with Pillow (python3-pil) is not available");
        return;
    }
    for (auto _ : state) {
        const double seconds = pillow.Resize(job);
        if (seconds < 0) {
            state.SkipWithError("Pillow did not answer");
            break;
        }
        state.SetIterationTime(seconds);
    }
    PerMegapixel(state, target);
}

void BM_PillowBicubic8Bit(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    PillowResizes(state, target == 1024 ? PillowJob::kGreyTo1024 : PillowJob::kGreyTo4096, target);
}

void BM_PillowBicubic32Bit(benchmark::State& state) {
    PillowResizes(state, PillowJob::kColour, kColourTarget);
}

BENCHMARK(BM_PillowBicubic8Bit)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Resample32Bit)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_QtSmoothBilinear32Bit)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PillowBicubic32Bit)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    benchmark::Shutdown();
    const struct {
        std::string label, ours, peer;
    } ratios[] = {
        {"8-bit 2048 -> 1024: ours / Pillow bicubic", "BM_Resample8Bit/1024/process_time/real_time",
         "BM_PillowBicubic8Bit/1024/manual_time"},
        {"8-bit 2048 -> 4096: ours / Pillow bicubic", "BM_Resample8Bit/4096/process_time/real_time",
         "BM_PillowBicubic8Bit/4096/manual_time"},
        {"32-bit 512 -> 1024: ours / Qt bilinear", "BM_Resample32Bit/process_time/real_time",
         "BM_QtSmoothBilinear32Bit/process_time/real_time"},
        {"32-bit 512 -> 1024: ours / Pillow bicubic", "BM_Resample32Bit/process_time/real_time",
         "BM_PillowBicubic32Bit/manual_time"},
    };
    for (const auto& r : ratios)
        reporter.PrintRatio(r.label, r.ours, r.peer);
    for (const auto& r : ratios)
        reporter.PrintPairRatios(r.label, r.ours, r.peer);
    return 0;
}
