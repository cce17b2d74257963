// PixelState::GetDisplayBuffer and its parts: the window chosen for a frame (display, file, subtraction), the
// inversion of each photometric kind, output depths, layouts and the growth of the buffers, missing frames,
// the shutter, the monitor correction switched by the registry, and the colour copy and window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CMyRegKey.h"
#include "dicomlib/DcmData.h"
#include "pixels/MonitorCorrection.h"
#include "pixels/PixelState.h"
#include "platform/win32/cp1252_literal.h"
#include "tests/support/DcmDataTestAccess.h"
#include "tests/support/TempDir.h"

namespace {

// Each test builds a small image in `data` through Monochrome or Colour, sets a window, and reads
// back what PixelsOf(data).GetDisplayBuffer wrote. The helpers write straight into the DcmData
// fields and the stored-frame blocks, so no file is parsed and the expected bytes can be worked
// out by hand. Because the monitor calibration is remembered per process, the fixture forgets it
// both before and after each test.
class DisplayBufferTest : public ::testing::Test {
protected:
    // The folders are moved before the calibration is forgotten, so the next read of the registry
    // value happens in this test's own directory.
    DisplayBufferTest() {
        dir.RelocatePlatformFolders();
        ForgetMonitorCalibration();
    }
    ~DisplayBufferTest() override { ForgetMonitorCalibration(); }

    // Stored frames as the rescale leaves them (signed 16-bit, one block per frame).
    void Monochrome(WORD rows, WORD columns, const std::vector<std::vector<int16_t>>& frames,
                    PhotometricCode code = PHOTOMETRIC_MONOCHROME2) {
        // The size fields must agree with the block size set below: GetDisplayBuffer gives no
        // buffer when a block is smaller than the image these fields describe.
        data.m_rows = rows;
        data.m_columns = columns;
        data.m_photometric = code;
        // Two bytes per pixel, computed in 64 bits. The block size is set before the copies, which
        // place whole frames by block index.
        PixelsOf(data).StoredFrames().SetBlockSize(int64_t{2} * rows * columns);
        for (std::size_t j = 0; j < frames.size(); ++j) {
            // A fatal assertion leaves only this helper, not the calling test, and needs a
            // function that returns void.
            ASSERT_EQ(frames[j].size(), std::size_t{rows} * columns);
            // Blocks are numbered from 0 here, while GetFrame and GetDisplayBuffer count frames
            // from 1: block 0 is read back as frame 1.
            PixelsOf(data).StoredFrames().CopyBlocks(frames[j].data(), frames[j].size() * 2,
                                                     static_cast<int>(j));
        }
        // Subtraction depends on this count as well as on the stored blocks; with a count of 1,
        // frame 2 is shown without its mask.
        data.m_framesLoaded = static_cast<DWORD>(frames.size());
    }
    // Interleaved 8-bit colour frames.
    void Colour(WORD rows, WORD columns, const std::vector<std::vector<uint8_t>>& frames,
                PhotometricCode code = PHOTOMETRIC_RGB) {
        data.m_rows = rows;
        data.m_columns = columns;
        data.m_photometric = code;
        data.m_samplesPerPixel = 3;
        // Three bytes per pixel with no row padding: a 2 x 2 frame takes 12 bytes. Each vector
        // passed in must have exactly that length.
        PixelsOf(data).StoredFrames().SetBlockSize(int64_t{3} * rows * columns);
        for (std::size_t j = 0; j < frames.size(); ++j)
            PixelsOf(data).StoredFrames().CopyBlocks(frames[j].data(), frames[j].size(), static_cast<int>(j));
        data.m_framesLoaded = static_cast<DWORD>(frames.size());
    }
    void Window(int32_t centre, int32_t width) { PixelsOf(data).SetDisplayWindow(centre, width); }
    // Frame 2 subtracted with mask frame `mask` and the given shifts.
    void Subtract(int32_t mask, float shift1 = 0.0f, float shift2 = 0.0f) {
        data.m_maskActive = 1;
        // Fresh entries drop whatever an earlier call or a test changed, so Subtract can be called
        // again to restore a known state. The entry for frame 2 sits at index 1.
        data.m_maskEntries.assign(2, MaskSubtractionEntry{});
        MaskSubtractionEntry& e = data.m_maskEntries[1];
        e.m_enabled = 1;
        e.m_frameNumber = 2;
        e.m_maskFrame = mask;
        e.m_shift1 = shift1;
        e.m_shift2 = shift2;
    }
    // A null buffer becomes an empty vector, so a missing result fails the comparison instead of
    // being read. Widening to int lets gtest print numbers rather than characters.
    static std::vector<int> Bytes(const BYTE* p, std::size_t n) {
        return p ? std::vector<int>(p, p + n) : std::vector<int>{};
    }
    // Here n counts 16-bit samples, not bytes; the caller gets a BYTE pointer even when the 16-bit
    // buffer was filled.
    static std::vector<int> Words(const BYTE* p, std::size_t n) {
        const auto* w = reinterpret_cast<const uint16_t*>(p);
        return p ? std::vector<int>(w, w + n) : std::vector<int>{};
    }
    static void SetMonitorValue(const char* text) {
        CMyRegKey key;
        // The accented key name goes through the _cp1252 literal because the bytes of a plain
        // literal depend on the source encoding and could name another key.
        const std::string subKey = std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
        ASSERT_EQ(
            key.SetStringValue(HKEY_LOCAL_MACHINE, subKey.c_str(), "DicomPart14CalibratedMonitor", text), 1);
    }

    // Declared before `data`, so the directory is destroyed after it.
    TempDir dir;
    DcmData data;
};

TEST_F(DisplayBufferTest, DisplayWindowGivesTheIntegerWindowOfTheFrame) {
    Monochrome(1, 4, {{-160, 40, 240, 241}});
    // The slope is 255 x 1024 / 400 = 652, cut to an integer. Value 40 gives (199 x 652) >> 10 =
    // 126 and 240 gives 254, so 255 is reached only above the upper bound.
    Window(40, 400); // lower -159, upper 240, slope 652
    // The arguments are the frame counted from 1, whether to use the file window, the row stride,
    // the padded size and the padded flag. Zeros at the end ask for tightly packed rows.
    const BYTE* out = PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0);
    // The result points into the buffer PixelState holds, so the caller must not free it, and a
    // later call may overwrite or replace it.
    ASSERT_EQ(out, PixelsOf(data).GetDisplay8().data());
    EXPECT_EQ(Bytes(out, 4), (std::vector<int>{0, 126, 254, 255}));
}

// MONOCHROME1 and the invert flag each reverse the scale, so together they cancel. Inverting is
// 255 - w after windowing: 126 becomes 129.
TEST_F(DisplayBufferTest, InversionFollowsThePhotometricKindAndTheInvertFlag) {
    const struct {
        PhotometricCode code;
        int32_t invert;
        std::vector<int> expected;
    } cases[] = {
        {PHOTOMETRIC_MONOCHROME2, 0, {0, 126, 255}},
        {PHOTOMETRIC_MONOCHROME2, 1, {255, 129, 0}},
        {PHOTOMETRIC_MONOCHROME1, 0, {255, 129, 0}}, // shown inverted
        {PHOTOMETRIC_MONOCHROME1, 1, {0, 126, 255}}, // shown like MONOCHROME2
    };
    for (const auto& c : cases) {
        Monochrome(1, 3, {{-160, 40, 241}}, c.code);
        Window(40, 400);
        PixelsOf(data).SetInvert(c.invert);
        EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), c.expected)
            << c.code << " " << c.invert;
    }
}

// The top output value is 4093 at depth 12, not 4095. The slope is 4093 x 1024 / 400 = 10478, so
// 40 gives (199 x 10478) >> 10 = 2036 and 240 gives 4082.
TEST_F(DisplayBufferTest, DeepOutputUsesThe16BitBufferUpToMaxPixelValue) {
    Monochrome(1, 4, {{-160, 40, 240, 241}});
    Window(40, 400);
    PixelsOf(data).SetDisplayDepth(12);
    const BYTE* out = PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0);
    ASSERT_EQ(out, reinterpret_cast<const BYTE*>(PixelsOf(data).GetDisplay16().data()));
    EXPECT_EQ(Words(out, 4), (std::vector<int>{0, 2036, 4082, 4093}));
    EXPECT_TRUE(PixelsOf(data).GetDisplay8().empty());
}

TEST_F(DisplayBufferTest, DepthOutside8To16GivesNoBufferAndFreesBoth) {
    Monochrome(1, 2, {{0, 1}});
    // 7 and 17 lie just outside the accepted range. Both buffers are filled first, so finding them
    // empty proves that the refusal freed them.
    for (BYTE depth : {BYTE{0}, BYTE{1}, BYTE{7}, BYTE{17}}) {
        DcmDataTestAccess::Display8(data).assign(2, 1);
        DcmDataTestAccess::Display16(data).assign(2, 1);
        PixelsOf(data).SetDisplayDepth(depth);
        EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), nullptr) << int{depth};
        EXPECT_TRUE(PixelsOf(data).GetDisplay8().empty() && PixelsOf(data).GetDisplay16().empty())
            << int{depth};
    }
}

TEST_F(DisplayBufferTest, WidthZeroLeavesTheBufferUnchanged) {
    Monochrome(1, 2, {{0, 200}});
    Window(127, 255);
    ASSERT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2), (std::vector<int>{0, 200}));
    // With width 0, ApplyWindow writes nothing and returns false, yet GetDisplayBuffer still
    // returns the buffer, which holds the picture of the previous call.
    Window(0, 0);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2), (std::vector<int>{0, 200}));
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(PixelsOf(data).StoredFrames().GetFrame(1), 0, 0, nullptr, nullptr,
                                            -1, 0, 0));
}

TEST_F(DisplayBufferTest, FileWindowIsUsedWhenAskedAndBecomesTheDisplayWindow) {
    // 40.5 / 80.3: lower 0, upper 81, slope 3251; 81 would give 257 without the clamp.
    Monochrome(1, 3, {{0, 80, 81}});
    // All three pixels lie far below this window, so zeros show that the display window was used
    // and 253 or 255 that the file window was.
    Window(1000, 10);
    data.m_fileWindowCenterValue = 40.5;
    data.m_fileWindowWidthValue = 80.3;
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 1000);
    // Value 80 gives (80 x 3251) >> 10 = 253. The slope comes from the fractional width 80.3; the
    // width cut to 80 would give 3264.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 1, 0, 0, 0), 3), (std::vector<int>{0, 253, 255}));
    // The display window holds integers, so 40.5 and 80.3 are stored as 40 and 80, although the
    // frame itself was windowed with the fractions.
    EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 40);
    EXPECT_EQ(PixelsOf(data).GetDisplayWidth(), 80);
    EXPECT_EQ(data.m_fileWindowCenterValue, 40.5); // the file's values stay

    // Data that carried the 32768 offset is windowed with the offset taken off the file centre.
    data.m_fileWindowCenterValue = 32808.5;
    // 32808.5 - 32768 = 40.5, so the picture and the display centre come out as in the previous
    // case.
    data.m_highBitOffset = 1;
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 1, 0, 0, 0), 3), (std::vector<int>{0, 253, 255}));
    EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 40);

    // Without a file window the display window is used.
    data.m_fileWindowWidthValue = DcmData::kUnset;
    Window(127, 255);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 1, 0, 0, 0), 3), (std::vector<int>{0, 80, 81}));
}

TEST_F(DisplayBufferTest, SubtractedFrameIsWindowedAroundZero) {
    // Frame 2 live, frame 1 mask: 1000 - 990 with width 100 gives 150 whatever the display centre.
    Monochrome(1, 2, {{990, 1100}, {1000, 1000}});
    Subtract(1);
    Window(500, 100);
    // The differences are 10 and -100. With lower -49 and slope 2611, 10 gives (59 x 2611) >> 10 =
    // 150, and -100 falls below the window and gives 0.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), 2), (std::vector<int>{150, 0}));
    EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 500);

    // With the file window: its width, centre 0, then the display window takes the file's values.
    data.m_fileWindowCenterValue = 300.7;
    data.m_fileWindowWidthValue = 100;
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(2, 1, 0, 0, 0), 2), (std::vector<int>{150, 0}));
    // The centre 300.7 is cut to 300 and stored for later frames, but this subtracted frame was
    // still windowed around 0.
    EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 300);
    EXPECT_EQ(PixelsOf(data).GetDisplayWidth(), 100);
}

TEST_F(DisplayBufferTest, ShiftedSubtractionIsChosenWhenAShiftIsSet) {
    // mask(r, c) = 10 r + c; shift1 = -1 reads column c + 1, held at the last column.
    Monochrome(2, 2, {{0, 1, 10, 11}, {100, 100, 100, 100}});
    Subtract(1, -1.0f, 0.0f);
    Window(0, 510); // lower -254, upper 255, slope 512: w = ((v + 254) x 512) >> 10
    // The shifted mask reads 1, 1, 11, 11, leaving 99, 99, 89, 89. Then (99 + 254) / 2 gives 176
    // and (89 + 254) / 2 gives 171, both rounded down. An unshifted mask would give 177 for the
    // first pixel.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), 4),
              (std::vector<int>{176, 176, 171, 171}));
}

TEST_F(DisplayBufferTest, SubtractionAppliesOnlyToAnEnabledEntryNamingOneMask) {
    Monochrome(1, 1, {{990}, {1000}});
    // A subtracted frame would give 150 here, as 1000 - 990 = 10 is windowed around 0, so 255 in
    // every case proves that no mask was applied.
    Window(500, 100); // frame 2 alone: 1000 is above 550
    const struct {
        const char* name;
        void (*change)(DcmData&);
    } cases[] = {
        {"subtraction off", [](DcmData& d) { d.m_maskActive = 0; }},
        {"one frame loaded", [](DcmData& d) { d.m_framesLoaded = 1; }},
        {"entry disabled", [](DcmData& d) { d.m_maskEntries[1].m_enabled = 0; }},
        {"several masks", [](DcmData& d) { d.m_maskEntries[1].m_severalMasks = 1; }},
        {"no mask named", [](DcmData& d) { d.m_maskEntries[1].m_maskFrame = 0; }},
        {"no entry for the frame", [](DcmData& d) { d.m_maskEntries.resize(1); }},
    };
    for (const auto& c : cases) {
        // Each case breaks one condition only. Subtract and the frame count are set again first,
        // because the previous case may have changed either.
        Subtract(1);
        data.m_framesLoaded = 2;
        c.change(data);
        EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), 1), (std::vector<int>{255}))
            << c.name;
    }
}

TEST_F(DisplayBufferTest, MissingFrameOrMaskFrameGivesNoBuffer) {
    Monochrome(1, 2, {{1, 2}, {3, 4}});
    Window(127, 255);
    // Frame 0 names the first frame, as frame 1 does; frame 3 is not there.
    const std::vector<int> first = Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_NE(Bytes(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), 2), first);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(0, 0, 0, 0, 0), 2), first);
    EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(3, 0, 0, 0, 0), nullptr);
    // A named mask that does not exist yields no buffer at all. This differs from mask 0, which
    // means no mask and shows the plain frame.
    for (int32_t mask : {3, -1, 100000}) {
        Subtract(mask);
        EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), nullptr) << mask;
    }
    // Blocks smaller than a frame (the image grew after the frames were made) are not read.
    data.m_maskActive = 0;
    // The image now needs 6 bytes per frame while each block holds 4.
    data.m_columns = 3;
    EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), nullptr);
}

TEST_F(DisplayBufferTest, ShutterHidesPixelsInBothPolarities) {
    Monochrome(1, 3, {{128, 128, 128}});
    Window(127, 255);
    DcmDataTestAccess::ShutterPresent(data) = 1;
    // A mask byte of 255 keeps the pixel and 0 hides it, one byte per pixel.
    DcmDataTestAccess::ShutterMask(data) = {255, 0, 255};
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), (std::vector<int>{128, 0, 128}));
    PixelsOf(data).SetInvert(1);
    // The hidden pixel stays 0 while its neighbours turn from 128 to 127, so the shutter acts
    // after the inversion; otherwise the hidden pixel would turn white.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), (std::vector<int>{127, 0, 127}));
    // A mask that no longer covers the frame is not applied.
    DcmDataTestAccess::ShutterMask(data) = {0};
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), (std::vector<int>{127, 127, 127}));
}

TEST_F(DisplayBufferTest, PaddedLayoutIsRecordedAndThePaddingLeftAlone) {
    Monochrome(2, 3, {{1, 2, 3, 4, 5, 6}});
    Window(127, 255);
    // The marker fills the buffer at its final size, so no growth takes place and any write into
    // the padding byte of a row would show.
    DcmDataTestAccess::Display8(data).assign(8, 0xAB);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 4, 8, 1), 8),
              (std::vector<int>{1, 2, 3, 0xAB, 4, 5, 6, 0xAB}));
    EXPECT_EQ(PixelsOf(data).GetPaddedFlag(), 1);
    EXPECT_EQ(PixelsOf(data).GetRowStride(), 4);
    EXPECT_EQ(PixelsOf(data).GetPaddedSize(), 8);
    // With the flag at 0, the stride and size passed in are ignored and recorded as 0, so a reader
    // does not take tightly packed rows for padded ones.
    PixelsOf(data).GetDisplayBuffer(1, 0, 4, 8, 0);
    EXPECT_EQ(PixelsOf(data).GetPaddedFlag(), 0);
    EXPECT_EQ(PixelsOf(data).GetRowStride(), 0);
    EXPECT_EQ(PixelsOf(data).GetPaddedSize(), 0);
}

TEST_F(DisplayBufferTest, BufferGrowsWhenALaterCallNeedsMore) {
    Monochrome(2, 3, {{1, 2, 3, 4, 5, 6}});
    Window(127, 255);
    ASSERT_NE(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(PixelsOf(data).GetDisplay8().size(), 6u);
    // Two rows at stride 8 need 16 bytes where 6 were held. The old pointer must not be used after
    // this call; the second row now starts at byte 8.
    const BYTE* out = PixelsOf(data).GetDisplayBuffer(1, 0, 8, 16, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_GE(PixelsOf(data).GetDisplay8().size(), 16u);
    EXPECT_EQ(Bytes(out + 8, 3), (std::vector<int>{4, 5, 6}));
    PixelsOf(data).SetDisplayDepth(16);
    out = PixelsOf(data).GetDisplayBuffer(1, 0, 8, 16, 1);
    ASSERT_NE(out, nullptr);
    EXPECT_GE(PixelsOf(data).GetDisplay16().size(), 16u);
}

// Bytes beyond the size of a buffer that keeps its block are stale; growing into them must not show them.
TEST_F(DisplayBufferTest, SamplesAGrownBufferGainsShowNothingStaleWhereNoWindowWritesThem) {
    Monochrome(2, 3, {{1, 2, 3, 4, 5, 6}});
    Window(127, 255);
    // Shrinking a vector keeps its memory block, so the bytes after `kept` still hold 0xAB. Growth
    // that exposed them without clearing would show the marker.
    auto stale = [this](std::size_t kept) {
        DcmDataTestAccess::Display8(data).assign(16, 0xAB);
        DcmDataTestAccess::Display8(data).resize(kept);
    };
    stale(0);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 8, 16, 1), 16),
              (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0, 4, 5, 6, 0, 0, 0, 0, 0}));
    stale(2);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // A window of no width writes nothing: only what the buffer held before keeps its bytes.
    stale(2);
    Window(127, 0);
    // The two bytes within the kept size stay as they were; the four gained by growing to 6 are
    // zero.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 6),
              (std::vector<int>{0xAB, 0xAB, 0, 0, 0, 0}));
}

TEST_F(DisplayBufferTest, PaddedLayoutThatCannotHoldTheFrameGivesNoBuffer) {
    Monochrome(2, 3, {{1, 2, 3, 4, 5, 6}});
    // For rows of 3 pixels, stride 2 is too short, and at stride 4 the frame needs 4 + 3 = 7
    // bytes, so size 6 fails. Zero and negative values are refused as well.
    const struct { int stride, size; } cases[] = {{2, 8}, {4, 6}, {0, 8}, {-4, 8}, {4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(1, 0, c.stride, c.size, 1), nullptr)
            << c.stride << " " << c.size;
    EXPECT_NE(PixelsOf(data).GetDisplayBuffer(1, 0, 4, 7, 1), nullptr); // the last row needs no padding
}

TEST_F(DisplayBufferTest, MonitorCorrectionFollowsTheRegistryValue) {
    // Only the exact text "0" turns the correction on, and a print mark of 1 turns it off again.
    // "00", an empty text and an absent value leave 128 unchanged.
    const struct {
        const char* value; // null: absent
        int32_t printMark;
        std::vector<int> expected;
    } cases[] = {
        {"0", 0, {0, 83, 255}}, {"0", 1, {0, 128, 255}},  {"1", 0, {0, 128, 255}},
        {"", 0, {0, 128, 255}}, {"00", 0, {0, 128, 255}}, {nullptr, 0, {0, 128, 255}},
    };
    for (const auto& c : cases) {
        // A new directory for each case keeps one case's value from reaching the next, which
        // matters for the absent value. The calibration must also be forgotten, or the first
        // answer would hold for all cases.
        TempDir registry;
        registry.RelocatePlatformFolders();
        ForgetMonitorCalibration();
        if (c.value)
            SetMonitorValue(c.value);
        Monochrome(1, 3, {{0, 128, 255}});
        Window(127, 255);
        data.m_printMark = c.printMark;
        EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 3), c.expected)
            << (c.value ? c.value : "(absent)") << " print " << c.printMark;
    }
    // The loop's directories no longer exist, so the platform folders are pointed back at the
    // fixture's own.
    dir.RelocatePlatformFolders();
}

TEST_F(DisplayBufferTest, MonitorCalibrationIsReadOncePerProcessAndSpares16BitOutput) {
    SetMonitorValue("0");
    Monochrome(1, 2, {{128, 255}});
    Window(127, 255);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2), (std::vector<int>{83, 255}));
    // Changing the registry has no effect after the first read: 128 still shows as 83 until
    // ForgetMonitorCalibration is called.
    SetMonitorValue("1");
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2), (std::vector<int>{83, 255}));

    // Window 0 / 2 at depth 16: 128 and 255 are above upper 1, both 65533, uncorrected.
    PixelsOf(data).SetDisplayDepth(16);
    Window(0, 2);
    EXPECT_EQ(Words(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 2), (std::vector<int>{65533, 65533}));
}

TEST_F(DisplayBufferTest, MonitorCorrectionTableHoldsTheCurve) {
    EXPECT_EQ(MonitorCorrectionTable[0], 0);
    EXPECT_EQ(MonitorCorrectionTable[1], 1);
    EXPECT_EQ(MonitorCorrectionTable[128], 83);
    EXPECT_EQ(MonitorCorrectionTable[64], 37);
    EXPECT_EQ(MonitorCorrectionTable[192], 141);
    EXPECT_EQ(MonitorCorrectionTable[255], 255);
    // The curve may repeat a value but never falls, so a brighter input is never shown darker than
    // a dimmer one.
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(MonitorCorrectionTable[i - 1], MonitorCorrectionTable[i]) << i;
}

// No window is set here: the initial display window leaves colour bytes as they are.
TEST_F(DisplayBufferTest, ColourWithTheIdentityWindowIsCopiedAndInvertedOnRequest) {
    const std::vector<uint8_t> frame = {0, 1, 2, 64, 128, 191, 192, 250, 255, 9, 8, 7};
    Colour(2, 2, {frame});
    PixelsOf(data).SetDisplayDepth(12); // colour ignores the output depth
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 12),
              std::vector<int>(frame.begin(), frame.end()));
    PixelsOf(data).SetInvert(1);
    std::vector<int> inverted;
    for (uint8_t b : frame)
        inverted.push_back(255 - b);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 12), inverted);
}

TEST_F(DisplayBufferTest, ColourWindowMapsEveryByteThroughTheWindowTable) {
    // Centre 128, width 128: 64 -> 0, 128 -> 128, 191 -> 254, 192 -> 255.
    Colour(1, 2, {{64, 128, 191, 192, 0, 255}});
    // The results follow (v - 64) x 2, with 192 giving 256 and held at 255. The monochrome slope,
    // 255 x 1024 / 128 = 2040, would give 127 for byte 128, so the two paths must not be merged
    // without care.
    Window(128, 128);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 6),
              (std::vector<int>{0, 128, 254, 255, 0, 255}));
    PixelsOf(data).SetInvert(1);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 6),
              (std::vector<int>{255, 127, 1, 0, 255, 0}));
    // A window whose products would overflow 32 bits still maps by the rule.
    Window(-2000000000, 1);
    PixelsOf(data).SetInvert(0);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), 6), std::vector<int>(6, 255));
}

TEST_F(DisplayBufferTest, ColourRowsAreLaidOutAtTheStride) {
    // Palette images take the same path as RGB, with three stored bytes per pixel. A row is 3
    // bytes long, so stride 4 leaves one padding byte.
    Colour(2, 1, {{1, 2, 3, 4, 5, 6}}, PHOTOMETRIC_PALETTE_COLOR);
    DcmDataTestAccess::Display8(data).assign(8, 0xAB);
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 4, 8, 1), 8),
              (std::vector<int>{1, 2, 3, 0xAB, 4, 5, 6, 0xAB}));
    EXPECT_EQ(PixelsOf(data).GetPaddedFlag(), 1);
    PixelsOf(data).SetInvert(1);
    // Inversion touches only the 3 pixel bytes of each row; the padding keeps 0xAB.
    EXPECT_EQ(Bytes(PixelsOf(data).GetDisplayBuffer(1, 0, 4, 8, 1), 8),
              (std::vector<int>{254, 253, 252, 0xAB, 251, 250, 249, 0xAB}));
    EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(1, 0, 2, 8, 1), nullptr); // stride below a row
}

TEST_F(DisplayBufferTest, ColourFrameMissingOrShortGivesNoBuffer) {
    Colour(1, 2, {{1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(2, 0, 0, 0, 0), nullptr);
    data.m_columns = 3; // the block holds 6 bytes, the image now needs 9
    EXPECT_EQ(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), nullptr);
}

TEST_F(DisplayBufferTest, ApplyWindowRefusesColourNonFiniteWindowsAndMissingBuffers) {
    Monochrome(1, 2, {{0, 1}});
    const BYTE* frame = PixelsOf(data).StoredFrames().GetFrame(1);
    // ApplyWindow does not allocate: it writes into the buffer that GetDisplayBuffer prepares, so
    // the same call succeeds only after line order has made one.
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(frame, 127, 255, nullptr, nullptr, -1, 0, 0)); // no buffer yet
    ASSERT_NE(PixelsOf(data).GetDisplayBuffer(1, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(PixelsOf(data).ApplyWindow(frame, 127, 255, nullptr, nullptr, -1, 0, 0));
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(frame, std::numeric_limits<double>::quiet_NaN(), 255, nullptr,
                                            nullptr, -1, 0, 0));
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(nullptr, 127, 255, nullptr, nullptr, -1, 0, 0));
    // A null frame is refused even when a second frame is passed for subtraction.
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(nullptr, 0, 100, frame, nullptr, 1, 0, 0));
    data.m_photometric = PHOTOMETRIC_RGB;
    EXPECT_FALSE(PixelsOf(data).ApplyWindow(frame, 127, 255, nullptr, nullptr, -1, 0, 0));
}

TEST_F(DisplayBufferTest, FreeWorkBuffersReleasesTheDisplayAndBurningBuffers) {
    DcmDataTestAccess::Display8(data).assign(4, 1);
    DcmDataTestAccess::Display16(data).assign(4, 1);
    DcmDataTestAccess::OverlayBuffer(data).assign(4, 1);
    DcmDataTestAccess::AnnotationImage(data).assign(4, 1);
    EXPECT_EQ(PixelsOf(data).FreeWorkBuffers(), 1);
    EXPECT_TRUE(PixelsOf(data).GetDisplay8().empty() && PixelsOf(data).GetDisplay16().empty() &&
                DcmDataTestAccess::OverlayBuffer(data).empty() &&
                DcmDataTestAccess::AnnotationImage(data).empty());
    // Zero capacity shows that the memory itself was given back, not just that the size was set to
    // 0.
    EXPECT_EQ(DcmDataTestAccess::Display8(data).capacity(), 0u);
}

} // namespace
