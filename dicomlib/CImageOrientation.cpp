/*
 * Turns a position, two directions and a size into corners and a plane, where a point p on it
 * satisfies normal . p + m_planeConstant = 0. The caller sets m_valid first; ComputePlane clears
 * it on failure.
 */
#include "dicomlib/CImageOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

int CImageOrientation::ComputePlane() {
    if (!m_valid)
        return 0;
    double row[3], column[3];
    for (int i = 0; i < 3; ++i) {
        row[i] = m_rowDirection[i] * m_width;
        column[i] = m_columnDirection[i] * m_height;
        m_rowCorner[i] = m_position[i] + row[i];
        m_columnCorner[i] = m_position[i] + column[i];
        // Both corners include the position, so one is taken off: position x 10 and row x 200 give
        // 210 + 10 - 10 = 210.
        m_farCorner[i] = m_rowCorner[i] + m_columnCorner[i] - m_position[i];
    }
    const double cross[3] = {row[1] * column[2] - row[2] * column[1], row[2] * column[0] - row[0] * column[2],
                             row[0] * column[1] - row[1] * column[0]};
    const double length = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    // A NaN length fails the first test and an infinite one the second.
    if (length > 0.0 && std::isfinite(length)) {
        for (int i = 0; i < 3; ++i)
            m_normal[i] = cross[i] / length;
        m_planeConstant =
            -(m_normal[0] * m_position[0] + m_normal[1] * m_position[1] + m_normal[2] * m_position[2]);
        if (std::isfinite(m_planeConstant) && AllFinite(m_farCorner, 3))
            return 1;
    }
    // Zero or collinear directions, or an empty image: there is no plane to intersect with.
    m_normal[0] = m_normal[1] = m_normal[2] = 0.0;
    m_planeConstant = 0.0;
    // The corners keep their computed values; only this flag marks them unusable.
    m_valid = 0;
    return 0;
}
