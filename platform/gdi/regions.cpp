/*
 * Carries out the region calls on handles. The creating calls check their coordinates, build a
 * Region and pass it to InsertRegion, which wraps it in a shared object and returns the handle for
 * it. The other calls resolve handles back to objects and read or change the Region inside; the
 * shared pointer they hold keeps the object alive until the call returns. PolygonRegion and
 * EllipseRegion do the rasterizing and also take a range of rows, so that no more than those rows
 * are worked out.
 */
#include "platform/gdi/regions.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "platform/gdi/detail/raster.h"
#include "platform/gdi/detail/region_object.h"
#include "platform/win32/errors.h"

namespace wingdi {

namespace {

bool InRange(std::int64_t v) {
    return v >= -kCoordLimit && v <= kCoordLimit;
}

// Takes the region over by move. Running out of memory for the object becomes a null handle with
// the error set, instead of an exception leaving the call.
HRGN InsertRegion(Region region) {
    std::shared_ptr<RegionObject> object;
    try {
        object = std::make_shared<RegionObject>(std::move(region));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HRGN>(InsertObject(std::move(object)));
}

// The rectangle with its corners in order, or false for coordinates beyond the range.
bool OrderedRect(int left, int top, int right, int bottom, RECT& out) {
    if (!InRange(left) || !InRange(top) || !InRange(right) || !InRange(bottom))
        return false;
    // Corners (10, 5) and (2, 8) become left 2, top 5, right 10, bottom 8.
    out = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    return true;
}

} // namespace

// The count must not be negative, as it is converted to an unsigned size. Corners are scaled to
// fixed point and fall on pixel corners, not centres.
Region PolygonRegion(const POINT* points, int count, int fillMode, int top, int bottom) {
    std::vector<std::vector<FixedPoint>> polygons(1);
    polygons[0].reserve(static_cast<std::size_t>(count));
    LONG low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        polygons[0].push_back(
            FixedPoint{std::int64_t{points[i].x} * kFixedOne, std::int64_t{points[i].y} * kFixedOne});
        low = std::min(low, points[i].y);
        high = std::max(high, points[i].y);
    }
    // Only the rows the polygon spans.
    RegionBuilder builder(std::max(top, low), std::min(bottom, high));
    AddPolygons(builder, polygons, fillMode);
    return builder.Build();
}

Region EllipseRegion(double left, double top, double right, double bottom, int rowTop, int rowBottom) {
    // Limited to +-2e9 before the conversion, since a double beyond int's range must not be cast.
    RegionBuilder builder(std::max(rowTop, static_cast<int>(std::max(-2e9, std::floor(top)))),
                          std::min(rowBottom, static_cast<int>(std::min(2e9, std::ceil(bottom)))));
    AddEllipse(builder, left, top, right, bottom);
    return builder.Build();
}

} // namespace wingdi

using wingdi::Region;
using wingdi::RegionObject;
using wingdi::ResolveRegion;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    RECT r;
    // Equal sides are accepted and give a valid handle to an empty region, not a failure.
    if (!wingdi::OrderedRect(left, top, right, bottom, r)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return wingdi::InsertRegion(Region::FromRect(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    RECT r;
    if (!wingdi::OrderedRect(left, top, right, bottom, r)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The rows are cut to the raster limit here, so a huge rectangle does not cost one pass for
    // each of its rows.
    return wingdi::InsertRegion(
        wingdi::EllipseRegion(r.left, r.top, r.right, r.bottom, -wingdi::kRasterLimit, wingdi::kRasterLimit));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Two points pass the check, but their edges run there and back on the same line, so the
    // region is empty.
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // One point out of range refuses the whole polygon before any work is done on it.
    for (int i = 0; i < count; ++i)
        if (!wingdi::InRange(points[i].x) || !wingdi::InRange(points[i].y)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    // Rasterizing allocates before InsertRegion is entered, so its own handler would not catch
    // that failure.
    try {
        return wingdi::InsertRegion(
            wingdi::PolygonRegion(points, count, fillMode, -wingdi::kRasterLimit, wingdi::kRasterLimit));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
    // The five modes are consecutive numbers, so this range test covers them and allows the table
    // lookup further down.
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    // Each handle is resolved only if the one before it was, and src2 is not looked at for
    // RGN_COPY, so it may be anything then.
    std::shared_ptr<RegionObject> target = ResolveRegion(dest);
    std::shared_ptr<RegionObject> a = target ? ResolveRegion(src1) : nullptr;
    std::shared_ptr<RegionObject> b = a && mode != RGN_COPY ? ResolveRegion(src2) : nullptr;
    if (!a || (mode != RGN_COPY && !b))
        return RGN_ERROR;
    try {
        // Copies first, so a destination that is also a source is read before it is written.
        Region result = a->Get();
        if (mode != RGN_COPY) {
            static constexpr Region::Op kOps[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor,
                                                  Region::Op::Diff};
            // The table follows the order of the modes: RGN_DIFF is 4, so index 3, Diff.
            result = Region::Combine(result, b->Get(), kOps[mode - RGN_AND]);
        }
        // Read before the move, which gives the contents away. The target is set only once the
        // result is complete, so running out of memory while combining leaves it as it was.
        const int kind = result.Complexity();
        target->Set(std::move(result));
        return kind;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return RGN_ERROR;
    }
}

BOOL PtInRegion(HRGN region, int x, int y) {
    std::shared_ptr<RegionObject> object = ResolveRegion(region);
    // A handle that does not resolve gives FALSE, the same answer as a point outside.
    return object && object->With([&](const Region& r) { return r.Contains(x, y); }) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
    std::shared_ptr<RegionObject> object = ResolveRegion(region);
    if (!object || !rect)
        return FALSE;
    RECT r;
    // Corners are put in order first, so a flipped rectangle tests the same pixels; one without
    // area gives FALSE.
    if (!wingdi::OrderedRect(rect->left, rect->top, rect->right, rect->bottom, r))
        return FALSE;
    return object->With([&](const Region& region) { return region.Intersects(r); }) ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, LPRECT rect) {
    std::shared_ptr<RegionObject> object = ResolveRegion(region);
    if (!object)
        return RGN_ERROR;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    // The box and the kind are taken in one visit to the object, from the same Region.
    return object->With([&](const Region& r) {
        *rect = r.Box();
        return r.Complexity();
    });
}

int OffsetRgn(HRGN region, int dx, int dy) {
    std::shared_ptr<RegionObject> object = ResolveRegion(region);
    if (!object)
        return RGN_ERROR;
    // Offset either moves the whole region or nothing, so RGN_ERROR means it stays where it was.
    return object->With([&](Region& r) { return r.Offset(dx, dy) ? r.Complexity() : RGN_ERROR; });
}

BOOL EqualRgn(HRGN a, HRGN b) {
    std::shared_ptr<RegionObject> first = ResolveRegion(a);
    std::shared_ptr<RegionObject> second = first ? ResolveRegion(b) : nullptr;
    if (!second)
        return FALSE;
    // Compares the pixels, not how the regions were made: the polygon (0, 0), (4, 0), (4, 4), (0,
    // 4) equals the rectangle 0, 0, 4, 4.
    return first->Get() == second->Get() ? TRUE : FALSE;
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    std::shared_ptr<RegionObject> object = ResolveRegion(region);
    RECT r;
    if (!object)
        return FALSE;
    if (!wingdi::OrderedRect(left, top, right, bottom, r)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Replaces the contents under the same handle. Coordinates out of range return before this,
    // leaving the old region in place.
    object->Set(Region::FromRect(r));
    return TRUE;
}
