#pragma once
// The class library's tree view: a view whose window is a tree view control, reached through
// GetTreeCtrl. The control's notifications reach the view reflected.
#include "platform/mfc/CCtrlView.h"
#include "platform/mfc/CTreeCtrl.h"

class PLATFORM_API CTreeView : public CCtrlView {
    DECLARE_DYNCREATE(CTreeView)

public:
    CTreeView();
    // The view's own window seen as a tree control; valid while the view lives.
    CTreeCtrl& GetTreeCtrl() const;

private:
    mutable CTreeCtrl m_treeCtrl; // borrows the view's window
};
