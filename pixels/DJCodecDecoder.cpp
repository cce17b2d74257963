#include "pixels/DJCodecDecoder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dcmtk/dcmdata/dcerror.h"
#include "dcmtk/dcmjpeg/djdijg12.h"
#include "dcmtk/dcmjpeg/djdijg16.h"
#include "dcmtk/dcmjpeg/djdijg8.h"

#include "dicomlib/CLogFile.h"
#include "pixels/EncapsulatedPixels.h"

namespace jcodec {

using namespace codecdata;

namespace {

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

void LogFrame(const char* what, uint32_t frame, const char* detail) {
    char line[256];
    std::snprintf(line, sizeof line, "%s (frame %u)%s%s", what, frame + 1, detail ? ": " : "",
                  detail ? detail : "");
    Log(line);
}

bool IsStartOfFrame(BYTE marker) {
    return (marker >= 0xC0 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Every frame must declare the dataset's size and components, and the precision the output was laid out for,
// which must fit the bits the dataset allocates to a sample.
bool MatchesImage(const StartOfFrame& sof, const CodecImageInfo& info, int precision) {
    return sof.rows == info.rows && sof.columns == info.columns && sof.components == info.samples &&
           sof.precision == precision && precision >= 2 && precision <= 16 &&
           (!info.hasBitsAllocated || precision <= std::max<int>(info.bitsAllocated, 8));
}

// Samples of one byte widened in place to two (little endian), the buffer holding twice `count` bytes.
void WidenToWords(BYTE* frame, uint64_t count) {
    for (uint64_t i = count; i-- > 0;) {
        frame[2 * i] = frame[i];
        frame[2 * i + 1] = 0;
    }
}

// Subsampled YCbCr as stored: decoded, it is full YCbCr.
bool IsSubsampledYbr(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text.rfind("YBR_FULL_422", 0) == 0 || text.rfind("YBR_FULL422", 0) == 0 ||
           text.rfind("YBR_PARTIAL", 0) == 0;
}

// Signed samples of fewer bits than their bytes hold are sign-extended: the rest of the pipeline reads them
// as whole 8- or 16-bit numbers, and a code stream may carry only the stored bits. Samples already extended
// stay as they are.
void SignExtend(BYTE* frame, uint64_t size, uint32_t bytesPerSample, uint32_t bits) {
    if (bits == 0 || bits >= 8 * bytesPerSample)
        return;
    const uint32_t sign = 1u << (bits - 1), high = ~((1u << bits) - 1);
    if (bytesPerSample == 1) {
        for (uint64_t i = 0; i < size; ++i)
            frame[i] = static_cast<BYTE>(frame[i] & sign ? frame[i] | high : frame[i] & ~high);
        return;
    }
    for (uint64_t i = 0; i + 1 < size; i += 2) {
        uint32_t v = frame[i] | uint32_t{frame[i + 1]} << 8;
        v = v & sign ? v | high : v & ~high;
        frame[i] = static_cast<BYTE>(v);
        frame[i + 1] = static_cast<BYTE>(v >> 8);
    }
}

} // namespace

bool DJCodecDecoder::ScanStartOfFrame(const BYTE* p, std::size_t n, StartOfFrame& frame) {
    frame = StartOfFrame();
    if (!p)
        return false;
    std::size_t i = 0;
    while (i + 4 <= n) {
        if (p[i] != 0xFF)
            return false;
        const BYTE marker = p[i + 1];
        if (marker == 0xFF) { // fill byte before a marker
            ++i;
            continue;
        }
        if (IsStartOfFrame(marker)) {
            if (n - i < 10) // the segment up to its component count
                return false;
            frame.precision = p[i + 4];
            frame.rows = static_cast<WORD>(p[i + 5] << 8 | p[i + 6]);
            frame.columns = static_cast<WORD>(p[i + 7] << 8 | p[i + 8]);
            frame.components = p[i + 9];
            return frame.precision != 0;
        }
        if (marker == 0xC4 || marker == 0xC8 || marker == 0xCC || marker >= 0xDA) {
            const std::size_t length = std::size_t{p[i + 2]} << 8 | p[i + 3];
            if (length < 2)
                return false;
            i += 2 + length;
        } else if ((marker >= 0xD0 && marker <= 0xD9) || marker == 0x01 ||
                   (marker >= 0x03 && marker <= 0xBF)) {
            i += 2;
        } else {
            return false;
        }
    }
    return false;
}

std::unique_ptr<DJDecoder> DJCodecDecoder::CreateInstance(const DJCodecParameter& codecParameter,
                                                          int precision, bool isYBR) {
    if (precision < 9)
        return std::unique_ptr<DJDecoder>(new (std::nothrow) DJDecompressIJG8Bit(codecParameter, isYBR));
    if (precision <= 12)
        return std::unique_ptr<DJDecoder>(new (std::nothrow) DJDecompressIJG12Bit(codecParameter, isYBR));
    return std::unique_ptr<DJDecoder>(new (std::nothrow) DJDecompressIJG16Bit(codecParameter, isYBR));
}

OFCondition DJCodecDecoder::encode(const DcmRepresentationParameter*, const DJCodecParameter*,
                                   DcmData*) const {
    return EC_IllegalCall;
}

bool DJCodecDecoder::canChangeCoding(const XferSyntax& from, const XferSyntax& to) const {
    return std::strcmp(from.GetUID().GetText(), supportedTransferSyntax()) == 0 && !to.IsEncapsulated();
}

OFCondition DJCodecDecoder::decode(const DcmRepresentationParameter* parameter,
                                   const DJCodecParameter* codecParameter, DcmData* data) const {
    if (!data || !codecParameter)
        return EC_IllegalCall;
    CMemory* stored = data->GetOrgPixelMemory();
    if (!stored || stored->GetLength() == 0) {
        Log("JPEG decode: no encapsulated pixel data");
        return EC_IllegalCall;
    }
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    if (info.photometric == PHOTOMETRIC_UNKNOWN) {
        Log("In Jpeg decode function unable to get photometric interpretation");
        return EJ_UnsupportedPhotometricInterpretation;
    }
    if (!info.hasBitsStored || !info.hasHighBit) {
        Log("In Jpeg decode function unable to get bits stored or high bit");
        return EC_MissingAttribute;
    }
    // The frames were sized from Bits Allocated when the header was read: without it the samples the code
    // stream gives could be wider than the blocks made for them.
    if (!info.hasBitsAllocated) {
        Log("In Jpeg decode function unable to get bits allocated");
        return EC_MissingAttribute;
    }
    if (info.rows == 0 || info.columns == 0 || (info.samples != 1 && info.samples != 3)) {
        Log("In Jpeg decode function the image size is not valid");
        return EC_IllegalParameter;
    }
    const bool isYBR = info.photometric == PHOTOMETRIC_YBR_FULL ||
                       info.photometric == PHOTOMETRIC_YBR_FULL422 ||
                       info.photometric == PHOTOMETRIC_YBR_PARTIAL422;
    // Frame by frame, the stored store holds only the current frame's fragment.
    const bool byFrame = data->m_framesOnDemandState == 1;
    std::vector<FragmentRef> fragments;
    if (byFrame) {
        FragmentRef current;
        if (!CurrentFrameFragment(*data, *stored, current))
            return EC_CorruptedData;
        fragments.push_back(current);
    } else if (!ListFragments(*data, *stored, fragments)) {
        return EC_CorruptedData;
    }
    if (fragments.empty()) {
        Log("JPEG decode: no fragment");
        return EC_CorruptedData;
    }
    const uint32_t frames = byFrame ? 1 : info.frames;

    // The fragments fed to the decompressor stay where they are until its frame is complete: a suspended
    // decompressor may still point into them. In a memory store they are read in place; read from a file,
    // each is kept in a buffer of its own (moving a buffer keeps its bytes where they are).
    struct HeldFragment {
        BYTE* bytes = nullptr;
        uint32_t length = 0;
        std::vector<BYTE> copy;
    };
    auto hold = [stored](HeldFragment& h, const FragmentRef& fragment) {
        h.bytes = FragmentBytes(*stored, fragment, h.copy);
        h.length = fragment.length;
        return h.bytes != nullptr;
    };
    std::vector<HeldFragment> held(1);
    StartOfFrame sof;
    if (!hold(held[0], fragments[0]))
        return EC_CorruptedData;
    if (!ScanStartOfFrame(held[0].bytes, held[0].length, sof)) {
        Log("precision == 0, something has gone wrong, bail out");
        return EC_CorruptedData;
    }
    const int precision = sof.precision;
    if (!MatchesImage(sof, info, precision)) {
        LogFrame("JPEG decode: the code stream does not match the image size, components or depth", 0,
                 nullptr);
        return EC_CorruptedData;
    }
    std::unique_ptr<DJDecoder> instance = createDecoderInstance(parameter, codecParameter, precision, isYBR);
    if (!instance) {
        Log("limit on memory, we cannot create jpeg param");
        return EC_MemoryExhausted;
    }
    // Samples take the bytes the dataset allocates: a code stream of 8 bits in a dataset of 16 bits allocated
    // (some writers make them) gives 16-bit samples, so that every frame, whole or loaded on demand, has the
    // size the dataset gave it when it was read.
    const uint32_t bytesPerSample = std::max(SampleBytes(precision), info.BytesPerSample());
    const bool widen = bytesPerSample == 2 && precision <= 8;
    const uint64_t frameBytes = info.FrameBytes(bytesPerSample);
    const uint64_t total = frameBytes * frames + ((frameBytes * frames) & 1);
    if (frameBytes == 0 || total >= 0xFFFFFFFFu) {
        Log("In Jpeg decode function the image size is not valid");
        return EC_IllegalParameter;
    }
    CMemory* out = PrepareDecodedStore(*data, total, byFrame);
    if (!out)
        return EC_MemoryExhausted;
    // Frames are decoded straight into the converted store when it is a memory block, else through a buffer.
    const bool inPlace = out->IsMemoryMode() && out->GetData() && out->GetCapacity() >= total;
    std::vector<BYTE> buffer;
    if (!inPlace) {
        try {
            buffer.resize(frameBytes);
        } catch (...) {
            return EC_MemoryExhausted;
        }
    }

    const OFBool isSigned = info.representation == 1;
    EP_Interpretation model = EPI_Unknown;
    std::size_t next = 0;
    for (uint32_t f = 0; f < frames; ++f) {
        if (f > 0) {
            held.resize(1);
            if (next >= fragments.size()) {
                LogFrame("JPEG decode: no fragment left", f, nullptr);
                return EC_CorruptedData;
            }
            if (!hold(held[0], fragments[next]))
                return EC_CorruptedData;
            if (!ScanStartOfFrame(held[0].bytes, held[0].length, sof) ||
                !MatchesImage(sof, info, precision)) {
                LogFrame("JPEG decode: the code stream does not match the image size, components or depth", f,
                         nullptr);
                return EC_CorruptedData;
            }
        }
        BYTE* frame = inPlace ? out->GetData() + out->GetLength() : buffer.data();
        OFCondition condition = instance->init();
        while (condition.good()) {
            const HeldFragment& bytes = held.back();
            condition = instance->decode(bytes.bytes, bytes.length, frame,
                                         static_cast<Uint32>(widen ? frameBytes / 2 : frameBytes), isSigned);
            ++next;
            if (condition != EJ_Suspension)
                break;
            if (byFrame || next >= fragments.size()) {
                LogFrame("JPEG decode: the code stream ends before the frame", f, nullptr);
                return EC_CorruptedData;
            }
            held.emplace_back();
            if (!hold(held.back(), fragments[next]))
                return EC_CorruptedData;
            condition = EC_Normal;
        }
        if (condition.bad()) {
            LogFrame("JPEG decode", f, condition.text());
            return condition;
        }
        if (widen)
            WidenToWords(frame, frameBytes / 2);
        if (isSigned)
            SignExtend(frame, frameBytes, bytesPerSample, std::min<uint32_t>(info.bitsStored, precision));
        if (!(inPlace ? out->AppendWritten(static_cast<uint32_t>(frameBytes))
                      : out->Write(frame, static_cast<uint32_t>(frameBytes))))
            return EC_MemoryExhausted;
        if (f == 0)
            model = instance->getDecompressedColorModel();
    }
    if ((frameBytes * frames) & 1) {
        const BYTE pad = 0;
        out->Write(&pad, 1);
    }

    WORD samples = info.samples;
    switch (model) {
    case EPI_Monochrome2:
        SetTextValue(*data, tags::kPhotometricInterpretation, "MONOCHROME2 ");
        samples = 1;
        break;
    case EPI_RGB:
        SetTextValue(*data, tags::kPhotometricInterpretation, "RGB ");
        samples = 3;
        break;
    case EPI_YBR_Full:
        SetTextValue(*data, tags::kPhotometricInterpretation, "YBR_FULL");
        samples = 3;
        break;
    default:
        if (IsSubsampledYbr(GetTextValue(*data, tags::kPhotometricInterpretation)))
            SetTextValue(*data, tags::kPhotometricInterpretation, "YBR_FULL");
        break;
    }
    if (samples != info.samples)
        SetWordValue(*data, tags::kSamplesPerPixel, samples);
    SetWordValue(*data, tags::kBitsAllocated, bytesPerSample == 2 ? 16 : 8);
    if (info.bitsStored > precision)
        SetWordValue(*data, tags::kBitsStored, static_cast<WORD>(precision));
    if (info.highBit > precision - 1)
        SetWordValue(*data, tags::kHighBit, static_cast<WORD>(precision - 1));
    // Decoded colour is always pixel by pixel: a dataset left saying "by plane" would be de-planarised again.
    if (samples == 3)
        SetWordValue(*data, tags::kPlanarConfiguration, 0);
    return EC_Normal;
}

} // namespace jcodec
