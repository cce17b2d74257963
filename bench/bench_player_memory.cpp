// The memory of the multi-frame player opened on a long XA run that the viewer already shows: the run read
// whole as the series loader reads it into its cache (the dataset a control shows by its address), then the
// player dialog opened on the same file, loaded, and closed. The player is offered the shown frames as the
// control offers them (BM_PlayerOnShownRun), or reads the run alone, as it does for a run no control of the
// process holds (BM_PlayerReadingItsOwn). The runs are those of bench_run_read: 1,000 frames of 1024 x 1024
// 8-bit samples and 1,500 of 512 x 512 12-bit samples in 16. Resident memory is read from /proc/self/statm
// at each step; the counters (MiB) are what the shown run holds (shown), what the open player adds
// (player), the peak while it reads above the start (peak; as a multiple of the run's pixel bytes,
// peak_ratio), the peak above the shown run counted in stored frames (peak_frames; goal: a few), and what
// stays once it is closed. One iteration is one whole opening; the spread comes from the repetitions. The
// runs are written into the build folder by DCMTK at their first use. The processor column counts every
// thread of the process.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/GuiBenchMain.h"
#include "control/CMFramesDlg.h"
#include "control/MorvaneModule.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/paths.h"
#include "tests/support/ui_test_support.h"

namespace {

const bench::XaRun kRuns[] = {{"xa1024x1000", 1024, 1000, 8}, {"run512x1500", 512, 1500, 16}};

using bench::MiB;
using bench::ResidentBytes;

// The high-water mark of resident memory, set back to the resident size now by ResetPeak.
int64_t PeakBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Host {
    Host() {
        MorvaneModuleStart();
        window.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 320, 280,
                        nullptr, nullptr);
    }
    CWnd window;
};

Host& TheHost() {
    static Host* host = new Host; // lives to the end of the program
    return *host;
}

void PlayerOnRun(benchmark::State& state, bool offered) {
    const bench::XaRun& run = kRuns[state.range(0)];
    const std::string path = winpath::FromNative(bench::RunFile(run));
    Host& host = TheHost();
    double shown = 0, added = 0, peak = 0, closed = 0, shared = 0, storedFrame = 1;
    for (auto _ : state) {
        malloc_trim(0); // what an earlier iteration freed does not count here
        const int64_t start = ResidentBytes();
        DcmData* cache = nullptr; // the series loader's slot: the control shows this dataset
        if (!LoadDicomImage(path.c_str(), &cache, 1, nullptr, nullptr, 1)) {
            delete cache;
            state.SkipWithError("the run could not be read");
            break;
        }
        storedFrame = static_cast<double>(PixelsOf(*cache).StoredFrames().GetBlockSize());
        const int64_t withRun = ResidentBytes();
        ResetPeak();
        CFrameBufferList offeredFrames; // what the control's LaunchMFrame hands the player
        if (offered) {
            offeredFrames.SetBlockSize(PixelsOf(*cache).StoredFrames().GetBlockSize());
            offeredFrames.ShareAllFrom(PixelsOf(*cache).StoredFrames());
        }
        const int side = static_cast<int>(run.side);
        if (!LaunchMultiFramePlayer(path.c_str(), side, side, &host.window, &offeredFrames)) {
            delete cache;
            state.SkipWithError("the player did not open");
            break;
        }
        CMFramesDlg* dialog = nullptr;
        for (auto& slot : gMultiFrameDialogs)
            if (slot && slot->IsActive())
                dialog = slot.get();
        const bool loaded =
            dialog &&
            uitest::PumpUntil([dialog] { return dialog->GetPlayer() && dialog->GetPlayer()->IsLoaded(); },
                              120000);
        if (dialog && dialog->GetPlayer())
            dialog->GetPlayer()->StopPlay();
        const int64_t withPlayer = ResidentBytes(), high = PeakBytes();
        int held = 0;
        if (loaded) {
            const CFrameBufferList& own = PixelsOf(*dialog->GetPlayer()->GetDataset()).StoredFrames();
            for (uint32_t n = 1; n <= run.frames; ++n)
                held += own.IsShared(static_cast<int>(n)) ? 1 : 0;
        }
        shared = held;
        if (dialog)
            dialog->SendMessage(WM_CLOSE);
        uitest::PumpPending();
        const int64_t afterClose = ResidentBytes();
        delete cache;
        if (!loaded) {
            state.SkipWithError("the player did not load the run");
            break;
        }
        shown = MiB(withRun - start);
        added = MiB(withPlayer - withRun);
        peak = MiB(high - start);
        closed = MiB(afterClose - withRun);
    }
    CleanMultiFramePlayers();
    const double runMiB = MiB(static_cast<int64_t>(run.PixelBytes()));
    state.counters["shown_MiB"] = shown;
    state.counters["player_MiB"] = added;
    state.counters["peak_MiB"] = peak;
    state.counters["peak_ratio"] = runMiB > 0 ? peak / runMiB : 0;
    state.counters["peak_frames"] = (peak - shown) / MiB(static_cast<int64_t>(storedFrame));
    state.counters["left_closed_MiB"] = closed;
    state.counters["run_MiB"] = runMiB;
    state.counters["frames_shared"] = shared;
}

void BM_PlayerOnShownRun(benchmark::State& state) {
    PlayerOnRun(state, true);
}
void BM_PlayerReadingItsOwn(benchmark::State& state) {
    PlayerOnRun(state, false);
}
// Both sides on the same runs, measured alike.
void PlayerRuns(benchmark::internal::Benchmark* b) {
    b->ArgName("run")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(1)
        ->Repetitions(3);
}
BENCHMARK(BM_PlayerOnShownRun)->Apply(PlayerRuns);
BENCHMARK(BM_PlayerReadingItsOwn)->Apply(PlayerRuns);

// What the player's read of a shown run costs in time, alone and beside the shown frames (compared and
// shared as they are made): the 1,500-frame 512 x 512 run, each iteration one whole read.
void BM_ReadShownRunAgain(benchmark::State& state) {
    const bool beside = state.range(0) != 0;
    const bench::XaRun& run = kRuns[1];
    const std::string path = winpath::FromNative(bench::RunFile(run));
    DcmData* shown = nullptr;
    if (!LoadDicomImage(path.c_str(), &shown, 1, nullptr, nullptr, 1)) {
        delete shown;
        state.SkipWithError("the run could not be read");
        return;
    }
    int shared = 0;
    for (auto _ : state) {
        DcmData* slot = nullptr;
        const BYTE* first = beside
                                ? LoadDicomImageBeside(path.c_str(), &slot, PixelsOf(*shown).StoredFrames())
                                : LoadDicomImage(path.c_str(), &slot, 1, nullptr, nullptr, 1);
        state.PauseTiming();
        shared = 0;
        for (uint32_t n = 1; slot && n <= run.frames; ++n)
            shared += PixelsOf(*slot).StoredFrames().IsShared(static_cast<int>(n)) ? 1 : 0;
        delete slot;
        malloc_trim(0);
        state.ResumeTiming();
        if (!first) {
            state.SkipWithError("the run could not be read again");
            break;
        }
    }
    delete shown;
    state.counters["frames_shared"] = shared;
}
BENCHMARK(BM_ReadShownRunAgain)
    ->ArgName("beside")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv) {
    bench::UseOffscreenWithoutDisplay();
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
