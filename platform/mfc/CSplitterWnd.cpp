/*
 * Lays out a fixed grid of child windows and lets the user resize it by dragging the bars between
 * them. Each axis keeps ideal, minimum and current sizes: RecalcLayout turns ideal into current
 * sizes, and painting, hit testing and tracking all derive bar positions from the current ones
 * through RowTop and ColumnLeft. A drag runs from OnLButtonDown through OnMouseMove to
 * StopTracking, which writes only a new ideal size and then lays out again. During the drag
 * nothing but an outline moves, shown in up to two small child windows that OnInvertTracker
 * switches on and off.
 */
#include "platform/mfc/CSplitterWnd.h"

#include <algorithm>

#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CView.h"
#include "platform/ui/input.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/errors.h"

namespace {

// Sixteen panes also mean at most fifteen bars per axis, which is what the hit codes have room
// for.
constexpr int kMaxPanes = 16; // pane ids leave 16 columns per row
constexpr const char* kTrackerClass = "AfxSplitterTracker";

// Sizes along one axis: each entry its ideal size while room is left (below its minimum it folds to 0),
// the last one what remains.
template <class Info> void LayoutRowCol(Info* info, int count, int size, int gap) {
    // With 500 to share, a gap of 7 and ideal sizes of 200 and 100 before the last entry, the
    // results are 200, 100 and 186. An entry cut short by the remaining room is checked against
    // its minimum too, so it may fold although its ideal size is large enough.
    for (int i = 0; i < count; ++i) {
        if (size <= 0) {
            info[i].nCurSize = 0;
            continue;
        }
        // The last entry ignores its own ideal and minimum sizes.
        if (i == count - 1) {
            info[i].nCurSize = size;
            break;
        }
        int cur = std::min(std::max(info[i].nIdealSize, 0), size);
        if (cur < info[i].nMinSize)
            cur = 0;
        info[i].nCurSize = cur;
        // The gap is taken off even after an entry that folded to 0, because its bar stays visible
        // and can be dragged open again.
        size -= cur + gap;
    }
}

// The outline drawn while a bar is dragged: a plain window over the panes.
LPCSTR TrackerClass() {
    // The static makes registration run once, on first use. A class that is already there under
    // this name counts as success.
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        // A window class takes a system colour as its index plus one in place of a brush;
        // DefWindowProc then fills the window with it, so the outline needs no paint code.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_3DDKSHADOW + 1));
        wc.lpszClassName = kTrackerClass;
        return ::RegisterClassA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kTrackerClass : nullptr;
}

} // namespace

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_CANCELMODE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (!pParentWnd || m_hWnd || nRows < 1 || nCols < 1 || nRows > kMaxPanes || nCols > kMaxPanes)
        return FALSE;
    // Counts and size tables are filled in before the window is made, since creation can already
    // send WM_SIZE and so reach RecalcLayout.
    m_nMaxRows = m_nRows = nRows;
    m_nMaxCols = m_nCols = nCols;
    // There is one entry more than there are rows, so GetRowInfo and SetRowInfo also accept the
    // index nRows; the layout does not read that entry.
    m_pRowInfo.assign(static_cast<std::size_t>(nRows) + 1, CRowColInfo{0, 0, 0});
    m_pColInfo.assign(static_cast<std::size_t>(nCols) + 1, CRowColInfo{0, 0, 0});
    const RECT empty{0, 0, 0, 0};
    // WS_CLIPCHILDREN keeps the painting of the bars off the panes. The window starts empty and
    // gets its real size later through OnSize.
    return CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, empty, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
    if (!m_hWnd || !pViewClass || row < 0 || row >= m_nRows || col < 0 || col >= m_nCols)
        return FALSE;
    if (GetPane(row, col))
        return FALSE;
    // The sizes belong to the whole column and row, so the last pane made decides: widths of 100
    // and then 150 in the same column leave 150. They take effect at the next RecalcLayout, which
    // is not called here.
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = sizeInit.cx;
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = sizeInit.cy;
    CObject* object = pViewClass->CreateObject();
    if (!object || !object->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete object;
        return FALSE;
    }
    auto* pane = static_cast<CWnd*>(object);
    const bool view = pane->IsKindOf(RUNTIME_CLASS(CView));
    // A plain window is held here so that the early return below frees it. A view is left out,
    // because deleting it here as well would free it twice.
    std::unique_ptr<CWnd> owned(view ? nullptr : pane);
    const RECT rect{0, 0, sizeInit.cx, sizeInit.cy};
    // A view that fails to be made deletes itself.
    if (!pane->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(IdFromRowCol(row, col)),
                      pContext))
        return FALSE;
    // From here on the C++ object of a plain pane lives as long as the splitter object.
    if (owned)
        m_ownedPanes.push_back(std::move(owned));
    return TRUE;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    if (row < 0 || row >= static_cast<int>(m_pRowInfo.size())) {
        cyCur = cyMin = 0;
        return;
    }
    cyCur = m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
    cyMin = m_pRowInfo[static_cast<std::size_t>(row)].nMinSize;
}

// Stores the sizes only; the panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    if (row < 0 || row >= static_cast<int>(m_pRowInfo.size()))
        return;
    m_pRowInfo[static_cast<std::size_t>(row)].nIdealSize = cyIdeal;
    m_pRowInfo[static_cast<std::size_t>(row)].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    if (col < 0 || col >= static_cast<int>(m_pColInfo.size())) {
        cxCur = cxMin = 0;
        return;
    }
    cxCur = m_pColInfo[static_cast<std::size_t>(col)].nCurSize;
    cxMin = m_pColInfo[static_cast<std::size_t>(col)].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    if (col < 0 || col >= static_cast<int>(m_pColInfo.size()))
        return;
    m_pColInfo[static_cast<std::size_t>(col)].nIdealSize = cxIdeal;
    m_pColInfo[static_cast<std::size_t>(col)].nMinSize = cxMin;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    if (!m_hWnd)
        return nullptr;
    // The grid has no table of panes: the child id is the only link, so changing a pane's id takes
    // it out of the grid. Row and column are not range checked here.
    const HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return pane ? FromHandle(pane) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
    // Only direct children count; a control nested inside a pane is not itself a pane.
    if (!pWnd || !m_hWnd || ::GetParent(pWnd->GetSafeHwnd()) != m_hWnd)
        return FALSE;
    const int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    // Undoes IdFromRowCol: an offset of 35 is row 2, column 3. The outputs stay untouched when the
    // window turns out not to be a pane.
    const int row = id / 16, col = id % 16;
    if (id < 0 || row >= m_nRows || col >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = row;
    if (pCol)
        *pCol = col;
    return TRUE;
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
    CWnd* active = nullptr;
    if (CFrameWnd* frame = AfxGetParentFrame(this))
        active = frame->GetActiveView();
    // The focus is consulted only when the frame has no active view. An active view that lies
    // outside this splitter therefore gives null, even if a pane has the focus.
    if (!active)
        active = GetFocus();
    return active && IsChildPane(active, pRow, pCol) ? active : nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
    // A given window wins over row and column, which are then not looked at; StopTracking relies
    // on this when it passes -1 for both.
    CWnd* pane = pWnd ? pWnd : GetPane(row, col);
    if (!pane)
        return;
    CFrameWnd* frame = AfxGetParentFrame(this);
    if (frame && pane->IsKindOf(RUNTIME_CLASS(CView)))
        frame->SetActiveView(static_cast<CView*>(pane));
    else
        pane->SetFocus();
}

// Adds up the current sizes and gaps before the row: with heights 100 and 50, no border and a gap
// of 7, row 2 starts at 164. The answer is only as fresh as the last layout.
int CSplitterWnd::RowTop(int row) const {
    int y = m_cyBorder;
    for (int r = 0; r < row && r < static_cast<int>(m_pRowInfo.size()); ++r)
        y += m_pRowInfo[static_cast<std::size_t>(r)].nCurSize + m_cySplitterGap;
    return y;
}

int CSplitterWnd::ColumnLeft(int col) const {
    int x = m_cxBorder;
    for (int c = 0; c < col && c < static_cast<int>(m_pColInfo.size()); ++c)
        x += m_pColInfo[static_cast<std::size_t>(c)].nCurSize + m_cxSplitterGap;
    return x;
}

void CSplitterWnd::RecalcLayout() {
    if (!m_hWnd)
        return;
    CRect inside;
    GetClientRect(&inside);
    inside.DeflateRect(m_cxBorder, m_cyBorder);
    // Both axes are settled before any pane moves, because RowTop and ColumnLeft read the current
    // sizes. A folded pane is moved to zero size rather than hidden.
    LayoutRowCol(m_pColInfo.data(), m_nCols, inside.Width(), m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo.data(), m_nRows, inside.Height(), m_cySplitterGap);
    for (int row = 0; row < m_nRows; ++row) {
        const int y = RowTop(row);
        const int cy = m_pRowInfo[static_cast<std::size_t>(row)].nCurSize;
        for (int col = 0; col < m_nCols; ++col) {
            if (CWnd* pane = GetPane(row, col))
                pane->MoveWindow(ColumnLeft(col), y, m_pColInfo[static_cast<std::size_t>(col)].nCurSize, cy, TRUE);
        }
    }
    Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Minimizing leaves the current sizes as they were instead of folding every pane to 0.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CSplitterWnd::OnEraseBkgnd(CDC*) {
    return TRUE; // the bars are painted whole by OnPaint
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The bars are what the panes leave uncovered.
    for (int row = 0; row + 1 < m_nRows; ++row) {
        // The bar starts one gap before the next row: if row 0 is 100 high and row 1 starts at
        // 107, its top is 100.
        const int y = RowTop(row + 1) - m_cySplitterGap;
        OnDrawSplitter(&dc, splitBar, CRect(client.left, y, client.right, y + m_cySplitter));
    }
    // Column bars come second and so lie over the row bars where they cross.
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const int x = ColumnLeft(col + 1) - m_cxSplitterGap;
        OnDrawSplitter(&dc, splitBar, CRect(x, client.top, x + m_cxSplitter, client.bottom));
    }
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    if (!pDC || nType != splitBar)
        return;
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    // A raised bar: light on its top and left, shadow on its bottom and right.
    const bool horizontal = rect.Width() > rect.Height();
    if (horizontal) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, ::GetSysColor(COLOR_BTNSHADOW));
    } else {
        pDC->FillSolidRect(rect.left, rect.top, 1, rect.Height(), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        pDC->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), ::GetSysColor(COLOR_BTNSHADOW));
    }
}

int CSplitterWnd::HitTest(CPoint pt) const {
    int rowBar = -1, colBar = -1;
    for (int row = 0; row + 1 < m_nRows; ++row) {
        const int y = RowTop(row + 1) - m_cySplitterGap;
        // The lower edge is included and the upper one is not, so a bar at 100 with a gap of 7
        // answers to 100 through 106.
        if (pt.y >= y && pt.y < y + m_cySplitterGap)
            rowBar = row;
    }
    for (int col = 0; col + 1 < m_nCols; ++col) {
        const int x = ColumnLeft(col + 1) - m_cxSplitterGap;
        if (pt.x >= x && pt.x < x + m_cxSplitterGap)
            colBar = col;
    }
    // A crossing must be tested before the single bars, since both are hit there. Row bar 1 and
    // column bar 2 give 301 + 15 + 2 = 318.
    if (rowBar >= 0 && colBar >= 0)
        return splitterIntersection1 + rowBar * 15 + colBar;
    if (rowBar >= 0)
        return vSplitterBar1 + rowBar;
    if (colBar >= 0)
        return hSplitterBar1 + colBar;
    return noHit;
}

// The reverse of HitTest: code 318 is 17 past the first crossing, and 17 / 15 and 17 % 15 give row
// bar 1 and column bar 2. Other codes leave the rectangle empty.
void CSplitterWnd::GetHitRect(int ht, CRect& rectHit) const {
    CRect client;
    GetClientRect(&client);
    rectHit.SetRectEmpty();
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        const int y = RowTop(ht - vSplitterBar1 + 1) - m_cySplitterGap;
        rectHit.SetRect(client.left, y, client.right, y + m_cySplitterGap);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        const int x = ColumnLeft(ht - hSplitterBar1 + 1) - m_cxSplitterGap;
        rectHit.SetRect(x, client.top, x + m_cxSplitterGap, client.bottom);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        const int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
        const int y = RowTop(row + 1) - m_cySplitterGap, x = ColumnLeft(col + 1) - m_cxSplitterGap;
        rectHit.SetRect(x, y, x + m_cxSplitterGap, y + m_cySplitterGap);
    }
}

void CSplitterWnd::StartTracking(int ht) {
    if (ht == noHit || m_bTracking)
        return;
    CRect client;
    GetClientRect(&client);
    m_htTrack = ht;
    m_bTracking2 = FALSE;
    if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        // A crossing drags the row bar and the column bar together.
        const int row = (ht - splitterIntersection1) / 15, col = (ht - splitterIntersection1) % 15;
        GetHitRect(vSplitterBar1 + row, m_rectTracker);
        GetHitRect(hSplitterBar1 + col, m_rectTracker2);
        m_bTracking2 = TRUE;
        // The limits apply to the top left corner of the moving bar. They begin where the row and
        // column begin, so neither can become negative, and end one gap before the client edge, so
        // the bar stays in view.
        m_rectLimit.SetRect(ColumnLeft(col), RowTop(row), client.right - m_cxSplitterGap,
                            client.bottom - m_cySplitterGap);
    } else {
        GetHitRect(ht, m_rectTracker);
        if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
            const int row = ht - vSplitterBar1;
            m_rectLimit.SetRect(client.left, RowTop(row), client.right, client.bottom - m_cySplitterGap);
        } else {
            const int col = ht - hSplitterBar1;
            m_rectLimit.SetRect(ColumnLeft(col), client.top, client.right - m_cxSplitterGap, client.bottom);
        }
    }
    // Capture keeps the mouse messages coming while the pointer is over a pane or outside the
    // window.
    SetCapture();
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
}

void CSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_bTracking)
        return;
    const int ht = HitTest(point);
    if (ht != noHit) {
        StartTracking(ht);
        CRect bar;
        GetHitRect(ht, bar);
        // Keeps the bar from jumping to the pointer: a bar at 100 gripped at 103 gives -3, so a
        // move to 153 puts it at 150.
        m_ptTrackOffset = CPoint(bar.left - point.x, bar.top - point.y);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CSplitterWnd::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bTracking) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    // Once another window has taken the capture, the release of the button may not arrive here, so
    // the drag is dropped without resizing.
    if (GetCapture() != this) {
        StopTracking(FALSE);
        return;
    }
    CPoint pt(point.x + m_ptTrackOffset.x, point.y + m_ptTrackOffset.y);
    // std::clamp needs its low bound not to exceed the high one, and in a very small window the
    // limit rectangle can be inverted; the max covers that case.
    pt.x = std::clamp(static_cast<int>(pt.x), static_cast<int>(m_rectLimit.left),
                      std::max(static_cast<int>(m_rectLimit.left), static_cast<int>(m_rectLimit.right)));
    pt.y = std::clamp(static_cast<int>(pt.y), static_cast<int>(m_rectLimit.top),
                      std::max(static_cast<int>(m_rectLimit.top), static_cast<int>(m_rectLimit.bottom)));
    // In a crossing m_rectTracker is the row bar and m_rectTracker2 the column bar, so the first
    // moves only vertically here and the second is handled below.
    const bool rowBar = (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) || m_bTracking2;
    const bool colBar = (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15);
    CRect moved = m_rectTracker;
    if (rowBar)
        moved.OffsetRect(0, pt.y - moved.top);
    if (colBar)
        moved.OffsetRect(pt.x - moved.left, 0);
    if (moved != m_rectTracker) {
        // The old outline goes before the new one is shown. A crossing occupies both outline
        // windows, so the other order would find none free.
        OnInvertTracker(m_rectTracker);
        m_rectTracker = moved;
        OnInvertTracker(m_rectTracker);
    }
    if (m_bTracking2) {
        CRect moved2 = m_rectTracker2;
        moved2.OffsetRect(pt.x - moved2.left, 0);
        if (moved2 != m_rectTracker2) {
            OnInvertTracker(m_rectTracker2);
            m_rectTracker2 = moved2;
            OnInvertTracker(m_rectTracker2);
        }
    }
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bTracking)
        StopTracking(TRUE);
    else
        CWnd::OnLButtonUp(nFlags, point);
}

void CSplitterWnd::OnCancelMode() {
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}

void CSplitterWnd::StopTracking(BOOL bAccept) {
    if (!m_bTracking)
        return;
    // Cleared before the capture is released, so that a message arising from the release finds the
    // drag already over and a nested call returns at once.
    m_bTracking = FALSE;
    if (GetCapture() == this)
        ::ReleaseCapture();
    OnInvertTracker(m_rectTracker);
    if (m_bTracking2)
        OnInvertTracker(m_rectTracker2);
    const int ht = m_htTrack;
    m_htTrack = noHit;
    if (!bAccept)
        return;
    // Noted before the layout changes, to be compared with the active pane afterwards.
    CWnd* active = GetActivePane();
    if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
        TrackRowSize(m_rectTracker.top, ht - vSplitterBar1);
    } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
        TrackColumnSize(m_rectTracker.left, ht - hSplitterBar1);
    } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
        // Neither call changes a current size, so both measure from the layout the user saw during
        // the drag.
        TrackRowSize(m_rectTracker.top, (ht - splitterIntersection1) / 15);
        TrackColumnSize(m_rectTracker2.left, (ht - splitterIntersection1) % 15);
    } else {
        return;
    }
    RecalcLayout();
    // The pane that was active stays so.
    if (active && GetActivePane() != active)
        SetActivePane(-1, -1, active);
}

void CSplitterWnd::TrackRowSize(int y, int row) {
    if (row < 0 || row >= m_nRows)
        return;
    CRowColInfo& info = m_pRowInfo[static_cast<std::size_t>(row)];
    // With the row starting at 107 and the bar dropped at 180, the ideal height is 73; if the
    // minimum is 80 the row folds to 0. Rows between this one and the last keep their ideal size,
    // so the last row absorbs the difference.
    info.nIdealSize = std::max(0, y - RowTop(row));
    if (info.nIdealSize < info.nMinSize)
        info.nIdealSize = 0;
}

void CSplitterWnd::TrackColumnSize(int x, int col) {
    if (col < 0 || col >= m_nCols)
        return;
    CRowColInfo& info = m_pColInfo[static_cast<std::size_t>(col)];
    info.nIdealSize = std::max(0, x - ColumnLeft(col));
    if (info.nIdealSize < info.nMinSize)
        info.nIdealSize = 0;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // A child's WM_SETCURSOR is offered to its parent as well; comparing pWnd leaves the cursor
    // over the panes to them.
    if (nHitTest == HTCLIENT && pWnd == this) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        const int ht = m_bTracking ? m_htTrack : HitTest(CPoint(pt.x, pt.y));
        LPCSTR cursor = nullptr;
        if (ht >= vSplitterBar1 && ht <= vSplitterBar15)
            cursor = IDC_SIZENS;
        else if (ht >= hSplitterBar1 && ht <= hSplitterBar15)
            cursor = IDC_SIZEWE;
        else if (ht >= splitterIntersection1 && ht <= splitterIntersection225)
            cursor = IDC_SIZEALL;
        if (cursor) {
            ::SetCursor(::LoadCursorA(nullptr, cursor));
            // TRUE ends the processing, which would otherwise put the class cursor back.
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnInvertTracker(const CRect& rect) {
    // XOR semantics: the same rectangle twice takes the outline away.
    for (int i = 0; i < 2; ++i) {
        if (m_hTracker[i] && ::IsWindowVisible(m_hTracker[i]) && m_rectShown[i] == rect) {
            ShowTracker(i, rect, false);
            return;
        }
    }
    // No outline stands at this rectangle, so the first free window shows it; with both in use the
    // call does nothing.
    for (int i = 0; i < 2; ++i) {
        if (!m_hTracker[i] || !::IsWindowVisible(m_hTracker[i])) {
            ShowTracker(i, rect, true);
            return;
        }
    }
}

void CSplitterWnd::ShowTracker(int index, const CRect& rect, bool show) {
    if (!m_hWnd)
        return;
    // A reference, so a window made on first use is remembered in its slot.
    HWND& tracker = m_hTracker[index];
    if (!tracker || !::IsWindow(tracker)) {
        LPCSTR cls = TrackerClass();
        // Made without WS_VISIBLE and with no size, so nothing appears until it is placed. For a
        // child window the menu argument carries the child id.
        tracker = cls ? ::CreateWindowExA(WS_EX_NOPARENTNOTIFY, cls, "", WS_CHILD, 0, 0, 0, 0, m_hWnd,
                                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_SAVE)),
                                          nullptr, nullptr)
                      : nullptr;
        if (!tracker)
            return;
    }
    if (show) {
        // Remembered so that OnInvertTracker can recognise the same rectangle next time. The flags
        // below show the outline without taking activation from the current window.
        m_rectShown[index] = rect;
        ::SetWindowPos(tracker, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
        ::ShowWindow(tracker, SW_SHOWNA);
    } else {
        ::ShowWindow(tracker, SW_HIDE);
    }
}

void CSplitterWnd::OnDestroy() {
    // WM_DESTROY reaches a parent before its children are destroyed, so the outline windows still
    // exist and can be hidden here before their handles are dropped.
    StopTracking(FALSE);
    m_hTracker[0] = m_hTracker[1] = nullptr; // destroyed with the splitter
    CWnd::OnDestroy();
}
