/*
 * Keeps clicked points with their rows turned bottom-up and empties itself when another owner adds
 * one; Add and GetImagePoint share the same flip, so equal row counts give the clicked point back.
 */
#include "cardiac/AnalysisPointList.h"

#include <cstdint>

namespace {

// rows - 1 - y without overflow: a value outside 32 bits is held at the limit.
int Flip(int rows, int y) {
    // Applied twice it restores y: with 512 rows, 10 becomes 501 and 501 becomes 10.
    const int64_t v = int64_t{rows} - 1 - y;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
}

} // namespace

BOOL AnalysisPointList::Add(const AnalysisPointOwner& owner, int x, int y, int rows) {
    if (!(owner == m_owner)) {
        Clear();
        m_owner = owner;
    }
    // Checked after the change of owner, so a new owner's first point is always accepted.
    if (m_count >= kCapacity)
        return FALSE;
    m_points[static_cast<std::size_t>(m_count++)] = CPoint(x, Flip(rows, y));
    return TRUE;
}

void AnalysisPointList::Clear() {
    m_points.fill(CPoint(0, 0));
    m_count = 0;
}

void AnalysisPointList::Release(const void* control) {
    if (m_owner.control != control)
        return;
    Clear();
    m_owner = AnalysisPointOwner{};
}

CPoint AnalysisPointList::GetStored(int i) const {
    if (i < 0 || i >= m_count)
        return CPoint(0, 0);
    return m_points[static_cast<std::size_t>(i)];
}

CPoint AnalysisPointList::GetImagePoint(int i, int rows) const {
    CPoint p = GetStored(i);
    return CPoint(p.x, Flip(rows, p.y));
}
