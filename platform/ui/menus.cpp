/*
 * Keeps menus as trees of items behind handles and answers the Win32 menu calls on them. Links run
 * both ways: an item holds its submenu's handle and the submenu holds its owner's, and whatever
 * attaches or detaches a submenu has to keep the two in step. The menu calls take s_lock and the
 * helpers beneath them expect it held; the mutex is not recursive, so a helper must not call a
 * public menu function. Showing a popup works on a copy of the tree, so the lock is free while the
 * user chooses.
 */
#include "platform/ui/menus.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/detail/handle_table.h"
#include "platform/ui/detail/menu_object.h"
#include "platform/win32/errors.h"

namespace {

struct Item {
    UINT flags = 0; // MF_SEPARATOR, MF_POPUP, MF_CHECKED, MF_GRAYED, MF_DISABLED, MFT_RADIOCHECK...
    UINT id = 0;
    // Null for a plain item, and for one whose submenu was destroyed on its own; that item still
    // has MF_POPUP in its flags.
    HMENU popup = nullptr;
    std::string text;
};

struct Menu {
    bool isPopup = false;
    HMENU owner = nullptr; // the menu whose item holds this one, if any
    std::vector<Item> items;
};

// Menu handles end in the bits 0001, apart from kernel handles (multiples of 4) and GDI handles (ending 10).
constexpr winhandle::Layout kMenuLayout{
    .tagBits = 4, .tag = 1, .indexBits = 16, .typeBits = 0, .maxSlots = (std::size_t{1} << 16) - 1};

// One lock guards every menu's items: menus are small and rarely touched from two threads at once.
std::mutex s_lock;
winhandle::HandleTable<std::unique_ptr<Menu>, kMenuLayout> s_menus;
// The hooks are atomics apart from s_lock, so TrackPopupMenu can load and call one without holding
// the lock that the hook's own menu calls would need.
std::atomic<platform::PopupMenuChooser> s_chooser{nullptr};
std::atomic<platform::MenuCommandPoster> s_poster{nullptr};
std::atomic<platform::MenuPopupNotifier> s_notifier{nullptr};

// A chain of submenus deeper than this is refused: no real menu comes near it, and it bounds the searches.
constexpr int kMaxDepth = 32;

// The flags an item keeps. Callers pass lookup flags such as MF_BYPOSITION in the same argument,
// and masking with this drops them.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                            MF_MENUBREAK | MF_HILITE | MF_OWNERDRAW | MFT_RADIOCHECK | MF_DEFAULT |
                            MF_BITMAP | MF_RIGHTJUSTIFY;

// The menu behind a handle, lock held; nullptr for a bad one.
Menu* Find(HMENU handle) {
    Menu* found = nullptr;
    // The pointer outlives the table's callback, so it is good only while s_lock stays held and
    // the menu stays in the table.
    s_menus.Find(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType,
                 [&](const std::unique_ptr<Menu>& menu) { found = menu.get(); });
    return found;
}

Menu* FindOrFail(HMENU handle) {
    Menu* menu = Find(handle);
    if (!menu)
        SetLastError(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

HMENU Create(bool popup) {
    std::unique_ptr<Menu> menu;
    try {
        // Allocated before the lock is taken, which keeps the locked part down to the table
        // insertion.
        menu = std::make_unique<Menu>();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    menu->isPopup = popup;
    DWORD error = ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(s_lock);
    const UINT_PTR handle = s_menus.Insert(std::move(menu), winhandle::kAnyType, error);
    if (handle == 0)
        SetLastError(error);
    return reinterpret_cast<HMENU>(handle);
}

// Frees the menu and its submenus, lock held. The handles go first, so nothing reaches a half-freed menu.
void DestroyTree(HMENU handle, int depth) {
    // Take moves ownership into this local, so the menu itself is freed on return, after its
    // submenus. A handle that is already gone ends the call quietly.
    std::unique_ptr<Menu> menu;
    if (!s_menus.Take(reinterpret_cast<UINT_PTR>(handle), winhandle::kAnyType, menu) || !menu)
        return;
    if (depth >= kMaxDepth)
        return;
    for (const Item& item : menu->items)
        if (item.popup)
            DestroyTree(item.popup, depth + 1);
}

// Where an item named by command or position lives, lock held.
struct Location {
    Menu* menu = nullptr;
    std::size_t index = 0;
};

bool LocateById(Menu* menu, UINT id, Location& out, int depth) {
    if (depth >= kMaxDepth)
        return false;
    for (std::size_t i = 0; i < menu->items.size(); ++i) {
        Item& item = menu->items[i];
        // Submenu items and separators are stored with id 0, so without the flag test a search for
        // command 0 would land on them. Of several items with the same id the first one wins.
        if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) {
            out = {menu, i};
            return true;
        }
    }
    // Windows looks through the submenus only after the menu's own items.
    for (Item& item : menu->items) {
        if (!item.popup)
            continue;
        Menu* sub = Find(item.popup);
        if (sub && LocateById(sub, id, out, depth + 1))
            return true;
    }
    return false;
}

// A position counts only this menu's own items, while a command id is searched for through the
// submenus too, so out.menu may differ from menu.
bool Locate(Menu* menu, UINT position, UINT flags, Location& out) {
    if (flags & MF_BYPOSITION) {
        if (position >= menu->items.size())
            return false;
        out = {menu, position};
        return true;
    }
    return LocateById(menu, position, out, 0);
}

// True when the candidate submenu is the menu or one of the menus above it.
bool WouldLoop(HMENU menu, HMENU candidate) {
    // Climbs the owner links starting with the menu itself, so putting a menu into itself is
    // caught as well.
    HMENU at = menu;
    for (int depth = 0; at && depth <= kMaxDepth; ++depth) {
        if (at == candidate)
            return true;
        Menu* m = Find(at);
        at = m ? m->owner : nullptr;
    }
    return false;
}

// The depth of the menu below its top-level menu, lock held.
int DepthOf(HMENU menu) {
    int depth = 0;
    // Counts owner links: 0 for a top-level menu, 1 for its submenu. The bound ends the walk even
    // if the links were to form a ring.
    for (Menu* m = Find(menu); m && m->owner && depth <= kMaxDepth; m = Find(m->owner))
        ++depth;
    return depth;
}

// Levels in the tree, the menu included: 1 without submenus, 2 with a single level of them. The
// depth argument only stops the recursion.
int TreeHeight(Menu* menu, int depth) {
    if (depth > kMaxDepth)
        return depth;
    int height = 1;
    for (const Item& item : menu->items)
        if (Menu* sub = item.popup ? Find(item.popup) : nullptr)
            height = std::max(height, 1 + TreeHeight(sub, depth + 1));
    return height;
}

// Builds the item an insertion describes, lock held; false with the last error set. replacing: the item
// being modified, whose submenu the new one may keep.
bool MakeItem(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text, const Item* replacing, Item& out) {
    out.flags = flags & kStateBits;
    if (flags & MF_POPUP) {
        const HMENU popup = reinterpret_cast<HMENU>(idOrPopup);
        Menu* sub = Find(popup);
        if (!sub) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        // When an item is modified it may name the submenu it already holds. That submenu has an
        // owner, so it would fail the checks below, although nothing moves.
        const bool same = replacing && replacing->popup == popup;
        // A submenu may hang in one place only. One without an owner can still be the root above
        // this menu, which WouldLoop finds. The last test keeps the deepest level below kMaxDepth:
        // under a menu at depth 30 a submenu of height 1 gives 31 and is accepted, one of height 2
        // gives 32 and is refused.
        if (!same && (sub->owner || WouldLoop(menu, popup) ||
                      DepthOf(menu) + TreeHeight(sub, 0) >= kMaxDepth)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        out.popup = popup;
        out.id = 0;
    } else {
        out.flags &= ~MF_POPUP;
        // Command ids are 16 bits wide in WM_COMMAND.
        out.id = (flags & MF_SEPARATOR) ? 0 : static_cast<UINT>(idOrPopup & 0xFFFF);
    }
    // Text given for a separator is dropped, and a null text leaves the item's text empty.
    if (!(flags & MF_SEPARATOR) && text) {
        try {
            out.text = text;
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
    }
    return true;
}

// Called only once the item is stored, so a failed insertion or change leaves the submenu without
// an owner and free to be used elsewhere.
void Adopt(HMENU menu, const Item& item) {
    if (Menu* sub = item.popup ? Find(item.popup) : nullptr)
        sub->owner = menu;
}

// The handle of a menu, lock held (menus know their owner, not themselves).
HMENU HandleOf(const Location& at, HMENU top) {
    if (at.menu == Find(top))
        return top;
    // A submenu's handle is in its owner's item.
    Menu* owner = Find(at.menu->owner);
    if (owner)
        for (const Item& item : owner->items)
            if (item.popup && Find(item.popup) == at.menu)
                return item.popup;
    return nullptr;
}

BOOL Insert(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text, bool append) {
    std::lock_guard<std::mutex> guard(s_lock);
    Menu* menu = FindOrFail(handle);
    if (!menu)
        return FALSE;
    // Starts at the end, which serves appending and also a position past the last item. By
    // command, LocateById moves it to just before the named item, possibly inside a submenu.
    Location at{menu, menu->items.size()};
    if (!append && (flags & MF_BYPOSITION) == 0 && !LocateById(menu, position, at, 0)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    if (!append && (flags & MF_BYPOSITION) && position < menu->items.size())
        at.index = position;
    // The menu that really receives the item, which is not handle when the command was found in a
    // submenu. The loop check, the depth check and the new owner link all depend on this one.
    const HMENU holder = HandleOf(at, handle);
    Item item;
    if (!MakeItem(holder, flags, idOrPopup, text, nullptr, item))
        return FALSE;
    try {
        at.menu->items.insert(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index), item);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    Adopt(holder, item);
    return TRUE;
}

// The item of a live menu, else false with the last error set; under s_lock.
bool LocateOrFail(HMENU handle, UINT position, UINT flags, Location& at) {
    Menu* menu = FindOrFail(handle);
    if (!menu)
        return false;
    if (Locate(menu, position, flags, at))
        return true;
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

BOOL Remove(HMENU handle, UINT position, UINT flags, bool destroy) {
    std::lock_guard<std::mutex> guard(s_lock);
    Location at;
    if (!LocateOrFail(handle, position, flags, at))
        return FALSE;
    // Copied out first, because erase destroys the element and its popup handle is still needed
    // below.
    const Item item = at.menu->items[at.index];
    at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
    if (item.popup) {
        // Deleting frees the whole submenu tree. Plain removal only clears the owner link, so the
        // submenu lives on and can be inserted again.
        if (destroy)
            DestroyTree(item.popup, DepthOf(handle));
        else if (Menu* sub = Find(item.popup))
            sub->owner = nullptr;
    }
    return TRUE;
}

// Runs change(item) on the item, lock held; missing: the value returned when it is not found.
template <class R, class F> R WithItem(HMENU handle, UINT position, UINT flags, R missing, F change) {
    std::lock_guard<std::mutex> guard(s_lock);
    Menu* menu = FindOrFail(handle);
    if (!menu)
        return missing;
    Location at;
    // Unlike LocateOrFail this sets no last error; only a bad menu handle does. The callback runs
    // under s_lock and must not call a public menu function.
    if (!Locate(menu, position, flags, at))
        return missing;
    return change(at.menu->items[at.index]);
}

bool Snapshot(Menu* menu, std::vector<winui::MenuEntry>& out, int depth) {
    if (depth >= kMaxDepth)
        return false;
    out.clear();
    out.reserve(menu->items.size());
    for (const Item& item : menu->items) {
        winui::MenuEntry& entry = out.emplace_back();
        entry.flags = item.flags;
        entry.id = item.id;
        entry.text = item.text;
        // A submenu handle that no longer leads to a menu leaves the entry with a null handle and
        // no children, instead of failing the copy.
        if (Menu* sub = item.popup ? Find(item.popup) : nullptr) {
            entry.handle = item.popup;
            if (!Snapshot(sub, entry.popup, depth + 1))
                return false;
        }
    }
    return true;
}

} // namespace

HMENU CreateMenu() {
    return Create(false);
}

HMENU CreatePopupMenu() {
    return Create(true);
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard<std::mutex> guard(s_lock);
    Menu* m = FindOrFail(menu);
    if (!m)
        return FALSE;
    // A submenu destroyed on its own leaves its owner's item without a submenu.
    if (Menu* owner = Find(m->owner))
        for (Item& item : owner->items)
            if (item.popup == menu)
                item.popup = nullptr;
    // Frees m along with its submenus, so the owner's item had to be cleared before this, while
    // m->owner could still be read.
    DestroyTree(menu, DepthOf(menu));
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    std::lock_guard<std::mutex> guard(s_lock);
    return Find(menu) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    // The position 0 is only a filler: with append set, Insert never looks at it.
    return Insert(menu, 0, flags, idOrPopup, text, true);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return Insert(menu, position, flags, idOrPopup, text, false);
}

BOOL ModifyMenuA(HMENU handle, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    std::lock_guard<std::mutex> guard(s_lock);
    Location at;
    if (!LocateOrFail(handle, position, flags, at))
        return FALSE;
    const HMENU holder = HandleOf(at, handle);
    Item& old = at.menu->items[at.index];
    Item item;
    if (!MakeItem(holder, flags, idOrPopup, text, &old, item))
        return FALSE;
    // Saved before the assignment overwrites it. The old submenu is destroyed only if the item no
    // longer holds it, and only after MakeItem has succeeded, so a refused change leaves the menu
    // as it was. The new submenu can't be inside the old tree, since MakeItem refuses one that has
    // an owner.
    const HMENU oldPopup = old.popup;
    old = std::move(item);
    if (oldPopup && oldPopup != old.popup)
        DestroyTree(oldPopup, DepthOf(holder) + 1);
    Adopt(holder, old);
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, false);
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return Remove(menu, position, flags, true);
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (position < 0)
        return nullptr;
    // The result is null both for an item without a submenu and for a position past the end.
    return WithItem(menu, static_cast<UINT>(position), MF_BYPOSITION, HMENU{},
                    [](Item& item) { return item.popup; });
}

int GetMenuItemCount(HMENU handle) {
    std::lock_guard<std::mutex> guard(s_lock);
    Menu* menu = FindOrFail(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (position < 0)
        return static_cast<UINT>(-1);
    // An item that opens a submenu has no command, so it gives the same -1 as a missing item; a
    // separator gives 0.
    return WithItem(menu, static_cast<UINT>(position), MF_BYPOSITION, static_cast<UINT>(-1),
                    [](Item& item) { return item.popup ? static_cast<UINT>(-1) : item.id; });
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
    return WithItem(menu, id, flags, static_cast<UINT>(-1), [](Item& item) {
        UINT state = item.flags & ~MFT_RADIOCHECK;
        if (item.popup) {
            Menu* sub = Find(item.popup);
            const std::size_t count = sub ? sub->items.size() : 0;
            // For a submenu the low byte keeps state flags and the next byte takes the item count,
            // capped at 255 so it can't spill over. A grayed submenu of 3 items gives 0x01 | 0x10
            // | 0x300 = 0x311.
            state = (state & 0xFF) | MF_POPUP | (static_cast<UINT>(std::min<std::size_t>(count, 0xFF)) << 8);
        }
        return state;
    });
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int max, UINT flags) {
    return WithItem(menu, id, flags, 0, [&](Item& item) {
        const int length = static_cast<int>(std::min<std::size_t>(item.text.size(), 0x7FFFFFFF));
        // A null buffer asks for the length without the terminator, and this comes before the
        // check of max, so max may then be 0.
        if (!buffer)
            return length;
        if (max <= 0)
            return 0;
        // One place is kept for the terminator: with max 5, "Open file" is cut to "Open" and 4 is
        // returned.
        const int count = std::min(length, max - 1);
        std::memcpy(buffer, item.text.data(), static_cast<std::size_t>(count));
        buffer[count] = '\0';
        return count;
    });
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
    return WithItem(menu, id, check, static_cast<DWORD>(-1), [&](Item& item) {
        const DWORD previous = item.flags & MF_CHECKED;
        // The one argument says both how to find the item and what to set; only its MF_CHECKED bit
        // reaches the item. The old bit is returned, so 0 means it was unchecked and -1 that it
        // wasn't found.
        item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
        return previous;
    });
}

BOOL CheckMenuRadioItem(HMENU handle, UINT first, UINT last, UINT check, UINT flags) {
    std::lock_guard<std::mutex> guard(s_lock);
    Menu* menu = FindOrFail(handle);
    if (!menu || first > last)
        return FALSE;
    Location from, to;
    // Both ends and the chosen item must sit in the same menu, as ids may be found in different
    // submenus. All checks come before the first change, so a failure alters nothing.
    if (!Locate(menu, first, flags, from) || !Locate(menu, last, flags, to) || from.menu != to.menu)
        return FALSE;
    Location chosen;
    if (!Locate(menu, check, flags, chosen) || chosen.menu != from.menu)
        return FALSE;
    // Ids need not rise with position: if first is at index 4 and last at index 2, the range is 2
    // to 4.
    const std::size_t lo = std::min(from.index, to.index), hi = std::max(from.index, to.index);
    if (chosen.index < lo || chosen.index > hi)
        return FALSE;
    for (std::size_t i = lo; i <= hi; ++i) {
        Item& item = from.menu->items[i];
        if (item.flags & (MF_SEPARATOR | MF_POPUP))
            continue;
        if (i == chosen.index)
            item.flags |= MF_CHECKED | MFT_RADIOCHECK;
        else
            item.flags &= ~MF_CHECKED;
    }
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
    return WithItem(menu, id, enable, static_cast<BOOL>(-1), [&](Item& item) {
        const BOOL previous = static_cast<BOOL>(item.flags & (MF_GRAYED | MF_DISABLED));
        // Clears both bits before setting the requested ones, so an item goes from grayed to
        // disabled without keeping the old state. With neither bit given it becomes enabled.
        item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
        return previous;
    });
}

namespace winui {

bool SnapshotMenu(HMENU handle, std::vector<MenuEntry>& out) {
    try {
        // The guard is inside the try block, so the lock is already released when running out of
        // memory is handled. In that case out may hold part of the tree.
        std::lock_guard<std::mutex> guard(s_lock);
        Menu* menu = FindOrFail(handle);
        return menu && Snapshot(menu, out, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

} // namespace winui

namespace platform {

PopupMenuChooser SetPopupMenuChooser(PopupMenuChooser chooser) {
    // Returns the previous hook in the same atomic step, so a caller can put it back later; null
    // goes back to the Qt popup.
    return s_chooser.exchange(chooser);
}

MenuCommandPoster SetMenuCommandPoster(MenuCommandPoster poster) {
    return s_poster.exchange(poster);
}

MenuPopupNotifier SetMenuPopupNotifier(MenuPopupNotifier notifier) {
    return s_notifier.exchange(notifier);
}

} // namespace platform

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*ignored*/) {
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The owner sets the items' states before they are shown (update handlers, items taken out).
    const platform::MenuPopupNotifier notifier = (flags & TPM_NONOTIFY) ? nullptr : s_notifier.load();
    if (notifier)
        notifier(owner, menu, 0);
    std::vector<winui::MenuEntry> items;
    // Taken after the notifier, so that the copy has its changes. The handle is looked up again
    // here, because the notifier ran without the lock and may have destroyed the menu.
    if (!winui::SnapshotMenu(menu, items))
        return FALSE;
    UINT command = 0;
    if (platform::PopupMenuChooser chooser = s_chooser.load()) {
        // A chooser stands in for the popup on screen: it gets the menu handle, not the copy, and
        // its answer is handled like a user's choice.
        command = chooser(menu, flags, x, y, owner);
    } else {
        winui::SubmenuOpening opening;
        if (notifier)
            opening = [notifier, owner](HMENU submenu, UINT position) { notifier(owner, submenu, position); };
        if (!winui::ShowQtPopupMenu(items, flags, x, y, command, opening))
            return FALSE;
    }
    // The caller wants the command itself, so nothing is posted; 0 means that nothing was chosen.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    // Without a choice there is nothing to post, and the call still succeeds.
    if (command != 0) {
        platform::MenuCommandPoster poster = s_poster.load();
        if (!poster) {
            std::fprintf(stderr, "TrackPopupMenu: no window layer to post command %u to\n", command);
            return FALSE;
        }
        return poster(owner, command);
    }
    return TRUE;
}
