#pragma once
// Regions: sets of pixels made from rectangles, ellipses and polygons, combined and tested. A pixel (x, y)
// stands for the unit square whose top-left corner is (x, y): a rectangle region holds left <= x < right,
// top <= y < bottom; an elliptic or polygon region holds the pixels whose centre (x + 0.5, y + 0.5) lies
// inside the shape, a centre exactly on a left or top edge of a polygon counting as inside and one exactly
// on a right or bottom edge as outside. Coordinates are kept within +-2^27; elliptic and polygon regions
// are cut to +-2^15.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

// Region kinds, as the region and clip calls return them (RGN_ERROR: the call failed).
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// CombineRgn and ExtSelectClipRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Polygon fill modes: ALTERNATE fills between odd and even crossings, WINDING wherever the winding number is
// not zero.
#define ALTERNATE 1
#define WINDING 2

// The rectangle, with its corners put in order. nullptr with ERROR_INVALID_PARAMETER for coordinates
// beyond the range.
PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
PLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
// The ellipse inside the rectangle (right and bottom edges excluded), as Ellipse fills it.
PLATFORM_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
PLATFORM_API HRGN CreateEllipticRgnIndirect(const RECT* rect);
// The closed polygon (its last point joins its first). nullptr with ERROR_INVALID_PARAMETER for a null
// array, fewer than 2 points, a fill mode other than ALTERNATE or WINDING, or coordinates beyond the range.
PLATFORM_API HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dest = src1 op src2 (src2 unused for RGN_COPY); dest may be one of the sources. The kind of the result,
// or RGN_ERROR for a bad handle or mode.
PLATFORM_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
PLATFORM_API BOOL PtInRegion(HRGN region, int x, int y);
// Whether any pixel of the rectangle belongs to the region.
PLATFORM_API BOOL RectInRegion(HRGN region, const RECT* rect);
// The bounding rectangle ((0, 0, 0, 0) when empty) and the region's kind; RGN_ERROR for a bad handle.
PLATFORM_API int GetRgnBox(HRGN region, LPRECT rect);
// Moves the region; its kind, or RGN_ERROR (unchanged) when it would leave the range.
PLATFORM_API int OffsetRgn(HRGN region, int dx, int dy);
PLATFORM_API BOOL EqualRgn(HRGN a, HRGN b);
// Makes the region the rectangle.
PLATFORM_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
