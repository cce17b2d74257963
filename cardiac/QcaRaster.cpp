/*
 * Draws the two borders of an outline one pixel wide on a black canvas and returns a byte map of
 * columns x rows, 1 on a line and 0 elsewhere. The drawing order matters: the later strokes
 * overwrite the earlier ones, so the ends across the vessel are left open and the borders run on
 * past them.
 */
#include "cardiac/QcaRaster.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "cardiac/QcaCanvas.h"

std::unique_ptr<BYTE[]> RasteriseOutline(const std::vector<CPoint>& points, int split, int columns,
                                         int rows) {
    const int count = static_cast<int>(points.size());
    // Points 0 to split - 1 are one border, split to count - 1 the other; each needs two points,
    // as prolonging an end reads its neighbour.
    if (split < 2 || count - split < 2 || columns <= 0 || rows <= 0)
        return nullptr;
    QcaCanvas canvas(columns, rows, kQcaBlack);
    if (!canvas.Ok())
        return nullptr;
    HDC dc = canvas.Dc();
    {
        // The closed polygon in white, then its two closing segments across the vessel in black.
        QcaSelected white(dc, CreatePen(PS_SOLID, 1, kQcaWhite));
        std::vector<POINT> closed(points.begin(), points.end());
        closed.push_back(points.front());
        Polyline(dc, closed.data(), static_cast<int>(closed.size()));
    }
    {
        QcaSelected black(dc, CreatePen(PS_SOLID, 1, kQcaBlack));
        QcaLine(dc, points[static_cast<std::size_t>(count - 1)].x,
                points[static_cast<std::size_t>(count - 1)].y, points[0].x, points[0].y);
        QcaLine(dc, points[static_cast<std::size_t>(split - 1)].x,
                points[static_cast<std::size_t>(split - 1)].y, points[static_cast<std::size_t>(split)].x,
                points[static_cast<std::size_t>(split)].y);
    }
    {
        QcaSelected white(dc, CreatePen(PS_SOLID, 1, kQcaWhite));
        // Mirrors b about a: with a = 10 and b = 8 it gives 12. The 64-bit sum cannot overflow,
        // and the clamp keeps the result within an int.
        auto twice = [](LONG a, LONG b) {
            return static_cast<int>(std::clamp<int64_t>(2 * int64_t{a} - b, INT32_MIN / 4, INT32_MAX / 4));
        };
        auto prolong = [&](int end, int neighbour) {
            const CPoint e = points[static_cast<std::size_t>(end)],
                         n = points[static_cast<std::size_t>(neighbour)];
            QcaLine(dc, e.x, e.y, twice(e.x, n.x), twice(e.y, n.y));
        };
        // Drawn after the black segments, which start and finish on these same four end points.
        prolong(0, 1);
        prolong(count - 1, count - 2);
        prolong(split, split + 1);
        prolong(split - 1, split - 2);
    }
    const std::size_t size = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::unique_ptr<BYTE[]> map(new (std::nothrow) BYTE[size]());
    if (!map)
        return nullptr;
    const uint32_t* bits = canvas.Bits();
    for (std::size_t i = 0; i < size; ++i)
        map[i] = (bits[i] & 0xFFu) != 0; // the blue component
    return map;
}
