// Memory images of files: the whole-file load and the progressive block reader's growth, which must stay
// linear in the file's size, beside a plain read of the same file into one block (what no load can beat).
// After the runs the ratios of the medians are printed.
// The processor column counts every thread of the process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"

namespace {

constexpr int64_t kSizes[] = {1 << 20, 64 << 20};

std::string MakeFile(std::size_t size) {
    std::string path = winpath::TempFolderNative() + "/galdric-bench-" + std::to_string(getpid()) + "-" +
                       std::to_string(size);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<char> chunk(1 << 20, 'x');
    for (std::size_t done = 0; f && done < size; done += chunk.size())
        std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - done), f);
    if (f)
        std::fclose(f);
    return path;
}

struct File {
    std::string native;
    explicit File(int64_t size) : native(MakeFile(static_cast<std::size_t>(size))) {}
    ~File() { std::remove(native.c_str()); }
};

void BM_LoadWholeFile(benchmark::State& state) {
    File file(state.range(0));
    std::string path = winpath::FromNative(file.native);
    for (auto _ : state) {
        cFMM f;
        benchmark::DoNotOptimize(f.LoadWholeFile(path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_LoadBlockByBlock(benchmark::State& state) {
    File file(state.range(0));
    std::string path = winpath::FromNative(file.native);
    for (auto _ : state) {
        cFMM f;
        f.LoadFirstBlock(path.c_str(), 0x84000);
        uint32_t count = 0x84000;
        while (!f.IsFullyBuffered() && f.ReadNextBlock(&count))
            count = 0x84000;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PlainRead(benchmark::State& state) {
    File file(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::malloc(size)), &std::free);
        std::FILE* f = std::fopen(file.native.c_str(), "rb");
        if (!f || !block || std::fread(block.get(), 1, size, f) != size)
            state.SkipWithError("plain read failed");
        if (f)
            std::fclose(f);
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LoadWholeFile)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadBlockByBlock)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PlainRead)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\n");
    for (int64_t size : kSizes) {
        // The names the runs are reported under: their processor time is the process's.
        const std::string reported = "/" + std::to_string(size) + "/process_time";
        const std::string mib = std::to_string(size >> 20) + " MiB";
        reporter.PrintRatio("whole file / plain read, " + mib, "BM_LoadWholeFile" + reported,
                            "BM_PlainRead" + reported);
        reporter.PrintRatio("block by block / whole file, " + mib, "BM_LoadBlockByBlock" + reported,
                            "BM_LoadWholeFile" + reported);
    }
    benchmark::Shutdown();
    return 0;
}
