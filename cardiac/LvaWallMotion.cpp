// Centreline wall motion of the left ventricle: a centreline midway between the end-diastolic and
// end-systolic contours from one end of the base round the apex to the other, 101 chords along it, their
// lengths classified per segment against the normal range, and the contour picture and the schema.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "cardiac/CQcaLvaDlg.h"
#include "cardiac/CardiacAnalysis.h"
#include "cardiac/LvaHost.h"
#include "cardiac/LvaLayerView.h"
#include "cardiac/LvaRegion.h"
#include "cardiac/QcaCanvas.h"
#include "cardiac/ReportDrawing.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/GeometryMath.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/mfc/CDC.h"
#include "platform/win32/cp1252_literal.h"

namespace {

// The slopes standing for a vertical line: a perpendicular to a horizontal neighbour line, and an
// interpolated direction without x.
constexpr double kVerticalSlope = 999999.875;
// With either constant, measure walks the line by y, and MeasureChord divides by the slope: 100
// pixels of y shift x by only about 0.0001, so the line is vertical in practice.
constexpr double kVerticalDirection = 999999.9;
constexpr COLORREF kChordGrey = RGB(180, 180, 180);
constexpr COLORREF kSchemaGrey = RGB(146, 146, 148);
constexpr int kScreenDpi = 96;

// Working point in double precision. The nodes keep single precision, so results are narrowed only
// when Flagged stores them in a node.
struct PointF {
    double x = 0, y = 0;
};
PointF Unflagged(const FlaggedPointF& p) {
    return {p.x, p.y};
}
FlaggedPointF Flagged(PointF p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), 0};
}
double Distance(PointF a, PointF b) {
    return ::Distance(a.x, a.y, b.x, b.y);
}
PointF Midpoint(PointF a, PointF b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}
bool Inside(const LvaRegion& r, PointF p) {
    return r.Contains(p.x, p.y);
}

// The schema's point of chord i with a length in mm.
std::pair<double, double> SchemaPoint(int i, double lengthMm) {
    std::pair<double, double> p;
    LvaSchemaPoint(i, lengthMm, p.first, p.second);
    return p;
}

// The schema's background, bitmap 245, at its own size from the corner: its row below the schema's height
// is cut.
void DrawSchemaBackground(HDC dc) {
    // Without the bitmap the schema is still drawn, just with no background under its lines and
    // curve.
    const HBITMAP band = LoadBitmapA(CardiacDialogModule(), MAKEINTRESOURCE(CLvaAnalysis::kSchemaBackground));
    if (!band)
        return;
    BITMAP size{};
    GetObject(band, sizeof size, &size);
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, band);
    BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    // The bitmap has to be selected out before the DC and the bitmap are deleted: GDI does not
    // delete a bitmap that is still selected into a DC.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(band);
}

// Rounds to the nearest pixel, halves away from zero (10.5 gives 11, -10.5 gives -11), where a
// plain cast would cut towards zero.
POINT Rounded(PointF p) {
    return {static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
}

} // namespace

namespace {

// The sample of contour[first .. last] (segments walked in one-pixel steps) nearest to `fixed` whose
// midpoint with it lies inside exactly one region; the contour's `fallback` point without one.
PointF SearchEnd(const CPoint* contour, int first, int last, PointF fixed, PointF fallback,
                 const LvaRegion& ed, const LvaRegion& es) {
    PointF best = fallback;
    double nearest = std::numeric_limits<double>::max();
    // Each pass reads contour[i + 1], so `last` must itself be a valid index; the caller passes at
    // most count - 1.
    for (int i = first; i < last; ++i) {
        const PointF a{static_cast<double>(contour[i].x), static_cast<double>(contour[i].y)};
        const PointF b{static_cast<double>(contour[i + 1].x), static_cast<double>(contour[i + 1].y)};
        // From (0,0) to (3,4) n is 5, giving six samples. The minimum of 1 keeps the division by n
        // valid when two consecutive points coincide.
        const int n = std::max(1, static_cast<int>(Distance(a, b)));
        for (int k = 0; k <= n; ++k) {
            const PointF s{a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n};
            const PointF m = Midpoint(s, fixed);
            // Inside both regions is the cavity they share, inside neither is outside the
            // ventricle; only a midpoint in the band between the two contours counts.
            if (Inside(ed, m) == Inside(es, m))
                continue;
            const double d = Distance(s, fixed);
            if (d < nearest) {
                nearest = d;
                best = s;
            }
        }
    }
    return best;
}

} // namespace

// Writes three whole percentages per segment, in the order below range, above range, normal. Chord
// lengths must already be in mm, as ClassifyChord compares them with its table. The divisions
// truncate, so a segment may not add up to 100: of the 13 chords of segment 1, 4 below, 4 above
// and 5 normal give 30, 30 and 38.
void LvaSegmentShares(const std::vector<AnalysisNode>& chords, int shares[15]) {
    for (int s = 0; s < kLvaSegmentCount; ++s) {
        const LvaSegment& segment = kLvaSegments[s];
        int hypo = 0, hyper = 0, normal = 0;
        for (int k = segment.first; k <= segment.last && k < static_cast<int>(chords.size()); ++k) {
            const int kind = ClassifyChord(k, chords[static_cast<std::size_t>(k)].diameter);
            (kind < 0 ? hypo : kind > 0 ? hyper : normal) += 1;
        }
        // Both bounds are inclusive. The divisor is the segment's full size even when `chords`
        // ends earlier, so absent chords lower all three shares.
        const int count = segment.last - segment.first + 1;
        shares[3 * s] = hypo * 100 / count;
        shares[3 * s + 1] = hyper * 100 / count;
        shares[3 * s + 2] = normal * 100 / count;
    }
}

// Called at the start of the geometry methods so that the size follows the current dataset.
// Without a dataset it is 0 x 0, and FindCentrelinePoint then gives up because its search reach is
// 0.
void CLvaAnalysis::TakeImageSize() {
    m_nColumns = m_pDataset ? m_pDataset->m_columns : 0;
    m_nRows = m_pDataset ? m_pDataset->m_rows : 0;
}

// Finds, at both ends of the base, a diastolic and a systolic point facing each other. On the way
// it sets m_ptCentre, halfway from the base to the apex, and m_rcROI. ComputeWallMotion starts and
// closes the centreline on these four points and uses the centre again to place the chord numbers.
int CLvaAnalysis::FindBaseEnds(CPoint& edStart, CPoint& esStart, CPoint& edEnd, CPoint& esEnd) {
    const CDrawObj* ed = m_pDiastole;
    const CDrawObj* es = m_pSystole;
    TakeImageSize();
    if (!IsOnItsLayer(ed) || !IsOnItsLayer(es) || ed->m_nPoints < 3 || es->m_nPoints < 3 || !ed->m_pPoints ||
        !es->m_pPoints)
        return Fail(kLvaMissingInput);
    const CPoint* p = ed->m_pPoints.get();
    const CPoint* q = es->m_pPoints.get();
    const int n = ed->m_nPoints, m = es->m_nPoints;
    // The sum is widened to 64 bits so that it cannot overflow, then halved as an integer: ends at
    // x 101 and 104 give 102, not 102.5.
    const PointF base{static_cast<double>((int64_t{p[0].x} + p[n - 1].x) / 2),
                      static_cast<double>((int64_t{p[0].y} + p[n - 1].y) / 2)};
    double farthest = 0;
    // The apex is taken as the diastolic point farthest from the middle of the base.
    PointF apex = base;
    for (int i = 0; i < n; ++i) {
        const PointF pi{static_cast<double>(p[i].x), static_cast<double>(p[i].y)};
        if (Distance(base, pi) > farthest) {
            farthest = Distance(base, pi);
            apex = pi;
        }
    }
    // Reached when all diastolic points lie on the middle of the base: there is no apex and so no
    // long axis.
    if (farthest < 0.00001)
        return Fail(kLvaNoBase);
    m_ptCentre = CPoint(static_cast<int>((base.x + apex.x) / 2), static_cast<int>((base.y + apex.y) / 2));
    CRect box(p[0], p[0]);
    for (const auto& [points, count] : {std::pair{p, n}, std::pair{q, m}})
        for (int i = 0; i < count; ++i) {
            box.left = std::min<LONG>(box.left, points[i].x);
            box.top = std::min<LONG>(box.top, points[i].y);
            box.right = std::max<LONG>(box.right, points[i].x);
            box.bottom = std::max<LONG>(box.bottom, points[i].y);
        }
    // The box around both contours, widened by 30 pixels and cut to the image. With 512 columns, a
    // box from 12 to 500 becomes 0 to 512.
    m_rcROI = CRect(std::max<LONG>(0, box.left - 30), std::max<LONG>(0, box.top - 30),
                    std::min<LONG>(m_nColumns, box.right + 30), std::min<LONG>(m_nRows, box.bottom + 30));
    // Built from the same contour points that SearchEnd walks; ComputeWallMotion makes its own
    // regions from the smoothed points.
    LvaRegion edRegion, esRegion;
    if (!edRegion.Create(p, n) || !esRegion.Create(q, m))
        return Fail(kLvaNoBase);
    const PointF centre{static_cast<double>(m_ptCentre.x), static_cast<double>(m_ptCentre.y)};
    auto f = [](CPoint c) { return PointF{static_cast<double>(c.x), static_cast<double>(c.y)}; };
    // Each end: the contour whose end lies nearer the centre is searched for the point facing the other's.
    auto end = [&](CPoint edFixed, CPoint esFixed, bool first, CPoint& edOut, CPoint& esOut) {
        // Both outputs start as the contours' own ends; only the one on the searched contour is
        // replaced below.
        edOut = edFixed;
        esOut = esFixed;
        // The end farther from the centre is the one that moves. With the systolic end at 80
        // pixels and the diastolic at 70, the systole is searched and the diastolic end stays
        // fixed; a tie searches the diastole.
        const bool searchSystole = Distance(f(esFixed), centre) > Distance(f(edFixed), centre);
        const CPoint* contour = searchSystole ? q : p;
        const int count = searchSystole ? m : n;
        // Each end searches only its own half of the contour, so it cannot jump to the other side
        // of the base: 41 points give indices 0 to 20 for the first end and 20 to 40 for the last.
        const int from = first ? 0 : count / 2, to = first ? count / 2 : count - 1;
        const PointF fixed = f(searchSystole ? edFixed : esFixed);
        const PointF found =
            SearchEnd(contour, from, to, fixed, f(searchSystole ? esFixed : edFixed), edRegion, esRegion);
        const CPoint point(static_cast<int>(std::lround(found.x)), static_cast<int>(std::lround(found.y)));
        (searchSystole ? esOut : edOut) = point;
    };
    // First points are paired with first and last with last, so both contours must run the same
    // way round.
    end(p[0], q[0], true, edStart, esStart);
    end(p[n - 1], q[m - 1], false, edEnd, esEnd);
    return 1;
}

// Tries straight lines in all directions through the predicted point D and keeps the one with the
// shortest path to both contours. On entry node.centre is the last accepted centre; on success it
// becomes the middle of the two crossings. Returns 0 with the node untouched when no line
// qualifies.
int CLvaAnalysis::FindCentrelinePoint(int step, AnalysisNode& node, const LvaRegion& ed, const LvaRegion& es,
                                      CPoint predicted, CPoint previous) {
    TakeImageSize();
    // An eighth of the image width sets both the reach along a line and the number of directions:
    // 512 columns give h = 64, so 256 lines with offsets below 64 pixels.
    const int h = m_nColumns / 8;
    if (step <= 0 || h <= 0)
        return 0;
    const PointF d{static_cast<double>(predicted.x), static_cast<double>(predicted.y)};
    const PointF e{static_cast<double>(previous.x), static_cast<double>(previous.y)};
    const PointF c = Unflagged(node.centre);
    // A crossing is a change of membership compared with D, so the search works whether D lies
    // inside or outside either contour.
    const bool dInEd = Inside(ed, d), dInEs = Inside(es, d);
    // Larger than any length the search can produce: each crossing lies less than 1.5 h from D, so
    // the first accepted line always replaces it.
    double best = static_cast<double>(m_nRows) + m_nColumns;
    PointF bestEd, bestEs;
    bool found = false;
    // One line through D: `at(t)` is its point whose parameter lies t from D's.
    auto search = [&](auto at) {
        PointF edCross, esCross;
        bool edFound = false, esFound = false;
        // Both sides are probed at each distance, nearest first, and each contour keeps its first
        // crossing. The position is only as fine as `step`: with 4, a crossing can be stored up to
        // one sample beyond the contour.
        for (int t = step; t < h && !(edFound && esFound); t += step)
            for (int side : {1, -1}) {
                const PointF p = at(side * t);
                if (!edFound && Inside(ed, p) != dInEd) {
                    edCross = p;
                    edFound = true;
                }
                if (!esFound && Inside(es, p) != dInEs) {
                    esCross = p;
                    esFound = true;
                }
            }
        if (!edFound || !esFound)
            return;
        // The sum of both distances from D, which equals the gap between the crossings only when D
        // lies between them; lines meeting both contours on one side therefore score worse.
        const double length = Distance(edCross, d) + Distance(esCross, d);
        const PointF m = Midpoint(edCross, esCross);
        const bool coincide = edCross.x == esCross.x && edCross.y == esCross.y;
        // The new centre must lie between the contours, that is inside exactly one region.
        // Identical crossings are let through, because there the contours meet and leave no band
        // between them.
        if (Inside(ed, m) == Inside(es, m) && !coincide)
            return;
        // A positive dot product with the previous step means the centreline moves on. After a
        // step of (5, 0), a candidate offset of (-2, 6) gives -10 and is refused, which keeps the
        // line from turning back on itself.
        if ((m.x - c.x) * (c.x - e.x) + (m.y - c.y) * (c.y - e.y) <= 0)
            return;
        if (length < best) {
            best = length;
            bestEd = edCross;
            bestEs = esCross;
            found = true;
        }
    };
    // Lines nearer the vertical, with dx/dy from 1 down to -(h - 1)/h. The next loop takes those
    // nearer the horizontal, with dy/dx from (h - 1)/h down to -1, so each diagonal is tried once.
    for (int i = 0; i < 2 * h; ++i) {
        const double dxdy = static_cast<double>(h - i) / h; // x as a function of y
        search([&](int t) { return PointF{d.x + t * dxdy, d.y + t}; });
    }
    for (int j = 0; j < 2 * h; ++j) {
        const double dydx = static_cast<double>(h - 1 - j) / h; // y as a function of x
        search([&](int t) { return PointF{d.x + t, d.y + t * dydx}; });
    }
    if (!found)
        return 0;
    // Throughout the nodes and chords border2 is the diastolic side and border1 the systolic one;
    // signs and directions depend on it.
    node.border2 = Flagged(bestEd);
    node.border1 = Flagged(bestEs);
    node.centre = Flagged(Midpoint(bestEd, bestEs));
    return 1;
}

// Walks the line y = slope * x + intercept from the node's centre, pixel by pixel on both sides,
// to the first crossing of each contour. Returns the length in pixels, positive when the systolic
// crossing lies inside the diastolic region (the wall moved inwards) and negative otherwise.
// Returns 0 and leaves the node unchanged when a contour is not met within an eighth of the image
// width.
float CLvaAnalysis::MeasureChord(AnalysisNode& node, const LvaRegion& ed, const LvaRegion& es, double slope,
                                 double intercept, int byY) {
    TakeImageSize();
    const PointF c = Unflagged(node.centre);
    const int half = m_nColumns / 8;
    const double last = byY ? m_nRows - 1 : m_nColumns - 1;
    // Walking by y divides by the slope, so a zero slope is refused; written this way the test
    // also catches a NaN.
    if (!(std::fabs(slope) > 0) && byY)
        return 0;
    auto at = [&](double t) {
        if (byY) {
            const double y = c.y + t;
            return PointF{y / slope - intercept / slope, y};
        }
        const double x = c.x + t;
        return PointF{x, slope * x + intercept};
    };
    const bool cInEd = Inside(ed, c), cInEs = Inside(es, c);
    PointF edCross, esCross;
    bool edFound = false, esFound = false;
    for (int t = 1; t <= half && !(edFound && esFound); ++t)
        for (int side : {1, -1}) {
            const PointF p = at(side * t);
            // Past the last row or column only this side is skipped; the other side is still
            // probed at the same distance.
            if (side > 0 && (byY ? p.y : p.x) > last)
                continue;
            if (!edFound && Inside(ed, p) != cInEd) {
                edCross = p;
                edFound = true;
            }
            if (!esFound && Inside(es, p) != cInEs) {
                esCross = p;
                esFound = true;
            }
        }
    if (!edFound || !esFound)
        return 0;
    // Measured from the centre as it was on entry; the node's centre is then moved to the middle
    // of the crossings.
    const double length = Distance(edCross, c) + Distance(esCross, c);
    node.border2 = Flagged(edCross);
    node.border1 = Flagged(esCross);
    node.centre = Flagged(Midpoint(edCross, esCross));
    return static_cast<float>(Inside(ed, esCross) ? length : -length);
}

// Traces the centreline from one end of the base to the other, spreads 101 chords along it and
// measures them, first every chordStep-th one, then those between. It draws the contour picture,
// converts the lengths to mm and only then draws the schema and computes the shares. A null DC
// skips that picture. On failure no chords remain and m_nFailure is set through Fail.
int CLvaAnalysis::ComputeWallMotion(HDC contourDc, HDC schemaDc, int chordStep) {
    m_centreline.clear();
    m_chords.clear();
    m_nFailure = kLvaNoFailure;
    if (!m_pDataset || !IsOnItsLayer(m_pDiastole) || !IsOnItsLayer(m_pSystole) ||
        !m_pDiastole->m_pSmoothPoints || !m_pSystole->m_pSmoothPoints || chordStep <= 0)
        return Fail(kLvaMissingInput);
    CPoint edStart, esStart, edEnd, esEnd;
    if (!FindBaseEnds(edStart, esStart, edEnd, esEnd))
        return 0;
    LvaRegion ed, es;
    if (!ed.Create(m_pDiastole->m_pSmoothPoints.get(), m_pDiastole->m_nSmoothPoints) ||
        !es.Create(m_pSystole->m_pSmoothPoints.get(), m_pSystole->m_nSmoothPoints))
        return Fail(kLvaNoBase);
    auto f = [](CPoint p) { return PointF{static_cast<double>(p.x), static_cast<double>(p.y)}; };
    auto fail = [&](int why) {
        m_centreline.clear();
        m_chords.clear();
        return Fail(why);
    };

    AnalysisNode first;
    first.border2 = Flagged(f(edStart));
    first.border1 = Flagged(f(esStart));
    first.centre = Flagged(Midpoint(f(edStart), f(esStart)));
    const PointF target = Midpoint(f(edEnd), f(esEnd));
    // Ends of the base this close would collapse every chord onto the base.
    if (Distance(Unflagged(first.centre), target) <= kBaseMinimum)
        return fail(kLvaBaseTooShort);
    m_centreline.push_back(first);
    // Adds nodes until the last one is within 15 pixels of the far end of the base; the closing
    // node is then added by hand.
    while (Distance(Unflagged(m_centreline.back().centre), target) > 15) {
        // One place is kept for the closing node, so the centreline never exceeds kMaxNodes.
        if (static_cast<int>(m_centreline.size()) >= kMaxNodes - 1)
            return fail(kLvaNoCentreline);
        const PointF last = Unflagged(m_centreline.back().centre);
        // The second node is predicted 5 pixels along +x from the first, and its retries go further that way:
        // the later nodes have a direction of their own.
        PointF direction{1, 0}, previous{last.x - 5, last.y};
        // With a single node, `previous` lies 5 pixels to its left, which gives the forward test
        // in FindCentrelinePoint a step along +x to compare with. From here on the last two
        // centres supply both direction and step.
        if (m_centreline.size() >= 2) {
            const PointF before = Unflagged(m_centreline[m_centreline.size() - 2].centre);
            const double length = Distance(last, before);
            direction = length > 0 ? PointF{(last.x - before.x) / length, (last.y - before.y) / length}
                                   : PointF{1, 0};
            previous = before;
        }
        AnalysisNode node;
        node.index = static_cast<int32_t>(m_centreline.size());
        node.tracked = 1;
        node.centre = Flagged(last);
        bool found = false;
        // Looks further ahead each time nothing is found. From (100, 80) with direction (0.6, 0.8)
        // the predictions are (103, 84), (106, 88), (112, 96) and (124, 112).
        for (double ahead : {5.0, 10.0, 20.0, 40.0}) {
            const CPoint predicted(static_cast<int>(last.x + direction.x * ahead),
                                   static_cast<int>(last.y + direction.y * ahead));
            const CPoint before(static_cast<int>(previous.x), static_cast<int>(previous.y));
            if (FindCentrelinePoint(4, node, ed, es, predicted, before)) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Losing the track within 30 pixels of the end is accepted, and the centreline then
            // runs straight to the target; further away it is a failure.
            if (Distance(last, target) <= 30)
                break;
            return fail(kLvaNoCentreline);
        }
        m_centreline.push_back(node);
    }
    AnalysisNode end;
    end.index = static_cast<int32_t>(m_centreline.size());
    end.centre = Flagged(target);
    end.border2 = Flagged(f(edEnd));
    end.border1 = Flagged(f(esEnd));
    m_centreline.push_back(end);

    // Chords by arc length along the centreline; rounding past its end leaves a chord at its end.
    std::vector<double> along(m_centreline.size(), 0);
    for (std::size_t i = 1; i < m_centreline.size(); ++i)
        along[i] =
            along[i - 1] + Distance(Unflagged(m_centreline[i - 1].centre), Unflagged(m_centreline[i].centre));
    const double stepLength = along.back() / 100;
    m_chords.assign(kChords, AnalysisNode{});
    // The end chords take their borders from the base nodes, and their sign from whether the
    // centre lies inside the diastolic region.
    auto endChord = [&](AnalysisNode& chord, const AnalysisNode& from) {
        chord = from;
        const double length = Distance(Unflagged(from.border1), Unflagged(from.border2));
        chord.diameter = static_cast<float>(Inside(ed, Unflagged(from.centre)) ? length : -length);
    };
    endChord(m_chords[0], m_centreline.front());
    endChord(m_chords[100], m_centreline.back());
    std::size_t segment = 1;
    for (int k = 1; k < 100; ++k) {
        const double s = k * stepLength;
        // `s` grows with k, so the segment index only moves forward.
        while (segment + 1 < along.size() && along[segment] < s)
            ++segment;
        const PointF a = Unflagged(m_centreline[segment - 1].centre),
                     b = Unflagged(m_centreline[segment].centre);
        const double span = along[segment] - along[segment - 1];
        // For centres at arc lengths 0, 10 and 30, chord 50 is at s = 15, in the second segment
        // with t = 0.25. Coinciding centres have no span and give t = 1 instead of a division by
        // zero.
        const double t = span > 0 ? std::clamp((s - along[segment - 1]) / span, 0.0, 1.0) : 1.0;
        AnalysisNode& chord = m_chords[static_cast<std::size_t>(k)];
        chord.index = k;
        chord.centre = Flagged({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        // A chord starts collapsed onto its centre with length 0, and stays so if MeasureChord
        // does not meet both contours.
        chord.border1 = chord.border2 = chord.centre;
        chord.diameter = 0;
    }
    auto measure = [&](AnalysisNode& chord, double slope) {
        const PointF c = Unflagged(chord.centre);
        const double intercept = c.y - slope * c.x;
        // Steep lines are walked by y and flat ones by x, so one step never moves the other
        // coordinate by more than a pixel, and a zero slope never reaches the division.
        const float length = MeasureChord(chord, ed, es, slope, intercept, std::fabs(slope) > 1 ? 1 : 0);
        // A result of 0 keeps the earlier value: the end chords retain the length endChord gave
        // them.
        if (length != 0)
            chord.diameter = length;
    };
    // The chords of every step are measured in their own direction, the others in one interpolated from them.
    for (int k = 0; k <= 100; k += chordStep) {
        AnalysisNode& chord = m_chords[static_cast<std::size_t>(k)];
        double slope;
        // The end chords follow the line between their own borders, as they have a neighbour on
        // one side only.
        if (k == 0 || k == 100) {
            const double dx = chord.border2.x - chord.border1.x, dy = chord.border2.y - chord.border1.y;
            slope = dx == 0 ? kVerticalSlope : dy / dx;
        } else {
            const PointF a = Unflagged(m_chords[static_cast<std::size_t>(k - 1)].centre);
            const PointF b = Unflagged(m_chords[static_cast<std::size_t>(k + 1)].centre);
            // Perpendicular to the line through both neighbours: centres (100, 80) and (104, 88)
            // give -4/8 = -0.5.
            slope = b.y == a.y ? kVerticalSlope : -(b.x - a.x) / (b.y - a.y);
        }
        measure(chord, slope);
    }
    for (int k = 1; k < 100; ++k) {
        if (k % chordStep == 0)
            continue;
        // F and G are the measured chords on either side. For k = 13 and a step of 5 they are 10
        // and 15, and the direction is 2/5 of F's plus 3/5 of G's.
        const int F = chordStep * (k / chordStep), G = std::min(F + chordStep, 100);
        const AnalysisNode& cf = m_chords[static_cast<std::size_t>(F)];
        const AnalysisNode& cg = m_chords[static_cast<std::size_t>(G)];
        PointF uF{cf.border2.x - cf.border1.x, cf.border2.y - cf.border1.y};
        PointF uG{cg.border2.x - cg.border1.x, cg.border2.y - cg.border1.y};
        // Opposite signs mean the borders are in opposite order, so the two vectors point opposite
        // ways; without the flip they would partly cancel and give a wrong direction.
        if ((cf.diameter < 0) != (cg.diameter < 0))
            uG = {-uG.x, -uG.y};
        const PointF dir{((k - F) * uG.x + (G - k) * uF.x) / chordStep,
                         ((k - F) * uG.y + (G - k) * uF.y) / chordStep};
        measure(m_chords[static_cast<std::size_t>(k)], dir.x == 0 ? kVerticalDirection : dir.y / dir.x);
    }
    if (contourDc) {
        // Chord 0 and every tenth chord in black, the others grey.
        for (int k = 0; k <= 100; ++k) {
            const AnalysisNode& chord = m_chords[static_cast<std::size_t>(k)];
            const bool black = k % 10 == 0;
            QcaSelected pen(contourDc, CreatePen(PS_SOLID, 1, black ? kQcaBlack : kChordGrey));
            const POINT a = Rounded(Unflagged(chord.border2)), b = Rounded(Unflagged(chord.border1));
            QcaLine(contourDc, a.x, a.y, b.x, b.y);
        }
        const PointF centre{static_cast<double>(m_ptCentre.x), static_cast<double>(m_ptCentre.y)};
        SetBkMode(contourDc, TRANSPARENT);
        for (int k = 10; k <= 90; k += 10) {
            const AnalysisNode& chord = m_chords[static_cast<std::size_t>(k)];
            PointF outer = Unflagged(chord.border2), inner = Unflagged(chord.border1);
            // The number goes beyond the border farther from the ventricle's centre, whichever
            // contour that is, so it stays outside the drawing.
            if (Distance(inner, centre) > Distance(outer, centre))
                std::swap(outer, inner);
            const double length = Distance(outer, inner);
            const double u = length > 0 ? 15 / length : 0;
            // 15 pixels past the outer border, less 5 each way to bring the digits over that spot.
            // Outer (200, 100) and inner (180, 100) give u = 0.75 and the text at (210, 95).
            const PointF at{outer.x + (outer.x - inner.x) * u - 5, outer.y + (outer.y - inner.y) * u - 5};
            char number[16];
            std::snprintf(number, sizeof number, "%d", k);
            ReportText(contourDc, at.x, at.y, 10, false, kQcaBlack, number, kScreenDpi);
        }
        std::vector<std::pair<double, double>> centres;
        for (int k = 0; k <= 100; k += 2)
            centres.emplace_back(m_chords[static_cast<std::size_t>(k)].centre.x,
                                 m_chords[static_cast<std::size_t>(k)].centre.y);
        QcaSelected pen(contourDc, CreatePen(PS_SOLID, 1, kChordGrey));
        const std::vector<POINT> curve = ReportCardinalCurve(centres);
        Polyline(contourDc, curve.data(), static_cast<int>(curve.size()));
    }
    // Only the lengths become mm; borders and centres stay in image pixels. This has to come
    // before the schema and the shares, which both expect mm, and must run once per measurement.
    const double spacing = GetPixelSpacing(*m_pDataset, 1);
    for (AnalysisNode& chord : m_chords)
        chord.diameter = static_cast<float>(chord.diameter * spacing);
    if (schemaDc) {
        DrawSchemaBackground(schemaDc);
        {
            QcaSelected pen(schemaDc, CreatePen(PS_SOLID, 1, kSchemaGrey));
            // Six lines bound the five segment columns; the numbers below sit near the middle of
            // each, such as 233 between 183 and 293.
            for (int x : {41, 112, 183, 293, 402, 517})
                QcaLine(schemaDc, x, 0, x, kSchemaHeight);
        }
        SetBkMode(schemaDc, TRANSPARENT);
        const int numbers[kLvaSegmentCount][2] = {{69, 1}, {141, 1}, {233, 1}, {345, 1}, {455, 1}};
        for (int s = 0; s < kLvaSegmentCount; ++s) {
            const char text[2] = {static_cast<char>('1' + s), 0};
            ReportText(schemaDc, numbers[s][0], numbers[s][1], 14, true, kSchemaGrey, text, kScreenDpi);
        }
        std::vector<std::pair<double, double>> motion;
        for (int k = 0; k <= 100; ++k)
            motion.push_back(SchemaPoint(k, m_chords[static_cast<std::size_t>(k)].diameter));
        ReportCurveStroke(schemaDc, motion, 1.5, kQcaBlack);
    }
    LvaSegmentShares(m_chords, m_nWallMotion);
    return 1;
}

// Runs the measurement with every fifth chord measured in its own direction, and keeps the two
// pictures only if it succeeds. Earlier pictures are dropped first, so a failure leaves none from
// a previous run. `width` and `height` are set only once the inputs have passed.
int CLvaAnalysis::DrawShema(LvaHost& host, int& width, int& height) {
    DropPictures();
    m_nFailure = kLvaNoFailure;
    CDrawManager* layer = host.GetLvaLayer();
    if (!m_pDataset || !IsOnItsLayer(m_pDiastole) || !IsOnItsLayer(m_pSystole) || !layer)
        return Fail(kLvaMissingInput);
    const CSize size = host.GetLvaImageSize();
    width = size.cx;
    height = size.cy;
    QcaCanvas contour(width, height, kQcaWhite);
    QcaCanvas schema(kSchemaWidth, kSchemaHeight, kQcaWhite);
    if (!contour.Ok() || !schema.Ok())
        return Fail(kLvaNoPicture);
    int drawn = 0;
    {
        // The view lasts for this block only, covering the measurement and the contour drawing,
        // and ends before the pictures are copied.
        const LvaLayerView view(*layer, m_pDataset, host.GetLvaDisplayedFrame(), width, height);
        drawn = ComputeWallMotion(contour.Dc(), schema.Dc(), 5);
        if (drawn) {
            CDC* dc = CDC::FromHandle(contour.Dc());
            // Drawn after the chords, so the two contours lie on top of them.
            layer->DrawDiastolicContour(dc, nullptr);
            layer->DrawSystolicContour(dc, nullptr);
        }
    }
    if (drawn) {
        m_pContourPicture = std::make_unique<QcaPicture>();
        m_pSchemaPicture = std::make_unique<QcaPicture>();
        contour.CopyTo(*m_pContourPicture);
        schema.CopyTo(*m_pSchemaPicture);
    } else {
        gLogFile.LOG_fn_Write("Impossible de dessiner le schéma LVA!"_cp1252);
    }
    return drawn;
}
