#pragma once
// Device contexts. A memory DC (CreateCompatibleDC) draws into the bitmap selected into it and starts with
// a stock 1 x 1 monochrome bitmap; a window's DC draws into the window's retained surface. A DC starts with
// the black pen, the white brush, the system font, a white background drawn OPAQUE, black text, R2_COPYPEN,
// BLACKONWHITE stretching, ALTERNATE filling, MM_TEXT and no clip region. Logical coordinates are device
// pixels moved by the viewport origin. A DC may be used from any thread; one drawing call is atomic.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

// A memory DC compatible with the DC, or with the screen for nullptr. nullptr with ERROR_INVALID_HANDLE for
// a bad DC.
PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
// Deletes the DC and lets its selected objects go (objects deleted while selected are deleted now).
// FALSE with ERROR_INVALID_HANDLE for anything but a live DC.
PLATFORM_API BOOL DeleteDC(HDC hdc);

// Selects a pen, brush, font or bitmap and returns the one it replaces; nullptr on failure: a bad handle
// (ERROR_INVALID_HANDLE), a bitmap into a window DC or into a second DC, an object whose deletion is pending.
// A region is copied into the clip as SelectClipRgn does, and the region kind is returned (as a handle
// value), RGN_ERROR for a bad one.
PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// The selected object of a type (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP); nullptr otherwise.
PLATFORM_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);

#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
#define RASTERCAPS 38
#define TECHNOLOGY 2
#define DT_RASDISPLAY 1
#define RC_BITBLT 1
#define RC_BITMAP64 8
#define RC_DI_BITMAP 0x80
#define RC_DIBTODEV 0x200
#define RC_STRETCHBLT 0x800
#define RC_STRETCHDIB 0x2000

// Capabilities of the DC's device: a 32-bit true-colour screen of 96 pixels per logical inch (LOGPIXELSX and
// LOGPIXELSY), whatever bitmap is selected; a printer DC's are its page's (print.h). 0 for an unknown index or
// a bad DC.
PLATFORM_API int GetDeviceCaps(HDC hdc, int index);

#define TRANSPARENT 1
#define OPAQUE 2
// The previous value, or 0 for a bad DC or mode.
PLATFORM_API int SetBkMode(HDC hdc, int mode);
PLATFORM_API int GetBkMode(HDC hdc);
// The previous colour, or CLR_INVALID for a bad DC.
PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF GetBkColor(HDC hdc);
PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF GetTextColor(HDC hdc);

#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define GDI_ERROR 0xFFFFFFFFu
// The previous alignment, or GDI_ERROR for a bad DC.
PLATFORM_API UINT SetTextAlign(HDC hdc, UINT align);
PLATFORM_API UINT GetTextAlign(HDC hdc);

// Binary raster operations of pens and brushes: the result from pen P and destination D, bit by bit.
#define R2_BLACK 1        // 0
#define R2_NOTMERGEPEN 2  // ~(D | P)
#define R2_MASKNOTPEN 3   // D & ~P
#define R2_NOTCOPYPEN 4   // ~P
#define R2_MASKPENNOT 5   // P & ~D
#define R2_NOT 6          // ~D
#define R2_XORPEN 7       // D ^ P
#define R2_NOTMASKPEN 8   // ~(D & P)
#define R2_MASKPEN 9      // D & P
#define R2_NOTXORPEN 10   // ~(D ^ P)
#define R2_NOP 11         // D
#define R2_MERGENOTPEN 12 // D | ~P
#define R2_COPYPEN 13     // P
#define R2_MERGEPENNOT 14 // P | ~D
#define R2_MERGEPEN 15    // D | P
#define R2_WHITE 16       // 1
// The previous value, or 0 for a bad DC or mode.
PLATFORM_API int SetROP2(HDC hdc, int rop2);
PLATFORM_API int GetROP2(HDC hdc);

#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
// The previous value, or 0 for a bad DC or mode.
PLATFORM_API int SetStretchBltMode(HDC hdc, int mode);
PLATFORM_API int GetStretchBltMode(HDC hdc);
// ALTERNATE or WINDING (regions.h); the previous value, or 0 for a bad DC or mode.
PLATFORM_API int SetPolyFillMode(HDC hdc, int mode);
PLATFORM_API int GetPolyFillMode(HDC hdc);

#define MM_TEXT 1
// Only MM_TEXT is provided: any other mode fails (0) and leaves the DC in MM_TEXT.
PLATFORM_API int SetMapMode(HDC hdc, int mode);
PLATFORM_API int GetMapMode(HDC hdc);
PLATFORM_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
PLATFORM_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin);
PLATFORM_API BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous);
// The origin of hatched brushes, in device pixels.
PLATFORM_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous);

// The colour of a pixel; CLR_INVALID outside the surface or the clip.
PLATFORM_API COLORREF GetPixel(HDC hdc, int x, int y);
// The colour really set (the nearest the bitmap holds); CLR_INVALID outside the surface or the clip.
PLATFORM_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// The clip: a copy of the region in device pixels, or none for nullptr. The kind of the new clip (the
// region as cut to the surface), or RGN_ERROR.
PLATFORM_API int SelectClipRgn(HDC hdc, HRGN region);
// Combines the clip with the region (RGN_COPY with nullptr removes the clip). No clip counts as the whole
// surface.
PLATFORM_API int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
// The clip becomes its part inside, or outside, the logical rectangle.
PLATFORM_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
PLATFORM_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// The logical bounding box of what may be drawn (clip and surface) and its kind.
PLATFORM_API int GetClipBox(HDC hdc, LPRECT rect);
// Copies the clip into the region: 1, or 0 when there is none (the region unchanged); -1 on failure.
PLATFORM_API int GetClipRgn(HDC hdc, HRGN region);
// Whether the logical point may be drawn.
PLATFORM_API BOOL PtVisible(HDC hdc, int x, int y);

// True-colour devices have no palette to realise: 0 entries, for any live DC; GDI_ERROR otherwise.
PLATFORM_API UINT RealizePalette(HDC hdc);
