#pragma once
// The row layout a display buffer call asks for, checked against the image before the dataset records it,
// and the growth of the dataset's buffers to hold it.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "dicomlib/DcmData.h"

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

inline void RecordDisplayLayout(DcmData& data, const DisplayLayout& layout) {
    data.m_paddedFlag = layout.paddedFlag;
    data.m_rowStride = layout.rowStride;
    data.m_paddedSize = layout.paddedSize;
}

// A buffer made at first use (zero-filled) is reused, and grows (the new samples zero) whenever a call
// needs more than an earlier one did, so a larger or padded layout never writes past its end.
template <class T> bool HoldDisplaySamples(std::vector<T>& buffer, uint64_t samples) {
    if (buffer.size() >= samples)
        return true;
    try {
        buffer.resize(samples);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
