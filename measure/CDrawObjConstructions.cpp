// The guided constructions (gonometry, coxometry): their point storage, their derived geometry and their
// drawing, which lays the derived points out again at every paint.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjView.h"
#include "measure/GeometryMath.h"
#include "measure/MouseToolState.h"
#include "platform/mfc/CDC.h"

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

// ---- derived geometry and drawing

namespace {

CPoint Plus(CPoint a, CPoint b) {
    return CPoint(Saturate(int64_t{a.x} + b.x), Saturate(int64_t{a.y} + b.y));
}

CPoint Minus(CPoint a, CPoint b) {
    return CPoint(Saturate(int64_t{a.x} - b.x), Saturate(int64_t{a.y} - b.y));
}

// a extended beyond itself by its distance from b: a + (a - b).
CPoint Extended(CPoint a, CPoint b) {
    return Plus(a, Minus(a, b));
}

CPoint Shifted(CPoint p, int dx, int dy) {
    return Plus(p, CPoint(dx, dy));
}

void Stroke(CDC* dc, POINT a, POINT b) {
    if (!dc)
        return;
    dc->MoveTo(a);
    dc->LineTo(b);
}

} // namespace

CPoint CDrawObj::FootOfPerpendicular(CPoint p, CPoint a, CPoint b) {
    if (a.y == b.y)
        return CPoint(p.x, a.y);
    if (a.x == b.x)
        return CPoint(a.x, p.y);
    const float dx = static_cast<float>(b.x) - static_cast<float>(a.x);
    const float dy = static_cast<float>(b.y) - static_cast<float>(a.y);
    const float m = dy / dx;
    const float c = static_cast<float>(a.y) - static_cast<float>(a.x) * m;
    const float g = static_cast<float>(p.x) * dx / dy + static_cast<float>(p.y);
    const float l = dx / dy + m;
    const float x = (g - c) / l;
    const float y = g + dx * (c - g) / (dy * l);
    return CPoint(TruncInt(x), TruncInt(y));
}

CPoint CDrawObj::Midpoint(CPoint a, CPoint b) {
    return CPoint(static_cast<int>((int64_t{a.x} + b.x) / 2), static_cast<int>((int64_t{a.y} + b.y) / 2));
}

BOOL CDrawObj::LocateOnSegment(CPoint p1, CPoint p2, CPoint q, int& position) {
    const float length = PointDistance(p1, p2), toP1 = PointDistance(q, p1), toP2 = PointDistance(q, p2);
    position = 0;
    if (length > toP1 && length > toP2)
        return TRUE;
    if (toP1 < toP2)
        position = 1;
    else if (toP2 < toP1)
        position = 2;
    return FALSE;
}

void CDrawObj::DrawConstructionText(int x, int y, CDC* dc, const CString& text) {
    if (!m_bTextVisible || !dc)
        return;
    // A text that far off any device cannot show, and the text output's own arithmetic would overflow.
    constexpr int64_t kFar = int64_t{1} << 20;
    if (std::llabs(int64_t{x}) > kFar || std::llabs(int64_t{y}) > kFar)
        return;
    if (!m_pFont)
        UpdateFont();
    dc->SetBkMode(TRANSPARENT);
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    const CSize extent = dc->GetTextExtent(text);
    m_rcText = CRect(x, y, Saturate(int64_t{x} + extent.cx), Saturate(int64_t{y} + extent.cy));
    dc->SetTextColor(kWhite);
    dc->TextOut(x, y, text);
    dc->SelectObject(previous);
}

void CDrawObj::DrawGonometry(int, int, CDC* dc) {
    const int n = std::min(m_nPoints, kGonoSlots);
    if (n <= 0)
        return;
    // The square grows with the image: large radiographs would otherwise show a dot.
    int s = 1;
    if (m_pDataset && m_pDataset->m_rows > 1023)
        s = m_pDataset->m_rows / 512;
    auto view = [this](CPoint p) { return ViewOf(CDoublePoint(p.x, p.y), m_fZoom, m_ptOffset); };
    CPoint* g = m_ptGono;
    // Until the ankle is placed the three angle points coincide at the femoral centre's view point (the
    // angle reads 0); the finished construction puts them in image pixels.
    const POINT s0 = view(g[0]);
    m_pt1.Set(s0.x, s0.y);
    m_pt2 = m_pt1;
    m_pt3 = m_pt1;
    if (g[0].x == g[2].x) {
        const int64_t b = int64_t{10} * s;
        g[1] = CPoint(Saturate(g[0].x - b), Saturate(g[0].y - b));
        g[2] = CPoint(Saturate(g[0].x - b), Saturate(g[0].y + b));
        g[3] = CPoint(Saturate(g[0].x + b), Saturate(g[0].y + b));
        g[4] = CPoint(Saturate(g[0].x + b), Saturate(g[0].y - b));
    }
    POINT m1{0, 0}, k1{0, 0};
    for (int i = 0; i < n; i = i == 0 ? 5 : i + 1) {
        const POINT at = view(g[i]);
        if (dc) {
            Stroke(dc, POINT{Saturate(int64_t{at.x} - 5), at.y}, POINT{Saturate(int64_t{at.x} + 5), at.y});
            Stroke(dc, POINT{at.x, Saturate(int64_t{at.y} - 5)}, POINT{at.x, Saturate(int64_t{at.y} + 5)});
            const POINT c1 = view(g[1]), c3 = view(g[3]);
            dc->Ellipse(c1.x, c1.y, c3.x, c3.y);
        }
        if (i == 6) {
            m1 = Midpoint(view(g[5]), view(g[6]));
            Stroke(dc, view(g[5]), view(g[6]));
        } else if (i == 8) {
            k1 = FootOfPerpendicular(m1, view(g[7]), view(g[8]));
            Stroke(dc, view(g[7]), view(g[8]));
            Stroke(dc, m1, k1);
            Stroke(dc, s0, k1);
        } else if (i == 10) {
            Stroke(dc, view(g[9]), view(g[10]));
            const POINT m2 = Midpoint(view(g[9]), view(g[10]));
            Stroke(dc, s0, m2);
            Stroke(dc, k1, m2);
            const CPoint knee = FootOfPerpendicular(Midpoint(g[5], g[6]), g[7], g[8]);
            const CPoint ankle = Midpoint(g[9], g[10]);
            m_pt1.Set(g[0].x, g[0].y);
            m_pt2.Set(knee.x, knee.y);
            m_pt3.Set(ankle.x, ankle.y);
        }
    }
    if (dc)
        dc->SetTextColor(m_logPen.lopnColor);
}

CDrawObj::CoxometryValues CDrawObj::LayoutCoxometry() {
    return RunCoxometry(nullptr);
}

void CDrawObj::DrawCoxometry(int, int, CDC* dc) {
    RunCoxometry(dc);
    if (dc)
        dc->SetTextColor(m_logPen.lopnColor);
}

CDrawObj::CoxometryValues CDrawObj::RunCoxometry(CDC* dc) {
    CoxometryValues v;
    const int n = std::min(m_nPoints, kCoxoPoints);
    CPoint* c = m_ptCoxo;
    auto view = [this](CPoint p) { return CPoint(ViewOf(CDoublePoint(p.x, p.y), m_fZoom, m_ptOffset)); };
    auto line = [&](CPoint a, CPoint b) { Stroke(dc, view(a), view(b)); };
    auto distance = [this](CPoint a, CPoint b) {
        return std::hypot((static_cast<double>(a.x) - b.x) * m_dSpacingX,
                          (static_cast<double>(a.y) - b.y) * m_dSpacingY);
    };
    auto text = [&](CPoint at, const char* s) {
        if (m_bShowMeasure)
            DrawConstructionText(at.x, at.y, dc, CString(s));
    };
    // One side of the hip, the left the mirror of the right: where the side point's foot n on the base line
    // lies against the roof line's foot and the base corner gives d (from the corner) and h (the height),
    // labelled; the side line is drawn. Its end point.
    auto side = [&](CPoint roofEnd, CPoint corner, CPoint point, CPoint foot, double& d, double& h,
                    const char* dName, const char* hName) {
        const CPoint n = FootOfPerpendicular(point, c[0], c[1]);
        CPoint p = point, from = p;
        int position = 0;
        if (LocateOnSegment(foot, corner, n, position)) {
            d = distance(n, corner);
            h = distance(n, point);
            from = Plus(roofEnd, Minus(n, foot));
            text(Shifted(Midpoint(view(corner), view(n)), 0, 10), dName);
            text(Shifted(Midpoint(view(point), view(n)), 10, 0), hName);
        } else if (position == 2) {
            const CPoint l0 = Minus(roofEnd, Minus(foot, corner));
            p = FootOfPerpendicular(point, l0, corner);
            h = distance(p, corner);
            from = l0;
            text(Shifted(view(corner), 0, 10), dName);
            text(Shifted(Midpoint(view(corner), view(p)), 10, 0), hName);
        } else if (position == 1) {
            p = FootOfPerpendicular(point, roofEnd, foot);
            d = distance(foot, corner);
            h = distance(p, foot);
            from = roofEnd;
            text(Shifted(Midpoint(view(corner), view(foot)), 0, 10), dName);
            text(Shifted(Midpoint(view(p), view(foot)), 10, 0), hName);
        }
        if (from != p)
            line(from, p);
        return p;
    };
    // While the tool places the points the last one follows the mouse: only the pairs placed before it are
    // kept together by the exchange below.
    const bool placing =
        m_pManager && m_pManager->GetSelected() == this && GetToolState() == ToolState::CoxometryAdding;
    const int placed = placing ? n - 1 : n;
    for (int i = 1; i < n && i <= 5; ++i) {
        if (i == 1) {
            if (n == 2)
                line(c[0], c[1]);
        } else if (i == 2) {
            // The right side has the smaller x; each side's points go with its inferior border point.
            if (c[1].x < c[0].x) {
                std::swap(c[0], c[1]);
                if (placed >= 4)
                    std::swap(c[2], c[3]);
                if (placed >= 6)
                    std::swap(c[4], c[5]);
            }
            const CPoint m = Midpoint(c[0], c[1]);
            v.e1 = c[6] = Extended(c[0], m);
            v.e2 = c[7] = Extended(c[1], m);
            line(v.e1, v.e2);
            if (n == 3)
                line(c[0], c[2]);
        } else if (i == 3) {
            v.e3 = c[8] = Extended(c[2], Midpoint(c[0], c[2]));
            line(c[0], v.e3);
            if (n == 4)
                line(c[1], c[3]);
            text(Shifted(Midpoint(view(c[0]), view(c[2])), 0, 10), "D");
        } else if (i == 4) {
            v.e4 = c[9] = Extended(c[3], Midpoint(c[1], c[3]));
            line(c[1], v.e4);
            v.f1 = FootOfPerpendicular(v.e3, c[0], c[1]);
            text(Shifted(Midpoint(view(c[1]), view(c[3])), 0, 10), "G");
            const CPoint p = side(v.e3, c[0], c[4], v.f1, v.d1, v.h1, "d1", "h1");
            m_pt1.Set(p.x, p.y);
        } else {
            // The mirror of the right side: the left side measures from its own roof-line foot F2.
            v.f2 = FootOfPerpendicular(v.e4, c[0], c[1]);
            const CPoint p = side(v.e4, c[1], c[5], v.f2, v.d2, v.h2, "d2", "h2");
            m_pt2.Set(p.x, p.y);
            auto reduced = [](float a) { return a > 180 ? a - 180 : a; };
            v.angleD = reduced(AngleRule(CDoublePoint(c[0].x, c[0].y), CDoublePoint(c[2].x, c[2].y),
                                         CDoublePoint(v.e1.x, v.e1.y)));
            v.angleG = reduced(AngleRule(CDoublePoint(c[1].x, c[1].y), CDoublePoint(v.e2.x, v.e2.y),
                                         CDoublePoint(c[3].x, c[3].y)));
            if (m_bShowMeasure && dc) {
                DrawConstructionText(0, 140, dc, CString("CoxoMetrie:"));
                DrawConstructionText(20, 160, dc,
                                     "d1 = " + OneDecimal(v.d1) + " mm,h1 = " + OneDecimal(v.h1) + " mm");
                DrawConstructionText(20, 180, dc,
                                     "d2 = " + OneDecimal(v.d2) + " mm,h2 = " + OneDecimal(v.h2) + " mm");
                DrawConstructionText(20, 200, dc,
                                     "D =  " + OneDecimal(v.angleD) + " \xB0,G =  " + OneDecimal(v.angleG) +
                                         " \xB0");
                DrawConstructionText(20, 220, dc, CString(""));
            }
        }
    }
    return v;
}
