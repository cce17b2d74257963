// AVI files written by libavformat: one video stream, its frames as the compressor made them.
#include <atomic>
#include <cstring>
#include <new>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
}

#include "platform/vfw/live_set.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

// Writes an AVI file with one video stream through libavformat's muxer. The calls run in order:
// open, create the stream, set its format (which writes the file header), write frames, finish
// (which writes the trailer and closes), release. Handles are plain pointers, looked up in a set
// of live ones before they are dereferenced. The first failed write marks the file failed for
// good; later writes and the finish then report an error.
struct AVISTREAM__ {
    AVIFILE__* file = nullptr;
    AVStream* stream = nullptr;
    AVRational rate{0, 1}; // seconds per frame: dwScale / dwRate
    // Set once the header is written: frames are refused before that, and a second format after
    // it.
    bool formatSet = false;
};

// Owns the muxer and the output it writes to. The stream is a member, so a stream handle points
// into this object and dies with it.
struct AVIFILE__ {
    AVFormatContext* context = nullptr;
    AVISTREAM__ video;
    bool hasStream = false;
    // The trailer may be written only after a header; AVIFileFinish checks this.
    bool headerWritten = false;
    // Nothing clears this again.
    bool failed = false;
    int error = 0; // the system's error of the first failed write (errno), 0 when it gave none

    // avformat_free_context does not close the output, so that comes first. After a successful
    // AVIFileFinish pb is already null, which avio_closep accepts.
    ~AVIFILE__() {
        if (context) {
            avio_closep(&context->pb);
            avformat_free_context(context);
        }
    }
};

namespace {

vfw_detail::LiveSet<AVIFILE__>& Files() {
    static vfw_detail::LiveSet<AVIFILE__> files;
    return files;
}

vfw_detail::LiveSet<AVISTREAM__>& Streams() {
    static vfw_detail::LiveSet<AVISTREAM__> streams;
    return streams;
}

std::atomic<int> gInitCount{0};

// The codec of a frame format: BI_RGB is raw BGR, anything else the codec its handler code names.
bool DescribeFormat(const BITMAPINFOHEADER& h, AVCodecParameters& p) {
    p.codec_type = AVMEDIA_TYPE_VIDEO;
    p.width = h.biWidth;
    p.height = h.biHeight;
    p.bits_per_coded_sample = h.biBitCount;
    if (h.biCompression == BI_RGB) {
        // Palette and 16-bit frames are refused.
        if (h.biBitCount != 24 && h.biBitCount != 32)
            return false;
        p.codec_id = AV_CODEC_ID_RAWVIDEO;
        p.codec_tag = 0;
        p.format = h.biBitCount == 24 ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_BGRA;
        return true;
    }
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    p.codec_id = av_codec_get_id(tables, h.biCompression);
    // The handler code goes into the file unchanged, so a reader sees the code the compressor was
    // opened with.
    p.codec_tag = h.biCompression;
    return p.codec_id != AV_CODEC_ID_NONE;
}

// Marks the file failed by a library result; a result that is a system error (AVERROR(errno)) is kept as
// the cause, the first one only.
void Failed(AVIFILE__& f, int result) {
    f.failed = true;
    // AVERROR(ENOSPC) is a small negative number and is kept as ENOSPC; the library's own codes,
    // such as AVERROR_EOF, lie far beyond -4096 and leave the error 0.
    if (!f.error && result < 0 && -result < 4096)
        f.error = -result;
}

bool WriteFailed(AVIFILE__& f) {
    if (f.context && f.context->pb) {
        // Flushing brings a full disk to light in the call that wrote the data, not in a later
        // one. The result also covers failures recorded earlier, so callers pass a library error
        // to Failed first and then ask here once.
        avio_flush(f.context->pb);
        if (f.context->pb->error < 0)
            Failed(f, f.context->pb->error);
    }
    return f.failed;
}

// AVIERR_FILEWRITE, the cause left as the thread's last error, as a failed Windows write leaves it.
HRESULT WriteFault(const AVIFILE__& f) {
    SetLastError(f.error ? ErrnoToWin32Error(f.error) : ERROR_WRITE_FAULT);
    return AVIERR_FILEWRITE;
}

} // namespace

DWORD VideoForWindowsVersion() {
    return 0x010A0000;
}

void AVIFileInit() {
    ++gInitCount;
}

void AVIFileExit() {
    if (gInitCount > 0)
        --gInitCount;
}

HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR path, UINT mode, void*) {
    if (!file)
        return AVIERR_BADPARAM;
    *file = nullptr;
    // Only creating a file for writing is supported; both flags are required.
    if (!path || !*path || (mode & (OF_WRITE | OF_CREATE)) != (OF_WRITE | OF_CREATE))
        return AVIERR_BADPARAM;
    auto* f = new (std::nothrow) AVIFILE__;
    if (!f)
        return AVIERR_MEMORY;
    const std::string native = winpath::Resolve(path);
    if (avformat_alloc_output_context2(&f->context, nullptr, "avi", native.c_str()) < 0 || !f->context) {
        delete f;
        return AVIERR_MEMORY;
    }
    if (const int opened = avio_open(&f->context->pb, native.c_str(), AVIO_FLAG_WRITE); opened < 0) {
        SetLastError(opened > -4096 ? ErrnoToWin32Error(-opened) : ERROR_WRITE_FAULT);
        delete f;
        return AVIERR_FILEOPEN;
    }
    // Registered only when fully opened, so the failure paths above can delete the object without
    // touching the set.
    Files().Add(f);
    *file = f;
    return AVIERR_OK;
}

HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info) {
    if (!stream)
        return AVIERR_BADPARAM;
    *stream = nullptr;
    if (!Files().Has(file))
        return AVIERR_BADHANDLE;
    if (!info || info->fccType != streamtypeVIDEO || info->dwRate == 0 || info->dwScale == 0)
        return AVIERR_BADPARAM;
    // Releasing the stream does not reset this: a file gets one stream in its lifetime.
    if (file->hasStream)
        return AVIERR_UNSUPPORTED;
    AVStream* st = avformat_new_stream(file->context, nullptr);
    if (!st)
        return AVIERR_MEMORY;
    file->video.file = file;
    file->video.stream = st;
    // dwScale 1001 with dwRate 30000 gives 1001/30000 seconds per frame, and the inverse below
    // 30000/1001 frames per second. The masks keep 31 bits, what a positive int holds.
    file->video.rate =
        AVRational{static_cast<int>(info->dwScale & 0x7FFFFFFF), static_cast<int>(info->dwRate & 0x7FFFFFFF)};
    st->time_base = file->video.rate;
    st->avg_frame_rate = st->r_frame_rate = av_inv_q(file->video.rate);
    file->hasStream = true;
    Streams().Add(&file->video);
    *stream = &file->video;
    return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size) {
    if (!Streams().Has(stream))
        return AVIERR_BADHANDLE;
    // The format can be set once, at position 0. Nothing after the BITMAPINFOHEADER is read.
    if (!format || size < static_cast<LONG>(sizeof(BITMAPINFOHEADER)) || position != 0 || stream->formatSet)
        return AVIERR_BADPARAM;
    const auto& header = *static_cast<const BITMAPINFOHEADER*>(format);
    // A zero or negative height is refused, so top-down bitmaps are not taken. formatSet stays
    // false here, and the caller may try another format.
    if (header.biWidth <= 0 || header.biHeight <= 0 || !DescribeFormat(header, *stream->stream->codecpar))
        return AVIERR_BADFORMAT;
    AVIFILE__& f = *stream->file;
    // Raw frames stay bottom-up, as device-independent bitmaps are: the header says so with a positive
    // height.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "flipped_raw_rgb", "1", 0);
    const int written = avformat_write_header(f.context, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (written < 0)
        Failed(f, written);
    if (WriteFailed(f))
        return WriteFault(f);
    f.headerWritten = true;
    stream->formatSet = true;
    return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten) {
    // Cleared before any check, so a failing call reports nothing written.
    if (samplesWritten)
        *samplesWritten = 0;
    if (bytesWritten)
        *bytesWritten = 0;
    if (!Streams().Has(stream))
        return AVIERR_BADHANDLE;
    AVIFILE__& f = *stream->file;
    if (!stream->formatSet || f.failed)
        return AVIERR_ERROR;
    // One frame per call; start is its frame number.
    if (!buffer || size <= 0 || samples != 1 || start < 0)
        return AVIERR_BADPARAM;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, size) < 0) {
        av_packet_free(&packet);
        return AVIERR_MEMORY;
    }
    // The packet holds its own copy of the frame.
    std::memcpy(packet->data, buffer, static_cast<std::size_t>(size));
    packet->stream_index = stream->stream->index;
    // avformat_write_header may replace the stream's time base, so frame numbers are rescaled from
    // the rate kept at creation. If both are 1/25, frame 10 gets timestamp 10. Decoding and
    // presentation times are equal because frames are stored in display order.
    packet->pts = packet->dts = av_rescale_q(start, stream->rate, stream->stream->time_base);
    packet->duration = av_rescale_q(1, stream->rate, stream->stream->time_base);
    if (flags & AVIIF_KEYFRAME)
        packet->flags |= AV_PKT_FLAG_KEY;
    // av_write_frame leaves the packet with the caller, which frees it whatever the result.
    const int result = av_write_frame(f.context, packet);
    av_packet_free(&packet);
    if (result < 0)
        Failed(f, result);
    if (WriteFailed(f))
        return WriteFault(f);
    if (samplesWritten)
        *samplesWritten = 1;
    if (bytesWritten)
        *bytesWritten = size;
    return AVIERR_OK;
}

ULONG AVIStreamRelease(PAVISTREAM stream) {
    // The stream lives as long as its file; its handle stops here.
    Streams().Remove(stream);
    return 0;
}

HRESULT AVIFileFinish(PAVIFILE file) {
    if (!Files().Has(file))
        return AVIERR_BADHANDLE;
    // Also the way out of a second call: the first successful one has closed pb.
    if (!file->headerWritten || file->failed || !file->context->pb)
        return WriteFault(*file);
    // Completes the index and the sizes in the header, so it must precede the close.
    if (const int trailer = av_write_trailer(file->context); trailer < 0)
        Failed(*file, trailer);
    // After a failure the output stays open and the destructor closes it.
    if (!WriteFailed(*file))
        if (const int closed = avio_closep(&file->context->pb); closed < 0)
            Failed(*file, closed);
    return file->failed ? WriteFault(*file) : AVIERR_OK;
}

ULONG AVIFileRelease(PAVIFILE file) {
    if (!Files().Remove(file))
        return 0;
    // The stream lies inside the file, so its handle must be withdrawn before the delete. No
    // trailer is written here: that takes AVIFileFinish beforehand.
    Streams().Remove(&file->video);
    delete file;
    return 0;
}
