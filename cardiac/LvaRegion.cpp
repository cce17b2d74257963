/*
 * Fills a contour's polygon once through GDI, on an off-screen canvas the size of its bounding
 * box, and copies the pixels into the bytes that Contains looks up. The GDI objects last only as
 * long as Create; the box and mask stay.
 */
#include "cardiac/LvaRegion.h"

#include <cmath>
#include <new>

#include "cardiac/QcaCanvas.h"
#include "platform/gdi/regions.h"

namespace {

// An HRGN deleted at the end of its scope.
struct OwnedRegion {
    HRGN handle;
    ~OwnedRegion() {
        if (handle)
            DeleteObject(handle);
    }
};

} // namespace

bool LvaRegion::Create(const CPoint* points, int count) {
    m_box = CRect();
    m_mask.clear();
    if (!points || count < 3)
        return false;
    OwnedRegion region{CreatePolygonRgn(points, count, WINDING)};
    RECT box{};
    if (!region.handle || GetRgnBox(region.handle, &box) == RGN_ERROR || box.right <= box.left ||
        box.bottom <= box.top)
        return false;
    const int width = box.right - box.left, height = box.bottom - box.top;
    // The region itself paints the mask: its pixels are exactly the ones PtInRegion grants.
    QcaCanvas canvas(width, height, kQcaBlack);
    // The canvas starts at the box's corner: a box from (200, 150) to (320, 260) has a 120 x 110
    // canvas, so the region moves by (-200, -150).
    if (!canvas.Ok() || OffsetRgn(region.handle, -box.left, -box.top) == RGN_ERROR)
        return false;
    HBRUSH white = CreateSolidBrush(kQcaWhite);
    const BOOL filled = FillRgn(canvas.Dc(), region.handle, white);
    DeleteObject(white);
    if (!filled)
        return false;
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    try {
        m_mask.resize(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint32_t* bits = canvas.Bits();
    for (std::size_t i = 0; i < size; ++i)
        m_mask[i] = (bits[i] & 0xFFu) != 0;
    // Set last, so a failure at an earlier step leaves an empty box and Contains answers false
    // without reading the mask.
    m_box = CRect(box.left, box.top, box.right, box.bottom);
    return true;
}
