/*
 * Turns a view into a host for a ready-made control: the constructor records class and style,
 * PreCreateWindow applies them, and painting is left to the control's own procedure.
 */
#include "platform/mfc/CCtrlView.h"

#include "platform/mfc/CListView.h"
#include "platform/mfc/CTreeView.h"

IMPLEMENT_DYNAMIC(CCtrlView, CView)

BEGIN_MESSAGE_MAP(CCtrlView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CCtrlView::CCtrlView(LPCSTR lpszClass, DWORD dwStyle)
    : m_strClass(lpszClass ? lpszClass : ""), m_dwDefaultStyle(dwStyle) {}

BOOL CCtrlView::PreCreateWindow(CREATESTRUCT& cs) {
    // The pointer refers to m_strClass, so that string must stay unchanged until the window is
    // created.
    cs.lpszClass = m_strClass.c_str();
    cs.style |= m_dwDefaultStyle;
    return CView::PreCreateWindow(cs);
}

void CCtrlView::OnDraw(CDC*) {}

void CCtrlView::OnPaint() {
    Default(); // the control paints itself
}

IMPLEMENT_DYNCREATE(CListView, CCtrlView)

CListView::CListView() : CCtrlView(WC_LISTVIEWA, AFX_WS_DEFAULT_VIEW) {}

CListCtrl& CListView::GetListCtrl() const {
    // Copied at each call, so the wrapper follows the view's current window; it is null before
    // creation.
    m_listCtrl.m_hWnd = m_hWnd;
    return m_listCtrl;
}

IMPLEMENT_DYNCREATE(CTreeView, CCtrlView)

CTreeView::CTreeView() : CCtrlView(WC_TREEVIEWA, AFX_WS_DEFAULT_VIEW) {}

CTreeCtrl& CTreeView::GetTreeCtrl() const {
    m_treeCtrl.m_hWnd = m_hWnd;
    return m_treeCtrl;
}
