// The clip region of a DC.
#include <new>

#include "platform/gdi/detail/dc_object.h"
#include "platform/gdi/detail/region_object.h"
#include "platform/gdi/regions.h"

namespace wingdi {

namespace {

// The surface's area in the DC's device pixels.
Region DeviceArea(const DrawContext& c) {
    // Locks the surface itself, so callers must not hold its mutex. EffectiveClip answers in
    // surface pixels, and moving by the negative origin turns that into device pixels: a 200 x 100
    // surface with origin (10, 20) and no clip gives (-10, -20) to (190, 80).
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    Region area = c.EffectiveClip();
    area.Offset(-c.origin.x, -c.origin.y);
    return area;
}

// Sets the clip to what make(current) gives, current being the clip or, without one, the whole surface
// (device pixels). The kind of the clip as cut to the surface, or RGN_ERROR.
template <class F> int ChangeClip(HDC hdc, F&& make) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return RGN_ERROR;
    try {
        const DrawContext c = dc->Snapshot();
        // Without a clip the operation starts from the surface's area, so excluding a rectangle
        // leaves the surface minus that rectangle.
        const Region current = c.state.clip ? *c.state.clip : DeviceArea(c);
        std::optional<Region> next = make(current, c);
        if (!next)
            return RGN_ERROR;
        // A clip is replaced by a new constant region, never edited in place, because snapshots
        // share the old one. Allocating before the lock means that running out of memory here
        // leaves the DC's clip as it was.
        auto clip = std::make_shared<const Region>(std::move(*next));
        {
            std::lock_guard<std::mutex> guard(dc->Mutex());
            dc->State().clip = clip;
        }
        // The kind is measured on this call's own snapshot with the new clip put in, so another
        // thread's change cannot alter the answer. The cut to the surface affects only the result:
        // the stored clip keeps any parts beyond it.
        DrawContext after = c;
        after.state.clip = clip;
        return DeviceArea(after).Complexity();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return RGN_ERROR;
    }
}

// Logical to device pixels: with the viewport origin at (5, 5), 0 to 10 becomes 5 to 15. The
// 64-bit sums are clamped, so huge rectangles stay huge instead of wrapping.
RECT DeviceRect(const DrawContext& c, int left, int top, int right, int bottom) {
    const std::int64_t dx = c.state.viewportOrg.x, dy = c.state.viewportOrg.y;
    return RECT{ClampToInt(left + dx), ClampToInt(top + dy), ClampToInt(right + dx), ClampToInt(bottom + dy)};
}

} // namespace

} // namespace wingdi

using namespace wingdi;

int SelectClipRgn(HDC hdc, HRGN region) {
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN hregion, int mode) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return RGN_ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    if (!hregion) {
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return RGN_ERROR;
        }
        DrawContext c;
        {
            // Removing the clip and taking the snapshot share one lock, so the kind returned is
            // that of the DC without a clip. SnapshotLocked is needed because Snapshot would lock
            // the same mutex again.
            std::lock_guard<std::mutex> guard(dc->Mutex());
            dc->State().clip.reset();
            c = dc->SnapshotLocked();
        }
        return DeviceArea(c).Complexity();
    }
    std::shared_ptr<RegionObject> region = ResolveRegion(hregion);
    if (!region)
        return RGN_ERROR;
    // A copy, so later changes to the region object do not reach the clip.
    const Region given = region->Get();
    return ChangeClip(hdc, [&](const Region& current, const DrawContext&) -> std::optional<Region> {
        // Indexed by mode - RGN_AND, so the order must follow the RGN_ constants: RGN_DIFF (4)
        // gives index 3. RGN_COPY would index past the end and therefore returns first.
        static constexpr Region::Op kOps[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor,
                                              Region::Op::Diff};
        if (mode == RGN_COPY)
            return given;
        return Region::Combine(current, given, kOps[mode - RGN_AND]);
    });
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ChangeClip(hdc, [&](const Region& current, const DrawContext& c) -> std::optional<Region> {
        return Region::Combine(current, Region::FromRect(DeviceRect(c, left, top, right, bottom)),
                               Region::Op::And);
    });
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    return ChangeClip(hdc, [&](const Region& current, const DrawContext& c) -> std::optional<Region> {
        // The order of operands matters for Diff: the rectangle is taken out of the current clip.
        return Region::Combine(current, Region::FromRect(DeviceRect(c, left, top, right, bottom)),
                               Region::Op::Diff);
    });
}

int GetClipBox(HDC hdc, LPRECT rect) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return RGN_ERROR;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    const DrawContext c = dc->Snapshot();
    const Region area = DeviceArea(c);
    *rect = area.Box();
    // Back to logical coordinates: with the viewport origin at (5, 5), a box from 0 to 100 is
    // reported as -5 to 95. An empty area's box is not shifted.
    if (!area.Empty())
        OffsetRect(rect, -c.state.viewportOrg.x, -c.state.viewportOrg.y);
    return area.Complexity();
}

int GetClipRgn(HDC hdc, HRGN hregion) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return -1;
    std::shared_ptr<RegionObject> region = ResolveRegion(hregion);
    if (!region)
        return -1;
    std::shared_ptr<const Region> clip;
    {
        // Taking the pointer is enough under the lock, as the region behind it does not change;
        // the copy into the caller's region is made after the DC is free again.
        std::lock_guard<std::mutex> guard(dc->Mutex());
        clip = dc->State().clip;
    }
    if (!clip)
        return 0;
    region->Set(*clip);
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
    std::shared_ptr<DcObject> dc = ResolveDc(hdc);
    if (!dc)
        return FALSE;
    const DrawContext c = dc->Snapshot();
    // EffectiveClip reads the surface's size, hence the lock. The test is made in surface pixels,
    // the same one GetPixel and SetPixel apply.
    std::lock_guard<std::mutex> guard(c.surface->Mutex());
    return c.EffectiveClip().Contains(c.SurfaceX(x), c.SurfaceY(y)) ? TRUE : FALSE;
}
