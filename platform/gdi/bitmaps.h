#pragma once
// Bitmaps: device-dependent bitmaps (compatible with a DC, or monochrome) and device-independent bitmaps
// with their Windows layouts. A DIB is bottom-up (first row in memory is the bottom row of the picture)
// unless its height is negative; each row is padded to a multiple of 4 bytes.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize; // 40, or a larger header whose extra fields are ignored
    LONG biWidth;
    LONG biHeight;       // < 0: top-down
    WORD biPlanes;       // 1
    WORD biBitCount;     // 1, 4, 8, 16, 24 or 32
    DWORD biCompression; // BI_RGB, or BI_BITFIELDS for 16 and 32 bits
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed; // colour table entries; 0: all of them for 8 bits or less
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

// The header followed by the colour table (or, for BI_BITFIELDS with a 40-byte header, the red, green and
// blue masks). The table runs past bmiColors[1]: callers allocate room for all its entries.
typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType; // 0
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes; // a DDB's rows are padded to 2 bytes, a DIB section's to 4
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits; // a DIB section's pixels; null for a DDB
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION, *PDIBSECTION;

static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(RGBQUAD) == 4 && sizeof(BITMAPINFO) == 44);

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// A bitmap in the format of the DC's device, cleared to black. A memory DC that still holds its default
// 1 x 1 monochrome bitmap makes monochrome bitmaps, as on Windows. A zero width or height gives the stock
// 1 x 1 monochrome bitmap. nullptr for a bad DC (ERROR_INVALID_HANDLE), a negative size
// (ERROR_INVALID_PARAMETER) or a bitmap beyond 2 GB (ERROR_NOT_ENOUGH_MEMORY).
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// A device-dependent bitmap of 1 bit (monochrome) or 32 bits per pixel, from rows padded to 2 bytes
// (bits may be null: black). Other depths give ERROR_INVALID_PARAMETER.
PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// A DIB whose pixels the caller reads and writes directly through *bits (zero-filled, valid until the
// bitmap is deleted). Only DIB_RGB_COLORS and no section handle are supported. nullptr with *bits null for
// a bad header (ERROR_INVALID_PARAMETER) or no memory (ERROR_NOT_ENOUGH_MEMORY). The DC is not needed.
PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                      HANDLE section, DWORD offset);
// Copies rows [start, start + lines) of the bitmap, counted from the bottom for a bottom-up request, into
// bits in the format the header asks for: 1, 16, 24 or 32 bits, or 4 and 8 bits for a bitmap that has a
// colour table of that size (a DIB section); the table is written after the header. Returns the number of
// rows copied. With bits null it fills the header instead (biBitCount 0: the bitmap's own format, else
// biSizeImage for the format asked). 0 on failure: a bad handle (ERROR_INVALID_HANDLE) or header
// (ERROR_INVALID_PARAMETER).
PLATFORM_API int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                           UINT usage);
// Copies rows [start, start + lines) of a DIB into the bitmap; the number of rows copied, 0 on failure.
PLATFORM_API int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                           const BITMAPINFO* info, UINT usage);
// Drawing is never deferred here, so there is nothing to wait for: TRUE.
PLATFORM_API BOOL GdiFlush();
