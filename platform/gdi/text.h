#pragma once
// Text with the DC's font, colours and alignment. Texts are Windows-1252. A text cell is as high as the
// font's ascent plus descent and as wide as the text's advance; with the background mode OPAQUE (the
// default) the cell is first filled with the background colour. Text ignores the binary raster operation.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a variable-pitch font, as on Windows.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Draws count characters at the reference point given by the text alignment (TA_LEFT, TA_RIGHT or
// TA_CENTER; TA_TOP, TA_BOTTOM or TA_BASELINE); with TA_UPDATECP at the current position, which then moves
// past the text. FALSE for a bad DC, a negative count or a null text with a positive count.
PLATFORM_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
inline BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    return TextOutA(hdc, x, y, text, count);
}

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
// TextOutA with a rectangle: ETO_OPAQUE fills it with the background colour, ETO_CLIPPED keeps the text
// inside it. dx, when given, holds the distance from each character to the next.
PLATFORM_API BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                              const INT* dx);
inline BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                       const INT* dx) {
    return ExtTextOutA(hdc, x, y, options, rect, text, count, dx);
}

// The width (advance) and height (ascent + descent) of the text.
PLATFORM_API BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size);
inline BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(hdc, text, count, size);
}
PLATFORM_API BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics);
inline BOOL GetTextMetrics(HDC hdc, LPTEXTMETRICA metrics) {
    return GetTextMetricsA(hdc, metrics);
}

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000

// Formats text in the rectangle: lines split at CR, LF or CR LF (one line with DT_SINGLELINE), wrapped at
// blanks with DT_WORDBREAK, aligned by DT_LEFT, DT_CENTER, DT_RIGHT and, for a single line, DT_TOP,
// DT_VCENTER, DT_BOTTOM; clipped to the rectangle unless DT_NOCLIP; "&x" shows x and "&&" shows "&" unless
// DT_NOPREFIX (the prefix is never underlined); tabs expand to 8-character stops with DT_EXPANDTABS; a line
// too wide ends in "..." with any of the ellipsis flags (always at its end). DT_CALCRECT measures only,
// setting the rectangle's right and bottom. Returns the text's height, or with DT_VCENTER or DT_BOTTOM the
// distance from the rectangle's top to the text's bottom; 0 on failure. count -1: the text is
// NUL-terminated.
PLATFORM_API int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
inline int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    return DrawTextA(hdc, text, count, rect, format);
}
