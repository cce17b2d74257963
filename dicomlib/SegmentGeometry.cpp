/*
 * Measures how far a point strays from a segment using distances alone, so no slope or projection
 * is needed.
 */
#include "dicomlib/SegmentGeometry.h"

#include <cmath>

double SegmentLength(int x1, int y1, int x2, int y2) {
    const double dx = static_cast<double>(x2) - static_cast<double>(x1);
    const double dy = static_cast<double>(y2) - static_cast<double>(y1);
    return std::sqrt(dx * dx + dy * dy);
}

double SegmentDeviation(int ax, int ay, int bx, int by, int px, int py) {
    // Rounding can leave the sum slightly below zero, hence fabs. For a(0,0), b(6,0), p(3,4): 5 +
    // 5 - 6 = 4.
    return std::fabs(SegmentLength(ax, ay, px, py) + SegmentLength(bx, by, px, py) -
                     SegmentLength(ax, ay, bx, by));
}
