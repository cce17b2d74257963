// DcmData: the transfer-syntax conversion of Pixel Data — the destination chosen and the attributes it
// changes, decoding for display, encoding and transcoding, each encode and decode under the codec lock.
// An encoding runs on a scratch copy of what it touches (pixelconv::ConversionWork), so a failure leaves
// the dataset as it was; decoding writes only the converted store and, once it has succeeded, the
// attributes of the decoded form.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "dicomlib/CLogFile.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/ImageDescription.h"
#include "pixels/CodecLock.h"
#include "pixels/CodecModule.h"
#include "pixels/ConversionWork.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/EncapsulatedPixels.h"

using namespace pixelconv;

namespace {

// Native Pixel Data is OW from 9 bits allocated on, OB below.
void SetNativeVR(DcmData& d) {
    IOD* pixels = d.FindElt(tags::kPixelData);
    if (pixels)
        pixels->m_vr = d.GetImageDescription().BytesPerSample() > 1 ? VR_OW : VR_OB;
}

// The attributes of the destination set before encoding: the lossy marks of lossy JPEG 2000 and JPEG
// baseline and extended. The JPEG codecs then append the ratio they measured and write their own
// derivation text before this one; JPEG 2000 gets its ratio here (the one the setting asks for), since a
// ratio written for JPEG before encoding would stand as an earlier compression that never happened.
void SetDestinationAttributes(DcmData& d) {
    const XferSyntax& dst = d.m_dstSyntax;
    const char* derivation = IsSyntax(dst, kJpeg2000)       ? "Lossy JPEG 2000 compression"
                             : IsSyntax(dst, kJpegExtended) ? "Lossy JPEG 12 Bit Image Compression"
                             : IsSyntax(dst, kJpegBaseline) ? "Lossy JPEG 8 Bit Image Compression"
                                                            : nullptr;
    if (derivation) {
        codecdata::SetTextValue(d, tags::kLossyImageCompression, "01");
        if (IsSyntax(dst, kJpeg2000)) {
            const int setting = d.m_compressionSetting;
            char ratio[16];
            std::snprintf(ratio, sizeof ratio, "%d", setting >= 11 && setting <= 50 ? setting : 10);
            codecdata::SetTextValue(d, tags::kLossyImageCompressionRatio, ratio);
        }
        const std::string type = codecdata::GetTextValue(d, tags::kImageType);
        if (type.rfind("DERIVED", 0) != 0) {
            // The values from the third on (the image's own kind) stay.
            std::string value = "DERIVED\\SECONDARY";
            const std::size_t first = type.find('\\');
            const std::size_t second = first == std::string::npos ? first : type.find('\\', first + 1);
            if (second != std::string::npos)
                value += type.substr(second);
            codecdata::SetTextValue(d, tags::kImageType, value.c_str());
        }
        codecdata::SetTextValue(d, tags::kDerivationDescription, derivation);
    }
    if (d.GetImageDescription().samples == 3) {
        if (IsSyntax(dst, kJpeg2000))
            codecdata::SetTextValue(d, tags::kPhotometricInterpretation, "YBR_ICT ");
        else if (IsSyntax(dst, kJpeg2000Lossless))
            codecdata::SetTextValue(d, tags::kPhotometricInterpretation, "YBR_RCT ");
    }
}

// Native samples made acceptable to the encoder of the destination: 16-bit samples of at most 8 stored
// bits packed to 8 bits; for lossy 12-bit JPEG, deeper samples scaled to 12 bits; for JPEG 2000, signed
// samples raised to unsigned.
bool PrepareSamples(DcmData& d) {
    const ImageDescription image = d.GetImageDescription();
    if (!image.hasBitsAllocated || !image.hasBitsStored)
        return Fail("Bits Allocated or Bits Stored missing: the pixel data cannot be encoded");
    if (image.bitsAllocated < 16)
        return true;
    const WORD stored = image.bitsStored;
    if (stored <= 8)
        return PackSamplesTo8Bits(d) == 1;
    if (IsSyntax(d.m_dstSyntax, kJpegExtended) && stored > 12)
        return ScaleSamplesTo12Bits(d) == 1;
    if (IsSyntax(d.m_dstSyntax, kJpeg2000Lossless) || IsSyntax(d.m_dstSyntax, kJpeg2000))
        return ShiftSignedSamples(d) == 1;
    return true;
}

int Refused(const char* text) {
    Log(text);
    return 0;
}

bool LogChange(const DcmData& d, const XferSyntax& wanted, const char* what) {
    char line[256];
    std::snprintf(line, sizeof line, "Transfer Syntax %s to %s: %s", d.m_srcSyntax.GetUID().GetText(),
                  wanted.GetUID().GetText(), what);
    return Fail(line);
}

} // namespace

bool ChangeTransferSyntax(DcmData& data, const char* uid) try {
    const bool pixelWork = !data.IsNonImageObject();
    const XferSyntax wanted = data.WriteSyntaxFor(uid);
    if (!wanted.IsSupported() || !data.m_srcSyntax.IsSupported())
        return LogChange(data, wanted, "not supported, nothing converted");
    const bool fromEncapsulated = data.m_srcSyntax.IsEncapsulated() != 0;
    const bool toEncapsulated = wanted.IsEncapsulated() != 0;
    const bool sameSyntax = wanted.GetUID() == data.m_srcSyntax.GetUID();
    // Neither codec layer reads or writes RLE; its fragments can only be written back as they are.
    if (wanted.IsRLE() && !sameSyntax)
        return Fail("Compression RLE il faut le faire !!!!");
    if (data.m_srcSyntax.IsRLE() && toEncapsulated && !sameSyntax)
        return Fail("Decompression RLE il faut le faire !!!!");

    if (!fromEncapsulated && !toEncapsulated) {
        if (data.GetConversionState() == kConversionEncoded && pixelWork && !RestoreNativePixelElement(data))
            return LogChange(data, wanted, "the native pixel data cannot be given back");
        data.m_dstSyntax = wanted;
        if (data.m_photometric == PHOTOMETRIC_YBR_RCT || data.m_photometric == PHOTOMETRIC_YBR_ICT)
            codecdata::SetTextValue(data, tags::kPhotometricInterpretation, "RGB ");
        data.SetConversionState(kConversionNativeToNative);
        return true;
    }
    if (fromEncapsulated && !toEncapsulated) {
        data.m_dstSyntax = wanted;
        // A whole image decoded before is not decoded again; frame by frame, each frame is.
        const CMemory* decoded = data.GetDstPixelMemory();
        const uint64_t size = NativeImageSize(data);
        if (data.GetConversionState() != kConversionDecoded || data.m_framesOnDemandState != -1 || !decoded ||
            size == 0 || decoded->GetLength() < size)
            data.SetConversionState(kConversionDecodePending);
        SetNativeVR(data);
        return true;
    }
    if (fromEncapsulated && sameSyntax) {
        // The file's own code streams, also after a decode for display or for a native write: described again
        // as the file describes them, in an element encapsulated again.
        if (IsKeptFor(data, data.m_encodedAttributes))
            RestoreImageAttributes(data, data.m_encodedAttributes);
        if (IOD* pixels = data.FindElt(tags::kPixelData); pixels && pixels->m_fragments) {
            pixels->m_length = IOD::kUndefinedLength;
            pixels->m_vr = VR_OB;
        }
        data.m_dstSyntax = wanted;
        data.SetConversionState(kConversionSameEncapsulated);
        return true;
    }

    // Encoding or transcoding.
    if (!fromEncapsulated && data.GetConversionState() == kConversionEncoded &&
        data.m_dstSyntax.GetUID() == wanted.GetUID())
        return true;
    if (data.m_framesOnDemandState == 1)
        return LogChange(data, wanted, "frame by frame the pixel data is not held whole, nothing converted");
    const uint32_t frames = static_cast<uint32_t>(data.GetNumberOfFrames());
    if (data.m_framesLoaded >= 1 && data.m_framesLoaded < frames)
        return LogChange(data, wanted, "not every frame is held, nothing converted");
    if (data.GetPhotometricCode() == PHOTOMETRIC_PALETTE_COLOR)
        return LogChange(data, wanted, "palette colour images are not encoded");
    ConversionWork work;
    if (!work.CopyFrom(data))
        return LogChange(data, wanted, "conversion failed, nothing changed");
    DcmData& w = work.Data();
    if (w.GetConversionState() == kConversionEncoded)
        RestoreNativePixelElement(w); // an encode to another syntax starts again from the native data
    w.m_dstSyntax = wanted;
    SetDestinationAttributes(w);
    IOD* pixels = w.FindElt(tags::kPixelData);
    bool ok = true;
    if (!fromEncapsulated) {
        w.SetConversionState(kConversionEncodePending);
        ok = PrepareSamples(w) && (!pixels || ConvertPixelData(w, pixels) == 1);
    } else {
        w.SetConversionState(kConversionTranscoding);
        ok = !pixels || ConvertPixelData(w, pixels) == 1;
        if (ok)
            w.SetConversionState(kConversionTranscoded);
    }
    if (!ok)
        return LogChange(data, wanted, "conversion failed, nothing changed");
    work.MoveInto(data);
    return true;
} catch (...) {
    return Fail("Exeption catcher dans ChangeTransferSyntax");
}

int Compress(DcmData& data) try {
    if (data.GetConversionState() == kConversionNotChosen)
        return Refused("dst transfer syntax not yet chosen");
    if (data.GetConversionState() == kConversionEncoded || data.GetConversionState() == kConversionTranscoded)
        return 1;
    CSingleLock lock(&sl_jpeg_compression);
    if (!lock.Lock())
        return Refused("Erreur : !sl_jpeg_compression.Lock() dans Compress()");
    if (data.m_srcSyntax.IsRLE() || data.m_dstSyntax.IsRLE())
        return Refused("Compression RLE il faut le faire !!!!");
    if (data.m_srcSyntax.IsEncapsulated() || !data.m_dstSyntax.IsEncapsulated() ||
        !data.m_dstSyntax.IsSupported()) {
        char line[200];
        std::snprintf(line, sizeof line, "Compression from %s to %s: not an encoding",
                      data.m_srcSyntax.GetUID().GetText(), data.m_dstSyntax.GetUID().GetText());
        return Refused(line);
    }
    // The encoders describe the encoded form; the native bytes stay, to be described again if given back.
    KeepImageAttributes(data, data.m_nativeAttributes);
    std::string why;
    const Codecs* codecs = GetCodecs(&why);
    if (!codecs)
        return Refused(("Compression: no codecs, " + why).c_str());
    if (codecs->Encode(&data) != 1)
        return 0;
    if (IOD* pixels = data.FindElt(tags::kPixelData))
        pixels->m_vr = VR_OB; // fragments are bytes
    data.SetConversionState(kConversionEncoded);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans Compress");
}

int Decompress(DcmData& data) try {
    if (data.GetConversionState() == kConversionNotChosen)
        return Refused("dst transfer syntax not yet chosen");
    if (data.GetConversionState() == kConversionDecoded && data.m_framesOnDemandState == -1)
        return 1;
    CSingleLock lock(&sl_jpeg_compression);
    if (!lock.Lock())
        return Refused("Erreur : !sl_jpeg_compression.Lock() dans Decompress()");
    if (data.m_srcSyntax.IsRLE())
        return Refused("Decompression RLE il faut le faire !!!!");
    if (!data.m_srcSyntax.IsEncapsulated() || !data.m_srcSyntax.IsSupported()) {
        char line[160];
        std::snprintf(line, sizeof line, "Decompression of %s: not an encapsulated syntax the codecs read",
                      data.m_srcSyntax.GetUID().GetText());
        return Refused(line);
    }
    // The decoders rewrite the attributes for the decoded form; every decode starts from the file's.
    if (IsKeptFor(data, data.m_encodedAttributes))
        RestoreImageAttributes(data, data.m_encodedAttributes);
    else
        KeepImageAttributes(data, data.m_encodedAttributes);
    std::string why;
    const Codecs* codecs = GetCodecs(&why);
    if (!codecs)
        return Refused(("Decompression: no codecs, " + why).c_str());
    if (codecs->Decode(&data) != 1)
        return 0;
    data.SetConversionState(kConversionDecoded);
    return 1;
} catch (...) {
    gLogFile.Trace_DICOM("sc_jpeg_compression.Unlock() dans Decompress (DcmData)");
    return Refused("Exeption catcher dans Decompress");
}

int ConvertPixelData(DcmData& data, IOD* element) try {
    if (!element || !element->GetDstPixelStore())
        return 0;
    if (!data.m_srcSyntax.IsEncapsulated()) {
        if (!Compress(data))
            return Refused("Compression fails 4");
        if (element->m_length != IOD::kUndefinedLength)
            return Refused("this pixel data length should be 0xFFFFFFFF !!!");
        if (!element->m_fragments)
            return Refused("error : number 0");
        return 1;
    }
    if (data.m_srcSyntax.GetUID() == data.m_dstSyntax.GetUID()) {
        // The stored fragments re-wrapped, unchanged, as items in the converted store.
        if (element->m_length != IOD::kUndefinedLength)
            return Refused("this pixel data length should be 0xFFFFFFFF !!!");
        if (!element->m_fragments)
            return Refused("error : number 0");
        if (data.m_framesOnDemandState == 1)
            return Refused("frame by frame the pixel data is not held whole: not re-wrapped");
        CMemory* stored = element->GetOrgPixelStore();
        CMemory* converted = element->GetDstPixelStore();
        uint64_t size = 0;
        if (!stored || !MeasureItems(*element, *stored, size) ||
            !PrepareStore(data, *converted, size, "we can not alloc memory for pixel data 7"))
            return 0;
        const bool written = WriteItems(*element, *stored, false, [converted](const BYTE* bytes, uint64_t n) {
            return converted->Write(bytes, static_cast<uint32_t>(n)) == 1;
        });
        if (!written)
            return Refused("we can not write pixel data from memory org to dst");
        data.SetConversionState(kConversionRewrapped);
        return 1;
    }

    // Transcode: decoded, then encoded to the destination as native data would be.
    if (data.GetConversionState() == kConversionTranscoded)
        return 1;
    if (data.m_framesOnDemandState == 1)
        return Refused("frame by frame the pixel data is not held whole: not transcoded");
    if (!Decompress(data))
        return Refused("Decompression fails 4");
    if (!element->IsPixelData() || !data.m_dstSyntax.IsEncapsulated())
        return Refused(
            "error ce cas ne doit pas exister !! ceci est pour du from encapsulated to native data pixel 2");
    CMemory* decoded = element->m_dstPixels.release();
    element->m_dstPixels.reset(new CMemory);
    element->m_orgPixels.reset(decoded); // the encapsulated bytes are not needed any more
    IOD::DeleteChain(element->m_fragments);
    element->m_fragments = nullptr;
    element->m_length = decoded->GetLength();
    SetNativeVR(data);
    data.m_srcSyntax.SetFromUID(kExplicitLittleEndian);
    data.SetConversionState(kConversionEncodePending);
    if (!PrepareSamples(data) || !Compress(data))
        return Refused("Compression fails 3");
    // The new fragments are the stored data now, in the destination syntax: list, store and syntax agree.
    element->m_orgPixels = std::move(element->m_dstPixels);
    element->m_dstPixels.reset(new CMemory);
    data.m_srcSyntax = data.m_dstSyntax;
    data.m_encodedAttributes =
        DcmData::KeptImageAttributes(); // the file's attributes are those of the old code streams
    data.SetConversionState(kConversionTranscoded);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans ConvertPixelData");
}

int PrepareNativePixels(DcmData& data, IOD* element) try {
    if (!element || !element->GetDstPixelStore())
        return 0;
    if (data.m_srcSyntax.IsEncapsulated()) {
        if (!element->IsPixelData() || data.m_dstSyntax.IsEncapsulated())
            return Refused("error ce cas ne doit pas exister !! ceci est pour du from encapsulated to native "
                           "data pixel");
        if (!Decompress(data))
            return Refused("Decompression fails 1");
        element->m_length = element->m_dstPixels->GetLength();
        SetNativeVR(data);
        data.SetConversionState(kConversionDecoded);
        return 1;
    }
    if (!CopyNativePixels(data, *element, "we can not alloc memory for pixel data 10"))
        return 0;
    data.SetConversionState(kConversionNativeCopied);
    return 1;
} catch (...) {
    return Refused("Exeption catcher dans PrepareNativePixels");
}

CMemory* GetNativePixelMemory(DcmData& data) try {
    if (!data.m_srcSyntax.IsEncapsulated())
        return data.GetOrgPixelMemory();
    IOD* pixels = data.FindElt(tags::kPixelData);
    if (!pixels || !ChangeTransferSyntax(data, kExplicitLittleEndian) || !PrepareNativePixels(data, pixels))
        return nullptr;
    return data.GetDstPixelMemory();
} catch (...) {
    Fail("Exeption catcher dans GetNativePixelMemory");
    return nullptr;
}
