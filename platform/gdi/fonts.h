#pragma once
// Logical fonts: the LOGFONTA record with its Windows layout, and font objects made from it. A font object
// keeps its record as given (the face name always terminated); turning it into glyphs is the drawing
// layer's business.
#include "platform/gdi/gdi_handles.h"
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

struct HFONT__;
typedef HFONT__* HFONT;

#define LF_FACESIZE 32

typedef struct tagLOGFONTA {
    LONG lfHeight; // < 0: character height; > 0: cell height; 0: a default size
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight; // FW_*
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily; // a pitch ORed with a family
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef PLOGFONTA PLOGFONT;
typedef LPLOGFONTA LPLOGFONT;

static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA keeps its Windows size");

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2

#define FF_DONTCARE (0 << 4)
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

// Drawing maps the face name to an installed family and the height to pixels as detail/font_engine.h
// describes ("Arial" and "Arial Narrow" to the Liberation families, "MS Sans Serif" to Liberation Sans;
// lfHeight < 0 is the character height, > 0 the cell height).
//
// A font object holding a copy of the record. The face name is cut to LF_FACESIZE - 1 characters when it
// has no terminator, and the bytes after its terminator read back as zeros. nullptr for a null record
// (ERROR_INVALID_PARAMETER) or when the process has no room for another GDI object.
PLATFORM_API HFONT CreateFontIndirectA(const LOGFONTA* logFont);
inline HFONT CreateFontIndirect(const LOGFONTA* logFont) {
    return CreateFontIndirectA(logFont);
}

// The same from the record's fields, in their order.
PLATFORM_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                               DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                               DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                               LPCSTR faceName);
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                        DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                        DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, faceName);
}
