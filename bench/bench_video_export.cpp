// The video export of a 300-frame 512 x 512 run with Motion-JPEG: ours (frames read from the DICOM file,
// windowed, made 24-bit, encoded and written to an AVI file) against the ffmpeg program encoding the same
// displayed frames from a raw file into an AVI file, at the same quantiser. The ratio of the medians is
// printed.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "bench/BenchSupport.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/PixelState.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/paths.h"
#include "tools/CAviWriter.h"
#include "tools/VideoGeneration.h"

namespace {

// Quality 8500 is the Motion-JPEG quantiser 6 for both sides.
constexpr DWORD kQuality = 8500;
constexpr int kQuantiser = 6;

const std::string& Run() {
    static const std::string path = bench::File(bench::kRun300);
    return path;
}

// The frames as the export shows them (8-bit grey, top row first), written once for the ffmpeg program.
const std::string& RawFrames() {
    static const std::string path = [] {
        const std::string raw = bench::DataFolder() + "/run512x300-display.gray";
        if (std::filesystem::exists(raw))
            return raw;
        CMultiFrameLoader loader;
        if (!loader.OpenFile(Run().c_str(), nullptr, nullptr))
            std::abort();
        std::ofstream out(raw + ".part", std::ios::binary);
        std::vector<char> row(512);
        for (int f = 1; f <= loader.GetFrameCount(); ++f) {
            if (!loader.LoadFrame(f))
                std::abort();
            const BYTE* display = PixelsOf(*loader.GetDataset()).GetDisplayBuffer(f, 1, 0, 0, 0);
            if (!display)
                std::abort();
            for (int r = 511; r >= 0; --r) // bottom row first in the display buffer
                out.write(reinterpret_cast<const char*>(display) + r * 512, 512);
            loader.ReleaseFramesExcept(f);
        }
        out.close();
        std::filesystem::rename(raw + ".part", raw);
        return raw;
    }();
    return path;
}

void BM_OurVideoExport(benchmark::State& state) {
    const std::string output = winpath::FromNative(bench::DataFolder() + "/ours.avi");
    for (auto _ : state) {
        CMultiFrameLoader loader;
        HIC hic = ICOpen(ICTYPE_VIDEO, mmioFOURCC('M', 'J', 'P', 'G'), ICMODE_COMPRESS);
        if (!hic || !loader.OpenFile(Run().c_str(), nullptr, nullptr)) {
            state.SkipWithError("the run or the compressor could not be opened");
            break;
        }
        CAviWriter writer;
        writer.SetFileName(output.c_str());
        writer.SetCompressor(hic);
        writer.SetFrameRate(VideoFrameRate(*loader.GetDataset()));
        VideoGeneration settings;
        settings.width = 512;
        settings.height = 512;
        settings.quality = kQuality;
        const bool done = GenerateVideo(loader, writer, settings);
        ICClose(hic);
        if (!done) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

void BM_FfmpegProgram(benchmark::State& state) {
    const std::string output = bench::DataFolder() + "/ffmpeg.avi";
    const std::string command = "ffmpeg -y -v error -f rawvideo -pix_fmt gray -s 512x512 -r 30 -i '" +
                                RawFrames() + "' -c:v mjpeg -q:v " + std::to_string(kQuantiser) +
                                " -f avi '" + output + "'";
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the ffmpeg program failed");
            break;
        }
    }
}

BENCHMARK(BM_OurVideoExport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FfmpegProgram)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    Run();
    RawFrames();
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\nour time / the ffmpeg program's time (goal: at most 1.5)\n");
    reporter.PrintRatio("Motion-JPEG AVI of 300 frames 512x512, ffmpeg", "BM_OurVideoExport/iterations:1",
                        "BM_FfmpegProgram/iterations:1");
    benchmark::Shutdown();
    return 0;
}
