#pragma once
// How the pipeline prepares the stored frames of each photometric kind, and the samples per pixel each kind
// is prepared from: the one place where a kind and its sample count are matched.
#include <cstdint>

#include "dicomlib/ImageDescription.h"
#include "dicomlib/PhotometricCode.h"

enum class PreparedKind {
    kNone,    // not prepared
    kGrey,    // one grey sample, through the modality rescale
    kPalette, // one palette index, expanded to RGB
    kColour,  // three colour samples, to pixel-interleaved RGB (full-range YBR converted on the way)
};

constexpr PreparedKind PreparedKindOf(PhotometricCode code) {
    switch (code) {
    case PHOTOMETRIC_MONOCHROME1:
    case PHOTOMETRIC_MONOCHROME2:
        return PreparedKind::kGrey;
    case PHOTOMETRIC_PALETTE_COLOR:
        return PreparedKind::kPalette;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YBR_FULL:
    case PHOTOMETRIC_YBR_RCT:
    case PHOTOMETRIC_YBR_ICT:
        return PreparedKind::kColour;
    default:
        return PreparedKind::kNone;
    }
}

// Samples per pixel of the file's frames of a kind; 0 for a kind not prepared.
constexpr uint32_t SamplesOf(PreparedKind kind) {
    switch (kind) {
    case PreparedKind::kGrey:
    case PreparedKind::kPalette:
        return 1;
    case PreparedKind::kColour:
        return 3;
    default:
        return 0;
    }
}

// The image's samples per pixel are those its kind is prepared from; false for a kind not prepared.
constexpr bool SamplesFitKind(const ImageDescription& image) {
    const uint32_t samples = SamplesOf(PreparedKindOf(image.photometric));
    return samples != 0 && image.samples == samples;
}

// Some prepared kind has this many samples per pixel: what a header can be checked against before its kind
// is weighed.
constexpr bool IsPreparedSampleCount(uint32_t samples) {
    return samples == SamplesOf(PreparedKind::kGrey) || samples == SamplesOf(PreparedKind::kColour);
}

// The stored frames of palette and colour images hold three bytes a pixel, whatever the file's sample size.
constexpr bool HasThreeByteStoredPixels(PhotometricCode code) {
    const PreparedKind kind = PreparedKindOf(code);
    return kind == PreparedKind::kPalette || kind == PreparedKind::kColour;
}
