// Point storage of the guided constructions (gonometry, coxometry). Their derived points are laid out by
// their drawing.
#include <cmath>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"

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
    auto corners = [g, c](int leftX, int b) {
        g[1] = CPoint(leftX, c.y - b);
        g[2] = CPoint(leftX, c.y + b);
        g[3] = CPoint(leftX + 2 * b, c.y + b);
        g[4] = CPoint(leftX + 2 * b, c.y - b);
    };
    switch (handle) {
    case 1: {
        const int b = static_cast<int>(halfSize);
        corners(c.x - b, b);
        break;
    }
    case 2:
        corners(g[1].x, std::abs(c.x - g[1].x));
        break;
    case 3:
        corners(g[2].x, std::abs(c.x - g[2].x));
        break;
    case 4: {
        const int b = std::abs(g[3].x - c.x);
        corners(g[3].x - 2 * b, b);
        break;
    }
    case 5: {
        const int b = std::abs(g[4].x - c.x);
        corners(g[4].x - 2 * b, b);
        break;
    }
    default:
        break;
    }
}
