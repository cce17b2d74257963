/*
 * Draws the pieces of a report page onto a GDI device context and writes a finished page to disk
 * as a PNG. Curves are first sampled into a dense run of points, which is then either rounded to
 * whole pixels for the caller or stroked pixel by pixel. Text is sized from points and the page's
 * dpi, while frames and pictures take their places in pixels. The drawing helpers keep nothing of
 * their own between calls, though text colour and stretch mode stay set on the context. Saving
 * tries the wanted folder, then the temporary one, and hands each usable path to the PNG encoder.
 */
#include "cardiac/ReportDrawing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>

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
#include "platform/win32/output_file.h"
#include "platform/win32/paths.h"

// GDI+'s default curve: Bezier segments whose inner control points are P[i] +- (P[i+1] - P[i-1]) / 6.
std::vector<std::pair<double, double>> CardinalCurve(const std::vector<std::pair<double, double>>& p) {
    std::vector<std::pair<double, double>> out;
    const std::size_t n = p.size();
    if (n == 0)
        return out;
    // Past either end the end point itself is repeated, so the first and last segments need no
    // case of their own. With x at 0, 6 and 12, the first segment's inner controls lie at 0 + 0.5
    // * 6 / 3 = 1 and 6 - 0.5 * 12 / 3 = 4.
    auto at = [&](std::ptrdiff_t i) {
        return p[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))];
    };
    out.push_back(p[0]);
    constexpr double tension = 0.5;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto a = at(i), b = at(i + 1), before = at(static_cast<std::ptrdiff_t>(i) - 1),
                   after = at(i + 2);
        const double c1x = a.first + tension * (b.first - before.first) / 3;
        const double c1y = a.second + tension * (b.second - before.second) / 3;
        const double c2x = b.first - tension * (after.first - a.first) / 3;
        const double c2y = b.second - tension * (after.second - a.second) / 3;
        // Starts at 1 because t = 0 is the point already stored by the segment before. Three
        // points thus give 1 + 2 * 16 = 33, and the curve passes through each given point.
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            out.emplace_back(
                u * u * u * a.first + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * b.first,
                u * u * u * a.second + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * b.second);
        }
    }
    return out;
}

std::vector<POINT> ReportCardinalCurve(const std::vector<std::pair<double, double>>& p) {
    std::vector<POINT> out;
    for (const auto& [x, y] : CardinalCurve(p))
        out.push_back({static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))});
    return out;
}

// Paints each pixel whose centre lies within half the width of the sampled curve: a level line at
// y = 10, 3 wide, takes rows 9 to 11. A single point has no segment and draws nothing, while two
// equal points draw a disc.
void ReportCurveStroke(HDC dc, const std::vector<std::pair<double, double>>& points, double width,
                       COLORREF colour) {
    const std::vector<std::pair<double, double>> curve = CardinalCurve(points);
    const double half = width / 2;
    // Neighbouring segments overlap where they meet; the set keeps one entry for each pixel, so it
    // is painted once.
    std::set<std::pair<int, int>> covered;
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        const auto [ax, ay] = curve[i];
        const auto [bx, by] = curve[i + 1];
        const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
        for (int y = static_cast<int>(std::floor(std::min(ay, by) - half));
             y <= static_cast<int>(std::ceil(std::max(ay, by) + half)); ++y)
            for (int x = static_cast<int>(std::floor(std::min(ax, bx) - half));
                 x <= static_cast<int>(std::ceil(std::max(ax, bx) + half)); ++x) {
                // The pixel centre's distance to the segment.
                const double t =
                    length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
                // With t held between 0 and 1, the distance beyond a segment's end is taken to the
                // end point, which rounds the stroke's ends and closes the joints at bends.
                const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
                if (ex * ex + ey * ey <= half * half)
                    covered.emplace(x, y);
            }
    }
    for (const auto& [x, y] : covered)
        SetPixel(dc, x, y, colour);
}

// The negative height asks GDI for the height of the characters, not of the line cell: 12 points
// at 300 dpi give -50. The font returned is a new handle that has to be released after use.
HFONT ReportFont(int points, bool bold, int dpi) {
    // "Arial" is mapped to its metric-compatible family.
    const int height = -static_cast<int>(std::lround(points * dpi / 72.0));
    return CreateFont(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void ReportText(HDC dc, double x, double y, int points, bool bold, COLORREF colour, const std::string& text,
                int dpi) {
    if (text.empty())
        return;
    QcaSelected font(dc, ReportFont(points, bold, dpi));
    SetTextColor(dc, colour);
    TextOut(dc, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), text.c_str(),
            static_cast<int>(text.size()));
}

// The format must take exactly one double. A result longer than 63 characters is cut, not overrun.
std::string ReportFormat(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ReportTag(const DcmData* data, DicomTag tag) {
    return data ? std::string(static_cast<const char*>(CDicomObject::TagText(data, tag))) : std::string();
}

// Rectangle leaves out its right and bottom edges, so with a one-pixel pen x = 10 and width = 100
// outline columns 10 to 109. The null brush leaves what lies inside the frame untouched.
void ReportFrame(HDC dc, int penStyle, int penWidth, COLORREF colour, int x, int y, int width, int height) {
    QcaSelected pen(dc, CreatePen(penStyle, penWidth, colour));
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, x, y, x + width, y + height);
    SelectObject(dc, brush);
}

// StretchDIBits reads width * height pixels through a bare pointer, so a picture whose buffer has
// another size is not drawn.
void ReportPicture(HDC dc, const QcaPicture& picture, int x, int y, int width, int height) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    // A negative height marks the rows as stored from the top down; a positive one would turn the
    // picture upside down.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, x, y, width, height, 0, 0, picture.width, picture.height, picture.pixels.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

namespace {

// A folder the user may write: its write bits are checked as well as access(), which grants everything to
// the superuser.
bool Writable(const std::string& folder) {
    // One write bit for anyone passes the mode test, then access() asks for this user. A folder of
    // mode 0555 is refused even to the superuser.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(folder.c_str(), W_OK) == 0;
}

bool SavePng(const QcaPicture& page, const std::string& nativePath) {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    // GDI+ works on this buffer without copying it, so it must outlive the bitmap, which is
    // disposed of before the function returns.
    QcaPicture copy = page;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromScan0(page.width, page.height, page.width * 4, PixelFormat32bppRGB,
                                  reinterpret_cast<BYTE*>(copy.pixels.data()), &bitmap) != Ok)
        return false;
    UINT count = 0, size = 0;
    bool saved = false;
    if (GdipBitmapSetResolution(bitmap, kReportDpi, kReportDpi) == Ok &&
        GdipGetImageEncodersSize(&count, &size) == Ok) {
        // Sized in bytes as GDI+ asks, not as count entries: the strings the entries point to,
        // MimeType among them, lie in the same buffer.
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

// The name must not be null, whereas a null folder means the current one. On failure savedPath is
// left as it was.
bool SaveReportPage(const QcaPicture& page, const char* folder, const char* name, std::string* savedPath) {
    // The current folder is often the disc itself: then the temporary folder takes the report. The page goes
    // through the outputs' one road (the PNG encoder writes it so): written aside and put in place whole,
    // the earlier report kept on any failure, a link to a file written through.
    const std::string first = winpath::Resolve(folder ? folder : ".");
    for (const std::string& place : {first, winpath::TempFolderNative()}) {
        const std::string path = place + "/" + name;
        if (!Writable(place)) {
            winfile::SetLastOutputFailure({winfile::OutputFault::ReadOnly, EACCES, path});
            continue;
        }
        // What is no file at the report's name is refused at once, unopened, and said: a report written
        // elsewhere would be one the person does not find.
        if (winfile::IsNoFileOutput(path)) {
            winfile::SetLastOutputFailure({winfile::OutputFault::NotAFile, 0, path});
            gLogFile.LOG_fn_Write(
                ("SaveReportPage: " + path + " n'est pas un fichier, rien n'y est ecrit").c_str());
            return false;
        }
        if (!SavePng(page, path)) {
            gLogFile.LOG_fn_Write(
                ("SaveReportPage: le rapport " + path + " n'a pu etre ecrit, le fichier precedent est conserve")
                    .c_str());
            // A failed write in the first folder still leaves the temporary one to try; false is
            // returned once both have failed.
            continue;
        }
        // Tells the caller where the report really went, which may be the temporary folder.
        if (savedPath)
            *savedPath = path;
        return true;
    }
    return false;
}
