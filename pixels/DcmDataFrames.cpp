// DcmData: the stored frames of a multi-frame image released but the one shown and its mask.
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "pixels/StoredImageOrientation.h"

int ReleaseFramesExcept(DcmData& data, int frameNumber) {
    // Frame 0 or below names no position: every frame is released.
    int keep[2] = {frameNumber >= 1 ? frameNumber - 1 : -1, -1};
    int count = 1;
    // The mask of a subtracted frame stays with it, so the frame can still be shown subtracted.
    if (const MaskSubtractionEntry* entry = GetSubtractionEntry(data, frameNumber)) {
        keep[1] = entry->m_maskFrame - 1;
        count = 2;
    }
    // The frames keep their positions: frame n stays at n - 1 for the display and its mask, and a released
    // frame is simply not loaded, so the on-demand loader reads it again when it is asked for. Closing the
    // gaps would show the mask, or nothing, as frame n.
    const uint32_t positions = PixelsOf(data).StoredFrames().GetCount();
    for (uint32_t i = 0; i < positions; ++i) {
        const int position = static_cast<int>(i);
        if (position == keep[0] || (count == 2 && position == keep[1]))
            continue;
        if (i < data.m_frameLoaded.size() && data.m_frameLoaded[i]) {
            data.m_frameLoaded[i] = 0;
            if (data.m_currentFrameCount > 0)
                --data.m_currentFrameCount;
        }
        if (PixelsOf(data).StoredFrames().ReadFrame(position + 1))
            ForgetStoredFrameLayout(data, position + 1);
    }
    return PixelsOf(data).StoredFrames().FreeBlocksExcept(keep, count);
}
