// The objects the cardiac analyses place on the layer (stenosis outline and line, point markers, ventricle
// contours), and the ventricle volume a contour outlines.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "measure/CCubicSpline.h"
#include "measure/CDrawManager.h"
#include "measure/DensityCalculator.h"
#include "measure/DrawObjKind.h"
#include "measure/GeometryMath.h"
#include "platform/mfc/CRgn.h"

namespace {

// Area-length method: V = 8 A^2 / (3 pi L) scaled by the regression slope, less its intercept.
constexpr double kThreePi = 9.4247779605;
constexpr double kRegressionSlope = 0.951;
// The regression's intercept is 3 ml; the volume is in mm3 (areas in mm2, the axis in mm).
constexpr double kRegressionInterceptMm3 = 3000.0;
// A long axis shorter than this counts as degenerate: the area-length formula divides by the axis.
constexpr float kMinLongAxis = 0.00001f;

// Type 0 is refused here because it marks an object that is no contour and means every type to
// RemoveLvaContours.
bool IsContourType(int type) {
    return type == 1 || type == 2;
}

} // namespace

// The frame and the hidden texts apply to the object and its label alike, while the analysis flag
// and the colour are set on the object alone. RemoveAnalysisObjects therefore collects owners, and
// their labels go with them.
void CDrawManager::MarkAnalysis(CDrawObj* object, COLORREF colour, BOOL analysis) {
    for (CDrawObj* o : {object, object->m_pLabel}) {
        if (!o)
            continue;
        o->m_nFrame = m_nFrame;
        o->m_bShowMeasure = 0;
        o->m_bShowDensity = 0;
        o->m_bTextVisible = 0;
    }
    object->m_bAnalysis = analysis;
    object->m_crColor = colour;
    object->SetColor(colour);
}

CDrawObj* CDrawManager::FindContour(int contourType) const {
    for (const auto& o : m_objects)
        if (o->m_nKind == KindFreehand && o->m_nContourType == contourType)
            return o.get();
    return nullptr;
}

int CDrawManager::RemoveAnalysisObjects() {
    // The objects are gathered first because RemoveObject takes entries out of m_objects, which
    // would invalidate a loop still running over it.
    std::vector<CDrawObj*> marked;
    for (const auto& o : m_objects)
        if (o->m_bAnalysis)
            marked.push_back(o.get());
    for (CDrawObj* o : marked)
        RemoveObject(o);
    return 1;
}

// The former objects go before points is read, so points must not be borrowed from
// GetAnalysisPolyline. When the line cannot be added, the result is 0 but the new outline stays.
int CDrawManager::ShowQcaOutline(int count, const CPoint* points, const CPoint* lineStart,
                                 const CPoint* lineEnd) {
    RemoveAnalysisObjects();
    CDrawObj* outline = AddFreehand(count, points, FALSE);
    if (!outline)
        return 0;
    MarkAnalysis(outline, kOutlineColour, TRUE);
    if (!lineStart || !lineEnd)
        return 1;
    CDrawObj* line = AddLine(*lineStart, *lineEnd, FALSE);
    if (!line)
        return 0;
    MarkAnalysis(line, kAnalysisLineColour, TRUE);
    return 1;
}

int CDrawManager::AddAnalysisPoint(int x, int y) {
    // Widened to 64 bits so that a coordinate near the int limits does not overflow. A click at
    // (100, 50) gives the box 98, 48, 102, 52.
    const int64_t left = int64_t{x} - 2, top = int64_t{y} - 2, right = int64_t{x} + 2,
                  bottom = int64_t{y} + 2;
    CDrawObj* marker =
        AddEllipse(CRect(Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)), FALSE);
    if (!marker)
        return 0;
    // A marker keeps the colour every object starts with.
    MarkAnalysis(marker, marker->m_crColor, TRUE);
    InvalidateObject(marker);
    return 1;
}

CDrawObj* CDrawManager::SetLvaContour(int count, const CPoint* points, int contourType) {
    if (!IsContourType(contourType) || !points || count <= 0)
        return nullptr;
    // Refused arguments have returned by now and changed nothing. From here on the former contour
    // is gone, even if the new one is not added.
    RemoveAnalysisObjects();
    RemoveLvaContours(contourType);
    CDrawObj* contour = AddFreehand(count, points, FALSE);
    if (!contour)
        return nullptr;
    // Not flagged as an analysis object, so that RemoveAnalysisObjects leaves the contour in
    // place; it is found again by its contour type.
    MarkAnalysis(contour, contourType == 1 ? kDiastolicColour : kSystolicColour, FALSE);
    contour->m_nContourType = static_cast<BYTE>(contourType);
    contour->m_pSmoothPoints.reset();
    contour->m_nSmoothPoints = 0;
    // Repeated clicks (two clicks on one image pixel at a high zoom) are merged by the spline.
    CCubicSpline spline(contour->m_pPoints.get(), contour->m_nPoints);
    spline.Compute();
    const int n = spline.GetPointCount();
    // GetPoints is given no buffer size, so the allocation must cover whatever it writes. The
    // count it reports, not n, becomes the number of smoothed points.
    contour->m_pSmoothPoints = std::make_unique<CPoint[]>(static_cast<std::size_t>(n) + 1000);
    int written = 0;
    spline.GetPoints(contour->m_pSmoothPoints.get(), written);
    contour->m_nSmoothPoints = written;
    return contour;
}

void CDrawManager::RemoveLvaContours(int contourType) {
    std::vector<CDrawObj*> contours;
    // The test against 0 keeps ordinary objects out when type 0 asks for every contour.
    for (const auto& o : m_objects)
        if (o->m_nContourType != 0 && (contourType == 0 || o->m_nContourType == contourType))
            contours.push_back(o.get());
    for (CDrawObj* o : contours)
        RemoveObject(o);
}

// The pointer lasts only as long as the outline object, and count is left untouched when null is
// returned. Ventricle contours are freehand too but lack the analysis flag, so they are passed
// over.
const CPoint* CDrawManager::GetAnalysisPolyline(int& count) const {
    for (const auto& o : m_objects)
        if (o->m_nKind == KindFreehand && o->m_bAnalysis) {
            count = o->m_nPoints;
            return o->m_pPoints.get();
        }
    return nullptr;
}

void CDrawManager::SetAnalysisLine(const CPoint* lineStart, const CPoint* lineEnd) {
    for (const auto& o : m_objects)
        if (o->m_nKind == KindLine && o->m_bAnalysis) {
            RemoveObject(o.get());
            // The loop must end here: the removal has changed the list it runs over.
            break;
        }
    if (!lineStart || !lineEnd)
        return;
    if (CDrawObj* line = AddLine(*lineStart, *lineEnd, FALSE))
        MarkAnalysis(line, kAnalysisLineColour, TRUE);
}

int CDrawManager::DrawContour(CDC* dc, int contourType, const COLORREF* colour) {
    CDrawObj* contour = FindContour(contourType);
    if (!contour || !dc)
        return 0;
    // The contour takes the layer's current view first, so it is drawn with the zoom and offset in
    // force now.
    contour->m_pManager = this;
    contour->m_pDataset = m_pDataset;
    contour->m_fZoom = m_fZoom;
    contour->m_ptOffset = CPoint(m_nOffsetX, m_nOffsetY);
    contour->SetColor(contour->m_crColor);
    if (!colour) {
        contour->Draw(dc, 0, 1);
        return 1;
    }
    // The override lasts for one drawing; colour and pen width are put back below.
    const COLORREF own = contour->m_crColor;
    const int ownWidth = contour->m_nPenWidth;
    contour->m_crColor = *colour;
    contour->SetColor(*colour);
    contour->m_nPenWidth = 2;
    contour->Draw(dc, 0, 1);
    contour->m_nPenWidth = ownWidth;
    contour->m_crColor = own;
    contour->SetColor(own);
    return 1;
}

int CDrawManager::DrawDiastolicContour(CDC* dc, const COLORREF* colour) {
    return DrawContour(dc, 1, colour);
}

int CDrawManager::DrawSystolicContour(CDC* dc, const COLORREF* colour) {
    return DrawContour(dc, 2, colour);
}

unsigned CDrawManager::ComputeContourVolume(int contourType, double& areaLengthVolume) {
    const CDrawObj* contour = FindContour(contourType);
    if (!contour || !contour->m_pSmoothPoints || contour->m_nSmoothPoints <= 0)
        return 0;
    const CPoint* p = contour->m_pSmoothPoints.get();
    const int n = contour->m_nSmoothPoints;
    // The base is the midpoint between the first and last smoothed points: ends at (10, 40) and
    // (30, 40) give (20, 40). The sums are widened to avoid overflow.
    const CPoint base(static_cast<int>((int64_t{p[0].x} + p[n - 1].x) / 2),
                      static_cast<int>((int64_t{p[0].y} + p[n - 1].y) / 2));
    float longAxis = 0;
    CPoint apex = base;
    for (int i = 0; i < n; ++i) {
        const float d = PointDistance(base, p[i]);
        // The apex is the contour point farthest from the base; the first one wins a tie.
        if (d > longAxis) {
            longAxis = d;
            apex = p[i];
        }
    }
    // Written as a negation so that a NaN length is rejected too. A single-point contour ends
    // here, its base being the point itself.
    if (!(longAxis >= kMinLongAxis))
        return 0;

    double mean = 0, maximum = 0, minimum = 0;
    BYTE status = 0;
    // Only the returned pixel count is used; the density results are discarded.
    const int inside = DensityCalculator::PolygonDensity(FALSE, m_pDataset, p, n, m_nImageWidth,
                                                         m_nImageHeight, mean, status, maximum, minimum);
    // An image without a usable spacing is measured in pixels.
    auto usable = [](double s) { return std::isfinite(s) && s > 0 ? s : 1.0; };
    const double sx = usable(contour->m_dSpacingX), sy = usable(contour->m_dSpacingY);
    const double area = inside * sx * sy;
    // With 10000 pixels inside, an axis of 150 and spacing 1, the raw volume is about 565884; the
    // slope brings it to 538156 and the intercept to 535156.
    areaLengthVolume =
        (area / kThreePi) * (area / (longAxis * sx)) * 8 * kRegressionSlope - kRegressionInterceptMm3;

    CRgn region;
    if (!region.CreatePolygonRgn(p, n, WINDING))
        return 0;
    const float discs =
        contour->ComputeDiscVolume(base.x, base.y, apex.x, apex.y, m_nImageWidth, m_nImageHeight, &region);
    if (!(discs > 0))
        return 0;
    // Clamped as a double, which holds the largest unsigned exactly, because converting a larger
    // value to unsigned is undefined.
    return static_cast<unsigned>(std::min<double>(discs, std::numeric_limits<unsigned>::max()));
}
