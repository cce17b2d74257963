#include "platform/mfc/CCmdUI.h"

#include "platform/mfc/CCmdTarget.h"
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
        // Nothing answers the command itself: the item cannot do anything, so it stands disabled.
        if (!pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info)) {
            Enable(FALSE);
            handled = TRUE;
        }
    }
    return handled;
}
