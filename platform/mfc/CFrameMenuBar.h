#pragma once
// The menu bar of a frame: a bar along the top of its client area showing the top-level items of the
// frame's menu. A click on an item opens its popup below it (the frame hears WM_INITMENUPOPUP and gets the
// chosen command); a top-level command item sends its command at once. Greyed items do nothing.
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CRect.h"

// The menu bar's child id in its frame.
#define AFX_IDW_MENUBAR 0xE81F

class PLATFORM_API CFrameMenuBar : public CControlBar {
    DECLARE_DYNAMIC(CFrameMenuBar)

public:
    BOOL Create(CWnd* pFrame, HMENU hMenu);
    void SetMenu(HMENU hMenu);
    HMENU GetMenu() const { return m_hMenu; }
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // The item's rectangle in the bar; empty for a position past the items.
    CRect GetItemRect(int nIndex);

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);

    // Item rectangles for the menu as it is now.
    std::vector<CRect> Layout();

    HMENU m_hMenu = nullptr; // the frame's, not owned
    int m_nTracking = -1;    // the item whose popup is open

    DECLARE_MESSAGE_MAP()
};
