// Density statistics over synthetic frames whose expected values follow from the geometry. The stored
// frame's first row is the bottom row of the image; the fixture writes image row y into block row
// rows - 1 - y, so the statistics must map the rows back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/DensityCalculator.h"
#include "pixels/PixelState.h"
#include "platform/gdi/regions.h"

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 48;

// A dataset whose stored frames hold value(x, y, frame) at image column x and row y (y down).
struct Frames {
    DcmData data;
    Frames(int columns, int rows, const std::function<int(int, int)>& value, int frames = 1,
           const std::function<int(int, int)>& later = nullptr) {
        data.m_columns = static_cast<WORD>(columns);
        data.m_rows = static_cast<WORD>(rows);
        PixelsOf(data).StoredFrames().SetBlockSize(int64_t{2} * columns * rows);
        for (int f = 0; f < frames; ++f) {
            std::vector<int16_t> block(static_cast<std::size_t>(columns) * rows);
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < columns; ++x)
                    block[static_cast<std::size_t>(rows - 1 - y) * columns + x] =
                        static_cast<int16_t>(f == 0 || !later ? value(x, y) : later(x, y));
            PixelsOf(data).StoredFrames().CopyBlocks(block.data(), block.size() * 2, f);
        }
    }
};

struct Stats {
    int result = -1;
    double mean = -1;
    BYTE status = 0;
    double maximum = -1, minimum = -1;
};

Stats Rectangle(const Frames& f, int l, int t, int r, int b, int columns = kColumns, int rows = kRows) {
    Stats s;
    s.result = DensityCalculator::RectangleDensity(&f.data, l, t, r, b, columns, rows, s.mean, s.status,
                                                   s.maximum, s.minimum);
    return s;
}
Stats Ellipse(const Frames& f, int l, int t, int r, int b) {
    Stats s;
    s.result = DensityCalculator::EllipseDensity(&f.data, l, t, r, b, kColumns, kRows, s.mean, s.status,
                                                 s.maximum, s.minimum);
    return s;
}
Stats Polygon(const Frames& f, const std::vector<POINT>& points, BOOL values = TRUE) {
    Stats s;
    s.result =
        DensityCalculator::PolygonDensity(values, &f.data, points.data(), static_cast<int>(points.size()),
                                          kColumns, kRows, s.mean, s.status, s.maximum, s.minimum);
    return s;
}

void ExpectStats(const Stats& s, double mean, BYTE status, double minimum, double maximum) {
    EXPECT_DOUBLE_EQ(s.mean, mean);
    EXPECT_EQ(s.status, status);
    EXPECT_EQ(s.minimum, minimum);
    EXPECT_EQ(s.maximum, maximum);
}

const auto kColumnRamp = [](int x, int) { return x; };
const auto kRowRamp = [](int, int y) { return 1000 + y; };

TEST(RectangleDensity, ReadsTheImageRowsOfTheRectangle) {
    const Frames rows(kColumns, kRows, kRowRamp), columns(kColumns, kRows, kColumnRamp);
    // Columns 10 and 11 of image rows 10, 11 and 12: 6 samples.
    ExpectStats(Rectangle(rows, 10, 10, 12, 13), 1011, 2, 1010, 1012);
    ExpectStats(Rectangle(columns, 10, 10, 12, 13), 10.5, 2, 10, 11);
    // Inverted: the same rectangle.
    ExpectStats(Rectangle(rows, 12, 13, 10, 10), 1011, 2, 1010, 1012);
    // The whole image.
    ExpectStats(Rectangle(rows, 0, 0, kColumns, kRows), 1000 + (kRows - 1) / 2.0, 2, 1000, 1000 + kRows - 1);
}

TEST(RectangleDensity, ClippedToTheImage) {
    const Frames rows(kColumns, kRows, kRowRamp), columns(kColumns, kRows, kColumnRamp);
    // Over the top-left corner: columns 0-4 of rows 0-3.
    ExpectStats(Rectangle(columns, -10, -5, 5, 4), 2, 2, 0, 4);
    ExpectStats(Rectangle(rows, -10, -5, 5, 4), 1001.5, 2, 1000, 1003);
    // Over the bottom-right corner: columns 60-63 of rows 45-47.
    ExpectStats(Rectangle(columns, 60, 45, 100, 100), 61.5, 2, 60, 63);
    ExpectStats(Rectangle(rows, 60, 45, 100, 100), 1046, 2, 1045, 1047);
    struct Outside {
        const char* side;
        int l, t, r, b;
    } const outside[] = {{"left", -30, 10, -20, 20},   {"right", 100, 10, 110, 20},
                         {"above", 10, -100, 20, -50}, {"below", 10, 60, 20, 70},
                         {"right edge", 64, 0, 70, 5}, {"bottom edge", 0, 48, 5, 50},
                         {"no width", 10, 10, 10, 20}};
    for (const Outside& o : outside) {
        SCOPED_TRACE(o.side);
        const Stats s = Rectangle(columns, o.l, o.t, o.r, o.b);
        EXPECT_EQ(s.result, 1);
        ExpectStats(s, 0, 255, 0, 0);
    }
}

TEST(RectangleDensity, WideSumsAndSignedSamples) {
    const Frames full(1000, 1000, [](int, int) { return 32767; });
    ExpectStats(Rectangle(full, 0, 0, 1000, 1000, 1000, 1000), 32767, 2, 32767, 32767);
    // Stored samples above 32767 read as negative numbers.
    const Frames negative(kColumns, kRows, [](int x, int) { return x < 32 ? 65531 : 7; });
    ExpectStats(Rectangle(negative, 30, 0, 34, 1), 1, 2, -5, 7);
}

TEST(RectangleDensity, LaterFramesUseTheFirst) {
    const Frames f(kColumns, kRows, kColumnRamp, 5, [](int, int) { return -1; });
    ExpectStats(Rectangle(f, 10, 10, 12, 13), 10.5, 2, 10, 11);
}

TEST(Density, WithoutDatasetOrFrame) {
    Stats s;
    s.maximum = s.minimum = 9;
    EXPECT_EQ(DensityCalculator::RectangleDensity(nullptr, 0, 0, 5, 5, 10, 10, s.mean, s.status, s.maximum,
                                                  s.minimum),
              0);
    EXPECT_EQ(s.mean, -1) << "untouched";
    EXPECT_EQ(s.maximum, 0);
    const POINT square[] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    EXPECT_EQ(DensityCalculator::PolygonDensity(TRUE, nullptr, square, 4, 10, 10, s.mean, s.status, s.maximum,
                                                s.minimum),
              0);

    // A dataset whose frame is smaller than the size asked for reads nothing.
    const Frames small(8, 8, kColumnRamp);
    ExpectStats(Rectangle(small, 0, 0, 5, 5, 100, 100), 0, 255, 0, 0);
    DcmData empty;
    EXPECT_EQ(
        DensityCalculator::EllipseDensity(&empty, 0, 0, 5, 5, 10, 10, s.mean, s.status, s.maximum, s.minimum),
        1);
    ExpectStats(s, 0, 255, 0, 0);
    // Counting the pixels of an outline needs no frame.
    EXPECT_EQ(DensityCalculator::PolygonDensity(FALSE, &empty, square, 4, 10, 10, s.mean, s.status, s.maximum,
                                                s.minimum),
              25);
}

TEST(EllipseDensity, DiscOfKnownValue) {
    // A disc of 100 of radius 12 about (32, 24) on a background of 5.
    const Frames disc(kColumns, kRows, [](int x, int y) {
        const double dx = x + 0.5 - 32, dy = y + 0.5 - 24;
        return dx * dx + dy * dy < 144 ? 100 : 5;
    });
    ExpectStats(Ellipse(disc, 27, 19, 37, 29), 100, 3, 100, 100);
    // The circle inscribed in the disc's box: every pixel centre inside radius 12 is 100.
    ExpectStats(Ellipse(disc, 20, 12, 44, 36), 100, 3, 100, 100);
    // The box itself reaches the background in its corners.
    const Stats box = Rectangle(disc, 20, 12, 44, 36);
    EXPECT_EQ(box.minimum, 5);
    EXPECT_LT(box.mean, 100);
}

TEST(EllipseDensity, CircleCutByTheImageCorner) {
    // The circle of radius 5 about the image's top-left corner: its quarter inside the image holds the pixel
    // centres (x + 0.5, y + 0.5) within 5 of the corner, in columns 0-4: 5, 5, 4, 4 and 2 pixels (20).
    // On the column ramp their sum is 0*5 + 1*5 + 2*4 + 3*4 + 4*2 = 33.
    const Frames columns(kColumns, kRows, kColumnRamp);
    ExpectStats(Ellipse(columns, -5, -5, 5, 5), 33.0 / 20, 3, 0, 4);
    // Wholly outside, and without area.
    ExpectStats(Ellipse(columns, -20, -20, -5, -5), 0, 255, 0, 0);
    ExpectStats(Ellipse(columns, 10, 10, 10, 30), 0, 255, 0, 0);
}

TEST(PolygonDensity, CountsAndValues) {
    const Frames columns(kColumns, kRows, kColumnRamp);
    // A square of 10 x 10 pixels.
    Stats s = Polygon(columns, {{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    EXPECT_EQ(s.result, 100);
    ExpectStats(s, 14.5, 3, 10, 19);
    // A right triangle: pixel centres with x + y + 1 < 10, the hypotenuse being a right edge: 45 pixels.
    s = Polygon(columns, {{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(s.result, 45);
    // Crossing the top-left corner: the pixels of the image with x + y <= 18, 190 of them, whose columns sum
    // to 19 * 171 - 2109 = 1140.
    s = Polygon(columns, {{-10, -10}, {30, -10}, {-10, 30}});
    EXPECT_EQ(s.result, 190);
    ExpectStats(s, 6, 3, 0, 18);
    // Counting only.
    s = Polygon(columns, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, FALSE);
    EXPECT_EQ(s.result, 100);
    ExpectStats(s, 0, 3, 0, 0);
    // Outside, and degenerate.
    s = Polygon(columns, {{100, 100}, {120, 100}, {120, 120}});
    EXPECT_EQ(s.result, 0);
    ExpectStats(s, 0, 255, 0, 0);
    EXPECT_EQ(Polygon(columns, {{5, 5}}).result, 0);
    EXPECT_EQ(Polygon(columns, {{5, 5}, {20, 5}}).result, 0);
}

TEST(PolygonDensity, WindingCountsOverlapsOnce) {
    const Frames columns(kColumns, kRows, kColumnRamp);
    // The same square traced twice, and a square with a loop of its own inside turning the same way.
    EXPECT_EQ(
        Polygon(columns, {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {20, 10}, {20, 20}, {10, 20}})
            .result,
        100);
}

// The rows of the frame in which the reference region (the drawing layer's own rasteriser, queried pixel
// by pixel) holds each pixel: 1 where it does, numbered in scan order from 1 so a missing pixel shows.
struct Reference {
    std::vector<int> inside; // block row major
    int count = 0;
    explicit Reference(HRGN region) {
        inside.assign(static_cast<std::size_t>(kColumns) * kRows, 0);
        for (int r = 0; r < kRows; ++r)
            for (int x = 0; x < kColumns; ++x)
                if (PtInRegion(region, x, r))
                    inside[static_cast<std::size_t>(r) * kColumns + x] = ++count;
        DeleteObject(region);
    }
    Frames Frame() const {
        return Frames(kColumns, kRows, [this](int x, int y) {
            return inside[static_cast<std::size_t>(kRows - 1 - y) * kColumns + x];
        });
    }
};

TEST(Density, RegionsAgreeWithTheDrawingLayersRasteriser) {
    struct EllipseCase {
        int l, t, r, b;
    } const ellipses[] = {{3, 4, 40, 17}, {-7, 30, 21, 61}, {50, -3, 71, 8}, {10, 10, 11, 13}};
    for (const EllipseCase& e : ellipses) {
        SCOPED_TRACE(testing::Message() << "ellipse " << e.l << "," << e.t << "," << e.r << "," << e.b);
        const Reference ref(CreateEllipticRgn(e.l, kRows - e.b, e.r, kRows - e.t));
        ASSERT_GT(ref.count, 0);
        const Stats s = Ellipse(ref.Frame(), e.l, e.t, e.r, e.b);
        // Every pixel counted lies in the reference (minimum 1) and all of them are there.
        ExpectStats(s, (ref.count + 1) / 2.0, 3, 1, ref.count);
    }
    const std::vector<std::vector<POINT>> polygons = {
        {{3, 5}, {40, 9}, {22, 33}},
        {{10, 2}, {50, 40}, {50, 2}, {10, 40}},                   // a bow tie
        {{5, 5}, {60, 5}, {60, 40}, {5, 40}, {30, 20}, {45, 30}}, // folded over itself
        {{-20, 10}, {30, 60}, {70, -5}},
    };
    for (const auto& polygon : polygons) {
        std::vector<POINT> mapped;
        for (POINT p : polygon)
            mapped.push_back(POINT{p.x, kRows - p.y});
        const Reference ref(CreatePolygonRgn(mapped.data(), static_cast<int>(mapped.size()), WINDING));
        const Stats s = Polygon(ref.Frame(), polygon);
        EXPECT_EQ(s.result, ref.count);
        ExpectStats(s, (ref.count + 1) / 2.0, 3, 1, ref.count);
    }
}

} // namespace
