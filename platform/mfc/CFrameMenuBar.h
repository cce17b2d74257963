#pragma once
// The menu bar of a frame: a bar along the top of its client area showing the top-level items of the
// frame's menu. A click on an item opens its popup below it (the frame hears WM_INITMENUPOPUP and gets the
// chosen command); a top-level command item sends its command at once. Greyed items do nothing.
// By keyboard (the frame's SC_KEYMENU): Alt alone or F10 selects the first item, and the bar takes the focus
// until an item opens or Escape, Alt or F10 leaves; Left and Right move, Enter, Down and Up open, a letter
// opens the item it marks ("&File": F), as Alt+letter does at once.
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
    // Keyboard access: key 0 selects the first item, a letter opens the item it marks. FALSE when the bar
    // has no item for it.
    BOOL TrackKeyboard(char key);
    // The item selected by keyboard, -1 for none.
    int GetHotItem() const { return m_nHot; }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSysKeyUp(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSysChar(WPARAM wParam, LPARAM lParam);

    // Opens the item's popup below it, or sends the command of a command item.
    void OpenItem(int nIndex);
    // The enabled item whose text marks the letter, -1 for none.
    int ItemOfMnemonic(char key);
    void Select(int nIndex);
    // Leaves the keyboard mode, giving the focus back to the window that had it.
    void LeaveKeyboard();

    // Item rectangles for the menu as it is now.
    std::vector<CRect> Layout();

    HMENU m_hMenu = nullptr; // the frame's, not owned
    int m_nTracking = -1;    // the item whose popup is open
    int m_nHot = -1;         // the item selected by keyboard
    HWND m_hwndOldFocus = nullptr; // where the focus goes back after keyboard access

    DECLARE_MESSAGE_MAP()
};
