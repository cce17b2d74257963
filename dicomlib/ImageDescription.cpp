#include "dicomlib/ImageDescription.h"

#include <climits>

#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataText.h"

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
    const uint32_t bytesPerSample = bitsAllocated > 16 ? 4u : BytesPerSample();
    if (uint64_t{rows} * columns > 0 && FrameBytes(bytesPerSample) == 0)
        return kSize;
    return kNone;
}

ImageDescription ReadImageDescription(const DcmData& data) {
    ImageDescription d;
    WORD word = 0;
    auto read = [&data, &word](WORD element, bool& present) {
        present = dcmtext::FirstWord(data.FindElt(0x0028, element), word);
        return present ? word : WORD{0};
    };
    bool present = false;
    d.rows = read(0x0010, d.hasRows);
    d.columns = read(0x0011, d.hasColumns);
    d.samples = read(0x0002, d.hasSamples);
    if (!d.hasSamples)
        d.samples = 1;
    d.bitsAllocated = read(0x0100, d.hasBitsAllocated);
    d.bitsStored = read(0x0101, d.hasBitsStored);
    d.highBit = read(0x0102, d.hasHighBit);
    d.representation = read(0x0103, present);
    d.planar = read(0x0006, present);
    d.photometric = data.GetPhotometricCode();
    d.frames = static_cast<uint32_t>(data.GetNumberOfFrames());
    return d;
}
