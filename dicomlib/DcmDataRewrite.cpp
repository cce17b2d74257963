// DcmData: the Display Shutter elements set in memory, and the rewrites of image files on disk — a shutter
// added or removed (with the full-size file of a ".std" companion) and a calibrated Pixel Spacing. Each file
// is read whole, changed, serialised in its own syntax and replaced only once every new file is complete.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/DcmDataPixelHooks.h"
#include "dicomlib/FileRewrite.h"
#include "dicomlib/ShutterKind.h"

namespace {

const char kVlPhotographicStorage[] = "1.2.840.10008.5.1.4.1.1.77.1.4";
const char kCompanionSuffix[] = ".std";
const char kAddShutterFailed[] =
    "error in AddRectangularShutterToDcmData in SaveValuesOfRectangularShutterInFile fct";

// The Display Shutter elements, by the shape that uses them.
constexpr DicomTag kShutterShape = tags::kShutterShape;
constexpr DicomTag kLeftEdge = tags::kShutterLeftVerticalEdge;
constexpr DicomTag kRightEdge = tags::kShutterRightVerticalEdge;
constexpr DicomTag kUpperEdge = tags::kShutterUpperHorizontalEdge;
constexpr DicomTag kLowerEdge = tags::kShutterLowerHorizontalEdge;
constexpr DicomTag kCircleCentre = tags::kCenterOfCircularShutter;
constexpr DicomTag kCircleRadius = tags::kRadiusOfCircularShutter;
constexpr DicomTag kVertices = tags::kVerticesOfThePolygonalShutter;
constexpr DicomTag kShutterElements[] = {kShutterShape, kLeftEdge,     kRightEdge,    kUpperEdge,
                                         kLowerEdge,    kCircleCentre, kCircleRadius, kVertices};
// The vertex text must fit the 16-bit length of an explicit-VR header.
constexpr std::size_t kLongestText = 0xFFFE;

void Log(const char* format, const char* function) {
    char line[300];
    std::snprintf(line, sizeof line, format, function);
    gLogFile.LOG_fn_Write(line);
}

LONG Clamp(int64_t value, int64_t low, int64_t high) {
    return static_cast<LONG>(value < low ? low : value > high ? high : value);
}

// Coordinates of the full-size file, twice those of its half-size companion, within 32 bits.
LONG Scaled(LONG value, int scale) {
    return Clamp(int64_t{value} * scale, INT32_MIN, INT32_MAX);
}

bool KnownOrientation(const char* letters) {
    static const char* const kStates[] = {"LTRB", "LBRT", "TLBR", "BLTR", "TRBL", "BRTL", "RTLB", "RBLT"};
    if (!letters)
        return false;
    for (const char* state : kStates)
        if (std::strcmp(letters, state) == 0)
            return true;
    return false;
}

bool SetShutterText(DcmData& data, DicomTag tag, const char* text) {
    return data.SetDataOfTag(text, tag, DcmData::kTextLength);
}

// The elements a shape does not use, so that no stale value of another shape stays beside it.
void RemoveShutterElementsExcept(DcmData& data, std::initializer_list<DicomTag> used) {
    for (const DicomTag& tag : kShutterElements)
        if (std::find(used.begin(), used.end(), tag) == used.end())
            data.DeleteElt(tag);
}

// The files a rewrite of `shown` updates: its own and, for the half-size companion, the full-size file
// (the companion's name less ".std"), with the factor of its coordinates.
struct TargetFile {
    std::string path;
    int scale;
};

bool TargetFiles(const DcmData& shown, std::vector<TargetFile>& files, const char* function) {
    const std::string path = shown.m_filePath;
    files.push_back({path, 1});
    if (!shown.m_reducedCompanion)
        return true;
    // Only a name ending in ".std" leads to its full-size file: cutting another name anywhere would name some
    // other file, or this one again, and write doubled coordinates into it.
    const std::size_t n = sizeof kCompanionSuffix - 1;
    bool named = path.size() > n;
    for (std::size_t i = 0; named && i < n; ++i)
        named = std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) == kCompanionSuffix[i];
    if (!named) {
        Log("the companion is not named like its full-size file in %s fct", function);
        return false;
    }
    files.push_back({path.substr(0, path.size() - n), 2});
    return true;
}

// The dataset, read whole, serialised in its own syntax into a new buffer sized to its file.
bool Serialise(DcmData& data, std::vector<std::unique_ptr<Buffer>>& buffers, const char* function) {
    if (!data.SetWriteSyntax(data.m_srcSyntax.GetUID().GetText()))
        return false;
    buffers.push_back(std::make_unique<Buffer>(data.m_fileLength));
    Buffer& buffer = *buffers.back();
    buffer.SetWriteByteOrder(Buffer::LittleEndian);
    buffer.SetReadByteOrder(Buffer::LittleEndian);
    if (data.WriteDicomFile(buffer, true, true))
        return true;
    Log("error in writing WriteDicomFile in %s fct", function);
    return false;
}

// A write or replacement that fails is logged by the rewrite itself; only the open has a line of its own.
bool Commit(FileRewrite& rewrite, const char* function) {
    if (rewrite.Commit())
        return true;
    if (rewrite.GetFailedStep() == FileRewrite::kOpen)
        Log("error in opening file in %s fct", function);
    return false;
}

// Reads each file whole, changes it, serialises it, then replaces all of them or none.
bool RewriteFiles(const DcmData& shown, const std::vector<TargetFile>& files, const char* function,
                  const std::function<bool(DcmData&, int)>& change) {
    std::vector<std::unique_ptr<Buffer>> buffers;
    const std::unique_ptr<FileRewrite> made = shown.m_shutterRewrite ? shown.m_shutterRewrite() : nullptr;
    FileRewrite plain;
    FileRewrite& rewrite = made ? *made : plain;
    for (const TargetFile& target : files) {
        DcmData file;
        // A file that cannot be read is logged by the reader.
        if (!file.LoadFile(target.path.c_str(), true, false) || !change(file, target.scale) ||
            !Serialise(file, buffers, function) ||
            !rewrite.Add(target.path.c_str(), buffers.back()->GetData(), buffers.back()->GetLength()))
            return false;
    }
    return Commit(rewrite, function);
}

// The pixel pipeline's image geometry, which takes a view's coordinates back to the image's; null (logged)
// when the pipeline is not linked.
const DcmDataPixelHooks* Geometry(const char* function) {
    const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks();
    if (!hooks)
        Log("no image geometry in %s fct", function);
    return hooks;
}

// A shutter rewrite: the shape set on the dataset shown, then on each of its files.
bool SaveShutter(DcmData& shown, const char* function, const char* orientation,
                 const std::function<bool(DcmData&, int)>& add) {
    if (!KnownOrientation(orientation)) {
        Log("unknown orientation in %s fct", function);
        return false;
    }
    if (!add(shown, 0)) {
        char line[200];
        std::snprintf(line, sizeof line, "%s 1", kAddShutterFailed);
        gLogFile.LOG_fn_Write(line);
        return false;
    }
    std::vector<TargetFile> files;
    if (!TargetFiles(shown, files, function))
        return false;
    return RewriteFiles(shown, files, function, [&](DcmData& file, int scale) {
        if (add(file, scale))
            return true;
        gLogFile.LOG_fn_Write(kAddShutterFailed);
        return false;
    });
}

} // namespace

bool DcmData::AddRectangularShutterToDcmData(const ImageRect& rect) try {
    if (DatasetPixels* pixels = GetPixels())
        pixels->DropShutter(false);
    const int64_t lastColumn = int64_t{m_columns} - 1, lastRow = int64_t{m_rows} - 1;
    if (lastColumn < 0 || lastRow < 0)
        return false;
    // Every edge is held within the image, so that a rectangle beyond it cannot keep left past the last
    // column.
    const LONG left = Clamp(std::min(rect.left, rect.right), 0, lastColumn);
    const LONG right = Clamp(std::max(rect.left, rect.right), 0, lastColumn);
    const LONG top = Clamp(std::min(rect.top, rect.bottom), 0, lastRow);
    const LONG bottom = Clamp(std::max(rect.top, rect.bottom), 0, lastRow);
    char text[4][16];
    std::snprintf(text[0], sizeof text[0], "%d", static_cast<int>(left));
    std::snprintf(text[1], sizeof text[1], "%d", static_cast<int>(right));
    std::snprintf(text[2], sizeof text[2], "%d", static_cast<int>(top));
    std::snprintf(text[3], sizeof text[3], "%d", static_cast<int>(bottom));
    RemoveShutterElementsExcept(*this, {kShutterShape, kLeftEdge, kRightEdge, kUpperEdge, kLowerEdge});
    if (!SetShutterText(*this, kShutterShape, "RECTANGULAR ") || !SetShutterText(*this, kLeftEdge, text[0]) ||
        !SetShutterText(*this, kRightEdge, text[1]) || !SetShutterText(*this, kUpperEdge, text[2]) ||
        !SetShutterText(*this, kLowerEdge, text[3]))
        return false;
    if (DatasetPixels* pixels = GetPixels())
        pixels->SetRectangularShutter(left, right, top, bottom);
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans AddRectangularShutterToDcmData");
    return false;
}

bool DcmData::AddCircularShutter(LONG radius, LONG x, LONG y) try {
    if (radius <= 0)
        return false;
    if (DatasetPixels* pixels = GetPixels())
        pixels->DropShutter(false);
    char centre[32], length[16];
    std::snprintf(centre, sizeof centre, "%d\\%d", static_cast<int>(y), static_cast<int>(x)); // row, column
    std::snprintf(length, sizeof length, "%d", static_cast<int>(radius));
    RemoveShutterElementsExcept(*this, {kShutterShape, kCircleCentre, kCircleRadius});
    if (!SetShutterText(*this, kShutterShape, "CIRCULAR") || !SetShutterText(*this, kCircleCentre, centre) ||
        !SetShutterText(*this, kCircleRadius, length))
        return false;
    if (DatasetPixels* pixels = GetPixels())
        pixels->SetCircularShutter(x, y, radius);
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans AddCircularShutter");
    return false;
}

bool DcmData::AddPolygonalShutter(int count, const ImagePoint* points) try {
    if (count < 3 || !points)
        return false;
    // The whole text first: a polygon refused leaves the dataset as it was.
    std::string vertices;
    std::vector<ShutterVertex> polygon;
    polygon.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char pair[32];
        std::snprintf(pair, sizeof pair, "%s%d\\%d", i ? "\\" : "", static_cast<int>(points[i].y),
                      static_cast<int>(points[i].x)); // row, column
        vertices += pair;
        if (vertices.size() > kLongestText)
            return false;
        polygon.push_back({points[i].x, points[i].y});
    }
    if (DatasetPixels* pixels = GetPixels())
        pixels->DropShutter(false);
    RemoveShutterElementsExcept(*this, {kShutterShape, kVertices});
    if (!SetShutterText(*this, kShutterShape, "POLYGONAL ") ||
        !SetShutterText(*this, kVertices, vertices.c_str()))
        return false;
    if (DatasetPixels* pixels = GetPixels())
        pixels->SetPolygonalShutter(std::move(polygon));
    return true;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans AddPolygonalShutter");
    return false;
}

bool DcmData::SaveValuesOfRectangularShutterInFile(const ImageRect& rect, const char* orientation) try {
    const char* function = "SaveValuesOfRectangularShutterInFile";
    // Mapped through this dataset, whose rows and columns are those of the view the shutter was drawn in.
    const DcmDataPixelHooks* geometry = Geometry(function);
    if (!geometry)
        return false;
    const ImageRect mapped = geometry->mapRectToOrientation(*this, rect, orientation);
    return SaveShutter(*this, function, orientation, [&](DcmData& data, int scale) {
        if (scale == 0)
            return data.AddRectangularShutterToDcmData(rect);
        return data.AddRectangularShutterToDcmData({Scaled(mapped.left, scale), Scaled(mapped.top, scale),
                                                    Scaled(mapped.right, scale),
                                                    Scaled(mapped.bottom, scale)});
    });
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans SaveValuesOfRectangularShutterInFile");
    return false;
}

bool DcmData::SaveValuesOfCircularShutterInFile(LONG radius, LONG x, LONG y, const char* orientation) try {
    const char* function = "SaveValuesOfCircularShutterInFile";
    const DcmDataPixelHooks* geometry = Geometry(function);
    if (!geometry)
        return false;
    const ImagePoint centre = geometry->mapPointToOrientation(*this, x, y, orientation);
    return SaveShutter(*this, function, orientation, [&](DcmData& data, int scale) {
        if (scale == 0)
            return data.AddCircularShutter(radius, x, y);
        return data.AddCircularShutter(Scaled(radius, scale), Scaled(centre.x, scale),
                                       Scaled(centre.y, scale));
    });
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans SaveValuesOfCircularShutterInFile");
    return false;
}

bool DcmData::SaveValuesOfPolygonalShutterInFile(int count, const ImagePoint* points,
                                                 const char* orientation) try {
    const char* function = "SaveValuesOfPolygonalShutterInFile";
    if (count < 3 || !points) {
        char line[200];
        std::snprintf(line, sizeof line, "%s 1", kAddShutterFailed);
        gLogFile.LOG_fn_Write(line);
        return false;
    }
    const DcmDataPixelHooks* geometry = Geometry(function);
    if (!geometry)
        return false;
    std::vector<ImagePoint> mapped(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        mapped[static_cast<std::size_t>(i)] =
            geometry->mapPointToOrientation(*this, points[i].x, points[i].y, orientation);
    return SaveShutter(*this, function, orientation, [&](DcmData& data, int scale) {
        if (scale == 0)
            return data.AddPolygonalShutter(count, points);
        std::vector<ImagePoint> scaled(mapped);
        for (ImagePoint& p : scaled)
            p = {Scaled(p.x, scale), Scaled(p.y, scale)};
        return data.AddPolygonalShutter(count, scaled.data());
    });
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans SaveValuesOfPolygonalShutterInFile");
    return false;
}

bool DcmData::DisableShutting() try {
    const char* function = "DisableShutting";
    auto remove = [](DcmData& data) {
        for (const DicomTag& tag : kShutterElements)
            data.DeleteElt(tag);
        if (DatasetPixels* pixels = data.GetPixels())
            pixels->DropShutter(true);
        return true;
    };
    remove(*this);
    std::vector<TargetFile> files;
    if (!TargetFiles(*this, files, function))
        return false;
    return RewriteFiles(*this, files, function, [&](DcmData& data, int) { return remove(data); });
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans DisableShutting");
    return false;
}

int DcmData::Calibrate(const char* path, double rowSpacing, double columnSpacing) try {
    const char* function = "Calibrate";
    DeleteAllElts();
    if (!path || !LoadFile(path, true, false)) {
        DeleteAllElts();
        return 0;
    }
    // A VL Photographic image keeps its spacing elsewhere: reporting the calibration as saved while the
    // file is left as it was would mislead the user.
    if (std::strstr(m_sopClassUID.GetText(), kVlPhotographicStorage)) {
        Log("VL Photographic image: no Pixel Spacing written in %s fct", function);
        return 0;
    }
    if (!std::isfinite(rowSpacing) || !std::isfinite(columnSpacing) || rowSpacing <= 0 ||
        columnSpacing <= 0) {
        Log("not a pixel spacing in %s fct", function);
        return 0;
    }
    char spacing[80];
    std::snprintf(spacing, sizeof spacing, "%.6f\\%.6f", rowSpacing, columnSpacing);
    if (std::strlen(spacing) > 64 || !SetDataOfTag(spacing, tags::kPixelSpacing, kTextLength))
        return 0;
    std::vector<std::unique_ptr<Buffer>> buffers;
    const std::unique_ptr<FileRewrite> made = m_shutterRewrite ? m_shutterRewrite() : nullptr;
    FileRewrite plain;
    FileRewrite& rewrite = made ? *made : plain;
    if (!Serialise(*this, buffers, function) ||
        !rewrite.Add(path, buffers.back()->GetData(), buffers.back()->GetLength()))
        return 0;
    return Commit(rewrite, function) ? 1 : 0;
} catch (...) {
    gLogFile.LOG_fn_Write("Exeption catcher dans Calibrate");
    return 0;
}
