#pragma once
// How many frames a dataset's file can really hold: a Number of Frames read from a file never sizes a table
// beyond what the file's bytes allow.
#include <algorithm>
#include <cstdint>

#include "dicomlib/DcmData.h"

// Every native frame takes its frame bytes in the file, every compressed frame an item header of 8 bytes
// at least. No bound for a dataset made in memory (no file length).
inline uint64_t FramesTheFileCanHold(const DcmData& d) {
    if (d.m_fileLength == 0)
        return UINT64_MAX;
    const uint64_t perFrame = d.m_srcSyntax.IsEncapsulated() ? 8 : std::max<uint64_t>(d.m_frameBytes, 1);
    return d.m_fileLength / perFrame;
}
