// The installed video compressors: uncompressed frames, and the FFmpeg encoders that fit an AVI file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "platform/vfw/live_set.h"
#include "platform/vfw/vfw.h"
#include "platform/vfw/yuv_convert.h"
#include "platform/win32/msgbox.h"

namespace {

// Offers a fixed table of video compressors through the IC functions: one copies frames as they
// are, the others encode them with libavcodec. ICOpen ties a handle to a table entry,
// ICCompressBegin prepares it for one input format, ICCompress turns one bitmap into one key
// frame, and ICCompressEnd or ICClose frees the encoder. Handles are looked up in a set of live
// ones before use. The size and format queries share their helpers with the compression calls, so
// that their answers agree.
enum class Kind { kRaw, kEncoder };

// Open handles point at these entries, which are static and are not freed.
struct Compressor {
    FOURCC handler;
    const char* name;
    const char* description;
    Kind kind;
    AVCodecID codec;
    AVPixelFormat pixels;
    // Given to both the colour conversion and the encoder; if the two differed, the picture would
    // decode with wrong contrast.
    bool fullRange;
    int maxSide; // largest width and height taken
    int step;    // width and height must be multiples of it
    // On the scale of 0 to 10000; the raw entry takes no quality.
    DWORD defaultQuality;
};

// Widths and heights above this would make frames of hundreds of megabytes.
constexpr int kMaxSide = 8192;

const Compressor kKnown[] = {
    {mmioFOURCC('D', 'I', 'B', ' '), "DIB", "Uncompressed frames (RGB 24-bit)", Kind::kRaw, AV_CODEC_ID_NONE,
     AV_PIX_FMT_NONE, true, kMaxSide, 1, 0},
    {mmioFOURCC('M', 'J', 'P', 'G'), "MJPG", "Motion JPEG (FFmpeg)", Kind::kEncoder, AV_CODEC_ID_MJPEG,
     AV_PIX_FMT_YUVJ420P, true, kMaxSide, 1, 8500},
    // MPEG-4 Part 2 takes even sizes only, and its headers hold 13 bits of width and height.
    {mmioFOURCC('F', 'M', 'P', '4'), "FMP4", "MPEG-4 Part 2 (FFmpeg)", Kind::kEncoder, AV_CODEC_ID_MPEG4,
     AV_PIX_FMT_YUV420P, false, 4096, 2, 8500},
};

// The compressors this machine has: the encoders missing from the library are left out.
const std::vector<const Compressor*>& Installed() {
    static const std::vector<const Compressor*> installed = [] {
        // This level holds for FFmpeg in the whole process, the AVI writer included, from the
        // first use of this list.
        av_log_set_level(AV_LOG_ERROR);
        std::vector<const Compressor*> list;
        // The list is built once and keeps its order, so an index given to ICInfo means the same
        // compressor throughout the run.
        for (const Compressor& c : kKnown)
            if (c.kind == Kind::kRaw || avcodec_find_encoder(c.codec))
                list.push_back(&c);
        return list;
    }();
    return installed;
}

} // namespace

// The three FFmpeg objects exist between begin and end, and for encoders only. An input width of 0
// means that no compression has begun.
struct HIC__ {
    const Compressor* compressor = nullptr;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    BITMAPINFOHEADER input{};
    // Read when the encoder is opened; a later change waits for the next ICCompressBegin.
    AVRational frameTime{1, 25}; // seconds per frame

    // The free functions accept null and reset the pointers, so this may run twice or on a
    // half-built encoder. It leaves input alone.
    void End() {
        avcodec_free_context(&context);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

namespace {

vfw_detail::LiveSet<HIC__>& Handles() {
    static vfw_detail::LiveSet<HIC__> handles;
    return handles;
}

HIC__* Checked(HIC hic) {
    return Handles().Has(hic) ? hic : nullptr;
}

uint64_t RowBytes(const BITMAPINFOHEADER& h) {
    // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // 16 bytes. The 64-bit arithmetic keeps wide rows from overflowing.
    return (static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
}

bool InputTaken(const Compressor& c, const BITMAPINFO* in) {
    if (!in)
        return false;
    const BITMAPINFOHEADER& h = in->bmiHeader;
    // Only bottom-up bitmaps pass, as the height must be positive. The side limits also bound the
    // later size sums: 8192 by 8192 at 32 bits is 268,435,456 bytes, which fits a DWORD.
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biCompression == BI_RGB &&
           (h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth > 0 && h.biHeight > 0 &&
           h.biWidth <= c.maxSide && h.biHeight <= c.maxSide && h.biWidth % c.step == 0 &&
           h.biHeight % c.step == 0;
}

BITMAPINFOHEADER OutputFor(const Compressor& c, const BITMAPINFOHEADER& in) {
    BITMAPINFOHEADER out = in;
    out.biSize = sizeof(BITMAPINFOHEADER);
    // For an encoder this is the size of the raw picture, not of the coded one; ICCompress stores
    // the real length after each frame.
    out.biSizeImage = static_cast<DWORD>(RowBytes(in) * static_cast<uint64_t>(in.biHeight));
    if (c.kind == Kind::kEncoder) {
        out.biCompression = c.handler;
        // A coded format is described as 24-bit even for 32-bit input, while raw output keeps the
        // depth of its input.
        out.biBitCount = 24;
    }
    out.biClrUsed = out.biClrImportant = 0;
    return out;
}

bool OutputMatches(const Compressor& c, const BITMAPINFO* in, const BITMAPINFO* out) {
    // No output format means the caller takes what OutputFor gives. The input must have passed
    // InputTaken, since it is dereferenced below.
    if (!out)
        return true;
    const BITMAPINFOHEADER expected = OutputFor(c, in->bmiHeader);
    const BITMAPINFOHEADER& h = out->bmiHeader;
    return h.biCompression == expected.biCompression && h.biWidth == expected.biWidth &&
           h.biHeight == expected.biHeight && h.biBitCount == expected.biBitCount;
}

// Quality 0 to 10000 as the encoder's quantiser: 10000 is the finest (2), 0 the coarsest (31).
int Quantiser(DWORD quality) {
    // Without the clamp a larger quality would wrap the unsigned subtraction below.
    const DWORD held = std::min<DWORD>(quality, ICQUALITY_HIGH);
    // Quality 8500 gives 1500 * 29 / 10000 = 4 after truncation, so quantiser 6.
    return 2 + static_cast<int>((ICQUALITY_HIGH - held) * 29 / ICQUALITY_HIGH);
}

LRESULT BeginEncoder(HIC__& ic, const BITMAPINFOHEADER& in) {
    const AVCodec* codec = avcodec_find_encoder(ic.compressor->codec);
    if (!codec)
        return ICERR_UNSUPPORTED;
    ic.context = avcodec_alloc_context3(codec);
    ic.frame = av_frame_alloc();
    ic.packet = av_packet_alloc();
    // Checked together, as End copes with whichever of them are missing. Each failure here ends
    // that way, leaving no context for ICCompress to use.
    if (!ic.context || !ic.frame || !ic.packet) {
        ic.End();
        return ICERR_MEMORY;
    }
    AVCodecContext& ctx = *ic.context;
    ctx.width = in.biWidth;
    ctx.height = in.biHeight;
    ctx.pix_fmt = ic.compressor->pixels;
    ctx.color_range = ic.compressor->fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    ctx.time_base = ic.frameTime;
    // Every frame a key frame, each packet out as soon as its frame is in.
    ctx.gop_size = 1;
    ctx.max_b_frames = 0;
    // Selects a fixed quantiser instead of a bit rate, which lets Encode set the quality frame by
    // frame. The library counts it in lambda units, hence FF_QP2LAMBDA.
    ctx.flags |= AV_CODEC_FLAG_QSCALE;
    ctx.global_quality = FF_QP2LAMBDA * Quantiser(ic.compressor->defaultQuality);
    // One thread: with slice threads the Motion-JPEG encoder gives up the Huffman tables it makes for each
    // picture and codes with the standard ones, in about twice the bytes.
    ctx.thread_count = 1;
    if (avcodec_open2(ic.context, codec, nullptr) < 0) {
        ic.End();
        return ICERR_BADFORMAT;
    }
    // av_frame_get_buffer sizes the planes from these fields, so they are set first. The one frame
    // is reused for each picture.
    ic.frame->format = ctx.pix_fmt;
    ic.frame->width = ctx.width;
    ic.frame->height = ctx.height;
    ic.frame->color_range = ctx.color_range;
    if (av_frame_get_buffer(ic.frame, 0) < 0) {
        ic.End();
        return ICERR_MEMORY;
    }
    return ICERR_OK;
}

DWORD Encode(HIC__& ic, const BYTE* input, BYTE* output, DWORD room, DWORD quality, LONG frameNumber,
             DWORD& written) {
    AVFrame& frame = *ic.frame;
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before it is overwritten.
    if (av_frame_make_writable(&frame) < 0)
        return static_cast<DWORD>(ICERR_MEMORY);
    vfw_detail::BgrToYuv420(input, ic.input.biWidth, ic.input.biHeight, ic.input.biBitCount / 8,
                            {frame.data[0], frame.data[1], frame.data[2], frame.linesize[0],
                             frame.linesize[1], frame.linesize[2]},
                            ic.compressor->fullRange);
    // The default marker must be replaced before Quantiser sees it, as it would be clamped to the
    // finest quality.
    const DWORD asked =
        quality == static_cast<DWORD>(ICQUALITY_DEFAULT) ? ic.compressor->defaultQuality : quality;
    frame.quality = FF_QP2LAMBDA * Quantiser(asked);
    // One time base unit is one frame, so the frame number serves as the timestamp.
    frame.pts = frameNumber;
    frame.pict_type = AV_PICTURE_TYPE_I;
    if (avcodec_send_frame(ic.context, &frame) < 0)
        return static_cast<DWORD>(ICERR_INTERNAL);
    // One picture in must give one packet out. This relies on the settings of BeginEncoder,
    // without B-frames or frame threads; a delayed packet would be reported as an error.
    if (avcodec_receive_packet(ic.context, ic.packet) < 0)
        return static_cast<DWORD>(ICERR_INTERNAL);
    const int size = ic.packet->size;
    DWORD result = ICERR_OK;
    // A packet that does not fit is dropped whole, and written stays as it was.
    if (size <= 0 || static_cast<DWORD>(size) > room)
        result = static_cast<DWORD>(ICERR_MEMORY);
    else {
        std::memcpy(output, ic.packet->data, static_cast<std::size_t>(size));
        written = static_cast<DWORD>(size);
    }
    // Releases the data on both paths so that the packet can take the next frame.
    av_packet_unref(ic.packet);
    return result;
}

} // namespace

BOOL ICInfo(DWORD fccType, DWORD index, ICINFO* info) {
    const auto& installed = Installed();
    // Callers can list the compressors by counting index up from 0 until this returns FALSE. Type
    // 0 stands for video too.
    if (!info || (fccType != 0 && fccType != ICTYPE_VIDEO) || index >= installed.size())
        return FALSE;
    const Compressor& c = *installed[index];
    *info = ICINFO{};
    info->dwSize = sizeof(ICINFO);
    info->fccType = ICTYPE_VIDEO;
    info->fccHandler = c.handler;
    info->dwFlags = c.kind == Kind::kEncoder ? VIDCF_QUALITY : 0;
    info->dwVersion = 1;
    info->dwVersionICM = 0x0104;
    std::snprintf(info->szName, sizeof info->szName, "%s", c.name);
    std::snprintf(info->szDescription, sizeof info->szDescription, "%s", c.description);
    std::snprintf(info->szDriver, sizeof info->szDriver, "%s", c.kind == Kind::kEncoder ? "libavcodec" : "");
    return TRUE;
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
    if ((fccType != 0 && fccType != ICTYPE_VIDEO) || mode != ICMODE_COMPRESS)
        return nullptr;
    for (const Compressor* c : Installed()) {
        // The handler code must match exactly; there is no fallback to another compressor.
        if (c->handler != fccHandler)
            continue;
        auto* ic = new (std::nothrow) HIC__;
        if (!ic)
            return nullptr;
        // The encoder itself is not made until ICCompressBegin, which knows the picture size.
        ic->compressor = c;
        Handles().Add(ic);
        return ic;
    }
    return nullptr;
}

LRESULT ICGetInfo(HIC hic, ICINFO* info, DWORD cb) {
    HIC__* ic = Checked(hic);
    if (!ic || !info)
        return 0;
    const auto& installed = Installed();
    // The handle's entry came from this same list in ICOpen, so it is found.
    const auto at = std::find(installed.begin(), installed.end(), ic->compressor);
    ICINFO whole{};
    ICInfo(ICTYPE_VIDEO, static_cast<DWORD>(at - installed.begin()), &whole);
    // A smaller buffer gets the leading part of the structure, and the result says how many bytes
    // were copied.
    const DWORD n = std::min<DWORD>(cb, sizeof(ICINFO));
    std::memcpy(info, &whole, n);
    return n;
}

LRESULT ICClose(HIC hic) {
    // Withdrawn from the set first, so a second close is refused before the pointer is used. The
    // encoder is freed even if ICCompressEnd was not called.
    if (!Handles().Remove(hic))
        return ICERR_BADHANDLE;
    hic->End();
    delete hic;
    return ICERR_OK;
}

LRESULT ICQueryConfigure(HIC hic) {
    return Checked(hic) ? ICERR_UNSUPPORTED : ICERR_BADHANDLE;
}

LRESULT ICConfigure(HIC hic, HWND) {
    return Checked(hic) ? ICERR_UNSUPPORTED : ICERR_BADHANDLE;
}

LRESULT ICQueryAbout(HIC hic) {
    return Checked(hic) ? ICERR_OK : ICERR_BADHANDLE;
}

LRESULT ICAbout(HIC hic, HWND parent) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    char text[256];
    if (ic->compressor->kind == Kind::kEncoder) {
        const unsigned v = avcodec_version();
        std::snprintf(text, sizeof text, "%s\nlibavcodec %u.%u.%u", ic->compressor->description, v >> 16,
                      (v >> 8) & 0xFF, v & 0xFF);
    } else {
        std::snprintf(text, sizeof text, "%s", ic->compressor->description);
    }
    MessageBoxA(parent, text, ic->compressor->name, MB_OK | MB_ICONINFORMATION);
    return ICERR_OK;
}

DWORD ICGetDefaultQuality(HIC hic) {
    HIC__* ic = Checked(hic);
    return ic ? ic->compressor->defaultQuality : 0;
}

LRESULT ICCompressQuery(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    // InputTaken must come first: it rejects a null input, which OutputMatches would dereference.
    return InputTaken(*ic->compressor, in) && OutputMatches(*ic->compressor, in, out) ? ICERR_OK
                                                                                      : ICERR_BADFORMAT;
}

DWORD ICCompressGetFormatSize(HIC hic, const BITMAPINFO* in) {
    HIC__* ic = Checked(hic);
    // The output format is a bare header, with no palette or codec data after it.
    return ic && InputTaken(*ic->compressor, in) ? sizeof(BITMAPINFOHEADER) : 0;
}

LRESULT ICCompressGetFormat(HIC hic, const BITMAPINFO* in, BITMAPINFO* out) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    if (!out || !InputTaken(*ic->compressor, in))
        return ICERR_BADFORMAT;
    out->bmiHeader = OutputFor(*ic->compressor, in->bmiHeader);
    return ICERR_OK;
}

DWORD ICCompressGetSize(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    HIC__* ic = Checked(hic);
    if (!ic || ICCompressQuery(hic, in, out) != ICERR_OK)
        return 0;
    const uint64_t raw = RowBytes(in->bmiHeader) * static_cast<uint64_t>(in->bmiHeader.biHeight);
    // A coded frame at the finest quantiser stays well under twice the raw picture, headers included.
    const uint64_t bound = ic->compressor->kind == Kind::kRaw ? raw : 2 * raw + 65536;
    return bound > 0x7FFFFFFF ? 0 : static_cast<DWORD>(bound);
}

LRESULT ICCompressFramesInfo(HIC hic, DWORD, DWORD rate, DWORD scale) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    // Both values must fit the int fields of AVRational, and zero would make no valid frame time.
    if (rate == 0 || scale == 0 || rate > 0x7FFFFFFF || scale > 0x7FFFFFFF)
        return ICERR_BADPARAM;
    ic->frameTime = AVRational{static_cast<int>(scale), static_cast<int>(rate)};
    return ICERR_OK;
}

LRESULT ICCompressBegin(HIC hic, const BITMAPINFO* in, const BITMAPINFO* out) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    if (ICCompressQuery(hic, in, out) != ICERR_OK)
        return ICERR_BADFORMAT;
    // Frees the encoder of an earlier begin, so calling this twice without an end leaks nothing.
    ic->End();
    // Kept for ICCompress to compare each frame with; for raw frames this is the whole
    // preparation.
    ic->input = in->bmiHeader;
    return ic->compressor->kind == Kind::kEncoder ? BeginEncoder(*ic, in->bmiHeader) : ICERR_OK;
}

DWORD ICCompress(HIC hic, DWORD, LPBITMAPINFOHEADER outHeader, LPVOID outData, LPBITMAPINFOHEADER inHeader,
                 LPVOID inData, LPDWORD, LPDWORD outFlags, LONG frameNumber, DWORD, DWORD quality,
                 LPBITMAPINFOHEADER, LPVOID) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return static_cast<DWORD>(ICERR_BADHANDLE);
    if (!outHeader || !outData || !inHeader || !inData)
        return static_cast<DWORD>(ICERR_BADPARAM);
    const BITMAPINFOHEADER& begun = ic->input;
    // Sizes come from the format given at begin, so a frame of another width, height or depth
    // would be read past its end or misread. Width 0 also refuses a call before any begin.
    if (begun.biWidth == 0 || inHeader->biWidth != begun.biWidth || inHeader->biHeight != begun.biHeight ||
        inHeader->biBitCount != begun.biBitCount)
        return static_cast<DWORD>(ICERR_BADFORMAT);
    const uint64_t raw = RowBytes(begun) * static_cast<uint64_t>(begun.biHeight);
    DWORD written = 0;
    if (ic->compressor->kind == Kind::kRaw) {
        std::memcpy(outData, inData, static_cast<std::size_t>(raw));
        written = static_cast<DWORD>(raw);
    } else {
        // The input is recorded before the encoder is opened, so after a failed begin the test
        // above passes and this one stops the call.
        if (!ic->context)
            return static_cast<DWORD>(ICERR_BADFORMAT);
        // outData has no length of its own; it must hold what ICCompressGetSize returned.
        const DWORD room = static_cast<DWORD>(std::min<uint64_t>(2 * raw + 65536, 0x7FFFFFFF));
        const DWORD result = Encode(*ic, static_cast<const BYTE*>(inData), static_cast<BYTE*>(outData), room,
                                    quality, frameNumber, written);
        if (result != ICERR_OK)
            return result;
    }
    // This is how the caller learns the length of the frame. A failed call leaves it unchanged.
    outHeader->biSizeImage = written;
    if (outFlags)
        *outFlags = AVIIF_KEYFRAME;
    return ICERR_OK;
}

LRESULT ICCompressEnd(HIC hic) {
    HIC__* ic = Checked(hic);
    if (!ic)
        return ICERR_BADHANDLE;
    ic->End();
    // Makes ICCompress refuse further frames. Raw compression has no encoder whose absence could
    // stop it, so the header must be cleared.
    ic->input = BITMAPINFOHEADER{};
    return ICERR_OK;
}
