// PixelState: the display buffer of colour frames: a copy of the interleaved bytes, or every byte mapped
// through a 256-entry table made from the display window.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/DisplayBufferLayout.h"
#include "pixels/PixelState.h"

namespace {

// Bytes of one colour frame: three per pixel for the three-sample kinds, else the frame size.
uint64_t ColourFrameBytes(const DcmData& d) {
    const uint64_t pixels = uint64_t{d.m_rows} * d.m_columns;
    switch (d.m_photometric) {
    case PHOTOMETRIC_PALETTE_COLOR:
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YBR_RCT:
    case PHOTOMETRIC_YBR_ICT:
        return 3 * pixels;
    default:
        return d.m_samplesPerPixel == 3 ? 3 * pixels : d.m_frameBytes;
    }
}

// The layout of a colour frame checked against the frame's block; rowBytes set. The caller then records it
// and makes the 8-bit buffer hold it.
bool PrepareColourLayout(const DcmData& d, const CFrameBufferList& frames, const BYTE* frame, int rowStride,
                         int paddedSize, int paddedFlag, DisplayLayout& layout, uint64_t& rowBytes) {
    const uint64_t bytes = ColourFrameBytes(d);
    const int64_t block = frames.GetBlockSize();
    if (!frame || d.m_rows == 0 || bytes == 0 || block <= 0 || bytes > static_cast<uint64_t>(block))
        return false;
    rowBytes = bytes / d.m_rows;
    if (!MakeDisplayLayout(rowStride, paddedSize, paddedFlag, d.m_rows, rowBytes, layout))
        return false;
    return true;
}

} // namespace

BYTE* PixelState::BeginColourDisplay(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag,
                                     DisplayLayout& layout, uint64_t& rowBytes) {
    if (!PrepareColourLayout(m_data, m_storedFrames, frame, rowStride, paddedSize, paddedFlag, layout,
                             rowBytes))
        return nullptr;
    RecordDisplayLayout(layout.paddedFlag, layout.rowStride, layout.paddedSize);
    ++m_displayGeneration;
    if (!HoldDisplaySamples(m_display8, layout))
        return nullptr;
    return m_display8.data();
}

BYTE* PixelState::CopyColourFrame(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag) {
    try {
        DisplayLayout layout;
        uint64_t rowBytes = 0;
        BYTE* out = BeginColourDisplay(frame, rowStride, paddedSize, paddedFlag, layout, rowBytes);
        if (!out)
            return nullptr;
        for (uint32_t r = 0; r < m_data.m_rows; ++r) {
            BYTE* row = out + r * layout.stride;
            std::memcpy(row, frame + r * rowBytes, rowBytes);
            if (m_invert)
                for (uint64_t i = 0; i < rowBytes; ++i)
                    row[i] = static_cast<BYTE>(255 - row[i]);
        }
        return out;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans CopyColourFrame");
        return nullptr;
    }
}

BYTE* PixelState::WindowColourFrame(const BYTE* frame, int rowStride, int paddedSize, int paddedFlag) {
    try {
        if (m_displayWidth == 0)
            return nullptr;
        DisplayLayout layout;
        uint64_t rowBytes = 0;
        BYTE* out = BeginColourDisplay(frame, rowStride, paddedSize, paddedFlag, layout, rowBytes);
        if (!out)
            return nullptr;

        // The centre maps to 128 and the width spans the 256 output levels; 64-bit products, so no centre
        // overflows them.
        const int64_t factor = static_cast<int64_t>(std::ceil(256.0 / m_displayWidth * 65536.0));
        BYTE table[256];
        for (int i = 0; i < 256; ++i) {
            const int64_t a = factor * (int64_t{i} - m_displayCenter) / 65536;
            const BYTE entry = a < -128 ? 0 : a < 128 ? static_cast<BYTE>(a + 128) : 255;
            table[i] = m_invert ? static_cast<BYTE>(255 - entry) : entry;
        }

        for (uint32_t r = 0; r < m_data.m_rows; ++r) {
            BYTE* row = out + r * layout.stride;
            const BYTE* in = frame + r * rowBytes;
            for (uint64_t i = 0; i < rowBytes; ++i)
                row[i] = table[in[i]];
        }
        return out;
    } catch (...) {
        gLogFile.LOG_fn_Write("Exeption catcher dans WindowColourFrame");
        return nullptr;
    }
}
