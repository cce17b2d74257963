/*
 * Turns native pixel data into JPEG frames with a toolkit compressor and rewrites the image
 * attributes to match the result. The entry point checks the dataset and chooses the monochrome or
 * colour path by photometric interpretation. That path gets a compressor from the derived class,
 * runs the shared frame loop and then updates the pixel attributes. Image type, derivation
 * description and, for lossy processes, the compression ratio follow once the frames are stored.
 * The dataset is both input and output, so attributes that give the frame size must stay unchanged
 * until the loop is done.
 */
#include "pixels/DJCodecEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dcmtk/dcmdata/dcerror.h"
#include "dcmtk/dcmjpeg/djeijg12.h"
#include "dcmtk/dcmjpeg/djeijg16.h"
#include "dcmtk/dcmjpeg/djeijg8.h"
#include "dcmtk/dcmjpeg/djrplol.h"
#include "dcmtk/dcmjpeg/djrploss.h"

#include "dicomlib/CLogFile.h"
#include "pixels/EncapsulatedPixels.h"

namespace jcodec {

using namespace codecdata;

namespace {

void Log(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// Frames are counted from 0 in the code and from 1 in the log, hence the added one.
void LogCondition(const char* what, uint32_t frame, const OFCondition& condition) {
    char line[256];
    std::snprintf(line, sizeof line, "%s (frame %u): %s", what, frame + 1, condition.text());
    Log(line);
}

// The ratio as the C library's _gcvt writes it with 5 significant digits: the shortest form, a whole number
// keeping its decimal point, an exponent of three digits.
std::string GcvtText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5G", value);
    std::string s(text);
    const std::size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        const char sign = s[e + 1];
        std::string digits = s.substr(e + 2);
        // The C library prints at least two exponent digits, so usually one zero is put in front:
        // "05" becomes "005".
        while (digits.size() < 3)
            digits.insert(digits.begin(), '0');
        if (mantissa.find('.') == std::string::npos)
            mantissa += '.';
        return mantissa + 'e' + sign + digits;
    }
    // Infinities and NaN are words, not numbers, and get no decimal point.
    if (s.find('.') == std::string::npos && s != "INF" && s != "NAN" && s != "-INF")
        s += '.';
    return s;
}

// DICOM values have an even length; text is filled up with a trailing space.
void PadToEven(std::string& text) {
    if (text.size() & 1)
        text += ' ';
}

} // namespace

// Refused: an encoder only encodes, as the decoder base refuses to encode.
OFCondition DJCodecEncoder::decode(const DcmRepresentationParameter*, const DJCodecParameter*,
                                   DcmData*) const {
    return EC_IllegalCall;
}

// The destination must be exactly the syntax of the derived class and the source must be native,
// so one JPEG syntax is not converted directly into another here.
bool DJCodecEncoder::canChangeCoding(const XferSyntax& from, const XferSyntax& to) const {
    return std::strcmp(to.GetUID().GetText(), supportedTransferSyntax()) == 0 && !from.IsEncapsulated();
}

// Runs in a fixed order: checks, encoding, then the descriptive attributes. The last step needs
// the ratio that the encoding reports, and a failed encoding returns before the image type,
// derivation or ratio is touched.
OFCondition DJCodecEncoder::encode(const DcmRepresentationParameter* parameter,
                                   const DJCodecParameter* codecParameter, DcmData* data) const {
    if (!data || !codecParameter)
        return EC_IllegalCall;
    const CMemory* stored = data->GetOrgPixelMemory();
    if (!stored || stored->GetLength() == 0) {
        Log("JPEG encode: no native pixel data");
        return EC_IllegalCall;
    }
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    // Past this point Bits Stored is between 1 and 16 and not above Bits Allocated; the choice of
    // compressor and the sample mask in EncodeFrames rely on it.
    if (!info.hasBitsAllocated || !info.hasBitsStored || info.bitsStored == 0 || info.bitsStored > 16 ||
        info.bitsStored > info.bitsAllocated) {
        Log("JPEG encode: Bits Allocated or Bits Stored missing or not valid");
        return EC_MissingAttribute;
    }
    // Holds until EncodeFrames has counted the compressed bytes and replaces it.
    double ratio = 1.0;
    OFCondition result = EC_Normal;
    switch (info.photometric) {
    case PHOTOMETRIC_UNKNOWN:
        Log("JPEG encode: unable to get photometric interpretation");
        return EJ_UnsupportedPhotometricInterpretation;
    case PHOTOMETRIC_MONOCHROME1:
    case PHOTOMETRIC_MONOCHROME2:
        result = encodeMonochromeImage(data, parameter, codecParameter, ratio);
        break;
    case PHOTOMETRIC_YBR_FULL:
    case PHOTOMETRIC_YBR_FULL422:
        result = encodeColorImage(true, data, parameter, codecParameter, ratio);
        break;
    case PHOTOMETRIC_YBR_RCT:
    case PHOTOMETRIC_YBR_ICT:
        // Colour models of JPEG 2000 only: nothing a JPEG process could carry.
        Log("JPEG encode: YBR_RCT and YBR_ICT images are not encoded as JPEG");
        return EJ_UnsupportedPhotometricInterpretation;
    // RGB comes here, and so does palette colour, which encodeColorImage refuses itself.
    default:
        result = encodeColorImage(false, data, parameter, codecParameter, ratio);
        break;
    }
    if (result.bad())
        return result;
    updateImageType(data);
    WORD bits = static_cast<WORD>(codecParameter->getForcedBitDepth());
    if (bits == 0)
        bits = data->GetImageDescription().bitsStored;
    updateDerivationDescription(data, parameter, codecParameter, bits, ratio);
    // A lossless process leaves the lossy attributes as they are, including those from an earlier
    // lossy compression.
    if (!isLosslessProcess())
        updateLossyCompressionRatio(data, ratio);
    return result;
}

// Compresses the stored frames one at a time and keeps the results in memory; they are handed to
// the dataset together after the last frame, so an error in the middle leaves the native frames in
// place. The image attributes are left for the caller to update, and `ratio` is set only when the
// frames have been stored.
OFCondition DJCodecEncoder::EncodeFrames(DcmData* data, DJEncoder& instance, EP_Interpretation interpretation,
                                         WORD samples, bool interleave, double& ratio) const {
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    const uint32_t bytesPerSample = info.BytesPerSample();
    const uint64_t frameBytes = info.FrameBytes(bytesPerSample);
    const uint64_t pixelCount = uint64_t{info.rows} * info.columns;
    IOD* pixels = data->FindElt(tags::kPixelData);
    CMemory* stored = data->GetOrgPixelMemory();
    if (frameBytes == 0 || !pixels || !stored) {
        Log("JPEG encode: image size not valid or no pixel data");
        return EC_IllegalCall;
    }
    // Taken from the compressor rather than from the requested depth, as the two can differ. With
    // 16 bits stored, a lossy process gets the 12-bit compressor, and the check below stops the
    // encoding because 16 is above 12.
    const Uint16 bits = instance.bitsPerSample();
    // Deeper samples would lose their high bits to the compressor's precision: a lossy process takes at most
    // 12 bits, baseline 8.
    if (info.bitsStored > bits) {
        char line[128];
        std::snprintf(line, sizeof line, "JPEG encode: %u bits stored do not fit the %u bits of the process",
                      static_cast<unsigned>(info.bitsStored), static_cast<unsigned>(bits));
        Log(line);
        return EJ_UnsupportedBitDepth;
    }
    std::vector<std::vector<BYTE>> encoded;
    std::vector<BYTE> frame, pixelOrder;
    std::vector<Uint16> words;
    uint64_t compressed = 0;
    for (uint32_t f = 0; f < info.frames; ++f) {
        if (!ReadStoredFrame(*stored, frameBytes, f, frame)) {
            Log("erreur lors de la lecture des pixels data");
            return EC_CorruptedData;
        }
        // Colour stored plane by plane (RRR GGG BBB) is reordered to pixel by pixel (RGB RGB RGB).
        // The swap puts the result in `frame`, which both encode calls below read, and keeps the
        // other buffer for reuse with the next frame.
        if (interleave) {
            InterleaveFramePlanes(frame, pixelOrder, pixelCount, bytesPerSample);
            frame.swap(pixelOrder);
        }
        Uint8* out = nullptr;
        Uint32 length = 0;
        OFCondition condition = EC_Normal;
        if (bytesPerSample == 1) {
            condition =
                instance.encode(info.columns, info.rows, interpretation, samples, frame.data(), out, length);
        } else {
            // Copied to a buffer of 16-bit words because a byte buffer cannot simply be read as
            // words.
            words.resize(frame.size() / 2);
            std::memcpy(words.data(), frame.data(), words.size() * 2); // native data is little endian
            // The compressor takes samples of its own precision: signed samples, sign-extended in their
            // 16 bits, keep their low bits, which the decoder extends again.
            if (bits < 16) {
                // For 12 bits the mask is 0x0FFF: a signed -5, held as 0xFFFB, goes in as 0x0FFB.
                const Uint16 mask = static_cast<Uint16>((1u << bits) - 1);
                for (Uint16& w : words)
                    w &= mask;
            }
            condition =
                instance.encode(info.columns, info.rows, interpretation, samples, words.data(), out, length);
        }
        // Ownership is taken before the condition is looked at, so that the early returns below
        // free the buffer too.
        std::unique_ptr<Uint8[]> owned(out); // the toolkit allocates it with new[]
        // A success that delivers no bytes counts as a failure; an empty frame must not reach the
        // store.
        if (condition.good() && (!out || length == 0))
            condition = EC_CorruptedData;
        if (condition.bad()) {
            LogCondition("JPEG encode", f, condition);
            return condition;
        }
        try {
            encoded.emplace_back(out, out + length);
        } catch (...) {
            return EC_MemoryExhausted;
        }
        // Encapsulated fragments have an even length, so an odd frame counts with its pad byte:
        // 1001 bytes count as 1002.
        compressed += length + (length & 1);
    }
    if (!StoreEncodedFrames(*data, *pixels, encoded))
        return EC_MemoryExhausted;
    // Worked out in floating point, where a large image cannot overflow an integer product. One
    // frame of 512 x 512 with one sample of 16 bits is 524288 bytes; compressed to 65536 bytes it
    // gives a ratio of 8.
    const double uncompressed = double(info.rows) * std::max<WORD>(info.samples, 1) * info.frames *
                                info.columns * info.bitsAllocated / 8.0;
    if (compressed > 0)
        ratio = uncompressed / double(compressed);
    return EC_Normal;
}

// Encodes one-sample images. The bit attributes are rewritten after EncodeFrames, which reads them
// to find the size of a native frame.
OFCondition DJCodecEncoder::encodeMonochromeImage(DcmData* data, const DcmRepresentationParameter* parameter,
                                                  const DJCodecParameter* codecParameter,
                                                  double& ratio) const {
    if (!data || !codecParameter)
        return EC_IllegalCall;
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    if (info.samples != 1) {
        Log("JPEG encode: a monochrome image must have one sample per pixel");
        return EJ_UnsupportedPhotometricInterpretation;
    }
    // A forced depth of 0 means none is forced, and the compressor is chosen by Bits Stored.
    WORD bits = static_cast<WORD>(codecParameter->getForcedBitDepth());
    if (bits == 0)
        bits = info.bitsStored;
    std::unique_ptr<DJEncoder> instance = createEncoderInstance(parameter, codecParameter, bits);
    if (!instance)
        return EC_MemoryExhausted;
    // MONOCHROME1 is passed as MONOCHROME2 as well: the sample values go in without being
    // inverted, and Photometric Interpretation is not rewritten here.
    OFCondition result = EncodeFrames(data, *instance, EPI_Monochrome2, 1, false, ratio);
    if (result.bad())
        return result;
    // The attributes follow the compressor's precision, not the source's: 10 bits stored, sent
    // through a 12-bit compressor, end as Bits Stored 12 and High Bit 11.
    const WORD outBits = instance->bitsPerSample();
    SetWordValue(*data, tags::kSamplesPerPixel, 1);
    SetWordValue(*data, tags::kBitsAllocated, static_cast<WORD>(8 * SampleBytes(outBits)));
    SetWordValue(*data, tags::kBitsStored, outBits);
    SetWordValue(*data, tags::kHighBit, static_cast<WORD>(outBits - 1));
    DeleteObsoleteAttributes(*data, false);
    return EC_Normal;
}

// Encodes three-sample images. `isYBR` tells what the source samples are; the photometric
// interpretation written afterwards tells what the code stream holds, and the two can differ. RGB
// in a lossy process with YCbCr conversion ends as YBR_FULL or YBR_FULL_422, while in a lossless
// process it stays RGB.
OFCondition DJCodecEncoder::encodeColorImage(bool isYBR, DcmData* data,
                                             const DcmRepresentationParameter* parameter,
                                             const DJCodecParameter* codecParameter, double& ratio) const {
    if (!data || !codecParameter)
        return EC_IllegalCall;
    const CodecImageInfo info = ReadCodecImageInfo(*data);
    if (info.photometric == PHOTOMETRIC_PALETTE_COLOR) {
        // The palette would first have to be expanded to RGB by the image preparation.
        Log("JPEG encode: palette colour images are not encoded");
        return EJ_UnsupportedPhotometricInterpretation;
    }
    if (info.samples != 3) {
        Log("JPEG encode: a colour image must have three samples per pixel");
        return EJ_UnsupportedPhotometricInterpretation;
    }
    WORD bits = static_cast<WORD>(codecParameter->getForcedBitDepth());
    if (bits == 0)
        bits = info.bitsStored;
    std::unique_ptr<DJEncoder> instance = createEncoderInstance(parameter, codecParameter, bits);
    if (!instance)
        return EC_MemoryExhausted;
    // The compressor's own YCbCr conversion turns RGB into full-range YCbCr in the lossy processes.
    const char* photometric = "RGB";
    if (!isLosslessProcess() && codecParameter->getCompressionColorSpaceConversion() == ECC_lossyYCbCr)
        photometric = codecParameter->getWriteYBR422() ? "YBR_FULL_422" : "YBR_FULL";
    else if (isYBR)
        photometric = "YBR_FULL";
    OFCondition result =
        EncodeFrames(data, *instance, isYBR ? EPI_YBR_Full : EPI_RGB, 3, info.planar == 1, ratio);
    if (result.bad())
        return result;
    const WORD outBits = instance->bitsPerSample();
    // Encapsulated Pixel Data has the VR OB, also where the native samples were OW. The element is
    // known to exist, since EncodeFrames fails without it.
    data->FindElt(tags::kPixelData)->m_vr = VR_OB;
    SetWordValue(*data, tags::kSamplesPerPixel, 3);
    SetTextValue(*data, tags::kPhotometricInterpretation, photometric);
    SetWordValue(*data, tags::kBitsAllocated, static_cast<WORD>(8 * SampleBytes(outBits)));
    SetWordValue(*data, tags::kBitsStored, outBits);
    SetWordValue(*data, tags::kHighBit, static_cast<WORD>(outBits - 1));
    // Planar sources were interleaved before compression; leaving 1 here would have readers
    // reorder the decoded pixels again.
    SetWordValue(*data, tags::kPlanarConfiguration, 0);
    DeleteObsoleteAttributes(*data, true);
    return EC_Normal;
}

// Marks the image as derived by replacing the first two values and keeping the rest:
// "ORIGINAL\PRIMARY\AXIAL" becomes "DERIVED\SECONDARY\AXIAL", 23 characters and one space. A
// missing attribute is created; a single value without a backslash is left as it is.
void DJCodecEncoder::updateImageType(DcmData* data) {
    if (!data)
        return;
    if (!data->FindElt(tags::kImageType)) {
        SetTextValue(*data, tags::kImageType, "DERIVED\\SECONDARY ");
        return;
    }
    const std::string old = GetTextValue(*data, tags::kImageType);
    const std::size_t first = old.find('\\');
    if (first == std::string::npos)
        return;
    const std::size_t second = old.find('\\', first + 1);
    std::string value = "DERIVED\\SECONDARY";
    if (second != std::string::npos)
        value += old.substr(second);
    PadToEven(value);
    SetTextValue(*data, tags::kImageType, value.c_str());
}

// Appends to the ratios of earlier compressions instead of replacing them: "12.5" followed by a
// ratio of 8 gives "12.5\8." and one space of padding.
void DJCodecEncoder::updateLossyCompressionRatio(DcmData* data, double ratio) {
    if (!data)
        return;
    SetTextValue(*data, tags::kLossyImageCompression, "01");
    std::string value = GetTextValue(*data, tags::kLossyImageCompressionRatio);
    if (!value.empty())
        value += '\\';
    value += GcvtText(ratio);
    PadToEven(value);
    SetTextValue(*data, tags::kLossyImageCompressionRatio, value.c_str());
}

// Puts the new description first and the former one after it in square brackets, so repeated
// conversions nest and a text that is too long loses its oldest part.
void DJCodecEncoder::updateDerivationDescription(DcmData* data, const DcmRepresentationParameter* parameter,
                                                 const DJCodecParameter* codecParameter, WORD bits,
                                                 double ratio) const {
    if (!data)
        return;
    std::string text = createDerivationDescription(parameter, codecParameter, bits, ratio);
    if (data->FindElt(tags::kDerivationDescription))
        text += " [" + GetTextValue(*data, tags::kDerivationDescription) + "]";
    // The element holds at most 1024 characters.
    if (text.size() > 1024)
        text = text.substr(0, 1020) + "...]";
    // Padding after the cut cannot pass the limit: a cut text has 1020 + 4 = 1024 characters,
    // already even, and one of 1023 gets a single space.
    PadToEven(text);
    SetTextValue(*data, tags::kDerivationDescription, text.c_str());
}

// The cast gives null for a null parameter as well as for one of another kind, and both fall back
// to quality 90.
int DJCodecEncoder::Quality(const DcmRepresentationParameter* parameter) {
    const auto* lossy = dynamic_cast<const DJ_RPLossy*>(parameter);
    return lossy ? lossy->getQuality() : 90;
}

// Without lossless parameters, selection value 1 is used.
int DJCodecEncoder::Prediction(const DcmRepresentationParameter* parameter) {
    const auto* lossless = dynamic_cast<const DJ_RPLossless*>(parameter);
    return lossless ? lossless->getPrediction() : 1;
}

// Without lossless parameters the point transform is 0, which drops no low bits; a higher value
// would shift bits away, even in a lossless process.
int DJCodecEncoder::PointTransform(const DcmRepresentationParameter* parameter) {
    const auto* lossless = dynamic_cast<const DJ_RPLossless*>(parameter);
    return lossless ? lossless->getPointTransformation() : 0;
}

std::unique_ptr<DJEncoder> DJCodecEncoder::CreateLossyInstance(const DJCodecParameter& codecParameter,
                                                               EJ_Mode mode, int quality, WORD bits) {
    // Clamped before it is narrowed to 8 bits, where 300 would otherwise wrap round to 44.
    const auto q = static_cast<Uint8>(std::clamp(quality, 0, 100));
    if (bits < 9)
        return std::unique_ptr<DJEncoder>(new (std::nothrow) DJCompressIJG8Bit(codecParameter, mode, q));
    // Depths above 12 land here too; EncodeFrames then refuses the image by its Bits Stored. A
    // failed allocation gives null, which the callers report as memory exhausted.
    return std::unique_ptr<DJEncoder>(new (std::nothrow) DJCompressIJG12Bit(codecParameter, mode, q));
}

// Uses the same limits as the decoder's choice of decompressor: up to 8 bits, up to 12, and above.
// A depth of 13 therefore takes the 16-bit compressor.
std::unique_ptr<DJEncoder> DJCodecEncoder::CreateLosslessInstance(const DJCodecParameter& codecParameter,
                                                                  int prediction, int pointTransform,
                                                                  WORD bits) {
    if (bits < 9)
        return std::unique_ptr<DJEncoder>(
            new (std::nothrow) DJCompressIJG8Bit(codecParameter, EJM_lossless, prediction, pointTransform));
    if (bits <= 12)
        return std::unique_ptr<DJEncoder>(
            new (std::nothrow) DJCompressIJG12Bit(codecParameter, EJM_lossless, prediction, pointTransform));
    return std::unique_ptr<DJEncoder>(
        new (std::nothrow) DJCompressIJG16Bit(codecParameter, EJM_lossless, prediction, pointTransform));
}

// The depth in the text is that of the compressor, split at 9 as in CreateLossyInstance: 10 bits
// are described as " 12 bit". Text beyond 255 characters is cut off by the buffer size.
std::string DJCodecEncoder::LossyDerivation(const char* process, bool withBits, int quality, WORD bits,
                                            double ratio) {
    char text[256];
    std::snprintf(text, sizeof text, "%s%s, IJG quality factor %u, compression ratio %.5G", process,
                  withBits ? (bits < 9 ? " 8 bit" : " 12 bit") : "", static_cast<unsigned>(quality), ratio);
    return text;
}

// The ratio is printed without GcvtText, so a whole number has no trailing point here: "8", where
// the ratio attribute holds "8.".
std::string DJCodecEncoder::LosslessDerivation(int prediction, int pointTransform, double ratio) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Lossless JPEG compression, selection value %u, point transform %u, compression ratio %.5G",
                  static_cast<unsigned>(prediction), static_cast<unsigned>(pointTransform), ratio);
    return text;
}

} // namespace jcodec
