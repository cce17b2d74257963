#pragma once
// The defining rectangle of rectangle-like annotations, in image pixels. Its corners stay where they were
// put (a rectangle being dragged may be inverted); Normalize puts them in order.
#include <cmath>
#include <utility>

#include "measure/CDoublePoint.h"
#include "measure/GeometryMath.h"
#include "platform/mfc/CRect.h"

class CDoubleRect {
public:
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    CDoubleRect() = default;
    CDoubleRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
    CDoubleRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    // First point gives left and top, second right and bottom, in the order given.
    CDoubleRect(const CDoublePoint& a, const CDoublePoint& b)
        : left(a.x), top(a.y), right(b.x), bottom(b.y) {}

    void Set(double l, double t, double r, double b) { *this = CDoubleRect(l, t, r, b); }
    void Normalize() {
        if (right < left)
            std::swap(left, right);
        if (bottom < top)
            std::swap(top, bottom);
    }
    CDoubleRect Normalized() const {
        CDoubleRect r(*this);
        r.Normalize();
        return r;
    }
    void Offset(int dx, int dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    CRect ToRect() const { return CRect(TruncInt(left), TruncInt(top), TruncInt(right), TruncInt(bottom)); }
    // Truncated extents, always positive. Computed in doubles first: a file's rectangle may span more than
    // an int holds.
    double Width() const { return std::fabs(std::trunc(right - left)); }
    double Height() const { return std::fabs(std::trunc(bottom - top)); }
    // (truncate(left + right) / 2, truncate(top + bottom) / 2), halved toward zero.
    CPoint Centre() const { return CPoint(TruncInt(left + right) / 2, TruncInt(top + bottom) / 2); }
    bool operator==(const CDoubleRect&) const = default;
};
