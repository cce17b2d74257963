/*
 * Keeps several views per splitter pane and hides or shows one row and one column, all by changing
 * the child windows' control ids. The splitter finds a pane by its id, so giving a window a pane's
 * id puts it there and taking the id away removes it. Three maps record each view's home pane, the
 * view shown in each pane and each view's window; AddView fills them, and SwitchToView relies on
 * them. Hiding moves the later panes one place down, and showing moves them back in the opposite
 * order.
 */
#include "CDynSplitterWnd.h"

BEGIN_MESSAGE_MAP(CDynSplitterWnd, CSplitterWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDynSplitterWnd::CDynSplitterWnd() = default;

// Only the maps are emptied; the view windows are children of the splitter and are not deleted
// here.
CDynSplitterWnd::~CDynSplitterWnd() {
    m_mapIdToRowCol.clear();
    m_mapRowColToId.clear();
    m_mapIdToWnd.clear();
}

CWnd* CDynSplitterWnd::GetView(int nViewId) {
    auto it = m_mapIdToWnd.find(nViewId);
    return it == m_mapIdToWnd.end() ? nullptr : it->second;
}

// The id is written only when a view is found, so the caller's value survives a miss.
CWnd* CDynSplitterWnd::GetViewAt(int nRow, int nCol, int* pViewId) {
    auto it = m_mapRowColToId.find(PackRowCol(nRow, nCol));
    if (it == m_mapRowColToId.end())
        return nullptr;
    CWnd* view = GetView(it->second);
    if (view && pViewId)
        *pViewId = it->second;
    return view;
}

// The view stays in the home and window maps, which is what lets SwitchToView bring it back later.
int CDynSplitterWnd::DetachViewAt(int nRow, int nCol) {
    int id = -1;
    CWnd* view = GetViewAt(nRow, nCol, &id);
    if (!view)
        return -1;
    view->SetDlgCtrlID(0);
    view->ShowWindow(SW_HIDE);
    m_mapRowColToId.erase(PackRowCol(nRow, nCol));
    return id;
}

void CDynSplitterWnd::AttachView(int nRow, int nCol, int nViewId) {
    m_mapRowColToId[PackRowCol(nRow, nCol)] = nViewId;
    if (CWnd* view = GetView(nViewId)) {
        view->SetDlgCtrlID(IdFromRowCol(nRow, nCol));
        view->ShowWindow(SW_SHOW);
    }
}

int CDynSplitterWnd::AddView(int nRow, int nCol, CRuntimeClass* pViewClass, CCreateContext* pContext) {
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return -1;
    // The pane must be vacated first, because CreateView refuses a pane whose id already belongs
    // to a window.
    const int previous = DetachViewAt(nRow, nCol);
    if (!CreateView(nRow, nCol, pViewClass, CSize(10, 10), pContext)) {
        if (previous != -1)
            AttachView(nRow, nCol, previous);
        return -1;
    }
    // The counter advances only on success, so a failed creation uses up no id.
    const int id = m_nNextViewId;
    m_mapIdToRowCol[id] = PackRowCol(nRow, nCol);
    m_mapIdToWnd[id] = GetPane(nRow, nCol);
    AttachView(nRow, nCol, id);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ++m_nNextViewId;
    return id;
}

void CDynSplitterWnd::SwitchToView(int nViewId) {
    auto it = m_mapIdToRowCol.find(nViewId);
    if (it == m_mapIdToRowCol.end())
        return;
    // Undoes PackRowCol: row 1, column 2 is packed as 0x00020001, so the low word gives 1 and the
    // high word 2.
    const int row = LOWORD(it->second), col = HIWORD(it->second);
    DetachViewAt(row, col);
    AttachView(row, col, nViewId);
    RecalcLayout();
}

void CDynSplitterWnd::HideRow(int nRow) {
    if (m_nHiddenRow != -1 || nRow < 0 || nRow >= m_nRows)
        return;
    m_nHiddenRow = nRow;
    const int rows = m_nRows;
    for (int col = 0; col < m_nCols; ++col) {
        if (CWnd* hidden = GetPane(nRow, col)) {
            hidden->ShowWindow(SW_HIDE);
            // The parked id lies one row past the grid and is therefore computed by hand. It must
            // be set before the loop below gives this pane's old id to the next row, or two
            // windows would share one id. Hiding row 0 of 3 parks column 0 at offset 48, then rows
            // 1 and 2 become 0 and 1.
            hidden->SetDlgCtrlID(AFX_IDW_PANE_FIRST + 16 * rows + col);
        }
        for (int row = nRow + 1; row < rows; ++row)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row - 1, col));
    }
    m_nRows = rows - 1;
    // Copies the hidden row's height to the slot just past the remaining rows, which counts as a
    // row again after ShowRow.
    m_pRowInfo[static_cast<std::size_t>(m_nRows)].nCurSize = m_pRowInfo[static_cast<std::size_t>(nRow)].nCurSize;
    RecalcLayout();
}

void CDynSplitterWnd::ShowRow() {
    if (m_nHiddenRow == -1)
        return;
    const int shown = m_nHiddenRow;
    // Raising the count first restores the number used for parking (2 back to 3, offset 48 again)
    // and makes the last row a valid target.
    const int rows = ++m_nRows;
    for (int col = 0; col < m_nCols; ++col) {
        CWnd* parked = FromHandle(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST + 16 * rows + col));
        if (parked)
            parked->ShowWindow(SW_SHOWNA);
        // Goes from the last row upwards so that each pane moves to an id already vacated; the
        // parked pane takes the shown row's id last, once it is free.
        for (int row = rows - 2; row >= shown; --row)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row + 1, col));
        if (parked)
            parked->SetDlgCtrlID(IdFromRowCol(shown, col));
    }
    m_nHiddenRow = -1;
    RecalcLayout();
}

void CDynSplitterWnd::HideColumn(int nCol) {
    if (m_nHiddenCol != -1 || nCol < 0 || nCol >= m_nCols)
        return;
    m_nHiddenCol = nCol;
    const int cols = m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        if (CWnd* hidden = GetPane(row, nCol)) {
            hidden->ShowWindow(SW_HIDE);
            // Parks one column past the grid: with 2 columns, the hidden pane of row 1 gets offset
            // 16 + 2 = 18.
            hidden->SetDlgCtrlID(AFX_IDW_PANE_FIRST + 16 * row + cols);
        }
        for (int col = nCol + 1; col < cols; ++col)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row, col - 1));
    }
    m_nCols = cols - 1;
    m_pColInfo[static_cast<std::size_t>(m_nCols)].nCurSize = m_pColInfo[static_cast<std::size_t>(nCol)].nCurSize;
    RecalcLayout();
}

void CDynSplitterWnd::ShowColumn() {
    if (m_nHiddenCol == -1)
        return;
    const int shown = m_nHiddenCol;
    const int cols = ++m_nCols;
    for (int row = 0; row < m_nRows; ++row) {
        CWnd* parked = FromHandle(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST + 16 * row + cols));
        if (parked)
            parked->ShowWindow(SW_SHOWNA);
        // Right to left, for the same reason as the rows in ShowRow.
        for (int col = cols - 2; col >= shown; --col)
            if (CWnd* pane = GetPane(row, col))
                pane->SetDlgCtrlID(IdFromRowCol(row, col + 1));
        if (parked)
            parked->SetDlgCtrlID(IdFromRowCol(row, shown));
    }
    m_nHiddenCol = -1;
    RecalcLayout();
}

void CDynSplitterWnd::RecalcLayout() {
    CSplitterWnd::RecalcLayout();
}

void CDynSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
}

void CDynSplitterWnd::OnInvertTracker(const CRect& rect) {
    // Live resizing moves the panes themselves: no outline.
    if (!m_bLiveResize)
        CSplitterWnd::OnInvertTracker(rect);
}

void CDynSplitterWnd::StartTracking(int ht) {
    if (ht == noHit)
        return;
    CSplitterWnd::StartTracking(ht);
}

void CDynSplitterWnd::StopTracking(BOOL bAccept) {
    CSplitterWnd::StopTracking(bAccept);
}

void CDynSplitterWnd::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bLiveResize || !m_bTracking) {
        CSplitterWnd::OnMouseMove(nFlags, point);
        return;
    }
    // Another window has taken the mouse capture, so the drag ends without applying the tracker's
    // position.
    if (GetCapture() != this) {
        StopTracking(FALSE);
        return;
    }
    // Move the tracker as the base class does, apply it as a release would, and start a new drag there.
    CSplitterWnd::OnMouseMove(nFlags, point);
    CSplitterWnd::OnLButtonUp(nFlags, point);
    CSplitterWnd::OnLButtonDown(nFlags, point);
    // A mouse move can arrive without a change of position; the costly repaint of all panes is
    // then skipped.
    if (point != m_ptLastTrack) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        m_ptLastTrack = point;
    }
}
