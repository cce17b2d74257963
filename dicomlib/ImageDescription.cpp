#include "dicomlib/ImageDescription.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"
#include "dicomlib/NumberText.h"

uint64_t ImageDescription::FrameBytes(uint32_t bytesPerSample) const {
    return ImageBytes(bytesPerSample, 1);
}

uint64_t ImageDescription::ImageBytes(uint32_t bytesPerSample, uint64_t frameCount) const {
    uint64_t bytes = uint64_t{rows} * columns;
    if (__builtin_mul_overflow(bytes, uint64_t{samples}, &bytes) ||
        __builtin_mul_overflow(bytes, uint64_t{bytesPerSample}, &bytes) ||
        __builtin_mul_overflow(bytes, frameCount, &bytes))
        return 0;
    // Stores and fragment offsets count in 32 bits.
    return bytes <= uint64_t{INT32_MAX} ? bytes : 0;
}

ImageDescription::Fault ImageDescription::Check() const {
    if (hasBitsStored && (bitsStored == 0 || (hasBitsAllocated && bitsStored > bitsAllocated)))
        return kBitsStored;
    // The stored bits run from High Bit down.
    if (hasHighBit && hasBitsAllocated &&
        (highBit >= bitsAllocated || (hasBitsStored && highBit + 1 < bitsStored)))
        return kHighBit;
    // Samples are laid out in whole bytes: 1 or 12 bits allocated are packed bits, 7 no layout at all. An
    // allocation of 0 describes no samples (nothing is shown of it).
    if (hasBitsAllocated && bitsAllocated != 0 && bitsAllocated != 8 && bitsAllocated != 16 &&
        bitsAllocated != 32)
        return kBitsAllocated;
    if (samples > 1 && planar > 1)
        return kPlanar;
    if (representation > 1)
        return kRepresentation;
    if (rescaleNotFinite)
        return kRescale;
    const uint32_t bytesPerSample = BytesPerSample();
    if (uint64_t{rows} * columns > 0 && FrameBytes(bytesPerSample) == 0)
        return kSize;
    return kNone;
}

namespace {

// A value that reads as a number that is not finite ("inf", "nan", "1e999"), where the rescale takes only
// finite ones and would go on without it.
bool ReadsNotFinite(const IOD* elt) {
    const std::string text(numtext::ElementText(elt));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && !std::isfinite(value);
}

} // namespace

ImageDescription ReadImageDescription(const DcmData& data) {
    ImageDescription d;
    WORD word = 0;
    auto read = [&data, &word](DicomTag tag, bool& present) {
        present = dcmtext::FirstWord(data.FindElt(tag), word);
        return present ? word : WORD{0};
    };
    bool present = false;
    d.rows = read(tags::kRows, d.hasRows);
    d.columns = read(tags::kColumns, d.hasColumns);
    d.samples = read(tags::kSamplesPerPixel, d.hasSamples);
    if (!d.hasSamples)
        d.samples = 1;
    d.bitsAllocated = read(tags::kBitsAllocated, d.hasBitsAllocated);
    d.bitsStored = read(tags::kBitsStored, d.hasBitsStored);
    d.highBit = read(tags::kHighBit, d.hasHighBit);
    d.representation = read(tags::kPixelRepresentation, present);
    d.planar = read(tags::kPlanarConfiguration, present);
    d.rescaleNotFinite = ReadsNotFinite(data.FindElt(tags::kRescaleSlope)) ||
                         ReadsNotFinite(data.FindElt(tags::kRescaleIntercept));
    d.photometric = data.GetPhotometricCode();
    d.frames = static_cast<uint32_t>(data.GetNumberOfFrames());
    return d;
}
