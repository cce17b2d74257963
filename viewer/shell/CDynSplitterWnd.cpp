#include "CDynSplitterWnd.h"

BEGIN_MESSAGE_MAP(CDynSplitterWnd, CSplitterWnd)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CDynSplitterWnd::CDynSplitterWnd() = default;

CDynSplitterWnd::~CDynSplitterWnd() {
    m_mapIdToRowCol.clear();
    m_mapRowColToId.clear();
    m_mapIdToWnd.clear();
}

CWnd* CDynSplitterWnd::GetView(int nViewId) {
    auto it = m_mapIdToWnd.find(nViewId);
    return it == m_mapIdToWnd.end() ? nullptr : it->second;
}

CWnd* CDynSplitterWnd::GetViewAt(int nRow, int nCol, int* pViewId) {
    auto it = m_mapRowColToId.find(PackRowCol(nRow, nCol));
    if (it == m_mapRowColToId.end())
        return nullptr;
    CWnd* view = GetView(it->second);
    if (view && pViewId)
        *pViewId = it->second;
    return view;
}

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
    const int previous = DetachViewAt(nRow, nCol);
    if (!CreateView(nRow, nCol, pViewClass, CSize(10, 10), pContext)) {
        if (previous != -1)
            AttachView(nRow, nCol, previous);
        return -1;
    }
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
    const int row = LOWORD(it->second), col = HIWORD(it->second);
    DetachViewAt(row, col);
    AttachView(row, col, nViewId);
    RecalcLayout();
}

void CDynSplitterWnd::HideRow(int nRow) {
    HideLine(true, nRow);
}

void CDynSplitterWnd::ShowRow() {
    ShowLine(true);
}

void CDynSplitterWnd::HideColumn(int nCol) {
    HideLine(false, nCol);
}

void CDynSplitterWnd::ShowColumn() {
    ShowLine(false);
}

int CDynSplitterWnd::LineId(bool rows, int line, int other) const {
    return rows ? IdFromRowCol(line, other) : IdFromRowCol(other, line);
}

CWnd* CDynSplitterWnd::LinePane(bool rows, int line, int other) const {
    const HWND pane = ::GetDlgItem(m_hWnd, LineId(rows, line, other));
    return pane ? FromHandle(pane) : nullptr;
}

void CDynSplitterWnd::HideLine(bool rows, int line) {
    int& hidden = rows ? m_nHiddenRow : m_nHiddenCol;
    int& count = rows ? m_nRows : m_nCols;
    const int others = rows ? m_nCols : m_nRows;
    std::vector<CRowColInfo>& info = rows ? m_pRowInfo : m_pColInfo;
    if (hidden != -1 || line < 0 || line >= count || !m_hWnd)
        return;
    hidden = line;
    const int total = count;
    for (int other = 0; other < others; ++other) {
        // Parked at the id of the line just past the grid; the lines after it move up one.
        if (CWnd* pane = LinePane(rows, line, other)) {
            pane->ShowWindow(SW_HIDE);
            pane->SetDlgCtrlID(LineId(rows, total, other));
        }
        for (int next = line + 1; next < total; ++next)
            if (CWnd* pane = LinePane(rows, next, other))
                pane->SetDlgCtrlID(LineId(rows, next - 1, other));
    }
    count = total - 1;
    info[static_cast<std::size_t>(count)].nCurSize = info[static_cast<std::size_t>(line)].nCurSize;
    RecalcLayout();
}

void CDynSplitterWnd::ShowLine(bool rows) {
    int& hidden = rows ? m_nHiddenRow : m_nHiddenCol;
    int& count = rows ? m_nRows : m_nCols;
    const int others = rows ? m_nCols : m_nRows;
    if (hidden == -1 || !m_hWnd)
        return;
    const int shown = hidden;
    const int total = ++count;
    for (int other = 0; other < others; ++other) {
        CWnd* parked = LinePane(rows, total, other);
        if (parked)
            parked->ShowWindow(SW_SHOWNA);
        for (int line = total - 2; line >= shown; --line)
            if (CWnd* pane = LinePane(rows, line, other))
                pane->SetDlgCtrlID(LineId(rows, line + 1, other));
        if (parked)
            parked->SetDlgCtrlID(LineId(rows, shown, other));
    }
    hidden = -1;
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
    if (GetCapture() != this) {
        StopTracking(FALSE);
        return;
    }
    // Move the tracker as the base class does, apply it as a release would, and start a new drag there.
    CSplitterWnd::OnMouseMove(nFlags, point);
    CSplitterWnd::OnLButtonUp(nFlags, point);
    CSplitterWnd::OnLButtonDown(nFlags, point);
    if (point != m_ptLastTrack) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        m_ptLastTrack = point;
    }
}
