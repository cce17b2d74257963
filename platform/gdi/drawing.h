#pragma once
// Lines and filled shapes. Coordinates are logical; every call goes through the DC's binary raster
// operation (SetROP2) except FillRect, FrameRect and FillRgn, which copy the brush as Windows does. Each
// pixel is touched once per call (a filled shape's brush stops where its outline begins), so drawing a
// shape twice with R2_XORPEN or R2_NOT restores what was there.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

// Moves the current position; the old one goes to previous when given.
PLATFORM_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// A line from the current position up to, but not including, (x, y), which becomes the current position.
PLATFORM_API BOOL LineTo(HDC hdc, int x, int y);
// Lines joining the points; the last point is not drawn; the current position is neither used nor moved.
// FALSE with ERROR_INVALID_PARAMETER for a null array or fewer than 2 points.
PLATFORM_API BOOL Polyline(HDC hdc, const POINT* points, int count);
// The closed polygon filled with the brush under the polygon fill mode and outlined with the pen.
PLATFORM_API BOOL Polygon(HDC hdc, const POINT* points, int count);
// The rectangle (corners put in order; right and bottom edges excluded) outlined with the pen and filled
// with the brush. With a null pen the filled area is one pixel narrower and shorter, as on Windows.
PLATFORM_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// The ellipse inside the rectangle, outlined and filled as Rectangle does. Its outline is always solid.
PLATFORM_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
// The part of the ellipse's outline inside the rectangle (as Ellipse) that runs counter-clockwise (as seen
// on the screen) from the radial through (xStart, yStart) to the radial through (xEnd, yEnd); the whole
// outline when both radials are the same. Drawn with the pen only; the current position is neither used
// nor moved.
PLATFORM_API BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                      int yEnd);
// The rectangle filled with the brush; nonzero on success, 0 for a bad DC or brush.
PLATFORM_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// A one-pixel border just inside the rectangle, drawn with the brush.
PLATFORM_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Inverts every pixel of the rectangle.
PLATFORM_API BOOL InvertRect(HDC hdc, const RECT* rect);
// The dotted focus rectangle: every other pixel of the rectangle's border inverted, so a second call with
// the same rectangle removes it.
PLATFORM_API BOOL DrawFocusRect(HDC hdc, const RECT* rect);
// The region (logical coordinates) filled with the brush, or with the selected brush (PaintRgn).
PLATFORM_API BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
PLATFORM_API BOOL PaintRgn(HDC hdc, HRGN region);
