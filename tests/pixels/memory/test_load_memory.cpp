// The heap a whole-image load holds at its peak, counted by this program's own malloc (it replaces the C
// library's, so it runs apart and only without sanitizers): the code streams of a compressed image are held
// once, a load never holds more than the pixel bytes read plus the frames the pipeline makes from them, and a
// run is read a few frames at a time: alone it holds its stored frames and a few more, and read beside the
// same run already shown (the multi-frame player opened on the control's run) it holds a few frames only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "tests/pixels/CodecFixture.h"
#include "tests/support/HeapCount.h"

namespace {

using heapcount::PeakAdded;

class LoadMemory : public CodecTest {};

TEST_F(LoadMemory, AWholeLoadHoldsTheCodeStreamsOnceAndTheFramesAtMostTwice) {
    // Noise over 12 bits: the code streams stay nearly as large as the frames, so one more copy of them shows.
    NativeImage image = MakeImage(256, 256, 1, 16, 12, 0, 16);
    std::mt19937 noise(11);
    for (uint64_t i = 0; i < image.pixels.size() / 2; ++i)
        image.Put(i, static_cast<int32_t>(noise() % 4096));
    WriteNative("native.dcm", image);
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");

    const int64_t frames = static_cast<int64_t>(image.pixels.size());
    struct Case {
        const char* file;
        bool compressed;
    };
    for (const Case& c : {Case{"native.dcm", false}, Case{"jpeg.dcm", true}}) {
        SCOPED_TRACE(c.file);
        const int64_t codeStreams =
            c.compressed ? static_cast<int64_t>(std::filesystem::file_size(dir / c.file)) : 0;
        if (c.compressed) {
            ASSERT_GT(codeStreams * 2, frames) << "the code streams came out too small";
        }
        DcmData* data = nullptr;
        const std::string path = winpath::FromNative(dir / c.file);
        const int64_t peak =
            PeakAdded([&] { ASSERT_NE(LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1), nullptr); });
        delete data;
        // The pixel bytes as read or decoded beside the frames made from them, or the raw frames beside the
        // stored ones; over that, the decoder's work on a few frames and the elements.
        const int64_t held = std::max(codeStreams + frames, 2 * frames);
        EXPECT_LE(peak, held + 4 * static_cast<int64_t>(image.FrameBytes()) + (256 << 10))
            << "peak " << peak << ", code streams " << codeStreams << ", frames " << frames;
    }
}

// A run of 16 frames of 512 x 512 samples, 8-bit (stored as 16-bit samples, twice the file's pixels) and
// 16-bit: read whole, then read again beside the first read's frames as the player reads the run a control
// shows. The frames differ from one another, so no frame is held once for two of the same run.
TEST_F(LoadMemory, ARunIsReadAFewFramesAtATimeAndBesideItsShownFramesHoldsOnlyAFew) {
    for (const WORD bits : {WORD{8}, WORD{16}}) {
        SCOPED_TRACE(bits);
        NativeImage image = MakeImage(512, 512, 1, bits, bits == 8 ? 8 : 12, 0, 16);
        for (uint64_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<uint8_t>(i * 7 + i / 4096);
        WriteNative("run.dcm", image);
        const std::string path = winpath::FromNative(dir / "run.dcm");
        const int64_t storedFrame = 512 * 512 * 2;
        const int64_t stored = 16 * storedFrame;

        DcmData* shown = nullptr;
        const int64_t whole = PeakAdded(
            [&] { ASSERT_NE(LoadDicomImage(path.c_str(), &shown, 1, nullptr, nullptr, 1), nullptr); });
        std::unique_ptr<DcmData> shownOwner(shown);
        ASSERT_EQ(PixelsOf(*shown).StoredFrames().GetCount(), 16u);
        EXPECT_LE(whole, stored + 8 * storedFrame) << "the stored frames and a few frames more";

        DcmData* beside = nullptr;
        const int64_t peak = PeakAdded([&] {
            ASSERT_NE(LoadDicomImageBeside(path.c_str(), &beside, PixelsOf(*shown).StoredFrames()), nullptr);
        });
        std::unique_ptr<DcmData> besideOwner(beside);
        for (int n = 1; n <= 16; ++n)
            EXPECT_TRUE(PixelsOf(*beside).StoredFrames().IsShared(n)) << "frame " << n;
        EXPECT_LE(peak, 8 * storedFrame) << "a few frames beside the shown run";
    }
}

} // namespace
