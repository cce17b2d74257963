#pragma once
// The attributes that describe an image's pixels, read from the dataset in one place and checked together
// before anything is sized from them. The pixel pipeline, the codecs and the reader all take them from here.
#include <cstdint>

#include "dicomlib/PhotometricCode.h"
#include "platform/win32/wintypes.h"

class DcmData;

// The bytes one sample takes for `bits` bits: 1 up to 8, 2 up to 16, else 4 (32 bits allocated, which the
// reader accepts for RT Dose images only). The one place this rule is written.
constexpr uint32_t SampleBytes(uint32_t bits) {
    return bits <= 8 ? 1u : bits <= 16 ? 2u : 4u;
}
// SampleBytes for the allocations an image may have: up to 16 bits, or 32 bits of an RT Dose image; 0 for
// any other, which the dataset refuses.
constexpr uint32_t AcceptedSampleBytes(uint32_t bits, bool rtDose) {
    return bits <= 16 || (bits == 32 && rtDose) ? SampleBytes(bits) : 0u;
}

struct ImageDescription {
    // What is wrong with a description; kNone for one that holds together.
    enum Fault {
        kNone,
        kBitsStored,     // Bits Stored 0 or more than Bits Allocated
        kHighBit,        // the stored bits, from High Bit down, do not lie within Bits Allocated
        kSize,           // a frame is more than 32-bit stores and counts hold
        kBitsAllocated,  // Bits Allocated other than 8, 16 or 32: samples the pipeline cannot lay out
        kPlanar,         // a colour image's Planar Configuration other than 0 or 1
        kRepresentation, // Pixel Representation other than 0 (unsigned) or 1 (signed)
        kRescale,        // a Rescale Slope or Intercept that reads as a number that is not finite
    };
    // The faults of an image the pipeline could lay out but not show rightly: refused as a format it does not
    // take, never shown wrong.
    static bool IsUnshowable(Fault fault) { return fault >= kBitsAllocated; }

    WORD rows = 0;
    WORD columns = 0;
    WORD samples = 1;
    WORD bitsAllocated = 0;
    WORD bitsStored = 0;
    WORD highBit = 0;
    WORD representation = 0; // Pixel Representation: 1 for signed samples
    WORD planar = 0;
    uint32_t frames = 1; // Number of Frames, else as many as native pixel data hold whole, else 1
    PhotometricCode photometric = PHOTOMETRIC_UNKNOWN;
    // A missing element is told from a zero value: some users refuse an image without them.
    bool hasRows = false;
    bool hasColumns = false;
    bool hasSamples = false;
    bool hasBitsAllocated = false;
    bool hasBitsStored = false;
    bool hasHighBit = false;
    bool rescaleNotFinite = false; // a Rescale Slope or Intercept reads as infinity or NaN

    // Bytes of one native sample as Bits Allocated lays them out.
    uint32_t BytesPerSample() const { return SampleBytes(bitsAllocated); }
    // Bytes of one native frame of that sample size; 0 when it exceeds what a store can hold.
    uint64_t FrameBytes(uint32_t bytesPerSample) const;
    // Bytes of `frameCount` native frames; 0 when they exceed what a store can hold.
    uint64_t ImageBytes(uint32_t bytesPerSample, uint64_t frameCount) const;
    // Bits Stored and High Bit, when present, lie within Bits Allocated, a frame fits a 32-bit store, the
    // samples are of a width, layout and sign the pipeline shows, and the rescale is finite.
    Fault Check() const;
};

// The description as the dataset's elements give it now (DcmData::GetImageDescription). The dataset holds its
// image apart, in DcmData::m_image, taken from here when its attributes are cached.
ImageDescription ReadImageDescription(const DcmData& data);
