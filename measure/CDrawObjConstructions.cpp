// Point storage of the guided constructions (gonometry, coxometry). Their derived points are laid out by
// their drawing.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/GeometryMath.h"

void CDrawObj::AddGonometryPoint(CPoint point, CDrawManager* layer) {
    if (m_nPoints <= 0) {
        // The femoral centre also seeds the square's corners until the drawing lays them out.
        for (int i = 0; i < 5; ++i)
            m_ptGono[i] = point;
        m_nPoints = 5;
    } else if (m_nPoints < kGonoSlots) {
        m_ptGono[m_nPoints++] = point;
    }
    if (layer)
        layer->InvalidateObject(this);
}

void CDrawObj::AddCoxometryPoint(CPoint point, CDrawManager* layer) {
    if (m_nPoints < 0)
        m_nPoints = 0;
    if (m_nPoints < kCoxoPoints)
        m_ptCoxo[m_nPoints++] = point;
    if (layer)
        layer->InvalidateObject(this);
}

void CDrawObj::RelayFemoralSquare(int handle, float halfSize) {
    CPoint* g = m_ptGono;
    const CPoint c = g[0];
    // In 64 bits, saturated: the points may come from a file.
    auto corners = [g, c](int64_t leftX, int64_t b) {
        g[1] = CPoint(Saturate(leftX), Saturate(c.y - b));
        g[2] = CPoint(Saturate(leftX), Saturate(c.y + b));
        g[3] = CPoint(Saturate(leftX + 2 * b), Saturate(c.y + b));
        g[4] = CPoint(Saturate(leftX + 2 * b), Saturate(c.y - b));
    };
    auto half = [c](const CPoint& corner) { return std::llabs(int64_t{c.x} - corner.x); };
    switch (handle) {
    case 1: {
        const int64_t b = TruncInt(halfSize);
        corners(c.x - b, b);
        break;
    }
    case 2:
        corners(g[1].x, half(g[1]));
        break;
    case 3:
        corners(g[2].x, half(g[2]));
        break;
    case 4:
        corners(g[3].x - 2 * half(g[3]), half(g[3]));
        break;
    case 5:
        corners(g[4].x - 2 * half(g[4]), half(g[4]));
        break;
    default:
        break;
    }
}
