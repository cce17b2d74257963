#pragma once
// The base of the study browser's lists: a report-style list view sorted by a click on a column header
// (numbers, dd/mm/yyyy dates and hh:mm:ss times recognised), with type-ahead on the sort column and its
// own keyboard selection.
#include <cstdint>
#include <string>

#include "platform/mfc/CListView.h"

struct ListColumnSpec {
    int visible;   // 0: created with width 0
    int width;     // pixels
    int sortState; // -1 not the sort column, 1 descending, 0 ascending
};

class CListEditView : public CListView {
    DECLARE_DYNCREATE(CListEditView)

public:
    CListEditView() = default;
    ~CListEditView() override;

    void SetSortBitmaps(int ascendingId, int descendingId);
    // Alignment 0 left, 1 right, 2 centre. Nothing when an array is missing.
    void InsertColumns(const char* const* captions, const int* alignments, int count);
    // 0 when a row is beyond the last; else the number of rows visited.
    int SelectRange(int select, int first, int last);
    // -1 keeps the current sort column.
    void SortByColumn(int column);
    void UpdateSortColumn(int column);
    // The sort callback: the two rows' item data and the view.
    static int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM view);
    // The comparison of two cell texts in ascending order (negative: a goes first).
    static int CompareTexts(const std::string& a, const std::string& b);

    int GetSortColumn() const { return m_sortColumn; }
    int IsAscending() const { return m_ascending; }
    int GetColumnCount() const { return m_columnCount; }
    const ListColumnSpec* GetColumnSpecs() const { return m_columns; }
    // The header bitmap shown on a column: the ascending or descending id, or -1.
    int GetHeaderBitmap(int column) const;
    // The last selected row, -1 when none.
    int LastSelectedRow() const;
    int FirstSelectedRow() const;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    // The sort column's cells tinted, the others white, every text black.
    afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    ListColumnSpec* ColumnSpecs() { return m_columns; }
    // Widens a shown column to its caption (text null) or to the text of one of its cells.
    void WidenColumnFor(int column, const char* text);
    // The derived list's column array (it owns it) and its size.
    void SetColumnSpecs(ListColumnSpec* columns, int count) {
        m_columns = columns;
        m_columnCount = count;
    }

    // A fill starts here: true when the rows are to be made (the list is emptied), false when the list shows
    // the `rows` rows of `source` already, as its last fill left them (no sort since): they are kept, none
    // selected or focused, and the fill goes on with its selection. `source` names what the rows are made
    // from, which does not change while the viewer runs (a record of the DICOMDIR); null always refills. A
    // study of thousands of series is listed again and again as the selection is handed from list to list.
    bool BeginFill(const void* source, int rows);
    void EndFill() { m_filling = false; }
    bool IsFilling() const { return m_filling; }
    // The rows no longer are those of the last fill.
    void ForgetFill() { m_filledFrom = nullptr; }

    int m_sortColumn = 0;
    int m_ascending = 1;

    DECLARE_MESSAGE_MAP()

private:
    void SelectOnly(int row);
    // The sort column's header shows the arrow of the order, at the right of its caption; the others none.
    void ShowSortArrow();

    // A cell's text between its margins and the grid line.
    static constexpr int kCellMargins = 12;

    int m_columnCount = 0;
    ListColumnSpec* m_columns = nullptr;
    int m_bitmapAscending = -1;
    int m_bitmapDescending = -1;
    HBITMAP m_sortArrows[2] = {}; // ascending, descending; loaded when first shown
    const void* m_filledFrom = nullptr;
    bool m_filling = false;
    uint64_t m_widthLookedAt = 0; // columns whose width the fill under way looked at
    // The last text measured in each column, and its width with the margins.
    struct Measured {
        std::string text;
        int width = 0;
    };
    static constexpr std::size_t kMeasuredColumns = 16;
    Measured m_measured[kMeasuredColumns];
};
