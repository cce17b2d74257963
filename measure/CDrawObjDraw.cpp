// Drawing primitives of the annotation objects.
#include <cmath>

#include "measure/CDrawObj.h"
#include "measure/GeometryMath.h"
#include "platform/gdi/drawing.h"
#include "platform/mfc/CDC.h"

void CDrawObj::DrawCentreCross(CDC* dc, const CRect& rect) {
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    dc->MoveTo(cx, cy + 3);
    dc->LineTo(cx, cy - 4);
    dc->MoveTo(cx + 3, cy);
    dc->LineTo(cx - 4, cy);
}

void ArrowTo(HDC dc, POINT tip, int width, float angle, BOOL filled) {
    POINT from{};
    MoveToEx(dc, 0, 0, &from);
    const float vx = static_cast<float>(tip.x) - static_cast<float>(from.x);
    const float vy = static_cast<float>(tip.y) - static_cast<float>(from.y);
    const float length = std::sqrt(vx * vx + vy * vy);
    if (!(length > 0) || !std::isfinite(length)) {
        MoveToEx(dc, from.x, from.y, nullptr);
        return;
    }
    // Left normal of the shaft; th spans half the head's width along it, ta the head's length along the shaft.
    const float nx = -vy, ny = vx;
    const float th = static_cast<float>(width) / (2 * length);
    const float ta = static_cast<float>(width) / (std::tan(angle) * length);
    const float baseX = static_cast<float>(tip.x) - ta * vx, baseY = static_cast<float>(tip.y) - ta * vy;
    const POINT base{TruncInt(baseX), TruncInt(baseY)};
    const POINT c1{TruncInt(baseX + th * nx), TruncInt(baseY + th * ny)};
    const POINT c2{TruncInt(baseX - th * nx), TruncInt(baseY - th * ny)};
    MoveToEx(dc, from.x, from.y, nullptr);
    if (filled) {
        LineTo(dc, tip.x, tip.y);
        const POINT head[] = {tip, c1, c2};
        Polygon(dc, head, 3);
        return;
    }
    for (const POINT& p : {base, c1, tip, c2, base})
        LineTo(dc, p.x, p.y);
    MoveToEx(dc, tip.x, tip.y, nullptr);
}
