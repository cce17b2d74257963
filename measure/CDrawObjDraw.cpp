// Drawing of the annotation objects: each kind with its shadow, texts and measurement labels.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjView.h"
#include "measure/GeometryMath.h"
#include "platform/gdi/drawing.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CPen.h"

// Paints an annotation object in view pixels: its shape, a shadow slightly aside, and the text or
// measurement label that goes with it. Draw builds the brush and pens, converts the object's
// points with zoom and offset, then switches on m_nKind, painting the shadow before the stroke so
// that the stroke ends up on top. A text object goes through DrawTextObject, which draws its own
// text or has its owner place and draw the label; LayoutMeasureLabel does that placing for shapes
// such as lines and rectangles. The layout leaves its box in the owner's m_rcText, and the label
// copies it for its own bounds.
void CDrawObj::DrawCentreCross(CDC* dc, const CRect& rect) {
    // The centre of any rectangle, kept where its arms still fit in int.
    const auto centre = [](LONG a, LONG b) {
        return static_cast<int>(std::clamp<int64_t>((int64_t{a} + b) / 2, INT32_MIN + 4, INT32_MAX - 4));
    };
    const int cx = centre(rect.left, rect.right), cy = centre(rect.top, rect.bottom);
    // LineTo leaves out its end pixel, so with a one-pixel pen the arm covers cy + 3 down to cy -
    // 3: seven pixels, even about the centre.
    dc->MoveTo(cx, cy + 3);
    dc->LineTo(cx, cy - 4);
    dc->MoveTo(cx + 3, cy);
    dc->LineTo(cx - 4, cy);
}

// Draws from the device context's current position to tip and leaves the position at tip, so the
// caller must MoveTo the arrow's start first.
void ArrowTo(HDC dc, POINT tip, int width, float angle, BOOL filled) {
    POINT from{};
    // Moving to a dummy point is a way to read the current position; each path below moves back to
    // it before drawing or returning.
    MoveToEx(dc, 0, 0, &from);
    const float vx = static_cast<float>(tip.x) - static_cast<float>(from.x);
    const float vy = static_cast<float>(tip.y) - static_cast<float>(from.y);
    const float length = std::sqrt(vx * vx + vy * vy);
    // Written as a negation so that NaN is caught along with zero; the divisions by length below
    // need a positive, finite value.
    if (!(length > 0) || !std::isfinite(length)) {
        MoveToEx(dc, from.x, from.y, nullptr);
        return;
    }
    // Left normal of the shaft; th spans half the head's width along it, ta the head's length along the shaft.
    const float nx = -vy, ny = vx;
    // With from at (0, 0), tip at (100, 0), width 10 and tan(angle) equal to 1, the normal is (0,
    // 100), th is 0.05 and ta is 0.1. The head's base then falls at about (90, 0) and its corners
    // at (90, 5) and (90, -5).
    const float th = static_cast<float>(width) / (2 * length);
    const float ta = static_cast<float>(width) / (std::tan(angle) * length);
    const float baseX = static_cast<float>(tip.x) - ta * vx, baseY = static_cast<float>(tip.y) - ta * vy;
    const POINT base{TruncInt(baseX), TruncInt(baseY)};
    const POINT c1{TruncInt(baseX + th * nx), TruncInt(baseY + th * ny)};
    const POINT c2{TruncInt(baseX - th * nx), TruncInt(baseY - th * ny)};
    MoveToEx(dc, from.x, from.y, nullptr);
    // Polygon fills with the brush selected in dc and does not touch the current position, which
    // therefore stays at tip after the LineTo.
    if (filled) {
        LineTo(dc, tip.x, tip.y);
        const POINT head[] = {tip, c1, c2};
        Polygon(dc, head, 3);
        return;
    }
    // The open head is one continuous path: the shaft stops at the base, so it does not run
    // through the unfilled triangle, and the path goes round the head back to the base.
    for (const POINT& p : {base, c1, tip, c2, base})
        LineTo(dc, p.x, p.y);
    MoveToEx(dc, tip.x, tip.y, nullptr);
}

namespace {

// The shadow displacement of a segment from a to b: down when it rises to the right or falls to the left,
// up otherwise, so the shadow sits beside the stroke instead of under it.
CPoint SegmentShadow(POINT a, POINT b, int w) {
    // View y grows downwards, so (0, 10) to (10, 0) rises to the right and gives (w, w), while a
    // level segment gives (w, -w). Swapping a and b changes the answer only for a vertical
    // segment.
    const bool down = (a.x < b.x && b.y < a.y) || (a.x >= b.x && a.y < b.y);
    return CPoint(w, down ? w : -w);
}

POINT Moved(POINT p, CPoint by) {
    ShiftPoint(p, by.x, by.y);
    return p;
}

// Leaves the current position at b; the angle case in Draw relies on this to continue with LineTo
// along the second arm.
void Segment(CDC* dc, POINT a, POINT b) {
    dc->MoveTo(a);
    dc->LineTo(b);
}

void Cross(CDC* dc, POINT p) {
    dc->MoveTo(Saturate(int64_t{p.x} - 5), p.y);
    dc->LineTo(Saturate(int64_t{p.x} + 5), p.y);
    dc->MoveTo(p.x, Saturate(int64_t{p.y} - 5));
    dc->LineTo(p.x, Saturate(int64_t{p.y} + 5));
}

// The arc of an angle round the vertex, from the second arm to the first below 180 degrees, from the first
// to the second above.
void AngleArc(CDC* dc, POINT first, POINT vertex, POINT second, float angle) {
    constexpr int r = CDrawObj::kAngleArcRadius;
    const RECT square{Saturate(int64_t{vertex.x} - r), Saturate(int64_t{vertex.y} - r),
                      Saturate(int64_t{vertex.x} + r), Saturate(int64_t{vertex.y} + r)};
    // By default GDI runs an arc counterclockwise from the first point's direction to the
    // second's, so swapping the two picks the other part of the circle. The points give directions
    // only and need not lie on the circle.
    if (angle < 180)
        dc->Arc(&square, second, first);
    else
        dc->Arc(&square, first, second);
}

} // namespace

// Returns 0 without a device context or when a brush or pen cannot be made, and 1 otherwise. A
// shadow is drawn for the value 1 alone; other nonzero values count as no shadow.
int CDrawObj::Draw(CDC* dc, int drawShadow, int width) {
    if (!dc)
        return 0;
    UpdateUnits();
    const int w = width;
    // The width is written into the object's own pen descriptions, so it outlasts this call.
    m_logPen.lopnWidth = POINT{w, w};
    m_logPenShadow.lopnWidth = POINT{w, w};
    // An arrow needs a solid brush in the stroke's colour to fill its head.
    if (m_nKind == KindArrow)
        m_logBrush = LOGBRUSH{BS_SOLID, m_logPen.lopnColor, 0};
    CBrush brush;
    CPen pen, shadowPen;
    const bool made = brush.CreateBrushIndirect(&m_logBrush) && pen.CreatePenIndirect(&m_logPen) &&
                      shadowPen.CreatePenIndirect(&m_logPenShadow);
    // Set back before the failure return, so that m_logBrush does not stay solid: DrawHandles
    // builds its brush from it too, and the handle squares would cover what lies beneath.
    if (m_nKind == KindArrow)
        m_logBrush = LOGBRUSH{BS_HOLLOW, 0, 0};
    if (!made)
        return 0;
    // Swapped by handle: what was selected is often a stock object with no class object behind it.
    const HGDIOBJ oldBrush = dc->SelectObject(brush.GetSafeHandle());
    // The shadow pen goes in first. Cases with a shadow pass draw it with this pen and then call
    // strokePen for the object itself.
    const HGDIOBJ oldPen = dc->SelectObject(shadowPen.GetSafeHandle());
    const COLORREF shadowColour = m_logPenShadow.lopnColor, colour = m_logPen.lopnColor;
    dc->SetTextColor(shadowColour);

    const bool shadow = drawShadow == 1;
    const CRect view = ViewRect();
    CRect shadowRect = view;
    shadowRect.OffsetRect(w, w);
    const float z = m_fZoom;
    const POINT p1 = ViewOf(m_pt1, z, m_ptOffset), p2 = ViewOf(m_pt2, z, m_ptOffset);
    const POINT p3 = ViewOf(m_pt3, z, m_ptOffset), p4 = ViewOf(m_pt4, z, m_ptOffset);
    auto strokePen = [&] { dc->SelectObject(pen.GetSafeHandle()); };

    switch (m_nKind) {
    case KindLine:
        if (shadow) {
            const CPoint d = SegmentShadow(p1, p2, w);
            Segment(dc, Moved(p1, d), Moved(p2, d));
        }
        strokePen();
        Segment(dc, p1, p2);
        dc->SetTextColor(colour);
        break;
    case KindRectangle:
    case KindLocalZoom:
        if (shadow)
            dc->Rectangle(&shadowRect);
        strokePen();
        dc->Rectangle(&view);
        dc->SetTextColor(colour);
        break;
    case KindEllipse: {
        CRect r = view, s = shadowRect;
        if (m_bAnalysis) {
            // An analysis point: a small marker at the centre.
            const int left = static_cast<int>((int64_t{view.left} + view.right) / 2 - 2);
            const int top = static_cast<int>((int64_t{view.top} + view.bottom) / 2 - 2);
            r = CRect(left, top, left + 4, top + 4);
            s = r;
            s.OffsetRect(w, w);
        }
        if (shadow) {
            dc->Ellipse(&s);
            DrawCentreCross(dc, s);
        }
        strokePen();
        dc->Ellipse(&r);
        DrawCentreCross(dc, r);
        break;
    }
    case KindAngle: {
        if (shadow) {
            // The shadow is one joined path. The vertex moves with the first arm, and the second
            // arm's displacement is worked out from that moved vertex, so no gap opens where the
            // arms meet.
            const CPoint d1 = SegmentShadow(p1, p2, w);
            const POINT a = Moved(p1, d1), v = Moved(p2, d1);
            const POINT c = Moved(p3, SegmentShadow(v, p3, w));
            Segment(dc, a, v);
            dc->LineTo(c);
            // All three points shift by the same amount here, which keeps the shadow arc identical
            // in shape to the real one.
            AngleArc(dc, Moved(p1, CPoint(w, w)), Moved(p2, CPoint(w, w)), Moved(p3, CPoint(w, w)), m_fAngle);
        }
        strokePen();
        Segment(dc, p1, p2);
        dc->LineTo(p3);
        AngleArc(dc, p1, p2, p3, m_fAngle);
        break;
    }
    case KindText:
        DrawTextObject(dc, shadow, shadowColour, colour);
        break;
    case KindArrow:
        if (shadow) {
            const CPoint d = SegmentShadow(p1, p2, w);
            dc->MoveTo(Moved(p1, d));
            ArrowTo(dc->GetSafeHdc(), Moved(p2, d), kArrowWidth, kArrowAngle, TRUE);
        }
        strokePen();
        dc->MoveTo(p1);
        ArrowTo(dc->GetSafeHdc(), p2, kArrowWidth, kArrowAngle, TRUE);
        break;
    case KindFreehand:
        if (shadow)
            DrawPolyline(w, w, dc);
        strokePen();
        DrawPolyline(0, 0, dc);
        break;
    case KindSelectRect: {
        CPen dotted;
        if (dotted.CreatePen(PS_DOT, w, RGB(0, 0, 0))) {
            dc->SelectObject(dotted.GetSafeHandle());
            dc->Rectangle(&view);
            // The dotted pen is destroyed at the end of this block and must not still be selected
            // then.
            dc->SelectObject(shadowPen.GetSafeHandle());
        }
        break;
    }
    case KindVerticalRuler:
    case KindHorizontalRuler:
        m_nPenWidth = w;
        if (shadow)
            DrawRuler(Saturate(int64_t{p1.x} + w), Saturate(int64_t{p1.y} + w), dc);
        strokePen();
        DrawRuler(p1.x, p1.y, dc);
        break;
    case KindCobbAngle:
    case KindParallelLines:
        if (shadow) {
            // The second line is taken from p4 to p3 in the shadow and the stroke alike; see
            // SegmentShadow for why direction can matter.
            const CPoint d1 = SegmentShadow(p1, p2, w), d2 = SegmentShadow(p4, p3, w);
            Segment(dc, Moved(p1, d1), Moved(p2, d1));
            Segment(dc, Moved(p4, d2), Moved(p3, d2));
        }
        strokePen();
        Segment(dc, p1, p2);
        Segment(dc, p4, p3);
        break;
    case KindContour:
        DrawContour(0, 0, dc);
        break;
    case KindStitchPoints:
        if (shadow) {
            // Both crosses share the displacement of the segment that joins them, so their shadows
            // fall to the same side.
            const CPoint d = SegmentShadow(p1, p2, w);
            Cross(dc, Moved(p1, d));
            Cross(dc, Moved(p2, d));
        }
        strokePen();
        Cross(dc, p1);
        Cross(dc, p2);
        dc->SetTextColor(colour);
        break;
    case KindGonometry:
        // The shadow would lie under the stroke: one pass.
        strokePen();
        DrawGonometry(0, 0, dc);
        break;
    case KindCoxometry:
        strokePen();
        DrawCoxometry(0, 0, dc);
        break;
    }
    // The old objects must be back in place before the local brush and pens are destroyed, since
    // GDI does not delete an object that is still selected.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return 1;
}

// Works on a normalized copy, so m_rect may be reversed and stays as it is. An edge is scaled
// before truncation: 10.7 at zoom 2 with offset 5 becomes 21 + 5 = 26.
CRect CDrawObj::ViewRect() const {
    const CDoubleRect r = m_rect.Normalized();
    auto edge = [this](double v, int offset) {
        return Saturate(int64_t{TruncInt(v * m_fZoom)} + offset);
    };
    return CRect(edge(r.left, m_ptOffset.x), edge(r.top, m_ptOffset.y), edge(r.right, m_ptOffset.x),
                 edge(r.bottom, m_ptOffset.y));
}

// There are three routes: a text without owner draws itself at m_pt1; an arrow's text is placed by
// the arrow but drawn here; any other owner both places and draws its measure and density strings.
void CDrawObj::DrawTextObject(CDC* dc, bool shadow, COLORREF shadowColour, COLORREF colour) {
    const float zoom = m_fZoom > 0 ? m_fZoom : 1.0f;
    // The inverse of the view conversion: view x 110 with offset 10 and zoom 2 gives 50. Storing
    // the drawn position in m_pt1 keeps the label's bounds and hit test where the text appears.
    auto toImage = [&](POINT p) {
        m_pt1.Set(TruncInt((static_cast<double>(p.x) - m_ptOffset.x) / zoom),
                  TruncInt((static_cast<double>(p.y) - m_ptOffset.y) / zoom));
    };
    CDrawObj* owner = m_pOwner;
    if (!owner) {
        UpdateFont();
        const POINT t = ViewOf(m_pt1, m_fZoom, m_ptOffset);
        if (shadow) {
            dc->SetTextColor(shadowColour);
            DrawText(Saturate(int64_t{t.x} + 1), Saturate(int64_t{t.y} + 1), dc, FALSE);
        }
        dc->SetTextColor(colour);
        DrawText(t.x, t.y, dc, !shadow);
        return;
    }
    if (owner->m_nKind == KindArrow) {
        // The arrow works out the place, so it first takes over this label's zoom, font height and
        // text.
        owner->m_fZoom = m_fZoom;
        owner->m_nFontHeight = m_nFontHeight;
        owner->m_strText = m_strText;
        UpdateFont();
        CPoint at;
        owner->PlaceArrowLabel(dc, at);
        toImage(at);
        if (shadow) {
            dc->SetTextColor(shadowColour);
            DrawText(Saturate(int64_t{at.x} + 1), Saturate(int64_t{at.y} + 1), dc, FALSE);
        }
        dc->SetTextColor(colour);
        DrawText(at.x, at.y, dc, FALSE);
        return;
    }
    if (!owner->m_bTextVisible)
        return;
    CPoint measure, density;
    const DrawObjKind kind = owner->m_nKind;
    if (kind == KindAngle || kind == KindCobbAngle || kind == KindParallelLines) {
        const float z = owner->m_fZoom;
        const POINT a = ViewOf(owner->m_pt1, z, owner->m_ptOffset), v = ViewOf(owner->m_pt2, z, owner->m_ptOffset),
                    c = ViewOf(owner->m_pt3, z, owner->m_ptOffset);
        measure = owner->PlaceVertexLabel(a, v, c, dc);
        density = v;
        toImage(measure);
    } else {
        owner->LayoutMeasureLabel(dc, measure, density);
        // Nothing shown lays nothing out: the label stays where it waits (at its object), not at the
        // window's corner, whose repaint would then come with every change of the object.
        if (!owner->m_rcText.IsRectEmpty())
            toImage(measure);
    }
    // The label's size in ImageBoundsOfKind comes from this rectangle, so it has to follow the
    // owner's latest layout.
    m_rcText = owner->m_rcText;
    auto texts = [&](int d) {
        if (owner->m_bShowMeasure)
            owner->TextOutAt(Saturate(int64_t{measure.x} + d), Saturate(int64_t{measure.y} + d), dc,
                             owner->m_strMeasure);
        if (owner->m_bShowDensity)
            owner->TextOutAt(Saturate(int64_t{density.x} + d), Saturate(int64_t{density.y} + d), dc,
                             owner->m_strDensity);
    };
    if (shadow) {
        dc->SetTextColor(shadowColour);
        texts(1);
    }
    dc->SetTextColor(colour);
    texts(0);
}

// Sets m_rcText and the points of the strings that are shown. With density alone, measurePoint is
// left untouched; with neither string, both points are, and m_rcText stays empty.
void CDrawObj::LayoutMeasureLabel(CDC* dc, CPoint& measurePoint, CPoint& densityPoint) {
    // The flag is cleared on the object itself, so DrawTextObject's later test of it skips the
    // density string as well.
    if (m_nKind == KindLine)
        m_bShowDensity = 0;
    m_rcText.SetRectEmpty();
    UpdateFont();
    // GetTextExtent measures with the selected font, so the label's font must be in place before
    // it; both exits select the previous one back.
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    CRect v = ViewRect();
    if (m_nKind == KindFreehand || m_nKind == KindGonometry || m_nKind == KindCoxometry)
        GetViewBounds(v);
    // The label anchors: where the text sits beside the shape.
    POINT a1{0, 0}, a2{0, 0};
    // Puts both anchors at one spot 3 right of and 10 below the rightmost point. On a tie the
    // earlier point wins, and with no points the anchors stay at the origin.
    auto rightmost = [&](const CPoint* points, int count) {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (best < 0 || points[i].x > points[best].x)
                best = i;
        if (best < 0)
            return;
        POINT p = ViewOf(POINT{points[best].x, points[best].y}, m_fZoom, m_ptOffset);
        ShiftPoint(p, 3, 10);
        a1 = a2 = p;
    };
    switch (m_nKind) {
    case KindLine:
        a1 = ViewOf(m_pt1, m_fZoom, m_ptOffset);
        a2 = ViewOf(m_pt2, m_fZoom, m_ptOffset);
        break;
    case KindRectangle:
    case KindEllipse:
        a1 = POINT{v.left, v.top};
        a2 = POINT{v.right, v.bottom};
        break;
    case KindFreehand:
        if (m_pPoints)
            rightmost(m_pPoints.get(), m_nPoints);
        break;
    case KindCoxometry:
        rightmost(m_ptCoxo, std::clamp(m_nPoints, 0, kCoxoPoints));
        break;
    case KindGonometry: {
        int at = 0;
        // The label goes beside the right-hand one of points 7 and 8 while the shared counter is
        // 0, and of points 9 and 10 afterwards, so two labels do not land on the same spot. With
        // ten points or fewer it goes beside point 0.
        if (m_nPoints > 10)
            at = g_nGonometryLabels == 0 ? (m_ptGono[8].x > m_ptGono[7].x ? 8 : 7)
                                         : (m_ptGono[10].x > m_ptGono[9].x ? 10 : 9);
        rightmost(&m_ptGono[at], 1);
        ++g_nGonometryLabels;
        break;
    }
    case KindAngle:
    case KindText:
    case KindArrow:
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindLocalZoom:
    case KindCobbAngle:
    case KindParallelLines:
    case KindContour:
    case KindStitchPoints:
        break;
    }
    const CRect clip = LabelBounds(dc);
    // r is the anchor further right, where the text goes; s is the other one and only decides
    // between below and above.
    const POINT r = a2.x >= a1.x ? a2 : a1, s = a2.x >= a1.x ? a1 : a2;
    constexpr int64_t m = 3;
    const bool withDensity = m_bShowDensity && m_pDataset && m_pDataset->IsCTImage();
    int64_t textW = 0, textH = 0, measureH = 0;
    if (m_bShowMeasure) {
        // The strings are stacked: 60 by 14 for the measure over 80 by 14 for the density needs 80
        // by 28.
        const CSize e = dc->GetTextExtent(m_strMeasure);
        textW = e.cx;
        textH = measureH = e.cy;
        if (withDensity) {
            const CSize d = dc->GetTextExtent(m_strDensity);
            textH += d.cy;
            textW = std::max<int64_t>(textW, d.cx);
        }
    } else if (m_bShowDensity) {
        const CSize d = dc->GetTextExtent(m_strDensity);
        textW = d.cx;
        textH = d.cy;
    } else {
        dc->SelectObject(previous);
        return;
    }
    // Text that would cross the right border is pushed back inside: with clip.right 500, r.x 470
    // and a width of 60, 533 is too far, so x becomes 439.
    const int64_t x = r.x + m + textW < clip.right ? r.x + m : int64_t{clip.right} - textW - 1;
    int64_t y;
    // Below the right-hand anchor when that is the lower one, otherwise above it, which keeps the
    // text off a sloping line.
    if (s.y < r.y)
        y = r.y + m + textH < clip.bottom ? r.y + m : int64_t{clip.bottom} - textH - 1;
    else
        y = std::max<int64_t>(r.y - m - textH, 0);
    if (m_pManager) {
        // A local copy, so adding the shape's own box further down does not change the manager's
        // list.
        std::vector<RECT> boxes = m_pManager->GetKeepClear();
        const int64_t clear = ClearOfBoxes(x, y, textW, textH, boxes, clip);
        // Moved off the view's texts, the label keeps off the shape it measures too: moved up from the
        // window values, it went across the shape's outline.
        if (clear != y && (m_nKind == KindRectangle || m_nKind == KindEllipse || m_nKind == KindFreehand)) {
            boxes.push_back(RECT{Saturate(int64_t{v.left} - 1), Saturate(int64_t{v.top} - 1),
                                 Saturate(int64_t{v.right} + 2), Saturate(int64_t{v.bottom} + 2)});
            // This search starts again from the original y. That place is already known to clash
            // with the texts, so getting it back means nothing was found.
            const int64_t apart = ClearOfBoxes(x, y, textW, textH, boxes, clip);
            y = apart != y ? apart : clear; // no place clear of both: clear of the texts at least
        } else {
            y = clear;
        }
    }
    m_rcText = CRect(Saturate(x), Saturate(y), Saturate(x + textW), Saturate(y + textH));
    if (m_bShowMeasure) {
        measurePoint = CPoint(Saturate(x), Saturate(y));
        densityPoint = CPoint(Saturate(x), Saturate(y + measureH));
    } else {
        densityPoint = CPoint(Saturate(x), Saturate(y));
    }
    dc->SelectObject(previous);
}
