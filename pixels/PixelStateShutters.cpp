// PixelState: the Display Shutter module read into the shutter fields, the per-pixel shutter mask and the
// blanking of stored frame 1.
//
// Coordinates are 0-based image columns and rows (row 0 at the top), in the conventions of the shutter
// writer. Center of Circular Shutter and Vertices of the Polygonal Shutter hold (row, column) pairs, the
// order DICOM defines, so shutters written by other systems land where they were drawn.
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "dicomlib/DcmData.h"
#include "dicomlib/NumberText.h"
#include "dicomlib/ShutterKind.h"
#include "pixels/PixelState.h"
#include "pixels/ShutterPolygon.h"

namespace {

// Stored values that every window shows as black: the top of the range for MONOCHROME1, which is shown
// inverted, a value below any modality value for MONOCHROME2.
constexpr int16_t kHiddenMonochrome1 = 32000;
constexpr int16_t kHiddenMonochrome2 = -10000;

constexpr BYTE kVisible = 255;
constexpr BYTE kHidden = 0;

// The text of a shutter element; false when it is absent or empty.
bool ShutterText(const DcmData& data, DicomTag tag, std::string_view& text) {
    text = numtext::ElementText(data.FindElt(tag));
    return !text.empty();
}

// Every (row, column) pair of the vertex text, at most (values + 1) / 2 of them, so an odd value count
// never makes a vertex of half a pair.
bool ReadVertices(std::string_view text, std::vector<ShutterVertex>& vertices) {
    uint64_t separators = 0;
    for (char c : text)
        separators += c == '\\';
    const uint64_t count = (separators + 1) / 2;
    vertices.reserve(count);
    for (uint64_t i = 0; i < count && !text.empty(); ++i) {
        std::size_t slash = text.find('\\');
        const int32_t row = numtext::ToInt(text.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        text.remove_prefix(slash + 1);
        slash = text.find('\\');
        const int32_t column = numtext::ToInt(text.substr(0, slash));
        vertices.push_back({column, row});
        text.remove_prefix(slash == std::string_view::npos ? text.size() : slash + 1);
    }
    return !vertices.empty();
}

} // namespace

int PixelState::ReadDisplayShutters() try {
    m_shutterKind = SHUTTER_NONE;
    m_shutterPresent = 0;
    std::vector<ShutterVertex>().swap(m_shutterPolygon);
    std::vector<BYTE>().swap(m_shutterMask);
    if (m_data.m_photometric != PHOTOMETRIC_MONOCHROME1 && m_data.m_photometric != PHOTOMETRIC_MONOCHROME2)
        return 1;

    const IOD* shapeElt = m_data.FindElt(tags::kShutterShape);
    if (!shapeElt)
        return 1;
    // A combined shape keeps only the first of these words, circle before rectangle before polygon.
    const std::string_view shape = numtext::ElementText(shapeElt);
    if (shape.find("CIRCULAR") != std::string_view::npos)
        m_shutterKind = SHUTTER_CIRCULAR;
    else if (shape.find("RECTANGULAR") != std::string_view::npos)
        m_shutterKind = SHUTTER_RECTANGULAR;
    else if (shape.find("POLYGONAL") != std::string_view::npos)
        m_shutterKind = SHUTTER_POLYGONAL;
    else
        return 1;

    std::string_view text;
    switch (m_shutterKind) {
    case SHUTTER_CIRCULAR: {
        std::string_view radius;
        if (!ShutterText(m_data, tags::kCenterOfCircularShutter, text) ||
            !ShutterText(m_data, tags::kRadiusOfCircularShutter, radius))
            return 1;
        const std::size_t slash = text.find('\\');
        if (slash == std::string_view::npos)
            return 1;
        m_shutterCenterY = numtext::ToInt(text.substr(0, slash));
        m_shutterCenterX = numtext::ToInt(text.substr(slash + 1));
        m_shutterRadius = numtext::ToInt(radius);
        break;
    }
    case SHUTTER_RECTANGULAR: {
        std::string_view left, right, upper, lower;
        if (!ShutterText(m_data, tags::kShutterLeftVerticalEdge, left) ||
            !ShutterText(m_data, tags::kShutterRightVerticalEdge, right) ||
            !ShutterText(m_data, tags::kShutterUpperHorizontalEdge, upper) ||
            !ShutterText(m_data, tags::kShutterLowerHorizontalEdge, lower))
            return 1;
        m_shutterLeft = numtext::ToInt(left);
        m_shutterRight = numtext::ToInt(right);
        m_shutterTop = numtext::ToInt(upper);
        m_shutterBottom = numtext::ToInt(lower);
        break;
    }
    default:
        if (!ShutterText(m_data, tags::kVerticesOfThePolygonalShutter, text) ||
            !ReadVertices(text, m_shutterPolygon))
            return 1;
        break;
    }

    const uint32_t rows = m_data.m_rows;
    const uint32_t columns = m_data.m_columns;
    const uint64_t pixels = uint64_t{rows} * columns;
    ShutterPolygonRaster polygon;
    if (pixels == 0 || (m_shutterKind == SHUTTER_POLYGONAL &&
                        !polygon.Init(m_shutterPolygon.data(), m_shutterPolygon.size(), rows, columns))) {
        // No pixels, or a polygon that encloses no region: the image is shown without a shutter.
        return 1;
    }
    m_shutterMask.assign(pixels, kVisible);
    std::vector<uint8_t> inside(m_shutterKind == SHUTTER_POLYGONAL ? columns : 0);
    m_shutterPresent = 1;

    const int16_t fill =
        m_data.m_photometric == PHOTOMETRIC_MONOCHROME1 ? kHiddenMonochrome1 : kHiddenMonochrome2;
    BYTE* frame = m_storedFrames.GetFrame(1);
    if (m_storedFrames.GetBlockSize() < 0 ||
        static_cast<uint64_t>(m_storedFrames.GetBlockSize()) < 2 * pixels)
        frame = nullptr;

    const uint64_t radius = static_cast<uint64_t>(int64_t{m_shutterRadius} * m_shutterRadius);
    // Image rows from the top; the mask and the stored frames run bottom-up.
    for (uint32_t y = 0; y < rows; ++y) {
        const uint64_t rowStart = uint64_t{rows - 1 - y} * columns;
        if (m_shutterKind == SHUTTER_POLYGONAL)
            polygon.Row(y, inside.data());
        for (uint32_t x = 0; x < columns; ++x) {
            bool hidden = false;
            switch (m_shutterKind) {
            case SHUTTER_RECTANGULAR:
                hidden = int64_t{x} < m_shutterLeft || int64_t{x} > m_shutterRight ||
                         int64_t{y} < m_shutterTop || int64_t{y} > m_shutterBottom;
                break;
            case SHUTTER_CIRCULAR: {
                const int64_t dx = int64_t{x} - m_shutterCenterX;
                const int64_t dy = int64_t{y} - m_shutterCenterY;
                // For any 32-bit centre each square fits in 63 bits and their sum in unsigned 64 bits.
                hidden = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy) > radius;
                break;
            }
            default:
                hidden = !inside[x];
                break;
            }
            if (!hidden)
                continue;
            m_shutterMask[rowStart + x] = kHidden;
            if (frame)
                std::memcpy(frame + 2 * (rowStart + x), &fill, sizeof fill);
        }
    }
    return 2;
} catch (const std::bad_alloc&) {
    m_shutterPresent = 0;
    std::vector<BYTE>().swap(m_shutterMask);
    return 1;
}
