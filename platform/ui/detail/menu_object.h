#pragma once
// The items of a menu, copied out for the code that shows menus (popups and a frame's menu bar).
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/menus.h"

namespace winui {

struct MenuEntry {
    UINT flags = 0; // MF_ bits as GetMenuState gives them, without the count
    UINT id = 0;
    std::string text; // Windows-1252, with '&' marking the mnemonic and '\t' before the shortcut text
    std::vector<MenuEntry> popup; // the submenu's items when flags hold MF_POPUP
    HMENU handle = nullptr;       // the submenu itself, for its WM_INITMENUPOPUP
};

// The menu's items with their submenus, as they are now; false with ERROR_INVALID_MENU_HANDLE.
bool SnapshotMenu(HMENU menu, std::vector<MenuEntry>& out);

// Called as a submenu is about to open (its handle and position in its menu), before its items are read
// again: the owner's WM_INITMENUPOPUP.
using SubmenuOpening = std::function<void(HMENU submenu, UINT position)>;

// Shows the items as a Qt popup at the screen point, aligned by the TPM_ flags, until it closes; command
// gets the chosen one (0: none). False, nothing shown, off the GUI thread or without a Qt application.
bool ShowQtPopupMenu(const std::vector<MenuEntry>& items, UINT flags, int x, int y, UINT& command,
                     const SubmenuOpening& opening = {});

} // namespace winui
