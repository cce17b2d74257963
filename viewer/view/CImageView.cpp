// The viewport grid: cells, frames, and the controls made and taken down as the number of viewports changes.
#include "viewer/view/CImageView.h"

#include <algorithm>
#include <cstdio>

#include "dicomlib/CLogFile.h"
#include "dicomlib/DcmData.h"
#include "dicomlib/cDir.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CWindowDC.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/paths.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/BrowserKeys.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/cDCMDir.h"
#include "viewer/shell/AnnotationLayers.h"
#include "viewer/shell/CIniFileReader.h"
#include "viewer/view/ImageViewFrame.h"

IMPLEMENT_DYNCREATE(CImageView, CView)

BEGIN_MESSAGE_MAP(CImageView, CView)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
ON_MESSAGE(CImageView::kWindowSyncedMessage, OnWindowSynced)
END_MESSAGE_MAP()

namespace {

constexpr int kControlInset = 2;
constexpr int kPinStrip = 10;
constexpr COLORREF kGround = RGB(0, 0, 0); // the view's surface between the cells' frames
constexpr const char* kBaseAnnotKey = "SOFTWARE\\Q7M\\PELLIX1.0";

// A program file as the notices name disc files: from the disc's folder when it lies on the disc, else whole.
std::string ProgramFileName(const std::string& nativePath) {
    std::string disc = winpath::FullWinPath(gDicomDir.GetDiscFolder());
    if (!disc.empty() && disc.back() != '\\')
        disc += '\\';
    return browser::DiscFileName(winpath::FromNative(nativePath), disc);
}

struct GridShape {
    int count, rows, columns;
};
constexpr GridShape kGridShapes[] = {{2, 1, 2}, {4, 2, 2},  {6, 2, 3},  {8, 2, 4},
                                     {9, 3, 3}, {12, 3, 4}, {16, 4, 4}, {20, 4, 5}};

// The wait cursor for the length of a grid change.
class WaitCursor {
public:
    WaitCursor() : m_previous(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_previous); }

private:
    HCURSOR m_previous;
};

} // namespace

CImageView::CImageView()
    : m_pViewports(new CDicomView*[kMaxViewports]()), m_penFrame(PS_SOLID, 4, RGB(255, 255, 255)),
      m_penFocus(PS_SOLID, 2, RGB(255, 0, 0)), m_brushPin(RGB(255, 255, 0)),
      m_pSyncThread(std::make_unique<AThread>(this)) {
    {
        SyncLock lock;
        for (ViewportSyncRecord& record : gSyncRecords)
            record = ViewportSyncRecord();
        for (ViewportPinRecord& pin : gPinRecords)
            pin.Clear();
        gPinnedCount = 0;
    }
    gImageView = this;
    gViewportCalls.ApplyAnnotateLevel = [this](const char* level, const char* levelOff, int choice) {
        ApplyAnnotateLevel(level, levelOff, choice);
    };
    gViewportCalls.UpdateAnnotParamsOnAll = [this](int showInfo, CFont* font, COLORREF colour, int penStyle,
                                                   int penWidth) {
        UpdateAnnotParamsOnAll(showInfo, reinterpret_cast<LONGLONG>(font), static_cast<LONG>(colour),
                               penStyle, penWidth);
    };
    gViewportCalls.SetDisplaySetting = [this](int code) { SetDisplaySetting(code); };
    gViewportCalls.ApplyContrast = [this](int width, int centre, int index) {
        ApplyContrast(width, centre, index);
    };
}

CImageView::~CImageView() {
    m_pSyncThread->Stop();
    // A view that never had its window still takes a running cine with it.
    delete gCinePlayer;
    gCinePlayer = nullptr;
    RemoveAllViewports();
    delete[] m_pViewports;
    m_pViewports = nullptr;
    if (gImageView == this) {
        gImageView = nullptr;
        gViewportCalls = ViewportCalls();
    }
}

void CImageView::OnDestroy() {
    // The cine steps the tree into these viewports: it ends with them. The controls are taken down while
    // their parent still exists, so each can still be asked who owns the dataset it shows.
    StopCineThread();
    m_pSyncThread->Stop();
    RemoveAllViewports();
    CView::OnDestroy();
}

void CImageView::RemoveAllViewports() {
    for (int i = 0; i < kMaxViewports; ++i)
        if (m_pViewports[i])
            RemoveViewport(i);
}

CDicomView* CImageView::GetViewport(int viewport) const {
    return viewport >= 0 && viewport < m_nViewportCount && viewport < kMaxViewports ? m_pViewports[viewport]
                                                                                    : nullptr;
}

HTREEITEM CImageView::GetViewportItem(int viewport) const {
    const CDicomView* view = GetViewport(viewport);
    return view ? view->m_hTreeItem : nullptr;
}

BOOL CImageView::IsPinned(int viewport) const {
    if (viewport < 0 || viewport >= kPinRecords)
        return FALSE;
    SyncLock lock;
    return gPinRecords[viewport].viewport != -1;
}

void CImageView::LayoutCells(int left, int top, int right, int bottom, int count) {
    for (CRect& cell : m_rcCells)
        cell.SetRectEmpty();
    int rows = 1, columns = 1;
    for (const GridShape& shape : kGridShapes)
        if (shape.count == count) {
            rows = shape.rows;
            columns = shape.columns;
        }
    // Right and bottom edges come from R and B themselves, not from the width and height.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            m_rcCells[r * columns + c].SetRect(left + (right / columns) * c, top + (bottom / rows) * r,
                                               (c + 1) * right / columns, (r + 1) * bottom / rows);
}

void CImageView::PlaceControl(int viewport, BOOL repaint) {
    CDicomView* view = GetViewport(viewport);
    if (!view || !view->m_hWnd)
        return;
    CRect rect = m_rcCells[viewport];
    rect.DeflateRect(kControlInset, kControlInset);
    if (IsPinned(viewport))
        rect.left += kPinStrip;
    view->MoveWindow(&rect, repaint);
    view->PlaceNotice();
}

void CImageView::DrawCellFrame(int left, int top, int right, int bottom, CPen* pen) {
    if (!m_hWnd)
        return;
    CWindowDC dc(this);
    CPen* oldPen = dc.SelectObject(pen);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(left, top, right, bottom);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CImageView::DrawFocusFrame(int mode) {
    if (m_nFocused < 0 || m_nFocused >= kMaxViewports)
        return;
    CRect cell = m_rcCells[m_nFocused];
    if (mode == 0) {
        cell.DeflateRect(1, 1);
        DrawCellFrame(cell.left, cell.top, cell.right, cell.bottom, &m_penFocus);
    } else if (mode == 1) {
        DrawCellFrame(cell.left, cell.top, cell.right, cell.bottom, &m_penFrame);
    }
}

void CImageView::PaintFrames(BOOL strips) {
    if (!m_hWnd)
        return;
    for (int i = 0; i < m_nViewportCount; ++i)
        if (i != m_nFocused)
            DrawCellFrame(m_rcCells[i].left, m_rcCells[i].top, m_rcCells[i].right, m_rcCells[i].bottom,
                          &m_penFrame);
    if (strips) {
        CWindowDC dc(this);
        for (int i = 0; i < m_nViewportCount; ++i) {
            if (!IsPinned(i))
                continue;
            CRect inset = m_rcCells[i];
            inset.DeflateRect(kControlInset, kControlInset);
            CRect strip(inset.left, inset.top, inset.left + kPinStrip, inset.bottom);
            dc.FillRect(&strip, &m_brushPin);
        }
    }
    DrawFocusFrame(0);
}

void CImageView::ClearAroundControls() {
    if (!m_hWnd)
        return;
    CWindowDC dc(this);
    for (int i = 0; i < m_nViewportCount; ++i)
        if (const CDicomView* view = GetViewport(i); view && view->m_hWnd) {
            CRect control;
            view->GetWindowRect(&control);
            ScreenToClient(&control);
            dc.ExcludeClipRect(&control);
        }
    dc.FillSolidRect(&m_rcClient, kGround);
}

void CImageView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (!m_hWnd)
        return;
    CRect rect;
    GetWindowRect(&rect);
    ScreenToClient(&rect);
    LayoutCells(rect.left, rect.top, rect.right, rect.bottom, m_nViewportCount);
    m_rcClient = rect;
    for (int i = 0; i < m_nViewportCount; ++i)
        PlaceControl(i, FALSE);
    ClearAroundControls();
    PaintFrames(TRUE);
    PlaceGridNotice();
}

void CImageView::PlaceGridNotice() {
    // Where the first viewport's control would lie: inside the cell's frame.
    CRect area = m_rcCells[0];
    area.DeflateRect(kControlInset, kControlInset);
    m_notice.SetArea(area);
    m_notice.Place();
}

void CImageView::OnPaint() {
    {
        CPaintDC dc(this); // validates; the frames go through the window DC as on resize
    }
    PaintFrames(TRUE);
}

void CImageView::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    PaintFrames(FALSE);
}

BOOL CImageView::OnEraseBkgnd(CDC*) {
    return TRUE; // the controls cover the cells; the frames are painted over the rest
}

void CImageView::OnDraw(CDC*) {}

BOOL CImageView::CreateViewport(int viewport) {
    if (!m_pViewports[viewport])
        m_pViewports[viewport] = new CDicomView;
    CDicomView* view = m_pViewports[viewport];
    if (!view->GetControlUnknown()) {
        if (!view->Create(nullptr, "", WS_VISIBLE, m_rcCells[viewport], this, CDicomView::kControlId)) {
            gLogFile.LOG_fn_Write("Impossible de Créer le Contrôle_ImageView_Viewer "_cp1252);
            delete view;
            m_pViewports[viewport] = nullptr;
            return FALSE;
        }
        ConnectEvents(*view);
    }
    view->MoveWindow(&m_rcCells[viewport], TRUE);
    view->PlaceNotice();
    view->SetIndexCurrent(static_cast<short>(viewport));
    view->SetAnnotateLevel(gAnnotApplyChoice == 1 ? gAnnotLevelOff : gAnnotLevel);
    return TRUE;
}

void CImageView::SayControlNotCreated() {
    const std::string reason = CDicomView::NoticeText("MsgGaldricImageView_nocontrol");
    const std::string file = ProgramFileName(CDicomView::ControlFileAtFault());
    const bool anyControl = std::any_of(m_pViewports, m_pViewports + kMaxViewports,
                                        [](const CDicomView* v) { return v && v->GetControlUnknown(); });
    if (!anyControl && m_hWnd) {
        PlaceGridNotice();
        m_notice.Show(this, reason, file);
    }
    AfxMessageBox((reason + "\n" + file).c_str(), MB_OK | MB_ICONSTOP);
}

int CImageView::RemoveViewport(int viewport) {
    CDicomView* view = m_pViewports[viewport];
    if (!view)
        return 0;
    int counted = 0;
    if (view->GetControlUnknown()) {
        if (!IsNonDicomSeries()) {
            // State 0: the control's viewport owns the dataset (a pinned image outliving its series).
            if (view->GetControlStat() == 0)
                DeleteControlOwnedDataset(viewport);
            else if (view->m_pDataset)
                counted = 1;
        } else if (view->GetIndexCxImage() != -1) {
            counted = 1;
        }
    }
    view->ClearImage();
    view->DestroyControl();
    {
        SyncLock lock;
        if (gPinRecords[viewport].viewport != -1) {
            gPinRecords[viewport].Clear();
            --gPinnedCount;
        }
    }
    delete view;
    m_pViewports[viewport] = nullptr;
    return counted;
}

void CImageView::DeleteControlOwnedDataset(int viewport) {
    CDicomView* owner = viewport >= 0 && viewport < kMaxViewports ? m_pViewports[viewport] : nullptr;
    DcmData* dataset = owner ? owner->m_pDataset : nullptr;
    if (!dataset)
        return;
    // Every viewport showing it lets go first, so none keeps a dangling pointer.
    for (int i = 0; i < kMaxViewports; ++i)
        if (m_pViewports[i] && m_pViewports[i]->m_pDataset == dataset)
            m_pViewports[i]->ClearImage();
    delete dataset;
}

int CImageView::SetViewportCount(int count) {
    WaitCursor wait;
    StopCineThread();
    if (count == m_nViewportCount)
        return 0;
    const SHORT focused = m_nFocused;
    const unsigned readbacks = m_nFocusReadbacks;
    // The files shown into the grid and shown again from the series' first image are painted once, when
    // the grid is laid out: painted as they came, each new viewport was drawn three times.
    struct ChangingGrid {
        bool& flag;
        bool was;
        explicit ChangingGrid(bool& f) : flag(f), was(f) { flag = true; }
        ~ChangingGrid() { flag = was; }
    } changing(m_bChangingGrid);
    if (count < 1 || count > kMaxViewports)
        return 0; // the table has 20 slots; anything else is a caller's mistake, not a grid
    if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        LayoutCells(client.left, client.top, client.right, client.bottom, count);
    } else {
        LayoutCells(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom, count);
    }
    m_pSyncThread->Stop();
    if (m_hWnd)
        SetCapture();
    const int old = std::max(m_nViewportCount, 0);
    if (count > old) {
        if (gListTree && gListTree->m_hWnd) {
            HTREEITEM caret = gListTree->GetTreeCtrl().GetSelectedItem();
            if (!caret || gListTree->GetLevel(caret) != kLevelImage)
                gListTree->SelectImageAtCount();
        }
        for (int i = old; i < count; ++i) {
            if (!CreateViewport(i)) {
                // The grid keeps its former count: what this change made so far goes again.
                for (int j = old; j < i; ++j)
                    RemoveViewport(j);
                ReleaseCapture();
                LayoutCells(m_rcClient.left, m_rcClient.top, m_rcClient.right, m_rcClient.bottom,
                            m_nViewportCount);
                m_pSyncThread->Start();
                SayControlNotCreated();
                return 0;
            }
        }
        // New viewports are in the grid from here, so the loader can put files into them.
        m_nViewportCount = count;
        m_notice.Hide();
        for (int i = old; i < count; ++i) {
            if (gMultiMode)
                ApplyAccumulatedSync(0, i);
            else if (!m_bTextShown)
                m_pViewports[i]->SetHideShowText(1);
            if (IsNonDicomSeries())
                ShowNonDicomOrClear(i, m_nLastShownFile + 1);
            else
                ShowFileOrClear(m_nLastShownFile + 1, i);
        }
    } else {
        int counted = 0;
        for (int i = count; i < old && i < kMaxViewports; ++i)
            counted += RemoveViewport(i);
        m_nLastShownFile -= counted;
        if (m_nFocused >= count)
            m_nFocused = static_cast<SHORT>(count - 1);
    }
    m_nViewportCount = count;
    m_pSyncThread->Start();
    ShowSeriesAgain();
    // The focus went with its viewport: the frame describes the viewport that has it now, unless showing
    // the series again has just read it back.
    if (m_nFocused != focused && m_nFocusReadbacks == readbacks)
        ReadBackFocused();
    ReleaseCapture();
    return 1;
}

void CImageView::ShowSeriesAgain() {
    const char* path = FirstShownPath();
    if (!path || !*path || !gListTree || !gListTree->m_hWnd)
        return;
    if (HTREEITEM item = gListTree->FindItemOfPath(path)) {
        if (gBrowserFrame)
            gBrowserFrame->LoadItemIntoViewports(item);
        gListTree->MarkDisplayedImages();
    }
}

void CImageView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    if (length > 0 && length < sizeof folder) {
        cDir dir;
        if (dir.IsDriveRoot(folder)) {
            char pellix[MAX_PATH + 16];
            std::snprintf(pellix, sizeof pellix, "%s\\PELLIX", folder);
            SetCurrentDirectoryA(pellix);
        }
    }
    BindControls();
}

void CImageView::BindControls() {
    int count = m_nSavedViewportCount;
    if (count < 1 || count > kMaxViewports)
        count = m_nViewportCount >= 1 && m_nViewportCount <= kMaxViewports ? m_nViewportCount : 1;
    m_nSavedViewportCount = -1;
    m_nViewportCount = 0;
    if (!SetViewportCount(count)) {
        m_nViewportCount = 1; // nothing was made; the table is empty and every operation finds no control
        return;               // and the person has been told why
    }
    CDicomView* first = m_pViewports[0];
    first->SetBaseAnnotKey(kBaseAnnotKey);
    CIniFileReader reader;
    int layers = 0;
    std::vector<StoredAnnotationLayer> stored = reader.ReadAnnotations(&layers, "Annot.ini");
    if (layers > 0 && !stored.empty()) {
        // The control copies the layers it is handed; the viewer's go when the call returns.
        HandAnnotationLayers(stored,
                             [first](LONGLONG array, LONG count) { first->LoadAllHistoAnn(array, count); });
        FreeAnnotationArray(stored, layers);
    }
    if (gImageViewFrame)
        gImageViewFrame->LoadAnnotationLevel();
    ApplyAnnotateLevel(gAnnotLevel, gAnnotLevelOff, gAnnotApplyChoice);
    ApplyMultiModeSetting();
}

void CImageView::CloseAllViewports() {
    for (int i = 0; i < m_nViewportCount && i < kMaxViewports; ++i)
        if (m_pViewports[i])
            m_pViewports[i]->ClearImage();
    StopPrefetch();
    StopCineThread();
    m_pSyncThread->Stop();
}

void CImageView::UpdateViewport(int viewport) {
    if (CDicomView* view = GetViewport(viewport); view && view->m_hWnd && !m_bChangingGrid)
        view->UpdateWindow();
}

void CImageView::RefreshViewport(int viewport) {
    CDicomView* view = GetViewport(viewport);
    if (!view || !view->m_hWnd)
        return;
    if (m_bChangingGrid)
        view->Invalidate(FALSE);
    else
        view->Refresh();
}
