/*
 * Runs dialogs made from templates, modal or modeless, on top of CWnd's message map. Every way of
 * creating the window ends in CreateWith, which attaches the object to the window while it is
 * being made. DoModal wraps that in a message loop governed by m_bContinueModal: EndDialog stores
 * the result, clears the flag and wakes the loop, and DoModal then restores the owner and destroys
 * the window. The flag and m_nModalResult are the only link between the handlers and the loop, so
 * both are set before the window exists.
 */
#include "platform/mfc/CDialog.h"

#include "platform/ui/detail/framework_link.h"
#include "platform/ui/detail/modal_focus.h"
#include "platform/win32/errors.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd, HINSTANCE hResources)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd), m_hResources(hResources) {}

CDialog::~CDialog() = default;

const platform::res::Dialog* CDialog::FindTemplate() const {
    return platform::FindDialogTemplateByName(m_hResources, m_lpszTemplateName);
}

// The window a modal dialog disables: the top-level window of the parent, else the active window.
HWND CDialog::OwnerWindow() const {
    // A parent object that has no window yet gives a null owner; the active window is not tried in
    // its place.
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : ::GetActiveWindow();
    // Disabling a child window would leave the rest of its frame usable, so the walk climbs until
    // it meets a window without WS_CHILD. The limit of 256 steps ends it whatever the parent chain
    // looks like.
    for (int depth = 0; owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) && depth < 256; ++depth)
        owner = ::GetParent(owner);
    return owner;
}

BOOL CDialog::CreateWith(const platform::res::Dialog* pTemplate, HWND hParent) {
    if (m_hWnd || !pTemplate) {
        SetLastError(m_hWnd ? ERROR_INVALID_PARAMETER : ERROR_RESOURCE_NAME_NOT_FOUND);
        return FALSE;
    }
    // The object hears the dialog's messages from its first one; the dialog class's procedure becomes the
    // default one.
    winui::framework::SetPending(this, &AfxWndProc, &m_pfnSuper);
    const HWND hwnd = ::CreateDialogIndirectParamA(m_hResources, pTemplate, hParent, nullptr, 0);
    winui::framework::ClearPending();
    // If the class procedure was already AfxWndProc, keeping it as the default would make default
    // handling call itself.
    if (m_pfnSuper == &AfxWndProc)
        m_pfnSuper = nullptr;
    return hwnd ? TRUE : FALSE;
}

// A null parent keeps the one given to the constructor. The name is kept as a pointer, not a copy,
// so it must stay valid for as long as FindTemplate may use it.
BOOL CDialog::CreateFrom(HINSTANCE hResources, LPCSTR lpszTemplateName, CWnd* pParentWnd) {
    m_hResources = hResources;
    m_lpszTemplateName = lpszTemplateName;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateWith(FindTemplate(), m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

BOOL CDialog::CreateIndirect(const platform::res::Dialog* pTemplate, CWnd* pParentWnd) {
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    return CreateWith(pTemplate, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
}

INT_PTR CDialog::DoModal() {
    const platform::res::Dialog* found = FindTemplate();
    if (!found)
        return -1;
    // The style is changed in a copy, so the template found in the resources keeps its own
    // WS_VISIBLE.
    platform::res::Dialog hidden = *found;
    hidden.style &= ~WS_VISIBLE; // shown once initialised, unless it ended there

    const HWND owner = OwnerWindow();
    // An owner that was already disabled, say by an outer modal dialog, is left alone here and is
    // not enabled at the end either.
    const bool enableOwner = owner && ::IsWindowEnabled(owner);
    const winui::ModalFocus focus;
    if (enableOwner)
        ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    // Must come before CreateWith: OnInitDialog runs inside it and may call EndDialog, which
    // clears the flag. The window is then never shown and the loop is skipped, yet the result is
    // kept.
    m_bContinueModal = true;
    if (CreateWith(&hidden, owner) && m_bContinueModal) {
        ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
        ::UpdateWindow(m_hWnd);
        while (m_bContinueModal) {
            if (!AfxPumpMessage()) {
                ::PostQuitMessage(0); // for the loop outside
                m_nModalResult = -1;
                break;
            }
        }
    }
    // Also covers a failed creation and a quit, where EndDialog did not clear the flag.
    m_bContinueModal = false;
    if (m_hWnd)
        ::ShowWindow(m_hWnd, SW_HIDE);
    // The owner comes back before the dialog goes, so the activation returns to it.
    if (enableOwner)
        ::EnableWindow(owner, TRUE);
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd)
        DestroyWindow();
    return m_nModalResult;
}

// Called from OnOK with IDOK, this stores 1, clears the flag and returns; DoModal leaves its loop
// once the current message is handled and returns 1.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    if (m_bContinueModal) {
        m_bContinueModal = false;
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0); // wakes the loop waiting for a message
    }
    if (m_hWnd)
        ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

// TRUE lets the dialog manager give the focus to the first control; an override that sets the
// focus itself returns FALSE.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// When reading back or validating the controls fails, the dialog stays open.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// With a zero low word in lParam, wParam is a direction: 0 goes to the next control, nonzero to
// the previous one. GotoDlgCtrl passes TRUE there, which makes wParam a window handle.
void CDialog::NextDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl && pWndCtrl->m_hWnd)
        ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT nID) {
    ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0);
}

// The id is in the low word; the high word holds DC_HASDEFID when there is a default button, so
// callers must split the value.
DWORD CDialog::GetDefID() const {
    return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
}

void CDialog::MapDialogRect(LPRECT lpRect) const {
    ::MapDialogRect(m_hWnd, lpRect);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    // Keys of the dialog's own navigation; everything else goes on to the usual translation.
    if (!pMsg || !m_hWnd || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    // TRUE means the message has been processed and must not be translated or dispatched again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
