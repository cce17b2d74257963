#pragma once
// Small numeric helpers of the annotation geometry.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/gdi/gdi_types.h"

// Truncation toward zero into an int. Coordinates come from files and drags: a value beyond the int range
// saturates (a NaN gives 0) instead of being undefined.
inline int TruncInt(double v) {
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// An int from a 64-bit result, saturated at the int range.
inline int Saturate(int64_t v) {
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Moves an integer point, saturating: points from a file may sit at the ends of the int range.
inline void ShiftPoint(POINT& p, int64_t dx, int64_t dy) {
    p.x = Saturate(p.x + dx);
    p.y = Saturate(p.y + dy);
}

// The Euclidean distance between two points: the one length of the annotation and analysis geometry.
inline double Distance(double ax, double ay, double bx, double by) {
    return std::hypot(ax - bx, ay - by);
}

// The same in single precision, as the hit tests compare it.
inline float PointDistance(double ax, double ay, double bx, double by) {
    return static_cast<float>(Distance(ax, ay, bx, by));
}
inline float PointDistance(POINT a, POINT b) {
    return PointDistance(a.x, a.y, b.x, b.y);
}
