/*
 * Runs a frame window: creation, layout of its bars and view, command routing, title and closing.
 * Create and LoadFrameFrom go through CreateEx, during which OnCreate builds the menu bar and the
 * view; the CCreateContext travels along as the creation parameter. Afterwards commands go first
 * to m_pViewActive, and the title and OnClose take their document from it. Destruction passes
 * through OnDestroy to PostNcDestroy, which may delete the object, so nothing may use the frame
 * after that.
 */
#include "platform/mfc/CFrameWnd.h"

#include <algorithm>
#include <string>

#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/ui/sysinfo.h"

namespace {

// CreateEx's place and size for a rectangle; rectDefault lets the system choose both.
void PlaceOf(const RECT& rect, int& x, int& y, int& cx, int& cy) {
    // Only the left edge is tested for the default. Otherwise {10, 20, 110, 70} gives place 10, 20
    // and size 100 by 50; long long keeps the subtraction of far apart edges from overflowing.
    if (rect.left == CW_USEDEFAULT) {
        x = y = cx = cy = CW_USEDEFAULT;
        return;
    }
    x = rect.left;
    y = rect.top;
    cx = static_cast<int>(static_cast<long long>(rect.right) - rect.left);
    cy = static_cast<int>(static_cast<long long>(rect.bottom) - rect.top);
}

// The first part of a document string, up to its first '\n'.
CString FirstPart(const CString& text) {
    const std::string s(text.GetString());
    return CString(s.substr(0, s.find('\n')).c_str());
}

} // namespace

const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_RECALCPARENT, OnRecalcParent)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMessage)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheckRange)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

LRESULT CFrameWnd::OnSysCommandMessage(WPARAM wParam, LPARAM lParam) {
    // The low four bits of a WM_SYSCOMMAND code are the system's own and are masked off. The low
    // byte of lParam is the letter pressed with Alt, or 0 for none, which makes TrackKeyboard
    // select the first item.
    if ((wParam & 0xFFF0) == SC_KEYMENU && m_wndMenuBar.m_hWnd &&
        m_wndMenuBar.TrackKeyboard(static_cast<char>(lParam & 0xFF)))
        return 0;
    return DefWindowProc(WM_SYSCOMMAND, wParam, lParam);
}

CFrameWnd::~CFrameWnd() {
    // The menu bar goes with the frame; a menu made elsewhere and set later belongs to its maker.
    if (m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    // The frame paints nothing over its bars and view.
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
    HMENU menu = nullptr;
    if (lpszMenuName) {
        menu = ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName);
        if (!menu)
            return FALSE;
    }
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    int x, y, cx, cy;
    PlaceOf(rect, x, y, cx, cy);
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy,
                  pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, menu, pContext)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrameFrom(HINSTANCE hResources, UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                              CCreateContext* pContext) {
    // A missing string leaves the title empty, and a missing menu or accelerator table is no
    // failure: OnCreate then makes no menu bar and PreTranslateMessage skips the accelerators.
    char text[256] = {};
    ::LoadStringA(hResources, nIDResource, text, static_cast<int>(sizeof text));
    m_strTitle = FirstPart(CString(text));
    HMENU menu = ::LoadMenuA(hResources, MAKEINTRESOURCEA(nIDResource));
    m_hAccelTable = ::LoadAcceleratorsA(hResources, MAKEINTRESOURCEA(nIDResource));
    int x, y, cx, cy;
    PlaceOf(rectDefault, x, y, cx, cy);
    if (!CreateEx(0, nullptr, m_strTitle, dwDefaultStyle, x, y, cx, cy, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                  menu, pContext)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    // Taken over only once the window exists, as the failure path above destroys the menu itself
    // and the destructor would destroy it again.
    m_hMenuDefault = menu;
    // Without a context nobody else sends the views their first update.
    if (!pContext)
        InitialUpdateFrame(nullptr, FALSE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The menu bar is made before the view's pane, so it is there for the layout below. A return
    // of -1 from this method makes CreateEx fail.
    if (HMENU menu = ::GetMenu(m_hWnd))
        if (!m_wndMenuBar.Create(this, menu))
            return -1;
    auto* context = lpCreateStruct ? static_cast<CCreateContext*>(lpCreateStruct->lpCreateParams) : nullptr;
    if (!OnCreateClient(lpCreateStruct, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // AFX_IDW_PANE_FIRST is the id by which RecalcLayout and InitialUpdateFrame find the view
    // again. Having no view class is no failure; the frame just stays without a view.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    if (!pContext || !pContext->m_pNewViewClass)
        return nullptr;
    // The class is known only at run time, so the cast waits for IsKindOf. An object of another
    // class is deleted here; deleting null has no effect.
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = object && object->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(object) : nullptr;
    if (!view) {
        delete object;
        return nullptr;
    }
    const RECT empty{0, 0, 0, 0};
    // A view that fails to be made deletes itself (PostNcDestroy).
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, empty, this, nID, pContext))
        return nullptr;
    return view;
}

// Cuts a strip off the remaining rectangle for each visible bar and gives the rest to the pane. In
// a client area of 800 by 600, a top bar 22 high takes 0 to 22, a bottom bar 20 high takes 580 to
// 600, and the pane gets 800 by 558 at y 22. Moving a child can bring a request back here; the
// flag drops it and must be cleared on the way out.
void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    CRect rest;
    GetClientRect(&rest);
    // Bars in the order they were made: each takes a strip off the side it lies on.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* wnd = FromHandlePermanent(child);
        if (!wnd || !wnd->IsKindOf(RUNTIME_CLASS(CControlBar)))
            continue;
        auto* bar = static_cast<CControlBar*>(wnd);
        if (!bar->IsVisible())
            continue;
        const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
        const bool horz = (align & CBRS_ORIENT_HORZ) != 0 || align == 0;
        const CSize size = bar->CalcFixedLayout(TRUE, horz ? TRUE : FALSE);
        CRect place = rest;
        // The max and min stop a bar larger than the room left at the opposite edge, so rest
        // shrinks to nothing instead of turning inside out.
        if (align & CBRS_ALIGN_BOTTOM) {
            place.top = std::max(rest.top, rest.bottom - size.cy);
            rest.bottom = place.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            place.right = std::min(rest.right, rest.left + size.cx);
            rest.left = place.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            place.left = std::max(rest.left, rest.right - size.cx);
            rest.right = place.left;
        } else {
            place.bottom = std::min(rest.bottom, rest.top + size.cy);
            rest.top = place.bottom;
        }
        bar->MoveWindow(&place);
    }
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST))
        ::MoveWindow(pane, rest.left, rest.top, rest.Width(), rest.Height(), TRUE);
    m_bInRecalcLayout = FALSE;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

LRESULT CFrameWnd::OnRecalcParent(WPARAM, LPARAM) {
    RecalcLayout();
    return 0;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
    CWnd* wnd = FromHandlePermanent(::GetDlgItem(m_hWnd, static_cast<int>(nID)));
    return wnd && wnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(wnd) : nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
    if (!pBar || !pBar->m_hWnd)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (!bDelay)
        RecalcLayout();
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    // The command id doubles as the bar's child id. If the frame has no such bar, ContinueRouting
    // leaves the item to the next handler in the route.
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::OnBarCheckRange(UINT nID) {
    OnBarCheck(nID);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
    CControlBar* bar = GetControlBar(nID);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    if (!m_hWnd)
        return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        CWnd* wnd = FromHandlePermanent(child);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CControlBar)) && static_cast<CControlBar*>(wnd)->IsVisible())
            static_cast<CControlBar*>(wnd)->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUIMessage(WPARAM, LPARAM) {
    OnIdleUpdateCmdUI();
    return 0;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* old = m_pViewActive;
    if (pViewNew == old)
        return;
    // Set before the notifications, so a view that asks the frame already finds the new state, and
    // a nested call for the same view ends at the test above.
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view first (it passes on to its document), then the frame, then the application.
    if (CView* view = m_pViewActive)
        if (view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = platform::FrameworkApp())
        if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg && m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) ? TRUE : FALSE;
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
    CWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    // The popups that the menu bar opens arrive here too, since OpenItem names the frame as their
    // owner.
    if (bSysMenu || !pPopupMenu)
        return;
    // System commands (0xF000 and up) are never greyed for want of a handler.
    UpdateMenuItems(this, pPopupMenu, m_bAutoMenuEnable);
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
    // Done before the title is set, as the title comes from the active view's document. A pane
    // that is not itself a CView, such as a splitter, leaves the active view unset.
    if (!m_pViewActive) {
        CWnd* pane = FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(pane));
    }
    // Every view of the frame, at any depth (views inside splitters too), gets its first update.
    std::vector<HWND> pending{m_hWnd};
    // The list grows while it is walked, so the walk goes by index: push_back may move the storage
    // and spoil iterators. A window is updated before its children, and 4096 bounds the windows
    // whose children are visited.
    for (std::size_t i = 0; i < pending.size() && i < 4096; ++i) {
        for (HWND child = ::GetWindow(pending[i], GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            pending.push_back(child);
            ::SendMessageA(child, WM_INITIALUPDATE, 0, 0);
        }
    }
    OnUpdateFrameTitle(TRUE);
    if (bMakeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* doc = GetActiveDocument();
    // A document titled "Notes" in a frame titled "Editor" gives "Notes - Editor"; without a
    // document title the frame's own title stands alone.
    CString title = m_strTitle;
    if (bAddToTitle && doc && !doc->GetTitle().IsEmpty()) {
        title = doc->GetTitle();
        title += " - ";
        title += m_strTitle;
    }
    SetWindowText(title);
}

void CFrameWnd::OnClose() {
    if (CDocument* doc = GetActiveDocument())
        if (!doc->CanCloseFrame(this))
            return;
    CWinApp* app = platform::FrameworkApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the main window closes its documents and ends the program.
        if (CDocument* doc = GetActiveDocument()) {
            // Closing the document can take this frame with it, so the method returns without
            // touching a member or calling DestroyWindow.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // A parent hears WM_DESTROY before its children, so the pointer is dropped while the views
    // still exist, and no later command or title update follows it to a dead one.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = platform::FrameworkApp();
    // The application must keep no pointer to a frame that may be deleted below. The deletion
    // comes last because no member may be read after it.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    if (m_bAutoDelete)
        delete this;
}

CFrameWnd* AfxGetParentFrame(const CWnd* pWnd) {
    if (!pWnd)
        return nullptr;
    // The search starts at the parent, so a frame passed in yields the one around it, not itself.
    // Windows without a permanent C++ object are climbed past, up to 256 levels.
    HWND hwnd = ::GetParent(pWnd->GetSafeHwnd());
    for (int depth = 0; hwnd && depth < 256; ++depth) {
        CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(wnd);
        hwnd = ::GetParent(hwnd);
    }
    return nullptr;
}
