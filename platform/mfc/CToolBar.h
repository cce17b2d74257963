#pragma once
// The class library's toolbar: a control bar holding a toolbar control, loaded from a module's toolbar
// resource (the button commands, and the bitmap of the same id as the button strip). A frame lays it out
// along its side (CalcFixedLayout) and keeps its buttons enabled and checked through its update handlers
// (OnUpdateCmdUI). A button's tooltip is the text after '\n' in the string resource of its command, unless
// a derived class answers TTN_NEEDTEXT itself.
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CToolBarCtrl.h"
#include "platform/mfc/afxres.h"
#include "platform/ui/resource_module.h"

// A button's style and state in one value: the style in the low word, the state in the high word with the
// enabled bit turned around (TBBS_DISABLED).
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP (TBBS_GROUP | TBBS_CHECKBOX)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)

#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

class PLATFORM_API CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar();
    ~CToolBar() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT nID = AFX_IDW_TOOLBAR);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, RECT rcBorders = RECT{0, 0, 0, 0},
                          UINT nID = AFX_IDW_TOOLBAR);

    // The toolbar resource of the calling module's resource handle. FALSE, with the bar left empty, when
    // the resource or its bitmap is missing.
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBarFrom(AfxGetResourceHandle(), nIDResource); }
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmapFrom(AfxGetResourceHandle(), nIDResource); }
    BOOL LoadToolBarFrom(HINSTANCE module, UINT nIDResource);
    BOOL LoadBitmapFrom(HINSTANCE module, UINT nIDResource);
    // Buttons for the commands (ID_SEPARATOR: a separator), pictures 0, 1, 2... in order; nullptr: that
    // many empty buttons.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    CToolBarCtrl& GetToolBarCtrl() const { return const_cast<CToolBarCtrl&>(m_ctrl); }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

protected:
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

    // The toolbar calls for the bar's own window; never owns it (the bar does).
    CToolBarCtrl m_ctrl;
    HINSTANCE m_hInstResource = nullptr; // where the buttons' strings are

    DECLARE_MESSAGE_MAP()
};
