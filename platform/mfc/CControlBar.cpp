/*
 * Gives a bar its window, its size and its share of the frame's messages. Creating, showing or
 * hiding a bar posts WM_RECALCPARENT to the parent rather than sending it, so the layout runs
 * after the current change is complete.
 */
#include "platform/mfc/CControlBar.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() = default;

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // With a default size of 100 by 28, a stretched horizontal bar answers 32767 by 28.
    if (bHorz)
        return CSize(bStretch ? 32767 : m_sizeDefault.cx, m_sizeDefault.cy);
    return CSize(m_sizeDefault.cx, bStretch ? 32767 : m_sizeDefault.cy);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

BOOL CControlBar::IsVisible() const {
    return (GetStyle() & WS_VISIBLE) != 0;
}

BOOL CControlBar::CreateBar(LPCSTR lpszClassName, DWORD dwStyle, CWnd* pParentWnd, UINT nID, DWORD dwCtrlStyle) {
    SetBarStyle(dwStyle);
    // CBRS_ALL covers the low 16 bits, where control styles live too, so those must come in
    // through dwCtrlStyle or they are masked away.
    const DWORD windowStyle = (static_cast<DWORD>(dwStyle) & ~static_cast<DWORD>(CBRS_ALL)) | dwCtrlStyle | WS_CHILD;
    const RECT empty{0, 0, 0, 0};
    if (!CreateEx(0, lpszClassName, nullptr, windowStyle, empty, pParentWnd, nID))
        return FALSE;
    // The frame makes room for the new bar once its creation is over.
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageA(parent, WM_RECALCPARENT, 0, 0);
    return TRUE;
}

BOOL CControlBar::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    // A zero lParam means a menu or accelerator command, not a control's notification, and is not
    // passed up.
    if (!lParam || !parent)
        return FALSE;
    ::SendMessageA(parent, WM_COMMAND, wParam, lParam);
    return TRUE;
}

void CControlBar::OnShowWindow(BOOL bShow, UINT nStatus) {
    CWnd::OnShowWindow(bShow, nStatus);
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageA(parent, WM_RECALCPARENT, 0, 0);
}

// Runs once the window is gone; the object may no longer exist on return.
void CControlBar::PostNcDestroy() {
    if (m_bAutoDelete)
        delete this;
}
