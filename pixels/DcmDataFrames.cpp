// DcmData: the stored frames of a multi-frame image released but the one shown and its mask.
#include "dicomlib/DcmData.h"

int DcmData::ReleaseFramesExcept(int frameNumber) {
    // Frame 0 or below names no position: every frame is released.
    int keep[2] = {frameNumber >= 1 ? frameNumber - 1 : -1, -1};
    int count = 1;
    // The mask of a subtracted frame stays with it, so the frame can still be shown subtracted.
    if (m_framesLoaded > 1 && m_maskActive && frameNumber >= 1 &&
        static_cast<std::size_t>(frameNumber) <= m_maskEntries.size()) {
        const MaskSubtractionEntry& entry = m_maskEntries[static_cast<std::size_t>(frameNumber - 1)];
        if (entry.m_enabled && !entry.m_severalMasks && entry.m_maskFrame >= 1) {
            keep[1] = entry.m_maskFrame - 1;
            count = 2;
        }
    }
    return m_storedFrames.RemoveAllExcept(keep, count);
}
