#pragma once
// The row layout a display buffer call asks for, checked against the image before the pixel state records
// it, and the growth of the state's buffers to hold it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

struct DisplayLayout {
    int32_t paddedFlag = 0;
    int32_t rowStride = 0;
    int32_t paddedSize = 0;
    uint64_t stride = 0;  // samples from one row to the next
    uint64_t samples = 0; // samples the buffer must hold
};

// Rows of rowLength samples: unpadded, one after the other; padded, rowStride apart in paddedSize samples.
// False when a padded layout cannot hold every row.
inline bool MakeDisplayLayout(int rowStride, int paddedSize, int paddedFlag, uint32_t rows,
                              uint64_t rowLength, DisplayLayout& layout) {
    if (rows == 0 || rowLength == 0)
        return false;
    if (!paddedFlag) {
        layout = DisplayLayout{0, 0, 0, rowLength, uint64_t{rows} * rowLength};
        return true;
    }
    if (rowStride <= 0 || paddedSize <= 0 || static_cast<uint64_t>(rowStride) < rowLength)
        return false;
    const uint64_t needed = (uint64_t{rows} - 1) * static_cast<uint64_t>(rowStride) + rowLength;
    if (needed > static_cast<uint64_t>(paddedSize))
        return false;
    layout = DisplayLayout{1, rowStride, paddedSize, static_cast<uint64_t>(rowStride),
                           static_cast<uint64_t>(paddedSize)};
    return true;
}

// Clears the samples from `first` on: those a grown buffer gained and nothing wrote.
template <class Buffer> void ClearDisplaySamplesFrom(Buffer& buffer, std::size_t first) {
    if (first < buffer.size())
        std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(first), buffer.end(), 0);
}

// A buffer made at first use is reused, and grows whenever a call needs more than an earlier one did, so a
// larger or padded layout never writes past its end. The samples it gains are cleared unless the caller
// writes every sample of the layout (an unpadded one) itself, so stale memory never shows in the padding.
template <class Buffer> bool HoldDisplaySamples(Buffer& buffer, const DisplayLayout& layout) {
    const std::size_t held = buffer.size();
    if (held >= layout.samples)
        return true;
    try {
        buffer.resize(layout.samples);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (layout.paddedFlag)
        ClearDisplaySamplesFrom(buffer, held);
    return true;
}
