#pragma once
// A contour's polygon region (winding fill) as the platform's GDI makes it, with GDI's pixel rule: the
// pixels whose centre lies inside, a centre on a left or top edge inside, on a right or bottom edge outside.
// The wall motion tests tens of millions of points against two such regions, so the region is filled once
// into a byte mask over its bounding box and every test is a lookup.
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/mfc/CPoint.h"
#include "platform/mfc/CRect.h"

class LvaRegion {
public:
    LvaRegion() = default;
    // False, the region empty, for fewer than 3 points or when the platform cannot make the region.
    bool Create(const CPoint* points, int count);
    bool Contains(int x, int y) const {
        const int64_t cx = int64_t{x} - m_box.left, cy = int64_t{y} - m_box.top;
        if (cx < 0 || cy < 0 || cx >= m_box.Width() || cy >= m_box.Height())
            return false;
        return m_mask[static_cast<std::size_t>(cy) * static_cast<std::size_t>(m_box.Width()) +
                      static_cast<std::size_t>(cx)] != 0;
    }
    // Points in floating coordinates are tested at their integer part, as a point handed to the region
    // through an integer is. Inline: the wall motion's searches make tens of millions of these tests.
    bool Contains(double x, double y) const {
        if (!(std::fabs(x) < 1e9) || !(std::fabs(y) < 1e9))
            return false;
        return Contains(static_cast<int>(x), static_cast<int>(y));
    }
    const CRect& Box() const { return m_box; }

private:
    CRect m_box;
    std::vector<uint8_t> m_mask;
};
