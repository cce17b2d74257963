#include "CMainFrame.h"

CMainFrame* gMainFrame = nullptr;
int gScreenWidth = 0;
int gScreenHeight = 0;
std::atomic<int> gViewerLayoutActive{0};
int gHierarchicalLists = 1;
BYTE gExamListShown = 1;
int gHideExamListOnce = 1;
UINT gActiveCineCommand = 0;
ConfigDlg* gCineDialog = nullptr;

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() {
    if (gMainFrame == this)
        gMainFrame = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    return CFrameWnd::OnCreateClient(lpcs, pContext);
}

int CMainFrame::IsViewerLayoutActive() {
    return gViewerLayoutActive;
}
void CMainFrame::DisableMouseMove() {}
int CMainFrame::GetViewportCount() {
    return 1;
}
int CMainFrame::GetPinnedCount() {
    return 0;
}
int CMainFrame::IsSyncRunning() {
    return 0;
}
void CMainFrame::LoadItemIntoViewports(HTREEITEM) {}
HTREEITEM CMainFrame::GetViewportItem(int) {
    return nullptr;
}
