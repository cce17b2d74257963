#pragma once
// The class library's tree view as a view: the view's own window is a "SysTreeView32" control, so a
// splitter pane or a frame shows the tree directly. GetTreeCtrl() gives the control's members for that
// same window; the control paints itself.
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/CView.h"

class PLATFORM_API CTreeView : public CView {
    DECLARE_DYNCREATE(CTreeView)

public:
    CTreeView() = default;

    CTreeCtrl& GetTreeCtrl() const;

    void OnDraw(CDC* pDC) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    // Sends to the view's window; never in the handle map, so it never owns or destroys the window.
    mutable CTreeCtrl m_control;
};
