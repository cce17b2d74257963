// Measurement values and their texts, fonts, label placement and calibrated rulers.
//
// Numbers are written with a dot whatever the process locale, and a value that is not finite (a degenerate
// shape read from a file) is shown as 0.0 rather than "nan" or "inf".
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dicomlib/DcmData.h"
#include "measure/AnnotTextSizes.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DensityCalculator.h"
#include "measure/DrawObjKind.h"
#include "measure/DrawObjView.h"
#include "measure/GeometryMath.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CRgn.h"
#include "platform/win32/cp1252_literal.h"

namespace {

const char* const kDegree = "°"_cp1252;
const char* const kSquared = "²"_cp1252;
const char kRtImageStorage[] = "1.2.840.10008.5.1.4.1.1.481.1";
constexpr double kPi = 3.1415926535;
constexpr double kDegreesPerRadian = 57.29577951471995;
// Text heights below this are unreadable; a shrinking drag stops there.
constexpr int kMinTextHeight = 4;
// A ruler never draws more ticks than this per step size, whatever spacing the file gives.
constexpr int kMaxTicks = 2000;

// The area enclosed by a closed outline, in square pixels: the shoelace sum over its edges. A mirror or a
// quarter turn moves the points without changing the sum.
double OutlineArea(const CPoint* points, int count) {
    long double twice = 0;
    for (int i = 0; i < count; ++i) {
        const CPoint& a = points[i];
        const CPoint& b = points[(i + 1) % count];
        twice += static_cast<long double>(a.x) * b.y - static_cast<long double>(b.x) * a.y;
    }
    return static_cast<double>(std::fabs(twice) / 2);
}

CDoublePoint Truncated(CDoublePoint p) {
    return CDoublePoint(TruncInt(p.x), TruncInt(p.y));
}

// The distance between the two parallel lines p1-p2 and p3-p4: the length from p1 to the foot, on the
// second line, of the perpendicular to the first through p1, in millimetres of the spacings sx (across)
// and sy (down). A purely vertical distance takes the row spacing, a horizontal one the column spacing;
// a slanted one is measured on the physical plane. -1 times the column spacing when the second line is
// perpendicular to the first.
double ParallelDistance(CDoublePoint p1, CDoublePoint p2, CDoublePoint p3, CDoublePoint p4, double sx,
                        double sy) {
    const CDoublePoint a = Truncated(p3), b = Truncated(p4);
    const float dx = static_cast<float>(p2.x - p1.x), dy = static_cast<float>(p2.y - p1.y);
    const bool vertical = a.x == b.x && a.y != b.y;
    // A second line of no length has no direction; it counts as horizontal through its point.
    const float m = a.x == b.x ? 0.0f : static_cast<float>(b.y - a.y) / static_cast<float>(b.x - a.x);
    if (std::fabs(dy) < 0.001f)
        return std::fabs(p1.y - p3.y) * sy;
    if (std::fabs(dx) < 0.001f || (!vertical && std::fabs(m) < 0.001f))
        return std::fabs(p1.x - p3.x) * sx;
    // The same construction on the physical plane, where the perpendicular is the true one.
    const double pdx = dx * sx, pdy = dy * sy;
    const double px = p1.x * sx, py = p1.y * sy;
    const double c = pdx * px / pdy + py;
    double fx, fy;
    if (vertical) {
        fx = a.x * sx;
        fy = c - pdx / pdy * fx;
    } else {
        const double pm = m * sy / sx, pb = a.y * sy - a.x * sx * pm;
        const double k = pdx / pdy + pm;
        if (std::fabs(k) < 0.0001)
            return -1.0 * sx;
        fx = (c - pb) / k;
        fy = c + (pb - c) * pdx / (pdy * k);
    }
    return std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy));
}

// The view coordinate of an image coordinate, saturated at the int range.
int ViewCoord(double v, float zoom, int offset) {
    return Saturate(int64_t{TruncInt(v * zoom)} + offset);
}

// The rectangle of a text at (x, y), saturated at the int range.
CRect TextRect(int64_t x, int64_t y, CSize extent) {
    return CRect(Saturate(x), Saturate(y), Saturate(x + extent.cx), Saturate(y + extent.cy));
}

// A DC to measure texts when the caller has none.
struct MeasureDC {
    CDC own;
    CDC* dc;
    explicit MeasureDC(CDC* given) : dc(given) {
        if (!dc) {
            own.CreateCompatibleDC(nullptr);
            dc = &own;
        }
    }
};

// A label's start along one axis moved back within [low, high) with the pixel of its shadow; at low when
// it is wider than that.
int64_t KeptWithin(int64_t start, int64_t size, int64_t low, int64_t high) {
    return std::max(low, std::min(start, high - size - 1));
}

} // namespace

CString OneDecimal(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    // Only a value beyond 10^60 overflows the buffer; it is not a measurement.
    if (result.ec != std::errc())
        return CString("0.0");
    CString out;
    out = std::string_view(text, static_cast<std::size_t>(result.ptr - text));
    if (out == "-0.0")
        out = "0.0";
    return out;
}

CRect LabelBounds(CDC* dc) {
    BITMAP bitmap{};
    if (HGDIOBJ selected = GetCurrentObject(dc->GetSafeHdc(), OBJ_BITMAP);
        selected && GetObject(selected, sizeof bitmap, &bitmap) && bitmap.bmWidth > 1 && bitmap.bmHeight > 1)
        return CRect(0, 0, bitmap.bmWidth, bitmap.bmHeight);
    RECT clip{};
    if (dc->GetClipBox(&clip) != 0 && clip.right > clip.left && clip.bottom > clip.top)
        return CRect(0, 0, clip.right, clip.bottom);
    return CRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
}

// The top of a label of w x h at (x, y) moved up or down past the boxes it would cover with its one-pixel
// shadow: first away from the centre of the box it meets, else the other way; where neither way ends clear
// within the bounds, y as it was.
int64_t ClearOfBoxes(int64_t x, int64_t y, int64_t w, int64_t h, const std::vector<RECT>& boxes,
                     const CRect& bounds) {
    const auto covered = [&](int64_t top) -> const RECT* {
        for (const RECT& b : boxes)
            if (x < b.right && b.left < x + w + 1 && top < b.bottom && b.top < top + h + 1)
                return &b;
        return nullptr;
    };
    const RECT* first = covered(y);
    if (!first)
        return y;
    const bool upFirst = 2 * y + h < int64_t{first->top} + first->bottom;
    for (const bool up : {upFirst, !upFirst}) {
        int64_t top = y;
        // Each step passes one box for good, so the boxes' count bounds the walk.
        for (std::size_t step = 0; step <= boxes.size(); ++step) {
            const RECT* box = covered(top);
            if (!box)
                return top;
            top = up ? int64_t{box->top} - h - 1 : int64_t{box->bottom};
            if (top < bounds.top || top + h + 1 > bounds.bottom)
                break;
        }
    }
    return y;
}

float CDrawObj::AngleRule(CDoublePoint v, CDoublePoint p, CDoublePoint q, double sx, double sy) {
    v = Truncated(v);
    p = Truncated(p);
    q = Truncated(q);
    // Only the ratio of the spacings bends an angle: with square pixels the arms are left exactly as they
    // are.
    const double ratio = sy / sx;
    const double down = ratio > 0 && std::isfinite(ratio) ? ratio : 1.0;
    const double ux = p.x - v.x, uy = (p.y - v.y) * down, wx = q.x - v.x, wy = (q.y - v.y) * down;
    const double norms = std::hypot(ux, uy) * std::hypot(wx, wy);
    if (norms == 0.0)
        return 0.0f;
    // Arms on one ray can give a cosine just beyond 1 by rounding.
    const double cosine = std::clamp((ux * wx + uy * wy) / norms, -1.0, 1.0);
    double a = std::acos(cosine) * kDegreesPerRadian;
    if ((ux * wy - uy * wx) / norms < 0.0)
        a += 180.0;
    return static_cast<float>(a);
}

void CDrawObj::GetAxisSpacings(double& sx, double& sy) const {
    // The objects' coordinates follow the layer's orientation code, whatever the dataset is in just now.
    const bool turned = m_pManager && m_pManager->IsQuarterTurned();
    sx = turned ? m_dSpacingY : m_dSpacingX;
    sy = turned ? m_dSpacingX : m_dSpacingY;
}

void CDrawObj::UpdateUnits() {
    if (m_bUnitsResolved || !m_pDataset)
        return;
    m_dSpacingX = GetPixelSpacing(*m_pDataset, 1);
    m_dSpacingY = GetPixelSpacing(*m_pDataset, 0);
    const bool calibrated = m_pDataset->FindElt(tags::kPixelSpacing) != nullptr ||
                            (std::strcmp(m_pDataset->m_sopClassUID.GetText(), kRtImageStorage) == 0 &&
                             m_pDataset->FindElt(tags::kImagePlanePixelSpacing) != nullptr);
    // Lengths and areas carry their unit whichever constructor built them: the layer builds boxes and point
    // lists with the default one, which gives none.
    const DrawObjKindTraits* row = TraitsOf(m_nKind);
    if (row && row->calibrated)
        m_strUnit = calibrated ? "mm" : "U";
    if (row && row->densityText)
        m_strDensityUnit = "HU";
    m_bShowDensity = m_bShowDensity && m_pDataset->IsCTImage();
    m_bUnitsResolved = 1;
}

void CDrawObj::RefreshMeasure() {
    const BOOL unitsResolved = m_bUnitsResolved;
    m_bUnitsResolved = 0;
    UpdateUnits();
    const BOOL textVisible = m_bTextVisible;
    m_bTextVisible = 1;
    UpdateMeasure();
    m_bUnitsResolved = unitsResolved;
    m_bTextVisible = textVisible;
}

void CDrawObj::UpdateMeasure() {
    if (!m_pDataset)
        return;
    if (m_nKind == KindLine)
        m_bShowDensity = 0;
    if (!m_bTextVisible)
        return;
    // Units first: a measurement is never made with spacings not yet read.
    UpdateUnits();
    double sx = 1.0, sy = 1.0;
    GetAxisSpacings(sx, sy);
    const int columns = m_pDataset->m_columns, rows = m_pDataset->m_rows;
    const bool ct = m_pDataset->IsCTImage();
    double mean = 0, maximum = 0, minimum = 0;
    BYTE status = 0;
    auto densityText = [&] {
        m_strDensity = OneDecimal(mean) + " " + m_strDensityUnit + "  " + OneDecimal(minimum) + "/" +
                       OneDecimal(maximum);
    };
    // The rectangle and ellipse statistics over m_rect, read only for a density text.
    using BoxRoutine =
        int (*)(const DcmData*, int, int, int, int, int, int, double&, BYTE&, double&, double&);
    auto boxDensity = [&](BoxRoutine routine) {
        if (!ct || !m_bShowDensity)
            return;
        const CRect box = m_rect.ToRect();
        routine(m_pDataset, box.left, box.top, box.right, box.bottom, columns, rows, mean, status, maximum,
                minimum);
        densityText();
    };
    switch (m_nKind) {
    case KindLine:
        if (m_bShowMeasure)
            m_strMeasure =
                OneDecimal(std::hypot((m_pt1.x - m_pt2.x) * sx, (m_pt1.y - m_pt2.y) * sy)) + " " + m_strUnit;
        break;
    case KindRectangle:
        if (m_bShowMeasure)
            m_strMeasure =
                OneDecimal(sx * sy * m_rect.Width() * m_rect.Height()) + " " + m_strUnit + kSquared;
        boxDensity(&DensityCalculator::RectangleDensity);
        break;
    case KindEllipse:
        if (m_bMarker)
            break;
        if (m_bShowMeasure) {
            // The half-axes of the box as they are: halving to whole pixels loses a row and a column of an
            // odd-sized ellipse.
            const double a = m_rect.Width() / 2, b = m_rect.Height() / 2;
            m_strMeasure = OneDecimal(kPi * sx * sy * a * b) + " " + m_strUnit + kSquared;
        }
        boxDensity(&DensityCalculator::EllipseDensity);
        break;
    case KindAngle:
        if (m_bShowMeasure) {
            m_fAngle = AngleRule(m_pt2, m_pt1, m_pt3, sx, sy);
            m_strMeasure = OneDecimal(m_fAngle > 180 ? m_fAngle - 180 : m_fAngle) + " " + m_strUnit;
        }
        break;
    case KindFreehand:
        if (m_nPoints != 0 && m_pPoints) {
            // The area of the outline itself, not a count of the pixels it covers: which pixels on its edge
            // count depends on the side the edge faces, so a count changes when the image is mirrored or
            // turned.
            if (m_bShowMeasure)
                m_strMeasure = OneDecimal(sx * sy * OutlineArea(m_pPoints.get(), m_nPoints)) + " " +
                               m_strUnit + kSquared;
            if (ct && m_bShowDensity) {
                DensityCalculator::PolygonDensity(TRUE, m_pDataset, m_pPoints.get(), m_nPoints, columns, rows,
                                                  mean, status, maximum, minimum);
                densityText();
            }
        }
        break;
    case KindCobbAngle:
        if (m_bShowMeasure) {
            const float d3 = PointDistance(m_pt2.x, m_pt2.y, m_pt3.x, m_pt3.y);
            const float d4 = PointDistance(m_pt2.x, m_pt2.y, m_pt4.x, m_pt4.y);
            const CDoublePoint q = Truncated(d3 > d4 ? m_pt4 : m_pt3), r = Truncated(d3 > d4 ? m_pt3 : m_pt4);
            const CDoublePoint s(r.x + TruncInt(m_pt2.x - q.x), r.y + TruncInt(m_pt2.y - q.y));
            m_fAngle = AngleRule(m_pt2, m_pt1, s, sx, sy);
            float v = m_fAngle > 180 ? m_fAngle - 180 : m_fAngle;
            if (v > 90)
                v = 180 - v;
            m_strMeasure = OneDecimal(v) + " " + m_strUnit;
        }
        break;
    case KindParallelLines:
        if (m_bShowMeasure)
            m_strMeasure = OneDecimal(ParallelDistance(m_pt1, m_pt2, m_pt3, m_pt4, sx, sy)) + " " + m_strUnit;
        break;
    case KindGonometry:
        if (m_nPoints == 0)
            break;
        if (m_bShowMeasure) {
            const CPoint g0 = m_ptGono[0];
            const double mx = (int64_t{m_ptGono[9].x} + m_ptGono[10].x) / 2;
            const double my = (int64_t{m_ptGono[9].y} + m_ptGono[10].y) / 2;
            CString angle;
            if (m_pt1 == m_pt2 && m_pt2 == m_pt3) {
                angle = CString("0") + kDegree;
            } else {
                const float a = AngleRule(m_pt2, m_pt1, m_pt3, sx, sy);
                angle = OneDecimal(180 - (a > 180 ? a - 180 : a)) + kDegree;
            }
            m_strMeasure = CString(" Longueur: ") +
                           OneDecimal(std::hypot((g0.x - mx) * sx, (g0.y - my) * sy)) + " " + m_strUnit +
                           ", Angle: " + angle;
        }
        m_bShowDensity = 0;
        break;
    case KindText:
    case KindArrow:
    case KindSelectRect:
    case KindVerticalRuler:
    case KindHorizontalRuler:
    case KindLocalZoom:
    case KindCoxometry:
    case KindContour:
    case KindStitchPoints:
        break;
    }
}

int CDrawObj::UpdateFont() {
    const AnnotTextSizes& sizes = GetAnnotTextSizes();
    if (IsTypedText(m_nKind)) {
        const int height = TruncInt(m_fZoom * m_nFontHeight + 0.5);
        MakeFont(height, FW_BOLD);
        return height;
    }
    // The screen size before any print and after one; the print size scaled by the print's zoom during it.
    int height = sizes.measure.load();
    if (m_pManager && m_pManager->m_nRenderMode == 2) {
        const float saved = m_pManager->m_fSavedZoom;
        height =
            saved > 0 ? TruncInt(m_fZoom * sizes.printMeasure.load() / saved) : sizes.printMeasure.load();
    }
    MakeFont(height, FW_NORMAL);
    return height;
}

CPoint CDrawObj::PlaceVertexLabel(CPoint a, CPoint v, CPoint c, CDC* dc) {
    if (!m_bShowMeasure)
        return CPoint(1, 0);
    m_rcText.SetRectEmpty();
    UpdateFont();
    // Fonts are swapped by handle: the one replaced is often a stock font with no class object behind it.
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    const CRect bounds = LabelBounds(dc);
    const CSize extent = dc->GetTextExtent(m_strMeasure);
    // In 64 bits: view points of shapes far outside the view may sit at the ends of the int range.
    const int64_t w = extent.cx, h = extent.cy, vx = v.x, vy = v.y;
    const int64_t width = bounds.Width(), height = bounds.Height();
    auto atLeast0 = [](int64_t value) { return value > 0 ? value : 0; };
    int64_t x, y;
    if (a.x <= vx && c.x <= vx) {
        x = std::min(vx + (a.y <= c.y ? 4 : 8), width - w);
        y = atLeast0(vy - h / 2);
    } else if (a.x >= vx && c.x >= vx) {
        x = atLeast0(vx - (a.y >= c.y ? 4 : 8) - w);
        y = atLeast0(vy - h / 2);
    } else if (a.y <= vy && c.y <= vy) {
        y = std::min(vy + (a.x <= c.x ? 4 : 8), height - h);
        x = atLeast0(vx - w / 2);
    } else if (a.y > vy && c.y > vy) {
        y = atLeast0(vy - (a.x >= c.x ? 4 : 8) - h);
        x = atLeast0(vx - w / 2);
    } else {
        x = a.y <= c.y ? vx - 4 - w : vx + 4;
        y = a.x <= c.x ? vy + 4 : vy - 4 - h;
    }
    m_rcText = TextRect(x, y, extent);
    dc->SelectObject(previous);
    return CPoint(Saturate(x), Saturate(y));
}

void CDrawObj::PlaceArrowLabel(CDC* dc, CPoint& position) {
    UpdateFont();
    if (m_nKind != KindArrow)
        return;
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    const CPoint tail(ViewCoord(m_pt1.x, m_fZoom, m_ptOffset.x), ViewCoord(m_pt1.y, m_fZoom, m_ptOffset.y));
    const CPoint tip(ViewCoord(m_pt2.x, m_fZoom, m_ptOffset.x), ViewCoord(m_pt2.y, m_fZoom, m_ptOffset.y));
    CSize extent = dc->GetTextExtent(m_strText);
    if (extent.cx || extent.cy) {
        const CSize tall = dc->GetTextExtent(CString("Lp"));
        extent.cx = std::max(extent.cx, tall.cx);
        extent.cy = std::max(extent.cy, tall.cy);
    } else {
        extent = CSize(30, 30);
    }
    int64_t left = int64_t{tail.x} - extent.cx / 2;
    int64_t top = tail.y < tip.y ? int64_t{tail.y} - extent.cy - 3 : int64_t{tail.y} + 3;
    // Kept on the canvas and off the view's texts, as the measurement labels are: at a tail in the
    // viewport's corner the text ran off it, over the window values.
    const CRect bounds = LabelBounds(dc);
    left = KeptWithin(left, extent.cx, bounds.left, bounds.right);
    top = KeptWithin(top, extent.cy, bounds.top, bounds.bottom);
    if (m_pManager)
        top = ClearOfBoxes(left, top, extent.cx, extent.cy, m_pManager->GetKeepClear(), bounds);
    const int x = Saturate(left);
    const int y = Saturate(top);
    // A layer never shown has no zoom yet; the label then sits in image pixels.
    const float zoom = m_fZoom > 0 ? m_fZoom : 1.0f;
    m_pt3.Set(TruncInt((static_cast<double>(x) - m_ptOffset.x) / zoom),
              TruncInt((static_cast<double>(y) - m_ptOffset.y) / zoom));
    position = CPoint(x, y);
    dc->SelectObject(previous);
}

void CDrawObj::DrawText(int x, int y, CDC* dc, BOOL withHeight) {
    if (!m_bTextVisible)
        return;
    dc->SetBkMode(TRANSPARENT);
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    const CSize extent = dc->GetTextExtent(m_strText);
    m_rcText = TextRect(x, y, extent);
    CString shown = m_strText;
    if (withHeight)
        shown.AppendFormat("-%d", TruncInt(m_nFontHeight * m_fZoom + 0.5));
    dc->TextOut(x, y, shown);
    dc->SelectObject(previous);
}

void CDrawObj::TextOutAt(int x, int y, CDC* dc, const CString& text) {
    dc->SetBkMode(TRANSPARENT);
    const HGDIOBJ previous = dc->SelectObject(m_pFont->GetSafeHandle());
    dc->TextOut(x, y, text);
    dc->SetBkMode(OPAQUE);
    dc->SelectObject(previous);
}

void CDrawObj::ResizeText(int direction, int step, CDC* dc, CDrawManager* layer) {
    const int change = direction == 1 ? -step : direction == 2 ? step : 0;
    AnnotTextSizes& sizes = GetAnnotTextSizes();
    if (m_pOwner && m_pOwner->m_nKind != KindArrow) {
        sizes.labelSizeChanged = 1;
        std::atomic<int>& size = layer && layer->m_nRenderMode == 2 ? sizes.printMeasure : sizes.measure;
        size = std::max(kMinTextHeight, Saturate(int64_t{size.load()} + change));
        UpdateFont();
        return;
    }
    MeasureDC measure(dc);
    // The text keeps its centre: the extents are view pixels, m_pt1 image pixels.
    const float zoom = m_fZoom > 0 ? m_fZoom : 1.0f;
    const HGDIOBJ previous = measure.dc->SelectObject(m_pFont->GetSafeHandle());
    const CSize before = measure.dc->GetTextExtent(m_strText);
    const double cx = m_pt1.x + before.cx / 2.0 / zoom, cy = m_pt1.y + before.cy / 2.0 / zoom;
    m_nFontHeight =
        std::max(TruncInt(kMinTextHeight / zoom + 0.5), Saturate(int64_t{m_nFontHeight} + change));
    sizes.text = TruncInt(m_nFontHeight * m_fZoom + 0.5);
    UpdateFont();
    measure.dc->SelectObject(m_pFont->GetSafeHandle());
    const CSize after = measure.dc->GetTextExtent(m_strText);
    m_pt1.x = cx - after.cx / 2.0 / zoom;
    m_pt1.y = cy - after.cy / 2.0 / zoom;
    m_rcText =
        TextRect(ViewCoord(m_pt1.x, m_fZoom, m_ptOffset.x), ViewCoord(m_pt1.y, m_fZoom, m_ptOffset.y), after);
    measure.dc->SelectObject(previous);
}

int CDrawObj::DrawRuler(int x, int y, CDC* dc) {
    return m_nRulerOrientation ? DrawHorizontalRuler(x, y, dc) : DrawVerticalRuler(x, y, dc);
}

namespace {

// A calibrated ruler from the view point (x, y): along x with the column spacing, or down y with the row
// spacing and its ticks to the left. Ticks every 10 mm, then 5 and 1 mm while they stay apart; a spacing
// or zoom that is not positive and finite draws the axis alone, and no step draws more than kMaxTicks.
int DrawCalibratedRuler(CDrawObj& ruler, bool horizontal, int x, int y, CDC* dc) {
    if (!ruler.m_bUnitsResolved)
        return 0;
    if ((ruler.m_nRulerLength < 1 || ruler.m_nRulerLength > 100) && ruler.m_pDataset)
        ruler.m_nRulerLength = horizontal ? GetScaleBarStepHorizontal(*ruler.m_pDataset)
                                          : GetScaleBarStepVertical(*ruler.m_pDataset);
    double sx = 1.0, sy = 1.0;
    ruler.GetAxisSpacings(sx, sy);
    const double perMm = ruler.m_fZoom / (horizontal ? sx : sy);
    const bool usable = perMm > 0 && std::isfinite(perMm);
    const double length = usable ? ruler.m_nRulerLength * perMm : 0.0;
    const int end = TruncInt((horizontal ? x : y) + length + 1);
    // The image position of the ruler's far end.
    const float zoom = ruler.m_fZoom > 0 ? ruler.m_fZoom : 1.0f;
    const CPoint far = horizontal ? CPoint(end, y) : CPoint(x, end);
    ruler.m_pt2.x = (far.x - ruler.m_ptOffset.x) / zoom;
    ruler.m_pt2.y = (far.y - ruler.m_ptOffset.y) / zoom;
    dc->MoveTo(x, y);
    dc->LineTo(far);
    if (!usable)
        return 1;
    struct Ticks {
        int mm, length;
        double minGap; // the spacing in view pixels these ticks need
    };
    const Ticks steps[] = {
        {10, 15, 0.0}, {5, 10, ruler.m_nPenWidth * 3.0 / 5.0}, {1, 5, ruler.m_nPenWidth * 2.0}};
    for (const Ticks& t : steps) {
        if (t.minGap > perMm)
            break;
        const double step = perMm * t.mm;
        int n = 0;
        for (double s = 0; s <= length + 1 && n < kMaxTicks; s += step, ++n) {
            const int at = Saturate(int64_t{horizontal ? x : y} + TruncInt(s));
            dc->MoveTo(horizontal ? at : x - t.length, horizontal ? y - t.length : at);
            dc->LineTo(horizontal ? at : x, horizontal ? y : at);
        }
    }
    return 1;
}

} // namespace

int CDrawObj::DrawHorizontalRuler(int x, int y, CDC* dc) {
    return DrawCalibratedRuler(*this, true, x, y, dc);
}

int CDrawObj::DrawVerticalRuler(int x, int y, CDC* dc) {
    return DrawCalibratedRuler(*this, false, x, y, dc);
}

float CDrawObj::ComputeDiscVolume(int ax, int ay, int bx, int by, int width, int height,
                                  const CRgn* region) const {
    if (m_nKind != KindFreehand || !region || width <= 0 || height <= 0)
        return 0.0f;
    const float length = PointDistance(ax, ay, bx, by);
    // An axis from a file far beyond the image would only walk outside it.
    if (!(length > 0) || length > 2.0f * (static_cast<float>(width) + static_cast<float>(height)))
        return 0.0f;
    const int64_t ddx = int64_t{ax} - bx, ddy = int64_t{ay} - by;
    // Slope of the cross-section, whose direction is (30, -30 * ddx / ddy) in integers; a horizontal axis
    // has vertical cross-sections.
    const bool verticalSection = ddy == 0;
    const double slope = verticalSection ? 0.0 : static_cast<double>(-30 * ddx / ddy) / 30.0;
    const bool alongX = !verticalSection && std::fabs(slope) <= 1.0;
    auto inImage = [&](int64_t x, int64_t y) { return x >= 0 && x < width && y >= 0 && y < height; };
    // Walks from p in one direction; true with the first image pixel outside the region in end.
    auto walk = [&](CPoint p, int sign, CPoint& end) {
        const int64_t limit = alongX ? (sign > 0 ? width - p.x : p.x) : (sign > 0 ? height - p.y : p.y);
        for (int64_t k = 1; k <= limit; ++k) {
            const int64_t d = sign * k;
            const int64_t x = alongX ? p.x + d : verticalSection ? p.x : p.x + TruncInt(d / slope);
            const int64_t y = alongX ? p.y + TruncInt(d * slope) : p.y + d;
            if (!inImage(x, y))
                continue;
            if (!region->PtInRegion(static_cast<int>(x), static_cast<int>(y))) {
                end = CPoint(static_cast<int>(x), static_cast<int>(y));
                return true;
            }
        }
        return false;
    };
    float volume = 0.0f;
    const int n = TruncInt(length);
    for (int i = 0; i <= n; ++i) {
        const CPoint p(bx + TruncInt(ddx * i / static_cast<double>(length)),
                       by + TruncInt(ddy * i / static_cast<double>(length)));
        if (PointDistance(p.x, p.y, ax, ay) < 1.0f || PointDistance(p.x, p.y, bx, by) < 1.0f)
            continue;
        CPoint e1, e2;
        if (walk(p, 1, e1) && walk(p, -1, e2)) {
            const float r = PointDistance(e1, e2) / 2;
            volume += static_cast<float>(kPi) * r * r;
        }
    }
    return volume;
}
