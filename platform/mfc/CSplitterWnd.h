#pragma once
// The class library's static splitter: a child window cut into a grid of panes (usually views) by split
// bars. The pane at (row, column) is the child with id AFX_IDW_PANE_FIRST + 16 * row + column. Each row and
// column has an ideal and a minimum size; RecalcLayout gives every row but the last its ideal size (the
// last takes what is left) and moves the panes there. Dragging a bar draws a tracking outline; on release
// the row or column above or left of it takes the new size.
#include <memory>
#include <vector>

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxres.h"

class CDC;

class PLATFORM_API CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter of nRows x nCols panes (at most 16 each), made as the child nID of the parent. The panes are
    // made afterwards with CreateView.
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // A pane of the class (made from its run-time class, the context passed to it) at (row, col), initially
    // of sizeInit, which becomes the ideal size of its row and column. FALSE for a pane outside the grid,
    // one that exists already, or one that cannot be made.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);

    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    void SetActivePane(int row, int col, CWnd* pWnd = nullptr);

    virtual void RecalcLayout();

    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    // Shows the tracking outline at the rectangle, or takes it away when it is shown there (as an XOR
    // drawing would).
    virtual void OnInvertTracker(const CRect& rect);

protected:
    // Hit codes: 101 + r the bar below row r, 201 + c the bar right of column c, 301 + 15 r + c where they
    // cross (1 to 3 are the boxes of dynamic splitters, which this class never has).
    enum HitTestValue {
        noHit = 0,
        vSplitterBox = 1,
        hSplitterBox = 2,
        bothSplitterBox = 3,
        vSplitterBar1 = 101,
        vSplitterBar15 = 115,
        hSplitterBar1 = 201,
        hSplitterBar15 = 215,
        splitterIntersection1 = 301,
        splitterIntersection225 = 525
    };
    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;
    };

    virtual int HitTest(CPoint pt) const;
    virtual void StartTracking(int ht);
    virtual void StopTracking(BOOL bAccept);
    virtual void TrackRowSize(int y, int row);
    virtual void TrackColumnSize(int x, int col);
    // The bar (or crossing) of a hit code, in client coordinates; empty for none.
    void GetHitRect(int ht, CRect& rectHit) const;
    // Where the pane at (row, col) starts, from the current sizes.
    int RowTop(int row) const;
    int ColumnLeft(int col) const;

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnCancelMode();
    afx_msg void OnDestroy();

    int m_nMaxRows = 0, m_nMaxCols = 0;
    int m_nRows = 0, m_nCols = 0;
    int m_cxSplitter = 7, m_cySplitter = 7;       // a split bar's width and height
    int m_cxSplitterGap = 7, m_cySplitterGap = 7; // the space between two panes
    int m_cxBorder = 0, m_cyBorder = 0;
    // Sized for the whole grid (m_nMaxRows, m_nMaxCols), so a row or column taken out keeps its entry.
    std::vector<CRowColInfo> m_pRowInfo;
    std::vector<CRowColInfo> m_pColInfo;

    BOOL m_bTracking = FALSE;
    BOOL m_bTracking2 = FALSE; // a crossing: the column bar is tracked too
    int m_htTrack = noHit;
    CPoint m_ptTrackOffset;
    CRect m_rectLimit;
    CRect m_rectTracker;
    CRect m_rectTracker2;

private:
    void ShowTracker(int index, const CRect& rect, bool show);

    // Panes that are plain windows (views delete themselves), owned here.
    std::vector<std::unique_ptr<CWnd>> m_ownedPanes;
    HWND m_hTracker[2] = {nullptr, nullptr};
    CRect m_rectShown[2];

    DECLARE_MESSAGE_MAP()
};
