#pragma once
// A point of an annotation's geometry in image pixels, kept in doubles so repeated moves and zooms lose
// nothing; truncated toward zero where an integer point is needed.
#include "measure/GeometryMath.h"
#include "platform/mfc/CPoint.h"

class CDoublePoint {
public:
    double x = 0;
    double y = 0;

    CDoublePoint() = default;
    CDoublePoint(double x0, double y0) : x(x0), y(y0) {}
    CDoublePoint(int x0, int y0) : x(x0), y(y0) {}
    explicit CDoublePoint(POINT point) : x(point.x), y(point.y) {}

    void Set(int x0, int y0) {
        x = x0;
        y = y0;
    }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    CPoint ToPoint() const { return CPoint(TruncInt(x), TruncInt(y)); }
    bool operator==(const CDoublePoint&) const = default;
};
