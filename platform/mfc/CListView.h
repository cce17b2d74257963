#pragma once
// The class library's list view as a view: the view's own window is a "SysListView32" control, so a
// splitter pane or a frame shows the list directly. GetListCtrl() gives the control's members for that
// same window; the control paints itself.
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CView.h"

class PLATFORM_API CListView : public CView {
    DECLARE_DYNCREATE(CListView)

public:
    CListView() = default;

    CListCtrl& GetListCtrl() const;

    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    // Sends to the view's window; never in the handle map, so it never owns or destroys the window.
    mutable CListCtrl m_control;
};
