// Whether an image point lies on an object. Tolerances are view pixels divided by the zoom, so they look
// the same on screen at every zoom. A stroke accepts the points whose focal sum to its two ends is within
// the slack of its length: the band is widest at the middle of the stroke.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "measure/CDrawObj.h"
#include "measure/GeometryMath.h"

namespace {

struct Tolerances {
    float stroke; // 1 view pixel
    float point;  // 8 view pixels
    float band;   // 15 view pixels, across an ellipse's outline
    float stitch; // 5 view pixels, half the side of a stitch point's square
};

Tolerances TolerancesAt(float zoom) {
    return Tolerances{1 / zoom, 8 / zoom, 15 / zoom, 5 / zoom};
}

float Distance(const CDoublePoint& a, POINT b) {
    return PointDistance(a.x, a.y, b.x, b.y);
}
float Distance(const CDoublePoint& a, const CDoublePoint& b) {
    return PointDistance(a.x, a.y, b.x, b.y);
}

// Strokes of the line-like kinds. A zero-length stroke accepts every point: a line that shrank to a point,
// hardly seen, is still found by any click that reaches it in the layer's order.
bool LineStroke(const CDoublePoint& e1, const CDoublePoint& e2, POINT p, float slack) {
    const float length = Distance(e1, e2);
    return length == 0 || length > Distance(e1, p) + Distance(e2, p) - slack;
}

// Strokes of the angle's arms.
bool Stroke(const CDoublePoint& e1, const CDoublePoint& e2, POINT p, float slack) {
    return Distance(e1, e2) + slack > Distance(e1, p) + Distance(e2, p);
}

// Strokes between integer points (sides, outlines, constructions).
bool Stroke(POINT e1, POINT e2, POINT p, float slack) {
    return PointDistance(e1, e2) + slack > PointDistance(p, e1) + PointDistance(p, e2);
}

bool NearPoint(const CDoublePoint& q, POINT p, float radius) {
    return Distance(q, p) - radius < 0;
}
bool NearPoint(POINT q, POINT p, float radius) {
    return PointDistance(q, p) - radius < 0;
}

bool Inside(int left, int top, int right, int bottom, POINT p) {
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return PtInRect(&r, p) != FALSE;
}

bool RectangleHit(const CDoubleRect& rect, POINT p, const Tolerances& t) {
    const CRect r = rect.ToRect();
    const POINT tl{r.left, r.top}, tr{r.right, r.top}, bl{r.left, r.bottom}, br{r.right, r.bottom};
    if (Stroke(tl, tr, p, t.stroke) || Stroke(tr, br, p, t.stroke) || Stroke(br, bl, p, t.stroke) ||
        Stroke(bl, tl, p, t.stroke))
        return true;
    return NearPoint(tl, p, t.point) || NearPoint(tr, p, t.point) || NearPoint(bl, p, t.point) ||
           NearPoint(br, p, t.point);
}

// The band along an ellipse's outline: points whose focal sum reaches the outline's within the band, inside
// the bounding rectangle; else its corners.
bool EllipseHit(const CDoubleRect& rect, POINT p, const Tolerances& t) {
    const CDoubleRect r = rect.Normalized();
    const CPoint c = r.Centre();
    const int w = TruncInt(r.Width()), h = TruncInt(r.Height());
    const double halfW = w / 2, halfH = h / 2;
    const double f = std::trunc(std::sqrt(std::fabs(halfH * halfH - halfW * halfW)));
    // Foci in doubles: an ellipse from a file may reach the ends of the int range.
    double f1x = c.x, f1y = c.y, f2x = c.x, f2y = c.y;
    if (h < w) {
        f1x -= f;
        f2x += f;
    } else {
        f1y += f;
        f2y -= f;
    }
    const double ex = TruncInt(r.right), ey = TruncInt(r.top + h / 2);
    const float focalSum = PointDistance(ex, ey, f1x, f1y) + PointDistance(ex, ey, f2x, f2y);
    const float pointSum = PointDistance(p.x, p.y, f1x, f1y) + PointDistance(p.x, p.y, f2x, f2y) + t.band;
    const CRect box = r.ToRect();
    if (focalSum <= pointSum && PtInRect(&box, p))
        return true;
    if (focalSum == 0 || w == 0 || h == 0)
        return false;
    const POINT corners[4] = {
        {box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}, {box.right, box.bottom}};
    return std::any_of(std::begin(corners), std::end(corners),
                       [&](POINT q) { return NearPoint(q, p, t.point); });
}

// A guided construction: its strokes, then its placed points.
template <std::size_t N>
bool ConstructionHit(const POINT (&strokes)[N][2], const CPoint* points, int placed, POINT p,
                     const Tolerances& t) {
    for (const auto& s : strokes)
        if (Stroke(s[0], s[1], p, t.stroke))
            return true;
    for (int i = 0; i < placed; ++i)
        if (NearPoint(points[i], p, t.point))
            return true;
    return false;
}

} // namespace

BOOL CDrawObj::HitTest(int x, int y) const {
    if (!(m_fZoom > 0) || !std::isfinite(m_fZoom))
        return FALSE;
    const Tolerances t = TolerancesAt(m_fZoom);
    const POINT p{x, y};
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
    case KindVerticalRuler:
    case KindHorizontalRuler:
        return LineStroke(m_pt1, m_pt2, p, t.stroke) || NearPoint(m_pt1, p, t.point) ||
               NearPoint(m_pt2, p, t.point);
    case KindRectangle:
    case KindSelectRect:
    case KindLocalZoom:
        return RectangleHit(m_rect, p, t);
    case KindEllipse:
        return EllipseHit(m_rect, p, t);
    case KindAngle:
        return Stroke(m_pt1, m_pt2, p, t.stroke) || Stroke(m_pt2, m_pt3, p, t.stroke) ||
               NearPoint(m_pt1, p, t.point) || NearPoint(m_pt2, p, t.point) || NearPoint(m_pt3, p, t.point);
    case KindText: {
        const int left = TruncInt(m_pt1.x), top = TruncInt(m_pt1.y);
        return Inside(left, top, TruncInt(m_pt1.x + m_rcText.Width() / m_fZoom),
                      TruncInt(m_pt1.y + m_rcText.Height() / m_fZoom), p);
    }
    case KindFreehand: {
        if (!m_pPoints || m_nPoints <= 0)
            return FALSE;
        for (int i = 0; i < m_nPoints; ++i)
            if (Stroke(m_pPoints[i], m_pPoints[(i + 1) % m_nPoints], p, t.stroke))
                return TRUE;
        for (int i = 0; i < m_nPoints; ++i)
            if (NearPoint(m_pPoints[i], p, t.point))
                return TRUE;
        return FALSE;
    }
    case KindCobbAngle:
    case KindParallelLines:
        return LineStroke(m_pt1, m_pt2, p, t.stroke) || LineStroke(m_pt3, m_pt4, p, t.stroke) ||
               NearPoint(m_pt1, p, t.point) || NearPoint(m_pt2, p, t.point) || NearPoint(m_pt3, p, t.point) ||
               NearPoint(m_pt4, p, t.point);
    case KindGonometry: {
        const CPoint* g = m_ptGono;
        const CPoint ankle(static_cast<int>((int64_t{g[9].x} + g[10].x) / 2),
                           static_cast<int>((int64_t{g[9].y} + g[10].y) / 2));
        const POINT strokes[][2] = {{g[1], g[2]}, {g[2], g[3]}, {g[3], g[4]}, {g[1], g[4]},  {g[1], g[3]},
                                    {g[2], g[4]}, {g[5], g[6]}, {g[7], g[8]}, {g[9], g[10]}, {g[0], ankle}};
        return m_nPoints > 0 && ConstructionHit(strokes, g, std::min(m_nPoints, kGonoPoints), p, t);
    }
    case KindCoxometry: {
        const CPoint* c = m_ptCoxo;
        const POINT strokes[][2] = {{c[6], c[7]}, {c[0], c[8]}, {c[1], c[9]}, {c[5], c[3]}, {c[4], c[2]}};
        return m_nPoints > 0 && ConstructionHit(strokes, c, std::min(m_nPoints, kCoxoPoints), p, t);
    }
    case KindContour: {
        if (!m_pPoints || m_nPoints <= 0)
            return FALSE;
        RECT box{m_pPoints[0].x, m_pPoints[0].y, m_pPoints[0].x, m_pPoints[0].y};
        for (int i = 1; i < m_nPoints; ++i) {
            box.left = std::min(box.left, m_pPoints[i].x);
            box.top = std::min(box.top, m_pPoints[i].y);
            box.right = std::max(box.right, m_pPoints[i].x);
            box.bottom = std::max(box.bottom, m_pPoints[i].y);
        }
        return PtInRect(&box, p);
    }
    case KindStitchPoints: {
        auto square = [&](const CDoublePoint& q) {
            return Inside(TruncInt(q.x - t.stitch), TruncInt(q.y - t.stitch), TruncInt(q.x + t.stitch),
                          TruncInt(q.y + t.stitch), p);
        };
        return square(m_pt1) || square(m_pt2);
    }
    }
    return FALSE;
}
