#pragma once
// The class library's frame: a top-level window with a menu, accelerators, control bars along its sides
// and a view (or a splitter of views) in the rest of its client area, the child with id AFX_IDW_PANE_FIRST.
// The menu is shown by a bar of its own (AFX_IDW_MENUBAR), the first along the top.
//
// Commands from the menu, accelerators and bars are routed to the active view (and through it to its
// document), then to the frame, then to the application. Before a popup of the frame's menus shows
// (WM_INITMENUPOPUP) each of its items is updated by its update handler along the same route; an item
// without an update handler and without a command handler is greyed.
#include <vector>

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CFrameMenuBar.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"

class CDocument;
class CView;

// Frame styles (kept in the low word of the window style).
#define FWS_ADDTOTITLE 0x00008000L // the title is "document - application"
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

class PLATFORM_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with the menu, accelerators and title (the first part of the string, up to '\n')
    // of the resource id, from the calling module's resources. FALSE when the window or its client cannot
    // be made.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) {
        return LoadFrameFrom(AfxGetResourceHandle(), nIDResource, dwDefaultStyle, pParentWnd, pContext);
    }
    // The same from the resources of the given module.
    virtual BOOL LoadFrameFrom(HINSTANCE hResources, UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                               CCreateContext* pContext);
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    static const RECT rectDefault; // CW_USEDEFAULT placement

    // The view of the context's class, as the child nID; nullptr when it cannot be made.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Bars along the sides, then the pane in what is left.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    // After creation: the first view becomes active, every view gets OnInitialUpdate, the title is set
    // and, when asked, the frame is shown.
    virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();

    // The bar with the id among the frame's children, or nullptr.
    CControlBar* GetControlBar(UINT nID);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    // Where bars may dock: remembered only (bars are never dragged off the frame).
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY; }
    // Idle time: every bar updates its items from the update handlers.
    virtual void OnIdleUpdateCmdUI();
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }
    CString GetTitle() const { return m_strTitle; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    HMENU m_hMenuDefault = nullptr; // the frame's menu, destroyed with it
    HACCEL m_hAccelTable = nullptr; // shared: never destroyed
    BOOL m_bAutoMenuEnable = TRUE;  // grey menu items that nothing handles
    BOOL m_bAutoDelete = TRUE;      // frames are made with new and delete themselves when destroyed

protected:
    // Makes the client: by default the context's view as AFX_IDW_PANE_FIRST (nothing without a context).
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg LRESULT OnRecalcParent(WPARAM wParam, LPARAM lParam);
    // SC_KEYMENU: Alt, F10 or Alt+letter reach the menu bar.
    afx_msg LRESULT OnSysCommandMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUIMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnBarCheckRange(UINT nID);

    CView* m_pViewActive = nullptr;
    CFrameMenuBar m_wndMenuBar; // the frame's menu, along the top of its client area
    CString m_strTitle;
    DWORD m_dwDockStyle = 0;
    BOOL m_bInRecalcLayout = FALSE;

    DECLARE_MESSAGE_MAP()
};

// The frame that holds the window (itself when it is one), or nullptr.
PLATFORM_API CFrameWnd* AfxGetParentFrame(const CWnd* pWnd);
