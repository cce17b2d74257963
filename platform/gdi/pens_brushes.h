#pragma once
// Pens, brushes and the stock objects. A cosmetic (width 0 or 1) styled pen draws its dashes with the DC's
// background colour in the gaps when the background mode is OPAQUE; a pen wider than 1 is always solid,
// with round ends and joins. PS_INSIDEFRAME keeps a wide pen inside the bounding box of Rectangle and
// Ellipse. A hatched brush repeats an 8 x 8 pattern from the DC's origin, with the background colour behind
// the hatch when the background mode is OPAQUE. A pattern brush tiles a copy of its bitmap from the brush
// origin; a monochrome bitmap's 0 bits take the DC's text colour and its 1 bits the background colour.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

#define PS_SOLID 0
#define PS_DASH 1       // 18 on, 6 off
#define PS_DOT 2        // 3 on, 3 off
#define PS_DASHDOT 3    // 9 on, 6 off, 3 on, 6 off
#define PS_DASHDOTDOT 4 // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_STYLE_MASK 0x0000000F

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth; // x is the width; y is unused
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3 // lbHatch holds the HBITMAP the brush was made from

#define HS_HORIZONTAL 0 // -----
#define HS_VERTICAL 1   // |||||
#define HS_FDIAGONAL 2  // \\\\\ (top left to bottom right)
#define HS_BDIAGONAL 3  // ///// (bottom left to top right)
#define HS_CROSS 4      // +++++
#define HS_DIAGCROSS 5  // xxxxx

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

// A pen; a negative width counts as its magnitude. nullptr with ERROR_INVALID_PARAMETER for an unknown
// style. PS_NULL makes an invisible pen.
PLATFORM_API HPEN CreatePen(int style, int width, COLORREF color);
PLATFORM_API HPEN CreatePenIndirect(const LOGPEN* logPen);
PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// nullptr with ERROR_INVALID_PARAMETER for an unknown hatch.
PLATFORM_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// A brush tiling a copy of the bitmap (which stays the caller's, and may be deleted); nullptr with
// ERROR_INVALID_PARAMETER for a handle that is not a live bitmap.
PLATFORM_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
// BS_SOLID, BS_NULL, BS_HATCHED or BS_PATTERN; nullptr with ERROR_INVALID_PARAMETER for anything else.
PLATFORM_API HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush);

// Stock objects, as GetStockObject takes them.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1 // RGB(192, 192, 192)
#define GRAY_BRUSH 2   // RGB(128, 128, 128)
#define DKGRAY_BRUSH 3 // RGB(64, 64, 64)
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// The process's stock object of that index: the same handle every time, never deleted. nullptr with
// ERROR_INVALID_PARAMETER for another index (palettes and the DC pen and brush are not provided).
PLATFORM_API HGDIOBJ GetStockObject(int index);
