#pragma once
// The header control ("SysHeader32") as a list view in report mode holds it: its items are the list's
// columns, with their text, width, format (alignment, sort arrow) and bitmap.
#include "platform/gdi/gdi_types.h"
#include "platform/ui/window_types.h"

#define WC_HEADERA "SysHeader32"
#define WC_HEADER WC_HEADERA

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_GETITEMA (HDM_FIRST + 3)
#define HDM_SETITEMA (HDM_FIRST + 4)
#define HDM_GETITEM HDM_GETITEMA
#define HDM_SETITEM HDM_SETITEMA

#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_SORTDOWN 0x0200
#define HDF_SORTUP 0x0400
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
#define HDF_STRING 0x4000

typedef struct tagHDITEMA {
    UINT mask;
    int cxy;
    LPSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
} HDITEMA, HDITEM, *LPHDITEMA, *LPHDITEM;

// Notifications the header sends to its parent (the list view holding it).
#define HDN_FIRST (0U - 300U)
#define HDN_BEGINTRACKA (HDN_FIRST - 6U)
#define HDN_BEGINTRACK HDN_BEGINTRACKA

typedef struct tagNMHEADERA {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMA* pitem;
} NMHEADERA, NMHEADER, *LPNMHEADERA, *LPNMHEADER;
