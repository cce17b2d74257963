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

// The Euclidean distance between two integer points, in single precision as the hit tests compare it.
inline float PointDistance(POINT a, POINT b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
