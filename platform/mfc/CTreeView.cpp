/*
 * Makes the view's window a tree view control by naming that window class before creation, and
 * leaves painting to the control.
 */
#include "platform/mfc/CTreeView.h"

IMPLEMENT_DYNCREATE(CTreeView, CView)

BEGIN_MESSAGE_MAP(CTreeView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CTreeCtrl& CTreeView::GetTreeCtrl() const {
    m_control.m_hWnd = m_hWnd;
    return m_control;
}

void CTreeView::OnDraw(CDC*) {}

BOOL CTreeView::PreCreateWindow(CREATESTRUCT& cs) {
    // Set before the base call, because CView fills in its own class only when none is named.
    cs.lpszClass = WC_TREEVIEWA;
    return CView::PreCreateWindow(cs);
}

// The control paints itself, not through OnDraw.
void CTreeView::OnPaint() {
    Default();
}
