#include "cardiac/QcaBackground.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cardiac/QcaLargePages.h"
#include "cardiac/QcaLevellingSteps.h"
#include "cardiac/QcaProfileFit.h"
#include "platform/gdi/detail/bands.h"

namespace {

constexpr int kWindow = 2;                // pixels each side: the background's scale outside the vessel
constexpr int kWindowFewest = 12;         // background pixels a window needs
constexpr int kDirections = 12;           // tried under the vessel, over half a turn
constexpr double kAlongAtMost = 0.866;    // cos 30 degrees: directions nearer the vessel's run it itself
constexpr int kCarried = 20;              // background pixels each side a direction averages
constexpr double kDeparts = 3;            // noise levels from the plane where levelling begins
constexpr double kDepartsFully = 2;       // more noise levels over which it comes in whole
constexpr double kNoiseDepartures = 0.01; // of the pixels around: departures the noise alone makes
constexpr double kCrossing =
    0.1; // of the background beside the vessel each side: departed, where a band crosses
constexpr double kCoherent = 0.5;    // of the structure tensor's trace: its eigenvalues' difference
constexpr int kEdgeTurns = 4;        // directions each side of the edges' own
constexpr double kEdgeTurn = 0.0175; // radians between them, a degree: a band's edge is a pixel or two wide
constexpr double kEdgeShare = 0.25;  // of a band's step: the disagreement along its edges still taken
constexpr int kRefits = 3;           // of the plane to the background near it
constexpr double kBandSeen = 4;      // noise levels off a side's trend that a band's step stands
constexpr int kBandPoints = 3;       // points off it each side, near one place
constexpr double kQuietest = 1e-4;   // the logarithm's noise at the least: a frame free of noise
constexpr int kSampled = 3;          // every so many pixels, for the plane's and the noise's medians
constexpr double kHalfTurn = 3.14159265358979323846;
constexpr std::size_t kBandProfileFewest = 200; // background pixels the edges' direction is read on
constexpr int kBandDirections = 90;             // tried over the half turn, then halved about the best
constexpr std::size_t kBandSparse = 4;      // every so many pixels, or course points, where that is enough
constexpr double kBandFinestTurn = 0.001;   // radians
constexpr std::size_t kBandStripFewest = 3; // pixels a strip's median is read on
constexpr double kBandLeaves = 4;           // noise levels off the strips' medians a pixel strays
constexpr double kBandCrossing = 2;         // vessel radii the course runs across the edges, at least
constexpr double kBandClear = 6;            // pixels beyond the vessel's mask its blurred tail reaches
constexpr double kBandStepShare = 0.1;      // of the band's step: what a vessel's tail may leave
constexpr double kBandAstray = 0.05;        // of the pixels: may stray further, a branch or the catheter

// Sums over rectangles of a table, from its summed-area table.
template <typename T> class Summed {
public:
    Summed(int w, int h) : m_stride(static_cast<std::size_t>(w) + 1), m_sums(m_stride * (h + 1), T{}) {}
    // Row by row, left to right: the value at (c, r).
    void Add(int c, int r, T v) {
        const std::size_t at = (r + 1) * m_stride + (c + 1), up = r * m_stride + (c + 1);
        m_sums[at] = m_sums[up] + m_sums[at - 1] - m_sums[up - 1] + v;
    }
    // Columns [ca, cb], rows [ra, rb].
    T Over(int ca, int cb, int ra, int rb) const {
        return m_sums[(rb + 1) * m_stride + (cb + 1)] - m_sums[ra * m_stride + (cb + 1)] -
               m_sums[(rb + 1) * m_stride + ca] + m_sums[ra * m_stride + ca];
    }

private:
    std::size_t m_stride;
    QcaLargeTable<T> m_sums;
};

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// std::lround, halves away from zero, for a coordinate within the region's reach (far inside the range of a
// long): inline, as the carrying of the background rounds some hundred million of them.
inline long Rounded(double v) {
    long i = static_cast<long>(v); // towards zero; v - i is then exact
    const double fraction = v - static_cast<double>(i);
    if (fraction >= 0.5)
        ++i;
    else if (fraction <= -0.5)
        --i;
    return i;
}

// The pixel of the region nearest (c, r), box coordinates; false outside the spans.
inline bool PixelOf(const QcaLevelRegion& region, double c, double r, std::size_t& k) {
    const int ci = static_cast<int>(Rounded(c)), ri = static_cast<int>(Rounded(r));
    if (ci < 0 || ci >= region.w || ri < 0 || ri >= region.h || !region.InSpan(ci, ri))
        return false;
    k = region.Index(ci, ri);
    return true;
}

// Pixels about a course point whose background tells whether a band crosses there, and the window about a
// vessel's pixel whose departures decide whether it is levelled.
int Around(double radius) {
    return static_cast<int>(std::ceil(radius)) + kCarried + 2;
}

// The orientation of the background's edges around each place: the structure tensor of its gradients,
// summed over any box.
struct EdgeTensor {
    Summed<double> gxx, gyy, gxy;
    EdgeTensor(const QcaLevelRegion& region, const std::vector<double>& background, double rowScale)
        : gxx(region.w, region.h), gyy(region.w, region.h), gxy(region.w, region.h) {
        const int w = region.w, h = region.h;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                double xx = 0, yy = 0, xy = 0;
                if (c > 0 && c + 1 < w && r > 0 && r + 1 < h && region.InSpan(c, r)) {
                    const double* b = &background[region.Index(c, r)];
                    const double gx = (b[1] - b[-1]) / 2, gy = (b[w] - b[-w]) / 2 / rowScale;
                    if (std::isfinite(gx) && std::isfinite(gy)) {
                        xx = gx * gx;
                        yy = gy * gy;
                        xy = gx * gy;
                    }
                }
                gxx.Add(c, r, xx);
                gyy.Add(c, r, yy);
                gxy.Add(c, r, xy);
            }
    }
};

// The background carried in across the vessel from both sides along a direction: what each side holds
// over the plane, and how far apart the two sides' values are.
struct Carried {
    bool valid = false;
    double disagreement = 0, value = 0;
};
struct Carrier {
    const QcaLevelRegion& region;
    const QcaRegionValues& values;
    const QcaVesselMask& vessel;
    const QcaPlane& plane;
    double radius, rowScale;
    // Background pixels: in the spans and outside the vessel. Every carried value reads four of them.
    QcaLargeTable<char> open;

    Carrier(const QcaLevelRegion& region, const QcaRegionValues& values, const QcaVesselMask& vessel,
            const QcaPlane& plane, double radius, double rowScale)
        : region(region), values(values), vessel(vessel), plane(plane), radius(radius), rowScale(rowScale),
          open(static_cast<std::size_t>(region.w) * region.h, 0) {
        for (int r = 0; r < region.h; ++r)
            for (int c = region.spanFrom[static_cast<std::size_t>(r)];
                 c <= region.spanTo[static_cast<std::size_t>(r)]; ++c)
                open[region.Index(c, r)] = !vessel.In(region.Index(c, r));
    }

    // The frame between background pixels, bilinear: an edge's place is kept to a fraction of a pixel.
    bool BackgroundAt(double x, double y, double& v) const {
        const int w = region.w, h = region.h;
        const std::vector<double>& value = values.value;
        const int ci = static_cast<int>(std::floor(x)), ri = static_cast<int>(std::floor(y));
        if (ci < 0 || ci + 1 >= w || ri < 0 || ri + 1 >= h)
            return false;
        const std::size_t k = region.Index(ci, ri);
        if (!open[k] || !open[k + 1] || !open[k + w] || !open[k + w + 1])
            return false;
        const double fx = x - ci, fy = y - ri;
        v = (1 - fy) * ((1 - fx) * value[k] + fx * value[k + 1]) +
            fy * ((1 - fx) * value[k + w] + fx * value[k + w + 1]);
        return true;
    }

    // From vessel pixel k at (c, r) along (dx, dy) and back.
    Carried Carry(int c, int r, std::size_t k, double dx, double dy) const {
        Carried out;
        double side[2], reached[2];
        for (int s = 0; s < 2; ++s) {
            const double sx = s ? -dx : dx, sy = (s ? -dy : dy) / rowScale;
            double t = 0;
            std::size_t at = k;
            // Half a pixel at a time to the vessel's edge; as far at once as the pixel's distance inside it
            // shows the next ones are inside too (the distance changes by at most the step, and rounding to a
            // pixel by less than a pixel and a half).
            while (vessel.In(at)) {
                t += std::max(0.5, 0.5 * std::floor((radius - std::sqrt(vessel.distance[at]) - 1.5) / 0.5));
                if (t > 4 * radius || !PixelOf(region, c + t * sx, r + t * sy, at))
                    return out;
            }
            // Taken from the plane: a gradient along the direction is no disagreement.
            double total = 0;
            int n = 0;
            for (int i = 1; i <= kCarried; ++i) {
                const double x = c + (t + i) * sx, y = r + (t + i) * sy;
                double v;
                if (!BackgroundAt(x, y, v))
                    continue;
                total += v - plane.At(x, y);
                ++n;
            }
            if (2 * n < kCarried)
                return out;
            side[s] = total / n;
            reached[s] = t + (kCarried + 1) / 2.0;
        }
        out.valid = true;
        out.disagreement = std::fabs(side[0] - side[1]);
        out.value =
            (reached[1] * side[0] + reached[0] * side[1]) / (reached[0] + reached[1]) + plane.At(c, r);
        return out;
    }
};

// Half a stored step, the least noise a frame holds, on the scale the values are read on: on logarithms,
// about the stored values' `mean`.
double Quantum(bool logarithm, double mean) {
    return logarithm ? 0.5 / std::max(1.0, mean) : 0.5;
}

} // namespace

std::vector<QcaCentrePoint> QcaProlongedCourse(const std::vector<QcaCentrePoint>& centreline, double rowScale,
                                               double length) {
    const auto onward = [&](const QcaCentrePoint& end, const QcaCentrePoint& inner, bool before) {
        double tx = end.ey, ty = -end.ex; // along, column pixels
        if (tx * (end.x - inner.x) + ty * (end.y - inner.y) * rowScale < 0) {
            tx = -tx;
            ty = -ty;
        }
        std::vector<QcaCentrePoint> points;
        for (int i = 1; i <= static_cast<int>(std::ceil(length)); ++i) {
            QcaCentrePoint p = end;
            p.x += i * tx;
            p.y += i * ty / rowScale;
            points.push_back(p);
        }
        if (before)
            std::reverse(points.begin(), points.end());
        return points;
    };
    if (centreline.size() < 2)
        return centreline;
    std::vector<QcaCentrePoint> course = onward(centreline.front(), centreline[1], true);
    course.insert(course.end(), centreline.begin(), centreline.end());
    const std::vector<QcaCentrePoint> after =
        onward(centreline.back(), centreline[centreline.size() - 2], false);
    course.insert(course.end(), after.begin(), after.end());
    return course;
}

bool QcaBandMayCross(const int16_t* samples, int columns, int rows, double rowScale,
                     const std::vector<QcaCentrePoint>& course, double radius, int& first, int& last) {
    const int n = static_cast<int>(course.size());
    const int around = static_cast<int>(std::ceil(radius)) + kCarried + 2;
    // Each side's pixels, point by point; their logarithms when all are intensities (above zero).
    std::vector<double> sides[2];
    bool positive = true;
    for (int pass = 0; pass < 2; ++pass)
        for (int side = 0; side < 2; ++side) {
            std::vector<double>& along = sides[side];
            along.assign(static_cast<std::size_t>(n), kUnknown);
            for (int i = 0; i < n; ++i) {
                const QcaCentrePoint& p = course[static_cast<std::size_t>(i)];
                double sum = 0;
                int counted = 0;
                for (int q = 2; q <= kCarried; q += 3) {
                    const double o = (radius + q) * (side ? -1 : 1);
                    const int c = static_cast<int>(std::lround(p.x + o * p.ex));
                    const int r = static_cast<int>(std::lround(p.y + o * p.ey / rowScale));
                    if (c < 0 || c >= columns || r < 0 || r >= rows)
                        continue;
                    const int16_t v = samples[static_cast<std::size_t>(r) * columns + c];
                    positive = positive && v > 0;
                    sum += pass == 1 && positive ? std::log(static_cast<double>(v)) : v;
                    ++counted;
                }
                if (counted > 0)
                    along[static_cast<std::size_t>(i)] = sum / counted;
            }
        }
    // Each side's trend, a line by medians; its noise from differences a window apart.
    constexpr int kApart = 4;
    std::vector<char> departs[2];
    for (int side = 0; side < 2; ++side) {
        const std::vector<double>& along = sides[side];
        std::vector<double> slopes, differences, levels;
        for (int i = 0; i + kApart < n; ++i)
            if (!std::isnan(along[static_cast<std::size_t>(i)]) &&
                !std::isnan(along[static_cast<std::size_t>(i + kApart)])) {
                const double d =
                    along[static_cast<std::size_t>(i + kApart)] - along[static_cast<std::size_t>(i)];
                slopes.push_back(d / kApart);
                differences.push_back(std::fabs(d));
            }
        if (slopes.size() < 8)
            return false;
        const double slope = QcaMedian(slopes);
        for (int i = 0; i < n; ++i)
            if (!std::isnan(along[static_cast<std::size_t>(i)]))
                levels.push_back(along[static_cast<std::size_t>(i)] - slope * i);
        const double level = QcaMedian(levels);
        const double noise = std::max(1.4826 * QcaMedian(differences) / std::sqrt(2.0), kQuietest);
        departs[side].assign(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const double v = along[static_cast<std::size_t>(i)];
            departs[side][static_cast<std::size_t>(i)] =
                !std::isnan(v) && std::fabs(v - level - slope * i) > kBandSeen * noise;
        }
    }
    // Both sides off their trends within the reach of one place.
    std::vector<int> before[2];
    for (int side = 0; side < 2; ++side) {
        before[side].assign(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i)
            before[side][static_cast<std::size_t>(i) + 1] =
                before[side][static_cast<std::size_t>(i)] + departs[side][static_cast<std::size_t>(i)];
    }
    first = -1;
    for (int i = 0; i < n; ++i) {
        const int a = std::max(0, i - around), b = std::min(n, i + around + 1);
        if (before[0][static_cast<std::size_t>(b)] - before[0][static_cast<std::size_t>(a)] >= kBandPoints &&
            before[1][static_cast<std::size_t>(b)] - before[1][static_cast<std::size_t>(a)] >= kBandPoints) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first >= 0;
}

std::vector<QcaCentrePoint> QcaCourseAboutCrossing(const std::vector<QcaCentrePoint>& course, int first,
                                                   int last, double radius, double reach) {
    const int extra = 2 * (static_cast<int>(std::ceil(radius)) + kCarried + 2) +
                      static_cast<int>(std::ceil(reach + kWindow + kCarried));
    const int from = std::max(0, first - extra);
    const int to = std::min(static_cast<int>(course.size()) - 1, last + extra);
    return std::vector<QcaCentrePoint>(course.begin() + from, course.begin() + to + 1);
}

void QcaVesselRun(const std::vector<QcaCentrePoint>& course, double radius, double rowScale,
                  std::vector<double>& runX, std::vector<double>& runY) {
    runX.assign(course.size(), 0.0);
    runY.assign(course.size(), 0.0);
    const int n = static_cast<int>(course.size()), reachOver = static_cast<int>(std::ceil(2 * radius));
    for (int i = 0; i < n; ++i) {
        const QcaCentrePoint& a = course[static_cast<std::size_t>(std::max(0, i - reachOver))];
        const QcaCentrePoint& b = course[static_cast<std::size_t>(std::min(n - 1, i + reachOver))];
        const double dx = b.x - a.x, dy = (b.y - a.y) * rowScale, length = std::hypot(dx, dy);
        runX[static_cast<std::size_t>(i)] = length > 0 ? dx / length : course[static_cast<std::size_t>(i)].ey;
        runY[static_cast<std::size_t>(i)] =
            length > 0 ? dy / length : -course[static_cast<std::size_t>(i)].ex;
    }
}

bool QcaReachedRegion(const std::vector<QcaCentrePoint>& course, double margin, double rowScale, int columns,
                      int rows, QcaLevelRegion& region) {
    double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
    for (const QcaCentrePoint& p : course) {
        left = std::min(left, p.x - margin);
        right = std::max(right, p.x + margin);
        top = std::min(top, p.y - margin / rowScale);
        bottom = std::max(bottom, p.y + margin / rowScale);
    }
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom)))
        return false;
    const int c0 = std::max(0, static_cast<int>(std::floor(left)));
    const int c1 = std::min(columns - 1, static_cast<int>(std::ceil(right)));
    const int r0 = std::max(0, static_cast<int>(std::floor(top)));
    const int r1 = std::min(rows - 1, static_cast<int>(std::ceil(bottom)));
    if (c1 - c0 < 2 * kWindow + 2 || r1 - r0 < 2 * kWindow + 2)
        return false;
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    region.c0 = c0;
    region.r0 = r0;
    region.w = w;
    region.h = h;
    region.margin = margin;
    std::vector<int>& spanFrom = region.spanFrom;
    std::vector<int>& spanTo = region.spanTo;
    spanFrom.assign(static_cast<std::size_t>(h), w);
    spanTo.assign(static_cast<std::size_t>(h), -1);
    for (const QcaCentrePoint& p : course) {
        const int ra = std::max(0, static_cast<int>(std::floor(p.y - margin / rowScale)) - r0);
        const int rb = std::min(h - 1, static_cast<int>(std::ceil(p.y + margin / rowScale)) - r0);
        const int ca = std::max(0, static_cast<int>(std::floor(p.x - margin)) - c0);
        const int cb = std::min(w - 1, static_cast<int>(std::ceil(p.x + margin)) - c0);
        for (int r = ra; r <= rb; ++r) {
            spanFrom[static_cast<std::size_t>(r)] = std::min(spanFrom[static_cast<std::size_t>(r)], ca);
            spanTo[static_cast<std::size_t>(r)] = std::max(spanTo[static_cast<std::size_t>(r)], cb);
        }
    }
    return true;
}

QcaRegionValues QcaValuesOf(const int16_t* samples, int columns, const QcaLevelRegion& region) {
    const int c0 = region.c0, r0 = region.r0, w = region.w, h = region.h;
    const std::vector<int>& spanFrom = region.spanFrom;
    const std::vector<int>& spanTo = region.spanTo;
    // Intensities fall by a factor through bone: their logarithm then steps by a constant.
    bool positive = true;
    for (int r = 0; r < h && positive; ++r)
        for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)]; ++c)
            if (samples[static_cast<std::size_t>(r + r0) * columns + c + c0] <= 0) {
                positive = false;
                break;
            }
    // The logarithms from a table of the values the frame holds.
    std::vector<double> logarithms;
    if (positive) {
        int16_t highest = 1;
        for (int r = 0; r < h; ++r)
            for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)]; ++c)
                highest = std::max(highest, samples[static_cast<std::size_t>(r + r0) * columns + c + c0]);
        logarithms.resize(static_cast<std::size_t>(highest) + 1);
        for (int v = 1; v <= highest; ++v)
            logarithms[static_cast<std::size_t>(v)] = std::log(static_cast<double>(v));
    }
    QcaRegionValues values;
    values.logarithm = positive;
    std::vector<double>& value = values.value;
    value.assign(static_cast<std::size_t>(w) * h, kUnknown);
    double mean = 0;
    std::size_t counted = 0;
    for (int r = 0; r < h; ++r)
        for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)]; ++c) {
            const int16_t v = samples[static_cast<std::size_t>(r + r0) * columns + c + c0];
            value[region.Index(c, r)] = positive ? logarithms[static_cast<std::size_t>(v)] : v;
            mean += v;
            ++counted;
        }
    values.mean = mean / static_cast<double>(std::max<std::size_t>(1, counted));
    return values;
}

QcaVesselMask QcaMaskVessel(const std::vector<QcaCentrePoint>& course, double radius, double rowScale,
                            const QcaLevelRegion& region) {
    const int c0 = region.c0, r0 = region.r0, w = region.w, h = region.h;
    QcaVesselMask vessel;
    std::vector<float>& distance = vessel.distance;
    std::vector<int>& nearest = vessel.nearest;
    distance.assign(static_cast<std::size_t>(w) * h, std::numeric_limits<float>::infinity());
    nearest.assign(distance.size(), -1);
    for (std::size_t i = 0; i < course.size(); ++i) {
        const QcaCentrePoint& p = course[i];
        const int ca = std::max(0, static_cast<int>(std::floor(p.x - radius - 1)) - c0);
        const int cb = std::min(w - 1, static_cast<int>(std::ceil(p.x + radius + 1)) - c0);
        const int ra = std::max(0, static_cast<int>(std::floor(p.y - (radius + 1) / rowScale)) - r0);
        const int rb = std::min(h - 1, static_cast<int>(std::ceil(p.y + (radius + 1) / rowScale)) - r0);
        for (int r = ra; r <= rb; ++r) {
            const double dy = (r + r0 - p.y) * rowScale;
            for (int c = ca; c <= cb; ++c) {
                const double dx = c + c0 - p.x;
                const float d = static_cast<float>(dx * dx + dy * dy);
                if (d < distance[region.Index(c, r)]) {
                    distance[region.Index(c, r)] = d;
                    nearest[region.Index(c, r)] = static_cast<int>(i);
                }
            }
        }
    }
    vessel.inside = static_cast<float>(radius * radius);
    return vessel;
}

std::vector<double> QcaBackgroundOutside(const QcaLevelRegion& region, const QcaRegionValues& values,
                                         const QcaVesselMask& vessel) {
    const int w = region.w, h = region.h;
    const std::vector<int>& spanFrom = region.spanFrom;
    const std::vector<int>& spanTo = region.spanTo;
    const std::vector<double>& value = values.value;
    // Sums along the rows, then down the columns.
    std::vector<double> background(value.size(), kUnknown);
    QcaLargeTable<double> rowSums(value.size(), 0.0);
    QcaLargeTable<int> rowCounts(value.size(), 0);
    for (int r = 0; r < h; ++r) {
        const int from = std::max(0, spanFrom[static_cast<std::size_t>(r)] - kWindow);
        const int to = std::min(w - 1, spanTo[static_cast<std::size_t>(r)] + kWindow);
        for (int c = from; c <= to; ++c) {
            double sum = 0;
            int n = 0;
            for (int cc = std::max(0, c - kWindow); cc <= std::min(w - 1, c + kWindow); ++cc) {
                const std::size_t k = region.Index(cc, r);
                if (!vessel.In(k) && !std::isnan(value[k])) {
                    sum += value[k];
                    ++n;
                }
            }
            rowSums[region.Index(c, r)] = sum;
            rowCounts[region.Index(c, r)] = n;
        }
    }
    for (int r = 0; r < h; ++r)
        for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)]; ++c) {
            if (vessel.In(region.Index(c, r)))
                continue;
            double sum = 0;
            int n = 0;
            for (int rr = std::max(0, r - kWindow); rr <= std::min(h - 1, r + kWindow); ++rr) {
                sum += rowSums[region.Index(c, rr)];
                n += rowCounts[region.Index(c, rr)];
            }
            if (n >= kWindowFewest)
                background[region.Index(c, r)] = sum / n;
        }
    return background;
}

bool QcaFitBackgroundPlane(const QcaLevelRegion& region, const std::vector<double>& background,
                           bool logarithm, double mean, QcaBackgroundPlane& fitted) {
    const int w = region.w, h = region.h;
    const std::vector<int>& spanFrom = region.spanFrom;
    const std::vector<int>& spanTo = region.spanTo;
    QcaPlane& plane = fitted.plane;
    plane = QcaPlane{};
    plane.mc = (w - 1) / 2.0;
    plane.mr = (h - 1) / 2.0;
    // The plane drawn by medians.
    {
        constexpr int kApart = 2 * kWindow + 1;
        std::vector<double> across, down, levels;
        for (int r = 0; r < h; r += kSampled)
            for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)];
                 c += kSampled) {
                const double b = background[region.Index(c, r)];
                if (std::isnan(b))
                    continue;
                if (c + kApart < w && !std::isnan(background[region.Index(c + kApart, r)]))
                    across.push_back((background[region.Index(c + kApart, r)] - b) / kApart);
                if (r + kApart < h && !std::isnan(background[region.Index(c, r + kApart)]))
                    down.push_back((background[region.Index(c, r + kApart)] - b) / kApart);
            }
        if (across.size() < 16 || down.size() < 16)
            return false;
        plane.b[1] = QcaMedian(std::move(across));
        plane.b[2] = QcaMedian(std::move(down));
        for (int r = 0; r < h; r += kSampled)
            for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)];
                 c += kSampled) {
                const double b = background[region.Index(c, r)];
                if (!std::isnan(b))
                    levels.push_back(b - plane.At(c, r));
            }
        plane.b[0] = QcaMedian(std::move(levels));
    }
    // The background's own noise, from windows that share no pixel: an edge between them is rare. A frame
    // free of noise still holds its quantisation.
    std::vector<double> differences;
    for (int r = 0; r < h; r += kSampled)
        for (int c = spanFrom[static_cast<std::size_t>(r)];
             c + 2 * kWindow + 1 <= spanTo[static_cast<std::size_t>(r)]; ++c) {
            const double a = background[region.Index(c, r)],
                         b = background[region.Index(c + 2 * kWindow + 1, r)];
            if (!std::isnan(a) && !std::isnan(b))
                differences.push_back(std::fabs(a - b));
        }
    if (differences.size() < 16)
        return false;
    const double quantum = Quantum(logarithm, mean);
    const double noise = std::max(1.4826 * QcaMedian(std::move(differences)) / std::sqrt(2.0), quantum);
    fitted.noise = noise;
    // The medians leave the plane tilted by a soft edge's many small slopes: it is fitted again to the
    // background within the noise of it, which is the larger share's.
    for (int pass = 0; pass < kRefits; ++pass) {
        double m[3][3] = {}, rhs[3] = {};
        int inliers = 0;
        for (int r = 0; r < h; r += kSampled)
            for (int c = spanFrom[static_cast<std::size_t>(r)]; c <= spanTo[static_cast<std::size_t>(r)];
                 c += kSampled) {
                const double b = background[region.Index(c, r)];
                if (std::isnan(b) || !(std::fabs(b - plane.At(c, r)) <= kDeparts * noise))
                    continue;
                const double basis[3] = {1, c - plane.mc, r - plane.mr};
                for (int a = 0; a < 3; ++a) {
                    for (int e = 0; e < 3; ++e)
                        m[a][e] += basis[a] * basis[e];
                    rhs[a] += basis[a] * b;
                }
                ++inliers;
            }
        double solved[3];
        if (inliers < 16 || !QcaSolve3(m, rhs, solved))
            break;
        std::copy(solved, solved + 3, plane.b);
    }
    return true;
}

bool QcaDeparting(const QcaLevelRegion& region, const std::vector<double>& background,
                  const QcaBackgroundPlane& fitted, std::vector<char>& departs) {
    departs.assign(background.size(), 0);
    int departed = 0, outside = 0;
    for (int r = 0; r < region.h; ++r)
        for (int c = 0; c < region.w; ++c) {
            const double b = background[region.Index(c, r)];
            const bool far = !std::isnan(b) && std::fabs(b - fitted.plane.At(c, r)) > kDeparts * fitted.noise;
            departs[region.Index(c, r)] = far;
            departed += far;
            outside += !std::isnan(b);
        }
    return departed > kNoiseDepartures * outside;
}

std::vector<char> QcaCrossingZone(const std::vector<QcaCentrePoint>& course, const std::vector<double>& runX,
                                  const std::vector<double>& runY, double radius, double rowScale,
                                  const QcaLevelRegion& region, const std::vector<double>& background,
                                  const std::vector<char>& departs) {
    const int c0 = region.c0, r0 = region.r0, w = region.w, h = region.h;
    const double margin = region.margin;
    const int around = Around(radius);
    std::vector<char> crossed(course.size(), 0);
    wingdi::ForEachBand(static_cast<int>(course.size()), 16, [&](int first, int end) {
        for (int i = first; i < end; ++i) {
            const QcaCentrePoint& p = course[static_cast<std::size_t>(i)];
            // Beside the vessel's run, not the tracked course's bend.
            const double tx = runX[static_cast<std::size_t>(i)], ty = runY[static_cast<std::size_t>(i)];
            const double ex = -ty, ey = tx;
            int seen[2] = {0, 0}, far[2] = {0, 0};
            for (int a = -around; a <= around; a += 2)
                for (int q = 0; q < kCarried; q += 2)
                    for (int side = 0; side < 2; ++side) {
                        const double o = (radius + 1 + q) * (side ? -1 : 1);
                        std::size_t k;
                        if (!PixelOf(region, p.x - c0 + a * tx + o * ex,
                                     p.y - r0 + (a * ty + o * ey) / rowScale, k) ||
                            std::isnan(background[k]))
                            continue;
                        ++seen[side];
                        far[side] += departs[k];
                    }
            crossed[static_cast<std::size_t>(i)] =
                far[0] > kCrossing * seen[0] && far[1] > kCrossing * seen[1];
        }
    });
    std::vector<char> zone(background.size(), 0);
    bool crossing = false;
    for (std::size_t i = 0; i < course.size(); ++i) {
        if (!crossed[i])
            continue;
        crossing = true;
        const QcaCentrePoint& p = course[i];
        const int ca = std::max(0, static_cast<int>(std::floor(p.x - margin)) - c0);
        const int cb = std::min(w - 1, static_cast<int>(std::ceil(p.x + margin)) - c0);
        const int ra = std::max(0, static_cast<int>(std::floor(p.y - margin / rowScale)) - r0);
        const int rb = std::min(h - 1, static_cast<int>(std::ceil(p.y + margin / rowScale)) - r0);
        for (int r = ra; r <= rb; ++r) {
            const double dy = (r + r0 - p.y) * rowScale;
            for (int c = ca; c <= cb; ++c) {
                const double dx = c + c0 - p.x;
                if (dx * dx + dy * dy <= margin * margin)
                    zone[region.Index(c, r)] = 1;
            }
        }
    }
    if (!crossing)
        zone.clear();
    return zone;
}

std::vector<double> QcaCarryUnderVessel(const QcaLevelRegion& region, const QcaRegionValues& values,
                                        const QcaVesselMask& vessel, const std::vector<double>& background,
                                        const std::vector<char>& departs, const std::vector<char>& zone,
                                        const std::vector<double>& runX, const std::vector<double>& runY,
                                        const QcaBackgroundPlane& fitted, double radius, double rowScale) {
    const int w = region.w, h = region.h;
    const QcaPlane& plane = fitted.plane;
    const double noise = fitted.noise;
    const int around = Around(radius);
    Summed<int> departures(w, h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            departures.Add(c, r, departs[region.Index(c, r)] ? 1 : 0);
    // The orientation of the background's edges around each place: the structure tensor of its gradients
    // over a square as wide as the vessel's mask and the pixels a direction carries.
    const EdgeTensor tensor(region, background, rowScale);
    const Carrier carrier{region, values, vessel, plane, radius, rowScale};
    double cosines[kDirections], sines[kDirections];
    for (int d = 0; d < kDirections; ++d) {
        cosines[d] = std::cos(d * kHalfTurn / kDirections);
        sines[d] = std::sin(d * kHalfTurn / kDirections);
    }
    std::vector<double> carriedIn(background.size(), kUnknown);
    wingdi::ForEachBand(h, 8, [&](int first, int end) {
        for (int r = first; r < end; ++r)
            for (int c = region.spanFrom[static_cast<std::size_t>(r)];
                 c <= region.spanTo[static_cast<std::size_t>(r)]; ++c) {
                const std::size_t k = region.Index(c, r);
                if (!vessel.In(k) || !zone[k])
                    continue;
                const int ra = std::max(0, r - around), rb = std::min(h - 1, r + around);
                const int ca = std::max(0, c - around), cb = std::min(w - 1, c + around);
                if (departures.Over(ca, cb, ra, rb) <= kNoiseDepartures * (rb - ra + 1) * (cb - ca + 1))
                    continue; // the plane stands for it
                const double tx = runX[static_cast<std::size_t>(vessel.nearest[k])];
                const double ty = runY[static_cast<std::size_t>(vessel.nearest[k])];
                // Across a band both sides agree too: along its edges, where they run one way clearly, they
                // agree within the noise, or within a share of what they and the direction in which both
                // sides agree best tell apart; the edges of a vessel leaving on one side only do not.
                Carried along;
                const double a = tensor.gxx.Over(ca, cb, ra, rb), b = tensor.gxy.Over(ca, cb, ra, rb),
                             e = tensor.gyy.Over(ca, cb, ra, rb);
                const double trace = a + e, spread = std::sqrt((a - e) * (a - e) + 4 * b * b);
                if (trace > 0 && spread >= kCoherent * trace) {
                    // The edges run across the strongest gradient; a few degrees either way, the one in which
                    // both sides agree best.
                    const double edges = 0.5 * std::atan2(2 * b, a - e) + kHalfTurn / 2;
                    for (int turn = -kEdgeTurns; turn <= kEdgeTurns; ++turn) {
                        const double angle = edges + turn * kEdgeTurn;
                        const double dx = std::cos(angle), dy = std::sin(angle);
                        if (std::fabs(dx * tx + dy * ty) > kAlongAtMost)
                            continue;
                        const Carried way = carrier.Carry(c, r, k, dx, dy);
                        if (way.valid && (!along.valid || way.disagreement < along.disagreement))
                            along = way;
                    }
                }
                if (along.valid && along.disagreement <= kDeparts * noise) {
                    carriedIn[k] = along.value;
                    continue;
                }
                double best = HUGE_VAL, carried = kUnknown;
                for (int d = 0; d < kDirections; ++d) {
                    if (std::fabs(cosines[d] * tx + sines[d] * ty) > kAlongAtMost)
                        continue;
                    const Carried way = carrier.Carry(c, r, k, cosines[d], sines[d]);
                    if (way.valid && way.disagreement < best) {
                        best = way.disagreement;
                        carried = way.value;
                    }
                }
                if (along.valid && (std::isnan(carried) ||
                                    along.disagreement <= kEdgeShare * std::fabs(along.value - carried)))
                    carried = along.value;
                carriedIn[k] = carried;
            }
    });
    return carriedIn;
}

double QcaBandProfile::At(double c, double r, double rowScale) const {
    if (!valid)
        return kUnknown;
    const double u = (c * nx + r * rowScale * ny - from) / bin;
    const double lower = std::floor(u);
    const long i = static_cast<long>(lower);
    if (i < 0 || i + 1 >= static_cast<long>(departure.size()))
        return kUnknown;
    const double a = departure[static_cast<std::size_t>(i)], b = departure[static_cast<std::size_t>(i) + 1];
    return a + (u - lower) * (b - a); // NaN where either is
}

QcaBandProfile QcaBandAcross(const QcaLevelRegion& region, const QcaRegionValues& values,
                             const std::vector<QcaCentrePoint>& course, const std::vector<double>& runX,
                             const std::vector<double>& runY, double radius, const std::vector<char>& zone,
                             const QcaPlane& plane, double rowScale) {
    QcaBandProfile profile;
    // The background pixels of the zone clear of the vessel's blurred tails: their places (column pixels),
    // departures from the plane and sides of the vessel.
    const QcaVesselMask clear = QcaMaskVessel(course, radius + kBandClear, rowScale, region);
    // The side of the course a pixel lies on, and whether it lies beside it, by the nearest of every few
    // points of it (its ends kept).
    std::vector<QcaCentrePoint> sparse;
    std::vector<std::size_t> sparseAt;
    for (std::size_t i = 0; i < course.size(); i += kBandSparse) {
        sparse.push_back(course[i]);
        sparseAt.push_back(i);
    }
    if (sparseAt.back() + 1 != course.size()) {
        sparse.push_back(course.back());
        sparseAt.push_back(course.size() - 1);
    }
    const QcaVesselMask near = QcaMaskVessel(sparse, region.margin, rowScale, region);
    std::vector<double> xs, ys, vs;
    std::vector<char> left;
    for (int r = 0; r < region.h; ++r)
        for (int c = region.spanFrom[static_cast<std::size_t>(r)];
             c <= region.spanTo[static_cast<std::size_t>(r)]; ++c) {
            const std::size_t k = region.Index(c, r);
            // Beside the course only: past its ends the vessel runs on, and is no background.
            if (!zone[k] || clear.In(k) || std::isnan(values.value[k]) || near.nearest[k] <= 0 ||
                near.nearest[k] + 1 >= static_cast<int>(sparse.size()))
                continue;
            const std::size_t i = sparseAt[static_cast<std::size_t>(near.nearest[k])];
            const double px = course[i].x - region.c0, py = course[i].y - region.r0;
            xs.push_back(c);
            ys.push_back(r * rowScale);
            vs.push_back(values.value[k] - plane.At(c, r));
            left.push_back(runX[i] * (r - py) * rowScale - runY[i] * (c - px) > 0);
        }
    if (xs.size() < kBandProfileFewest)
        return profile;
    // The pixels' own noise, from neighbours along the rows; the quantisation at the least.
    std::vector<double> differences;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (ys[i] == ys[i - 1] && xs[i] == xs[i - 1] + 1)
            differences.push_back(std::fabs(vs[i] - vs[i - 1]));
    const double quantum = Quantum(values.logarithm, values.mean);
    const double noise =
        std::max(differences.empty() ? 0.0 : 1.4826 * QcaMedian(differences) / std::sqrt(2.0), quantum);
    // The direction across the edges: the one whose strips leave the least spread about their means, over
    // the half turn, then about the best.
    double low = HUGE_VAL, high = -HUGE_VAL;
    const double reach = std::hypot(region.w, region.h * rowScale);
    std::vector<double> sums, squares;
    std::vector<int> counts;
    const auto spread = [&](double angle, double width, std::size_t stride) {
        const double nx = std::cos(angle), ny = std::sin(angle);
        const std::size_t bins = static_cast<std::size_t>(std::ceil(2 * reach / width)) + 1;
        sums.assign(bins, 0);
        squares.assign(bins, 0);
        counts.assign(bins, 0);
        for (std::size_t i = 0; i < xs.size(); i += stride) {
            const std::size_t b = static_cast<std::size_t>((xs[i] * nx + ys[i] * ny + reach) / width);
            sums[b] += vs[i];
            squares[b] += vs[i] * vs[i];
            ++counts[b];
        }
        double within = 0;
        for (std::size_t b = 0; b < bins; ++b)
            if (counts[b] > 0)
                within += squares[b] - sums[b] * sums[b] / counts[b];
        return within;
    };
    double best = 0, least = HUGE_VAL;
    for (int d = 0; d < kBandDirections; ++d) { // on every few pixels
        const double angle = d * kHalfTurn / kBandDirections, within = spread(angle, 1.0, kBandSparse);
        if (within < least) {
            least = within;
            best = angle;
        }
    }
    const double coarse = kHalfTurn / kBandDirections;
    least = spread(best, 0.5, 1);
    for (double fine = coarse / 2; fine >= kBandFinestTurn; fine /= 2) {
        const double centre = best;
        for (const double angle : {centre - fine, centre + fine}) {
            const double within = spread(angle, 0.5, 1);
            if (within < least) {
                least = within;
                best = angle;
            }
        }
    }
    profile.nx = std::cos(best);
    profile.ny = std::sin(best);
    // The edges cross the vessel's course: a structure along the vessel (its own blurred tail, an unsharp
    // mask's halo) is no band, and levelling it away would take the vessel's picture with it.
    double first = HUGE_VAL, last = -HUGE_VAL;
    for (const QcaCentrePoint& p : course) {
        const double c = p.x - region.c0, r = p.y - region.r0;
        std::size_t k;
        if (!PixelOf(region, c, r, k) || !zone[k])
            continue;
        const double u = c * profile.nx + r * rowScale * profile.ny;
        first = std::min(first, u);
        last = std::max(last, u);
    }
    if (!(last - first >= kBandCrossing * radius))
        return profile;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double u = xs[i] * profile.nx + ys[i] * profile.ny;
        low = std::min(low, u);
        high = std::max(high, u);
    }
    profile.from = low;
    const std::size_t bins = static_cast<std::size_t>(std::floor((high - low) / profile.bin)) + 2;
    // Each strip's median on each side of the vessel: a band crosses it, and both sides read it alike;
    // what leaves the vessel on one side only (a branch) is no band's.
    std::vector<std::vector<double>> strips[2];
    for (auto& side : strips)
        side.resize(bins);
    for (std::size_t i = 0; i < xs.size(); ++i)
        strips[left[i] ? 1 : 0][static_cast<std::size_t>(std::lround(
                                    (xs[i] * profile.nx + ys[i] * profile.ny - low) / profile.bin))]
            .push_back(vs[i]);
    std::vector<double> sides[2];
    for (int side = 0; side < 2; ++side) {
        sides[side].assign(bins, kUnknown);
        for (std::size_t b = 0; b < bins; ++b)
            if (strips[side][b].size() >= kBandStripFewest)
                sides[side][b] = QcaMedian(strips[side][b]);
    }
    profile.departure.assign(bins, kUnknown);
    for (std::size_t b = 0; b < bins; ++b) {
        std::vector<double> both = strips[0][b];
        both.insert(both.end(), strips[1][b].begin(), strips[1][b].end());
        if (!both.empty() && (!std::isnan(sides[0][b]) || !std::isnan(sides[1][b])))
            profile.departure[b] = QcaMedian(std::move(both));
    }
    // The edges one way explain the departures when what they leave is the noise, or a small share of their
    // step (a vessel's blurred tail beside its mask), in nearly every pixel.
    double deepest = 0, highest = 0;
    for (const double d : profile.departure)
        if (!std::isnan(d)) {
            deepest = std::min(deepest, d);
            highest = std::max(highest, d);
        }
    const double leaves = std::max(kBandLeaves * noise, kBandStepShare * (highest - deepest));
    for (std::size_t b = 0; b < bins; ++b)
        if (std::fabs(sides[0][b] - sides[1][b]) > leaves) // both read, and apart
            profile.departure[b] = kUnknown;
    // Where the edges run along the vessel a strip is read on one side only: it is kept where it lies within
    // the levels read on both sides (a band's inside, its edge's ramp), not beyond them (a branch, which
    // leaves the vessel on one side).
    double lowest = HUGE_VAL, most = -HUGE_VAL;
    for (std::size_t b = 0; b < bins; ++b)
        if (!std::isnan(sides[0][b]) && !std::isnan(sides[1][b]) && !std::isnan(profile.departure[b])) {
            lowest = std::min(lowest, profile.departure[b]);
            most = std::max(most, profile.departure[b]);
        }
    // A band crosses the vessel: its step shows on both sides of it.
    if (!(most - lowest > leaves))
        return profile;
    for (std::size_t b = 0; b < bins; ++b)
        if ((std::isnan(sides[0][b]) || std::isnan(sides[1][b])) &&
            !(profile.departure[b] >= lowest - leaves && profile.departure[b] <= most + leaves))
            profile.departure[b] = kUnknown;
    int astray = 0, read = 0;
    profile.valid = true; // to read it
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double g = profile.At(xs[i], ys[i] / rowScale, rowScale);
        if (std::isnan(g))
            continue;
        ++read;
        astray += std::fabs(vs[i] - g) > leaves;
    }
    profile.valid = read > 0 && astray <= kBandAstray * read;
    return profile;
}

std::vector<int16_t> QcaLevelledFrame(const int16_t* samples, int columns, int rows,
                                      const QcaLevelRegion& region, const QcaRegionValues& values,
                                      const std::vector<double>& background, const std::vector<char>& zone,
                                      const QcaBackgroundPlane& fitted) {
    std::vector<int16_t> out(samples, samples + static_cast<std::size_t>(columns) * rows);
    for (int r = 0; r < region.h; ++r)
        for (int c = region.spanFrom[static_cast<std::size_t>(r)];
             c <= region.spanTo[static_cast<std::size_t>(r)]; ++c) {
            const std::size_t k = region.Index(c, r);
            const double b = background[k];
            if (std::isnan(b) || !zone[k])
                continue;
            const double step = b - fitted.plane.At(c, r);
            const double weight =
                std::clamp((std::fabs(step) / fitted.noise - kDeparts) / kDepartsFully, 0.0, 1.0);
            if (weight <= 0)
                continue;
            const double v = values.value[k] - weight * step;
            const double level = values.logarithm ? std::exp(v) : v;
            out[static_cast<std::size_t>(r + region.r0) * columns + c + region.c0] =
                static_cast<int16_t>(std::clamp(std::round(level), static_cast<double>(INT16_MIN),
                                                static_cast<double>(INT16_MAX)));
        }
    return out;
}

bool LevelBackground(const int16_t* samples, int columns, int rows, double rowScale,
                     const std::vector<QcaCentrePoint>& centreline, double radius, double reach,
                     std::vector<int16_t>& levelled) {
    if (!samples || columns < 1 || rows < 1 || centreline.size() < 2 || !(radius > 0) || !(reach > radius) ||
        !(rowScale > 0))
        return false;
    std::vector<QcaCentrePoint> course = QcaProlongedCourse(centreline, rowScale, 2 * radius);
    int first = 0, last = 0;
    if (!QcaBandMayCross(samples, columns, rows, rowScale, course, radius, first, last))
        return false;
    course = QcaCourseAboutCrossing(course, first, last, radius, reach);
    std::vector<double> runX, runY;
    QcaVesselRun(course, radius, rowScale, runX, runY);
    // The pixels the profiles reach into, with the windows and directions about them.
    QcaLevelRegion region;
    if (!QcaReachedRegion(course, reach + kWindow + kCarried, rowScale, columns, rows, region))
        return false;
    const QcaRegionValues values = QcaValuesOf(samples, columns, region);
    const QcaVesselMask vessel = QcaMaskVessel(course, radius, rowScale, region);
    std::vector<double> background = QcaBackgroundOutside(region, values, vessel);
    QcaBackgroundPlane fitted;
    std::vector<char> departs;
    if (!QcaFitBackgroundPlane(region, background, values.logarithm, values.mean, fitted) ||
        !QcaDeparting(region, background, fitted, departs))
        return false;
    const std::vector<char> zone =
        QcaCrossingZone(course, runX, runY, radius, rowScale, region, background, departs);
    if (zone.empty())
        return false;
    // Where a band's straight edges explain the departures, the band is taken out as they picture it, under
    // the vessel and beside it; elsewhere under the vessel the background is carried in across it.
    const QcaBandProfile across =
        QcaBandAcross(region, values, course, runX, runY, radius, zone, fitted.plane, rowScale);
    std::vector<double> pictured(background.size(), kUnknown);
    std::vector<char> carriedZone = zone;
    if (across.valid)
        for (int r = 0; r < region.h; ++r)
            for (int c = 0; c < region.w; ++c) {
                const std::size_t k = region.Index(c, r);
                if (zone[k])
                    pictured[k] = across.At(c, r, rowScale);
                if (!std::isnan(pictured[k]))
                    carriedZone[k] = 0;
            }
    const std::vector<double> carried = QcaCarryUnderVessel(
        region, values, vessel, background, departs, carriedZone, runX, runY, fitted, radius, rowScale);
    for (int r = 0; r < region.h; ++r)
        for (int c = 0; c < region.w; ++c) {
            const std::size_t k = region.Index(c, r);
            if (!std::isnan(pictured[k]))
                background[k] = fitted.plane.At(c, r) + pictured[k];
            else if (vessel.In(k))
                background[k] = carried[k];
        }
    levelled = QcaLevelledFrame(samples, columns, rows, region, values, background, zone, fitted);
    return true;
}
