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

bool OnSegment(const DcmData::ShutterVertex& a, const DcmData::ShutterVertex& b, int64_t x, int64_t y) {
    const Wide cross = Wide{int64_t{b.x} - a.x} * (y - a.y) - Wide{int64_t{b.y} - a.y} * (x - a.x);
    return cross == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
           y <= std::max(a.y, b.y);
}

} // namespace

bool PointInShutterPolygon(const DcmData::ShutterVertex* vertices, std::size_t count, int64_t x, int64_t y) {
    if (!vertices || count == 0)
        return false;
    int64_t winding = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const DcmData::ShutterVertex& p = vertices[i];
        const DcmData::ShutterVertex& q = vertices[(i + 1) % count];
        if (OnSegment(p, q, x, y))
            return true;
        if (p.y == q.y)
            continue;
        const DcmData::ShutterVertex& low = p.y < q.y ? p : q;
        const DcmData::ShutterVertex& high = p.y < q.y ? q : p;
        // Each edge counts for the rows from its lower end up to, not including, its upper end, so a ray
        // through a vertex is counted once.
        if (y < low.y || y >= high.y)
            continue;
        // The point lies left of the edge's crossing of its row: the ray toward larger columns crosses it.
        if (Wide{x - low.x} * (int64_t{high.y} - low.y) < Wide{int64_t{high.x} - low.x} * (y - low.y))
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
            Edge e;
            const bool up = p.y <= q.y;
            e.xLow = up ? p.x : q.x;
            e.yLow = up ? p.y : q.y;
            e.xHigh = up ? q.x : p.x;
            e.yHigh = up ? q.y : p.y;
            e.dir = p.y == q.y ? 0 : (p.y < q.y ? 1 : -1);
            const int64_t first = std::max<int64_t>(e.yLow, 0);
            const int64_t last = std::min<int64_t>(e.yHigh, int64_t{rows} - 1);
            if (last >= first)
                cost += static_cast<uint64_t>(last - first + 1);
            if (cost > budget)
                return false;
            m_edges.push_back(e);
        }
        std::sort(m_edges.begin(), m_edges.end(),
                  [](const Edge& a, const Edge& b) { return a.yLow < b.yLow; });
        m_winding.assign(std::size_t{columns} + 1, 0);
        m_boundary.assign(std::size_t{columns} + 1, 0);
        m_active.reserve(std::min<std::size_t>(count, 1024));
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
    std::erase_if(m_active, [&](uint32_t i) { return m_edges[i].yHigh < row; });
    std::fill(m_winding.begin(), m_winding.end(), 0);
    std::fill(m_boundary.begin(), m_boundary.end(), 0);

    auto markBoundary = [&](Wide from, Wide to) {
        if (to < 0 || from > lastColumn)
            return;
        ++m_boundary[static_cast<std::size_t>(std::max<Wide>(from, 0))];
        --m_boundary[static_cast<std::size_t>(std::min<Wide>(to, lastColumn)) + 1];
    };
    for (uint32_t i : m_active) {
        const Edge& e = m_edges[i];
        if (e.dir == 0) {
            markBoundary(std::min(e.xLow, e.xHigh), std::max(e.xLow, e.xHigh));
            continue;
        }
        // The edge crosses this row at column xLow + n / d.
        const Wide d = e.yHigh - e.yLow;
        const Wide n = Wide{e.xHigh - e.xLow} * (row - e.yLow);
        if (n % d == 0)
            markBoundary(e.xLow + n / d, e.xLow + n / d);
        if (row >= e.yHigh)
            continue;
        // Columns left of the crossing, as in PointInShutterPolygon: x - xLow < n / d.
        const Wide last = e.xLow + CeilDiv(n, d) - 1;
        if (last < 0)
            continue;
        m_winding[0] += e.dir;
        m_winding[static_cast<std::size_t>(std::min<Wide>(last, lastColumn)) + 1] -= e.dir;
    }
    int64_t winding = 0, boundary = 0;
    for (uint32_t x = 0; x < m_columns; ++x) {
        winding += m_winding[x];
        boundary += m_boundary[x];
        inside[x] = winding != 0 || boundary != 0 ? 1 : 0;
    }
}
