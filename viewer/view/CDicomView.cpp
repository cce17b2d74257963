#include "viewer/view/CDicomView.h"

#include <cstring>

#include "dicomlib/CLangFile.h"
#include "pixels/LoadDicomImage.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"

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
    m_notice.Hide();
    BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(dataset), static_cast<short>(fileIndex), text);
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
    m_szPath[0] = '\0';
    m_notice.Hide();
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
