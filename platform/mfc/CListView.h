#pragma once
// The class library's list view: a view whose window is a list view control, reached through
// GetListCtrl. The control's notifications reach the view reflected.
#include "platform/mfc/CCtrlView.h"
#include "platform/mfc/CListCtrl.h"

class PLATFORM_API CListView : public CCtrlView {
    DECLARE_DYNCREATE(CListView)

public:
    CListView();
    // The view's own window seen as a list control; valid while the view lives.
    CListCtrl& GetListCtrl() const;

private:
    mutable CListCtrl m_listCtrl; // borrows the view's window
};
