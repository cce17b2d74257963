// DcmData: native samples made acceptable to an encoder — packed to 8 bits, raised from signed to unsigned,
// scaled to 12 bits — with the attributes and the rescale following, so the values the pixels stand for
// stay what they were; and the native Pixel Data element given back after an encode.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/ImageDescription.h"
#include "pixels/ConversionWork.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/EncapsulatedPixels.h"

using namespace pixelconv;

namespace {

int Refused(const char* text) {
    Log(text);
    return 0;
}

// The native samples of a dataset as the preparation works on them: 16-bit samples, little endian, frame
// after frame, in the store that holds them.
struct NativeSamples {
    IOD* pixels = nullptr;
    CMemory* store = nullptr;
    codecdata::CodecImageInfo info;
    uint64_t frameBytes = 0;
    uint64_t frameSamples = 0;
};

// The unique pointer of the element that owns `store`.
std::unique_ptr<CMemory>* OwnerOf(IOD& pixels, const CMemory* store) {
    if (pixels.m_orgPixels.get() == store)
        return &pixels.m_orgPixels;
    if (pixels.m_dstPixels.get() == store)
        return &pixels.m_dstPixels;
    return nullptr;
}

// The native store of the dataset, at least as long as the native image: a shorter one is made longer with
// zero bytes and the element takes that length. Refused without it and for palette colour.
bool TakeNativeSamples(DcmData& d, NativeSamples& s) {
    if (d.GetPhotometricCode() == PHOTOMETRIC_PALETTE_COLOR)
        return Fail("palette colour samples are not prepared for encoding");
    s.pixels = d.FindElt(tags::kPixelData);
    s.store = s.pixels ? GetNativePixelMemory(d) : nullptr;
    if (!s.store)
        return Fail("we can not found pixel data iod in DcmData");
    s.info = codecdata::ReadCodecImageInfo(d);
    s.frameBytes = s.info.FrameBytes(s.info.BytesPerSample());
    s.frameSamples = uint64_t{s.info.rows} * s.info.columns * s.info.samples;
    const uint64_t size = s.frameBytes * s.info.frames;
    if (s.frameBytes == 0 || size >= 0xFFFFFFFFu)
        return Fail("the image size is not valid: the samples cannot be prepared");
    if (s.store->GetLength() < size) {
        // A cut last frame is completed; a store that lacks more than that, or more than it holds, is not.
        const uint64_t missing = size - s.store->GetLength();
        if (missing > s.frameBytes || missing > s.store->GetLength())
            return Fail("the pixel data holds less than the image: the samples cannot be prepared");
        std::unique_ptr<CMemory>* owner = OwnerOf(*s.pixels, s.store);
        auto longer = std::make_unique<CMemory>();
        if (!owner || !PrepareStore(d, *longer, size, "we can not alloc memory for the native pixel data") ||
            !longer->WriteFromFile(s.store))
            return false;
        static const BYTE kZeros[4096] = {};
        for (uint64_t left = missing; left > 0;) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(left, sizeof kZeros));
            if (!longer->Write(kZeros, n))
                return false;
            left -= n;
        }
        *owner = std::move(longer);
        s.store = owner->get();
        s.pixels->m_length = static_cast<DWORD>(size);
        s.pixels->m_vr = s.info.bitsAllocated > 8 ? VR_OW : VR_OB;
    }
    return true;
}

// The stored numbers of 16-bit samples: Bits Stored bits from High Bit down, sign-extended when signed.
struct SampleReader {
    uint32_t shift = 0;
    uint32_t bits = 16;
    bool isSigned = false;

    explicit SampleReader(const codecdata::CodecImageInfo& info, bool isSigned_) : isSigned(isSigned_) {
        bits = info.hasBitsStored && info.bitsStored >= 1 && info.bitsStored <= 16 ? info.bitsStored : 16;
        const uint32_t high = info.hasHighBit ? info.highBit : bits - 1;
        shift = high + 1 >= bits && high < 16 ? high + 1 - bits : 0;
    }
    int32_t operator()(const BYTE* p) const {
        uint32_t v = (uint32_t{p[0]} | uint32_t{p[1]} << 8) >> shift;
        v &= (1u << bits) - 1;
        if (isSigned && (v >> (bits - 1)) & 1)
            return static_cast<int32_t>(v) - (int32_t{1} << bits);
        return static_cast<int32_t>(v);
    }
};

// Runs over every frame of the samples in order.
bool ForEachFrame(NativeSamples& s, const std::function<bool(const std::vector<BYTE>&)>& visit) {
    std::vector<BYTE> frame;
    for (uint32_t f = 0; f < s.info.frames; ++f)
        if (!codecdata::ReadStoredFrame(*s.store, s.frameBytes, f, frame) || !visit(frame))
            return Fail("erreur lors de la lecture des pixels data");
    return true;
}

// A new store of the frames rewritten by `rewrite` (frame in, bytes out), with a zero byte after an odd
// total; it replaces the native store. False (logged) when it cannot be made.
bool RewriteFrames(DcmData& d, NativeSamples& s, uint64_t outFrameBytes,
                   const std::function<void(const std::vector<BYTE>&, std::vector<BYTE>&)>& rewrite) {
    const uint64_t total = outFrameBytes * s.info.frames;
    std::unique_ptr<CMemory>* owner = OwnerOf(*s.pixels, s.store);
    auto out = std::make_unique<CMemory>();
    if (!owner ||
        !PrepareStore(d, *out, total + (total & 1), "we can not alloc memory for the prepared pixel data"))
        return false;
    std::vector<BYTE> bytes;
    const bool ok = ForEachFrame(s, [&](const std::vector<BYTE>& frame) {
        rewrite(frame, bytes);
        return out->Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == 1;
    });
    const BYTE pad = 0;
    if (!ok || ((total & 1) && !out->Write(&pad, 1)))
        return false;
    *owner = std::move(out);
    s.store = owner->get();
    s.pixels->m_length = static_cast<DWORD>(total + (total & 1));
    return true;
}

// A decimal string of at most 16 characters, as precise as that allows: a small slope never becomes 0.
void DecimalText(double value, char (&text)[32]) {
    for (int precision = 10; precision >= 1; --precision) {
        std::snprintf(text, sizeof text, "%.*G", precision, value);
        if (std::strlen(text) <= 16)
            return;
    }
}

double ValueOr(const DcmData& d, DicomTag tag, double fallback) {
    const double v = d.GetDoubleFromTag(tag);
    return v == DcmData::kUnset ? fallback : v;
}

} // namespace

int PackSamplesTo8Bits(DcmData& data) try {
    NativeSamples s;
    if (!TakeNativeSamples(data, s))
        return 0;
    if (s.info.BytesPerSample() != 2)
        return 1; // 8 bits already
    // The stored bits may sit above bit 0: they are taken from where High Bit puts them.
    const SampleReader read(s.info, false);
    const bool moved = read.shift != 0;
    if (!RewriteFrames(data, s, s.frameSamples, [&](const std::vector<BYTE>& in, std::vector<BYTE>& out) {
            out.resize(in.size() / 2);
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = static_cast<BYTE>(read(&in[2 * i]));
        }))
        return 0;
    s.pixels->m_vr = VR_OB;
    codecdata::SetWordValue(data, tags::kBitsAllocated, 8);
    if (moved)
        codecdata::SetWordValue(data, tags::kHighBit, static_cast<WORD>(read.bits - 1));
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans PackSamplesTo8Bits");
}

int ShiftSignedSamples(DcmData& data) try {
    const ImageDescription image = data.GetImageDescription();
    if (image.representation == 0 || image.bitsAllocated <= 8)
        return 1; // unsigned or 8-bit samples stay as they are
    NativeSamples s;
    if (!TakeNativeSamples(data, s))
        return 0;
    const SampleReader read(s.info, true);
    // The offset never exceeds 5000: the running minimum starts there (and the maximum at -5000).
    int32_t minimum = 5000, maximum = -5000;
    if (!ForEachFrame(s, [&](const std::vector<BYTE>& frame) {
            for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
                const int32_t v = read(&frame[i]);
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            }
            return true;
        }))
        return 0;
    const int64_t range = int64_t{maximum} - minimum + 1;
    WORD bits = 16;
    for (WORD b = 9; b < 16; ++b)
        if (range <= (int64_t{1} << b)) {
            bits = b;
            break;
        }
    const int32_t top = (1 << bits) - 1;
    if (!RewriteFrames(data, s, s.frameBytes, [&](const std::vector<BYTE>& in, std::vector<BYTE>& out) {
            out.resize(in.size());
            for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
                const int32_t v = std::clamp(read(&in[i]) - minimum, 0, top);
                out[i] = static_cast<BYTE>(v);
                out[i + 1] = static_cast<BYTE>(v >> 8);
            }
        }))
        return 0;
    const double slope = ValueOr(data, tags::kRescaleSlope, 1.0),
                 intercept = ValueOr(data, tags::kRescaleIntercept, 0.0);
    codecdata::SetWordValue(data, tags::kPixelRepresentation, 0);
    codecdata::SetWordValue(data, tags::kBitsStored, bits);
    codecdata::SetWordValue(data, tags::kHighBit, static_cast<WORD>(bits - 1));
    char text[32];
    std::snprintf(text, sizeof text, "%.6G", minimum * slope + intercept);
    codecdata::SetTextValue(data, tags::kRescaleIntercept, text);
    std::snprintf(text, sizeof text, "%.6G", slope);
    codecdata::SetTextValue(data, tags::kRescaleSlope, text);
    data.m_rescaleState = -1;
    ReadRescale(data);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans ShiftSignedSamples");
}

int ScaleSamplesTo12Bits(DcmData& data) try {
    NativeSamples s;
    if (!TakeNativeSamples(data, s))
        return 0;
    if (s.info.BytesPerSample() != 2)
        return Refused("ScaleSamplesTo12Bits: the samples are not 16-bit");
    // Read by their representation: unsigned samples of 32768 and more are not negative numbers.
    const SampleReader read(s.info, s.info.representation == 1);
    int32_t minimum = INT32_MAX, maximum = INT32_MIN;
    if (!ForEachFrame(s, [&](const std::vector<BYTE>& frame) {
            for (std::size_t i = 0; i + 1 < frame.size(); i += 2) {
                const int32_t v = read(&frame[i]);
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            }
            return true;
        }))
        return 0;
    if (minimum > maximum)
        minimum = maximum = 0; // no sample
    const int64_t span = int64_t{maximum} - minimum;
    if (!RewriteFrames(data, s, s.frameBytes, [&](const std::vector<BYTE>& in, std::vector<BYTE>& out) {
            out.resize(in.size());
            for (std::size_t i = 0; i + 1 < in.size(); i += 2) {
                const int32_t v = read(&in[i]);
                const int64_t scaled = v == maximum ? 4095 : v == minimum ? 0 : (v - minimum) * 4095 / span;
                out[i] = static_cast<BYTE>(scaled);
                out[i + 1] = static_cast<BYTE>(scaled >> 8);
            }
        }))
        return 0;
    const double slope = ValueOr(data, tags::kRescaleSlope, 1.0),
                 intercept = ValueOr(data, tags::kRescaleIntercept, 0.0);
    char text[32];
    DecimalText(intercept + slope * minimum, text);
    codecdata::SetTextValue(data, tags::kRescaleIntercept, text);
    DecimalText(slope * static_cast<double>(span) / 4095.0, text);
    codecdata::SetTextValue(data, tags::kRescaleSlope, text);
    codecdata::SetWordValue(data, tags::kBitsAllocated, 16);
    codecdata::SetWordValue(data, tags::kBitsStored, 12);
    codecdata::SetWordValue(data, tags::kHighBit, 11);
    codecdata::SetWordValue(data, tags::kPixelRepresentation, 0);
    s.pixels->m_vr = VR_OW;
    data.m_rescaleState = -1;
    ReadRescale(data);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans ScaleSamplesTo12Bits");
}

int RestoreNativePixelElement(DcmData& data) try {
    IOD* pixels = data.FindElt(tags::kPixelData);
    if (!pixels)
        return 0;
    if (data.GetConversionState() != kConversionEncoded)
        return pixels->m_length != IOD::kUndefinedLength ? 1 : 0;
    if (IsKeptFor(data, data.m_nativeAttributes))
        RestoreImageAttributes(data, data.m_nativeAttributes);
    pixels->m_dstPixels.reset();
    IOD::DeleteChain(pixels->m_fragments);
    pixels->m_fragments = nullptr;
    if (pixels->m_length == IOD::kUndefinedLength) {
        // The native bytes kept in the stored store, whole frames of the attributes as they are now.
        const CMemory* stored = pixels->m_orgPixels.get();
        const uint64_t held = stored ? stored->GetLength() : 0;
        pixels->m_length = static_cast<DWORD>(held ? held : NativeImageSize(data));
    }
    pixels->m_vr = data.GetImageDescription().BytesPerSample() > 1 ? VR_OW : VR_OB;
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans RestoreNativePixelElement");
}
