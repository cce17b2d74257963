/*
 * Measures the mean, minimum and maximum of the stored 16-bit samples under a rectangle, an
 * ellipse or a polygon on the first frame. Each shape is turned from image coordinates into block
 * rows as rows - y, clipped to the frame and cut into half-open column spans, one row at a time.
 * The spans add up in a Tally, which Finish turns into the results. Rectangle and ellipse return 1
 * even when no pixel was counted, so callers must look at the status; the polygon returns its
 * pixel count.
 */
#include "measure/DensityCalculator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"

namespace {

// The first stored frame as columns x rows samples, or null when the dataset holds no frame that large.
const int16_t* FirstFrame(const DcmData& dataset, int columns, int rows) {
    const BYTE* block = PixelsOf(dataset).StoredFrames().ReadFrame(1);
    if (!block || columns <= 0 || rows <= 0)
        return nullptr;
    // Worked out in 64 bits, since 65535 x 65535 x 2 overflows an int. A 512 x 512 frame needs
    // 524288 bytes.
    const int64_t needed = int64_t{columns} * rows * 2;
    return needed <= PixelsOf(dataset).StoredFrames().GetBlockSize() ? reinterpret_cast<const int16_t*>(block)
                                                                     : nullptr;
}

// The clipped columns [x0, x1) and block rows [r0, r1) of a shape.
struct Clip {
    // The ends are exclusive: x0 = 2 and x1 = 5 cover columns 2, 3 and 4, and equal ends cover
    // nothing.
    int x0, x1, r0, r1;

    // left/right in columns, top/bottom already mapped to block rows (any order).
    static Clip Clamped(int64_t left, int64_t right, int64_t rowA, int64_t rowB, int columns, int rows) {
        // Negative sizes count as 0, because std::clamp needs its lower bound not above its upper
        // one.
        const int64_t w = std::max(columns, 0), h = std::max(rows, 0);
        Clip c{static_cast<int>(std::clamp<int64_t>(left, 0, w)),
               static_cast<int>(std::clamp<int64_t>(right, 0, w)),
               static_cast<int>(std::clamp<int64_t>(rowA, 0, h)),
               static_cast<int>(std::clamp<int64_t>(rowB, 0, h))};
        if (c.x1 < c.x0)
            std::swap(c.x0, c.x1);
        // Turning y into rows - y reverses the order: with 10 rows, top 2 and bottom 7 arrive as 8
        // and 3 and leave as rows 3 to 7.
        if (c.r1 < c.r0)
            std::swap(c.r0, c.r1);
        return c;
    }
    bool Empty() const { return x0 >= x1 || r0 >= r1; }
};

// Sums in 64 bits: a whole 65535 x 65535 frame of 32767 stays far from the limit.
struct Tally {
    const int16_t* samples; // null: count only
    // Also the step from one row of samples to the next.
    int columns;
    int64_t count = 0;
    int64_t sum = 0;
    int minimum = 0;
    int maximum = 0;

    // Adds the pixels [first, end) of one row. Nothing is checked against the frame here, so
    // callers must clip first.
    void Span(int row, int first, int end) {
        if (first >= end)
            return;
        if (samples) {
            const int16_t* line = samples + static_cast<int64_t>(row) * columns;
            int64_t s = 0;
            // The first span starts both extremes from its own first sample; starting from 0 would
            // report a minimum of 0 for a region whose samples are all positive.
            int lo = count ? minimum : line[first], hi = count ? maximum : line[first];
            for (int x = first; x < end; ++x) {
                const int v = line[x];
                s += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            sum += s;
            minimum = lo;
            maximum = hi;
        }
        count += end - first;
    }
};

// With nothing counted, maximum and minimum are not written and keep the 0 the callers set
// beforehand. A tally without samples but with a count gives the computed status with mean and
// extremes 0.
void Finish(const Tally& t, BYTE computed, double& mean, BYTE& status, double& maximum, double& minimum) {
    if (t.count == 0) {
        mean = 0;
        status = DensityCalculator::kNothingCounted;
        return;
    }
    mean = t.samples ? static_cast<double>(t.sum) / static_cast<double>(t.count) : 0;
    status = computed;
    maximum = t.maximum;
    minimum = t.minimum;
}

using Wide = __int128;

// ceil(n / d) for d > 0.
int64_t CeilDiv(Wide n, Wide d) {
    // Division truncates towards zero, which is already the ceiling for a negative quotient; a
    // positive one with a remainder needs one more. So 7 / 2 gives 4 and -7 / 2 gives -3.
    Wide q = n / d;
    if (n % d != 0 && n > 0)
        ++q;
    return static_cast<int64_t>(q);
}

struct Edge {
    int64_t xTop, yTop, xBottom, yBottom; // yTop < yBottom
    // 1 when the outline runs towards higher rows along this edge, -1 when it runs back; the ends
    // are stored top first either way.
    int direction;
};

// Spans of the polygon (winding rule) on the rows of the clip, by the pixel centres: row r samples at
// y = r + 0.5, so an edge from yTop to yBottom crosses the rows yTop .. yBottom - 1, and the first pixel at
// or right of a crossing at x is ceil(x - 0.5).
void PolygonSpans(const std::vector<Edge>& edges, const Clip& clip, Tally& tally) {
    std::vector<std::pair<int64_t, int>> crossings;
    crossings.reserve(edges.size());
    for (int r = clip.r0; r < clip.r1; ++r) {
        crossings.clear();
        for (const Edge& e : edges) {
            // The bottom row is left out, so a vertex joining two edges that continue downwards is
            // crossed once, not twice.
            if (r < e.yTop || r >= e.yBottom)
                continue;
            const Wide dy = e.yBottom - e.yTop, dx = e.xBottom - e.xTop;
            // The crossing x = xTop + (r + 0.5 - yTop) * dx / dy, less 0.5, with everything
            // multiplied by 2 * dy to stay in exact integers. For an edge from (0, 0) to (4, 4) on
            // row 1 this is 3 * 4 - 4 = 8, and 8 / 8 gives pixel 1, whose centre lies on the edge.
            const Wide numerator = 2 * Wide{e.xTop} * dy + (2 * Wide{r} + 1 - 2 * Wide{e.yTop}) * dx - dy;
            crossings.emplace_back(CeilDiv(numerator, 2 * dy), e.direction);
        }
        // Crossings at the same x may come in either order: that yields empty or touching spans,
        // so no pixel is counted twice.
        std::sort(crossings.begin(), crossings.end());
        int winding = 0;
        int64_t start = 0;
        // A span opens when the winding leaves 0 and closes when it returns to 0, so parts the
        // outline circles twice in the same direction are counted, once. Clamping both ends
        // empties a span that lies outside the clip.
        for (const auto& [x, direction] : crossings) {
            const int before = winding;
            winding += direction;
            if (before == 0 && winding != 0)
                start = x;
            else if (before != 0 && winding == 0)
                tally.Span(r, static_cast<int>(std::clamp<int64_t>(start, clip.x0, clip.x1)),
                           static_cast<int>(std::clamp<int64_t>(x, clip.x0, clip.x1)));
        }
    }
}

} // namespace

// Right and bottom are exclusive once the corners are in order. A null dataset returns 0 with mean
// and status left as they were.
int DensityCalculator::RectangleDensity(const DcmData* dataset, int left, int top, int right, int bottom,
                                        int columns, int rows, double& mean, BYTE& status, double& maximum,
                                        double& minimum) {
    maximum = minimum = 0;
    if (!dataset)
        return 0;
    const Clip clip = Clip::Clamped(left, right, int64_t{rows} - bottom, int64_t{rows} - top, columns, rows);
    const int16_t* samples = FirstFrame(*dataset, columns, rows);
    Tally tally{samples, columns};
    // Without samples the tally would count bare pixels, and the status would claim a computed
    // mean.
    if (samples && !clip.Empty())
        for (int r = clip.r0; r < clip.r1; ++r)
            tally.Span(r, clip.x0, clip.x1);
    Finish(tally, kRectangleComputed, mean, status, maximum, minimum);
    return 1;
}

// Each row's span is the chord through its pixel centres. In a box of 4 x 4, row 0 lies at dy =
// -0.75, the half chord is about 1.32, and columns 1 and 2 are counted; row 1 takes all four.
int DensityCalculator::EllipseDensity(const DcmData* dataset, int left, int top, int right, int bottom,
                                      int columns, int rows, double& mean, BYTE& status, double& maximum,
                                      double& minimum) {
    maximum = minimum = 0;
    if (!dataset)
        return 0;
    // The ellipse inscribed in the mapped box, rows counted from the bottom of the image.
    const double l = std::min(left, right), r = std::max(left, right);
    // These stay unclipped, because centre and radii must come from the whole box; an ellipse
    // reaching over the image edge is cut off there, not squeezed.
    const double t = std::min(int64_t{rows} - bottom, int64_t{rows} - top);
    const double b = std::max(int64_t{rows} - bottom, int64_t{rows} - top);
    const Clip clip = Clip::Clamped(left, right, int64_t{rows} - bottom, int64_t{rows} - top, columns, rows);
    const int16_t* samples = FirstFrame(*dataset, columns, rows);
    Tally tally{samples, columns};
    const double rx = (r - l) / 2, ry = (b - t) / 2;
    // A box without width or height is skipped here, which also keeps ry from dividing by zero.
    if (samples && !clip.Empty() && rx > 0 && ry > 0) {
        const double cx = (l + r) / 2, cy = (t + b) / 2;
        for (int row = clip.r0; row < clip.r1; ++row) {
            const double dy = (row + 0.5 - cy) / ry;
            if (dy < -1 || dy >= 1)
                continue;
            const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
            const double first = std::ceil(cx - half - 0.5), end = std::ceil(cx + half - 0.5);
            // Clamped while still double, so the value fits an int before the cast.
            tally.Span(row, static_cast<int>(std::clamp<double>(first, clip.x0, clip.x1)),
                       static_cast<int>(std::clamp<double>(end, clip.x0, clip.x1)));
        }
    }
    Finish(tally, kRegionComputed, mean, status, maximum, minimum);
    return 1;
}

// With readValues false the pixels are only counted and mean and extremes stay 0. Two points are
// accepted but enclose nothing, so they return 0 with kNothingCounted.
int DensityCalculator::PolygonDensity(BOOL readValues, const DcmData* dataset, const POINT* points, int count,
                                      int columns, int rows, double& mean, BYTE& status, double& maximum,
                                      double& minimum) {
    maximum = minimum = 0;
    if (!dataset || !points || count < 2)
        return 0;
    int64_t minX = points[0].x, maxX = points[0].x;
    int64_t minY = int64_t{rows} - points[0].y, maxY = minY;
    std::vector<Edge> edges;
    edges.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // The modulo joins the last point to the first, so the outline closes by itself.
        const POINT a = points[i], b = points[(i + 1) % count];
        const int64_t ay = int64_t{rows} - a.y, by = int64_t{rows} - b.y;
        minX = std::min<int64_t>(minX, a.x);
        maxX = std::max<int64_t>(maxX, a.x);
        minY = std::min(minY, ay);
        maxY = std::max(maxY, ay);
        // A horizontal edge crosses no row centre and would make dy zero in PolygonSpans; its
        // points already count towards the bounds.
        if (ay == by)
            continue;
        edges.push_back(ay < by ? Edge{a.x, ay, b.x, by, 1} : Edge{b.x, by, a.x, ay, -1});
    }
    const Clip clip = Clip::Clamped(minX, maxX, minY, maxY, columns, rows);
    const int16_t* samples = readValues ? FirstFrame(*dataset, columns, rows) : nullptr;
    Tally tally{samples, columns};
    // Values asked for but no frame to read them from: nothing is counted rather than a count without them.
    if (!clip.Empty() && (!readValues || samples))
        PolygonSpans(edges, clip, tally);
    Finish(tally, kRegionComputed, mean, status, maximum, minimum);
    // A count above INT32_MAX is reported as INT32_MAX; the mean has used the full one.
    return static_cast<int>(std::min<int64_t>(tally.count, INT32_MAX));
}
