// Editing geometry: an object's bounds in image and view pixels, the area that orders the layer, its
// handles, and the moves of the whole object or of one handle. Drags arrive in view pixels; the fraction of
// an image pixel they leave is carried to the next drag, so slow drags at high zoom still move.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjView.h"
#include "measure/GeometryMath.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPen.h"

namespace {

// The smallest box holding the points added, in image pixels.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    // Tells an empty box from one that holds the origin; without it the initial zeros would pull
    // each box out to (0, 0).
    bool any = false;

    void Add(double x, double y) {
        if (!any) {
            left = right = x;
            top = bottom = y;
            any = true;
            return;
        }
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    void Add(const CDoublePoint& p) { Add(p.x, p.y); }
    void Add(POINT p) { Add(p.x, p.y); }
    // A point beyond an edge moves that edge to it, plus a margin outwards.
    void AddWithMargin(double x, double y, double margin) {
        // The first point is taken without a margin. With margin 10, x values 100, 150 and 120
        // give 100 to 160: 150 pushes the right edge out, and 120 already lies inside. The outcome
        // therefore depends on the order of the points.
        if (!any) {
            Add(x, y);
            return;
        }
        if (x < left)
            left = x - margin;
        if (x > right)
            right = x + margin;
        if (y < top)
            top = y - margin;
        if (y > bottom)
            bottom = y + margin;
    }
    void AddWithMargin(POINT p, double margin) { AddWithMargin(p.x, p.y, margin); }
    void AddWithMargin(const CDoublePoint& p, double margin) { AddWithMargin(p.x, p.y, margin); }
    CDoubleRect Rect() const { return any ? CDoubleRect(left, top, right, bottom) : CDoubleRect(); }
};

// Added to coordinates in image pixels before they are scaled, so at zoom 2 it shows as 20 view
// pixels.
constexpr double kViewMargin = 10;

// Handle squares: 10 view pixels a side for the guided constructions and stitch points, 9 for the rest.
RECT HandleSquare(POINT v, bool large) {
    // The near side is 5 in both sizes, so the small square spans -5 to +4 and the large one -5 to
    // +5.
    const int far = large ? 5 : 4;
    return RECT{Saturate(int64_t{v.x} - 5), Saturate(int64_t{v.y} - 5), Saturate(int64_t{v.x} + far),
                Saturate(int64_t{v.y} + far)};
}
// Uses the same square that DrawHandles paints. PtInRect leaves out the right and bottom edges, so
// a small handle at 100 answers from 95 to 103.
bool InSquare(POINT v, bool large, POINT p) {
    const RECT r = HandleSquare(v, large);
    return PtInRect(&r, p) != FALSE;
}

// The view square of the rectangle kinds' edges: truncated, times the zoom, truncated again, offset.
RECT ViewEdges(const CDoubleRect& r, float zoom, CPoint offset) {
    // The first truncation makes this differ from ViewRect: 10.7 at zoom 2 gives 20 here and 21
    // there, before the offset.
    auto edge = [zoom](double v, int o) {
        return Saturate(int64_t{TruncInt(static_cast<double>(TruncInt(v)) * zoom)} + o);
    };
    return RECT{edge(r.left, offset.x), edge(r.top, offset.y), edge(r.right, offset.x),
                edge(r.bottom, offset.y)};
}

} // namespace

// The common source for the sort key and for both bounds methods. Stitch points add nothing to the
// box, so GetImageBounds and GetViewBounds treat them on their own.
CRect CDrawObj::ImageBoundsOfKind() const {
    Box box;
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
    case KindVerticalRuler:
    case KindHorizontalRuler:
        box.Add(m_pt1);
        box.Add(m_pt2);
        break;
    case KindRectangle:
    case KindEllipse:
    case KindSelectRect:
    case KindLocalZoom:
        return m_rect.Normalized().ToRect();
    case KindAngle:
        box.Add(m_pt1);
        box.Add(m_pt2);
        box.Add(m_pt3);
        break;
    case KindText: {
        // The label's size is held in view pixels and divided back: 90 wide at zoom 4 counts as 22
        // image pixels. A zoom of 0 gives infinity or NaN, which the checks below turn into size
        // 0.
        const double w = std::trunc(m_rcText.Width() / m_fZoom), h = std::trunc(m_rcText.Height() / m_fZoom);
        return CDoubleRect(m_pt1.x, m_pt1.y, m_pt1.x + (std::isfinite(w) ? w : 0),
                           m_pt1.y + (std::isfinite(h) ? h : 0))
            .Normalized()
            .ToRect();
    }
    case KindFreehand:
    case KindContour:
        // The pointer is tested in the loop condition, so an object without a point array simply
        // adds nothing.
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            box.Add(m_pPoints[i]);
        break;
    case KindCobbAngle:
    case KindParallelLines:
        box.Add(m_pt1);
        box.Add(m_pt2);
        box.Add(m_pt3);
        box.Add(m_pt4);
        break;
    case KindGonometry:
        for (int i = 0; i < std::min(m_nPoints, kGonoPoints); ++i)
            box.Add(m_ptGono[i]);
        break;
    case KindCoxometry:
        // The clicked points, and the derived ones once a drawing has laid them out: before that they sit
        // at the origin and would stretch the bounds to it.
        for (int i = 0; i < std::min(m_nPoints, kCoxoPoints); ++i)
            box.Add(m_ptCoxo[i]);
        // The any test keeps derived points from making up a box by themselves when nothing has
        // been clicked yet.
        for (int i = 6; box.any && i < kCoxoPoints; ++i)
            if (m_ptCoxo[i].x != 0 && m_ptCoxo[i].y != 0)
                box.Add(m_ptCoxo[i]);
        break;
    case KindStitchPoints:
        break;
    }
    return box.Rect().ToRect();
}

int64_t CDrawObj::GetSortKey(CRect* bounds) const {
    const CRect r = ImageBoundsOfKind();
    if (bounds)
        *bounds = r;
    // Text gets the lowest key whatever its size, but the caller's bounds have been filled in by
    // now.
    if (m_nKind == KindText)
        return 0;
    // 64-bit: a rectangle from a file may be wider and taller than 46,341 pixels; the full int range on both
    // sides (2^32 squared) is the one product that needs the cap.
    const int64_t w = std::llabs(int64_t{r.right} - r.left), h = std::llabs(int64_t{r.bottom} - r.top);
    // The test of w also guards the division, and a width of 0 goes on to give key 0. Dividing the
    // limit by w finds an overflow without causing one.
    return w != 0 && h > std::numeric_limits<int64_t>::max() / w ? std::numeric_limits<int64_t>::max()
                                                                 : w * h;
}

void CDrawObj::GetImageBounds(CRect& rect) const {
    if (m_nKind == KindStitchPoints) {
        rect = CDoubleRect(m_pt1.x - 5, m_pt1.y - 5, m_pt1.x + 5, m_pt1.y + 5).ToRect();
        return;
    }
    rect = ImageBoundsOfKind();
}

// Starts from the plain image bounds. The kinds made of many points, and the stitch points,
// replace them with a wider box, and the result is then scaled and offset to view pixels.
void CDrawObj::GetViewBounds(CRect& rect) const {
    const CRect image = ImageBoundsOfKind();
    CDoubleRect r(image.left, image.top, image.right, image.bottom);
    switch (m_nKind) {
    case KindFreehand:
    case KindContour: {
        Box box;
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            box.AddWithMargin(m_pPoints[i], kViewMargin);
        r = box.Rect();
        break;
    }
    case KindGonometry: {
        Box box;
        for (int i = 0; i < std::min(m_nPoints, kGonoPoints); ++i)
            box.AddWithMargin(m_ptGono[i], kViewMargin);
        r = box.Rect();
        break;
    }
    case KindCoxometry: {
        const CPoint* c = m_ptCoxo;
        // The same test as in ImageBoundsOfKind: a derived point still at the origin has not been
        // laid out.
        auto derived = [c](int i) { return c[i].x != 0 && c[i].y != 0; };
        Box box;
        // Starts the box at the first point without a margin, so it is not empty even when no
        // point has been placed.
        box.Add(c[0]);
        const int placed = std::min(m_nPoints, kCoxoPoints);
        for (int i = 0; i < placed; ++i) {
            box.AddWithMargin(c[i], kViewMargin);
            // Derived points join right after the clicked point they go with: 6 and 7 after index
            // 2, then 8 after 3 and 9 after 4 through i + 5. AddWithMargin depends on order, so
            // moving these steps can change the bounds.
            if (i == 2 && derived(6)) {
                box.AddWithMargin(c[6], kViewMargin);
                box.AddWithMargin(c[7], kViewMargin);
            }
            if ((i == 3 && derived(8)) || (i == 4 && derived(9)))
                box.AddWithMargin(c[i + 5], kViewMargin);
            // The adjusted points m_pt1 and m_pt2, where handles 5 and 6 are drawn, count once the
            // whole set has been placed.
            if (placed == kCoxoPoints && i == 4)
                box.AddWithMargin(m_pt1, 13);
            if (placed == kCoxoPoints && i == 5)
                box.AddWithMargin(m_pt2, kViewMargin);
        }
        r = box.Rect();
        break;
    }
    case KindStitchPoints: {
        // Seven view pixels expressed in image pixels: at zoom 2 this is 3.5, which scales back to
        // 7. That covers the crosses, whose arms reach 5 from the point. The test avoids dividing
        // by a zoom of 0.
        const double grow = m_fZoom != 0 ? 7 / m_fZoom : 7;
        Box box;
        box.Add(m_pt1);
        box.Add(m_pt2);
        r = CDoubleRect(box.left - grow, box.top - grow, box.right + grow, box.bottom + grow);
        break;
    }
    case KindLine:
    case KindRectangle:
    case KindEllipse:
    case KindAngle:
    case KindText:
    case KindArrow:
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindLocalZoom:
    case KindCobbAngle:
    case KindParallelLines:
        break;
    }
    auto view = [this](double v, int o) { return Saturate(int64_t{TruncInt(v * m_fZoom)} + o); };
    rect = CRect(view(r.left, m_ptOffset.x), view(r.top, m_ptOffset.y), view(r.right, m_ptOffset.x),
                 view(r.bottom, m_ptOffset.y));
}

void CDrawObj::DrawHandles(CDC* dc) {
    if (!dc)
        return;
    CBrush brush;
    CPen pen;
    if (!brush.CreateBrushIndirect(&m_logBrush) || !pen.CreatePenIndirect(&m_logPenSelect))
        return;
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    // Goes through HandleSquare, as the hit test does, so a change of size there applies to both.
    auto square = [dc](POINT v, bool large) {
        const RECT r = HandleSquare(v, large);
        dc->Rectangle(r.left, r.top, r.right, r.bottom);
    };
    const float z = m_fZoom;
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
        square(ViewOf(m_pt1, z, m_ptOffset), false);
        square(ViewOf(m_pt2, z, m_ptOffset), false);
        break;
    case KindRectangle:
    case KindEllipse:
    case KindSelectRect:
    case KindLocalZoom: {
        CRect v;
        GetViewBounds(v);
        for (POINT p :
             {POINT{v.left, v.top}, POINT{v.right, v.top}, POINT{v.left, v.bottom}, POINT{v.right, v.bottom}})
            square(p, false);
        break;
    }
    case KindAngle:
        for (const CDoublePoint* p : {&m_pt1, &m_pt2, &m_pt3})
            square(ViewOf(*p, z, m_ptOffset), false);
        break;
    case KindText: {
        CRect v;
        GetViewBounds(v);
        // The handles sit at the middle of the top and bottom edges. The width is taken in 64 bits
        // because right minus left may not fit in int.
        const int x = Saturate(v.left + (int64_t{v.right} - v.left) / 2);
        square(POINT{x, v.top}, false);
        square(POINT{x, v.bottom}, false);
        break;
    }
    case KindFreehand:
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            square(ViewOf(m_pPoints[i], z, m_ptOffset), false);
        break;
    case KindCobbAngle:
    case KindParallelLines:
        for (const CDoublePoint* p : {&m_pt1, &m_pt2, &m_pt3, &m_pt4})
            square(ViewOf(*p, z, m_ptOffset), false);
        break;
    case KindGonometry:
        for (int i = 0; i < std::min(m_nPoints, kGonoPoints); ++i)
            square(ViewOf(m_ptGono[i], z, m_ptOffset), true);
        break;
    case KindCoxometry:
        for (int i = 0; i < std::min(m_nPoints, 6); ++i) {
            // The handles for clicked points 4 and 5 are shown at their adjusted positions.
            // Derived points, from index 6 on, get no square.
            const POINT v = i == 4   ? ViewOf(m_pt1, z, m_ptOffset)
                            : i == 5 ? ViewOf(m_pt2, z, m_ptOffset)
                                     : ViewOf(m_ptCoxo[i], z, m_ptOffset);
            square(v, true);
        }
        break;
    // Stitch points, rulers and contours show no handles.
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindContour:
    case KindStitchPoints:
        break;
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// Returns the handle number that MoveHandle expects, counted from 1, or 0 for no hit. Where
// squares overlap, the one tested first wins.
int CDrawObj::HitTestHandle(int x, int y) {
    const POINT p{x, y};
    const float z = m_fZoom;
    auto onPoints = [&](std::initializer_list<const CDoublePoint*> points, bool large) {
        int handle = 1;
        for (const CDoublePoint* q : points) {
            if (InSquare(ViewOf(*q, z, m_ptOffset), large, p))
                return handle;
            ++handle;
        }
        return 0;
    };
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
        return onPoints({&m_pt1, &m_pt2}, false);
    case KindAngle:
        return onPoints({&m_pt1, &m_pt2, &m_pt3}, false);
    case KindCobbAngle:
    case KindParallelLines:
        return onPoints({&m_pt1, &m_pt2, &m_pt3, &m_pt4}, false);
    case KindStitchPoints:
        return onPoints({&m_pt1, &m_pt2}, true);
    case KindRectangle:
    case KindEllipse:
    case KindSelectRect:
    case KindLocalZoom: {
        // Changes the object on purpose: MoveHandle ties numbers to edges, handle 1 to left and
        // top for instance, and this holds on screen only while left and top are the smaller
        // values.
        m_rect.Normalize();
        const RECT v = ViewEdges(m_rect, z, m_ptOffset);
        // Numbers run clockwise from the top left corner, but the bottom left one is tested before
        // the bottom right. On a very small rectangle, where the squares overlap, 4 therefore wins
        // over 3.
        const struct {
            POINT corner;
            int handle;
        } order[] = {
            {{v.left, v.top}, 1}, {{v.right, v.top}, 2}, {{v.left, v.bottom}, 4}, {{v.right, v.bottom}, 3}};
        for (const auto& c : order)
            if (InSquare(c.corner, false, p))
                return c.handle;
        return 0;
    }
    case KindText: {
        CRect b;
        GetImageBounds(b);
        const RECT v = ViewEdges(CDoubleRect(b.left, b.top, b.right, b.bottom), z, m_ptOffset);
        const int cx = Saturate(v.left + (int64_t{v.right} - v.left) / 2);
        if (InSquare(POINT{cx, v.top}, false, p))
            return 1;
        if (InSquare(POINT{cx, v.bottom}, false, p))
            return 2;
        return 0;
    }
    case KindFreehand:
        // Handle i + 1 stands for point i; MoveHandle subtracts the 1 again.
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            if (InSquare(ViewOf(m_pPoints[i], z, m_ptOffset), false, p))
                return i + 1;
        return 0;
    case KindGonometry:
        for (int i = 0; i < std::min(m_nPoints, kGonoPoints); ++i)
            if (InSquare(ViewOf(m_ptGono[i], z, m_ptOffset), true, p))
                return i + 1;
        return 0;
    case KindCoxometry:
        for (int i = 0; i < std::min(m_nPoints, kCoxoPoints); ++i) {
            if (InSquare(ViewOf(m_ptCoxo[i], z, m_ptOffset), true, p))
                return i + 1;
            // Handles 5 and 6 answer both at the clicked point, tested just above, and at the
            // adjusted point where the square is drawn.
            if (i == 4 && InSquare(ViewOf(m_pt1, z, m_ptOffset), true, p))
                return 5;
            if (i == 5 && InSquare(ViewOf(m_pt2, z, m_ptOffset), true, p))
                return 6;
        }
        return 0;
    // Rulers and contours have no handles.
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindContour:
        break;
    }
    return 0;
}

bool CDrawObj::CarryMove(int dx, int dy, int& ix, int& iy) {
    ix = iy = 0;
    const float z = m_fZoom;
    // Refuses zero, negative, NaN and infinite zoom before the division; the carry is left as it
    // was.
    if (!(z > 0) || !std::isfinite(z))
        return false;
    const float fx = static_cast<float>(dx) / z, fy = static_cast<float>(dy) / z;
    if (!std::isfinite(fx) || !std::isfinite(fy))
        return false;
    ix = TruncInt(fx);
    iy = TruncInt(fy);
    m_fCarryX += fx - static_cast<float>(ix);
    m_fCarryY += fy - static_cast<float>(iy);
    // The carry can be negative, hence fabs. Truncation towards zero treats both directions alike:
    // a carry of -1.5 moves -1 and keeps -0.5.
    if (std::fabs(m_fCarryX) >= 1) {
        const int whole = TruncInt(m_fCarryX);
        ix = Saturate(int64_t{ix} + whole);
        m_fCarryX -= static_cast<float>(whole);
    }
    if (std::fabs(m_fCarryY) >= 1) {
        const int whole = TruncInt(m_fCarryY);
        iy = Saturate(int64_t{iy} + whole);
        m_fCarryY -= static_cast<float>(whole);
    }
    return ix != 0 || iy != 0;
}

// Dragging a measurement label drags a handle of the object it belongs to. The caller must have
// checked m_pOwner, which is used here without a test.
void CDrawObj::MoveLabelOwner(int dx, int dy, CDrawManager* layer) {
    CDrawObj* owner = m_pOwner;
    int handle = 0;
    switch (owner->m_nKind) {
    case KindLine: {
        const double d1 = std::hypot(m_pt1.x - owner->m_pt1.x, m_pt1.y - owner->m_pt1.y);
        const double d2 = std::hypot(m_pt1.x - owner->m_pt2.x, m_pt1.y - owner->m_pt2.y);
        // The end nearer to the label follows the drag; at equal distances it is the second one.
        handle = d2 > d1 ? 1 : 2;
        break;
    }
    case KindAngle:
        handle = 2;
        break;
    case KindRectangle:
    case KindEllipse:
    case KindLocalZoom:
        // Handle 3 moves right and bottom, so the rectangle must be in order first for that to be
        // its lower right corner.
        owner->m_rect.Normalize();
        handle = 3;
        break;
    case KindArrow:
        handle = 1;
        break;
    case KindCobbAngle:
    case KindParallelLines:
        handle = 4;
        break;
    // Free-hand and construction labels stay where the layout puts them.
    case KindText:
    case KindFreehand:
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindGonometry:
    case KindCoxometry:
    case KindContour:
    case KindStitchPoints:
        return;
    }
    // The owner converts the drag with its own zoom and carry. The final 1 is needed by the
    // rectangle kinds, whose edges stay put without it.
    owner->MoveHandle(handle, dx, dy, layer, 1);
}

void CDrawObj::MoveBy(int dx, int dy, CDrawManager* layer) {
    // Analysis objects and contours of a set type cannot be moved as a whole, though MoveHandle
    // still moves their single points.
    if (!layer || (dx == 0 && dy == 0) || m_bAnalysis || m_nContourType != 0)
        return;
    if (m_nKind == KindText && m_pOwner) {
        MoveLabelOwner(dx, dy, layer);
        return;
    }
    int ix, iy;
    // A drag below one image pixel ends here without a repaint, but it has been added to the
    // carry.
    if (!CarryMove(dx, dy, ix, iy))
        return;
    // Invalidated once before the change and once after it, so that both the old and the new place
    // are repainted.
    layer->InvalidateObject(this);
    auto shift = [ix, iy](CPoint& p) { ShiftPoint(p, ix, iy); };
    switch (m_nKind) {
    case KindFreehand:
    case KindContour:
        for (int i = 0; m_pPoints && i < m_nPoints; ++i)
            shift(m_pPoints[i]);
        break;
    case KindGonometry:
        std::for_each(std::begin(m_ptGono), std::end(m_ptGono), shift);
        break;
    case KindCoxometry:
        std::for_each(std::begin(m_ptCoxo), std::end(m_ptCoxo), shift);
        break;
    case KindParallelLines:
        // Only the chosen line moves, which changes the distance between the two but not their
        // direction.
        if (m_bDragFirstLine) {
            m_pt1.Offset(ix, iy);
            m_pt2.Offset(ix, iy);
        } else {
            m_pt3.Offset(ix, iy);
            m_pt4.Offset(ix, iy);
        }
        m_rect.Offset(ix, iy);
        break;
    case KindLine:
    case KindRectangle:
    case KindEllipse:
    case KindAngle:
    case KindText:
    case KindArrow:
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindLocalZoom:
    case KindCobbAngle:
    case KindStitchPoints:
        // Shifting the four points and the rectangle together serves these kinds alike, whichever
        // of the fields they are drawn from.
        m_pt1.Offset(ix, iy);
        m_pt2.Offset(ix, iy);
        m_pt3.Offset(ix, iy);
        m_pt4.Offset(ix, iy);
        m_rect.Offset(ix, iy);
        break;
    }
    UpdateMeasure();
    layer->InvalidateObject(this);
}

// Returns 0 only when there is no layer. A drag too small to move anything, or a handle number the
// kind does not know, still returns 1.
int CDrawObj::MoveHandle(int handle, int dx, int dy, CDrawManager* layer, BOOL applyCorners) {
    if (!layer)
        return 0;
    if (dx == 0 && dy == 0)
        return 1;
    int ix, iy;
    if (!CarryMove(dx, dy, ix, iy))
        return 1;
    layer->InvalidateObject(this);
    const int h = handle;
    auto movePoints = [&](std::initializer_list<CDoublePoint*> points) {
        for (CDoublePoint* p : points)
            p->Offset(ix, iy);
    };
    // An edited outline of an analysis asks the control to compute the analysis again.
    auto raiseRecompute = [&] {
        if (m_bAnalysis)
            layer->m_bRecomputeStenosis = 1;
        else if (m_nContourType != 0)
            layer->m_bRecomputeVentricle = 1;
    };
    switch (m_nKind) {
    case KindLine:
    case KindArrow:
    case KindStitchPoints:
        if (h == 1)
            movePoints({&m_pt1});
        else if (h == 2)
            movePoints({&m_pt2});
        break;
    case KindEllipse:
        if (m_bMarker) {
            // A marker stays centred on its point: opposite sides move the other way.
            const int sx = (h == 1 || h == 4) ? -1 : 1, sy = (h == 1 || h == 2) ? -1 : 1;
            if (h >= 1 && h <= 4) {
                const double mx = ix, my = iy;
                m_rect.left -= sx * mx;
                m_rect.right += sx * mx;
                m_rect.top -= sy * my;
                m_rect.bottom += sy * my;
            }
            break;
        }
        [[fallthrough]];
    case KindRectangle:
    case KindSelectRect:
    case KindLocalZoom:
        if (!applyCorners)
            break;
        // An edge may be dragged past its opposite: left 10 moved by 20 passes right 25. The
        // rectangle is then reversed until something normalizes it, so readers of m_rect must
        // allow for that.
        if (h == 1 || h == 4)
            m_rect.left += ix;
        if (h == 2 || h == 3)
            m_rect.right += ix;
        if (h == 1 || h == 2)
            m_rect.top += iy;
        if (h == 3 || h == 4)
            m_rect.bottom += iy;
        break;
    case KindAngle:
        if (h >= 1 && h <= 3)
            movePoints({h == 1 ? &m_pt1 : h == 2 ? &m_pt2 : &m_pt3});
        break;
    case KindText:
        // The top handle grows the text when dragged up, the bottom one when dragged down.
        if ((h == 1 || h == 2) && iy != 0) {
            const bool larger = h == 1 ? iy < 0 : iy > 0;
            // The first argument is 2 to grow and 1 to shrink, and the second is the distance
            // dragged in image pixels. The absolute value is taken in 64 bits because the lowest
            // int has no positive counterpart.
            ResizeText(larger ? 2 : 1, Saturate(std::llabs(int64_t{iy})), nullptr, layer);
        }
        layer->InvalidateObject(nullptr);
        break;
    case KindFreehand:
    case KindContour:
        if (h >= 1 && h <= m_nPoints && m_pPoints) {
            ShiftPoint(m_pPoints[h - 1], ix, iy);
            raiseRecompute();
        }
        break;
    case KindCobbAngle:
        // Handles 1 to 4 move a single end, and 5 moves the whole first line. HitTestHandle does
        // not return 5 for this kind, so that number has to come from another caller.
        if (h >= 1 && h <= 4)
            movePoints({h == 1 ? &m_pt1 : h == 2 ? &m_pt2 : h == 3 ? &m_pt3 : &m_pt4});
        else if (h == 5)
            movePoints({&m_pt1, &m_pt2});
        break;
    case KindParallelLines:
        // The matching ends of both lines move by the same amount, so the lines stay parallel
        // while they turn or stretch. Handle 5 moves the second line as a whole, which changes the
        // spacing.
        if (h == 1 || h == 3)
            movePoints({&m_pt1, &m_pt3});
        else if (h == 2 || h == 4)
            movePoints({&m_pt2, &m_pt4});
        else if (h == 5)
            movePoints({&m_pt3, &m_pt4});
        break;
    case KindGonometry:
        if (h >= 1 && h <= std::min(m_nPoints, kGonoSlots)) {
            // Has to be taken before the shift: moving handle 1 or 2 changes this distance, and
            // RelayFemoralSquare is given the one from before the drag.
            const float halfSize = static_cast<float>(std::llabs(int64_t{m_ptGono[0].x} - m_ptGono[1].x));
            ShiftPoint(m_ptGono[h - 1], ix, iy);
            RelayFemoralSquare(h, halfSize);
        }
        break;
    case KindCoxometry:
        // Handles 5 and 6 sit on the adjusted upper extremity points, which follow their clicked points.
        if (h >= 1 && h <= std::min(m_nPoints, kCoxoPoints)) {
            ShiftPoint(m_ptCoxo[h - 1], ix, iy);
            // The adjusted point gets the same offset as its clicked point, so the gap between
            // them is kept.
            if (h == 5)
                movePoints({&m_pt1});
            else if (h == 6)
                movePoints({&m_pt2});
        }
        break;
    case KindVerticalRuler:
    case KindHorizontalRuler:
        break;
    }
    // The measurement is brought up to date before the second invalidation, once the geometry has
    // its final values.
    UpdateMeasure();
    layer->InvalidateObject(this);
    return 1;
}
