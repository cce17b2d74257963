#include "cardiac/QcaAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "cardiac/QcaBackground.h"
#include "cardiac/QcaCourse.h"
#include "cardiac/QcaEdgeEngine.h"
#include "cardiac/QcaRaster.h"
#include "cardiac/QcaWidthSteps.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "pixels/DcmDataPipeline.h"
#include "platform/win32/cp1252_literal.h"

namespace {

constexpr int kSearchHalf = 32;       // the chord search box is 65 x 65
constexpr int kSearchDirections = 64; // per family, two families
constexpr float kClearRadius = 4.0f;
constexpr float kClearShare = 0.3f; // of the last width
constexpr float kNearEnd = 15.0f;
constexpr float kArrived = 5.0f;
constexpr float kSamePlace = 1.0f; // pixels
constexpr float kBorderSpacing = 5.0f;
constexpr float kCalibrationFloor = 0.0001f;
// Tracked widths run between borders placed on the profile, edited ones between the outline's pixels, both
// on the vessel's border: nothing is added for an edge's width (two pixels more would read every diameter
// two pixels wide, 0.4 mm at 0.2 mm pixels).
constexpr float kEdgeWidth = 0.0f;
// An edited outline's widths are whole-pixel chords: they scatter by a pixel.
constexpr double kChordScatter = 1.0;       // pixels
constexpr float kWidthScatterShare = 0.05f; // of the reference
constexpr float kSameWidth = 0.01f;         // pixels
// Of a narrowing's depth: a flank is taken as straight from there to half the depth.
constexpr float kFlankFoot = 0.25f;
// Fits gone astray wide within a lesion, at most this many stations in a row, do not end it.
constexpr int kAstrayStations = 2;
// The profile across the vessel: samples every quarter pixel, out to this far beyond the edge map's chord,
// averaged over lines this far apart up and down the vessel.
constexpr double kProfileStep = 0.25;
constexpr double kProfileReach = 7.0;
constexpr int kProfileLines = 4;
constexpr double kProfileLineSpacing = 0.5;
constexpr int kProfileMaximum = 1025; // samples; a longer profile keeps the edge map's chord
constexpr double kAcrossDepth = 0.1;  // of the chord's profile's darkness
constexpr int kProfileEnds = 6;       // samples at each end giving the background
constexpr double kChordSlack = 6;     // pixels the vessel may run beside the straight line between clicks
constexpr double kAstrayBack = 6;     // pixels a tracked node may fall back from the click it heads for
constexpr double kCourseSlack = 2;    // pixels a node may be re-centred beyond the vessel's half-width
constexpr double kChordReach = 11;    // pixels beyond three quarters of the width a profile reaches
// On a bend, where more than this share of a segment's nodes lie this share of the tracked width off the
// straight line between its clicks, a node whose chord ran this many times the tracked width, re-centred
// this share of the width off the line between its neighbours, leapt off the vessel.
constexpr double kBendShare = 0.3;
constexpr double kBendAside = 0.25;
constexpr double kLeapWidth = 1.6;
constexpr double kLeapAside = 0.25;

void LogText(const char* text) {
    gLogFile.LOG_fn_Write(text);
}

// The clicked points' bounding box grown by the margin on each side, held within the image.
CRect RegionOfInterest(const std::vector<CPoint>& points, int columns, int rows,
                       int64_t margin = CQcaAnalysis::kRegionMargin) {
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const CPoint& p : points) {
        left = std::min<int64_t>(left, p.x);
        right = std::max<int64_t>(right, p.x);
        top = std::min<int64_t>(top, p.y);
        bottom = std::max<int64_t>(bottom, p.y);
    }
    auto held = [](int64_t v, int64_t extent) { return static_cast<int>(std::clamp<int64_t>(v, 0, extent)); };
    return CRect(held(left - margin, columns), held(top - margin, rows), held(right + margin, columns),
                 held(bottom + margin, rows));
}

// A margin about the clicks that holds a bend between them: an arc bulges from its chord by at most half
// the chord.
int64_t CourseMargin(const std::vector<CPoint>& points) {
    double longest = 0;
    for (std::size_t i = 1; i < points.size(); ++i)
        longest = std::max(longest, std::hypot(double(points[i].x) - points[i - 1].x,
                                               double(points[i].y) - points[i - 1].y));
    return CQcaAnalysis::kRegionMargin + static_cast<int64_t>(std::ceil(longest / 2));
}

// Whether a course runs along a side of the region that lies inside the image: the vessel goes on beyond it.
bool CourseAtRegionBorder(const std::vector<std::vector<QcaPoint>>& courses, const CRect& region, int columns,
                          int rows) {
    constexpr double kAlong = 2; // pixels from the side
    for (const std::vector<QcaPoint>& course : courses)
        for (const QcaPoint& p : course)
            if ((region.left > 0 && p.x < region.left + kAlong) ||
                (region.top > 0 && p.y < region.top + kAlong) ||
                (region.right < columns && p.x > region.right - 1 - kAlong) ||
                (region.bottom < rows && p.y > region.bottom - 1 - kAlong))
                return true;
    return false;
}

int Round(float v) {
    return static_cast<int>(std::floor(v + 0.5f));
}

} // namespace

CQcaAnalysis::CQcaAnalysis() = default;

CQcaAnalysis::~CQcaAnalysis() = default;

void CQcaAnalysis::FreeRun() {
    m_nodes.clear();
    m_edges.reset();
    m_samples.clear();
    m_blurSigma = 0;
    m_narrowingMargin = 0;
    m_tooNoisy = false;
    m_statedMinimumError = m_referenceError = m_profileError = 0;
    m_measuredMinimum = -1;
    m_branchNodes.clear();
    m_referenceNodes.clear();
    m_outline.clear();
    m_minimum = -1;
    m_split = 0;
    m_figures = QcaFigures{};
    m_schema = QcaSchema{};
}

void CQcaAnalysis::Attach(const DcmData* data) {
    if (!data) {
        FreeRun();
        m_data = nullptr;
        return;
    }
    if (data != m_data) {
        FreeRun();
        m_result.calibration = 0;
    }
    m_data = data;
    m_rows = data->m_rows;
    m_columns = data->m_columns;
    m_rowSpacing = GetPixelSpacing(*data, 0);
    m_columnSpacing = GetPixelSpacing(*data, 1);
    m_rowScale = m_rowSpacing / m_columnSpacing;
}

bool CQcaAnalysis::InImage(float x, float y) const {
    return x >= 0 && y >= 0 && x < static_cast<float>(m_columns) && y < static_cast<float>(m_rows);
}

float CQcaAnalysis::Distance(FlaggedPointF a, FlaggedPointF b) const {
    const double dx = double{b.x} - a.x, dy = (double{b.y} - a.y) * m_rowScale;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float CQcaAnalysis::MeasureDiameter(FlaggedPointF c, const BYTE* edges, FlaggedPointF& border1,
                                    FlaggedPointF& border2) const {
    border1 = FlaggedPointF{};
    border2 = FlaggedPointF{};
    if (!edges || m_columns <= 0 || m_rows <= 0)
        return 0;
    auto edgeAt = [&](float x, float y) {
        // Tested before truncation, which would bring -0.5 into column 0: nothing outside the image is read.
        if (!InImage(x, y))
            return false;
        return edges[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
                     static_cast<std::size_t>(x)] != 0;
    };
    auto squared = [&](FlaggedPointF a, FlaggedPointF b) {
        const double dx = double{b.x} - a.x, dy = (double{b.y} - a.y) * m_rowScale;
        return dx * dx + dy * dy;
    };
    const double extent = static_cast<double>(m_rows) + m_columns;
    double best = extent * extent * std::max(1.0, m_rowScale * m_rowScale);
    bool found = false;
    for (int family = 0; family < 2; ++family)
        for (int h = 0; h < kSearchDirections; ++h) {
            // Family 0: x as a function of y, slope (64 - 2h) / 64; family 1: y of x, slope (62 - 2h) / 64.
            const float slope = family == 0 ? (2.0f * (kSearchHalf - h)) / (2 * kSearchHalf)
                                            : (2.0f * (kSearchHalf - 1 - h)) / (2 * kSearchHalf);
            auto point = [&](int k) {
                FlaggedPointF p;
                if (family == 0) {
                    p.y = c.y + static_cast<float>(k);
                    p.x = c.x + slope * static_cast<float>(k);
                } else {
                    p.x = c.x + static_cast<float>(k);
                    p.y = c.y + slope * static_cast<float>(k);
                }
                return p;
            };
            // Along a line the points move away from the centre at every step, in float arithmetic too, so a
            // chord from a point ahead only grows with either end: the walks stop where no hit could beat the
            // shortest chord found, and a line with no hit ahead is not walked behind.
            FlaggedPointF ahead, behind;
            bool hasAhead = false, hasBehind = false;
            for (int k = 1; k < kSearchHalf && !hasAhead && squared(point(k), point(-1)) < best; ++k)
                if (edgeAt(point(k).x, point(k).y)) {
                    ahead = point(k);
                    hasAhead = true;
                }
            for (int k = 1; hasAhead && k <= kSearchHalf && !hasBehind && squared(ahead, point(-k)) < best;
                 ++k)
                if (edgeAt(point(-k).x, point(-k).y)) {
                    behind = point(-k);
                    hasBehind = true;
                }
            if (hasAhead && hasBehind && squared(ahead, behind) < best) {
                best = squared(ahead, behind);
                border1 = ahead;
                border2 = behind;
                found = true;
            }
        }
    return found ? Distance(border1, border2) : 0.0f;
}

// The vessel's borders on the profile across it: from (mx, my) along the unit direction (ex, ey) (column
// pixels; rows scaled), out to `reach` on each side. On each side the border is where the profile brightens
// fastest outward, to a fraction of a pixel. Profiles a little up and down the vessel are averaged against
// the noise. Positions come back in column pixels from (mx, my); false when the profile leaves the image.
bool CQcaAnalysis::ProfileBorders(double mx, double my, double ex, double ey, double reach,
                                  BorderProfile& profile) const {
    const int half = static_cast<int>(std::ceil(reach / kProfileStep));
    const int count = 2 * half + 1;
    if (half < 4 || count > kProfileMaximum)
        return false;
    std::vector<double> samples;
    if (!SampleProfile(mx, my, ex, ey, half, kProfileStep, kProfileLines, kProfileLineSpacing, samples))
        return false;
    profile = BorderProfile{true, mx, my, ex, ey, 0, 0, 0};
    // Slope over one pixel, and its sub-sample peak on each side (in samples).
    constexpr int span = static_cast<int>(0.5 / kProfileStep);
    auto slope = [&](int i) { return samples[i + span] - samples[i - span]; };
    auto peak = [&](int from, int to, double sign, int& at) {
        at = from;
        for (int i = from; i <= to; ++i)
            if (sign * slope(i) > sign * slope(at))
                at = i;
        double offset = 0;
        if (at > from && at < to) {
            const double a = slope(at - 1), b = slope(at), c = slope(at + 1);
            const double curvature = a - 2 * b + c;
            if (sign * curvature < 0)
                offset = std::clamp(0.5 * (a - c) / curvature, -0.5, 0.5);
        }
        return at + offset;
    };
    int atPlus, atMinus;
    const double peakPlus = peak(half + 1, count - 1 - span, 1.0, atPlus);
    const double peakMinus = peak(span, half - 1, -1.0, atMinus);
    profile.plus = (peakPlus - half) * kProfileStep;
    profile.minus = (peakMinus - half) * kProfileStep;
    // The middle's darkness against the background at the profile's ends.
    double background = 0;
    for (int i = 0; i < kProfileEnds; ++i)
        background += samples[i] + samples[count - 1 - i];
    background /= 2 * kProfileEnds;
    const int middle = std::clamp(static_cast<int>(std::lround((peakPlus + peakMinus) / 2)), 0, count - 1);
    profile.depth = background - samples[static_cast<std::size_t>(middle)];
    return true;
}

BorderProfile CQcaAnalysis::PlaceBorders(AnalysisNode& node, const FlaggedPointF* travel,
                                         float expected) const {
    BorderProfile chosen;
    struct Direction {
        double x, y;
    };
    Direction directions[2];
    int count = 0;
    // Every profile runs through the node's own centre, which the chord passes through: an oblique chord's
    // middle would pull the node back along the vessel.
    const double mx = node.centre.x, my = node.centre.y;
    const double cx = double{node.border1.x} - node.border2.x,
                 cy = (double{node.border1.y} - node.border2.y) * m_rowScale;
    const double chord = node.diameter > 0 ? std::hypot(cx, cy) : 0;
    double reach = 0;
    if (chord > 0) {
        const double behind = ((mx - node.border2.x) * cx + (my - node.border2.y) * m_rowScale * cy) / chord;
        reach = std::max(behind, chord - behind) + kProfileReach;
        directions[count++] = {cx / chord, cy / chord};
    } else if (expected > 0) {
        // No edge near a narrowing too faint for the edge map: its width is looked for across the tracking,
        // within the width of the node before.
        reach = expected / 2 + kProfileReach;
    }
    // Where a narrowing's edges are faint the shortest chord may run along its flanks: the direction across
    // the tracking is tried too.
    if (travel && reach > 0) {
        const double tx = travel->x, ty = travel->y * m_rowScale, t = std::hypot(tx, ty);
        if (t > 0)
            directions[count++] = {-ty / t, tx / t};
    }
    // Two profiles are too little work to hand to other threads: waking one costs more than reading one.
    for (int i = 0; i < count; ++i) {
        BorderProfile p;
        if (!ProfileBorders(mx, my, directions[i].x, directions[i].y, reach, p))
            continue;
        if (chosen.valid && p.plus - p.minus >= chosen.plus - chosen.minus)
            continue;
        // Across a tracking that leaves the vessel the profile runs along it, with no darkness against its
        // ends: not a width.
        if (chosen.valid && chosen.depth > 0 && !(p.depth >= kAcrossDepth * chosen.depth))
            continue;
        if (chord <= 0 && !(p.depth > 0))
            continue;
        chosen = p;
        node.diameter = static_cast<float>(p.plus - p.minus);
        node.border1.x = static_cast<float>(mx + p.plus * p.ex);
        node.border1.y = static_cast<float>(my + p.plus * p.ey / m_rowScale);
        node.border2.x = static_cast<float>(mx + p.minus * p.ex);
        node.border2.y = static_cast<float>(my + p.minus * p.ey / m_rowScale);
    }
    return chosen;
}

BorderProfile CQcaAnalysis::Measure(AnalysisNode& node, const FlaggedPointF* travel, float expected) const {
    BorderProfile profile;
    node.diameter = MeasureDiameter(node.centre, m_edges.get(), node.border1, node.border2);
    if (travel && !m_samples.empty())
        profile = PlaceBorders(node, travel, expected);
    // A node without a chord keeps its centre: its border points (0, 0) would move it to the corner.
    if (node.diameter > 0) {
        node.centre.x = (node.border1.x + node.border2.x) / 2;
        node.centre.y = (node.border1.y + node.border2.y) / 2;
    }
    return profile;
}

void CQcaAnalysis::ClearInside(FlaggedPointF centre, float lastDiameter) {
    // Edges that appear inside the vessel near the new centre are not its borders; the disc cleared stays
    // inside the vessel's own width, so a narrowing keeps its borders.
    const float clear =
        lastDiameter > 0 ? std::clamp(lastDiameter * kClearShare, 1.0f, kClearRadius) : kClearRadius;
    const int cx = static_cast<int>(std::floor(centre.x)), cy = static_cast<int>(std::floor(centre.y));
    for (int j = -4; j <= 3; ++j)
        for (int i = -4; i <= 3; ++i) {
            const int x = cx + i, y = cy + j;
            if (x < 0 || y < 0 || x >= m_columns || y >= m_rows ||
                std::hypot(x - centre.x, y - centre.y) > clear)
                continue;
            m_edges[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_columns) +
                    static_cast<std::size_t>(x)] = 0;
        }
}

int CQcaAnalysis::QCA_CalculateTube(FlaggedPointF a, FlaggedPointF b) try {
    if (!m_edges || m_rows <= 0 || m_columns <= 0) {
        LogText("Erreur Fatale in QCA_CalculateTube 1");
        return 0;
    }
    AnalysisNode first;
    first.index = static_cast<int32_t>(m_nodes.size());
    first.centre = a;
    first.imageWidth = m_columns;
    first.imageHeight = m_rows;
    const FlaggedPointF towards{b.x - a.x, b.y - a.y, 0};
    Measure(first, &towards);
    m_nodes.push_back(first);

    float best = 1024;
    float d = std::hypot(b.x - m_nodes.back().centre.x, b.y - m_nodes.back().centre.y);
    // Re-centring may keep every centre away from b; a segment that needs far more steps than its length
    // asks for is given up.
    const long limit = 4 * static_cast<long>(d / kStep) + 64;
    for (long steps = 0; d > 0; ++steps) {
        if (steps >= limit) {
            LogText("QCA_CalculateTube: vessel not followed to the next point");
            return 0;
        }
        const AnalysisNode& current = m_nodes.back();
        AnalysisNode next;
        next.centre.x = current.centre.x + (b.x - current.centre.x) * kStep / d;
        next.centre.y = current.centre.y + (b.y - current.centre.y) * kStep / d;
        ClearInside(next.centre, current.diameter);
        next.index = current.index + 1;
        next.tracked = 1;
        next.imageWidth = m_columns;
        next.imageHeight = m_rows;
        const FlaggedPointF travel{next.centre.x - current.centre.x, next.centre.y - current.centre.y, 0};
        const FlaggedPointF ahead = next.centre;
        Measure(next, &travel, current.diameter);
        // A lumen too faint for the edges can send each step back onto the node before the last, the
        // tracking going to and fro between two places: such a step keeps its place ahead and goes on.
        if (m_nodes.size() >= 2 && Distance(next.centre, m_nodes[m_nodes.size() - 2].centre) < kSamePlace &&
            Distance(next.centre, current.centre) > kSamePlace)
            next.centre = ahead;
        m_nodes.push_back(next);
        d = std::hypot(b.x - next.centre.x, b.y - next.centre.y);
        if (d < kNearEnd) {
            if (d > best || d <= kArrived)
                return 1;
            best = d;
        }
    }
    return 0; // the segment started on b
} catch (const std::bad_alloc&) {
    LogText(m_nodes.empty() ? "Erreur Fatale in QCA_CalculateTube 2"
                            : "Erreur Fatale in QCA_CalculateTube 3");
    return 0;
}

void CQcaAnalysis::FindMinimum() {
    // A node whose chord was not found has no width, not a width of 0. Widths placed to a fraction of a
    // pixel that differ by less than kSameWidth are the same width: the first of them is the minimum.
    m_minimum = -1;
    float smallest = 0;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].diameter > 0 && (m_minimum < 0 || m_nodes[i].diameter < smallest)) {
            smallest = m_nodes[i].diameter;
            m_minimum = static_cast<int>(i);
        }
    for (std::size_t i = 0; m_minimum > 0 && i < static_cast<std::size_t>(m_minimum); ++i)
        if (m_nodes[i].diameter > 0 && m_nodes[i].diameter <= smallest + kSameWidth)
            m_minimum = static_cast<int>(i);
}

int CQcaAnalysis::GenererLignesVectoriel() {
    if (m_nodes.empty()) {
        LogText("Erreur Fatale in GenererLignesVectoriel 1");
        return 0;
    }
    const std::size_t n = m_nodes.size();
    // Border 2 on the positive side of the direction of travel.
    for (std::size_t i = 0; i < n; ++i) {
        AnalysisNode& node = m_nodes[i];
        FlaggedPointF from = node.centre, to = node.centre;
        if (i == 0) {
            if (n > 1)
                to = m_nodes[1].centre;
        } else {
            from = m_nodes[i - 1].centre;
        }
        const float vx = to.x - from.x, vy = to.y - from.y;
        const float wx = node.border2.x - node.centre.x, wy = node.border2.y - node.centre.y;
        if (vx * wy - vy * wx < 0)
            std::swap(node.border1, node.border2);
    }
    if (m_measuredMinimum >= 0 && static_cast<std::size_t>(m_measuredMinimum) < n)
        m_minimum = m_measuredMinimum;
    else
        FindMinimum();
    for (AnalysisNode& node : m_nodes)
        node.border1.flag = node.border2.flag = 1;
    for (int side = 0; side < 2; ++side) {
        auto border = [side](AnalysisNode& node) -> FlaggedPointF& {
            return side == 0 ? node.border1 : node.border2;
        };
        // Points bunched closer than the spacing are dropped, except on the last node.
        std::size_t kept = 0;
        for (std::size_t i = 1; i + 1 < n; ++i) {
            FlaggedPointF& p = border(m_nodes[i]);
            const FlaggedPointF& last = border(m_nodes[kept]);
            if (std::hypot(p.x - last.x, p.y - last.y) < kBorderSpacing)
                p.flag = 0;
            else
                kept = i;
        }
        // A point that turns the border back on itself is dropped; the first node's point takes no part.
        std::vector<std::size_t> order;
        for (std::size_t i = 1; i < n; ++i)
            if (border(m_nodes[i]).flag)
                order.push_back(i);
        std::size_t at = 0;
        while (at + 2 < order.size()) {
            const FlaggedPointF& p = border(m_nodes[order[at]]);
            const FlaggedPointF& q = border(m_nodes[order[at + 1]]);
            FlaggedPointF& r = border(m_nodes[order[at + 2]]);
            if ((q.x - p.x) * (r.x - q.x) + (q.y - p.y) * (r.y - q.y) < 0) {
                r.flag = 0;
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(at + 2));
            } else {
                ++at;
            }
        }
    }
    return static_cast<int>(n);
}

int CQcaAnalysis::Prepare(const CPoint* points, int count, std::vector<CPoint>& distinct) {
    distinct.clear();
    for (int i = 0; points && i < count; ++i)
        if (distinct.empty() || distinct.back() != points[i])
            distinct.push_back(points[i]);
    if (distinct.size() < 2) {
        // Repeated clicks on one spot are one point: the vessel cannot be followed from it to itself.
        LogText("Il faut au moins 2 points pour faire la sténose"_cp1252);
        return -1;
    }
    return 1;
}

bool CQcaAnalysis::FollowClicks(const std::vector<CPoint>& points) {
    if (!m_edges) {
        LogText("Erreur Fatale in QCA_CalculateStenosis EdgeCalculating return NULL");
        return false;
    }
    for (std::size_t d = 1; d < points.size(); ++d) {
        const FlaggedPointF a{static_cast<float>(points[d - 1].x), static_cast<float>(points[d - 1].y), 0};
        const FlaggedPointF b{static_cast<float>(points[d].x), static_cast<float>(points[d].y), 0};
        if (!QCA_CalculateTube(a, b))
            return false;
    }
    return true;
}

int CQcaAnalysis::MeasureFollowed() {
    MeasureWidths();
    if (GenererLignesVectoriel() == 0) {
        LogText("Erreur Fatale in GenererLignesVectoriel 2");
        return 0;
    }
    m_outline.clear();
    for (const AnalysisNode& node : m_nodes)
        if (node.border1.flag)
            m_outline.emplace_back(Round(node.border1.x), Round(node.border1.y));
    m_split = static_cast<int>(m_outline.size());
    for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node)
        if (node->border2.flag)
            m_outline.emplace_back(Round(node->border2.x), Round(node->border2.y));
    return static_cast<int>(m_outline.size());
}

bool CQcaAnalysis::WentAstray(const std::vector<CPoint>& points) const {
    // A segment's nodes begin with an untracked node at its click.
    std::size_t segment = 0;
    double nearest = HUGE_VAL;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const AnalysisNode& node = m_nodes[i];
        if (i > 0 && node.tracked == 0) {
            ++segment;
            nearest = HUGE_VAL;
        }
        if (node.tracked && !(node.diameter > 0))
            return true;
        const std::size_t end = std::min(segment + 1, points.size() - 1);
        const FlaggedPointF b{static_cast<float>(points[end].x), static_cast<float>(points[end].y), 0};
        const double d = Distance(node.centre, b);
        nearest = std::min(nearest, d);
        if (d > nearest + kAstrayBack)
            return true;
    }
    return false;
}

bool CQcaAnalysis::Leapt(const std::vector<CPoint>& points) const {
    const double width = TrackedWidth();
    // How far p lies off the line through a and b, in column pixels; 0 where a and b meet.
    const auto aside = [&](double ax, double ay, double bx, double by, double px, double py) {
        const double ux = bx - ax, uy = (by - ay) * m_rowScale, u = std::hypot(ux, uy);
        const double vx = px - ax, vy = (py - ay) * m_rowScale;
        return u > 0 ? std::fabs(ux * vy - uy * vx) / u : 0.0;
    };
    // Each segment's nodes begin with an untracked node at its click; a segment bends where many of its nodes
    // lie off the straight line between its clicks (a branch's ostium draws a node or two aside).
    std::vector<std::size_t> segment(m_nodes.size(), 0);
    std::vector<int> nodes(points.size(), 0), off(points.size(), 0);
    for (std::size_t i = 0, k = 0; i < m_nodes.size(); ++i) {
        if (i > 0 && !m_nodes[i].tracked)
            ++k;
        segment[i] = k = std::min(k, points.size() - 2);
        ++nodes[k];
        off[k] += aside(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, m_nodes[i].centre.x,
                        m_nodes[i].centre.y) > kBendAside * width;
    }
    const auto bends = [&](std::size_t i) { return off[segment[i]] > kBendShare * nodes[segment[i]]; };
    for (std::size_t i = 1; i + 1 < m_nodes.size(); ++i) {
        const AnalysisNode& node = m_nodes[i];
        if (!bends(i) || !node.tracked || !(node.diameter > kLeapWidth * width))
            continue;
        const FlaggedPointF& a = m_nodes[i - 1].centre;
        const FlaggedPointF& b = m_nodes[i + 1].centre;
        if (aside(a.x, a.y, b.x, b.y, node.centre.x, node.centre.y) > kLeapAside * width)
            return true;
    }
    // A step back against the one before: the tracking turned on itself.
    for (std::size_t i = 2; i < m_nodes.size(); ++i) {
        if (!bends(i) || !m_nodes[i].tracked || !m_nodes[i - 1].tracked)
            continue;
        const FlaggedPointF& a = m_nodes[i - 2].centre;
        const FlaggedPointF& b = m_nodes[i - 1].centre;
        const FlaggedPointF& c = m_nodes[i].centre;
        if ((double{b.x} - a.x) * (double{c.x} - b.x) +
                (double{b.y} - a.y) * (double{c.y} - b.y) * m_rowScale * m_rowScale <
            0)
            return true;
    }
    return false;
}

double CQcaAnalysis::TrackedWidth() const {
    std::vector<float> widths;
    for (const AnalysisNode& node : m_nodes)
        if (node.diameter > 0)
            widths.push_back(node.diameter);
    if (widths.empty())
        return 0;
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2),
                     widths.end());
    return widths[widths.size() / 2];
}

std::vector<std::vector<QcaPoint>> CQcaAnalysis::CoursesBetween(const std::vector<CPoint>& points,
                                                                const CRect& region, double width) const {
    const auto click = [&](std::size_t d) { return QcaPoint{double(points[d].x), double(points[d].y)}; };
    const auto course = [&](std::size_t from, std::size_t to) {
        return QcaDarkestCourse(m_samples.data(), m_columns, m_rows, m_rowScale, region.left, region.top,
                                region.right, region.bottom, click(from), click(to), width);
    };
    std::vector<std::vector<QcaPoint>> courses;
    for (std::size_t d = 1; d < points.size(); ++d) {
        courses.push_back(course(d - 1, d));
        if (courses.back().size() >= 2)
            continue;
        // A click on a tight narrowing stands out of the dark vessel about it no more than a click beside the
        // vessel: the course is looked for past it, between its neighbours, and split where it passes the
        // click, as long as it passes within the vessel's half-width of it.
        if (d + 1 >= points.size())
            return {};
        std::vector<QcaPoint> past = course(d - 1, d + 1);
        if (past.size() < 3)
            return {};
        const QcaPoint at = click(d);
        const auto away = [&](const QcaPoint& p) {
            return std::hypot(p.x - at.x, (p.y - at.y) * m_rowScale);
        };
        const auto nearest =
            std::min_element(past.begin() + 1, past.end() - 1,
                             [&](const QcaPoint& p, const QcaPoint& q) { return away(p) < away(q); });
        if (!(away(*nearest) <= 0.5 * width + kCourseSlack))
            return {};
        courses.back().assign(past.begin(), nearest + 1);
        courses.back().back() = at;
        courses.emplace_back(nearest, past.end());
        courses.back().front() = at;
        ++d;
    }
    return courses;
}

int CQcaAnalysis::TrackAlongCourse(QcaEdgeEngine& engine, const std::vector<CPoint>& points, bool followed) {
    // The course is searched for a vessel as wide as the tracking found it.
    const double width = TrackedWidth();
    if (!(width > 0) || m_samples.empty())
        return 0;
    std::vector<std::vector<QcaPoint>> courses = CoursesBetween(points, m_region, width);
    // A bend that bulges beyond the clicks' region leaves the course no way but along the region's border,
    // or none: the course is looked for again in a region grown by half the clicks' distance, and the
    // edges are then found in the region about the course.
    const bool bulges = courses.empty() || CourseAtRegionBorder(courses, m_region, m_columns, m_rows);
    if (bulges) {
        std::vector<std::vector<QcaPoint>> wider =
            CoursesBetween(points, RegionOfInterest(points, m_columns, m_rows, CourseMargin(points)), width);
        if (!wider.empty())
            courses = std::move(wider);
    }
    if (courses.empty()) {
        LogText("QCA: no course of the vessel between the points");
        return 0;
    }
    std::vector<CPoint> path;
    for (const std::vector<QcaPoint>& course : courses)
        for (const QcaPoint& p : course)
            if (path.empty() || std::hypot(p.x - path.back().x, p.y - path.back().y) >= kStep)
                path.emplace_back(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    const float held = static_cast<float>(0.5 * width + kCourseSlack);
    // A tracking that reached the last click, lost the edges on the way but not the vessel, is kept.
    if (followed) {
        bool on = true;
        for (const AnalysisNode& node : m_nodes) {
            double nearest = HUGE_VAL;
            for (const std::vector<QcaPoint>& course : courses)
                for (const QcaPoint& p : course)
                    nearest = std::min(nearest,
                                       std::hypot(node.centre.x - p.x, (node.centre.y - p.y) * m_rowScale));
            on = on && nearest <= held;
        }
        if (on)
            return MeasureFollowed();
    }
    const CRect region = bulges ? RegionOfInterest(path, m_columns, m_rows) : m_region;
    CRect searched = region;
    std::unique_ptr<BYTE[]> edges = engine.DetectEdges(m_samples.data(), m_columns, m_rows, &searched,
                                                       bulges ? &path : &points, kEdgeReach);
    if (!edges)
        return 0;
    const CRect clicked = std::exchange(m_region, region);
    std::vector<AnalysisNode> before = std::exchange(m_nodes, {});
    m_edges = std::move(edges);
    for (const std::vector<QcaPoint>& course : courses) {
        std::vector<double> along(course.size(), 0.0);
        for (std::size_t i = 1; i < course.size(); ++i)
            along[i] = along[i - 1] + std::hypot(course[i].x - course[i - 1].x,
                                                 (course[i].y - course[i - 1].y) * m_rowScale);
        const double length = along.back();
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kStep)));
        std::size_t k = 0;
        float last = 0;
        for (int step = 0; step <= steps; ++step) {
            const double at = length * step / steps;
            while (k + 2 < course.size() && along[k + 1] < at)
                ++k;
            const double span = along[k + 1] - along[k];
            const double t = span > 0 ? std::clamp((at - along[k]) / span, 0.0, 1.0) : 0.0;
            const FlaggedPointF place{static_cast<float>(course[k].x + t * (course[k + 1].x - course[k].x)),
                                      static_cast<float>(course[k].y + t * (course[k + 1].y - course[k].y)),
                                      0};
            // The course's direction over a few pixels about the place, as the tracking's travel.
            const std::size_t behind = k >= 2 ? k - 2 : 0, ahead = std::min(course.size() - 1, k + 3);
            const FlaggedPointF travel{static_cast<float>(course[ahead].x - course[behind].x),
                                       static_cast<float>(course[ahead].y - course[behind].y), 0};
            AnalysisNode node;
            node.index = static_cast<int32_t>(m_nodes.size());
            node.tracked = step > 0 ? 1 : 0;
            node.imageWidth = m_columns;
            node.imageHeight = m_rows;
            node.centre = place;
            if (step > 0)
                ClearInside(place, last);
            Measure(node, &travel, last);
            // A chord found across something else beside the vessel leaves the node on the course.
            if (!(node.diameter > 0) || Distance(node.centre, place) > held) {
                node.centre = place;
                node.diameter = 0;
                node.border1 = node.border2 = place;
            }
            if (node.diameter > 0)
                last = node.diameter;
            m_nodes.push_back(node);
        }
    }
    const int outline = MeasureFollowed();
    if (outline == 0) {
        m_nodes = std::move(before);
        m_region = clicked;
        LogText("QCA: the vessel was not measured along its course either");
    }
    return outline;
}

int CQcaAnalysis::TrackOnLevelled(QcaEdgeEngine& engine, const std::vector<CPoint>& points) {
    // The vessel is taken to run straight between the clicks, as wide as the tracking found it before it
    // went astray; a band or the diaphragm's edge crossing there is levelled, and the vessel tracked again.
    const double width = TrackedWidth();
    if (!(width > 0) || m_samples.empty())
        return 0;
    // A click beside the vessel is no vessel to level about: the tracking gave up on it rightly.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (!QcaClicksOnVessel(m_samples.data(), m_columns, m_rows, m_rowScale,
                               QcaPoint{double(points[i - 1].x), double(points[i - 1].y)},
                               QcaPoint{double(points[i].x), double(points[i].y)}, width))
            return 0;
    std::vector<QcaCentrePoint> chords;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double ax = points[i - 1].x, ay = points[i - 1].y, bx = points[i].x, by = points[i].y;
        const double length = std::hypot(bx - ax, (by - ay) * m_rowScale);
        if (!(length > 0))
            continue;
        const double tx = (bx - ax) / length, ty = (by - ay) * m_rowScale / length;
        for (double t = 0; t <= length; t += 1)
            chords.push_back(QcaCentrePoint{ax + t * tx, ay + t * ty / m_rowScale, -ty, tx});
    }
    const double radius = 0.5 * width + kChordSlack;
    std::vector<int16_t> levelled;
    if (chords.size() < 2 || !LevelBackground(m_samples.data(), m_columns, m_rows, m_rowScale, chords, radius,
                                              0.75 * width + kChordReach, levelled))
        return 0;
    const std::vector<int16_t> original = std::exchange(m_samples, std::move(levelled));
    const std::vector<AnalysisNode> failed = std::exchange(m_nodes, {});
    m_edges = engine.DetectEdges(m_samples.data(), m_columns, m_rows, &m_region, &points, kEdgeReach);
    // A tracking that went astray there followed no vessel along the chords (a bend away from them).
    int outline = m_edges && FollowClicks(points) && !WentAstray(points) ? MeasureFollowed() : 0;
    // Levelled only within `radius` of the chords, the frame tells nothing of a vessel tracked beyond them.
    for (const AnalysisNode& node : m_nodes) {
        double nearest = HUGE_VAL;
        for (const QcaCentrePoint& c : chords)
            nearest = std::min(nearest, std::hypot(node.centre.x - c.x, (node.centre.y - c.y) * m_rowScale));
        if (!(nearest <= radius))
            outline = 0;
    }
    if (outline == 0) {
        m_nodes = failed;
        m_samples = original;
        LogText("QCA: the vessel was not followed on the levelled frame either");
    }
    return outline;
}

int CQcaAnalysis::Run(const CPoint* points, int count, const EdgeDetection& detect) try {
    std::vector<CPoint> distinct;
    if (Prepare(points, count, distinct) < 0)
        return -1;
    FreeRun();
    m_region = RegionOfInterest(distinct, m_columns, m_rows);
    QcaEdgeEngine engine;
    m_edges = detect(engine, m_region, distinct);
    const bool followed = FollowClicks(distinct);
    int outline = 0;
    const bool leapt = followed && Leapt(distinct);
    if (followed && !leapt && !WentAstray(distinct)) {
        outline = MeasureFollowed();
    } else {
        // A tracking that stopped short may have been led off by a band crossing the vessel; one that
        // wandered or leapt, by a bend's faint narrowing: a leap is no tracking to keep, however near the
        // course its nodes came back.
        if (!followed)
            outline = TrackOnLevelled(engine, distinct);
        if (outline == 0)
            outline = TrackAlongCourse(engine, distinct, followed && !leapt);
        // No course found: a tracking that reached the last click is measured as it went.
        if (outline == 0 && followed)
            outline = MeasureFollowed();
    }
    m_samples = {}; // only tracking reads the frame
    return outline;
} catch (const std::bad_alloc&) {
    LogText("Erreur Fatale in QCA_CalculateStenosis 1");
    return 0;
}

int CQcaAnalysis::QCA_CalculateStenosis(int frame, const CPoint* points, int count) {
    m_frame = frame;
    if (!m_data || m_rows <= 0 || m_columns <= 0) {
        LogText("Erreur Fatale in QCA_CalculateStenosis 1");
        return 0;
    }
    return Run(points, count,
               [&](QcaEdgeEngine& engine, CRect& region,
                   const std::vector<CPoint>& path) -> std::unique_ptr<BYTE[]> {
                   m_samples = GreyFrameSamples(frame, *m_data);
                   if (m_samples.empty())
                       return nullptr;
                   return engine.DetectEdges(m_samples.data(), m_columns, m_rows, &region, &path, kEdgeReach);
               });
}

int CQcaAnalysis::CalculateStenosisOnFrame(const int16_t* pixels, int columns, int rows, const CPoint* points,
                                           int count, double rowSpacing, double columnSpacing) {
    m_data = nullptr;
    m_frame = 1;
    if (!pixels || columns <= 0 || rows <= 0 || !(rowSpacing > 0) || !(columnSpacing > 0)) {
        LogText("Erreur Fatale in QCA_CalculateStenosis 1");
        return 0;
    }
    m_rows = rows;
    m_columns = columns;
    m_rowSpacing = rowSpacing;
    m_columnSpacing = columnSpacing;
    m_rowScale = rowSpacing / columnSpacing;
    return Run(points, count, [&](QcaEdgeEngine& engine, CRect& region, const std::vector<CPoint>& path) {
        m_samples.assign(pixels, pixels + static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        return engine.DetectEdges(pixels, columns, rows, &region, &path, kEdgeReach);
    });
}

std::vector<CPoint> CQcaAnalysis::GetOutline() const {
    std::vector<CPoint> outline(m_outline);
    for (CPoint& p : outline)
        p.y = QcaMirroredRow(m_rows, p.y);
    return outline;
}

bool CQcaAnalysis::GetMinimumLine(CPoint& a, CPoint& b) const {
    if (m_minimum < 0 || static_cast<std::size_t>(m_minimum) >= m_nodes.size())
        return false;
    const AnalysisNode& node = m_nodes[static_cast<std::size_t>(m_minimum)];
    a = CPoint(Round(node.border1.x), QcaMirroredRow(m_rows, Round(node.border1.y)));
    b = CPoint(Round(node.border2.x), QcaMirroredRow(m_rows, Round(node.border2.y)));
    return true;
}

int CQcaAnalysis::RecomputeDiameters(const CPoint* outline, int count) try {
    if (!outline || count < 4 || m_split < 2 || m_split > count - 2 || m_nodes.empty() || m_rows <= 0 ||
        m_columns <= 0)
        return 0;
    std::vector<CPoint> mirrored(outline, outline + count);
    for (CPoint& p : mirrored)
        p.y = QcaMirroredRow(m_rows, p.y);
    std::unique_ptr<BYTE[]> edges = RasteriseOutline(mirrored, m_split, m_columns, m_rows);
    if (!edges)
        return 0;
    m_edges = std::move(edges);
    m_outline = std::move(mirrored);
    m_narrowingMargin = kChordScatter;
    m_measuredMinimum = -1;
    m_branchNodes.clear();
    m_referenceNodes.clear();
    for (AnalysisNode& node : m_nodes)
        Measure(node);
    FindMinimum();
    return 1;
} catch (const std::bad_alloc&) {
    return 0;
}

QcaFigures CQcaAnalysis::ComputeResults() {
    QcaFigures figures;
    const int n = static_cast<int>(m_nodes.size());
    float k = m_requestedCalibration;
    if (!(k >= kCalibrationFloor))
        k = static_cast<float>(m_columnSpacing);
    m_result.calibration = k;
    m_result.minimum = m_result.reference = 0;
    m_result.length = -1;
    m_result.resolution = m_blurSigma > 0 ? static_cast<float>(k * kResolvableSigmas * m_blurSigma) : 0;
    m_result.noisy = m_tooNoisy;
    // The minimum's error as printed: the noise's, and the edge model's own, which the noise-free frame
    // holds too.
    m_result.minimumError = std::isfinite(m_statedMinimumError) && m_statedMinimumError > 0
                                ? static_cast<float>(k * std::hypot(m_statedMinimumError, kQcaEdgeModelError))
                                : 0;
    m_figures = figures;
    if (n == 0)
        return figures;
    auto diameter = [&](int i) { return m_nodes[static_cast<std::size_t>(i)].diameter; };
    for (int i = 0; i < n; ++i)
        figures.largest = std::max(figures.largest, diameter(i));
    // The first three nodes that have a successor and the last three; short runs count nodes twice.
    double sum = 0;
    int terms = 0;
    if (!m_referenceNodes.empty()) {
        // The ends beside a branch: the nodes of the healthy vessel nearest the clicks.
        for (int i : m_referenceNodes)
            if (i < n) {
                sum += diameter(i);
                ++terms;
            }
    } else {
        for (int i = 0; i < std::min(3, n - 1); ++i, ++terms)
            sum += diameter(i);
        for (int i = n - 1; i >= std::max(0, n - 3); --i, ++terms)
            sum += diameter(i);
    }
    figures.reference = static_cast<float>(terms > 0 ? sum / terms : 0);
    // A node beside a branch's ostium is no part of the lesion: its extent stops there.
    auto besideBranch = [&](int i) {
        return static_cast<std::size_t>(i) < m_branchNodes.size() &&
               m_branchNodes[static_cast<std::size_t>(i)];
    };
    figures.minimum = m_minimum;
    // Widths scatter about the mean, by what the run measured along the healthy vessel or by a pixel on an
    // edited outline: a node counts as narrowed only when it is more than that, and more than a share of
    // the reference, below the reference. Taken strictly, an even vessel's nodes under the mean start the
    // narrowing at the first node and end it at the last.
    const float narrowed = figures.reference - std::max(static_cast<float>(m_narrowingMargin),
                                                        kWidthScatterShare * figures.reference);
    // Where a flank's foot is taken from: a quarter of the minimum's depth below the reference, or the
    // margin when deeper.
    const float depth = m_minimum >= 0 ? figures.reference - diameter(m_minimum) : 0;
    const float outerLevel = std::min(narrowed, figures.reference - kFlankFoot * depth);
    // Fits gone astray wide within a lesion: a station or two back at the narrowed level, with a station
    // past the flank's foot just beyond them, are the lesion's and do not end it, nor shape its flanks.
    std::vector<char> astray(static_cast<std::size_t>(n), 0);
    auto healthy = [&](int i) { return diameter(i) >= narrowed || besideBranch(i); };
    // Outward from station `from` (`step` +1 or -1): the first station of the healthy vessel, or `past`.
    auto healthyBeyond = [&](int from, int step, int past) {
        for (int i = from; i != past; i += step) {
            if (!healthy(i))
                continue;
            int beyond = i;
            while (beyond != past && beyond - i != step * (kAstrayStations + 1) && healthy(beyond) &&
                   !besideBranch(beyond))
                beyond += step;
            if (i == m_minimum || beyond == past || beyond - i == step * (kAstrayStations + 1) ||
                healthy(beyond) || !(diameter(beyond) < outerLevel))
                return i;
            // A narrowing beyond that runs on into a branch's ostium, or to within a few stations of it, is
            // the ostium's shadow.
            int foot = beyond;
            while (foot != past && !healthy(foot))
                foot += step;
            bool ostium = foot == past;
            for (int j = foot; !ostium && j != past && j - foot != step * (kAstrayStations + 1); j += step)
                ostium = besideBranch(j);
            if (ostium)
                return i;
            for (int j = i; j != beyond; j += step)
                astray[static_cast<std::size_t>(j)] = 1;
            i = beyond;
        }
        return past;
    };
    if (m_minimum >= 0) {
        const int before = healthyBeyond(m_minimum - 1, -1, -1);
        if (before + 1 <= m_minimum && !healthy(before + 1))
            figures.start = before + 1;
        const int after = healthyBeyond(m_minimum, 1, n - 1);
        if (after < n - 1)
            figures.end = after;
    }
    m_result.minimum = m_minimum >= 0 ? k * (diameter(m_minimum) + kEdgeWidth) : 0;
    m_result.reference = k * (figures.reference + kEdgeWidth);
    // Figures the frame's noise leaves uncertain beyond what a reader needs are not given; the minimum is
    // weighed with the noise's part of the error it is printed with: the edge model's, a share of a pixel,
    // is no noise.
    const bool minimumShown =
        m_minimum >= 0 && !(m_result.resolution > 0 && m_result.minimum < m_result.resolution);
    m_result.noisy = m_tooNoisy || QcaFiguresUncertain(m_minimum >= 0 ? diameter(m_minimum) : 0,
                                                       m_statedMinimumError, figures.reference,
                                                       m_referenceError, m_profileError, k, minimumShown);
    if (figures.start >= 0 && figures.end >= 0) {
        // The narrowing begins and ends between nodes a step apart, where the width crosses a level: a step
        // is most of a millimetre on coarse pixels.
        auto crossing = [&](int before, int after, float level) {
            const AnalysisNode& a = m_nodes[static_cast<std::size_t>(before)];
            const AnalysisNode& b = m_nodes[static_cast<std::size_t>(after)];
            const float span = b.diameter - a.diameter;
            const float t = a.diameter > 0 && b.diameter > 0 && span != 0
                                ? std::clamp((level - a.diameter) / span, 0.0f, 1.0f)
                                : 1.0f;
            return FlaggedPointF{a.centre.x + t * (b.centre.x - a.centre.x),
                                 a.centre.y + t * (b.centre.y - a.centre.y), 0};
        };
        FlaggedPointF start =
            figures.start > 0 ? crossing(figures.start - 1, figures.start, narrowed) : m_nodes.front().centre;
        FlaggedPointF end = figures.end > 0 ? crossing(figures.end - 1, figures.end, narrowed)
                                            : m_nodes[static_cast<std::size_t>(figures.end)].centre;
        // The scatter hides where a flank leaves the reference: the narrowing is seen only once it falls
        // the margin below it. Each end is taken back to its foot along the flank, seen as straight from a
        // quarter of the minimum's depth (or from where it is seen, when deeper) to half that depth: off
        // the foot, which the blur along the vessel rounds, and off the minimum, where the noise lies.
        const float halfDepth = figures.reference - depth / 2;
        // The first crossing of `level` from node `from` towards the minimum (`step` +1 or -1), across the
        // fits gone astray.
        auto inward = [&](int from, int step, float level, FlaggedPointF& at) {
            int outer = from - step;
            for (int i = from; step > 0 ? i <= m_minimum : i >= m_minimum; i += step) {
                if (astray[static_cast<std::size_t>(i)])
                    continue;
                if (diameter(i) <= level) {
                    at = step > 0 ? crossing(outer, i, level) : crossing(i, outer, level);
                    return true;
                }
                outer = i;
            }
            return false;
        };
        // No further out than the first node back at the reference: a flank distorted near its foot (a rib
        // across it) is not extended beyond where the vessel is seen healthy again.
        const auto foot = [&](int from, int step, FlaggedPointF& place) {
            FlaggedPointF outer, inner;
            if (!(outerLevel > halfDepth) || !inward(from, step, outerLevel, outer) ||
                !inward(from, step, halfDepth, inner))
                return;
            const float extend = (figures.reference - outerLevel) / (outerLevel - halfDepth);
            place = FlaggedPointF{outer.x + extend * (outer.x - inner.x),
                                  outer.y + extend * (outer.y - inner.y), 0};
            for (int i = from - step; i >= 0 && i < n; i -= step)
                if (diameter(i) >= figures.reference || besideBranch(i)) {
                    const FlaggedPointF& healthy = m_nodes[static_cast<std::size_t>(i)].centre;
                    if (Distance(inner, healthy) < Distance(inner, place))
                        place = healthy;
                    break;
                }
        };
        if (figures.start > 0)
            foot(figures.start, 1, start);
        if (figures.end > 0)
            foot(figures.end - 1, -1, end);
        m_result.length = k * (Distance(start, end) + kEdgeWidth);
    }
    m_figures = figures;
    return figures;
}
