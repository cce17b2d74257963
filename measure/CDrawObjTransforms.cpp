// Orientation changes of an object's coordinates, the point lists of free-hand and contour objects with
// their drawing, and the shutter and local-zoom geometry taken from an object.
//
// Orientation changes treat a point as a pixel position and a rectangle's sides as pixel edges, as the
// picture's own mirror and turns move the pixels: mirrored on an image W wide, pixel x lands on W - 1 - x
// and the edge x on W - x. An object thus stays on the same anatomy, and a point of column 0 stays inside
// the image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CCubicSpline.h"
#include "measure/CDrawObj.h"
#include "measure/GeometryMath.h"
#include "platform/gdi/dc.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPen.h"

namespace {

struct IntPoint {
    int64_t x, y;
};

} // namespace

template <typename PointMap, typename RectMap>
void CDrawObj::TransformAll(PointMap mapPoint, RectMap mapRect) {
    if (m_nFrame > 1)
        return;
    auto mapDouble = [&](CDoublePoint& p) {
        const IntPoint q = mapPoint(IntPoint{TruncInt(p.x), TruncInt(p.y)});
        p = CDoublePoint(static_cast<double>(q.x), static_cast<double>(q.y));
    };
    auto mapInt = [&](CPoint& p) {
        const IntPoint q = mapPoint(IntPoint{p.x, p.y});
        p = CPoint(Saturate(q.x), Saturate(q.y));
    };
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
    case KindStitchPoints:
        mapDouble(m_pt1);
        mapDouble(m_pt2);
        break;
    case KindRectangle:
    case KindEllipse:
    case KindLocalZoom: {
        const CDoubleRect r = m_rect.Normalized();
        m_rect = mapRect(r);
        m_rect.Normalize();
        break;
    }
    case KindAngle:
        mapDouble(m_pt1);
        mapDouble(m_pt2);
        mapDouble(m_pt3);
        break;
    case KindText:
        mapDouble(m_pt1);
        break;
    case KindFreehand:
    case KindContour:
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            mapInt(m_pPoints[i]);
        break;
    case KindCobbAngle:
    case KindParallelLines:
        mapDouble(m_pt1);
        mapDouble(m_pt2);
        mapDouble(m_pt3);
        mapDouble(m_pt4);
        break;
    case KindGonometry:
        for (CPoint& p : m_ptGono)
            mapInt(p);
        break;
    case KindCoxometry:
        for (CPoint& p : m_ptCoxo)
            mapInt(p);
        break;
    // The selection rectangle and the rulers belong to the view, not to the image.
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
        break;
    }
}

int64_t CDrawObj::ShownTextSpan(int viewLength) const {
    if (m_nKind != KindText || !(m_fZoom > 0))
        return 1;
    const double span = std::trunc(viewLength / static_cast<double>(m_fZoom));
    return std::isfinite(span) && span > 1 ? static_cast<int64_t>(std::min(span, 1e9)) : 1;
}

// A text is mirrored as the box it was last shown in, not as its top-left point: it then runs into the
// image from the mirrored side instead of off the image's edge. A box of one pixel is a point.
void CDrawObj::FlipHorizontal(int width, int /*height*/) {
    const int64_t w = width, span = ShownTextSpan(m_rcText.Width());
    TransformAll(
        [w, span](IntPoint p) {
            return IntPoint{w - span - p.x, p.y};
        },
        [w](const CDoubleRect& r) {
            return CDoubleRect(w - std::trunc(r.right), std::trunc(r.top), w - std::trunc(r.left),
                               std::trunc(r.bottom));
        });
}

void CDrawObj::FlipVertical(int /*width*/, int height) {
    const int64_t h = height, span = ShownTextSpan(m_rcText.Height());
    TransformAll(
        [h, span](IntPoint p) {
            return IntPoint{p.x, h - span - p.y};
        },
        [h](const CDoubleRect& r) {
            return CDoubleRect(std::trunc(r.left), h - std::trunc(r.bottom), std::trunc(r.right),
                               h - std::trunc(r.top));
        });
}

// Counter-clockwise: column x becomes row lastColumn - x, row y becomes column y.
void CDrawObj::RotateLeft(int lastColumn, int /*lastRow*/) {
    const int64_t x1 = lastColumn;
    TransformAll(
        [x1](IntPoint p) {
            return IntPoint{p.y, x1 - p.x};
        },
        [x1](const CDoubleRect& r) {
            const double w = static_cast<double>(x1 + 1);
            return CDoubleRect(std::trunc(r.top), w - std::trunc(r.right), std::trunc(r.bottom),
                               w - std::trunc(r.left));
        });
}

// Clockwise: row y becomes column lastRow - y, column x becomes row x.
void CDrawObj::RotateRight(int /*lastColumn*/, int lastRow) {
    const int64_t y1 = lastRow;
    TransformAll(
        [y1](IntPoint p) {
            return IntPoint{y1 - p.y, p.x};
        },
        [y1](const CDoubleRect& r) {
            const double h = static_cast<double>(y1 + 1);
            return CDoubleRect(h - std::trunc(r.bottom), std::trunc(r.left), h - std::trunc(r.top),
                               std::trunc(r.right));
        });
}

namespace {

// View points of an image point list: truncate(x * zoom + offset + displacement), the sum truncated once.
std::vector<POINT> ViewPoints(const CPoint* points, int count, float zoom, CPoint offset, int dx, int dy) {
    std::vector<POINT> view(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        view[static_cast<std::size_t>(i)] =
            POINT{TruncInt(static_cast<double>(points[i].x) * zoom + offset.x + dx),
                  TruncInt(static_cast<double>(points[i].y) * zoom + offset.y + dy)};
    return view;
}

} // namespace

void CDrawObj::DrawPolyline(int dx, int dy, CDC* dc) {
    if (m_nPoints <= 0 || !m_pPoints || !dc)
        return;
    try {
        if (m_nContourType != 0) {
            // A ventricle contour is drawn through its smoothed outline, rebuilt from the clicked points.
            m_pSmoothPoints.reset();
            m_nSmoothPoints = 0;
            CCubicSpline spline(m_pPoints.get(), m_nPoints);
            spline.Compute();
            const int n = spline.GetPointCount();
            m_pSmoothPoints = std::make_unique<CPoint[]>(static_cast<std::size_t>(n) + 1000);
            int written = 0;
            spline.GetPoints(m_pSmoothPoints.get(), written);
            m_nSmoothPoints = written;
            if (m_nSmoothPoints > 1) {
                const std::vector<POINT> view =
                    ViewPoints(m_pSmoothPoints.get(), m_nSmoothPoints, m_fZoom, m_ptOffset, dx, dy);
                dc->Polyline(view.data(), static_cast<int>(view.size()));
                dc->MoveTo(view.front());
                dc->LineTo(view.back());
            }
            return;
        }
        const std::vector<POINT> view = ViewPoints(m_pPoints.get(), m_nPoints, m_fZoom, m_ptOffset, dx, dy);
        dc->Polygon(view.data(), static_cast<int>(view.size()));
    } catch (const std::bad_alloc&) {
        // Nothing is drawn this time; the next paint tries again.
    }
}

void CDrawObj::DrawContour(int dx, int dy, CDC* dc) {
    if (m_nPoints <= 0 || !m_pPoints || !dc)
        return;
    try {
        const std::vector<POINT> view = ViewPoints(m_pPoints.get(), m_nPoints, m_fZoom, m_ptOffset, dx, dy);
        CPen pen;
        CBrush brush;
        if (!pen.CreatePen(PS_SOLID, 2, kContourColor) || !brush.CreateHatchBrush(HS_VERTICAL, kContourColor))
            return;
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->Polygon(view.data(), static_cast<int>(view.size()));
        dc->SetBkMode(oldMode);
        dc->SelectObject(oldPen);
        dc->SelectObject(oldBrush);
    } catch (const std::bad_alloc&) {
    }
}

BOOL CDrawObj::IsCircle() const {
    return m_nKind == KindEllipse && std::fabs(m_rect.Width() - m_rect.Height()) < 5;
}

namespace {

// The whole image (last column and row included), or the object's own rectangle when it is of the kind
// wanted; untouched without a dataset.
void ImageOrOwnRect(const DcmData* dataset, bool own, const CDoubleRect& ownRect, CRect& rect) {
    if (!dataset)
        return;
    rect = own ? ownRect.Normalized().ToRect() : CRect(0, 0, dataset->m_columns - 1, dataset->m_rows - 1);
}

} // namespace

void CDrawObj::GetShutterRect(CRect& rect) const {
    ImageOrOwnRect(m_pDataset, m_nKind == KindRectangle, m_rect, rect);
}

void CDrawObj::GetLocalZoomRect(CRect& rect) const {
    ImageOrOwnRect(m_pDataset, m_nKind == KindLocalZoom, m_rect, rect);
}

int CDrawObj::GetCircle(int& radius, int& centreX, int& centreY) const {
    // Normalised first: a rectangle dragged up or left is stored inverted, and its circle is the same.
    const CDoubleRect r = m_rect.Normalized();
    radius = TruncInt(r.Width()) / 2;
    centreX = Saturate(int64_t{TruncInt(r.left)} + radius);
    centreY = Saturate(int64_t{TruncInt(r.top)} + radius);
    return 1;
}
