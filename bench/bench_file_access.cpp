// Memory images of files: whole-file load against the progressive block reader's growth, which must stay
// linear in the file's size.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"

namespace {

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

void BM_LoadWholeFile(benchmark::State& state) {
    std::string native = MakeFile(static_cast<std::size_t>(state.range(0)));
    std::string path = winpath::FromNative(native);
    for (auto _ : state) {
        cFMM f;
        benchmark::DoNotOptimize(f.LoadWholeFile(path.c_str()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    std::remove(native.c_str());
}

void BM_LoadBlockByBlock(benchmark::State& state) {
    std::string native = MakeFile(static_cast<std::size_t>(state.range(0)));
    std::string path = winpath::FromNative(native);
    for (auto _ : state) {
        cFMM f;
        f.LoadFirstBlock(path.c_str(), 0x84000);
        uint32_t count = 0x84000;
        while (!f.IsFullyBuffered() && f.ReadNextBlock(&count))
            count = 0x84000;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    std::remove(native.c_str());
}

} // namespace

BENCHMARK(BM_LoadWholeFile)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBlockByBlock)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
