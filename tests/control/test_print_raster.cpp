// The print rasters' arithmetic and files: the render multiplier and the enlargement to a minimum size, the
// visible part of a panned image, the overlay burn, the real-size file's layout read back, and files
// written whole or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/PrintRaster.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

namespace {

using namespace printraster;

int32_t Int32At(const std::vector<BYTE>& bytes, std::size_t at) {
    return static_cast<int32_t>(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 |
                                uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24);
}

TEST(PrintRaster, TheMultiplierBringsTheShortSideToTheMinimum) {
    struct Row {
        int shortSide;
        long minSize;
        int multiplier;
    };
    const Row rows[] = {
        {256, 1000, 4}, // 3.9: the next integer
        {250, 1000, 4}, // an exact multiple: 4, not 5
        {512, 512, 1},  // already there
        {512, 100, 1},
        {512, 0, 1},
        {512, -5, 1},
        {0, 1000, 0}, // a view without a side has nothing to enlarge
        {1, 2147483647L, 2147483647},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RenderMultiplier(r.shortSide, r.minSize), r.multiplier) << r.shortSide << " " << r.minSize;
}

TEST(PrintRaster, TheEnlargementKeepsTheProportionsOnAWidthOfFour) {
    struct Row {
        int width, height;
        long minSize;
        Enlargement expected;
    };
    const Row rows[] = {
        {512, 512, 1000, {1000, 1000, true}},
        {300, 500, 1001, {1004, 1673, true}}, // narrower than high: the width first
        {500, 300, 1001, {1668, 1001, true}}, // 1668.3 truncated, already a multiple of 4
        {401, 400, 1000, {1004, 1000, true}}, // remainders 1, 2, 3 add 3, 2, 1
        {402, 400, 1000, {1008, 1000, true}},
        {403, 400, 1000, {1008, 1000, true}},
        {600, 700, 600, {600, 700, false}}, // the short side reaches it: no resampling
        {0, 700, 600, {0, 700, false}},
    };
    for (const Row& r : rows) {
        const Enlargement e = EnlargedSize(r.width, r.height, r.minSize);
        EXPECT_EQ(e.width, r.expected.width) << r.width << "x" << r.height;
        EXPECT_EQ(e.height, r.expected.height) << r.width << "x" << r.height;
        EXPECT_EQ(e.enlarge, r.expected.enlarge) << r.width << "x" << r.height;
    }
}

TEST(PrintRaster, APannedImageLeavesBlackWhereItDoesNotReach) {
    // A 4 x 3 image of values 1..12 in a 5 x 4 view.
    std::vector<BYTE> image(12);
    for (int i = 0; i < 12; ++i)
        image[i] = static_cast<BYTE>(i + 1);
    struct Row {
        const char* name;
        int ox, oy;
        std::vector<BYTE> raster;
    };
    const Row rows[] = {
        {"panned right and down, cut at the view's edge", 2, 1, {0, 0, 0, 0,  0, //
                                                                 0, 0, 1, 2,  3, //
                                                                 0, 0, 5, 6,  7, //
                                                                 0, 0, 9, 10, 11}},
        {"panned left and up", -2, -1, {7,  8,  0, 0, 0, //
                                        11, 12, 0, 0, 0, //
                                        0,  0,  0, 0, 0, //
                                        0,  0,  0, 0, 0}},
        {"wholly out of the view", 9, 0, std::vector<BYTE>(20, 0)},
    };
    for (const Row& r : rows) {
        std::vector<BYTE> raster(20, 0);
        CopyRegion(image.data(), 4, 3, raster.data(), 5, 4, 1, VisibleRegion(4, 3, r.ox, r.oy, 5, 4));
        EXPECT_EQ(raster, r.raster) << r.name;
    }
    // A region larger than either buffer is clipped to both.
    std::vector<BYTE> raster(20, 0);
    CopyRegion(image.data(), 4, 3, raster.data(), 5, 4, 1, VisiblePart{0, 0, 3, 3, 100, 100});
    EXPECT_EQ(raster[3 * 5 + 3], 1);
    EXPECT_EQ(raster[3 * 5 + 4], 2);
}

TEST(PrintRaster, ADrawnPixelBurnsWhiteWithABlackShadow) {
    struct Row {
        const char* name;
        int samples;
        bool deep;
        int white;
    };
    const Row rows[] = {
        {"8-bit grey", 1, false, 255}, {"colour", 3, false, 255}, {"12-bit grey", 1, true, 4093}};
    for (const Row& r : rows) {
        const int w = 4, h = 3, bytes = r.samples * (r.deep ? 2 : 1);
        std::vector<BYTE> raster(w * h * bytes, 100);
        std::vector<BYTE> mask(w * h, 0);
        mask[1 * w + 1] = 1; // (1, 1)
        mask[2 * w + 3] = 1; // on the last row and column: never burned
        BurnOverlay(raster.data(), w, h, r.samples, r.deep, r.white, mask);
        const auto sample = [&](int x, int y) {
            const BYTE* p = &raster[(y * w + x) * bytes];
            return r.deep ? p[0] | p[1] << 8 : p[0];
        };
        EXPECT_EQ(sample(1, 1), r.white) << r.name;
        EXPECT_EQ(sample(2, 2), 0) << r.name;
        EXPECT_EQ(sample(3, 2), r.deep ? 100 | 100 << 8 : 100) << r.name;
        EXPECT_EQ(sample(0, 0), r.deep ? 100 | 100 << 8 : 100) << r.name;
        if (r.samples == 3) {
            EXPECT_EQ(raster[(1 * w + 1) * 3 + 2], 255) << r.name;
        }
    }
}

TEST(PrintRaster, TheRealSizeFileReadsBackFieldByField) {
    RealSizeRaster r;
    r.width = 3;
    r.height = 2;
    r.bits = 12;
    r.printScale = 150;
    r.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    r.studyUid = "1.2.3";
    r.seriesUid = std::string(70, '9'); // longer than its field: cut to 64, the field still ends in zero
    r.sopUid = "1.2.3.4";
    r.scale = 1.953125f;
    const std::vector<BYTE> bytes = RealSizeRasterBytes(r);
    ASSERT_EQ(bytes.size(), 16u + 12u + 3u * 65u + 4u);
    EXPECT_EQ(Int32At(bytes, 0), 3);
    EXPECT_EQ(Int32At(bytes, 4), 2);
    EXPECT_EQ(Int32At(bytes, 8), 12);
    EXPECT_EQ(Int32At(bytes, 12), 150);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 16, bytes.begin() + 28), r.pixels);
    const char* uids = reinterpret_cast<const char*>(bytes.data() + 28);
    EXPECT_STREQ(uids, "1.2.3");
    EXPECT_EQ(std::string(uids + 65), std::string(64, '9'));
    EXPECT_STREQ(uids + 130, "1.2.3.4");
    EXPECT_EQ(bytes[28 + 64], 0);
    float scale = 0;
    std::memcpy(&scale, bytes.data() + 28 + 195, 4);
    EXPECT_EQ(scale, 1.953125f);
    EXPECT_EQ(RasterFileBytes(2, 1, 4, r.pixels.data(), 8).size(), 12u + 8u);
}

TEST(PrintRaster, FilesAreWrittenWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    TempDir temp;
    const fs::path target = temp / "new/deeper/raster.bin";
    // The missing folders are made.
    ASSERT_TRUE(WriteWholeFile(winpath::FromNative(target.string()).c_str(), {1, 2, 3}));
    EXPECT_EQ(fs::file_size(target), 3u);
    // A folder that cannot be made (a file stands in its place): false, and nothing is left.
    std::ofstream(temp / "blocker") << "x";
    const fs::path blocked = temp / "blocker/raster.bin";
    EXPECT_FALSE(WriteWholeFile(winpath::FromNative(blocked.string()).c_str(), {1, 2, 3}));
    EXPECT_FALSE(fs::exists(blocked));
    // An existing file is replaced whole.
    ASSERT_TRUE(WriteWholeFile(winpath::FromNative(target.string()).c_str(), {9}));
    EXPECT_EQ(fs::file_size(target), 1u);
    EXPECT_EQ(ParentFolder("raster.bin"), "");
    EXPECT_EQ(ParentFolder("C:\\out\\raster.bin"), "C:\\out");
    EXPECT_EQ(ParentFolder("/tmp/out/raster.bin"), "/tmp/out");
}

} // namespace
