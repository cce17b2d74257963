#pragma once
// The class library's menu object: an HMENU with its calls as members. A CMenu destroys the menu it holds
// when it is destroyed, unless the menu was detached; a CMenu from FromHandle (as GetSubMenu gives) only
// borrows it.
#include "platform/mfc/CString.h"
#include "platform/platform_api.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"

class PLATFORM_API CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // A CMenu for the handle that the calling thread may use until the menu is destroyed; it never
    // destroys the menu. nullptr for a null handle.
    static CMenu* FromHandle(HMENU menu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Loaded from the resources of the module whose resource handle is current where this is called.
    BOOL LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(id))); }
    BOOL LoadMenu(LPCSTR name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCSTR text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);

    UINT CheckMenuItem(UINT id, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags);
    UINT EnableMenuItem(UINT id, UINT enable);
    UINT GetMenuState(UINT id, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT id, LPSTR buffer, int max, UINT flags) const;
    int GetMenuString(UINT id, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;

    // Shows the popup for the owner window (any class with GetSafeHwnd, as the window layer's CWnd).
    template <class Window>
    BOOL TrackPopupMenu(UINT flags, int x, int y, Window* owner, const RECT* rect = nullptr) {
        return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
    }

private:
    bool m_borrowed = false;
};
