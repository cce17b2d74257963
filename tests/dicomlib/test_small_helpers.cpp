/*
 * Checks elapsed-time measurement and segment geometry on small tables of worked values. The timer
 * tests first drive the calculator with a clock read from a global, which must be set before each
 * reading, then bracket its default clock between two tick counts. The geometry tests need no
 * shared state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "dicomlib/CTimeCalculator.h"
#include "dicomlib/SegmentGeometry.h"
#include "platform/win32/timefn.h"

namespace {

DWORD g_fakeTicks = 0;
DWORD FakeTicks() {
    return g_fakeTicks;
}

} // namespace

TEST(TimeCalculator, ElapsedIsRightAcrossTheCounterWrap) {
    const struct {
        DWORD start;
        DWORD now;
        DWORD elapsed;
    } cases[] = {
        {1000, 1040, 40},
        {0xFFFFFFF0u, 0x10u, 0x20u}, // the counter wrapped between the two readings
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        CTimeCalculator watch(&FakeTicks);
        g_fakeTicks = c.start;
        EXPECT_EQ(watch.Start(), c.start);
        g_fakeTicks = c.now;
        EXPECT_EQ(watch.GetElapsed(), c.elapsed);
    }
}

TEST(TimeCalculator, DefaultClockIsTheTickCount) {
    CTimeCalculator watch;
    const DWORD before = GetTickCount();
    const DWORD start = watch.Start();
    const DWORD after = GetTickCount();
    // Wrap-safe form of before <= start <= after.
    EXPECT_LE(start - before, after - before);
}

TEST(SegmentGeometry, LengthAndDeviation) {
    EXPECT_DOUBLE_EQ(SegmentLength(0, 0, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(SegmentLength(3, 4, 0, 0), 5.0);
    // Far-apart coordinates must not overflow an int on the way.
    EXPECT_DOUBLE_EQ(SegmentLength(INT_MIN, 0, INT_MAX, 0), 4294967295.0);
    // The deviation is the detour through the point: the distances to both ends less the segment's
    // length. For (15,0) that is 15 + 5 - 10 = 10, although the point lies on the line.
    const struct {
        int px, py;
        double deviation;
    } cases[] = {
        {5, 0, 0.0},   {0, 0, 0.0}, {10, 0, 0.0}, {5, 5, 2 * std::sqrt(50.0) - 10},
        {15, 0, 10.0}, // beyond the end on the line: not on the segment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        EXPECT_NEAR(SegmentDeviation(0, 0, 10, 0, c.px, c.py), c.deviation, 1e-9);
    }
    EXPECT_NEAR(SegmentDeviation(0, 0, 10, 0, 5, 5), 4.14, 0.005);
}
