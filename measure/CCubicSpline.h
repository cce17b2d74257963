#pragma once
// A parametric cubic Hermite spline through every input point, for smoothing hand-drawn contours. The
// tangents come from a chord-length-weighted tridiagonal system solved by ten Jacobi sweeps in single
// precision (the whole solver: the same sweeps give the same points), and the output is integer points
// about 4 pixels apart (wider on chords longer than any image).
//
// Repeated consecutive input points are merged first, so no chord is 0. With fewer than two distinct
// points the output is those points as they are. Where the sweeps do not settle (chords of very different
// lengths) and a tangent grows beyond what a point can hold, every segment falls back to its straight
// chord: no NaN and no out-of-range point ever comes out.
#include <vector>

#include "platform/mfc/CPoint.h"

struct CSplineSegment {
    float dx = 0, dy = 0; // chord
    float tx = 0, ty = 0; // start tangent
    float ex = 0, ey = 0; // end tangent
    int k = 1;            // steps
};

class CCubicSpline {
public:
    CCubicSpline(const POINT* points, int count);

    void Compute();
    // The number of points GetPoints writes: the sum over the segments of (steps + 1).
    int GetPointCount() const;
    // Appends the points at out[count], advancing count; out holds at least count + GetPointCount().
    void GetPoints(POINT* out, int& count) const;

private:
    void StraightTangents();
    bool PointsFit() const;

    int m_n = 0;
    std::vector<float> m_x, m_y, m_dx, m_dy, m_tx, m_ty, m_ex, m_ey, m_s, m_a, m_b, m_c;
    std::vector<CSplineSegment> m_segments;
};
