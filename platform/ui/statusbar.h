#pragma once
// The status bar control ("msctls_statusbar32"): a row of parts, each ending at a right edge SB_SETPARTS
// gives (-1: the bar's right end), each showing a text drawn by the bar's WM_PAINT.
#include "platform/ui/controls.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window_types.h"

#define STATUSCLASSNAMEA "msctls_statusbar32"
#define STATUSCLASSNAME STATUSCLASSNAMEA

#define SB_SETTEXTA (WM_USER + 1)
#define SB_GETTEXTA (WM_USER + 2)
#define SB_GETTEXTLENGTHA (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_GETBORDERS (WM_USER + 7)
#define SB_SETMINHEIGHT (WM_USER + 8)
#define SB_SIMPLE (WM_USER + 9)
#define SB_GETRECT (WM_USER + 10)
#define SB_SETTEXT SB_SETTEXTA
#define SB_GETTEXT SB_GETTEXTA
#define SB_GETTEXTLENGTH SB_GETTEXTLENGTHA

// Drawing kinds of a part, in the high byte of SB_SETTEXT's wParam.
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_RTLREADING 0x0400
#define SBT_OWNERDRAW 0x1000

// Parts a bar can have.
#define SB_MAXPARTS 256
