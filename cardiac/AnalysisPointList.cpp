#include "cardiac/AnalysisPointList.h"

#include <cstdint>

namespace {

// columns - y without overflow: a value outside 32 bits is held at the limit.
int Flip(int columns, int y) {
    const int64_t v = int64_t{columns} - y;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

} // namespace

BOOL AnalysisPointList::Add(int x, int y, int columns) {
    if (m_count >= kCapacity)
        return FALSE;
    m_points[static_cast<std::size_t>(m_count++)] = CPoint(x, Flip(columns, y));
    return TRUE;
}

void AnalysisPointList::Clear() {
    m_points.fill(CPoint(0, 0));
    m_count = 0;
}

CPoint AnalysisPointList::GetStored(int i) const {
    if (i < 0 || i >= m_count)
        return CPoint(0, 0);
    return m_points[static_cast<std::size_t>(i)];
}

CPoint AnalysisPointList::GetImagePoint(int i, int columns) const {
    CPoint p = GetStored(i);
    return CPoint(p.x, Flip(columns, p.y));
}
