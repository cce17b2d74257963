#pragma once
// Block transfers between DCs and from DIBs. A raster operation combines pattern (the DC's brush, hatches
// with the background colour behind them), source and destination bit by bit (SRCCOPY, SRCINVERT...).
// Stretching follows the DC's stretch mode: COLORONCOLOR takes the nearest source pixel, HALFTONE averages
// the source area, BLACKONWHITE and WHITEONBLACK AND or OR the source pixels a shrunk destination pixel
// covers (nearest when enlarging). Source and destination extents of opposite signs mirror the picture.
// Destination pixels whose source lies outside the source picture are left alone. Between a colour DC and
// a monochrome bitmap, colours map as on Windows: to a monochrome bitmap, the source DC's background colour
// becomes white and every other colour black; from one, black becomes the destination DC's text colour and
// white its background colour.
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// The rectangle (x, y, width, height; negative extents run left or up) combined with the brush; a raster
// operation that needs a source gives FALSE with ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Copies width x height pixels from (xSrc, ySrc) of the source DC; the source may be null when the raster
// operation does not use it. A DC may be its own source: overlapping areas copy as if read first.
PLATFORM_API BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                         DWORD rop);
PLATFORM_API BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                             int srcWidth, int srcHeight, DWORD rop);
// Stretches part of a DIB into the DC. As on Windows, ySrc of a bottom-up DIB counts rows from the bottom
// of the picture (of a top-down DIB, from the top); the picture itself is drawn the right way up either
// way. The number of source rows drawn, 0 on failure (ERROR_INVALID_PARAMETER for a bad header or
// ERROR_INVALID_HANDLE for a bad DC).
PLATFORM_API int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                               int ySrc, int srcWidth, int srcHeight, const void* bits,
                               const BITMAPINFO* info, UINT usage, DWORD rop);
// Copies part of a DIB without stretching. bits hold only scan lines [startScan, startScan + lines), scan
// lines counting from the bottom of a bottom-up DIB; ySrc counts the same way. The number of scan lines
// given, 0 on failure.
PLATFORM_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc,
                                   int ySrc, UINT startScan, UINT lines, const void* bits,
                                   const BITMAPINFO* info, UINT usage);
