#pragma once
// The Modality LUT of a dataset as GetModalityLut finds it: the descriptor's three values and the
// LUT Data bytes, which the dataset owns.
#include <cstdint>

#include "platform/win32/wintypes.h"

struct ModalityLut {
    uint32_t entryCount = 0; // 1 to 65536: a descriptor's 0 stands for 65536 entries
    int32_t firstMapped = 0; // signed when Pixel Representation is 1
    WORD bitsPerEntry = 0;   // above 8: 16-bit entries, else 8-bit entries
    const BYTE* data = nullptr;
    uint64_t dataLength = 0; // at least entryCount entries
    BYTE byteOrder = 1;      // of the 16-bit entries: 1 little, 2 big endian

    // The entry for a stored sample: indices before the table take the first entry, indices beyond it the
    // last. 16-bit entries are unsigned and saturate at the top of the stored range.
    int32_t Lookup(int32_t sample) const {
        int64_t index = int64_t{sample} - firstMapped;
        if (index < 0)
            index = 0;
        else if (index > int64_t{entryCount} - 1)
            index = int64_t{entryCount} - 1;
        const auto i = static_cast<uint64_t>(index);
        if (bitsPerEntry <= 8)
            return data[i];
        const BYTE* p = data + 2 * i;
        const int32_t entry = byteOrder == 2 ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8);
        return entry > 32766 ? 32766 : entry;
    }
};
