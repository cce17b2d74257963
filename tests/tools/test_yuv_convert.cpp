// The frames' conversion to 4:2:0 planes: grey rows take a shorter way, which must give what the BT.601
// weights give. A grey picture is converted beside the same picture with one coloured pixel, which sends
// that pixel's chroma row through the weights: every other sample of that row must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "platform/vfw/yuv_convert.h"

namespace {

struct Converted {
    std::vector<uint8_t> y, u, v;
};

Converted Convert(const std::vector<uint8_t>& bgr, int width, int height, int bytesPerPixel, bool fullRange) {
    const int chromaWidth = (width + 1) / 2;
    Converted c{std::vector<uint8_t>(std::size_t(width) * height),
                std::vector<uint8_t>(std::size_t(chromaWidth) * ((height + 1) / 2)),
                std::vector<uint8_t>(std::size_t(chromaWidth) * ((height + 1) / 2))};
    vfw_detail::BgrToYuv420(bgr.data(), width, height, bytesPerPixel,
                            {c.y.data(), c.u.data(), c.v.data(), width, chromaWidth, chromaWidth}, fullRange);
    return c;
}

} // namespace

TEST(YuvConvert, GreyRowsGiveWhatTheWeightsGive) {
    const struct {
        int width, height, bytesPerPixel;
        bool fullRange;
    } cases[] = {{8, 6, 3, true},  {7, 5, 3, false}, {9, 4, 4, true},
                 {6, 3, 4, false}, {37, 6, 3, true}, {40, 5, 3, false}};
    std::mt19937 rng(5);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const auto& c = cases[n];
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " " << c.bytesPerPixel * 8
                                          << " bits" << (c.fullRange ? " full" : " limited"));
        const int stride = (c.width * c.bytesPerPixel + 3) / 4 * 4;
        std::vector<uint8_t> grey(std::size_t(stride) * c.height, 0);
        for (int r = 0; r < c.height; ++r)
            for (int x = 0; x < c.width; ++x) {
                const auto value = static_cast<uint8_t>(rng() % 256);
                for (int k = 0; k < 3; ++k)
                    grey[std::size_t(r) * stride + x * c.bytesPerPixel + k] = value;
            }
        // Stored row 0 is the bottom one: the coloured pixel (column 0) is in output row height - 1. Its
        // blue, green or red differs from the other two.
        std::vector<uint8_t> tinted = grey;
        tinted[n % 3] = static_cast<uint8_t>(tinted[n % 3] ^ 0x40);
        const Converted a = Convert(grey, c.width, c.height, c.bytesPerPixel, c.fullRange);
        const Converted b = Convert(tinted, c.width, c.height, c.bytesPerPixel, c.fullRange);
        const std::size_t tintedLuma = std::size_t(c.height - 1) * c.width;
        const std::size_t tintedChroma = std::size_t((c.height - 1) / 2) * ((c.width + 1) / 2);
        for (std::size_t i = 0; i < a.y.size(); ++i) {
            if (i != tintedLuma) {
                EXPECT_EQ(a.y[i], b.y[i]) << "luma " << i;
            }
        }
        for (std::size_t i = 0; i < a.u.size(); ++i) {
            EXPECT_EQ(a.u[i], 128) << "chroma " << i;
            EXPECT_EQ(a.v[i], 128) << "chroma " << i;
            if (i != tintedChroma) {
                EXPECT_EQ(b.u[i], 128) << "chroma " << i;
                EXPECT_EQ(b.v[i], 128) << "chroma " << i;
            }
        }
        EXPECT_NE(b.u[tintedChroma], 128) << "the coloured pixel's block is not neutral";
    }
}

TEST(YuvConvert, AColourSampleAnywhereInARowLeavesTheShortWay) {
    // Rows long enough for the sixteen-pixel loop and its tail: one sample of one pixel made to differ, at
    // every byte of the bottom row in turn, must take that pixel's chroma block through the weights.
    constexpr int kWidth = 37, kHeight = 2, kStride = (kWidth * 3 + 3) / 4 * 4;
    const std::vector<uint8_t> grey(std::size_t(kStride) * kHeight, 100);
    for (int at = 0; at < kWidth * 3; ++at) {
        std::vector<uint8_t> tinted = grey;
        tinted[std::size_t(at)] = 164;
        const Converted c = Convert(tinted, kWidth, kHeight, 3, true);
        const std::size_t block = std::size_t(at / 3 / 2);
        EXPECT_TRUE(c.u[block] != 128 || c.v[block] != 128) << "sample " << at;
        for (std::size_t i = 0; i < c.u.size(); ++i)
            if (i != block) {
                EXPECT_EQ(c.u[i], 128) << "sample " << at << ", chroma " << i;
            }
    }
}
