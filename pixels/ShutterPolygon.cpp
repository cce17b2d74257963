#include "pixels/ShutterPolygon.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

using Wide = __int128;

Wide CeilDiv(Wide n, Wide d) { // d > 0
    Wide q = n / d;
    if (n % d != 0 && n > 0)
        ++q;
    return q;
}

// The first column whose pixel centre lies at or right of the edge's crossing with the centre line of row
// y (xLow + (y + 1/2 - yLow) dx / dy): x + 1/2 >= that, in whole numbers.
Wide FirstColumnRightOf(int64_t xLow, int64_t yLow, int64_t xHigh, int64_t yHigh, int64_t y) {
    const Wide dy = Wide{yHigh} - yLow;
    const Wide dx = Wide{xHigh} - xLow;
    return xLow + CeilDiv((2 * (Wide{y} - yLow) + 1) * dx - dy, 2 * dy);
}

} // namespace

bool PointInShutterPolygon(const DcmData::ShutterVertex* vertices, std::size_t count, int64_t x, int64_t y) {
    if (!vertices || count == 0)
        return false;
    int64_t winding = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const DcmData::ShutterVertex& p = vertices[i];
        const DcmData::ShutterVertex& q = vertices[(i + 1) % count];
        if (p.y == q.y)
            continue;
        const DcmData::ShutterVertex& low = p.y < q.y ? p : q;
        const DcmData::ShutterVertex& high = p.y < q.y ? q : p;
        // The edge spans the centre line of rows low.y to high.y - 1.
        if (y < low.y || y >= high.y)
            continue;
        // Crossings at or left of the pixel's centre are counted: a ray from the centre toward smaller
        // columns meets them.
        if (x >= FirstColumnRightOf(low.x, low.y, high.x, high.y, y))
            winding += p.y < q.y ? 1 : -1;
    }
    return winding != 0;
}

bool ShutterPolygonRaster::Init(const DcmData::ShutterVertex* vertices, std::size_t count, uint32_t rows,
                                uint32_t columns) {
    m_edges.clear();
    m_active.clear();
    m_nextEdge = 0;
    m_columns = columns;
    if (!vertices || count < 3 || count > UINT32_MAX || rows == 0 || columns == 0)
        return false;
    try {
        m_edges.reserve(count);
        // The work of the row walk: every edge once per image row it spans.
        const uint64_t budget = std::max<uint64_t>(uint64_t{1} << 24, uint64_t{4} * rows * columns);
        uint64_t cost = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const DcmData::ShutterVertex& p = vertices[i];
            const DcmData::ShutterVertex& q = vertices[(i + 1) % count];
            if (p.y == q.y)
                continue; // a horizontal edge spans no row's centre line
            const bool down = p.y < q.y;
            const Edge e{down ? p.x : q.x, down ? p.y : q.y, down ? q.x : p.x, down ? q.y : p.y,
                         down ? 1 : -1};
            const int64_t first = std::max<int64_t>(e.yLow, 0);
            const int64_t last = std::min<int64_t>(e.yHigh - 1, int64_t{rows} - 1);
            if (last >= first)
                cost += static_cast<uint64_t>(last - first + 1);
            if (cost > budget)
                return false;
            m_edges.push_back(e);
        }
        std::sort(m_edges.begin(), m_edges.end(),
                  [](const Edge& a, const Edge& b) { return a.yLow < b.yLow; });
        m_winding.assign(std::size_t{columns} + 1, 0);
        m_active.reserve(std::min<std::size_t>(m_edges.size(), 1024));
        return true;
    } catch (const std::bad_alloc&) {
        m_edges.clear();
        return false;
    }
}

void ShutterPolygonRaster::Row(uint32_t y, uint8_t* inside) {
    const int64_t row = y;
    const int64_t lastColumn = int64_t{m_columns} - 1;
    while (m_nextEdge < m_edges.size() && m_edges[m_nextEdge].yLow <= row)
        m_active.push_back(static_cast<uint32_t>(m_nextEdge++));
    std::erase_if(m_active, [&](uint32_t i) { return m_edges[i].yHigh <= row; });
    std::fill(m_winding.begin(), m_winding.end(), 0);

    // Each crossing counts from the first column whose centre lies at or right of it, as in
    // PointInShutterPolygon.
    for (uint32_t i : m_active) {
        const Edge& e = m_edges[i];
        const Wide first = FirstColumnRightOf(e.xLow, e.yLow, e.xHigh, e.yHigh, row);
        if (first > lastColumn)
            continue;
        m_winding[static_cast<std::size_t>(std::max<Wide>(first, 0))] += e.dir;
    }
    int64_t winding = 0;
    for (uint32_t x = 0; x < m_columns; ++x) {
        winding += m_winding[x];
        inside[x] = winding != 0 ? 1 : 0;
    }
}
