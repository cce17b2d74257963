// DcmData: palette colour raw frames through the Red, Green and Blue Palette Color Lookup Tables into RGB
// stored frames, in file row order.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/ElementValues.h"
#include "pixels/PixelState.h"
#include "pixels/PreparationBitmap.h"
#include "pixels/PreparedKind.h"

namespace {

// One channel of the palette: the descriptor (entries, first mapped value, bits per entry) and its data.
// Entries are 16 bits, of which the high byte is used; 8-bit entries are the low byte of their word, or
// single bytes when the data holds no more bytes than entries.
struct Channel {
    uint64_t entries = 0;
    int32_t firstMapped = 0;
    bool eightBit = false;
    bool packed = false;
    ElementWords words;
    const BYTE* bytes = nullptr;

    BYTE Entry(uint64_t i) const {
        if (packed)
            return bytes[i];
        const WORD v = words.At(i);
        if (!eightBit)
            return static_cast<BYTE>(v >> 8);
        return v > 255 ? static_cast<BYTE>(v >> 8) : static_cast<BYTE>(v);
    }
    // Values below the first mapped value take the first entry, values past the table the last one.
    BYTE Map(int32_t sample) const {
        const int64_t i = int64_t{sample} - firstMapped;
        if (i <= 0)
            return Entry(0);
        return Entry(static_cast<uint64_t>(i) < entries ? static_cast<uint64_t>(i) : entries - 1);
    }
};

bool ReadChannel(const DcmData& d, DicomTag descriptorTag, DicomTag dataTag, Channel& c) {
    c.words = WordsOf(d.FindElt(dataTag));
    const uint64_t dataBytes = c.words.byteLength;
    if (!c.words.data || dataBytes == 0)
        return false;
    const ElementWords descriptor = WordsOf(d.FindElt(descriptorTag));
    uint64_t declared = c.words.count;
    if (descriptor.count >= 3) {
        declared = descriptor.At(0) == 0 ? 65536 : descriptor.At(0);
        const WORD first = descriptor.At(1);
        c.firstMapped = d.m_pixelRepresentation == 1 ? int32_t{static_cast<int16_t>(first)} : int32_t{first};
        c.eightBit = descriptor.At(2) == 8;
    }
    c.packed = c.eightBit && c.words.count < declared;
    if (c.packed)
        c.bytes = c.words.data;
    // Never more entries than the data holds, whatever the descriptor says.
    c.entries = std::min<uint64_t>(declared, c.packed ? dataBytes : c.words.count);
    return c.entries > 0;
}

template <class Sample> void ExpandFrame(const BYTE* raw, BYTE* rgb, uint64_t pixels, const Channel (&c)[3]) {
    for (uint64_t i = 0; i < pixels; ++i, rgb += 3) {
        Sample s;
        std::memcpy(&s, raw + i * sizeof(Sample), sizeof s);
        rgb[0] = c[0].Map(s);
        rgb[1] = c[1].Map(s);
        rgb[2] = c[2].Map(s);
    }
}

} // namespace

int ExpandPalette(DcmData& data, const CFrameBufferList& raw, int first, uint32_t frames) try {
    Channel channels[3];
    if (!ReadChannel(data, tags::kRedPaletteColorLUTDescriptor, tags::kRedPaletteColorLUTData, channels[0]) ||
        !ReadChannel(data, tags::kGreenPaletteColorLUTDescriptor, tags::kGreenPaletteColorLUTData,
                     channels[1]) ||
        !ReadChannel(data, tags::kBluePaletteColorLUTDescriptor, tags::kBluePaletteColorLUTData,
                     channels[2])) {
        gLogFile.LOG_fn_Write("PALETTE COLOR : tables de couleurs absentes");
        return 0;
    }
    const uint64_t pixels = uint64_t{data.m_rows} * data.m_columns;
    const int64_t rawBlock = raw.GetBlockSize();
    const int64_t storedBlock = PixelsOf(data).StoredFrames().GetBlockSize();
    if (pixels == 0 || !SamplesFitKind(data.m_image) ||
        (data.m_bytesPerSample != 1 && data.m_bytesPerSample != 2) || first < 0 ||
        uint64_t(first) + frames > uint64_t{INT_MAX} || rawBlock <= 0 ||
        uint64_t(rawBlock) < pixels * data.m_bytesPerSample || storedBlock <= 0 ||
        uint64_t(storedBlock) < pixels * 3 || frames > raw.GetCount())
        return 0;
    const bool signedSamples = data.m_pixelRepresentation == 1;
    std::vector<BYTE> rgb(static_cast<std::size_t>(storedBlock));
    for (uint32_t j = 0; j < frames; ++j) {
        const BYTE* source = raw.GetFrame(static_cast<int>(j + 1));
        if (!source)
            return 0;
        if (data.m_bytesPerSample == 1 && signedSamples)
            ExpandFrame<int8_t>(source, rgb.data(), pixels, channels);
        else if (data.m_bytesPerSample == 1)
            ExpandFrame<uint8_t>(source, rgb.data(), pixels, channels);
        else if (signedSamples)
            ExpandFrame<int16_t>(source, rgb.data(), pixels, channels);
        else
            ExpandFrame<uint16_t>(source, rgb.data(), pixels, channels);
        const int position = first + static_cast<int>(j);
        PixelsOf(data).StoredFrames().CopyBlocks(rgb.data(), rgb.size(), position);
        if (!PixelsOf(data).StoredFrames().GetFrame(position + 1))
            return 0;
        ColourFramePrepared(data, position + 1);
    }
    return 1;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans ExpandPalette");
    return 0;
}
