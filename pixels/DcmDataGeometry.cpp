// DcmData: pixel spacing and physical size, scale-bar steps, slice values, Image Position and Orientation
// (Patient), the orientation letters of the view's edges, and the mapping of view points back to the image.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "pixels/DcmDataPipeline.h"

namespace {

const char kVlPhotographicStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.4";
const char kRtImageStorage[] = "1.2.840.10008.5.1.4.1.1.481.1";

bool IsSopClass(const DcmData& data, const char* uid) {
    return std::strcmp(data.m_sopClassUID.GetText(), uid) == 0;
}

// Every class whose UID holds the VL photographic one (video photographic too) takes its pixel size from the
// acquisition context, as the reader keeps that context for them all and the calibration writes none there.
bool IsVlPhotographic(const DcmData& data) {
    return std::strstr(data.m_sopClassUID.GetText(), kVlPhotographicStorage) != nullptr;
}

// The first acquisition context item whose code value names the pixel width (which 1) or height (which 0).
const AcquisitionContext* FindSpacingContext(const DcmData& data, int which) {
    const char* dimension = which == 1 ? "width" : "height";
    for (const AcquisitionContext* c = data.m_acquisitionContext.get(); c; c = c->m_next)
        if (std::strstr(c->m_codeValue, dimension) && std::strstr(c->m_codeValue, "pixel"))
            return c;
    return nullptr;
}

// A spacing that callers can divide by: finite and above zero.
bool ReadSpacing(std::string_view text, double& out) {
    double value = 0.0;
    if (!numtext::ReadDouble(text, value) || !(value > 0.0))
        return false;
    out = value;
    return true;
}

int ScaleBarStep(double millimetres) {
    if (millimetres <= 30.0)
        return 10;
    if (millimetres <= 60.0)
        return 20;
    if (millimetres <= 100.0)
        return 30;
    if (millimetres <= 150.0)
        return 50;
    return 100;
}

// Orientation values this close to an axis count as on it, so slightly oblique files still get letters.
double Snap(double v) {
    if (std::fabs(v) < 0.01)
        return 0.0;
    if (v > 0.98)
        return 1.0;
    if (v < -0.98)
        return -1.0;
    return v;
}

// The letters of a direction (toward) and of its opposite (away), in the order x, y, z. A pure axis gives
// one letter; an axis beside other components is left unlabelled.
void LabelDirection(const double (&v)[3], char (&toward)[6], char (&away)[6]) {
    static const char kPositive[3] = {'L', 'P', 'H'};
    static const char kNegative[3] = {'R', 'A', 'F'};
    const double sum = std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
    if (sum == 0.0)
        return;
    bool axis = false;
    for (double c : v)
        axis = axis || std::fabs(c) == 1.0;
    if (axis && sum != 1.0)
        return;
    int n = 0;
    toward[n] = away[n] = '[';
    ++n;
    for (int i = 0; i < 3; ++i) {
        if (v[i] == 0.0)
            continue;
        toward[n] = v[i] > 0.0 ? kPositive[i] : kNegative[i];
        away[n] = v[i] > 0.0 ? kNegative[i] : kPositive[i];
        ++n;
    }
    toward[n] = away[n] = ']';
    toward[n + 1] = away[n + 1] = '\0';
}

enum OrientationCode { LTRB, LBRT, TLBR, BLTR, TRBL, BRTL, RTLB, RBLT, UNKNOWN_CODE };

OrientationCode CodeOf(const char* orientation) {
    static const char* const kCodes[] = {"LTRB", "LBRT", "TLBR", "BLTR", "TRBL", "BRTL", "RTLB", "RBLT"};
    if (!orientation)
        return UNKNOWN_CODE;
    for (int i = 0; i < UNKNOWN_CODE; ++i)
        if (std::strncmp(orientation, kCodes[i], 5) == 0)
            return static_cast<OrientationCode>(i);
    return UNKNOWN_CODE;
}

LONG Saturate(int64_t v) {
    return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

double GetPixelSpacing(const DcmData& data, int which) {
    double spacing = 1.0;
    if (IsVlPhotographic(data)) {
        const AcquisitionContext* context = FindSpacingContext(data, which);
        if (context && context->m_textValue)
            ReadSpacing(context->m_textValue.get(), spacing);
        return spacing;
    }
    const IOD* value = data.FindElt(tags::kPixelSpacing);
    if (!value && IsSopClass(data, kRtImageStorage))
        value = data.FindElt(tags::kImagePlanePixelSpacing);
    const std::string_view text = numtext::ElementText(value);
    const std::size_t slash = text.find('\\');
    if (which == 0)
        ReadSpacing(text.substr(0, slash), spacing);
    else if (slash != std::string_view::npos)
        ReadSpacing(text.substr(slash + 1), spacing);

    // A magnification factor of the acquisition; one that is not positive is not applied.
    double magnification = 0.0;
    if (numtext::ReadDouble(numtext::ElementText(data.FindElt(tags::kPrivateMagnification)), magnification) &&
        magnification > 0.0 && std::isfinite(spacing / magnification) && spacing / magnification > 0.0)
        spacing /= magnification;
    return spacing;
}

bool HasPixelSpacing(const DcmData& data) {
    if (IsVlPhotographic(data))
        return FindSpacingContext(data, 1) != nullptr;
    const IOD* value = data.FindElt(tags::kPixelSpacing);
    return value && numtext::ElementText(value).find('\\') != std::string_view::npos;
}

double GetPhysicalWidth(const DcmData& data) {
    return GetPixelSpacing(data, 1) * data.m_columns;
}

double GetPhysicalHeight(const DcmData& data) {
    return GetPixelSpacing(data, 0) * data.m_rows;
}

int GetScaleBarStepHorizontal(const DcmData& data) {
    return ScaleBarStep(GetPhysicalWidth(data));
}

int GetScaleBarStepVertical(const DcmData& data) {
    return ScaleBarStep(GetPhysicalHeight(data));
}

bool GetSliceLocationAndThickness(const DcmData& data, float& location, float& thickness) {
    const IOD* slice = data.FindElt(tags::kSliceLocation);
    location = static_cast<float>(numtext::ToDouble(numtext::ElementText(slice)));
    thickness =
        static_cast<float>(numtext::ToDouble(numtext::ElementText(data.FindElt(tags::kSliceThickness))));
    return slice != nullptr;
}

int GetImagePosition(const DcmData& data, double& x, double& y, double& z) {
    const std::string_view text = numtext::ElementText(data.FindElt(tags::kImagePositionPatient));
    const std::size_t first = text.find('\\');
    const std::size_t last = text.rfind('\\');
    if (first == std::string_view::npos || first == last)
        return 0;
    double v[3];
    if (!numtext::ReadDouble(text.substr(0, first), v[0]) ||
        !numtext::ReadDouble(text.substr(first + 1, last - first - 1), v[1]) ||
        !numtext::ReadDouble(text.substr(last + 1), v[2]))
        return 0;
    x = v[0];
    y = v[1];
    z = v[2];
    return 1;
}

int GetImageOrientation(const DcmData& data, double rowDirection[3], double columnDirection[3]) {
    if (!rowDirection || !columnDirection)
        return 0;
    std::string_view text = numtext::ElementText(data.FindElt(tags::kImageOrientationPatient));
    double v[6];
    for (int i = 0; i < 6; ++i) {
        const std::size_t slash = text.find('\\');
        if (i < 5 && slash == std::string_view::npos)
            return 0;
        if (!numtext::ReadDouble(text.substr(0, slash), v[i]))
            return 0;
        if (i < 5)
            text.remove_prefix(slash + 1);
    }
    std::copy(v, v + 3, rowDirection);
    std::copy(v + 3, v + 6, columnDirection);
    return 1;
}

int BuildOrientationLabels(DcmData& data) {
    double row[3], column[3];
    if (!GetImageOrientation(data, row, column))
        return 1;
    for (int i = 0; i < 3; ++i) {
        row[i] = Snap(row[i]);
        column[i] = Snap(column[i]);
    }
    // The row direction points to the right edge of the view, the column direction to the bottom edge.
    LabelDirection(row, data.m_labelRight, data.m_labelLeft);
    LabelDirection(column, data.m_labelBottom, data.m_labelTop);
    return 1;
}

ImagePoint MapPointToOrientation(const DcmData& data, LONG x, LONG y, const char* orientation) {
    const LONG R = static_cast<LONG>(data.m_rows) - 1;
    const LONG C = static_cast<LONG>(data.m_columns) - 1;
    const LONG X = std::max<LONG>(0, std::min(x, C));
    const LONG Y = std::max<LONG>(0, std::min(y, R));
    switch (CodeOf(orientation)) {
    case LTRB:
        return {X, Y};
    case LBRT:
        return {X, R - Y};
    case TLBR:
        return {Y, X};
    case BLTR:
        return {Y, C - X};
    case TRBL:
        return {R - Y, X};
    case BRTL:
        return {R - Y, C - X};
    case RTLB:
        return {C - X, Y};
    case RBLT:
        return {C - X, R - Y};
    case UNKNOWN_CODE:
        break;
    }
    // No known view: the centre of the image, each axis in its own place.
    return {C / 2, R / 2};
}

ImageRect MapRectToOrientation(const DcmData& data, const ImageRect& rect, const char* orientation) {
    const int64_t R = int64_t{data.m_rows} - 1;
    const int64_t C = int64_t{data.m_columns} - 1;
    const int64_t l = std::min(rect.left, rect.right);
    const int64_t r = std::max(rect.left, rect.right);
    const int64_t t = std::min(rect.top, rect.bottom);
    const int64_t b = std::max(rect.top, rect.bottom);
    int64_t out[4] = {l, t, r, b};
    switch (CodeOf(orientation)) {
    case LBRT:
        out[0] = l, out[1] = R - b, out[2] = r, out[3] = R - t;
        break;
    case TLBR:
        out[0] = t, out[1] = l, out[2] = b, out[3] = r;
        break;
    case BLTR:
        out[0] = t, out[1] = C - r, out[2] = b, out[3] = C - l;
        break;
    case TRBL:
        out[0] = R - b, out[1] = l, out[2] = R - t, out[3] = r;
        break;
    case BRTL:
        out[0] = R - b, out[1] = C - r, out[2] = R - t, out[3] = C - l;
        break;
    case RTLB:
        out[0] = C - r, out[1] = t, out[2] = C - l, out[3] = b;
        break;
    case RBLT:
        out[0] = C - r, out[1] = R - b, out[2] = C - l, out[3] = R - t;
        break;
    case LTRB:
    case UNKNOWN_CODE:
        break;
    }
    // Not clamped, but a far-away edge saturates instead of wrapping.
    return {Saturate(out[0]), Saturate(out[1]), Saturate(out[2]), Saturate(out[3])};
}

int SetPlaneFromDataset(CImageOrientation& plane, const DcmData* dataset) {
    plane.m_valid = 0;
    if (!dataset)
        return 0;
    const IOD* frame = dataset->FindElt(tags::kFrameOfReferenceUID);
    if (!frame)
        return 0;
    const std::string_view uid = numtext::ElementText(frame);
    const std::size_t n = std::min<std::size_t>(uid.size(), sizeof plane.m_frameOfReference - 1);
    std::memcpy(plane.m_frameOfReference, uid.data(), n);
    plane.m_frameOfReference[n] = '\0';

    plane.m_columnSpacing = GetPixelSpacing(*dataset, 1);
    plane.m_rowSpacing = GetPixelSpacing(*dataset, 0);
    plane.m_width = dataset->m_columns * plane.m_columnSpacing;
    plane.m_height = dataset->m_rows * plane.m_rowSpacing;
    if (!GetImagePosition(*dataset, plane.m_position[0], plane.m_position[1], plane.m_position[2]) ||
        !GetImageOrientation(*dataset, plane.m_rowDirection, plane.m_columnDirection))
        return 0;
    plane.m_valid = 1;
    return plane.ComputePlane();
}
