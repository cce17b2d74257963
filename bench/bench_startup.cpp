// Start-up: from the process's start to its main window shown, the viewer (its probe, which is VIEWER.EXE with
// a headless stand-in or two, on the sample disc) beside the least Qt program that shows a maximised main
// window. Both run off-screen, one process per iteration, and report the moment their window was presented
// on the clock both processes share. The viewer asks for large pages where the system gives them; a second
// pair starts both programs with large pages refused, for the figure on a system that gives none.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

enum class Pages { AsTheSystemGives, SmallOnly };

// Starts the program and returns the nanoseconds from just before its start to the moment it says its window
// was shown; -1 when it did not say so. SmallOnly: the program inherits a refusal of large pages.
long long TimeToShown(const std::string& exe, const std::map<std::string, std::string>& set, Pages pages) {
    if (pages == Pages::SmallOnly)
        prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    const long long start = Now();
    pid_t child = 0;
    int output = -1;
    const int spawned = bench::SpawnWithOutput(exe, set, output, child);
    if (pages == Pages::SmallOnly)
        prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    if (output < 0)
        return -1;
    std::string said;
    char chunk[256];
    for (ssize_t n; spawned == 0 && (n = read(output, chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(n));
    close(output);
    int status = 0;
    if (spawned == 0)
        waitpid(child, &status, 0);
    long long shown = 0;
    if (spawned != 0 || std::sscanf(said.c_str(), "shown %lld", &shown) != 1 || shown < start)
        return -1;
    return shown - start;
}

void TimeStarts(benchmark::State& state, const std::string& exe, const std::map<std::string, std::string>& env,
                Pages pages = Pages::AsTheSystemGives) {
    for (auto _ : state) {
        const long long ns = TimeToShown(exe, env, pages);
        if (ns < 0) {
            state.SkipWithError(("no window shown by " + exe).c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}

// A folder of its own for the viewer's settings, log, registry and named objects, kept between runs so every
// start but the first finds them as a person's second start does.
std::map<std::string, std::string> ViewerEnvironment() {
    return bench::ProbeEnvironment(fs::path(bench::DataFolder()) / "startup", GALDRIC_DISC_DIR);
}

void BM_ViewerStart(benchmark::State& state) {
    TimeStarts(state, VIEWER_PROBE, ViewerEnvironment());
}

void BM_QtMainWindowStart(benchmark::State& state) {
    TimeStarts(state, QT_MAIN_WINDOW, {{"QT_QPA_PLATFORM", "offscreen"}});
}

void BM_ViewerStartSmallPages(benchmark::State& state) {
    TimeStarts(state, VIEWER_PROBE, ViewerEnvironment(), Pages::SmallOnly);
}

void BM_QtMainWindowStartSmallPages(benchmark::State& state) {
    TimeStarts(state, QT_MAIN_WINDOW, {{"QT_QPA_PLATFORM", "offscreen"}}, Pages::SmallOnly);
}

} // namespace

BENCHMARK(BM_ViewerStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QtMainWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ViewerStartSmallPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_QtMainWindowStartSmallPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\n");
    reporter.PrintRatio("viewer start to main window shown / a minimal Qt main window's (goal: at most 2)",
                        "BM_ViewerStart/iterations:5/manual_time",
                        "BM_QtMainWindowStart/iterations:5/manual_time");
    reporter.PrintRatio("the same, both with large pages refused (information)",
                        "BM_ViewerStartSmallPages/iterations:5/manual_time",
                        "BM_QtMainWindowStartSmallPages/iterations:5/manual_time");
    benchmark::Shutdown();
    return 0;
}
