// DcmData: raw frames into stored frames by the photometric interpretation. Monochrome frames go through the
// modality rescale (DcmDataRescale.cpp), palette colour through its palette (DcmDataPalette.cpp); colour
// frames become pixel-interleaved 8-bit R, G, B in file row order, YBR_FULL turned into RGB on the way.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/ImageDescription.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"
#include "pixels/PreparationBitmap.h"
#include "pixels/PreparedKind.h"

namespace {

// The ceiling of n / d for d > 0.
constexpr int32_t CeilDiv(int32_t n, int32_t d) {
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

constexpr BYTE Clamp255(int32_t v) {
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<BYTE>(v);
}

// R = Y + 1.4022 (Cr - 128), G = Y - 0.3456 (Cb - 128) - 0.7145 (Cr - 128), B = Y + 1.771 (Cb - 128), each
// rounded up and held within 0 to 255. Y is whole, so the ceiling of each sum is Y plus the ceiling of its
// products, which integer arithmetic gives exactly.
inline void YbrToRgb(int32_t y, int32_t cb, int32_t cr, BYTE* rgb) {
    const int32_t b = cb - 128;
    const int32_t r = cr - 128;
    rgb[0] = Clamp255(y + CeilDiv(14022 * r, 10000));
    rgb[1] = Clamp255(y + CeilDiv(-3456 * b - 7145 * r, 10000));
    rgb[2] = Clamp255(y + CeilDiv(1771 * b, 1000));
}

// How the samples of one colour raw frame lie.
struct ColourLayout {
    uint64_t pixels = 0;
    bool planar = false;         // R..., G..., B... rather than RGBRGB...
    uint32_t bytesPerSample = 1; // 2: little-endian samples, of which the top 8 bits of Bits Stored are kept
    uint32_t shift = 0;
    bool ybr = false;
};

inline int32_t Sample8(const BYTE* raw, uint64_t index, const ColourLayout& l) {
    if (l.bytesPerSample == 1)
        return raw[index];
    const uint32_t v = (uint32_t{raw[2 * index]} | uint32_t{raw[2 * index + 1]} << 8) >> l.shift;
    return v > 255 ? 255 : static_cast<int32_t>(v);
}

void ColourFrame(const BYTE* raw, BYTE* rgb, const ColourLayout& l) {
    for (uint64_t i = 0; i < l.pixels; ++i, rgb += 3) {
        int32_t c[3];
        for (uint64_t k = 0; k < 3; ++k)
            c[k] = Sample8(raw, l.planar ? k * l.pixels + i : 3 * i + k, l);
        if (l.ybr) {
            YbrToRgb(c[0], c[1], c[2], rgb);
        } else {
            rgb[0] = static_cast<BYTE>(c[0]);
            rgb[1] = static_cast<BYTE>(c[1]);
            rgb[2] = static_cast<BYTE>(c[2]);
        }
    }
}

// Stored positions first to first + frames - 1 exist in 32-bit counts.
bool PositionsFit(int first, uint32_t frames) {
    return first >= 0 && frames >= 1 && uint64_t(first) + frames <= uint64_t{INT_MAX};
}

// Colour raw frames into RGB stored frames. Each frame is converted aside and copied to its own position,
// so that a frame loaded on demand gives no block to the positions below it.
int PrepareColour(DcmData& d, const CFrameBufferList& raw, int first, uint32_t frames, bool planar) {
    const uint64_t pixels = uint64_t{d.m_rows} * d.m_columns;
    if (!SamplesFitKind(d.m_image) || pixels == 0 || !PositionsFit(first, frames) ||
        (d.m_bytesPerSample != 1 && d.m_bytesPerSample != 2))
        return 0;
    ColourLayout layout;
    layout.pixels = pixels;
    layout.planar = planar;
    layout.bytesPerSample = d.m_bytesPerSample;
    layout.ybr = d.m_photometric == PHOTOMETRIC_YBR_FULL;
    if (layout.bytesPerSample == 2) {
        const ImageDescription image = d.GetImageDescription();
        const WORD stored = image.hasBitsStored ? image.bitsStored : 16;
        layout.shift = stored > 16 ? 8 : stored > 8 ? stored - 8u : 0u;
    }
    const uint64_t rawBytes = pixels * 3 * layout.bytesPerSample;
    const int64_t rawBlock = raw.GetBlockSize();
    const int64_t storedBlock = PixelsOf(d).StoredFrames().GetBlockSize();
    if (rawBlock <= 0 || uint64_t(rawBlock) < rawBytes || storedBlock <= 0 ||
        uint64_t(storedBlock) < pixels * 3 || frames > raw.GetCount())
        return 0;
    std::vector<BYTE> rgb(static_cast<std::size_t>(storedBlock));
    for (uint32_t j = 0; j < frames; ++j) {
        const BYTE* source = raw.GetFrame(static_cast<int>(j + 1));
        if (!source)
            return 0;
        ColourFrame(source, rgb.data(), layout);
        const int position = first + static_cast<int>(j);
        PixelsOf(d).StoredFrames().CopyBlocks(rgb.data(), rgb.size(), position);
        if (!PixelsOf(d).StoredFrames().GetFrame(position + 1))
            return 0;
        ColourFramePrepared(d, position + 1);
    }
    return 1;
}

// Monochrome frames through the rescale into stored positions first.. The list gives a block to every
// position below the one reserved, so a frame loaded out of order is converted at position 0 of a list of
// its own and copied to its place: frames not loaded hold no memory.
bool PrepareMonochrome(DcmData& d, const CFrameBufferList& raw, uint64_t start, uint64_t end) {
    int (*convert)(DcmData&, const CFrameBufferList&, uint64_t, uint64_t) = nullptr;
    if (d.m_bytesPerSample == 2)
        convert = d.m_pixelRepresentation == 1 ? &ConvertFramesS16 : &ConvertFramesU16;
    else if (d.m_bytesPerSample == 1)
        convert = d.m_pixelRepresentation == 1 ? &ConvertFramesS8 : &ConvertFramesU8;
    if (!convert) {
        gLogFile.LOG_fn_Write("Pour le mode Monochrome, cette version ne lit que les images 8 ou 16 ");
        return false;
    }
    const uint64_t pixels = uint64_t{d.m_rows} * d.m_columns;
    const uint64_t first = start / pixels;
    bool gap = false;
    for (uint64_t k = 2; k <= first && k <= uint64_t{INT_MAX} && !gap; ++k)
        gap = PixelsOf(d).StoredFrames().ReadFrame(static_cast<int>(k)) == nullptr;
    if (!gap)
        return convert(d, raw, start, end) == 1;

    CFrameBufferList aside;
    aside.SetBlockSize(PixelsOf(d).StoredFrames().GetBlockSize());
    std::swap(aside, PixelsOf(d).StoredFrames());
    const int converted = convert(d, raw, 0, end - start);
    std::swap(aside, PixelsOf(d).StoredFrames());
    if (converted != 1 || first + aside.GetCount() > uint64_t{INT_MAX})
        return false;
    const uint64_t blockSize = static_cast<uint64_t>(aside.GetBlockSize());
    for (uint32_t j = 0; j < aside.GetCount(); ++j) {
        const int position = static_cast<int>(first + j);
        PixelsOf(d).StoredFrames().CopyBlocks(aside.GetFrame(static_cast<int>(j + 1)), blockSize, position);
        if (!PixelsOf(d).StoredFrames().GetFrame(position + 1))
            return false;
    }
    return true;
}

} // namespace

void ColourFramePrepared(DcmData& data, int frameNumber) {
    if (frameNumber < 1)
        return;
    if (!PixelsOf(data).MarkColourFrameInBitmapOrder(frameNumber, false))
        throw std::bad_alloc(); // the preparation's own failure path
    if (frameNumber > 1)
        GetPreparationBitmap().PrepareColourFrame(frameNumber, &data);
}

bool PrepareStoredFrames(DcmData& data, const CFrameBufferList& raw, uint64_t start, uint64_t end,
                         uint32_t frames) try {
    // QualityDraw is read once per process, by this step or the Fuji processing, whichever comes first.
    if (QualityDraw.load() == -1) {
        char line[64];
        std::snprintf(line, sizeof line, "Interpolation pour l'affichage choisie %d", ReadQualityDraw());
        gLogFile.Trace(line);
    }
    const uint64_t pixels = uint64_t{data.m_rows} * data.m_columns;
    const bool whole = pixels != 0 && start % pixels == 0 && end > start && end % pixels == 0 &&
                       (end - start) / pixels == frames && start / pixels <= uint64_t{INT_MAX};
    const int first = whole ? static_cast<int>(start / pixels) : -1;
    switch (PreparedKindOf(data.m_image.photometric)) {
    case PreparedKind::kGrey:
        if (raw.IsEmpty() || pixels == 0 || !whole)
            return false;
        if (!SamplesFitKind(data.m_image)) {
            gLogFile.LOG_fn_Write("Seulement Monochrome 1 ou 2, RGB ou palette color !!!");
            return false;
        }
        return PrepareMonochrome(data, raw, start, end);
    case PreparedKind::kPalette:
        return whole && ExpandPalette(data, raw, first, frames) == 1;
    case PreparedKind::kColour:
        if (!whole)
            return false;
        if (!SamplesFitKind(data.m_image)) {
            gLogFile.LOG_fn_Write("Seulement Monochrome 1 ou 2, RGB ou palette color !!!");
            return false;
        }
        if (data.m_image.planar != 0)
            return InterleavePlanes(data, raw, first, frames) == 1;
        return PrepareColour(data, raw, first, frames, false) == 1;
    default:
        gLogFile.LOG_fn_Write("Seulement Monochrome 1 ou 2, RGB ou palette color !!!");
        return false;
    }
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans PrepareStoredFrames");
    return false;
}

int InterleavePlanes(DcmData& data, const CFrameBufferList& raw, int first, uint32_t frames) try {
    if (raw.IsEmpty() || !SamplesFitKind(data.m_image))
        return 0;
    return PrepareColour(data, raw, first, frames, true);
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans InterleavePlanes");
    return 0;
}
