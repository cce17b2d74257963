// The smoothing spline: its points pass through the input points, stay near straight input, and never
// come out as NaN or garbage for repeated or degenerate input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "measure/CCubicSpline.h"

namespace {

// Runs one input through Compute and GetPoints and returns the points written. The buffer has 8
// spare slots filled with (-7, -7), so a few points more than GetPointCount promised still land in
// owned memory and show up as a count mismatch. The result is cut to the count that GetPoints
// reports.
std::vector<POINT> Smooth(const std::vector<POINT>& input) {
    CCubicSpline spline(input.data(), static_cast<int>(input.size()));
    spline.Compute();
    const int expected = spline.GetPointCount();
    std::vector<POINT> out(static_cast<std::size_t>(expected) + 8, POINT{-7, -7});
    int count = 0;
    spline.GetPoints(out.data(), count);
    EXPECT_EQ(count, expected) << "GetPointCount and GetPoints agree";
    out.resize(static_cast<std::size_t>(count));
    return out;
}

bool Same(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

TEST(CubicSpline, TwoPointsGiveTheChordInStepsOfFour) {
    const auto out = Smooth({{10, 50}, {50, 50}});
    ASSERT_EQ(out.size(), 11u); // 40 pixels: 10 steps and the start point
    EXPECT_TRUE(Same(out.front(), {10, 50}));
    EXPECT_TRUE(Same(out.back(), {50, 50}));
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_LE(std::abs(out[i].y - 50), 1) << i;
        // Point i is due at x = 10 + 4i, so point 3 at 22; one pixel is left for rounding.
        EXPECT_LE(std::abs(out[i].x - (10 + 4 * static_cast<int>(i))), 1) << i;
    }
}

TEST(CubicSpline, AShortChordIsItsTwoEnds) {
    // The longer extent is 3 pixels, and 3 / 4 gives no whole step. The minimum of one step leaves
    // just the start and the end.
    const auto out = Smooth({{5, 5}, {8, 6}});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(Same(out[0], {5, 5}));
    EXPECT_TRUE(Same(out[1], {8, 6}));
}

TEST(CubicSpline, PassesThroughEveryInputPoint) {
    const std::vector<POINT> input{{100, 100}, {180, 120}, {220, 200}, {150, 260}, {90, 190}};
    const auto out = Smooth(input);
    // Each segment starts on its input point and its last step lands on the next one.
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < input.size(); ++i) {
        ASSERT_LT(at, out.size());
        EXPECT_TRUE(Same(out[at], input[i])) << "start of segment " << i;
        const int dx = std::abs(input[i + 1].x - input[i].x), dy = std::abs(input[i + 1].y - input[i].y);
        // A segment takes one step per 4 pixels of its longer extent, and at least one. From (100,
        // 100) to (180, 120) that is 80 / 4 = 20 steps, so the segment fills indices 0 to 20.
        const int steps = std::max(std::max(dx, dy) / 4, 1);
        at += static_cast<std::size_t>(steps);
        EXPECT_LE(std::abs(out[at].x - input[i + 1].x), 1) << "end of segment " << i;
        EXPECT_LE(std::abs(out[at].y - input[i + 1].y), 1) << "end of segment " << i;
        // An inner input point appears twice, as the end of one segment and the start of the next,
        // so the index moves on by steps + 1.
        ++at;
    }
    // The four segments take 20, 20, 17 and 17 steps, which with their start points makes 78
    // points.
    EXPECT_EQ(at, out.size());
}

TEST(CubicSpline, CollinearPointsStayOnTheirLine) {
    const auto out = Smooth({{0, 0}, {40, 20}, {80, 40}});
    for (const POINT& p : out)
        EXPECT_LE(std::abs(2 * p.y - p.x), 2) << p.x << "," << p.y; // within a pixel of y = x / 2
}

TEST(CubicSpline, DegenerateInputGivesDefinedPoints) {
    struct Case {
        const char* name;
        std::vector<POINT> input;
        std::vector<POINT> expected; // empty: only checked to be on the input's bounding box
    } const cases[] = {
        {"nothing", {}, {}},
        {"one point", {{7, 9}}, {{7, 9}}},
        {"one point twice", {{7, 9}, {7, 9}}, {{7, 9}}},
        {"repeats inside", {{0, 0}, {0, 0}, {20, 0}, {20, 0}, {20, 20}}, {}},
        {"back and forth", {{0, 0}, {30, 0}, {0, 0}, {30, 0}}, {}},
        {"very unequal chords", {{0, 0}, {1, 0}, {1000000, 0}, {1000000, 1}, {0, 1}}, {}},
        {"far out", {{-1073741824, 0}, {2147483520, 4}, {2147483520, 2147483520}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = Smooth(c.input);
        // Inputs of fewer than two points are compared exactly even when nothing is expected, so
        // the empty input must give an empty result.
        if (c.input.size() < 2 || !c.expected.empty()) {
            ASSERT_EQ(out.size(), c.expected.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_TRUE(Same(out[i], c.expected[i]));
            continue;
        }
        ASSERT_FALSE(out.empty());
        EXPECT_TRUE(Same(out.front(), c.input.front()));
        // No NaN or overflow: the points stay within reach of the input's box.
        long long minX = c.input[0].x, maxX = minX, minY = c.input[0].y, maxY = minY;
        // The box is kept in 64 bits because the "far out" case is 3221225344 wide, more than a
        // 32-bit integer holds.
        for (const POINT& p : c.input) {
            minX = std::min<long long>(minX, p.x), maxX = std::max<long long>(maxX, p.x);
            minY = std::min<long long>(minY, p.y), maxY = std::max<long long>(maxY, p.y);
        }
        // A spline may overshoot its input, so the box is widened on each side by its longer
        // extent. "back and forth" spans x 0 to 30 on one row, which allows x from -30 to 60 and y
        // from -30 to 30.
        const long long reach = std::max(maxX - minX, maxY - minY);
        for (const POINT& p : out) {
            EXPECT_GE(p.x, minX - reach);
            EXPECT_LE(p.x, maxX + reach);
            EXPECT_GE(p.y, minY - reach);
            EXPECT_LE(p.y, maxY + reach);
        }
    }
}

} // namespace
