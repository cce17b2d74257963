#pragma once
// The object behind an HRGN. Regions change after they are made (CombineRgn,
// OffsetRgn, SetRectRgn), so the pixels are guarded by the object's own mutex.
#include <memory>
#include <mutex>

#include "platform/gdi/detail/gdi_object.h"
#include "platform/gdi/detail/region.h"

namespace wingdi {

class RegionObject final : public GdiObject {
public:
    explicit RegionObject(Region region) : GdiObject(OBJ_REGION), m_region(std::move(region)) {}
    int Describe(int, void*) const override { return 0; }

    Region Get() const {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_region;
    }
    void Set(Region region) {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_region = std::move(region);
    }
    template <class F> auto With(F&& f) {
        std::lock_guard<std::mutex> guard(m_mutex);
        return f(m_region);
    }

private:
    mutable std::mutex m_mutex;
    Region m_region;
};

inline std::shared_ptr<RegionObject> ResolveRegion(HGDIOBJ handle) noexcept {
    return GdiHandles().ResolveAs<RegionObject>(handle, OBJ_REGION);
}

// The region of a polygon under a fill mode, cut to the rows [top, bottom).
Region PolygonRegion(const POINT* points, int count, int fillMode, int top, int bottom);
// The region of an ellipse filling [left, right) x [top, bottom), cut to the rows [rowTop, rowBottom).
Region EllipseRegion(double left, double top, double right, double bottom, int rowTop, int rowBottom);

} // namespace wingdi
