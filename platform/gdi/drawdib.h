#pragma once
// The DrawDib calls of Video for Windows, on top of GDI. A true-colour display needs neither halftoning
// nor palettes, so DDF_HALFTONE, DDF_BUFFER, the palette calls and the "same" hints change nothing. DrawDib
// stretches with the nearest source pixel; source rectangles count from the picture's top-left corner.
// Unlike the original, nothing is buffered: DDF_DONTDRAW only records what to draw, and DDF_UPDATE draws
// the recorded source rectangle at the recorded size from the header and bits it is given, or, when it is
// given none, from those recorded (which the caller must keep alive), so a redraw always shows the
// current pixels.
#include "platform/gdi/bitmaps.h"
#include "platform/platform_api.h"

struct HDRAWDIB__;
typedef HDRAWDIB__* HDRAWDIB;

#define DDF_UPDATE 0x0002
#define DDF_SAME_HDC 0x0004
#define DDF_SAME_DRAW 0x0008
#define DDF_DONTDRAW 0x0010
#define DDF_ANIMATE 0x0020
#define DDF_BUFFER 0x0040
#define DDF_JUSTDRAWIT 0x0080
#define DDF_FULLSCREEN 0x0100
#define DDF_BACKGROUNDPAL 0x0200
#define DDF_NOTKEYFRAME 0x0400
#define DDF_HURRYUP 0x0800
#define DDF_HALFTONE 0x1000
#define DDF_PREROLL DDF_DONTDRAW
#define DDF_SAME_SIZE DDF_SAME_DRAW

// A new DrawDib instance; nullptr when the process has no room for another.
PLATFORM_API HDRAWDIB DrawDibOpen();
// Ends and frees the instance; FALSE for a bad handle.
PLATFORM_API BOOL DrawDibClose(HDRAWDIB hdd);
// Records the destination and source sizes later draws default to. FALSE for a bad handle or header.
PLATFORM_API BOOL DrawDibBegin(HDRAWDIB hdd, HDC hdc, int dxDst, int dyDst, LPBITMAPINFOHEADER lpbi,
                               int dxSrc, int dySrc, UINT flags);
// Forgets what Begin and the draws recorded.
PLATFORM_API BOOL DrawDibEnd(HDRAWDIB hdd);
// Draws the source rectangle (xSrc, ySrc, dxSrc, dySrc; -1 sizes: the whole picture) of the DIB into the
// destination rectangle (dxDst, dyDst of -1: the source size). lpbi must be followed by its colour table.
// DDF_DONTDRAW records without drawing; DDF_UPDATE redraws what was recorded (FALSE when nothing was).
PLATFORM_API BOOL DrawDibDraw(HDRAWDIB hdd, HDC hdc, int xDst, int yDst, int dxDst, int dyDst,
                              LPBITMAPINFOHEADER lpbi, LPVOID lpBits, int xSrc, int ySrc, int dxSrc,
                              int dySrc, UINT flags);
// Palettes do not matter on true-colour displays: TRUE for a live instance.
PLATFORM_API BOOL DrawDibSetPalette(HDRAWDIB hdd, HPALETTE palette);
// The number of colours realised: always 0.
PLATFORM_API UINT DrawDibRealize(HDRAWDIB hdd, HDC hdc, BOOL background);
