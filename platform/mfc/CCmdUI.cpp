#include "platform/mfc/CCmdUI.h"

#include <algorithm>

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWnd.h"

void CCmdUI::Enable(BOOL bOn) {
    if (m_pOther) {
        // A control losing its enabling while it has the focus gives it up first, as dialogs expect.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd)
            ::SetFocus(::GetParent(m_pOther->m_hWnd));
        ::EnableWindow(m_pOther->m_hWnd, bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
    if (m_pOther)
        ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR lpszText) {
    if (m_pOther && lpszText)
        ::SetWindowTextA(m_pOther->m_hWnd, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE; // separators and unnamed items are left alone
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        // Nothing answers the command itself: the item cannot do anything, so it stands disabled; one that
        // is answered stands enabled, whatever an earlier showing left.
        const BOOL answered = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(answered);
        handled = handled || !answered;
    }
    return handled;
}

namespace {

// Updates one item of a popup by position, as the target's update handlers say.
class CMenuItemCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn) override {
        ::EnableMenuItem(Menu(), m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override {
        ::CheckMenuItem(Menu(), m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCSTR lpszText) override {
        if (!lpszText)
            return;
        // Keep the item's state and id; only its text changes.
        const UINT state = ::GetMenuState(Menu(), m_nIndex, MF_BYPOSITION);
        if (state == static_cast<UINT>(-1))
            return;
        const UINT kept = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        ::ModifyMenuA(Menu(), m_nIndex, MF_BYPOSITION | MF_STRING | kept, m_nID, lpszText);
    }

private:
    HMENU Menu() const { return static_cast<CMenu*>(m_pMenu)->m_hMenu; }
};

} // namespace

void UpdateMenuItems(CCmdTarget* target, CMenu* popup, BOOL disableIfNoHandler) {
    if (!target || !popup)
        return;
    CMenuItemCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = static_cast<UINT>(std::max(0, popup->GetMenuItemCount()));
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue; // separators and submenus
        state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
        // A handler may have taken items out: carry on from the same place.
        const UINT count = static_cast<UINT>(std::max(0, popup->GetMenuItemCount()));
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   popup->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}
