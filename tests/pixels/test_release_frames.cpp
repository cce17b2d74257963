/*
 * Checks which stored frames survive when all but one are released. Each case fills a fresh
 * dataset with six marked frames, sets the mask subtraction state, calls ReleaseFramesExcept and
 * compares the marks left. A mark of 0 stands for a freed block, so one vector shows both which
 * frames remain and that their numbers did not shift.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"

namespace {

constexpr int kFrames = 6;
constexpr int64_t kBlock = 4;

// Six stored frames, every byte of frame n (from 1) holding n.
void FillStoredFrames(DcmData& data) {
    PixelsOf(data).StoredFrames().SetBlockSize(kBlock);
    for (int i = 0; i < kFrames; ++i) {
        // Reserve takes an index from 0 while GetFrame takes a number from 1: index 3 is frame 4,
        // filled with 4. Marks start at 1 so that 0 can only mean freed.
        ASSERT_EQ(PixelsOf(data).StoredFrames().Reserve(i), 1);
        std::memset(PixelsOf(data).StoredFrames().GetFrame(i + 1), i + 1, kBlock);
    }
    data.m_framesLoaded = kFrames;
}

// The mark of each stored frame by number, 0 for a frame whose block was freed.
std::vector<int> Marks(const CFrameBufferList& list) {
    std::vector<int> marks;
    for (uint32_t n = 1; n <= list.GetCount(); ++n) {
        const BYTE* frame = list.GetFrame(static_cast<int>(n));
        marks.push_back(frame ? frame[0] : 0);
    }
    return marks;
}

} // namespace

TEST(ReleaseFramesExcept, KeepsTheFrameAndItsMask) {
    MaskSubtractionEntry subtracted;
    subtracted.m_enabled = 1;
    subtracted.m_maskFrame = 1;
    // Each variant differs from `subtracted` in one field, so that field alone explains why mask
    // frame 1 is released.
    MaskSubtractionEntry severalMasks = subtracted;
    severalMasks.m_severalMasks = 1;
    MaskSubtractionEntry disabled = subtracted;
    disabled.m_enabled = 0;
    const struct {
        const char* name;
        int frame;
        BYTE maskActive;
        DWORD framesLoaded;
        int entries; // table length; the entry of the kept frame is `entry`
        MaskSubtractionEntry entry;
        std::vector<int> marks;
    } cases[] = {
        // Every frame keeps its number: the one kept is still found as frame 4.
        {"no subtraction", 4, 0, kFrames, kFrames, subtracted, {0, 0, 0, 4, 0, 0}},
        {"frame with its mask", 4, 1, kFrames, kFrames, subtracted, {1, 0, 0, 4, 0, 0}},
        {"entry disabled", 4, 1, kFrames, kFrames, disabled, {0, 0, 0, 4, 0, 0}},
        {"several masks", 4, 1, kFrames, kFrames, severalMasks, {0, 0, 0, 4, 0, 0}},
        {"one frame loaded", 4, 1, 1, kFrames, subtracted, {0, 0, 0, 4, 0, 0}},
        {"table shorter than the frames", 4, 1, kFrames, 3, subtracted, {0, 0, 0, 4, 0, 0}},
        {"mask is the frame", 1, 1, kFrames, kFrames, subtracted, {1, 0, 0, 0, 0, 0}},
        {"frame 0", 0, 1, kFrames, kFrames, subtracted, {0, 0, 0, 0, 0, 0}},
        {"frame past the count", 9, 0, kFrames, kFrames, subtracted, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        FillStoredFrames(data);
        // Must follow FillStoredFrames, which sets the count to 6; "one frame loaded" lowers it to
        // 1 with six blocks still stored.
        data.m_framesLoaded = c.framesLoaded;
        data.m_maskActive = c.maskActive;
        data.m_maskEntries.resize(static_cast<std::size_t>(c.entries));
        // Frames 0 and 9, and frame 4 with a table of 3, have no entry to fill; the check keeps
        // the index inside the table.
        if (c.frame >= 1 && c.frame <= c.entries)
            data.m_maskEntries[static_cast<std::size_t>(c.frame - 1)] = c.entry;
        // The result is 1 even for frames 0 and 9, where nothing is kept.
        EXPECT_EQ(ReleaseFramesExcept(data, c.frame), 1);
        EXPECT_EQ(Marks(PixelsOf(data).StoredFrames()), c.marks);
    }
}
