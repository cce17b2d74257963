/*
 * Supplies the constants and structures through which a program and the control procedures talk: a
 * class name and style bits go into creation, messages go to the control, and notification codes
 * and structures come back to the parent. The numbers are Windows' own, so changing one breaks
 * callers that rely on them. Several classes count their messages from WM_USER and overlap, so a
 * message has a meaning only together with the class of the window it is sent to: WM_USER + 1 is
 * TBM_GETRANGEMIN for a trackbar and PBM_SETRANGE for a progress bar. Notification codes overlap
 * between classes in the same way.
 */
#pragma once
// The built-in control classes: their class names, styles, messages and notifications, with Windows'
// values. CreateWindowEx with one of these class names makes the control: a window whose class procedure
// answers the class's messages and tells the parent what the user did (WM_COMMAND with a notification code,
// WM_NOTIFY with an NMHDR, WM_HSCROLL/WM_VSCROLL), and which asks the parent for its colours
// (WM_CTLCOLORBTN, WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX). Input reaches the control's
// procedure as messages first, so a subclass may eat them (a WM_CHAR it drops is never typed).
#include "platform/ui/resources.h"
#include "platform/ui/winuser.h"

// Class names.
#define WC_BUTTONA "Button"
#define WC_STATICA "Static"
#define WC_EDITA "Edit"
#define WC_COMBOBOXA "ComboBox"
#define WC_LISTBOXA "ListBox"
#define WC_SCROLLBARA "ScrollBar"
#define TRACKBAR_CLASSA "msctls_trackbar32"
#define UPDOWN_CLASSA "msctls_updown32"
#define WC_TABCONTROLA "SysTabControl32"
#define PROGRESS_CLASSA "msctls_progress32"
// The names without the A suffix are the same narrow strings, so either spelling finds the same
// class.
#define TRACKBAR_CLASS TRACKBAR_CLASSA
#define UPDOWN_CLASS UPDOWN_CLASSA
#define WC_TABCONTROL WC_TABCONTROLA
#define PROGRESS_CLASS PROGRESS_CLASSA

// Owner drawing: WM_DRAWITEM goes to the parent with the control's id in wParam and this in lParam.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
// The ODA_ values are bits that tell why drawing is asked for, the ODS_ values bits that tell the
// state to draw; test both with &, not ==.
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_NOACCEL 0x0100
#define ODS_NOFOCUSRECT 0x0200

// CtlType takes an ODT_ value, itemAction ODA_ bits and itemState ODS_ bits.
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// ---- Button ----
#define BS_PUSHBUTTON 0x00000000L
// The button types up to BS_OWNERDRAW are numbers, not flags. BS_AUTORADIOBUTTON (9) contains the
// bit of BS_DEFPUSHBUTTON (1), so a type has to be masked and then compared.
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
// Cuts the type out of a style: 0x50010009 & 0x0F is 9, BS_AUTORADIOBUTTON.
#define BS_TYPEMASK 0x0000000FL
#define BS_LEFTTEXT 0x00000020L
// Zero, so it cannot be tested as a bit; text is meant when neither BS_ICON nor BS_BITMAP is set.
#define BS_TEXT 0x00000000L
#define BS_ICON 0x00000040L
#define BS_BITMAP 0x00000080L
#define BS_LEFT 0x00000100L
#define BS_RIGHT 0x00000200L
// BS_LEFT and BS_RIGHT together, as BS_VCENTER is BS_TOP and BS_BOTTOM. A test for BS_LEFT alone
// is therefore also true for a centred button.
#define BS_CENTER 0x00000300L
#define BS_TOP 0x00000400L
#define BS_BOTTOM 0x00000800L
#define BS_VCENTER 0x00000C00L
#define BS_PUSHLIKE 0x00001000L
#define BS_MULTILINE 0x00002000L
#define BS_NOTIFY 0x00004000L
#define BS_FLAT 0x00008000L

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7

// The check state is a number in the low two bits, with pushed and focus as separate bits above
// it: 0x0005 is checked and pushed, and & 0x0003 leaves the check state.
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
#define BST_INDETERMINATE 0x0002
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008

// Zero is also what a menu choice carries in the high word of WM_COMMAND's wParam; a control is
// told apart by its handle in lParam.
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// ---- Static ----
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_OWNERDRAW 0x0000000DL
#define SS_BITMAP 0x0000000EL
#define SS_ETCHEDHORZ 0x00000010L
#define SS_ETCHEDVERT 0x00000011L
#define SS_ETCHEDFRAME 0x00000012L
// Five bits wide, one more than for buttons, because the types run up to 0x12. With a mask of
// 0x0F, SS_ETCHEDFRAME would read as 2, SS_RIGHT.
#define SS_TYPEMASK 0x0000001FL
#define SS_NOPREFIX 0x00000080L
#define SS_NOTIFY 0x00000100L
#define SS_CENTERIMAGE 0x00000200L
#define SS_SUNKEN 0x00001000L

#define STM_SETICON 0x0170
#define STM_GETICON 0x0171
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173

#define STN_CLICKED 0
#define STN_DBLCLK 1

// ---- Edit ----
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_PASSWORD 0x0020L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define ES_READONLY 0x0800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L

#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_GETMODIFY 0x00B8
#define EM_SETMODIFY 0x00B9
#define EM_GETLINECOUNT 0x00BA
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
// The same number under two names, so one switch cannot have a case for each.
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_SETREADONLY 0x00CF
#define EM_GETLIMITTEXT 0x00D5

// The clipboard messages an edit answers.
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304

#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// ---- Combo box ----
// A drop-down combo box (CBS_DROPDOWN, CBS_DROPDOWNLIST) is one line high: the height given to
// CreateWindowEx, MoveWindow or SetWindowPos is its height with the list dropped (CB_GETDROPPEDCONTROLRECT),
// and the window itself keeps the selection field's height (CB_SETITEMHEIGHT with -1) plus its edges.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
// The three kinds form a number in two bits. CBS_DROPDOWNLIST is 3, so style & CBS_DROPDOWN is
// true for it as well; mask with 3 and compare.
#define CBS_DROPDOWNLIST 0x0003L
#define CBS_AUTOHSCROLL 0x0040L
#define CBS_SORT 0x0100L
#define CBS_HASSTRINGS 0x0200L

#define CB_OKAY 0
// Index 0 is a valid answer and equals CB_OKAY, so failure has to be tested against the negative
// values.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_LIMITTEXT 0x0141
#define CB_ADDSTRING 0x0143
#define CB_DELETESTRING 0x0144
#define CB_GETCOUNT 0x0146
#define CB_GETCURSEL 0x0147
#define CB_GETLBTEXT 0x0148
#define CB_GETLBTEXTLEN 0x0149
#define CB_INSERTSTRING 0x014A
#define CB_RESETCONTENT 0x014B
#define CB_FINDSTRING 0x014C
#define CB_SELECTSTRING 0x014D
#define CB_SETCURSEL 0x014E
#define CB_SHOWDROPDOWN 0x014F
#define CB_GETITEMDATA 0x0150
#define CB_SETITEMDATA 0x0151
#define CB_FINDSTRINGEXACT 0x0158
#define CB_GETDROPPEDCONTROLRECT 0x0152
#define CB_SETITEMHEIGHT 0x0153
#define CB_GETITEMHEIGHT 0x0154
#define CB_GETDROPPEDSTATE 0x0157
#define CB_INITSTORAGE 0x0161

#define CBN_ERRSPACE (-1)
// Codes repeat between classes with other meanings: 4 is CBN_KILLFOCUS here and LBN_SETFOCUS for a
// list box. A WM_COMMAND handler must know the control before it reads the code.
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10

// ---- List box ----
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_HASSTRINGS 0x0040L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
// Includes general window styles, so it also brings a vertical scroll bar and a border.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_OKAY 0
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETSEL 0x0185
#define LB_SETCURSEL 0x0186
#define LB_GETSEL 0x0187
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_SELECTSTRING 0x018C
#define LB_GETTOPINDEX 0x018E
#define LB_FINDSTRING 0x018F
#define LB_GETSELCOUNT 0x0190
#define LB_GETSELITEMS 0x0191
#define LB_SETTOPINDEX 0x0197
#define LB_GETITEMDATA 0x0199
#define LB_SETITEMDATA 0x019A
#define LB_FINDSTRINGEXACT 0x01A2

// WM_COMMAND carries the code in 16 bits, so -2 arrives as 0xFFFE and matches only after a cast to
// short. The combo box uses -1 for the same event.
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// ---- Scroll bar control ----
#define SBS_HORZ 0x0000L
// The only bit of the pair: a horizontal bar is one without it.
#define SBS_VERT 0x0001L

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

// ---- Notifications of the common controls ----
#define NM_FIRST 0U
// These codes count down from zero in unsigned arithmetic, which wraps by definition: NM_CLICK is
// 0xFFFFFFFE. The U suffix keeps them the same type as the UINT code in NMHDR.
#define NM_CLICK (NM_FIRST - 2U)
#define NM_DBLCLK (NM_FIRST - 3U)
#define NM_RETURN (NM_FIRST - 4U)
#define NM_RCLICK (NM_FIRST - 5U)
#define NM_SETFOCUS (NM_FIRST - 7U)
#define NM_KILLFOCUS (NM_FIRST - 8U)
#define NM_CUSTOMDRAW (NM_FIRST - 12U)
#define NM_RELEASEDCAPTURE (NM_FIRST - 16U)

// NM_CUSTOMDRAW: the stage being drawn, and what the parent answers.
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
// A stage is compared whole: 0x00010001 also contains the CDDS_PREPAINT bit, so a test for that
// bit alone would take an item for the whole control.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// Shares its value with CDRF_NOTIFYITEMDRAW; the stage being answered decides which is meant.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDIS_SELECTED 0x0001
#define CDIS_FOCUS 0x0010

typedef struct tagNMCUSTOMDRAWINFO {
    // Must stay first: WM_NOTIFY passes a pointer to the NMHDR, and the receiver casts it to the
    // full structure.
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec; // the item's index
    UINT uItemState;
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;

// ---- Trackbar (slider) ----
#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
// Zero, like TBS_BOTTOM and TBS_RIGHT: these are defaults that no bit marks, so test TBS_VERT
// instead.
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
// The same bit as TBS_TOP; whether it means top or left follows from TBS_VERT.
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)
#define TBM_SETTICFREQ (WM_USER + 20)

// Sent in the low word of wParam with WM_HSCROLL or WM_VSCROLL, like a scroll bar's SB_ codes.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// ---- Up-down (spin) ----
#define UDS_WRAP 0x0001
// Without this bit a buddy is still kept and aligned, but the position is not written into it.
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
// Works in the negative: when set, 1234 is shown as 1234 and not as 1,234.
#define UDS_NOTHOUSANDS 0x0080

#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
// The 32 forms pass each value in full, where UDM_SETRANGE packs both ends into one lParam as
// signed 16-bit halves.
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)
#define UD_MAXVAL 0x7fff
// -32767, so the 16-bit range is symmetric and leaves out -32768.
#define UD_MINVAL (-UD_MAXVAL)

#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1U)

// iPos is the position before the step and iDelta the signed step proposed. The control adds
// iDelta after the parent has answered, so a handler may change it there.
typedef struct tagNMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

// ---- Tab control ----
#define TCS_BOTTOM 0x0002
#define TCS_BUTTONS 0x0100
#define TCS_MULTILINE 0x0200

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008

typedef struct tagTCITEMA {
    // TCIF_ bits choose the fields that count; a field whose bit is missing is neither read nor
    // written.
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    // The new text for an insert or set; for TCM_GETITEM the caller's own buffer, with its size in
    // cchTextMax.
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, TCITEM, *LPTCITEMA, *LPTCITEM;

#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
#define TCM_INSERTITEMA (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETITEM TCM_GETITEMA
#define TCM_SETITEM TCM_SETITEMA
#define TCM_INSERTITEM TCM_INSERTITEMA

#define TCN_FIRST (0U - 550U)
// Sent after the selection has moved, when it can no longer be refused; TCN_SELCHANGING comes
// before, and a nonzero answer keeps the current tab.
#define TCN_SELCHANGE (TCN_FIRST - 1U)
#define TCN_SELCHANGING (TCN_FIRST - 2U)

// ---- Progress bar ----
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Receives both ends at full int width for PBM_GETRANGE, while PBM_SETRANGE packs them as 16-bit
// words.
typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;
