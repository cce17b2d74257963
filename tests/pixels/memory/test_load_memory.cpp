// The heap a whole-image load holds at its peak, counted by this program's own malloc (it replaces the C
// library's, so it runs apart and only without sanitizers): the code streams of a compressed image are held
// once, and a load never holds more than the pixel bytes read plus the frames the pipeline makes from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>

#include "pixels/LoadDicomImage.h"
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

} // namespace
