// The video export of a 300-frame 512 x 512 run with Motion-JPEG: ours (frames read from the DICOM file,
// windowed, made 24-bit, encoded and written to an AVI file) against the FFmpeg library encoding the same
// displayed frames, held in memory, into an AVI file through libavformat: both 4:2:0 full range, quantiser
// 6, the library's default threading (none) and Huffman tables (made for each picture). Each side reports
// its output's size ("bytes"). The ratio of the medians is printed.
//
// A process's first export is timed on its own: a program of its own, which like the viewer has none of
// FFmpeg's libraries loaded, times the first call into the video services (which loads the video module
// and FFmpeg's libraries), then its first export; the medians of several such processes are printed beside
// the warm export's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "bench/BenchSupport.h"
#include "bench/VideoExportRun.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/PixelState.h"
#include "platform/win32/paths.h"

namespace {

// The library's side at the quantiser of our quality.
constexpr int kQuantiser = bench::kVideoQuantiser;
constexpr int kSide = bench::kVideoSide;
constexpr int kFirstExportProcesses = 5;

double FileBytes(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0.0 : static_cast<double>(size);
}

// The frames as the export shows them (8-bit grey, top row first), made once, in memory.
const std::vector<std::vector<uint8_t>>& DisplayedFrames() {
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> all;
        CMultiFrameLoader loader;
        if (!loader.OpenFile(bench::VideoRun().c_str(), nullptr, nullptr))
            std::abort();
        for (int f = 1; f <= loader.GetFrameCount(); ++f) {
            if (!loader.LoadFrame(f))
                std::abort();
            const BYTE* display = PixelsOf(*loader.GetDataset()).GetDisplayBuffer(f, 1, 0, 0, 0);
            if (!display)
                std::abort();
            std::vector<uint8_t> frame(size_t{kSide} * kSide);
            for (int r = 0; r < kSide; ++r) // bottom row first in the display buffer
                std::memcpy(frame.data() + size_t(r) * kSide, display + size_t(kSide - 1 - r) * kSide, kSide);
            all.push_back(std::move(frame));
            loader.ReleaseFramesExcept(f);
        }
        return all;
    }();
    return frames;
}

void BM_OurVideoExport(benchmark::State& state) {
    const std::string output = bench::DataFolder() + "/ours.avi";
    for (auto _ : state)
        if (!bench::ExportRun(winpath::FromNative(output))) {
            state.SkipWithError("the export failed");
            break;
        }
    state.counters["bytes"] = FileBytes(output);
}

// The library's encode of the displayed frames into an AVI file; false when any step failed.
bool LibraryExport(const std::string& output) {
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", output.c_str()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    AVStream* stream = avformat_new_stream(format, nullptr);
    bool ok = context && frame && packet && stream;
    if (ok) {
        context->width = context->height = kSide;
        context->pix_fmt = AV_PIX_FMT_YUVJ420P;
        context->color_range = AVCOL_RANGE_JPEG;
        context->time_base = AVRational{1, 30};
        context->flags |= AV_CODEC_FLAG_QSCALE;
        context->global_quality = FF_QP2LAMBDA * kQuantiser;
        ok = avcodec_open2(context, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, context) >= 0;
    }
    if (ok) {
        stream->time_base = context->time_base;
        frame->format = context->pix_fmt;
        frame->width = frame->height = kSide;
        frame->color_range = AVCOL_RANGE_JPEG;
        ok = av_frame_get_buffer(frame, 0) >= 0 &&
             avio_open(&format->pb, output.c_str(), AVIO_FLAG_WRITE) >= 0 &&
             avformat_write_header(format, nullptr) >= 0;
    }
    const auto& frames = DisplayedFrames();
    for (std::size_t i = 0; ok && i < frames.size(); ++i) {
        ok = av_frame_make_writable(frame) >= 0;
        for (int r = 0; ok && r < kSide; ++r)
            std::memcpy(frame->data[0] + r * frame->linesize[0], frames[i].data() + size_t(r) * kSide, kSide);
        for (int plane = 1; ok && plane < 3; ++plane)
            for (int r = 0; r < kSide / 2; ++r)
                std::memset(frame->data[plane] + r * frame->linesize[plane], 128, kSide / 2);
        frame->pts = static_cast<int64_t>(i);
        frame->quality = FF_QP2LAMBDA * kQuantiser;
        ok = ok && avcodec_send_frame(context, frame) >= 0;
        while (ok) {
            const int received = avcodec_receive_packet(context, packet);
            if (received == AVERROR(EAGAIN))
                break;
            ok = received >= 0;
            if (ok) {
                av_packet_rescale_ts(packet, context->time_base, stream->time_base);
                packet->stream_index = stream->index;
                ok = av_write_frame(format, packet) >= 0;
                av_packet_unref(packet);
            }
        }
    }
    ok = ok && av_write_trailer(format) >= 0;
    if (format->pb)
        avio_closep(&format->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    avformat_free_context(format);
    return ok;
}

void BM_LibraryEncode(benchmark::State& state) {
    const std::string output = bench::DataFolder() + "/library.avi";
    for (auto _ : state)
        if (!LibraryExport(output)) {
            state.SkipWithError("the library's encode failed");
            break;
        }
    state.counters["bytes"] = FileBytes(output);
}

BENCHMARK(BM_OurVideoExport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LibraryEncode)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

struct Spread {
    double median = 0, low = 0, high = 0;
};

Spread SpreadOf(std::vector<double> v) {
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// Each line the program itself writes with --first-export, one process at a time.
void TimeFirstExports(std::vector<double>& loads, std::vector<double>& firsts) {
    for (int i = 0; i < kFirstExportProcesses; ++i) {
        const std::string command = std::string("'") + BENCH_VIDEO_FIRST_EXPORT + "'";
        FILE* child = popen(command.c_str(), "r");
        if (!child)
            return;
        double load = 0, first = 0;
        const bool read = std::fscanf(child, "%lf %lf", &load, &first) == 2;
        if (pclose(child) == 0 && read) {
            loads.push_back(load);
            firsts.push_back(first);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::UseBuildDictionary();
    bench::WithoutMonitorCorrection();
    av_log_set_level(AV_LOG_ERROR);
    bench::VideoRun();
    // The first processes run before this one warms anything of its own.
    std::vector<double> loads, firsts;
    TimeFirstExports(loads, firsts);
    DisplayedFrames();
    // The warm export: the module loaded and a first export done.
    if (!bench::ExportRun(winpath::FromNative(bench::DataFolder() + "/ours.avi")))
        std::fprintf(stderr, "the warm-up export failed\n");
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    std::printf("\nour time / the FFmpeg library's encode of the same frames (goal: at most 1.5)\n");
    reporter.PrintRatio("Motion-JPEG AVI of 300 frames 512x512", "BM_OurVideoExport/iterations:1/real_time",
                        "BM_LibraryEncode/iterations:1/real_time");
    reporter.PrintPairRatios("Motion-JPEG AVI of 300 frames 512x512",
                             "BM_OurVideoExport/iterations:1/real_time",
                             "BM_LibraryEncode/iterations:1/real_time");
    const Spread load = SpreadOf(loads), first = SpreadOf(firsts);
    const double warm = reporter.Median("BM_OurVideoExport/iterations:1/real_time");
    if (!loads.empty() && warm > 0) {
        std::printf("\na process's first export, %zu processes (median, lowest to highest):\n", loads.size());
        std::printf("  video module's load   %8.1f ms  (%.1f to %.1f)\n", load.median * 1e3, load.low * 1e3,
                    load.high * 1e3);
        std::printf("  first export after it %8.1f ms  (%.1f to %.1f)\n", first.median * 1e3, first.low * 1e3,
                    first.high * 1e3);
        std::printf("  warm export           %8.1f ms\n", warm * 1e3);
        std::printf("  first - warm          %8.1f ms  (goal: at most the module's load, %.1f ms)\n",
                    (first.median + load.median - warm) * 1e3, load.median * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
