#pragma once
// Dialog boxes: a window of the dialog class made from a template of the module's resources, its controls
// made from the template's items, laid out in dialog units of the dialog's font. The dialog manager gives
// the keyboard interface (Tab and Shift+Tab through WS_TABSTOP controls in creation order, arrow keys within
// a WS_GROUP group, Enter for the default button, Escape for IDCANCEL, Alt+letter for the control whose text
// marks the letter with '&') through IsDialogMessage, and runs
// modal dialogs in a nested message loop with their owner disabled.
#include "platform/platform_api.h"
#include "platform/ui/resource_table.h"
#include "platform/ui/winuser.h"
#include "platform/win32/msgbox.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define WM_NEXTDLGCTL 0x0028
#define WM_GETDLGCODE 0x0087

// Dialog styles.
#define DS_ABSALIGN 0x0001L
#define DS_SYSMODAL 0x0002L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_NOFAILCREATE 0x0010L
#define DS_LOCALEDIT 0x0020L
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_NOIDLEMSG 0x0100L
#define DS_SETFOREGROUND 0x0200L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_CENTERMOUSE 0x1000L
#define DS_CONTEXTHELP 0x2000L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// The default push button.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// What a control asks of the dialog manager (the answer to WM_GETDLGCODE).
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// The dialog window's extra bytes: the result of the last message, the dialog procedure, the user's value.
#define DLGWINDOWEXTRA 30
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC static_cast<int>(sizeof(LRESULT))
#define DWLP_USER static_cast<int>(sizeof(LRESULT) + sizeof(DLGPROC))

// The dialog class's name, for templates that name no class of their own.
#define WC_DIALOG "#32770"

// Creates a modeless dialog from a template: the dialog window (hidden while its controls are made), a
// control for each item (a child of the item's class, its id and WS_CHILD, with the dialog's font), then
// WM_INITDIALOG (wParam: the first tab stop, which gets the focus when the answer is nonzero; lParam:
// param), and the dialog shown when the template has WS_VISIBLE. Positions are the template's dialog units
// converted with the font's base units, relative to the owner's client area (a popup), or to the parent's
// (a child); DS_CENTER centres it on the owner or the screen. nullptr for a missing template or a control
// that could not be made (unless DS_NOFAILCREATE); the window made so far is destroyed.
PLATFORM_API HWND CreateDialogIndirectParamA(HINSTANCE instance, const platform::res::Dialog* dialogTemplate,
                                             HWND parent, DLGPROC proc, LPARAM param);
// The template by name from the module's resources (MAKEINTRESOURCE(id) or "#id").
PLATFORM_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                                     LPARAM param);
// Runs the dialog modally: its owner (the top-level window of parent) is disabled, the dialog shown and a
// nested message loop runs until EndDialog; then the owner is enabled again and the dialog destroyed.
// The value given to EndDialog, or -1 when the dialog could not be made. A WM_QUIT ends the loop too (it is
// posted again for the loop outside) and the result is then 0.
PLATFORM_API INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const platform::res::Dialog* dialogTemplate,
                                             HWND parent, DLGPROC proc, LPARAM param);
PLATFORM_API INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc,
                                     LPARAM param);
// Ends a modal dialog with the result (its loop returns it after the current message); hides a modeless
// one. FALSE for a window that is not a dialog.
PLATFORM_API BOOL EndDialog(HWND hDlg, INT_PTR result);
// The dialog class's procedure: the dialog procedure first (its nonzero answer stands, the message result
// taken from DWLP_MSGRESULT), then the dialog's default behaviour: the background of WM_CTLCOLORDLG (the
// button face colour by default), WM_CLOSE as IDCANCEL, the focus restored to the last focused control,
// WM_NEXTDLGCTL, DM_GETDEFID and DM_SETDEFID.
PLATFORM_API LRESULT DefDlgProcA(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
// Handles the message when it is for the dialog or one of its controls: the navigation keys as above, and
// every other message translated and dispatched. FALSE when the message is not for the dialog.
PLATFORM_API BOOL IsDialogMessageA(HWND hDlg, LPMSG msg);

// The next (or previous) control with WS_TABSTOP, WS_VISIBLE and not WS_DISABLED, after ctl in creation order,
// wrapping around; the first (last) one for a null ctl; ctl itself when there is no other. The controls of a
// child with WS_EX_CONTROLPARENT (a child dialog, a group window) stand in its place in that order.
PLATFORM_API HWND GetNextDlgTabItem(HWND hDlg, HWND ctl, BOOL previous);
// The next (or previous) WS_VISIBLE, not WS_DISABLED control of ctl's group: the controls from one with WS_GROUP up
// to the next one with WS_GROUP, wrapping around within the group.
PLATFORM_API HWND GetNextDlgGroupItem(HWND hDlg, HWND ctl, BOOL previous);

PLATFORM_API LRESULT SendDlgItemMessageA(HWND hDlg, int id, UINT msg, WPARAM wParam, LPARAM lParam);
PLATFORM_API BOOL SetDlgItemTextA(HWND hDlg, int id, LPCSTR text);
PLATFORM_API UINT GetDlgItemTextA(HWND hDlg, int id, LPSTR text, int count);
// The control's text as a decimal number (leading and trailing blanks allowed, a sign when isSigned).
// *translated is FALSE, and the result 0, for a text that is not a number or does not fit.
PLATFORM_API UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);
PLATFORM_API BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
// Button checks, through BM_SETCHECK and BM_GETCHECK.
PLATFORM_API BOOL CheckDlgButton(HWND hDlg, int id, UINT check);
PLATFORM_API UINT IsDlgButtonChecked(HWND hDlg, int id);
// Checks the button last and clears every other button from first to last.
PLATFORM_API BOOL CheckRadioButton(HWND hDlg, int first, int last, int check);

namespace platform {
// The module's dialog template named MAKEINTRESOURCE(id) or "#id"; nullptr with ERROR_RESOURCE_NAME_NOT_FOUND
// and a log line for any other name or a missing template.
PLATFORM_API const res::Dialog* FindDialogTemplateByName(HINSTANCE module, LPCSTR name);
} // namespace platform

#define CreateDialogIndirectParam CreateDialogIndirectParamA
#define CreateDialogParam CreateDialogParamA
#define DialogBoxIndirectParam DialogBoxIndirectParamA
#define DialogBoxParam DialogBoxParamA
#define DefDlgProc DefDlgProcA
#define IsDialogMessage IsDialogMessageA
#define SendDlgItemMessage SendDlgItemMessageA
#define SetDlgItemText SetDlgItemTextA
#define GetDlgItemText GetDlgItemTextA
