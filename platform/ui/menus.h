#pragma once
// Menus as Windows keeps them: a menu is a list of items, each a string with a command id, a separator or a
// submenu ("popup"). Items are named by command id (MF_BYCOMMAND, searched through the submenus too) or by
// position (MF_BYPOSITION, counted from 0 in the menu itself). A submenu belongs to the item that holds it:
// DestroyMenu, DeleteMenu and ModifyMenu destroy it with the item, RemoveMenu hands it back alive.
// Menus may be built and changed on any thread; only the GUI thread shows them (TrackPopupMenu).
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"
#include "platform/gdi/gdi_types.h"

#define MF_INSERT 0x0000u
#define MF_CHANGE 0x0080u
#define MF_APPEND 0x0100u
#define MF_DELETE 0x0200u
#define MF_REMOVE 0x1000u
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_SEPARATOR 0x0800u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_USECHECKBITMAPS 0x0200u
#define MF_STRING 0x0000u
#define MF_BITMAP 0x0004u
#define MF_OWNERDRAW 0x0100u
#define MF_POPUP 0x0010u
#define MF_MENUBARBREAK 0x0020u
#define MF_MENUBREAK 0x0040u
#define MF_UNHILITE 0x0000u
#define MF_HILITE 0x0080u
#define MF_DEFAULT 0x1000u
#define MF_RIGHTJUSTIFY 0x4000u
#define MFT_RADIOCHECK 0x0200u
#define MF_END 0x0080u

#define TPM_LEFTBUTTON 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_NONOTIFY 0x0080u
#define TPM_RETURNCMD 0x0100u

// A new empty menu (a menu bar) or popup menu; nullptr with ERROR_NOT_ENOUGH_MEMORY when no handle is left.
PLATFORM_API HMENU CreateMenu();
PLATFORM_API HMENU CreatePopupMenu();
// Destroys the menu and every submenu it holds. FALSE with ERROR_INVALID_MENU_HANDLE for a bad handle.
PLATFORM_API BOOL DestroyMenu(HMENU menu);
PLATFORM_API BOOL IsMenu(HMENU menu);

// Adds an item at the end. flags: MF_STRING (text), MF_SEPARATOR, or MF_POPUP with idOrPopup the submenu's
// handle (which the menu then owns), plus MF_CHECKED, MF_GRAYED, MF_DISABLED, MFT_RADIOCHECK. FALSE with
// ERROR_INVALID_MENU_HANDLE for a bad menu or submenu, ERROR_INVALID_PARAMETER for a submenu that already
// has an owner or that holds the menu (a loop).
PLATFORM_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Inserts before the item named by position (a position past the end, or (UINT)-1, appends) or by command.
// FALSE with ERROR_MENU_ITEM_NOT_FOUND when the command is not there.
PLATFORM_API BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Replaces the item; a submenu it held is destroyed unless the new item holds the same one.
PLATFORM_API BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Takes the item out; RemoveMenu leaves its submenu alive, DeleteMenu destroys it.
PLATFORM_API BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
PLATFORM_API BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);

// The submenu at the position; nullptr when the item holds none or does not exist.
PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
// The number of items; -1 with ERROR_INVALID_MENU_HANDLE for a bad handle.
PLATFORM_API int GetMenuItemCount(HMENU menu);
// The command id at the position: 0 for a separator, (UINT)-1 for a submenu or a missing item.
PLATFORM_API UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ state bits (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_POPUP...); for a submenu
// item the high byte holds the submenu's item count. (UINT)-1 when the item does not exist.
PLATFORM_API UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies at most max - 1 characters of the item's text and a terminator; the number copied. With a null
// buffer, the text's length. 0 for a missing item.
PLATFORM_API int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int max, UINT flags);

// The previous check state (MF_CHECKED or MF_UNCHECKED), or (DWORD)-1 when the item does not exist.
PLATFORM_API DWORD CheckMenuItem(HMENU menu, UINT id, UINT check);
// Checks one item of the range [first, last] as a radio item and clears the others. The range is of
// positions, or of command ids in one menu. FALSE when the range or the item is not found.
PLATFORM_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The previous state (MF_ENABLED, MF_GRAYED, MF_DISABLED), or (BOOL)-1 when the item does not exist.
PLATFORM_API BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable);

// Shows the popup at (x, y) in screen pixels, aligned by the TPM_ flags, and waits until it closes. The
// owner gets WM_INITMENUPOPUP (the menu, position 0) before it shows and for each submenu as it opens,
// unless TPM_NONOTIFY; the items are read after it, so the owner's changes show. With
// TPM_RETURNCMD the chosen command is returned (0: none); without it the command goes to the owner as
// WM_COMMAND and the result is nonzero when the menu was shown. 0 for a bad menu
// (ERROR_INVALID_MENU_HANDLE), no owner (ERROR_INVALID_WINDOW_HANDLE) or off the GUI thread.
PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                                 const RECT* ignored);

inline BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return AppendMenuA(menu, flags, idOrPopup, text);
}
inline BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return InsertMenuA(menu, position, flags, idOrPopup, text);
}
inline BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ModifyMenuA(menu, position, flags, idOrPopup, text);
}
inline int GetMenuString(HMENU menu, UINT id, LPSTR buffer, int max, UINT flags) {
    return GetMenuStringA(menu, id, buffer, max, flags);
}

namespace platform {

// Picks the command of a popup instead of showing it (tests run headless): called on the thread of
// TrackPopupMenu with the menu and its position, it returns the command a person chose, 0 for none.
using PopupMenuChooser = UINT (*)(HMENU menu, UINT flags, int x, int y, HWND owner);
// Installs the chooser for the whole process and returns the previous one; nullptr shows menus again.
PLATFORM_API PopupMenuChooser SetPopupMenuChooser(PopupMenuChooser chooser);

// How a chosen command reaches the owner window as WM_COMMAND when TrackPopupMenu has no TPM_RETURNCMD;
// the window layer installs it. FALSE when it could not be posted.
using MenuCommandPoster = BOOL (*)(HWND owner, UINT command);
PLATFORM_API MenuCommandPoster SetMenuCommandPoster(MenuCommandPoster poster);

// How the owner hears that a popup is about to show (WM_INITMENUPOPUP, sent); the window layer installs it.
using MenuPopupNotifier = void (*)(HWND owner, HMENU popup, UINT position);
PLATFORM_API MenuPopupNotifier SetMenuPopupNotifier(MenuPopupNotifier notifier);

} // namespace platform
