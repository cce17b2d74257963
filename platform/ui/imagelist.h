#pragma once
// Image lists: a row of same-sized pictures addressed by index, each with an optional mask, as the list
// view, tree view and toolbar draw them. Pictures are copied in when added, so the caller keeps (and
// deletes) its bitmaps. A list may be used from any thread; a stale or forged handle is refused.
#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

struct HIMAGELIST__;
typedef HIMAGELIST__* HIMAGELIST;

#define ILC_MASK 0x0001u
#define ILC_COLOR 0x0000u
#define ILC_COLORDDB 0x00FEu
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u

#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u
#define ILD_MASK 0x0010u

#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFu
#endif
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000u
#endif

// A list of cx x cy pictures; ILC_MASK gives each a mask. nullptr with ERROR_INVALID_PARAMETER for a size
// below 1 or above 4096, ERROR_NOT_ENOUGH_MEMORY when no handle is left. initial and grow are hints.
PLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts the bitmap into pictures of the list's width, left to right (a narrower rest is dropped), and
// appends them; with a mask bitmap (a list of ILC_MASK), its white pixels are transparent. The index of
// the first picture added, -1 when nothing was (a bad handle or bitmap, a bitmap narrower than one
// picture or lower than the list's height).
PLATFORM_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the pixels of the mask colour becoming transparent (in a list of ILC_MASK).
PLATFORM_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Removes one picture, or every picture for -1.
PLATFORM_API BOOL ImageList_Remove(HIMAGELIST list, int index);
PLATFORM_API int ImageList_GetImageCount(HIMAGELIST list);
PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// The colour drawn behind transparent pixels with ILD_NORMAL; CLR_NONE (the default) draws them not at
// all. Returns the previous colour, CLR_NONE for a bad handle.
PLATFORM_API COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
PLATFORM_API COLORREF ImageList_GetBkColor(HIMAGELIST list);
// Draws the picture with its top-left corner at (x, y): masked pixels are left alone (ILD_TRANSPARENT, or
// ILD_NORMAL without a background colour); a list without masks draws every pixel. ILD_MASK draws the mask
// (black where opaque, white where transparent). FALSE for a bad handle, index or DC.
PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
