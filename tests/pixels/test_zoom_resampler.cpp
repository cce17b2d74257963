// The zoom resampler on tiny images whose results are worked out by hand from the Catmull-Rom weights
// (t = 1/4: -0.0703125, 0.8671875, 0.2265625, -0.0234375; t = 1/2: -1/16, 9/16, 9/16, -1/16; each row
// truncated toward zero before the column): the refused arguments, the plain copy, up- and downscaling,
// colour bytes, the ranges of deep samples, the border that repeats the edge, the size written back, the
// general matrix resampler and the matrix operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "pixels/ZoomResampler.h"
#include "platform/gdi/vector_state.h"

namespace {

template <class T> std::vector<BYTE> AsBytes(const std::vector<T>& samples) {
    std::vector<BYTE> bytes(samples.size() * sizeof(T));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

template <class T> std::vector<T> Samples(const BYTE* bytes, size_t count) {
    std::vector<T> samples(count);
    std::memcpy(samples.data(), bytes, count * sizeof(T));
    return samples;
}

struct Resampled {
    std::unique_ptr<BYTE[]> buffer;
    int width = 0;
    int height = 0;
};

Resampled Resample(int type, const std::vector<BYTE>& source, int width, int height, int targetWidth,
                   int targetHeight, BOOL signedValues = FALSE) {
    Resampled r{nullptr, targetWidth, targetHeight};
    r.buffer = ResampleImage(type, source.data(), width, height, &r.width, &r.height, signedValues);
    return r;
}

// A side x side image of T, all `background` but `value` at (3, 3).
template <class T> std::vector<T> Impulse(int side, T value, T background = 0) {
    std::vector<T> image(side * side, background);
    image[3 * side + 3] = value;
    return image;
}

ConstImageView ByteView(const std::vector<BYTE>& bytes, uint32_t width, uint32_t height) {
    return ConstImageView::Make(SampleFormat::U8, width, height, width, bytes.data(), bytes.size());
}

// ---- ResampleImage

TEST(ZoomResampler, RefusesBadArgumentsAndLeavesTheTargetSizes) {
    const std::vector<BYTE> pixels(64, 7);
    struct Case {
        const char* name;
        int type;
        bool nullSource;
        int width, height, targetWidth, targetHeight;
        bool nullTarget;
    };
    const Case cases[] = {
        {"null source", 8, true, 8, 8, 4, 4, false},
        {"null target size", 8, false, 8, 8, 4, 4, true},
        {"zero width", 8, false, 0, 8, 4, 4, false},
        {"negative height", 8, false, 8, -8, 4, 4, false},
        {"zero target width", 8, false, 8, 8, 0, 4, false},
        {"negative target height", 8, false, 8, 8, 4, -1, false},
        {"negative target equal to nothing", 8, false, 8, 8, INT_MIN, INT_MIN, false},
        {"type 0", 0, false, 8, 8, 4, 4, false},
        {"type 17", 17, false, 4, 4, 8, 8, false},
        {"negative type", -3, false, 4, 4, 8, 8, false},
        // 7 x (2^31 - 1)^2 bytes does not fit in 64 bits.
        {"source size overflows", 7, false, INT_MAX, INT_MAX, 4, 4, false},
    };
    for (const Case& c : cases) {
        int tw = c.targetWidth;
        int th = c.targetHeight;
        const auto out = ResampleImage(c.type, c.nullSource ? nullptr : pixels.data(), c.width, c.height,
                                       c.nullTarget ? nullptr : &tw, c.nullTarget ? nullptr : &th, FALSE);
        EXPECT_EQ(out, nullptr) << c.name;
        EXPECT_EQ(tw, c.targetWidth) << c.name;
        EXPECT_EQ(th, c.targetHeight) << c.name;
    }
}

TEST(ZoomResampler, EqualSizeGivesAByteIdenticalCopy) {
    struct Case {
        int type;
        BOOL signedValues;
        int bytesPerPixel;
    };
    // Equal sizes are a plain copy of every byte, border included.
    for (const Case c :
         {Case{3, FALSE, 3}, Case{8, FALSE, 1}, Case{12, FALSE, 2}, Case{16, TRUE, 2}, Case{2, FALSE, 2}}) {
        std::vector<BYTE> source(3 * 2 * c.bytesPerPixel);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<BYTE>(200 + i);
        const Resampled r = Resample(c.type, source, 3, 2, 3, 2, c.signedValues);
        ASSERT_NE(r.buffer, nullptr) << c.type;
        EXPECT_NE(r.buffer.get(), source.data());
        EXPECT_EQ(std::vector<BYTE>(r.buffer.get(), r.buffer.get() + source.size()), source) << c.type;
        EXPECT_EQ(r.width, 3);
        EXPECT_EQ(r.height, 2);
    }
}

TEST(ZoomResampler, UpscaleByTwoOf8BitImpulse) {
    // 160 at (3, 3). Half-way columns take 9/16 of it (90); the -1/16 lobes (-10) and the row below and
    // above (9/16 of 90 = 50.625, 9/16 of 160 = 90) are truncated, then held at 0.
    const Resampled r = Resample(8, Impulse<BYTE>(8, 160), 8, 8, 16, 16);
    ASSERT_NE(r.buffer, nullptr);
    ASSERT_EQ(r.width, 16);
    ASSERT_EQ(r.height, 16);
    std::vector<BYTE> expected(16 * 16, 0);
    const BYTE rows[3][3] = {{50, 90, 50}, {90, 160, 90}, {50, 90, 50}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            expected[(5 + y) * 16 + 5 + x] = rows[y][x];
    EXPECT_EQ(std::vector<BYTE>(r.buffer.get(), r.buffer.get() + 256), expected);
}

TEST(ZoomResampler, UpscaleByFourOfSigned16BitImpulseKeepsTheNegativeLobes) {
    // 100 at (3, 3) of an 8 x 8 image, enlarged to 32 x 32: output (x, y) samples (x / 4, y / 4).
    const Resampled r = Resample(16, AsBytes(Impulse<int16_t>(8, 100)), 8, 8, 32, 32, TRUE);
    ASSERT_NE(r.buffer, nullptr);
    ASSERT_EQ(r.width, 32);
    ASSERT_EQ(r.height, 32);
    const std::vector<int16_t> out = Samples<int16_t>(r.buffer.get(), 32 * 32);

    // Row 12 is source row 3 itself: 100 x the weights, truncated. Rows 11 and 13 take 0.8671875 of row
    // 12's truncated values (86 gives 74.58, so 74; 100 x 0.8671875 x 0.8671875 without the row truncation
    // would give 75), row 14 9/16 of them, row 17 -0.0703125 of them.
    const std::vector<int16_t> zero(4, 0);
    auto row = [&](std::vector<int16_t> middle) {
        std::vector<int16_t> full = zero;
        full.insert(full.end(), middle.begin(), middle.end());
        full.insert(full.end(), 8, 0);
        return full;
    };
    const struct {
        int y;
        std::vector<int16_t> expected;
    } rows[] = {
        {12, row({0, -2, -6, -7, 0, 22, 56, 86, 100, 86, 56, 22, 0, -7, -6, -2, 0, 0, 0, 0})},
        {11, row({0, -1, -5, -6, 0, 19, 48, 74, 86, 74, 48, 19, 0, -6, -5, -1, 0, 0, 0, 0})},
        {13, row({0, -1, -5, -6, 0, 19, 48, 74, 86, 74, 48, 19, 0, -6, -5, -1, 0, 0, 0, 0})},
        {14, row({0, -1, -3, -3, 0, 12, 31, 48, 56, 48, 31, 12, 0, -3, -3, -1, 0, 0, 0, 0})},
        {17, row({0, 0, 0, 0, 0, -1, -3, -6, -7, -6, -3, -1, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const auto& expected : rows)
        EXPECT_EQ(std::vector<int16_t>(out.begin() + expected.y * 32, out.begin() + expected.y * 32 + 32),
                  expected.expected)
            << "row " << expected.y;
}

TEST(ZoomResampler, SixteenBitSamplesAtAnOddAddressGiveWhatAlignedOnesGive) {
    const std::vector<BYTE> aligned = AsBytes(Impulse<int16_t>(8, 100));
    std::vector<BYTE> shifted(aligned.size() + 1);
    std::memcpy(shifted.data() + 1, aligned.data(), aligned.size());
    int w1 = 32, h1 = 32, w2 = 32, h2 = 32;
    const auto a = ResampleImage(16, aligned.data(), 8, 8, &w1, &h1, TRUE);
    const auto b = ResampleImage(16, shifted.data() + 1, 8, 8, &w2, &h2, TRUE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(w2 * h2, 32 * 32);
    EXPECT_EQ(std::vector<BYTE>(a.get(), a.get() + 2 * 32 * 32),
              std::vector<BYTE>(b.get(), b.get() + 2 * 32 * 32));
}

TEST(ZoomResampler, DownscaleByTwoTakesTheSourcePixelsAtEvenCorners) {
    // 10 y + x: output (x, y) is source (2x, 2y), the border included.
    std::vector<BYTE> ramp(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ramp[y * 8 + x] = static_cast<BYTE>(10 * y + x);
    const Resampled r = Resample(8, ramp, 8, 8, 4, 4);
    ASSERT_NE(r.buffer, nullptr);
    ASSERT_EQ(r.width, 4);
    ASSERT_EQ(r.height, 4);
    const std::vector<BYTE> expected = {0, 2, 4, 6, 20, 22, 24, 26, 40, 42, 44, 46, 60, 62, 64, 66};
    EXPECT_EQ(std::vector<BYTE>(r.buffer.get(), r.buffer.get() + 16), expected);
}

TEST(ZoomResampler, ColourBytesAreInterpolatedApartAndHeldTo0To255) {
    // R: 160 at (3, 3); G: 50 everywhere; B: 250 at (3, 3) and (4, 3). Enlarged twice, output row 6 is
    // source row 3.
    std::vector<BYTE> rgb(8 * 8 * 3, 0);
    for (int i = 0; i < 64; ++i)
        rgb[i * 3 + 1] = 50;
    rgb[(3 * 8 + 3) * 3] = 160;
    rgb[(3 * 8 + 3) * 3 + 2] = 250;
    rgb[(3 * 8 + 4) * 3 + 2] = 250;
    const Resampled r = Resample(3, rgb, 8, 8, 16, 16);
    ASSERT_NE(r.buffer, nullptr);
    auto pixel = [&](int x, int y) {
        const BYTE* p = r.buffer.get() + (y * 16 + x) * 3;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(6, 6), (std::vector<int>{160, 50, 250}));
    EXPECT_EQ(pixel(5, 6), (std::vector<int>{90, 50, 125})); // B: 9/16 x 250 - 1/16 x 250
    EXPECT_EQ(pixel(7, 6), (std::vector<int>{90, 50, 255})); // B: 9/16 x 500 = 281, held at 255
    EXPECT_EQ(pixel(9, 6), (std::vector<int>{0, 50, 125}));  // R: -10 held at 0
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 50, 0}));    // border: the edge pixel
    EXPECT_EQ(pixel(12, 6), (std::vector<int>{0, 50, 0}));   // border: source pixel (6, 3)
}

TEST(ZoomResampler, TwoByteComponentsStayBytesAfterA16BitCall) {
    // The sample kind and range belong to each call: a 16-bit call first must not make the next call's
    // two-byte pixels 16-bit samples.
    ASSERT_NE(Resample(16, AsBytes(Impulse<int16_t>(8, 100)), 8, 8, 16, 16, TRUE).buffer, nullptr);
    std::vector<BYTE> pairs(8 * 8 * 2, 50);
    for (int i = 0; i < 64; ++i)
        pairs[i * 2] = i == 3 * 8 + 3 ? 160 : 0;
    const Resampled r = Resample(2, pairs, 8, 8, 16, 16, TRUE);
    ASSERT_NE(r.buffer, nullptr);
    const BYTE* p = r.buffer.get() + (6 * 16 + 7) * 2;
    EXPECT_EQ(p[0], 90);
    EXPECT_EQ(p[1], 50);
    p = r.buffer.get() + (6 * 16 + 9) * 2;
    EXPECT_EQ(p[0], 0); // -10 held at 0, as a byte
    EXPECT_EQ(p[1], 50);
}

TEST(ZoomResampler, DeepSamplesStayWithinMaxPixelValueOfTheirBits) {
    // Checkerboards of 2 x 2 blocks at the extremes of the stored type overshoot at every block edge.
    struct Case {
        int type;
        BOOL signedValues;
        int side, target;
        int low, high;        // source values
        int minimum, maximum; // expected range, both reached
    };
    const Case cases[] = {
        {12, FALSE, 512, 700, 0, 4095, 0, 4093},
        {16, FALSE, 64, 100, 0, 65535, 0, 65533},
        {16, TRUE, 64, 100, -32768, 32767, -32765, 32765},
        {12, TRUE, 64, 100, -2048, 2047, -2045, 2045},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> source(c.side * c.side);
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                source[y * c.side + x] = static_cast<uint16_t>(((x / 2 + y / 2) % 2) ? c.high : c.low);
        const Resampled r =
            Resample(c.type, AsBytes(source), c.side, c.side, c.target, c.target, c.signedValues);
        ASSERT_NE(r.buffer, nullptr) << c.type;
        ASSERT_EQ(r.width, c.target);
        ASSERT_EQ(r.height, c.target);
        const size_t count = size_t(c.target) * c.target;
        int lowest = INT_MAX;
        int highest = INT_MIN;
        if (c.signedValues) {
            for (int16_t v : Samples<int16_t>(r.buffer.get(), count))
                lowest = std::min<int>(lowest, v), highest = std::max<int>(highest, v);
        } else {
            for (uint16_t v : Samples<uint16_t>(r.buffer.get(), count))
                lowest = std::min<int>(lowest, v), highest = std::max<int>(highest, v);
        }
        EXPECT_EQ(lowest, c.minimum) << c.type << (c.signedValues ? " signed" : "");
        EXPECT_EQ(highest, c.maximum) << c.type << (c.signedValues ? " signed" : "");
    }
}

TEST(ZoomResampler, BorderRepeatsTheEdge) {
    // Ramps of 8 x 8 doubled: beyond the edge the source repeats its edge pixel, so at the first pixel the
    // neighbourhood is (v0, v0, v1, v2) and at the last (v5, v6, v7, v7). For v = 100 + 20 x, output
    // column 1 is (-100 + 9 x 100 + 9 x 120 - 140) / 16 = 108.75, column 13 (-200 + 9 x 220 + 9 x 240 -
    // 240) / 16 = 231.25, both truncated; columns 14 and 15 sample the last pixel. Inside, the kernel keeps
    // a ramp exact.
    const std::vector<int> along = {100, 108, 120, 130, 140, 150, 160, 170,
                                    180, 190, 200, 210, 220, 231, 240, 240};
    // 255 - v: (-155 + 9 x 155 + 9 x 135 - 115) / 16 = 146.25, (-55 + 9 x 35 + 9 x 15 - 15) / 16 = 23.75.
    const std::vector<int> falling = {155, 146, 135, 125, 115, 105, 95, 85, 75, 65, 55, 45, 35, 23, 15, 15};
    // 1000 + 200 x: 17400 / 16 = 1087.5 and 37000 / 16 = 2312.5.
    const std::vector<int> deep = {1000, 1087, 1200, 1300, 1400, 1500, 1600, 1700,
                                   1800, 1900, 2000, 2100, 2200, 2312, 2400, 2400};
    struct Case {
        const char* name;
        int type;
        bool vertical;                            // the ramp runs down the rows, else along them
        std::vector<std::vector<int>> components; // each component's expected profile
    };
    const Case cases[] = {
        {"8-bit, along the rows", 8, false, {along}},
        {"8-bit, down the columns", 8, true, {along}},
        {"colour", 3, false, {along, falling, std::vector<int>(16, 50)}},
        {"12-bit", 12, true, {deep}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int components = c.type == 3 ? 3 : 1;
        const int size = c.type > 8 ? 2 : 1;
        std::vector<BYTE> source(64 * components * size);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int v = 100 + 20 * (c.vertical ? y : x);
                const int values[3] = {c.type > 8 ? 10 * v : v, 255 - v, 50};
                for (int k = 0; k < components; ++k)
                    std::memcpy(&source[((y * 8 + x) * components + k) * size], &values[k], size);
            }
        const Resampled r = Resample(c.type, source, 8, 8, 16, 16);
        ASSERT_NE(r.buffer, nullptr);
        ASSERT_EQ(r.width, 16);
        ASSERT_EQ(r.height, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                for (int k = 0; k < components; ++k) {
                    int value = 0;
                    std::memcpy(&value, &r.buffer[((y * 16 + x) * components + k) * size], size);
                    ASSERT_EQ(value, c.components[k][c.vertical ? y : x])
                        << x << "," << y << " component " << k;
                }
    }

    // A flat picture stays flat to its edges, enlarged or reduced, whatever its size: a target of 1 x 1
    // samples the corner pixel, and a source under 4 pixels high is all border.
    const struct {
        int width, height, targetWidth, targetHeight;
    } flat[] = {{8, 8, 16, 16}, {64, 64, 1, 1}, {64, 64, 21, 13}, {10, 3, 20, 6}, {1, 1, 5, 3}};
    for (const auto& f : flat) {
        const std::vector<BYTE> source(static_cast<std::size_t>(f.width) * f.height, 200);
        const Resampled r = Resample(8, source, f.width, f.height, f.targetWidth, f.targetHeight);
        ASSERT_NE(r.buffer, nullptr);
        const BYTE* begin = r.buffer.get();
        const BYTE* end = begin + r.width * r.height;
        EXPECT_EQ(std::count(begin, end, BYTE{200}), r.width * r.height)
            << f.width << "x" << f.height << " to " << f.targetWidth << "x" << f.targetHeight;
    }
}

TEST(ZoomResampler, WritesBackTheSizeOnePixelWiderWhenTheScaleRoundsUp) {
    // 29 / 7 x 7 is 29.000000000000004 in doubles: the last corner lands past 29.
    const Resampled r = Resample(8, std::vector<BYTE>(7 * 8, 200), 7, 8, 29, 8);
    ASSERT_NE(r.buffer, nullptr);
    EXPECT_EQ(r.width, 30);
    EXPECT_EQ(r.height, 8);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(r.buffer[y * 30 + 29], 200) << y; // the extra column repeats the edge
}

// ---- ResampleWithMatrix

TEST(ResampleWithMatrix, PlacesEachPixelOfTheBoxAndLeavesTheRestWhite) {
    const std::vector<BYTE> flat(64, 200);
    struct Case {
        const char* name;
        TransformMatrix matrix;
        int width, height;
        int firstX, firstY; // the box starts here (left of and above it: 255); in it the flat source, 200
    };
    const Case cases[] = {
        {"moved right and down", {{1, 0, 2, 0, 1, 1, 0, 0, 1}}, 10, 9, 2, 1},
        {"moved left and up", {{1, 0, -3, 0, 1, -2, 0, 0, 1}}, 5, 6, 0, 0},
        {"not finite: the source's own size", {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}}, 8, 8, 0, 0},
        {"singular: one pixel", {{0, 0, 0, 0, 0, 0, 0, 0, 1}}, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        int width = -1;
        int height = -1;
        const auto out = ResampleWithMatrix(ByteView(flat, 8, 8), SampleRange{}, c.matrix, width, height);
        ASSERT_NE(out, nullptr) << c.name;
        ASSERT_EQ(width, c.width) << c.name;
        ASSERT_EQ(height, c.height) << c.name;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int expected = (x < c.firstX || y < c.firstY) ? 255 : 200;
                EXPECT_EQ(out[y * width + x], expected) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(ResampleWithMatrix, RefusesBadViewsRangesAndBoxes) {
    const std::vector<BYTE> flat(64, 200);
    const std::vector<int16_t> deep(64, 200);
    const ConstImageView signedView =
        ConstImageView::Make(SampleFormat::S16, 8, 8, 8, reinterpret_cast<const BYTE*>(deep.data()), 128);
    TransformMatrix far;
    MatrixTranslate(far, -20, 0);
    TransformMatrix huge;
    MatrixScale(huge, 1e10, 1);
    struct Case {
        const char* name;
        ConstImageView view;
        SampleRange range;
        TransformMatrix matrix;
    };
    const Case cases[] = {
        {"invalid view", ConstImageView{}, SampleRange{}, TransformMatrix{}},
        {"bytes below 0", ByteView(flat, 8, 8), SampleRange{-1, 255}, TransformMatrix{}},
        {"bytes above 255", ByteView(flat, 8, 8), SampleRange{0, 256}, TransformMatrix{}},
        {"minimum above maximum", ByteView(flat, 8, 8), SampleRange{10, 9}, TransformMatrix{}},
        {"signed above 32767", signedView, SampleRange{-32768, 32768}, TransformMatrix{}},
        {"box left of the origin", ByteView(flat, 8, 8), SampleRange{}, far},
        {"side above 2^31 - 1", ByteView(flat, 8, 8), SampleRange{}, huge},
    };
    for (const Case& c : cases) {
        int width = -1;
        int height = -1;
        EXPECT_EQ(ResampleWithMatrix(c.view, c.range, c.matrix, width, height), nullptr) << c.name;
        EXPECT_EQ(width, -1) << c.name;
        EXPECT_EQ(height, -1) << c.name;
    }
}

// Every matrix that scales and moves along each axis apart takes the row-by-row path; each of its pixels
// must be what the pixel-by-pixel rule gives at the same place: random pictures of every sample kind and
// range, scales up and down, mirrored, moved past the origin, and widths that leave the vector loop a tail.
// Both sets of loops, the AVX2 ones (where the processor has them) and the baseline ones, give exactly the
// pixel-by-pixel rule.
TEST(ResampleWithMatrix, AxisAlignedMatricesGiveExactlyThePixelByPixelRule) {
    struct Case {
        SampleFormat format;
        uint32_t components;
        SampleRange range;
        uint32_t width, height;
        double scaleX, scaleY, moveX, moveY;
    };
    const Case cases[] = {
        {SampleFormat::U8, 1, {0, 255}, 37, 29, 2.37, 1.91, 0, 0},
        {SampleFormat::U8, 1, {0, 255}, 64, 48, 0.5, 0.5, 0, 0},
        {SampleFormat::U8, 1, {10, 200}, 40, 40, 3, 0.31, 5.5, -7.25},
        {SampleFormat::U8, 3, {0, 255}, 23, 19, 1.7, 2.2, 0, 0},
        {SampleFormat::U8, 7, {0, 255}, 9, 11, 2.5, 1.3, 0, 0},
        {SampleFormat::U8, 4, {0, 255}, 21, 17, 2, 2, 0, 0},
        {SampleFormat::U8, 4, {0, 255}, 26, 31, 0.45, 1.7, 2, -3},
        {SampleFormat::U8, 1, {0, 255}, 50, 30, -1.5, 1.2, 90, 0}, // mirrored: columns run backwards
        {SampleFormat::U8, 1, {0, 255}, 30, 50, 1.2, -1.5, 0, 90}, // rows run backwards
        {SampleFormat::U16, 1, {0, 65533}, 41, 33, 1.9, 2.6, 0, 0},
        {SampleFormat::U16, 1, {0, 4093}, 33, 41, 0.7, 0.45, 3, 2},
        {SampleFormat::S16, 1, {-32765, 32765}, 35, 27, 2.2, 3.1, 0, 0},
        {SampleFormat::S16, 1, {-2045, 2045}, 27, 35, 0.6, 1.4, -4, 6},
    };
    std::mt19937 rng(5);
    for (const bool baseline : {false, true})
        for (const Case& c : cases) {
            wingdi::UseBaselineKernelsOnly(baseline);
            const uint32_t pixelSize = c.components * (c.format == SampleFormat::U8 ? 1 : 2);
            std::vector<uint16_t> storage((size_t(c.width) * c.height * pixelSize + 1) / 2);
            auto* bytes = reinterpret_cast<BYTE*>(storage.data());
            std::uniform_int_distribution<int> byte(0, 255);
            for (size_t i = 0; i < size_t(c.width) * c.height * pixelSize; ++i)
                bytes[i] = static_cast<BYTE>(byte(rng)); // 16-bit samples anywhere in their type
            const ConstImageView view = ConstImageView::Make(
                c.format, c.width, c.height, c.width * c.components, bytes, storage.size() * 2, c.components);
            ASSERT_TRUE(view.IsValid());
            TransformMatrix matrix;
            MatrixScale(matrix, c.scaleX, c.scaleY);
            MatrixTranslate(matrix, c.moveX, c.moveY);
            int width = 0, height = 0;
            const auto out = ResampleWithMatrix(view, c.range, matrix, width, height);
            ASSERT_NE(out, nullptr);
            TransformMatrix inverse = matrix;
            ASSERT_TRUE(MatrixInvert(inverse));
            // The box as ResampleWithMatrix documents it: pixels left of or above the origin stay white.
            double cornerX[4], cornerY[4];
            const double xs[4] = {0, double(c.width), 0, double(c.width)};
            const double ys[4] = {0, 0, double(c.height), double(c.height)};
            for (int i = 0; i < 4; ++i)
                MatrixApply(matrix, xs[i], ys[i], cornerX[i], cornerY[i]);
            const int firstX = std::max(0, int(std::floor(*std::min_element(cornerX, cornerX + 4))));
            const int firstY = std::max(0, int(std::floor(*std::min_element(cornerY, cornerY + 4))));
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    BYTE expected[kMaxSamplesPerPixel * 2];
                    std::memset(expected, 255, sizeof expected);
                    if (x >= firstX && y >= firstY) {
                        double sx = 0, sy = 0;
                        MatrixApply(inverse, x, y, sx, sy);
                        SampleBicubic(view, c.range, sx, sy, expected);
                    }
                    if (std::memcmp(out.get() + (size_t(y) * width + x) * pixelSize, expected, pixelSize) !=
                            0 &&
                        ++mismatches <= 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") of the " << c.width << " x "
                                      << c.height << " case scaled " << c.scaleX << " x " << c.scaleY
                                      << (baseline ? ", baseline loops" : "");
                }
            EXPECT_EQ(mismatches, 0);
        }
    wingdi::UseBaselineKernelsOnly(false);
}

TEST(ResampleWithMatrix, RowsAreReadAtTheViewsStride) {
    const std::vector<BYTE> packed = Impulse<BYTE>(8, 160);
    std::vector<BYTE> padded(11 * 8, 0xAB); // 3 bytes of padding after each row
    for (int y = 0; y < 8; ++y)
        std::memcpy(&padded[y * 11], &packed[y * 8], 8);
    const TransformMatrix matrix = MakeScaleMatrix(0, 0, 8, 8, 0, 0, 16, 16);
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const auto a = ResampleWithMatrix(ByteView(packed, 8, 8), SampleRange{}, matrix, w1, h1);
    const auto b =
        ResampleWithMatrix(ConstImageView::Make(SampleFormat::U8, 8, 8, 11, padded.data(), padded.size()),
                           SampleRange{}, matrix, w2, h2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(w1 * h1, 256);
    ASSERT_EQ(w2 * h2, 256);
    EXPECT_EQ(std::vector<BYTE>(a.get(), a.get() + 256), std::vector<BYTE>(b.get(), b.get() + 256));
}

// ---- Matrix operations

TEST(TransformMatrix, ScaleMatrixMapsTheSourceRectangleOntoTheTarget) {
    struct Case {
        double sx, sy, sw, sh, tx, ty, tw, th;
        double x, y, X, Y;
    };
    const Case cases[] = {
        {10, 20, 100, 50, 1, 2, 50, 200, 10, 20, 1, 2},     // origin to origin
        {10, 20, 100, 50, 1, 2, 50, 200, 110, 70, 51, 202}, // far corner to far corner
        {0, 0, 0, -5, 3, 4, 7, 9, 1, 1, 4, 5},              // no source size: factor 1
    };
    for (const Case& c : cases) {
        double X = 0;
        double Y = 0;
        MatrixApply(MakeScaleMatrix(c.sx, c.sy, c.sw, c.sh, c.tx, c.ty, c.tw, c.th), c.x, c.y, X, Y);
        EXPECT_DOUBLE_EQ(X, c.X);
        EXPECT_DOUBLE_EQ(Y, c.Y);
    }
}

TEST(TransformMatrix, InvertUndoesAProjectiveMatrix) {
    const TransformMatrix forward{{2, 1, 3, 0.5, 4, -1, 0.01, 0.02, 1}};
    TransformMatrix inverse = forward;
    ASSERT_TRUE(MatrixInvert(inverse));
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, std::pair{7.5, -3.0}, std::pair{100.0, 40.0}}) {
        double X = 0, Y = 0, bx = 0, by = 0;
        MatrixApply(forward, x, y, X, Y);
        MatrixApply(inverse, X, Y, bx, by);
        EXPECT_NEAR(bx, x, 1e-9);
        EXPECT_NEAR(by, y, 1e-9);
    }
    EXPECT_DOUBLE_EQ(MatrixDeterminant(TransformMatrix{{2, 0, 0, 0, 3, 0, 0, 0, 4}}), 24);
    EXPECT_DOUBLE_EQ(MatrixDeterminant(TransformMatrix{{0, 1, 0, 1, 0, 0, 0, 0, 1}}), -1);
}

TEST(TransformMatrix, SingularMatrixStaysAsItIs) {
    const TransformMatrix singular{{1, 2, 3, 2, 4, 6, 0, 0, 1}};
    TransformMatrix m = singular;
    EXPECT_FALSE(MatrixInvert(m));
    EXPECT_TRUE(std::equal(m.m, m.m + 9, singular.m));
}

TEST(TransformMatrix, ApplyTakesAZeroWAsOne) {
    const TransformMatrix m{{1, 0, 5, 0, 1, 6, 1, 0, 0}}; // w = x
    double X = 0, Y = 0;
    MatrixApply(m, 0, 3, X, Y);
    EXPECT_DOUBLE_EQ(X, 5);
    EXPECT_DOUBLE_EQ(Y, 9);
    MatrixApply(m, 2, 3, X, Y);
    EXPECT_DOUBLE_EQ(X, 3.5);
    EXPECT_DOUBLE_EQ(Y, 4.5);
}

} // namespace
