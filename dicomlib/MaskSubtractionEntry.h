#pragma once
// One frame's entry of the mask subtraction table a dataset keeps (filled when the image is prepared).
#include <cstdint>

struct MaskSubtractionEntry {
    std::uint8_t m_enabled = 0;     // the frame lies in an item whose Mask Operation is AVG_SUB
    std::int32_t m_frameNumber = 0; // from 1
    std::int32_t m_maskFrame = 0;   // the single Mask Frame Numbers value, else 0
    float m_shift1 = 0.0f;          // Mask Sub-pixel Shift, 0 when absent
    float m_shift2 = 0.0f;
    std::intptr_t m_severalMasks = 0; // nonzero: several mask frames, never subtracted
};
