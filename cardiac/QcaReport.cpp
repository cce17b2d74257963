#include "cardiac/QcaReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaCanvas.h"
#include "dicomlib/CDicomObject.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/Tags.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdiplus.h"
#include "platform/gdi/text.h"
#include "platform/win32/codepage.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/paths.h"

namespace {

constexpr COLORREF kGrey = RGB(150, 150, 150);
constexpr COLORREF kOrange = RGB(237, 134, 13);
constexpr int kDpi = 150;

// A cardinal spline through the points with tension 0.5 (GDI+'s default curve), as Bezier segments whose
// inner control points are P[i] +- (P[i+1] - P[i-1]) / 6, flattened into 16 lines each.
std::vector<POINT> CardinalCurve(const std::vector<std::pair<double, double>>& p) {
    std::vector<POINT> out;
    const std::size_t n = p.size();
    if (n == 0)
        return out;
    auto at = [&](std::ptrdiff_t i) {
        return p[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))];
    };
    out.push_back({static_cast<LONG>(std::lround(p[0].first)), static_cast<LONG>(std::lround(p[0].second))});
    constexpr double tension = 0.5;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto a = at(i), b = at(i + 1), before = at(static_cast<std::ptrdiff_t>(i) - 1),
                   after = at(i + 2);
        const double c1x = a.first + tension * (b.first - before.first) / 3;
        const double c1y = a.second + tension * (b.second - before.second) / 3;
        const double c2x = b.first - tension * (after.first - a.first) / 3;
        const double c2y = b.second - tension * (after.second - a.second) / 3;
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            const double x =
                u * u * u * a.first + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * b.first;
            const double y =
                u * u * u * a.second + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * b.second;
            out.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
        }
    }
    return out;
}

HFONT Font(int points, bool bold) {
    // Points at the page's 150 dots per inch; "Arial" is mapped to its metric-compatible family.
    const int height = -static_cast<int>(std::lround(points * kDpi / 72.0));
    return CreateFont(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void Text(HDC dc, double x, double y, int points, bool bold, COLORREF colour, const std::string& text) {
    if (text.empty())
        return;
    QcaSelected font(dc, Font(points, bold));
    SetTextColor(dc, colour);
    TextOut(dc, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), text.c_str(),
            static_cast<int>(text.size()));
}

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Tag(const DcmData* data, DicomTag tag) {
    return data ? std::string(static_cast<const char*>(CDicomObject::TagText(data, tag))) : std::string();
}

// A fixed banner for the page's right edge: orange with a grey rule, 76 x 1100.
void Banner(HDC dc, int x, int y, int width, int height) {
    HBRUSH orange = CreateSolidBrush(kOrange);
    const RECT band{x, y, x + width, y + height};
    FillRect(dc, &band, orange);
    DeleteObject(orange);
    QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kGrey));
    QcaLine(dc, x + width / 2, y, x + width / 2, y + height);
}

void Picture(HDC dc, const QcaPicture& picture, int x, int y, int width, int height) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, x, y, width, height, 0, 0, picture.width, picture.height, picture.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

std::string QcaReportDate(const char* studyDate) {
    if (!studyDate || std::strlen(studyDate) < 8)
        return std::string();
    const std::string d(studyDate, 8);
    return d.substr(6, 2) + "/" + d.substr(4, 2) + "/" + d.substr(0, 4);
}

int CQcaAnalysis::DrawShema(int& width, int& height) {
    const QcaFigures figures = ComputeResults();
    if (m_nodes.empty())
        return 0;
    const AnalysisNode& first = m_nodes.front();
    const double length = Distance(first.centre, m_nodes.back().centre), largest = figures.largest;
    // A run whose ends coincide, or whose nodes have no width, has no profile to scale.
    if (!(length > 0) || !(largest > 0) || width <= 0 || height <= 0)
        return 0;
    double s = width / length;
    if (s < height / largest)
        height = static_cast<int>(std::floor(largest * s));
    else
        width = static_cast<int>(std::floor(height / largest * length));
    height = static_cast<int>(std::floor(height * 0.75));
    if (width <= 0 || height <= 0)
        return 0;
    s = width / length;
    QcaCanvas canvas(width + 2, height + 2, kQcaWhite);
    if (!canvas.Ok())
        return 0;
    HDC dc = canvas.Dc();
    auto along = [&](int i) {
        return s * Distance(first.centre, m_nodes[static_cast<std::size_t>(i)].centre);
    };
    auto depth = [&](float diameter) { return 0.75 * s * (largest - diameter); };
    std::vector<std::pair<double, double>> profile;
    for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
        profile.emplace_back(along(i), depth(m_nodes[static_cast<std::size_t>(i)].diameter));
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kQcaBlack));
        const std::vector<POINT> curve = CardinalCurve(profile);
        Polyline(dc, curve.data(), static_cast<int>(curve.size()));
    }
    auto level = [&](float diameter) {
        return static_cast<int>(std::floor(0.75 * std::floor(s * (largest - diameter))));
    };
    if (figures.minimum >= 0) {
        QcaSelected pen(dc, CreatePen(PS_INSIDEFRAME, 4, kQcaBlack));
        const int x = static_cast<int>(std::floor(along(figures.minimum)));
        QcaLine(dc, x + 2, level(m_nodes[static_cast<std::size_t>(figures.minimum)].diameter) + 2, x + 2,
                height + 2);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_INSIDEFRAME, 2, kQcaBlack));
        const int y = level(figures.reference) + 2;
        QcaLine(dc, 2, y, width + 2, y);
    }
    for (int node : {figures.start, figures.end}) {
        if (node < 0)
            continue;
        QcaSelected pen(dc, CreatePen(PS_DOT, 1, kQcaBlack));
        const auto& p = profile[static_cast<std::size_t>(node)];
        const int x = static_cast<int>(std::lround(p.first)) + 2;
        QcaLine(dc, x, static_cast<int>(std::lround(p.second)) + 2, x, height + 2);
    }
    m_schema.width = width + 2;
    m_schema.height = height + 2;
    m_schema.grey.resize(static_cast<std::size_t>(m_schema.width) * m_schema.height);
    const uint32_t* bits = canvas.Bits();
    for (std::size_t i = 0; i < m_schema.grey.size(); ++i) {
        const uint32_t p = bits[i];
        m_schema.grey[i] =
            static_cast<BYTE>(((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114) / 1000);
    }
    return 1;
}

bool DrawQcaReportPage(CQcaAnalysis& analysis, const QcaPicture* snapshot, QcaPicture& page) {
    int schemaWidth = 1430, schemaHeight = 380;
    const bool schema = analysis.DrawShema(schemaWidth, schemaHeight) == 1;
    const QcaResult& result = analysis.GetResult();
    QcaCanvas canvas(kQcaReportWidth, kQcaReportHeight, kQcaWhite);
    if (!canvas.Ok())
        return false;
    HDC dc = canvas.Dc();
    Banner(dc, 1154, 1042, 38, 550);
    {
        QcaSelected pen(dc, CreatePen(PS_INSIDEFRAME, 2, kQcaBlack));
        const HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 53, 53, 53 + 744, 53 + 297);
        SelectObject(dc, brush);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 4, kOrange));
        QcaLine(dc, 0, 421, 1239, 421);
        QcaLine(dc, 0, 755, 1239, 755);
        QcaLine(dc, 798, 421, 798, 755);
    }
    {
        QcaSelected pen(dc, CreatePen(PS_SOLID, 2, kGrey));
        QcaLine(dc, 53, 500, 53, 706);
        QcaLine(dc, 53, 706, 783, 706);
    }
    if (schema) {
        const QcaSchema& s = analysis.GetSchema();
        QcaPicture grey{s.width, s.height, {}};
        grey.pixels.reserve(s.grey.size());
        for (BYTE g : s.grey)
            grey.pixels.push_back(uint32_t{g} << 16 | uint32_t{g} << 8 | g);
        Picture(dc, grey, 54, 515, 715, 190);
    }
    if (snapshot)
        Picture(dc, *snapshot, 54, 839, 744, 744);

    const char* labels[] = {"Nom Patient:",   "Cathéter:"_cp1252, "Médecin:"_cp1252, "Id d'examen:",
                            "Date d'examen:", "Image n°:"_cp1252, "Frame:"};
    for (int i = 0; i < 7; ++i)
        Text(dc, 124, 72.5 + 37.5 * i, 11, false, kGrey, labels[i]);
    const DcmData* data = analysis.GetData();
    const std::string date = Tag(data, tags::kStudyDate);
    const std::string values[] = {Tag(data, tags::kPatientName),
                                  Format("V1:%.0f French", result.catheterFrench),
                                  Tag(data, tags::kPerformingPhysicianName),
                                  Tag(data, tags::kStudyID),
                                  QcaReportDate(date.c_str()),
                                  Tag(data, tags::kInstanceNumber),
                                  Format("%.0f", analysis.GetFrame())};
    for (int i = 0; i < 7; ++i)
        Text(dc, 324, 72.5 + 37.5 * i, 11, true, kQcaBlack, values[i]);
    Text(dc, 891, 51, 16, true, kOrange, Tag(data, tags::kInstitutionName));
    Text(dc, 891, 98.5, 10, false, kQcaBlack, "Analyse du vaisseau");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char today[40];
    std::snprintf(today, sizeof today, "Le %d/%d/%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    Text(dc, 891, 134.5, 10, false, kQcaBlack, today);
    Text(dc, 53.5, 1598, 6, false, kGrey, "Image non mise à l'echelle"_cp1252);
    Text(dc, 582, 452, 8, false, kGrey, "CF:");
    Text(dc, 582, 472, 8, false, kGrey, "Unit:");
    Text(dc, 632, 452, 8, false, kQcaBlack, Format("%.2f mm/pix", result.calibration));
    Text(dc, 632, 472, 8, false, kQcaBlack, "mm");
    const char* names[] = {"Diamètre minimal:"_cp1252, "Diamètre de référence:"_cp1252,
                           "Réduction du diamètre:"_cp1252, "Longueur de la sténose:"_cp1252};
    const double reduction = QcaDiameterReduction(result);
    const std::string figures[] = {Format("%.2f mm +/- 20%%", result.minimum),
                                   Format("%.2f mm +/- 20%%", result.reference), Format("%.2f%%", reduction),
                                   Format("%.2f mm +/- 20%%", result.length)};
    for (int i = 0; i < 4; ++i) {
        Text(dc, 827.5, 536.5 + 50 * i, 8, false, kGrey, names[i]);
        Text(dc, 1036.5, 536.5 + 50 * i, 8, false, kQcaBlack, figures[i]);
    }
    canvas.CopyTo(page);
    return true;
}

namespace {

// A folder the user may write: its write bits are checked as well as access(), which grants everything to
// the superuser.
bool Writable(const std::string& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(folder.c_str(), W_OK) == 0;
}

bool SavePng(const QcaPicture& page, const std::string& nativePath) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    QcaPicture copy = page;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(page.width, page.height, page.width * 4, PixelFormat32bppRGB,
                                  reinterpret_cast<BYTE*>(copy.pixels.data()), &bitmap) != Ok)
        return false;
    UINT count = 0, size = 0;
    bool saved = false;
    if (GdipBitmapSetResolution(bitmap, kDpi, kDpi) == Ok && GdipGetImageEncodersSize(&count, &size) == Ok) {
        std::vector<BYTE> buffer(size);
        auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
        if (size > 0 && GdipGetImageEncoders(count, size, codecs) == Ok)
            for (UINT i = 0; i < count && !saved; ++i)
                if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
                    const std::wstring file = Utf8ToWide(nativePath);
                    saved = GdipSaveImageToFile(bitmap, file.c_str(), &codecs[i].Clsid, nullptr) == Ok;
                }
    }
    GdipDisposeImage(bitmap);
    return saved;
}

} // namespace

double QcaDiameterReduction(const QcaResult& result) {
    // The narrowing's share of the reference: a half-width vessel is 50 %, a third-width one 66.67 %.
    return result.reference > 0 ? 100.0 - result.minimum * 100.0 / result.reference : 0;
}

int GenererRapportQCA(CQcaAnalysis& analysis, const QcaPicture* snapshot, const char* folder,
                      std::string* savedPath) {
    QcaPicture page;
    if (!DrawQcaReportPage(analysis, snapshot, page)) {
        gLogFile.LOG_fn_Write("GenererRapportQCA: la page du rapport n'a pu être dessinée"_cp1252);
        return 0;
    }
    // The current folder is often the disc itself: then the temporary folder takes the report.
    const std::string first = winpath::Resolve(folder ? folder : ".");
    for (const std::string& place : {first, winpath::TempFolderNative()}) {
        const std::string path = place + "/" + kQcaReportName;
        if (!Writable(place) || !SavePng(page, path))
            continue;
        if (savedPath)
            *savedPath = path;
        return 1;
    }
    gLogFile.LOG_fn_Write("GenererRapportQCA: impossible d'enregistrer le rapport");
    return 0;
}
