/*
 * A view that takes on the system's list view window class before creation and leaves painting to
 * it, lending its handle to a list control object.
 */
#include "platform/mfc/CListView.h"

IMPLEMENT_DYNCREATE(CListView, CView)

BEGIN_MESSAGE_MAP(CListView, CView)
ON_WM_PAINT()
END_MESSAGE_MAP()

CListCtrl& CListView::GetListCtrl() const {
    m_control.m_hWnd = m_hWnd;
    return m_control;
}

void CListView::OnDraw(CDC*) {}

BOOL CListView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszClass = WC_LISTVIEWA;
    return CView::PreCreateWindow(cs);
}

// The control paints itself, not through OnDraw.
void CListView::OnPaint() {
    Default();
}
