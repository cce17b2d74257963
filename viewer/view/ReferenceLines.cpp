#include "viewer/view/ReferenceLines.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/Tags.h"
#include "pixels/DcmDataPipeline.h"

namespace cutlines {

namespace {

double Dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// The segment p + t (q - p), t in [0, 1], cut to the rectangle; false when nothing of it lies inside.
bool ClipToRect(double line[4], double left, double top, double right, double bottom) {
    const double dx = line[2] - line[0], dy = line[3] - line[1];
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {line[0] - left, right - line[0], line[1] - top, bottom - line[1]};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    const double x = line[0], y = line[1];
    line[0] = x + t0 * dx;
    line[1] = y + t0 * dy;
    line[2] = x + t1 * dx;
    line[3] = y + t1 * dy;
    return true;
}

int Rounded(double v) {
    return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6)));
}

} // namespace

ImagePlane PlaneOf(const DcmData& data) {
    ImagePlane out;
    out.rows = data.m_rows;
    out.columns = data.m_columns;
    if (!SetPlaneFromDataset(out.plane, &data))
        return out;
    // Pixels are stepped along the directions by the spacings: the directions must be of unit length.
    for (double* direction : {out.plane.m_rowDirection, out.plane.m_columnDirection}) {
        const double length = std::sqrt(Dot(direction, direction));
        if (!(length > 0) || !std::isfinite(length)) {
            out.plane.m_valid = 0;
            return out;
        }
        for (int i = 0; i < 3; ++i)
            direction[i] /= length;
    }
    out.plane.ComputePlane();
    if (!(out.plane.m_columnSpacing > 0) || !(out.plane.m_rowSpacing > 0))
        out.plane.m_valid = 0;
    return out;
}

bool CutLine(const ImagePlane& target, const ImagePlane& slice, double line[4]) {
    if (!target.Valid() || !slice.Valid())
        return false;
    if (Trimmed(target.plane.m_frameOfReference) != Trimmed(slice.plane.m_frameOfReference))
        return false;
    const CImageOrientation& t = target.plane;
    const CImageOrientation& s = slice.plane;
    // Parallel planes never cross (the normals are unit vectors).
    if (std::fabs(Dot(t.m_normal, s.m_normal)) > 0.9999)
        return false;
    // The slice's corners, at the centres of its corner pixels.
    double corners[4][3];
    for (int i = 0; i < 3; ++i) {
        const double across = s.m_rowDirection[i] * s.m_columnSpacing * (slice.columns - 1);
        const double down = s.m_columnDirection[i] * s.m_rowSpacing * (slice.rows - 1);
        corners[0][i] = s.m_position[i];
        corners[1][i] = s.m_position[i] + across;
        corners[2][i] = s.m_position[i] + across + down;
        corners[3][i] = s.m_position[i] + down;
    }
    // Where the slice's edges pass through the target's plane.
    double side[4];
    for (int c = 0; c < 4; ++c) {
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = corners[c][i] - t.m_position[i];
        side[c] = Dot(d, t.m_normal);
    }
    double found[4][3];
    int count = 0;
    for (int c = 0; c < 4 && count < 4; ++c) {
        const int n = (c + 1) % 4;
        if ((side[c] > 0 && side[n] > 0) || (side[c] < 0 && side[n] < 0) || side[c] == side[n])
            continue;
        const double f = side[c] / (side[c] - side[n]);
        for (int i = 0; i < 3; ++i)
            found[count][i] = corners[c][i] + f * (corners[n][i] - corners[c][i]);
        ++count;
    }
    if (count < 2)
        return false;
    // The two crossings furthest apart (a corner on the plane is found on both its edges).
    int a = 0, b = 1;
    double best = -1;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const double d =
                std::hypot(found[i][0] - found[j][0], found[i][1] - found[j][1], found[i][2] - found[j][2]);
            if (d > best) {
                best = d;
                a = i;
                b = j;
            }
        }
    // In target pixels: along its rows by the column spacing, down its columns by the row spacing.
    const int ends[2] = {a, b};
    for (int e = 0; e < 2; ++e) {
        double d[3];
        for (int i = 0; i < 3; ++i)
            d[i] = found[ends[e]][i] - t.m_position[i];
        line[2 * e] = Dot(d, t.m_rowDirection) / t.m_columnSpacing;
        line[2 * e + 1] = Dot(d, t.m_columnDirection) / t.m_rowSpacing;
    }
    // Values read from a disc may be absurd: what is not a number crosses nothing.
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(line[i]))
            return false;
    return ClipToRect(line, -0.5, -0.5, target.columns - 0.5, target.rows - 0.5);
}

bool IsLocalizer(const DcmData& data) {
    std::string_view type = numtext::ElementText(data.FindElt(tags::kImageType));
    for (int value = 0; value < 2; ++value) {
        const std::size_t bar = type.find('\\');
        if (bar == std::string_view::npos)
            return false;
        type.remove_prefix(bar + 1);
    }
    return Trimmed(type.substr(0, type.find('\\'))) == "LOCALIZER";
}

std::vector<std::unique_ptr<CCutLineRef>> BuildReferences(const std::string& targetUid,
                                                          const ImagePlane& target,
                                                          const std::vector<SeriesPlanes>& series) {
    std::vector<std::unique_ptr<CCutLineRef>> list;
    for (const SeriesPlanes& s : series) {
        struct Found {
            int id;
            int x1, y1, x2, y2;
        };
        std::vector<Found> lines;
        for (std::size_t i = 0; i < s.images.size(); ++i) {
            double line[4];
            if (!CutLine(target, s.images[i], line))
                continue;
            // A stack of parallel lines has its labels left of their starts: the start is the right end,
            // so the labels sit on the image.
            if (line[0] < line[2] || (line[0] == line[2] && line[1] > line[3])) {
                std::swap(line[0], line[2]);
                std::swap(line[1], line[3]);
            }
            lines.push_back({static_cast<int>(i), Rounded(line[0]), Rounded(line[1]), Rounded(line[2]),
                             Rounded(line[3])});
        }
        if (lines.empty())
            continue;
        auto ref = std::make_unique<CCutLineRef>();
        ref->m_seriesUID = s.seriesUid.c_str();
        ref->m_imageUID = targetUid.c_str();
        ref->m_state = 1;
        if (!ref->SetLines(static_cast<int>(lines.size())))
            continue;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            CCutLine& line = ref->m_lines[i];
            line.m_id = lines[i].id;
            line.m_x1 = lines[i].x1;
            line.m_y1 = lines[i].y1;
            line.m_x2 = lines[i].x2;
            line.m_y2 = lines[i].y2;
        }
        if (!list.empty())
            list.back()->m_next = ref.get();
        list.push_back(std::move(ref));
    }
    return list;
}

} // namespace cutlines
