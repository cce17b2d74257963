// The video export of a 300-frame 512 x 512 run with Motion-JPEG, both sides from the same DICOM file on
// two threads:
// - ours: the frames read from the file, windowed with its window, made 24-bit on the calling thread,
//   encoded and written to an AVI file on the export's own thread;
// - the libraries': DCMTK reading the frames from the file (partial access, one frame at a time) and
//   windowing them with the file's window on the calling thread, a thread of its own encoding them with the
//   FFmpeg library and writing the AVI file through libavformat, up to as many frames behind as ours; 4:2:0
//   full range, quantiser 6, the library's Huffman tables (made for each picture).
// Each side reports its output's size ("bytes"); the processor column counts both threads. The ratio of the
// medians and of each pair of repetitions run side by side are printed. Run it pinned to one processor too
// (bench/run-side-by-side.sh).
//
// A process's first export is timed on its own: a program of its own, which like the viewer has none of
// FFmpeg's libraries loaded, times the first call into the video services (which loads the video module
// and FFmpeg's libraries), then its first export; the medians of several such processes are printed beside
// the warm export's.
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "bench/BenchSupport.h"
#include "bench/VideoExportRun.h"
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

void BM_OurVideoExport(benchmark::State& state) {
    const std::string output = bench::DataFolder() + "/ours.avi";
    for (auto _ : state)
        if (!bench::ExportRun(winpath::FromNative(output))) {
            state.SkipWithError("the export failed");
            break;
        }
    state.counters["bytes"] = FileBytes(output);
}

// The FFmpeg library's encoder and AVI writer, fed 8-bit grey frames (top row first) one at a time.
class LibraryWriter {
public:
    explicit LibraryWriter(const std::string& output) {
        if (avformat_alloc_output_context2(&m_format, nullptr, "avi", output.c_str()) < 0)
            return;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
        m_context = codec ? avcodec_alloc_context3(codec) : nullptr;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        m_stream = avformat_new_stream(m_format, nullptr);
        m_ok = m_context && m_frame && m_packet && m_stream;
        if (m_ok) {
            m_context->width = m_context->height = kSide;
            m_context->pix_fmt = AV_PIX_FMT_YUVJ420P;
            m_context->color_range = AVCOL_RANGE_JPEG;
            m_context->time_base = AVRational{1, 30};
            m_context->flags |= AV_CODEC_FLAG_QSCALE;
            m_context->global_quality = FF_QP2LAMBDA * kQuantiser;
            m_context->thread_count = 1; // the second thread is the pipeline's
            m_ok = avcodec_open2(m_context, codec, nullptr) >= 0 &&
                   avcodec_parameters_from_context(m_stream->codecpar, m_context) >= 0;
        }
        if (m_ok) {
            m_stream->time_base = m_context->time_base;
            m_frame->format = m_context->pix_fmt;
            m_frame->width = m_frame->height = kSide;
            m_frame->color_range = AVCOL_RANGE_JPEG;
            m_ok = av_frame_get_buffer(m_frame, 0) >= 0 &&
                   avio_open(&m_format->pb, output.c_str(), AVIO_FLAG_WRITE) >= 0 &&
                   avformat_write_header(m_format, nullptr) >= 0;
        }
    }
    ~LibraryWriter() {
        if (m_format && m_format->pb)
            avio_closep(&m_format->pb);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
        avformat_free_context(m_format);
    }
    LibraryWriter(const LibraryWriter&) = delete;
    LibraryWriter& operator=(const LibraryWriter&) = delete;

    bool Ok() const { return m_ok; }

    bool Write(const std::vector<uint8_t>& grey) {
        m_ok = m_ok && av_frame_make_writable(m_frame) >= 0;
        for (int r = 0; m_ok && r < kSide; ++r)
            std::memcpy(m_frame->data[0] + r * m_frame->linesize[0], grey.data() + size_t(r) * kSide, kSide);
        for (int plane = 1; m_ok && plane < 3; ++plane)
            for (int r = 0; r < kSide / 2; ++r)
                std::memset(m_frame->data[plane] + r * m_frame->linesize[plane], 128, kSide / 2);
        m_frame->pts = m_next++;
        m_frame->quality = FF_QP2LAMBDA * kQuantiser;
        m_ok = m_ok && avcodec_send_frame(m_context, m_frame) >= 0;
        while (m_ok) {
            const int received = avcodec_receive_packet(m_context, m_packet);
            if (received == AVERROR(EAGAIN))
                break;
            m_ok = received >= 0;
            if (m_ok) {
                av_packet_rescale_ts(m_packet, m_context->time_base, m_stream->time_base);
                m_packet->stream_index = m_stream->index;
                m_ok = av_write_frame(m_format, m_packet) >= 0;
                av_packet_unref(m_packet);
            }
        }
        return m_ok;
    }

    bool Finish() {
        m_ok = m_ok && av_write_trailer(m_format) >= 0;
        return m_ok;
    }

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    AVStream* m_stream = nullptr;
    int64_t m_next = 0;
    bool m_ok = false;
};

// The libraries' export of the run: DCMTK renders on the calling thread, the writer encodes on its own,
// handed at most kAhead frames ahead, as our export's writer thread is; false when any step failed.
bool LibraryExport(const std::string& output) {
    constexpr std::size_t kAhead = 4;
    LibraryWriter writer(output);
    DicomImage image(bench::VideoRun().c_str(), CIF_UsePartialAccessToPixelData, 0, 1);
    if (!writer.Ok() || image.getStatus() != EIS_Normal || image.getWidth() != kSide ||
        image.getHeight() != kSide)
        return false;
    const unsigned long frames = image.getNumberOfFrames();
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> queue;
    bool ended = false, failed = false;
    std::thread encoder([&] {
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return ended || !queue.empty(); });
            if (queue.empty())
                return;
            const std::vector<uint8_t> frame = std::move(queue.front());
            queue.pop_front();
            changed.notify_all();
            held.unlock();
            const bool written = writer.Write(frame);
            held.lock();
            if (!written) {
                failed = true;
                changed.notify_all();
                return;
            }
        }
    });
    bool ok = true;
    for (unsigned long f = 0; ok && f < frames; ++f) {
        // The window is set again for each frame loaded: the file's first.
        ok = (f == 0 || image.processNextFrames(1)) && image.setWindow(0);
        const auto* grey = ok ? static_cast<const uint8_t*>(image.getOutputData(8, 0)) : nullptr;
        ok = grey != nullptr;
        std::vector<uint8_t> frame;
        if (ok)
            frame.assign(grey, grey + size_t{kSide} * kSide);
        std::unique_lock held(lock);
        changed.wait(held, [&] { return failed || queue.size() < kAhead; });
        ok = ok && !failed;
        if (ok)
            queue.push_back(std::move(frame));
        changed.notify_all();
    }
    {
        std::lock_guard held(lock);
        ended = true;
        changed.notify_all();
    }
    encoder.join();
    return ok && !failed && writer.Finish();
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

BENCHMARK(BM_OurVideoExport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LibraryEncode)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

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
    // The warm export: the module loaded and a first export done.
    if (!bench::ExportRun(winpath::FromNative(bench::DataFolder() + "/ours.avi")) ||
        !LibraryExport(bench::DataFolder() + "/library.avi"))
        std::fprintf(stderr, "the warm-up export failed\n");
    bench::RatioReporter reporter;
    if (!bench::Run(argc, argv, reporter))
        return 1;
    constexpr const char* kOurs = "BM_OurVideoExport/iterations:1/process_time/real_time";
    constexpr const char* kLibraries = "BM_LibraryEncode/iterations:1/process_time/real_time";
    std::printf("\nour time / DCMTK and the FFmpeg library's export of the same file (goal: at most 1.5)\n");
    reporter.PrintRatio("Motion-JPEG AVI of 300 frames 512x512", kOurs, kLibraries);
    reporter.PrintPairRatios("Motion-JPEG AVI of 300 frames 512x512", kOurs, kLibraries);
    const Spread load = SpreadOf(loads), first = SpreadOf(firsts);
    const double warm = reporter.Median(kOurs);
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
