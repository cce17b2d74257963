#include "viewer/view/CDicomView.h"

#include <cstring>
#include <mutex>

#include "dicomlib/CLangFile.h"
#include "pixels/LoadDicomImage.h"
#include "platform/com/objbase.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/view/CImageView.h"

IMPLEMENT_DYNCREATE(CDicomView, CMorvane_Wrapper)

namespace {

// The tree's picture of an image no viewport shows.
constexpr int kImageIcon = 2;

const char* NoticeKey(int fault) {
    switch (static_cast<ImageFault>(fault)) {
    case ImageFault::kMissing:
        return "MsgGaldricImageView_missing";
    case ImageFault::kUnsupported:
        return "MsgGaldricImageView_unsupported";
    default:
        return "MsgGaldricImageView_damaged";
    }
}

// The language text without its "%s" (where the file's name goes: the notice puts it on a line of its own),
// each "\n" made a line break. The text comes from the language file, so it is never used as a printf format.
std::string Fill(const char* text) {
    std::string out;
    for (const char* c = text; c && *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            ++c;
        } else if (c[0] == '\\' && c[1] == 'n') {
            out += '\n';
            ++c;
        } else {
            out += *c;
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The file as the disc names it: the program's path without the disc folder in front.
std::string DiscName(const char* path) {
    return browser::DiscFileName(path ? path : "");
}

} // namespace

CDicomView::CDicomView() = default;

CDicomView::~CDicomView() {
    DestroyControl();
}

std::string CDicomView::NoticeText(const char* key) {
    return Fill(gLangFile.GetText(key).GetString());
}

std::string CDicomView::ControlFileAtFault() {
    return com::ClassFileAtFault(CLSID_MorvaneCtrl);
}

BOOL CDicomView::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                        UINT nID, void*) {
    m_bCreated = 1;
    return CreateControl(CLSID_MorvaneCtrl, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CDicomView::ShowDataset(DcmData* dataset, int fileIndex, const char* path, HTREEITEM item) {
    DcmData* previous = m_pDataset;
    m_hTreeItem = item;
    m_pDataset = dataset;
    const char* text = path ? path : "";
    std::strncpy(m_szPath, text, kPathChars - 1);
    m_szPath[kPathChars - 1] = '\0';
    m_notice.Hide();
    BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(dataset), static_cast<short>(fileIndex), text);
    ReleaseDisplayBuffers(previous);
}

void CDicomView::ShowUnshownFile(int, const char* path, HTREEITEM item, int fault) {
    ClearImage();
    m_hTreeItem = item;
    std::strncpy(m_szPath, path ? path : "", kPathChars - 1);
    m_szPath[kPathChars - 1] = '\0';
    m_notice.Show(this, Fill(gLangFile.GetText(NoticeKey(fault)).GetString()), DiscName(path));
}

void CDicomView::ShowSeriesWithoutImage(const char* label) {
    ClearImage();
    m_notice.Show(this, Fill(gLangFile.GetText("MsgGaldricImageView_noimage").GetString()), label ? label : "");
}

void CDicomView::ShowFile(const char* patientName, const char* studyUid, const char* path, int fileIndex,
                          HTREEITEM item) {
    m_hTreeItem = item;
    m_notice.Hide();
    ReadImageUS(patientName ? patientName : "", studyUid ? studyUid : "", path ? path : "",
                static_cast<short>(fileIndex));
}

void CDicomView::ClearImage() {
    DcmData* previous = m_pDataset;
    m_szPath[0] = '\0';
    m_notice.Hide();
    if (GetControlUnknown())
        ClearBitmap();
    m_pDataset = nullptr;
    ReleaseDisplayBuffers(previous);
    if (m_hTreeItem) {
        if (gListTree && gListTree->m_hWnd)
            gListTree->GetTreeCtrl().SetItemImage(m_hTreeItem, kImageIcon, kImageIcon);
        m_hTreeItem = nullptr;
    }
}

void CDicomView::ReleaseDisplayBuffers(DcmData* previous) {
    if (!previous || previous == m_pDataset || !GetControlUnknown())
        return;
    // Only what the series cache keeps: a dataset a pinned control owned goes whole once unshown.
    {
        std::lock_guard<std::mutex> hold(gReaderLock);
        if (!IsCachedDataset(previous))
            return;
    }
    if (gImageView)
        for (int j = 0; j < gImageView->GetViewportCount(); ++j)
            if (const CDicomView* other = gImageView->GetViewport(j); other && other->m_pDataset == previous)
                return;
    // Through the control, which stops its display thread first when it still paints from them.
    FreeBuffer32Pixel(reinterpret_cast<LONGLONG>(previous));
}

void CDicomView::DestroyControl() {
    if (m_sink) {
        m_sink->Disconnect();
        m_sink.Release();
    }
    if (GetControlUnknown() || m_hWnd)
        DestroyWindow();
}
