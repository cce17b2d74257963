/*
 * Draws lines, outlined shapes and brush fills by turning each into regions of surface pixels and
 * painting those through the DC's clip. A call resolves the DC, takes a snapshot of its state,
 * shifts the coordinates to the surface and works out the pixels inside OnSurface, which holds the
 * surface's mutex. Shapes with both parts go through FillAndStroke, which keeps brush and pen off
 * each other's pixels so that a raster operation acts once on each. The snapshot keeps the
 * selected pen and brush alive and unchanged for the whole call, whatever other threads select
 * meanwhile.
 */
#include "platform/gdi/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/paint.h"
#include "platform/gdi/detail/raster.h"
#include "platform/gdi/detail/region_object.h"
#include "platform/gdi/regions.h"

namespace wingdi {

namespace {

// Cutting to the limit leaves room in an int for later steps such as right - 1 or adding a pen's
// margin to an edge.
int Coord(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit, kCoordLimit));
}

POINT ToSurface(const DrawContext& c, POINT p) {
    return POINT{Coord(p.x + c.OffsetX()), Coord(p.y + c.OffsetY())};
}

// Each edge is cut on its own, so a rectangle wholly beyond the limit collapses: left 200000000
// and right 300000000 both become 134217728, which makes an empty region.
RECT ToSurface(const DrawContext& c, const RECT& r) {
    return RECT{Coord(r.left + c.OffsetX()), Coord(r.top + c.OffsetY()), Coord(r.right + c.OffsetX()),
                Coord(r.bottom + c.OffsetY())};
}

// Shapes accept their corners in any order. FillRect, FrameRect and the inverting calls do not use
// this, so a reversed rectangle gives them an empty region.
RECT Ordered(int left, int top, int right, int bottom) {
    return RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// The pixels a pen puts down along a path: "on" pixels, and the gaps of a dashed cosmetic pen.
struct Stroke {
    Region on;
    // Stays empty for wide pens and for outlines built as the difference of two shapes.
    Region off;
};

bool IsCosmetic(const PenObject& pen) {
    return pen.Width() <= 1;
}

// The stroke of a path (surface pixels) inside the box. A closed path joins its last point to its
// first. One dash walk runs along the whole path.
Stroke BuildStroke(const PenObject& pen, const std::vector<POINT>& points, bool closed, const RECT& box) {
    // A stroke lies within its pen's width of its points' rows: a builder row for each of the box's rows would
    // cost a whole window's height for every short line.
    std::int64_t low = INT64_MAX, high = INT64_MIN;
    for (const POINT& p : points) {
        low = std::min<std::int64_t>(low, p.y);
        high = std::max<std::int64_t>(high, p.y);
    }
    // For a one-pixel pen the margin is 2, so points on rows 10 to 12 get builder rows [8, 15),
    // cut to the box. A path wholly above or below the box gets no rows at all.
    const std::int64_t margin = std::int64_t{std::max(pen.Width(), 1)} + 1;
    const int top = static_cast<int>(std::clamp<std::int64_t>(low - margin, box.top, box.bottom));
    const int bottom = static_cast<int>(std::clamp<std::int64_t>(high + margin + 1, top, box.bottom));
    RegionBuilder on(top, bottom, box.left, box.right), off(top, bottom, box.left, box.right);
    // An open path must hold at least one point, or the unsigned subtraction wraps around. A
    // closed path has one segment more, and the modulo below leads it back to point 0.
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    if (IsCosmetic(pen)) {
        DashWalk dashes{&DashRuns(pen.Style())};
        for (std::size_t i = 0; i < segments; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % points.size()];
            AddThinLine(a.x, a.y, b.x, b.y, dashes, on, &off);
        }
    } else {
        // No dash walk is passed here, so a wide pen draws solid whatever its style.
        for (std::size_t i = 0; i < segments; ++i) {
            const POINT& a = points[i];
            const POINT& b = points[(i + 1) % points.size()];
            AddWideLine(on, a.x, a.y, b.x, b.y, pen.Width());
        }
    }
    // All segments end up in one union, so a pixel shared by several of them is painted once.
    // Polyline avoids this for thin pens, where crossings must show.
    return Stroke{on.Build(), off.Build()};
}

// With a transparent background the gaps are left alone, and FillAndStroke then leaves them to the
// fill.
bool GapsShown(const DrawContext& c, const PenObject& pen) {
    return c.state.bkMode == OPAQUE && IsCosmetic(pen) && !DashRuns(pen.Style()).empty();
}

void PaintStroke(const DrawContext& c, const Region& clip, const PenObject& pen, const Stroke& stroke) {
    Surface& surface = *c.surface;
    PaintMask(surface, stroke.on, clip, SolidPaint(surface.Format(), pen.LogPen().lopnColor), c.state.rop2);
    if (GapsShown(c, pen))
        PaintMask(surface, stroke.off, clip, SolidPaint(surface.Format(), c.state.bkColor), c.state.rop2);
}

// The pixels a stroke really paints.
Region Painted(const DrawContext& c, const PenObject& pen, const Stroke& stroke) {
    return GapsShown(c, pen) ? Region::Combine(stroke.on, stroke.off, Region::Op::Or) : stroke.on;
}

// Runs draw(clip, box) on the DC's surface under the surface's mutex; box bounds the clip, and so the
// pixels worth working out.
template <class F> BOOL OnSurface(const DrawContext& c, F&& draw) {
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    const Region clip = c.EffectiveClip();
    if (clip.Empty())
        return TRUE;
    draw(clip, clip.Box());
    return TRUE;
}

// A shape with an outline and a fill: the fill stops where the outline starts.
void FillAndStroke(const DrawContext& c, const Region& clip, const Region& fill, const Stroke* stroke) {
    Region inside = fill;
    // Without this cut, brush and pen would both act on the border pixels, and with R2_XORPEN the
    // outline would show a mix of the two colours.
    if (stroke && c.state.pen)
        inside = Region::Combine(fill, Painted(c, *c.state.pen, *stroke), Region::Op::Diff);
    if (c.state.brush)
        if (const std::optional<Paint> paint = BrushPaint(c, *c.state.brush))
            PaintMask(*c.surface, inside, clip, *paint, c.state.rop2);
    if (stroke && c.state.pen)
        PaintStroke(c, clip, *c.state.pen, *stroke);
}

// The pen's outer and inner boxes around a rectangle: a one-pixel pen lies on the rectangle's edge pixels,
// a wider one is centred there, or kept inside with PS_INSIDEFRAME.
void PenBoxes(const PenObject& pen, const RECT& r, RECT& outer, RECT& inner) {
    const int w = pen.Width();
    outer = r;
    if (w > 1 && pen.Style() != PS_INSIDEFRAME) {
        // An even width puts the extra pixel to the right and below. For edges 10 and 20, width 3
        // gives outer 9 to 21 and inner 12 to 18; width 4 gives outer 9 to 22 and inner 13 to 18.
        const int before = (w - 1) / 2, after = w - 1 - before;
        outer = RECT{r.left - before, r.top - before, r.right + after, r.bottom + after};
    }
    inner = RECT{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
}

std::vector<POINT> SurfacePoints(const DrawContext& c, const POINT* points, int count) {
    std::vector<POINT> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = ToSurface(c, points[i]);
    return out;
}

// A box shape (rectangle or ellipse): region(box) gives its pixels.
template <class Shape> BOOL DrawBoxShape(HDC hdc, int left, int top, int right, int bottom, Shape region) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const DrawContext c = dc->Snapshot();
    const RECT box = ToSurface(c, Ordered(left, top, right, bottom));
    return OnSurface(c, [&](const Region& clip, const RECT& area) {
        const PenObject* pen = c.state.pen.get();
        if (!pen || pen->IsNull()) {
            // Without a pen the shape is one pixel smaller at the right and bottom: edges 10 and
            // 20 fill pixels 10 to 18, while a one-pixel pen would also cover pixel 19.
            FillAndStroke(c, clip, region(RECT{box.left, box.top, box.right - 1, box.bottom - 1}, area),
                          nullptr);
            return;
        }
        RECT outer, inner;
        PenBoxes(*pen, box, outer, inner);
        const Region outerRegion = region(outer, area);
        const Region innerRegion = region(inner, area);
        // The outline is what the outer shape has beyond the inner one. Its gap region is empty,
        // so it is solid for every pen style; Rectangle handles dashed pens before coming here.
        Stroke stroke{Region::Combine(outerRegion, innerRegion, Region::Op::Diff), Region()};
        FillAndStroke(c, clip, innerRegion, &stroke);
    });
}

} // namespace

} // namespace wingdi

using namespace wingdi;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    std::lock_guard<std::mutex> guard(dc->Mutex());
    if (previous)
        *previous = dc->State().currentPosition;
    dc->State().currentPosition = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    DrawContext c;
    POINT from;
    {
        // The position is read, moved and copied with the state under one lock, so two threads
        // calling LineTo on the same DC cannot both start from the same point. The lock is
        // released before the surface's mutex is taken.
        std::lock_guard<std::mutex> guard(dc->Mutex());
        from = dc->State().currentPosition;
        dc->State().currentPosition = POINT{x, y};
        c = dc->SnapshotLocked();
    }
    // The position has already moved by now, so a null pen still advances it.
    if (!c.state.pen || c.state.pen->IsNull())
        return TRUE;
    const std::vector<POINT> path{ToSurface(c, from), ToSurface(c, POINT{x, y})};
    return OnSurface(c, [&](const Region& clip, const RECT& area) {
        PaintStroke(c, clip, *c.state.pen, BuildStroke(*c.state.pen, path, false, area));
    });
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawContext c = dc->Snapshot();
    if (!c.state.pen || c.state.pen->IsNull())
        return TRUE;
    const PenObject& pen = *c.state.pen;
    const std::vector<POINT> path = SurfacePoints(c, points, count);
    return OnSurface(c, [&](const Region& clip, const RECT& area) {
        // A wide polyline is painted as one union. Painted one by one, its segments would overlap
        // at the joints and cancel there under R2_XORPEN.
        if (!IsCosmetic(pen)) {
            PaintStroke(c, clip, pen, BuildStroke(pen, path, false, area));
            return;
        }
        // Thin segments are drawn one by one, as GDI does: each leaves out its last pixel, so each vertex is
        // drawn once, and a crossing drawn with XOR shows both lines. The dashes run on across segments.
        DashWalk dashes{&DashRuns(pen.Style())};
        for (std::size_t i = 0; i + 1 < path.size(); ++i) {
            RegionBuilder on(area.top, area.bottom, area.left, area.right);
            RegionBuilder off(area.top, area.bottom, area.left, area.right);
            AddThinLine(path[i].x, path[i].y, path[i + 1].x, path[i + 1].y, dashes, on, &off);
            PaintStroke(c, clip, pen, Stroke{on.Build(), off.Build()});
        }
    });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    // Two points are enough: the closed path runs to the second point and back, so the outline
    // still draws a line.
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawContext c = dc->Snapshot();
    const std::vector<POINT> path = SurfacePoints(c, points, count);
    return OnSurface(c, [&](const Region& clip, const RECT& area) {
        const Region fill = PolygonRegion(path.data(), count, c.state.polyFillMode, area.top, area.bottom);
        const PenObject* pen = c.state.pen.get();
        if (!pen || pen->IsNull()) {
            FillAndStroke(c, clip, fill, nullptr);
            return;
        }
        // The outline may overlap the fill on both sides of the edge; FillAndStroke takes the
        // painted pixels out of the fill.
        const Stroke stroke = BuildStroke(*pen, path, true, area);
        FillAndStroke(c, clip, fill, &stroke);
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const DrawContext c = dc->Snapshot();
    const PenObject* pen = c.state.pen.get();
    if (pen && !pen->IsNull() && IsCosmetic(*pen) && !DashRuns(pen->Style()).empty()) {
        // A dashed outline walks the border as a closed path.
        const RECT r = ToSurface(c, Ordered(left, top, right, bottom));
        // The corners are the last pixels inside the rectangle, since its right and bottom edges
        // are exclusive. The fill below starts one pixel further in, so gaps left transparent show
        // the old picture and not the brush.
        const std::vector<POINT> path{
            {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
        return OnSurface(c, [&](const Region& clip, const RECT& area) {
            const Stroke stroke = BuildStroke(*pen, path, true, area);
            FillAndStroke(c, clip, Region::FromRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1),
                          &stroke);
        });
    }
    return DrawBoxShape(hdc, left, top, right, bottom,
                        [](const RECT& r, const RECT&) { return Region::FromRect(r); });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return DrawBoxShape(hdc, left, top, right, bottom, [](const RECT& r, const RECT& area) {
        return EllipseRegion(r.left, r.top, r.right, r.bottom, area.top, area.bottom);
    });
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const DrawContext c = dc->Snapshot();
    if (!c.state.pen || c.state.pen->IsNull())
        return TRUE;
    const RECT box = ToSurface(c, Ordered(left, top, right, bottom));
    const POINT start = ToSurface(c, POINT{xStart, yStart}), end = ToSurface(c, POINT{xEnd, yEnd});
    // Angles grow counter-clockwise on the screen, whose y axis points down.
    const double cx = (static_cast<double>(box.left) + box.right) / 2, cy = (static_cast<double>(box.top) + box.bottom) / 2;
    // Subtracting y from cy turns the downward axis round. In the box (0, 0, 10, 10) the centre is
    // (5, 5), so (10, 5) lies at angle 0 and (5, 0) at a quarter turn.
    auto angleOf = [cx, cy](double x, double y) { return std::atan2(cy - y, x - cx); };
    constexpr double kTurn = 6.283185307179586;
    auto turn = [](double a) { return a < 0 ? a + kTurn : a; };
    const double from = angleOf(start.x, start.y);
    // The remainder brings the difference within half a turn either way, and turn lifts a negative
    // one by a full turn. From angle 3 to -3 the difference -6 becomes about 0.28, the short way
    // across the half-turn mark.
    double sweep = turn(std::remainder(angleOf(end.x, end.y) - from, kTurn));
    // Start and end in the same direction mean the whole ellipse, not an empty arc.
    if (sweep <= 0)
        sweep = kTurn;
    return OnSurface(c, [&](const Region& clip, const RECT& area) {
        RECT outer, inner;
        PenBoxes(*c.state.pen, box, outer, inner);
        const Region ring = Region::Combine(EllipseRegion(outer.left, outer.top, outer.right, outer.bottom, area.top, area.bottom),
                                            EllipseRegion(inner.left, inner.top, inner.right, inner.bottom, area.top, area.bottom),
                                            Region::Op::Diff);
        // The ring is cut only by rows, so this builder also drops the columns outside the clip's
        // box.
        RegionBuilder kept(area.top, area.bottom, area.left, area.right);
        ring.ForEachRect([&](int rowTop, int rowBottom, int x0, int x1) {
            // Each ring pixel is tested at its centre. With box (0, 0, 10, 10), start (10, 5) and
            // end (5, 0), pixel (8, 1) lies at an eighth of a turn and is kept; pixel (1, 8) lies
            // at five eighths and is dropped.
            for (int y = rowTop; y < rowBottom; ++y)
                for (int x = x0; x < x1; ++x)
                    if (turn(std::remainder(angleOf(x + 0.5, y + 0.5) - from, kTurn)) <= sweep)
                        kept.AddSpan(y, x, x + 1);
        });
        PaintStroke(c, clip, *c.state.pen, Stroke{kept.Build(), Region()});
    });
}

namespace {

// Fills a region (surface pixels) with a brush, copying it or through the DC's raster operation.
BOOL FillWithBrush(const DrawContext& c, const Region& area, const BrushObject& brush, bool useRop2) {
    return OnSurface(c, [&](const Region& clip, const RECT&) {
        // When BrushPaint gives no paint, nothing is drawn and the call still succeeds.
        if (const std::optional<Paint> paint = BrushPaint(c, brush))
            PaintMask(*c.surface, area, clip, *paint, useRop2 ? c.state.rop2 : R2_COPYPEN);
    });
}

} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    std::shared_ptr<BrushObject> brush = dc ? ResolveBrush(hbrush) : nullptr;
    if (!brush)
        return 0;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DrawContext c = dc->Snapshot();
    // FillRect and FrameRect copy the brush whatever raster operation the DC has selected.
    return FillWithBrush(c, Region::FromRect(ToSurface(c, *rect)), *brush, false);
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    std::shared_ptr<BrushObject> brush = dc ? ResolveBrush(hbrush) : nullptr;
    if (!brush)
        return 0;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DrawContext c = dc->Snapshot();
    const RECT r = ToSurface(c, *rect);
    // The frame is one pixel wide inside the rectangle. At a width or height of 2 or less the
    // inner rectangle is empty, so everything is painted: (0, 0, 2, 5) gives all ten pixels.
    const Region ring =
        Region::Combine(Region::FromRect(r),
                        Region::FromRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), Region::Op::Diff);
    return FillWithBrush(c, ring, *brush, false);
}

namespace {

// Inverts the pixels that shape picks of the rectangle (in surface coordinates).
BOOL InvertShape(HDC hdc, const RECT* rect, Region (*shape)(const RECT&)) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DrawContext c = dc->Snapshot();
    const Region area = shape(ToSurface(c, *rect));
    // R2_NOT uses only the pixels already there, so an empty Paint will do. Repeating the call
    // with the same rectangle and clip restores the picture.
    return OnSurface(
        c, [&](const Region& clip, const RECT&) { PaintMask(*c.surface, area, clip, Paint{}, R2_NOT); });
}

// Every other pixel of the border, counted from the corner.
Region FocusDots(const RECT& r) {
    Region dots;
    if (r.right <= r.left || r.bottom <= r.top)
        return dots;
    auto dot = [&](LONG x, LONG y) {
        // Parity is counted from the rectangle's corner and not from the clip, so a second call
        // hits the same dots and erases them. A 4 x 3 rectangle at (0, 0) gets (0, 0), (2, 0), (0,
        // 2), (2, 2) and (3, 1).
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            dots = Region::Combine(dots, Region::FromRect(x, y, x + 1, y + 1), Region::Op::Or);
    };
    for (LONG x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // The corner rows are already done, so the sides run only between them. The checks on the
    // opposite edge skip it when the rectangle is a single row or column.
    for (LONG y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return dots;
}

} // namespace

BOOL InvertRect(HDC hdc, const RECT* rect) {
    return InvertShape(hdc, rect, [](const RECT& r) { return Region::FromRect(r); });
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
    return InvertShape(hdc, rect, &FocusDots);
}


namespace {

BOOL FillRegionWith(HDC hdc, HRGN hregion, HBRUSH hbrush, bool selected) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    std::shared_ptr<RegionObject> region = ResolveRegion(hregion);
    if (!region)
        return FALSE;
    const DrawContext c = dc->Snapshot();
    // PaintRgn takes the brush from the same snapshot as the raster operation it is painted with,
    // and never looks at hbrush.
    std::shared_ptr<BrushObject> brush = selected ? c.state.brush : ResolveBrush(hbrush);
    if (!brush)
        return FALSE;
    // Get returns a copy made under the region's own mutex, so shifting it to surface coordinates
    // leaves the caller's region as it was.
    Region area = region->Get();
    // Unlike the rectangle calls, which cut coordinates at the limit, a region pushed out of range
    // makes the call fail with nothing drawn.
    if (!area.Offset(ClampToInt(c.OffsetX()), ClampToInt(c.OffsetY())))
        return FALSE;
    return FillWithBrush(c, area, *brush, selected);
}

} // namespace

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    return FillRegionWith(hdc, region, brush, false);
}

BOOL PaintRgn(HDC hdc, HRGN region) {
    return FillRegionWith(hdc, region, nullptr, true);
}
