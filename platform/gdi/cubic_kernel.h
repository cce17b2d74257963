#pragma once
// The cubic convolution kernel with a = -0.5 (Catmull-Rom), the one cubic of the program: GDI+'s bicubic
// modes weight their taps with it and the pixel pipeline's zoom resampler interpolates with it.
#include <cmath>

namespace wingdi {

// The value at t in [0, 1) between p1 (at 0) and p2 (at +1), with p0 at -1 and p3 at +2. Evaluated as
// written, so equal samples give exactly their value and a caller that truncates sees the rounding of each
// term. T is double or a vector of doubles with the same operators, which then gives each lane exactly what
// double gives.
template <class T> inline T CubicInterpolate(T t, T p0, T p1, T p2, T p3) {
    const T t2 = t * t;
    const T t3 = t2 * t;
    return T(0.5) * (T(2) * p1 + (p2 - p0) * t + (T(2) * p0 - T(5) * p1 + T(4) * p2 - p3) * t2 +
                     (T(3) * p1 - p0 - T(3) * p2 + p3) * t3);
}

// The weight of a sample at distance d from the point: what the interpolation takes of that sample alone.
inline double CubicWeight(double d) {
    d = std::fabs(d);
    if (d < 1)
        return CubicInterpolate(d, 0.0, 1.0, 0.0, 0.0);
    if (d < 2)
        return CubicInterpolate(d - 1, 1.0, 0.0, 0.0, 0.0);
    return 0;
}

} // namespace wingdi
