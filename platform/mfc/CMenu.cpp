/*
 * Wraps the Win32 menu calls around one HMENU that is either owned or borrowed. The create calls
 * go through Attach, which marks the handle owned, so the destructor destroys it; FromHandle and
 * GetSubMenu give objects cached per thread and marked borrowed, which the destructor leaves
 * alone. The item calls pass the held handle and their arguments on to the system.
 */
#include "platform/mfc/CMenu.h"

#include <map>
#include <memory>
#include <string>

namespace {

// The borrowed CMenu objects of this thread, by handle. Entries of destroyed menus are dropped as the map
// grows, so a handle value used again later gets a fresh object.
thread_local std::map<HMENU, std::unique_ptr<CMenu>> t_borrowed;

// Deletes the cached objects of dead menus, so pointers that FromHandle gave for them dangle
// afterwards. Taking the iterator that erase returns keeps the walk valid.
void PruneBorrowed() {
    for (auto it = t_borrowed.begin(); it != t_borrowed.end();) {
        if (!::IsMenu(it->first))
            it = t_borrowed.erase(it);
        else
            ++it;
    }
}

} // namespace

CMenu::~CMenu() {
    if (m_hMenu && !m_borrowed)
        ::DestroyMenu(m_hMenu);
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (!menu)
        return nullptr;
    if (auto found = t_borrowed.find(menu); found != t_borrowed.end())
        return found->second.get();
    // Pruning happens only on a miss with 64 or more entries; if all of those menus still live,
    // the map simply grows past 64.
    if (t_borrowed.size() >= 64)
        PruneBorrowed();
    auto wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = menu;
    wrapper->m_borrowed = true;
    // The raw pointer is taken before the move empties wrapper; the object itself stays at the
    // same address in the map.
    CMenu* result = wrapper.get();
    t_borrowed.emplace(menu, std::move(wrapper));
    return result;
}

BOOL CMenu::CreateMenu() {
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::CreatePopupMenu());
}

// A null handle gives FALSE, which is how a failed create or load is reported. A menu already held
// stays in place and the call gives FALSE.
BOOL CMenu::Attach(HMENU menu) {
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    m_borrowed = false;
    return TRUE;
}

HMENU CMenu::Detach() {
    const HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    if (!m_hMenu)
        return FALSE;
    // Detach clears m_hMenu first, so the destructor does not destroy the same handle a second
    // time.
    const BOOL destroyed = ::DestroyMenu(Detach());
    return destroyed;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ::AppendMenuA(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
    return ::ModifyMenuA(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    return ::RemoveMenu(m_hMenu, position, flags);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::DeleteMenu(m_hMenu, position, flags);
}

UINT CMenu::CheckMenuItem(UINT id, UINT check) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, id, check));
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags) {
    return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
}

UINT CMenu::EnableMenuItem(UINT id, UINT enable) {
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, id, enable));
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const {
    return ::GetMenuState(m_hMenu, id, flags);
}

int CMenu::GetMenuItemCount() const {
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int position) const {
    return ::GetMenuItemID(m_hMenu, position);
}

int CMenu::GetMenuString(UINT id, LPSTR buffer, int max, UINT flags) const {
    return ::GetMenuStringA(m_hMenu, id, buffer, max, flags);
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
    // Without a buffer the call gives the length less the terminator: 5 characters make a 6-byte
    // buffer. Zero or a failure still makes one zero byte, so text ends up empty.
    const int length = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    std::string buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = ::GetMenuStringA(m_hMenu, id, buffer.data(), static_cast<int>(buffer.size()), flags);
    text = buffer.c_str();
    return copied;
}

// An item without a submenu gives a null handle, which FromHandle turns into nullptr.
CMenu* CMenu::GetSubMenu(int position) const {
    return FromHandle(::GetSubMenu(m_hMenu, position));
}
