#pragma once
// Drawing shared by the cardiac pictures and report pages: GDI+'s default cardinal curve, texts in points
// at a resolution, pictures stretched onto a page, the page saved as a PNG in a folder the user may write.
#include <string>
#include <utility>
#include <vector>

#include "cardiac/QcaReport.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/gdi_types.h"

class DcmData;
struct DicomTag;

inline constexpr int kReportDpi = 150;

// A cardinal spline through the points with tension 0.5, flattened into 16 lines a segment.
std::vector<std::pair<double, double>> CardinalCurve(const std::vector<std::pair<double, double>>& points);
// The same, each point rounded to a pixel, for a GDI polyline.
std::vector<POINT> ReportCardinalCurve(const std::vector<std::pair<double, double>>& points);
// The cardinal curve through the points stroked width pixels wide, as GDI+ strokes it without smoothing:
// every pixel whose centre lies within half the width of the curve takes the colour.
void ReportCurveStroke(HDC dc, const std::vector<std::pair<double, double>>& points, double width,
                       COLORREF colour);
// "Arial" of the size in points at dpi dots per inch.
HFONT ReportFont(int points, bool bold, int dpi = kReportDpi);
// The text (Windows-1252) with its top-left at (x, y); nothing for an empty text.
void ReportText(HDC dc, double x, double y, int points, bool bold, COLORREF colour, const std::string& text,
                int dpi = kReportDpi);
std::string ReportFormat(const char* format, double value);
// The element's text; empty without a dataset or the element.
std::string ReportTag(const DcmData* data, DicomTag tag);
// An unfilled rectangle (left, top, width, height) outlined with a pen of the style, width and colour.
void ReportFrame(HDC dc, int penStyle, int penWidth, COLORREF colour, int x, int y, int width, int height);
// The picture stretched into (x, y, width, height); nothing for an empty or inconsistent picture.
void ReportPicture(HDC dc, const QcaPicture& picture, int x, int y, int width, int height);
// Saves the page as `name` in `folder` (Windows form; null: the current folder), or in the temporary
// folder when that one cannot be written. True with the native path in *savedPath; false with the cause in
// winfile::LastOutputFailure, at once when something that is no file stands at the report's name.
bool SaveReportPage(const QcaPicture& page, const char* folder, const char* name, std::string* savedPath);
