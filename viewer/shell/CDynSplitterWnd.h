#pragma once
// The splitter of the main frame's layouts. Beyond the static splitter it keeps several views per pane,
// each with a view id (from 1), and shows one of them at a time (SwitchToView); it hides one row and one
// column and shows them again, which is how the frame switches between its layouts; and its bars may resize
// the panes live while dragged instead of drawing an outline.
//
// A view that is not shown has id 0 and is hidden. The panes of a hidden row are parked at the ids
// AFX_IDW_PANE_FIRST + 16 * R + c (R the row count before hiding), those of a hidden column at
// AFX_IDW_PANE_FIRST + 16 * r + C; the panes after it take the ids of the ones before, so GetPane keeps
// naming the panes by where they are shown.
#include <map>

#include "platform/mfc/CSplitterWnd.h"

class CDynSplitterWnd : public CSplitterWnd {
public:
    CDynSplitterWnd();
    ~CDynSplitterWnd() override;

    // A new view of the class in the pane, shown there in place of the view it showed; its view id, or -1
    // (the previous view shown again) when it cannot be made.
    int AddView(int nRow, int nCol, CRuntimeClass* pViewClass, CCreateContext* pContext);
    // Shows the view in its pane in place of the one shown there; an unknown id does nothing.
    void SwitchToView(int nViewId);
    CWnd* GetView(int nViewId);

    // Nothing happens while a row (column) is hidden already, or for one outside the grid.
    void HideRow(int nRow);
    void ShowRow();
    void HideColumn(int nCol);
    void ShowColumn();
    int GetHiddenRow() const { return m_nHiddenRow; }
    int GetHiddenColumn() const { return m_nHiddenCol; }

    void SetLiveResize(BOOL bLiveResize) { m_bLiveResize = bLiveResize; }
    // The row's (column's) ideal size, its minimum 0.
    using CSplitterWnd::SetColumnInfo;
    using CSplitterWnd::SetRowInfo;
    void SetRowInfo(int nRow, int cyIdeal) { CSplitterWnd::SetRowInfo(nRow, cyIdeal, 0); }
    void SetColumnInfo(int nCol, int cxIdeal) { CSplitterWnd::SetColumnInfo(nCol, cxIdeal, 0); }

    void RecalcLayout() override;
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    void OnInvertTracker(const CRect& rect) override;

protected:
    void StartTracking(int ht) override;
    void StopTracking(BOOL bAccept) override;
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);

    // The view shown in the pane and its id, or nullptr.
    CWnd* GetViewAt(int nRow, int nCol, int* pViewId = nullptr);
    // Takes the shown view out of the pane (id 0, hidden): its view id, or -1 when none was shown.
    int DetachViewAt(int nRow, int nCol);
    // Shows the view of the id in the pane.
    void AttachView(int nRow, int nCol, int nViewId);

    // Row in the low 16 bits, column in the high 16 bits.
    static DWORD PackRowCol(int nRow, int nCol) { return MAKELONG(nRow, nCol); }

    std::map<int, DWORD> m_mapIdToRowCol; // home pane of each view
    std::map<DWORD, int> m_mapRowColToId; // view shown in each pane
    std::map<int, CWnd*> m_mapIdToWnd;    // every view made (windows of the splitter, not owned here)
    int m_nNextViewId = 1;
    BOOL m_bLiveResize = TRUE;
    int m_nHiddenRow = -1;
    int m_nHiddenCol = -1;
    CPoint m_ptLastTrack{-10000, -10000};

    DECLARE_MESSAGE_MAP()
};
