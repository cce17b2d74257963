#pragma once
// Drawing a DIB into a DC for the other drawing calls of the platform (DrawDib).
#include "platform/gdi/bitmaps.h"

namespace wingdi {

// Stretches the source rectangle of a DIB (counted from the picture's top-left corner, whatever the row
// order) into the destination rectangle (logical) with nearest-pixel sampling and SRCCOPY. False with the
// last error set for a bad DC or header.
bool DrawDibPixels(HDC hdc, int x, int y, int width, int height, const BITMAPINFO* info, const void* bits,
                   int xSrc, int ySrc, int srcWidth, int srcHeight);

} // namespace wingdi
