/*
 * Turns polygons, ellipses and lines into horizontal runs of pixels, which a RegionBuilder
 * collects and later merges into a region. Filled shapes take a pixel when its centre lies inside:
 * polygons by exact integer arithmetic on fixed-point corners, ellipses row by row in doubles. A
 * wide line is two disks and a four-sided body laid over each other, which works because the
 * builder joins overlapping spans. Thin lines are walked pixel by pixel, with a DashWalk carrying
 * the place in the pattern, so the segments of one figure must share it and come in drawing order.
 */
#include "platform/gdi/detail/raster.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"

namespace wingdi {

namespace {

using Wide = __int128;

// ceil(n / d) for d > 0.
std::int64_t CeilDiv(Wide n, Wide d) {
    // Integer division drops the fraction towards zero, which is already the ceiling for a
    // negative quotient: -5 / 2 gives -2. Only a positive remainder needs the extra step: 5 / 2
    // gives 2, then 3.
    Wide q = n / d;
    if (n % d != 0 && n > 0)
        ++q;
    return static_cast<std::int64_t>(q);
}

// Stored running downward whatever way the polygon went, with the original sense kept in direction
// for the winding count.
struct Edge {
    std::int64_t xTop, yTop, xBottom, yBottom; // yTop < yBottom
    int direction;                             // +1 downward, -1 upward
    std::int64_t firstRow, endRow;             // rows whose centre lies in [yTop, yBottom)
};

// Pixel row y samples at 256 y + 128; a row belongs to the edge when yTop <= centre < yBottom.
std::int64_t RowAtOrBelow(std::int64_t y) {
    // An edge from y = 0 to y = 512 gets rows 0 up to but not including 2. Because the end is
    // excluded, two edges meeting at a corner never both claim the same row on the way down.
    return CeilDiv(Wide{y} - kFixedOne / 2, kFixedOne);
}

// The first pixel whose centre lies at or right of the edge's crossing with row y.
std::int64_t Crossing(const Edge& e, std::int64_t row) {
    // The products below multiply two coordinate differences and can pass 64 bits, hence the wide
    // type.
    const Wide centre = Wide{row} * kFixedOne + kFixedOne / 2;
    const Wide dy = e.yBottom - e.yTop;
    const Wide dx = e.xBottom - e.xTop;
    // x = xTop + (centre - yTop) dx / dy; first pixel: ceil((x - 128) / 256).
    const Wide numerator = Wide{e.xTop} * dy + (centre - e.yTop) * dx - (kFixedOne / 2) * dy;
    // For an edge from (0, 0) to (512, 512) and row 1, the centre is 384, the numerator 256 * 512
    // and the result 1: the pixel whose centre is exactly on the edge is taken.
    return CeilDiv(numerator, dy * kFixedOne);
}

int Clamp(std::int64_t v) {
    // One past the limit on either side, so a cut value still lies outside the permitted range
    // while fitting an int.
    return static_cast<int>(std::clamp<std::int64_t>(v, -kCoordLimit - 1, kCoordLimit + 1));
}

// Spans of one row of a sample function: pixels whose centre satisfies left <= c < right.
void AddCentreSpan(RegionBuilder& out, int y, double left, double right) {
    // With left = 1.5 and right = 3.5 this gives pixels 1 and 2: centre 1.5 is on the left edge
    // and counts, centre 3.5 is on the right edge and does not.
    const double first = std::ceil(left - 0.5);
    const double end = std::ceil(right - 0.5);
    if (end > first)
        out.AddSpan(y, Clamp(static_cast<std::int64_t>(first)), Clamp(static_cast<std::int64_t>(end)));
}

} // namespace

// A sweep down the rows. The edges of all polygons go into one list, so the fill mode applies to
// them together and an inner polygon can cut a hole in an outer one.
void AddPolygons(RegionBuilder& out, const std::vector<std::vector<FixedPoint>>& polygons, int fillMode) {
    std::vector<Edge> edges;
    for (const auto& polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const FixedPoint& a = polygon[i];
            const FixedPoint& b = polygon[(i + 1) % polygon.size()];
            // A horizontal edge covers no row centre, and its zero height would be the divisor in
            // Crossing.
            if (a.y == b.y)
                continue;
            Edge e = a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1, 0, 0} : Edge{b.x, b.y, a.x, a.y, -1, 0, 0};
            // Cutting to the builder's rows here keeps the sweep from visiting rows whose spans
            // would be dropped.
            e.firstRow = std::max<std::int64_t>(RowAtOrBelow(e.yTop), out.Top());
            e.endRow = std::min<std::int64_t>(RowAtOrBelow(e.yBottom), out.Bottom());
            if (e.firstRow < e.endRow)
                edges.push_back(e);
        }
    }
    if (edges.empty())
        return;
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.firstRow < b.firstRow; });
    std::int64_t lastRow = 0;
    for (const Edge& e : edges)
        lastRow = std::max(lastRow, e.endRow);

    std::vector<const Edge*> active;
    std::vector<std::pair<std::int64_t, int>> crossings;
    std::size_t next = 0;
    for (std::int64_t row = edges.front().firstRow; row < lastRow; ++row) {
        active.erase(
            std::remove_if(active.begin(), active.end(), [row](const Edge* e) { return e->endRow <= row; }),
            active.end());
        // The active list points into edges, so that vector must not grow or be reordered from
        // here on.
        while (next < edges.size() && edges[next].firstRow <= row)
            active.push_back(&edges[next++]);
        if (active.empty()) {
            // One less than the wanted row, since the loop adds one before the next pass.
            if (next < edges.size())
                row = edges[next].firstRow - 1; // skip the empty rows
            continue;
        }
        crossings.clear();
        for (const Edge* e : active)
            crossings.emplace_back(Crossing(*e, row), e->direction);
        std::sort(crossings.begin(), crossings.end());
        const int y = static_cast<int>(row);
        if (fillMode == WINDING) {
            int winding = 0;
            std::int64_t start = 0;
            for (const auto& [x, direction] : crossings) {
                const int before = winding;
                winding += direction;
                // A span opens when the count leaves zero and closes when it returns. Directions
                // +1, +1, -1, -1 give one span from the first crossing to the last, where
                // ALTERNATE gives two with a gap.
                if (before == 0 && winding != 0)
                    start = x;
                else if (before != 0 && winding == 0)
                    out.AddSpan(y, Clamp(start), Clamp(x));
            }
        } else {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                out.AddSpan(y, Clamp(crossings[i].first), Clamp(crossings[i + 1].first));
        }
    }
}

void AddEllipse(RegionBuilder& out, double left, double top, double right, double bottom) {
    const double rx = (right - left) / 2, ry = (bottom - top) / 2;
    if (rx <= 0 || ry <= 0)
        return;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    // Clamped as a double first, because converting a value outside int's range is undefined.
    const int first = std::max(out.Top(), static_cast<int>(std::clamp(std::floor(top), -2e9, 2e9)));
    const int end = std::min(out.Bottom(), static_cast<int>(std::clamp(std::ceil(bottom), -2e9, 2e9)));
    for (int y = first; y < end; ++y) {
        const double dy = (y + 0.5 - cy) / ry;
        if (dy < -1 || dy >= 1)
            continue;
        // Half the chord at the row's centre. For a circle from 0 to 4, row 0 has dy = -0.75 and
        // half about 1.32, so pixels 1 and 2 are lit.
        const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
        AddCentreSpan(out, y, cx - half, cx + half);
    }
}

void AddDisk(RegionBuilder& out, double centreX, double centreY, double radius) {
    AddEllipse(out, centreX - radius, centreY - radius, centreX + radius, centreY + radius);
}

// Tells whether the current pixel is lit, then moves one pixel on. Runs at even indices are lit
// and those at odd indices are gaps; without a pattern each pixel is lit.
bool DashWalk::Step() {
    if (!runs || runs->empty())
        return true;
    // A count of zero means the run at index has not been started, which also covers a fresh walk.
    if (left <= 0) {
        left = (*runs)[index];
    }
    const bool on = (index % 2) == 0;
    if (--left == 0)
        index = (index + 1) % runs->size();
    return on;
}

namespace {

// Lines are walked pixel by pixel; one reaching beyond this distance from the origin is first cut to it,
// so a wild coordinate costs no more than a line across any picture the layer can hold.
constexpr std::int64_t kWalkLimit = std::int64_t{1} << 20;

// Cuts the segment to the square [-kWalkLimit, kWalkLimit]; false when nothing of it is inside. skipped: the
// pixels left out before the new start.
bool CutLongLine(int& x0, int& y0, int& x1, int& y1, std::int64_t& skipped) {
    // Works on the line as start + t * (dx, dy) and narrows [t0, t1] against the four sides in
    // turn. The differences are taken in double since they can exceed an int.
    const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    const double limit = static_cast<double>(kWalkLimit);
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + limit, limit - x0, y0 + limit, limit - y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: either wholly outside it, or not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const int nx0 = static_cast<int>(std::lround(x0 + t0 * dx)),
              ny0 = static_cast<int>(std::lround(y0 + t0 * dy));
    const int nx1 = static_cast<int>(std::lround(x0 + t1 * dx)),
              ny1 = static_cast<int>(std::lround(y0 + t1 * dy));
    // The walk takes one step per pixel along the longer axis, so the larger distance is the
    // number of dash steps left out.
    skipped = std::max(std::llabs(std::int64_t{nx0} - x0), std::llabs(std::int64_t{ny0} - y0));
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
    return true;
}

} // namespace

void DashWalk::Skip(std::int64_t pixels) {
    if (!runs || runs->empty())
        return;
    std::int64_t period = 0;
    for (int run : *runs)
        period += run;
    // A full period brings the walk back to the same state, so only the remainder is stepped: with
    // runs 18 and 6, skipping 100 pixels takes 4 steps. The runs must add up to more than zero.
    for (std::int64_t i = pixels % period; i > 0; --i)
        Step();
}

// Bresenham's walk from the first point up to, but not including, the last, so joined segments
// neither draw nor count their shared point twice. Gap pixels go to off when it is given.
void AddThinLine(int x0, int y0, int x1, int y1, DashWalk& dashes, RegionBuilder& on, RegionBuilder* off) {
    const auto beyond = [](int v) { return v < -kWalkLimit || v > kWalkLimit; };
    if (beyond(x0) || beyond(y0) || beyond(x1) || beyond(y1)) {
        std::int64_t skipped = 0;
        if (!CutLongLine(x0, y0, x1, y1, skipped))
            return;
        dashes.Skip(skipped);
    }
    const std::int64_t dx = std::llabs(std::int64_t{x1} - x0), dy = -std::llabs(std::int64_t{y1} - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const bool dashed = dashes.runs && !dashes.runs->empty();
    // A solid line wholly above or below the rows drawn has nothing to give; a dashed one still walks its
    // pattern so that the next segment goes on with the right dash.
    if (!dashed && (std::max(y0, y1) < on.Top() || std::min(y0, y1) >= on.Bottom()))
        return;
    // From (0, 0) to (4, 2) the error starts at 4 - 2 = 2, and the walk lights (0, 0), (1, 1), (2,
    // 1) and (3, 2).
    std::int64_t error = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        const bool lit = dashes.Step();
        if (lit)
            on.AddSpan(y, x, x + 1);
        else if (off)
            off->AddSpan(y, x, x + 1);
        // Both tests must use the error from before either update; that is what allows a diagonal
        // step.
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

void AddWideLine(RegionBuilder& out, int x0, int y0, int x1, int y1, int width) {
    const double half = width / 2.0;
    const double ax = x0 + 0.5, ay = y0 + 0.5, bx = x1 + 0.5, by = y1 + 0.5;
    AddDisk(out, ax, ay, half);
    // A single point is just the disk; going on would divide by a length of zero.
    if (x0 == x1 && y0 == y1)
        return;
    AddDisk(out, bx, by, half);
    const double length = std::hypot(bx - ax, by - ay);
    // The line's normal, scaled to half the width. A horizontal line at y = 0 of width 4 gets a
    // body from -1.5 to 2.5, which is the four rows -2 to 1.
    const double nx = -(by - ay) / length * half, ny = (bx - ax) / length * half;
    auto fixed = [](double v) { return static_cast<std::int64_t>(std::llround(v * kFixedOne)); };
    const std::vector<std::vector<FixedPoint>> body{{{fixed(ax + nx), fixed(ay + ny)},
                                                     {fixed(bx + nx), fixed(by + ny)},
                                                     {fixed(bx - nx), fixed(by - ny)},
                                                     {fixed(ax - nx), fixed(ay - ny)}}};
    AddPolygons(out, body, WINDING);
}

// Pixel counts, lit run first, and an even number of them so the pattern alternates across the
// wrap. Empty means solid. The lists are static, so a DashWalk may go on pointing at them.
const std::vector<int>& DashRuns(UINT style) {
    static const std::vector<int> solid;
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH:
        return dash;
    case PS_DOT:
        return dot;
    case PS_DASHDOT:
        return dashDot;
    case PS_DASHDOTDOT:
        return dashDotDot;
    default:
        return solid;
    }
}

} // namespace wingdi
