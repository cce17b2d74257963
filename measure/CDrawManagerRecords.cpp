// Objects of a layer built from stored annotation records ("Annot.ini", read from the disc): every field is
// text of bounded length, and a record that does not carry what its type needs is skipped.
#include <cstdlib>
#include <string_view>

#include "dicomlib/NumberText.h"
#include "measure/CDrawManager.h"

namespace {

// The number of points a points text declares: ('|' count + 1) / 2.
std::size_t DeclaredPoints(std::string_view text) {
    std::size_t separators = 0;
    for (char c : text)
        separators += c == '|';
    return (separators + 1) / 2;
}

// A whole number: blanks, an optional sign and at least one digit, blanks; nothing else.
bool ReadWholeInt(std::string_view text, int& value) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    const std::size_t last = text.find_last_not_of(' ');
    std::string_view digits = text.substr(first, last - first + 1);
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = numtext::ToInt(text);
    return true;
}

// What a record may carry: no image is more than 65535 pixels on a side (Rows and Columns are 16-bit), and
// no label or stroke needs more than this. Beyond, drawing and placement arithmetic would leave int.
constexpr int kMaxRecordCoordinate = 65535;
constexpr int kMaxRecordFontHeight = 1024;
constexpr int kMaxRecordPenWidth = 1024;

bool WithinImageBound(const std::vector<CPoint>& points, int fontHeight, int penWidth) {
    for (const CPoint& p : points)
        if (p.x < -kMaxRecordCoordinate || p.x > kMaxRecordCoordinate || p.y < -kMaxRecordCoordinate ||
            p.y > kMaxRecordCoordinate)
            return false;
    return fontHeight >= -kMaxRecordFontHeight && fontHeight <= kMaxRecordFontHeight && penWidth >= 0 &&
           penWidth <= kMaxRecordPenWidth;
}

} // namespace

int ParseRecordPoints(std::vector<CPoint>& points, const char* text, BOOL half) {
    points.clear();
    if (!text)
        return 0;
    const std::string_view all(text);
    const std::size_t count = DeclaredPoints(all);
    points.reserve(count);
    std::size_t at = 0;
    // Only complete pairs are kept: reading stops at the first missing separator or coordinate.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t xEnd = all.find('|', at);
        if (xEnd == std::string_view::npos)
            break;
        const std::size_t yEnd = all.find('|', xEnd + 1);
        int x = 0, y = 0;
        if (!ReadWholeInt(all.substr(at, xEnd - at), x) ||
            !ReadWholeInt(all.substr(xEnd + 1, yEnd == std::string_view::npos ? std::string_view::npos
                                                                              : yEnd - xEnd - 1),
                          y))
            break;
        if (half) {
            x /= 2;
            y /= 2;
        }
        points.emplace_back(x, y);
        if (yEnd == std::string_view::npos)
            break;
        at = yEnd + 1;
    }
    return static_cast<int>(points.size());
}

int CDrawManager::AddFromRecord(const char* type, const char* points, const char* text, const char* height,
                                const char* colour, const char* width, const char* frame,
                                const char* zoomFactors, const char* measureFlag) {
    if (!type || !points || !text || !height)
        return 0;
    // The type decides what the points mean: a type that does not read as a number builds nothing.
    int recordType = 0;
    if (!ReadWholeInt(type, recordType))
        return 0;
    int fontHeight = numtext::ToInt(height);
    if (m_bHalfResolution)
        fontHeight /= 2;
    std::vector<CPoint> p;
    const int count = ParseRecordPoints(p, points, m_bHalfResolution);
    // A point that does not read leaves the record short of what it declares: nothing is built rather
    // than an object through fewer or other points than stored.
    if (static_cast<std::size_t>(count) < DeclaredPoints(points))
        return 0;
    // The record type names the kind; a type no kind is stored as builds nothing.
    const DrawObjKindTraits* row = TraitsOfRecordType(recordType);
    if (!row)
        return 0;
    const int wanted = row->recordPoints;
    const bool enough = wanted == DrawObjKindTraits::kAnyPoints ? count > 2 : count == wanted;
    if (!enough)
        return 0;
    const int penWidth = numtext::ToInt(width ? width : "");
    if (!WithinImageBound(p, fontHeight, penWidth))
        return 0;
    const CRect box = wanted == 2 ? CRect(p[0].x, p[0].y, p[1].x, p[1].y) : CRect();
    CDrawObj* object = nullptr;
    switch (row->kind) {
    case KindLine:
        object = AddLine(p[0], p[1], FALSE);
        break;
    case KindRectangle:
        object = AddRectangle(box, FALSE);
        break;
    case KindEllipse:
        object = AddEllipse(box, FALSE);
        break;
    case KindAngle:
        object = AddAngle(p[0], p[1], p[2], FALSE);
        break;
    case KindText:
        object = AddText(p[0], text, fontHeight, FALSE);
        break;
    case KindArrow:
        object = AddArrow(p[0], p[1], text, fontHeight, FALSE);
        break;
    case KindFreehand:
        object = AddFreehand(count, p.data(), FALSE);
        break;
    case KindVerticalRuler:
        object = ToggleRuler(p[0].x, p[0].y, 0);
        break;
    case KindLocalZoom: {
        object = AddLocalZoom(box, FALSE);
        if (object) {
            // Three factors "%f|%f|%f"; a missing one is 0.
            const std::string_view factors(zoomFactors ? zoomFactors : "");
            float* targets[] = {&object->m_fZoomFactor1, &object->m_fZoomFactor2, &object->m_fZoomFactor3};
            std::size_t at = 0;
            for (int i = 0; i < 3; ++i) {
                if (at > factors.size()) {
                    *targets[i] = 0;
                    continue;
                }
                const std::size_t end = i < 2 ? factors.find('|', at) : std::string_view::npos;
                *targets[i] = static_cast<float>(numtext::ToDouble(
                    factors.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
                at = end == std::string_view::npos ? factors.size() + 1 : end + 1;
            }
        }
        break;
    }
    case KindCobbAngle:
        object = AddCobbAngle(p[0], p[1], p[2], p[3], FALSE);
        break;
    case KindParallelLines:
        object = AddParallelLines(p[0], p[1], p[2], p[3], FALSE);
        break;
    case KindGonometry:
        object = AddGonometry(count, p.data(), FALSE);
        break;
    case KindCoxometry:
        object = AddCoxometry(count, p.data(), FALSE);
        break;
    // Never stored.
    case KindSelectRect:
    case KindHorizontalRuler:
    case KindContour:
    case KindStitchPoints:
        break;
    }
    if (!object)
        return 0;
    const int measure = numtext::ToInt(measureFlag ? measureFlag : "");
    object->m_nFrame = numtext::ToInt(frame ? frame : "");
    object->m_crColor = static_cast<COLORREF>(numtext::ToInt(colour ? colour : ""));
    object->m_nPenWidth = penWidth;
    object->m_bShowMeasure = measure;
    object->m_bShowDensity = measure;
    if (object->m_pLabel) {
        object->m_pLabel->m_nFrame = object->m_nFrame;
        object->m_pLabel->m_crColor = object->m_crColor;
    }
    return 1;
}
