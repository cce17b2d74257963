#include "cardiac/QcaRaster.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <new>

void ForEachLinePixel(CPoint a, CPoint b, const std::function<void(int, int)>& pixel) {
    // Bresenham in 64 bits: an edited point may lie anywhere.
    int64_t x = a.x, y = a.y;
    const int64_t dx = std::llabs(int64_t{b.x} - a.x), dy = -std::llabs(int64_t{b.y} - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t error = dx + dy;
    for (;;) {
        pixel(static_cast<int>(x), static_cast<int>(y));
        if (x == b.x && y == b.y)
            return;
        const int64_t twice = 2 * error;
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

std::unique_ptr<BYTE[]> RasteriseOutline(const std::vector<CPoint>& points, int split, int columns,
                                         int rows) {
    const int count = static_cast<int>(points.size());
    if (split < 2 || count - split < 2 || columns <= 0 || rows <= 0)
        return nullptr;
    const std::size_t size = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::unique_ptr<BYTE[]> map(new (std::nothrow) BYTE[size]());
    if (!map)
        return nullptr;
    auto draw = [&](CPoint a, CPoint b, BYTE value) {
        // Far-away points would make long walks outside the picture: clip the range of the walk first.
        const int64_t span = std::max(std::llabs(int64_t{b.x} - a.x), std::llabs(int64_t{b.y} - a.y));
        if (span > 4 * (int64_t{columns} + rows))
            return;
        ForEachLinePixel(a, b, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < columns && y < rows)
                map[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                    static_cast<std::size_t>(x)] = value;
        });
    };
    auto at = [&](int i) { return points[static_cast<std::size_t>(i)]; };
    for (int i = 0; i < count; ++i)
        draw(at(i), at((i + 1) % count), 1);
    draw(at(count - 1), at(0), 0);
    draw(at(split - 1), at(split), 0);
    auto prolong = [&](int end, int neighbour) {
        const CPoint e = at(end), n = at(neighbour);
        auto twice = [](LONG a, LONG b) {
            return static_cast<LONG>(std::clamp<int64_t>(2 * int64_t{a} - b, INT32_MIN, INT32_MAX));
        };
        draw(e, CPoint(twice(e.x, n.x), twice(e.y, n.y)), 1);
    };
    prolong(0, 1);
    prolong(count - 1, count - 2);
    prolong(split, split + 1);
    prolong(split - 1, split - 2);
    return map;
}
