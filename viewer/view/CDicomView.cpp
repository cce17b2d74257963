#include "viewer/view/CDicomView.h"

#include <cstring>

#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"

IMPLEMENT_DYNCREATE(CDicomView, CMorvane_Wrapper)

namespace {

// The tree's picture of an image no viewport shows.
constexpr int kImageIcon = 2;

} // namespace

CDicomView::CDicomView() = default;

CDicomView::~CDicomView() {
    DestroyControl();
}

BOOL CDicomView::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID, void*) {
    m_bCreated = 1;
    return CreateControl(CLSID_MorvaneCtrl, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CDicomView::ShowDataset(DcmData* dataset, int fileIndex, const char* path, HTREEITEM item) {
    m_hTreeItem = item;
    m_pDataset = dataset;
    const char* text = path ? path : "";
    std::strncpy(m_szPath, text, kPathChars - 1);
    m_szPath[kPathChars - 1] = '\0';
    BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(dataset), static_cast<short>(fileIndex), text);
}

void CDicomView::ShowFile(const char* patientName, const char* studyUid, const char* path, int fileIndex,
                          HTREEITEM item) {
    m_hTreeItem = item;
    ReadImageUS(patientName ? patientName : "", studyUid ? studyUid : "", path ? path : "",
                static_cast<short>(fileIndex));
}

void CDicomView::ClearImage() {
    m_szPath[0] = '\0';
    if (GetControlUnknown())
        ClearBitmap();
    m_pDataset = nullptr;
    if (m_hTreeItem) {
        if (gListTree && gListTree->m_hWnd)
            gListTree->GetTreeCtrl().SetItemImage(m_hTreeItem, kImageIcon, kImageIcon);
        m_hTreeItem = nullptr;
    }
}

void CDicomView::DestroyControl() {
    if (m_sink) {
        m_sink->Disconnect();
        m_sink.Release();
    }
    if (GetControlUnknown() || m_hWnd)
        DestroyWindow();
}
