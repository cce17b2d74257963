// The window's calls on its controls by id, and dialog data exchange.
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/detail/notify_lockout.h"

// Passes control calls to the system by id, with m_hWnd as the parent, and runs dialog data
// exchange. UpdateData makes a CDataExchange for one pass in one direction, hands it to
// DoDataExchange and turns its failure flag into the result.
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam);
}

void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) {
    ::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
}

// Sizes the buffer from the control's own text length instead of a caller's limit. A missing
// control or one without text gives an empty string and 0.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
    rString.Empty();
    const HWND ctl = ::GetDlgItem(m_hWnd, nID);
    if (!ctl)
        return 0;
    const int length = ::GetWindowTextLengthA(ctl);
    if (length <= 0)
        return 0;
    const int copied = ::GetWindowTextA(ctl, rString.GetBuffer(length + 1), length + 1);
    rString.ReleaseBuffer(copied);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    ::CheckDlgButton(m_hWnd, nIDButton, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return ::IsDlgButtonChecked(m_hWnd, nIDButton);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    // The counter is wider than int, so a last id of INT_MAX still ends the loop instead of
    // overflowing.
    for (long long id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, static_cast<int>(id)) && ::IsDlgButtonChecked(m_hWnd, static_cast<int>(id)))
            return static_cast<int>(id);
    return 0;
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, bSaveAndValidate);
    // The controls' notifications of what the exchange writes do not reach this window's handlers.
    HWND& lockout = afx::NotifyLockout();
    // The old value is put back rather than cleared, so an UpdateData nested in another's exchange
    // leaves the outer lockout in force.
    const HWND previous = lockout;
    lockout = m_hWnd;
    DoDataExchange(&dx);
    lockout = previous;
    return dx.Failed() ? FALSE : TRUE;
}
