/*
 * Works out where an image lies in patient space. The dataset gives the frame of reference,
 * position, directions and physical size, from which the corners and the plane equation are
 * computed. m_valid links the two steps: it is set once the inputs are read and cleared again if
 * they span no plane.
 */
#include "dicomlib/CImageOrientation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"

namespace {

bool AllFinite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

} // namespace

int CImageOrientation::SetFromDataset(const DcmData* dataset) {
    m_valid = 0;
    if (!dataset)
        return 0;
    const IOD* frame = dataset->FindElt(tags::kFrameOfReferenceUID);
    if (!frame)
        return 0;
    const std::string_view uid = numtext::ElementText(frame);
    // A longer UID is cut to fit, leaving one byte for the terminator.
    const std::size_t n = std::min<std::size_t>(uid.size(), sizeof m_frameOfReference - 1);
    std::memcpy(m_frameOfReference, uid.data(), n);
    m_frameOfReference[n] = '\0';

    m_columnSpacing = dataset->GetPixelSpacing(1);
    m_rowSpacing = dataset->GetPixelSpacing(0);
    // 512 columns spaced 0.5 mm apart give a width of 256 mm.
    m_width = dataset->m_columns * m_columnSpacing;
    m_height = dataset->m_rows * m_rowSpacing;
    if (!dataset->GetImagePosition(m_position[0], m_position[1], m_position[2]) ||
        !dataset->GetImageOrientation(m_rowDirection, m_columnDirection))
        return 0;
    // Must be set before the call, as ComputePlane refuses to run without it.
    m_valid = 1;
    return ComputePlane();
}

int CImageOrientation::ComputePlane() {
    if (!m_valid)
        return 0;
    double row[3], column[3];
    for (int i = 0; i < 3; ++i) {
        row[i] = m_rowDirection[i] * m_width;
        column[i] = m_columnDirection[i] * m_height;
        m_rowCorner[i] = m_position[i] + row[i];
        m_columnCorner[i] = m_position[i] + column[i];
        // Both corners include the position, so it is subtracted once.
        m_farCorner[i] = m_rowCorner[i] + m_columnCorner[i] - m_position[i];
    }
    const double cross[3] = {row[1] * column[2] - row[2] * column[1], row[2] * column[0] - row[0] * column[2],
                             row[0] * column[1] - row[1] * column[0]};
    const double length = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    // A NaN length fails this test too.
    if (length > 0.0 && std::isfinite(length)) {
        for (int i = 0; i < 3; ++i)
            m_normal[i] = cross[i] / length;
        // Chosen so that normal · point + constant is 0 for points on the plane.
        m_planeConstant =
            -(m_normal[0] * m_position[0] + m_normal[1] * m_position[1] + m_normal[2] * m_position[2]);
        if (std::isfinite(m_planeConstant) && AllFinite(m_farCorner, 3))
            return 1;
    }
    // Zero or collinear directions, or an empty image: there is no plane to intersect with.
    m_normal[0] = m_normal[1] = m_normal[2] = 0.0;
    m_planeConstant = 0.0;
    m_valid = 0;
    return 0;
}
