// Objects read from a stored annotation file may hold any coordinates. Every geometric operation must stay
// defined for them (the sanitizer build checks the arithmetic) and give sane answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DensityCalculator.h"
#include "pixels/PixelState.h"

namespace {

// The test of all operations loops over this list, so a kind left out of it goes untested there.
const int kAllKinds[] = {
    KindLine,          KindRectangle,  KindEllipse,       KindAngle,           KindText,        KindArrow,
    KindFreehand,      KindSelectRect, KindVerticalRuler, KindHorizontalRuler, KindLocalZoom,   KindCobbAngle,
    KindParallelLines, KindGonometry,  KindCoxometry,     KindContour,         KindStitchPoints};

// Fills the constructor points, the rectangle, the point list and both construction arrays
// whatever the kind, so an operation meets limit values in whichever of them it reads. The
// rectangle is inverted whenever high exceeds low.
std::unique_ptr<CDrawObj> Extreme(int kind, int low, int high) {
    auto o = std::make_unique<CDrawObj>(low, low, high, high, low, high, high, low);
    o->m_nKind = static_cast<DrawObjKind>(kind);
    o->m_rect = CDoubleRect(high, high, low, low);
    o->m_rcText = CRect(0, 0, 50, 20);
    for (CPoint p : {CPoint(low, low), CPoint(high, low), CPoint(high, high), CPoint(low, high)})
        o->AddPoint(p, nullptr);
    for (CPoint& p : o->m_ptGono)
        p = CPoint(high, low);
    for (CPoint& p : o->m_ptCoxo)
        p = CPoint(low, high);
    // Set last, so nothing above can alter it. The two kinds with fixed arrays get 11 and 10
    // points; 4 matches the points added to the list.
    o->m_nPoints = kind == KindGonometry ? 11 : kind == KindCoxometry ? 10 : 4;
    return o;
}

TEST(ExtremeGeometry, EveryOperationStaysDefined) {
    // The zooms strain both directions. Dividing a view distance by 0.001 or 1e-30 gives values
    // far beyond int, and multiplying INT_MAX by 64 does the same. The last range also shrinks the
    // shape to a single point.
    const struct {
        int low, high;
        float zoom;
    } ranges[] = {{INT_MIN, INT_MAX, 1}, {INT_MIN, INT_MAX, 0.001f}, {-5, INT_MAX, 64}, {0, 0, 1e-30f}};
    CDrawManager layer;
    for (const auto& r : ranges) {
        for (int kind : kAllKinds) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " over " << r.low << ".." << r.high);
            auto o = Extreme(kind, r.low, r.high);
            o->m_fZoom = r.zoom;
            // With the offset at both limits, adding it to a scaled coordinate in plain int could
            // overflow.
            o->m_ptOffset = CPoint(INT_MAX, INT_MIN);
            // Most results are dropped, because running the arithmetic is the test. The object
            // isn't rebuilt between calls, so later operations work on whatever the earlier moves
            // left.
            o->HitTest(0, 0);
            o->HitTest(INT_MAX, INT_MIN);
            CRect bounds;
            // A side over the full range is 2^32 - 1 long, and its square of about 1.8e19 exceeds
            // the 9.2e18 an int64_t holds. A wrapped product would come out negative here.
            EXPECT_GE(o->GetSortKey(&bounds), 0);
            o->GetImageBounds(bounds);
            o->GetViewBounds(bounds);
            o->HitTestHandle(INT_MIN, INT_MAX);
            // Handle numbers start at 1, so 0 and the numbers past a kind's last handle are tried
            // as well.
            for (int h = 0; h <= 13; ++h)
                o->MoveHandle(h, INT_MAX, INT_MIN, &layer, 1);
            o->MoveBy(INT_MIN, INT_MAX, &layer);
            o->FlipHorizontal(INT_MAX, INT_MAX);
            o->FlipVertical(0, 0);
            o->RotateLeft(INT_MAX, INT_MIN);
            o->RotateRight(INT_MIN, INT_MAX);
            int radius, x, y;
            o->GetCircle(radius, x, y);
            o->IsCircle();
        }
    }
}

TEST(ExtremeGeometry, StatisticsOfShapesFarOutside) {
    DcmData data;
    data.m_columns = 16;
    data.m_rows = 16;
    PixelsOf(data).StoredFrames().SetBlockSize(2 * 16 * 16);
    std::vector<int16_t> block(256, 3);
    PixelsOf(data).StoredFrames().CopyBlocks(block.data(), 512, 0);
    double mean = 0, maximum = 0, minimum = 0;
    BYTE status = 0;
    // Every sample is 3, so the mean stays 3 only if positions outside the image are left out and
    // not counted as zeros.
    EXPECT_EQ(DensityCalculator::RectangleDensity(&data, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 16, 16, mean,
                                                  status, maximum, minimum),
              1);
    EXPECT_EQ(mean, 3);
    EXPECT_EQ(DensityCalculator::EllipseDensity(&data, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 16, 16, mean,
                                                status, maximum, minimum),
              1);
    EXPECT_EQ(status, DensityCalculator::kRegionComputed) << "the image lies inside the huge ellipse";
    EXPECT_EQ(mean, 3);
    const POINT far[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    // The polygon function returns the number of pixels counted, here 16 * 16 = 256, where the
    // other two return 1. A negative width must count nothing.
    EXPECT_EQ(DensityCalculator::PolygonDensity(TRUE, &data, far, 4, 16, 16, mean, status, maximum, minimum),
              256);
    EXPECT_EQ(DensityCalculator::PolygonDensity(TRUE, &data, far, 4, -16, 16, mean, status, maximum, minimum),
              0);
    EXPECT_EQ(status, DensityCalculator::kNothingCounted);
}

// Seeded random shapes on a small frame: whatever the shape, the statistics stay within the samples and
// the count within the image.
TEST(ExtremeGeometry, RandomShapesGiveBoundedStatistics) {
    // Unequal sides make a mix-up of columns and rows show.
    constexpr int kColumns = 24, kRows = 17;
    DcmData data;
    PixelsOf(data).StoredFrames().SetBlockSize(2 * kColumns * kRows);
    std::vector<int16_t> block(kColumns * kRows);
    // The fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may give other values in another one.
    std::mt19937 random(20261214);
    for (int16_t& v : block)
        v = static_cast<int16_t>(std::uniform_int_distribution<int>(-3000, 3000)(random));
    PixelsOf(data).StoredFrames().CopyBlocks(block.data(), block.size() * 2, 0);
    const int16_t lowest = *std::min_element(block.begin(), block.end());
    const int16_t highest = *std::max_element(block.begin(), block.end());
    // Coordinates reach past the 24 x 17 frame on both sides and come unsorted, so clipped,
    // inverted and wholly outside shapes all can occur. The count of 0 to 9 includes empty
    // polygons and single points.
    std::uniform_int_distribution<int> coordinate(-40, 60), count(0, 9);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        double mean = 0, maximum = 0, minimum = 0;
        BYTE status = 0;
        const int l = coordinate(random), t = coordinate(random), r = coordinate(random),
                  b = coordinate(random);
        for (int shape = 0; shape < 2; ++shape) {
            if (shape == 0)
                DensityCalculator::RectangleDensity(&data, l, t, r, b, kColumns, kRows, mean, status, maximum,
                                                    minimum);
            else
                DensityCalculator::EllipseDensity(&data, l, t, r, b, kColumns, kRows, mean, status, maximum,
                                                  minimum);
            if (status == DensityCalculator::kNothingCounted) {
                // When the ellipse runs, mean still holds the rectangle's result, so a 0 here
                // shows that the function cleared it.
                EXPECT_EQ(mean, 0);
                continue;
            }
            EXPECT_LE(lowest, minimum);
            EXPECT_LE(minimum, mean);
            EXPECT_LE(mean, maximum);
            EXPECT_LE(maximum, highest);
        }
        std::vector<POINT> polygon(static_cast<std::size_t>(count(random)));
        for (POINT& p : polygon)
            p = POINT{coordinate(random), coordinate(random)};
        const int pixels =
            DensityCalculator::PolygonDensity(TRUE, &data, polygon.data(), static_cast<int>(polygon.size()),
                                              kColumns, kRows, mean, status, maximum, minimum);
        EXPECT_GE(pixels, 0);
        EXPECT_LE(pixels, kColumns * kRows);
        // With fewer than two points the status isn't checked. From two on, a count of zero and a
        // status other than kRegionComputed must go together.
        if (polygon.size() >= 2) {
            EXPECT_EQ(pixels == 0, status != DensityCalculator::kRegionComputed);
        }
        if (pixels > 0) {
            EXPECT_LE(minimum, mean);
            EXPECT_LE(mean, maximum);
        }
    }
}

} // namespace
