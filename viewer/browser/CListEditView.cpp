/*
 * Runs a report list that sorts by a clicked column, marks that column with an arrow and a tint,
 * widens columns to their texts and moves the selection by keys. A header click settles the sort
 * column and direction first and then sorts; the comparison, the tint and the search by typed
 * letter read that same column. The sort image ids have to be set before the window is created,
 * and the column table before columns are inserted. A fill starts with BeginFill, whose result
 * says whether the rows must be inserted again.
 */
#include "viewer/browser/CListEditView.h"

#include <cctype>

#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CHeaderCtrl.h"
#include "platform/ui/header.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "viewer/browser/ListMenus.h"

IMPLEMENT_DYNCREATE(CListEditView, CListView)

BEGIN_MESSAGE_MAP(CListEditView, CListView)
ON_WM_CREATE()
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_CHAR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// Cell texts are read up to this many characters, as the sort always did.
constexpr int kCellChars = 255;

// The cells of the sort column are tinted; every other cell is white, every text black.
constexpr COLORREF kSortColumnTint = RGB(235, 235, 255);
constexpr COLORREF kCellWhite = RGB(255, 255, 255);
constexpr COLORREF kCellText = RGB(0, 0, 0);

// Takes any char value, while isdigit must not be given the negative ones a signed char has above
// 127.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text passes too, so CompareTexts sorts an empty cell among numbers as if it were zero.
bool AllDigits(const std::string& s) {
    for (char c : s)
        if (!IsDigit(c))
            return false;
    return true;
}

// Digits at every position except the separator positions (1-based 3 and 6).
bool HasShape(const std::string& s, std::size_t length, char separator) {
    // Only the shape is tested, not the ranges: for length 10 and '/', "25/12/2003" and
    // "99/99/9999" pass, "5/12/2003" fails by its size.
    if (s.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const bool sep = i == 2 || i == 5;
        if (sep ? s[i] != separator : !IsDigit(s[i]))
            return false;
    }
    return true;
}

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Digit strings of any length compared by value: patient IDs and UIDs of digits overflow any integer.
int CompareDigits(const std::string& a, const std::string& b) {
    // Leading zeros are skipped; then the longer number is the larger, and equal lengths compare
    // as text. "007" and "7" both leave "7" and are equal; "10" beats "9" by length. A text of
    // zeros has no such position, so min turns npos into its size and leaves length 0.
    const std::size_t za = std::min(a.find_first_not_of('0'), a.size());
    const std::size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const std::size_t la = a.size() - za, lb = b.size() - zb;
    if (la != lb)
        return la < lb ? -1 : 1;
    return Sign(a.compare(za, la, b, zb, lb));
}

// Fields of equal width compared by value, in the order given (start, length).
int CompareFields(const std::string& a, const std::string& b,
                  std::initializer_list<std::pair<int, int>> fields) {
    for (const auto& [start, length] : fields) {
        const int r =
            CompareDigits(a.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)),
                          b.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
        if (r != 0)
            return r;
    }
    return 0;
}

} // namespace

CListEditView::~CListEditView() {
    for (HBITMAP& arrow : m_sortArrows)
        if (arrow)
            ::DeleteObject(arrow);
}

// Must be called before the window is created: PreCreateWindow refuses the list while either id is
// -1.
void CListEditView::SetSortBitmaps(int ascendingId, int descendingId) {
    m_bitmapAscending = ascendingId;
    m_bitmapDescending = descendingId;
}

void CListEditView::ShowSortArrow() {
    CHeaderCtrl* header = GetListCtrl().GetHeaderCtrl();
    if (!header || !m_columns)
        return;
    const int id = GetHeaderBitmap(m_sortColumn);
    // One handle is kept for each direction, loaded when first needed and deleted by the
    // destructor. Once it is loaded, a new id from SetSortBitmaps has no effect on that direction.
    HBITMAP& arrow = m_sortArrows[m_ascending ? 0 : 1];
    if (!arrow && id >= 0)
        arrow = ::LoadBitmapA(ListMenuModule(), MAKEINTRESOURCEA(id));
    for (int column = 0; column < m_columnCount; ++column) {
        HDITEM item{};
        // The format is read first so that the column's alignment survives; only the two bitmap
        // flags are changed. Columns other than the sort column lose their arrow in the same pass.
        item.mask = HDI_FORMAT;
        if (!header->GetItem(column, &item))
            continue;
        item.mask = HDI_FORMAT | HDI_BITMAP;
        item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
        item.hbm = nullptr;
        if (column == m_sortColumn && arrow) {
            item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
            item.hbm = arrow;
        }
        header->SetItem(column, &item);
    }
}

BOOL CListEditView::PreCreateWindow(CREATESTRUCT& cs) {
    // A list that does not say how to show its sort order is not made.
    if (m_bitmapAscending == -1 || m_bitmapDescending == -1)
        return FALSE;
    cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOLABELWRAP;
    return CListView::PreCreateWindow(cs);
}

int CListEditView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CListView::OnCreate(lpCreateStruct) == -1)
        return -1;
    GetListCtrl().SetExtendedStyle(GetListCtrl().GetExtendedStyle() | LVS_EX_INFOTIP |
                                   LVS_EX_ONECLICKACTIVATE | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    return 0;
}

void CListEditView::InsertColumns(const char* const* captions, const int* alignments, int count) {
    if (!captions || !alignments || !m_columns)
        return;
    for (int i = 0; i < count && i < m_columnCount; ++i) {
        const int format = alignments[i] == 1   ? LVCFMT_RIGHT
                           : alignments[i] == 2 ? LVCFMT_CENTER
                                                : LVCFMT_LEFT;
        // A hidden column is still inserted, with width 0, so that column numbers in the control
        // and in m_columns stay the same.
        GetListCtrl().InsertColumn(i, captions[i], format, m_columns[i].visible ? m_columns[i].width : 0);
        WidenColumnFor(i, nullptr);
    }
    ShowSortArrow();
}

void CListEditView::WidenColumnFor(int column, const char* text) {
    if (!m_columns || column < 0 || column >= m_columnCount || !m_columns[column].visible)
        return;
    // The widths are made for the French captions and short values: a longer caption (another language)
    // or value would be cut, so the column grows to show it whole. It never shrinks.
    CListCtrl& list = GetListCtrl();
    int needed = 0;
    // Columns may share a slot, which does no harm: the width kept depends on the text alone, not
    // on the column.
    Measured& last = m_measured[static_cast<std::size_t>(column) % kMeasuredColumns];
    if (text && last.text == text) {
        needed = last.width; // rows one after another often repeat a date, a modality, a count
    } else if (text) {
        needed = list.GetStringWidth(text) + kCellMargins;
        last = Measured{text, needed};
    } else {
        // The control measures the caption by resizing the column, so a short caption leaves it
        // too narrow until the last step. With 120 stored and a caption needing 80, the column
        // goes to 80 and back to 120; a caption needing 150 raises the stored width.
        list.SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        needed = list.GetColumnWidth(column);
    }
    const bool wider = needed > m_columns[column].width;
    if (wider)
        m_columns[column].width = needed;
    // A column the person made wider stays so. Within a fill nobody drags a column: its width is looked at
    // once, and again only when a text widened it.
    const uint64_t bit = uint64_t{1} << (column % 64);
    if (m_filling && !wider && (m_widthLookedAt & bit))
        return;
    if (m_filling)
        m_widthLookedAt |= bit;
    if (list.GetColumnWidth(column) < m_columns[column].width)
        list.SetColumnWidth(column, m_columns[column].width);
}

int CListEditView::GetHeaderBitmap(int column) const {
    if (!m_columns || column < 0 || column >= m_columnCount || column != m_sortColumn)
        return -1;
    return m_ascending ? m_bitmapAscending : m_bitmapDescending;
}

int CListEditView::FirstSelectedRow() const {
    return GetListCtrl().GetNextItem(-1, LVNI_SELECTED);
}

int CListEditView::LastSelectedRow() const {
    int last = -1;
    for (int row = GetListCtrl().GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = GetListCtrl().GetNextItem(row, LVNI_SELECTED))
        last = row;
    return last;
}

int CListEditView::SelectRange(int select, int first, int last) {
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    // Both ends are included and must be existing rows, else nothing changes and the result is 0.
    // Rows 2 to 4 give 3.
    if (first < 0 || last < 0 || first >= count || last >= count)
        return 0;
    int visited = 0;
    for (int row = first; row <= last; ++row, ++visited) {
        if (select)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        else if (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
            list.SetItemState(row, 0, LVIS_SELECTED);
    }
    if (select)
        list.EnsureVisible(last, FALSE);
    return visited;
}

void CListEditView::SelectOnly(int row) {
    CListCtrl& list = GetListCtrl();
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED))
        list.SetItemState(r, 0, LVIS_SELECTED);
    // The old selection is already cleared here, so a row out of range, such as -1, leaves nothing
    // selected.
    if (row < 0 || row >= list.GetItemCount())
        return;
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(row, FALSE);
}

bool CListEditView::BeginFill(const void* source, int rows) {
    CListCtrl& list = GetListCtrl();
    m_filling = true;
    m_widthLookedAt = 0;
    // The same source with the same number of rows keeps the rows and only clears their selection
    // and marks. The test looks at the address and the count, not the contents, and a null source
    // is always filled again.
    if (source && source == m_filledFrom && list.GetItemCount() == rows) {
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED);
        list.SetSelectionMark(-1);
        return false;
    }
    list.DeleteAllItems();
    m_filledFrom = source;
    return true;
}

void CListEditView::SortByColumn(int column) {
    if (column >= 0)
        m_sortColumn = column;
    ForgetFill();
    CListCtrl& list = GetListCtrl();
    list.SortItems(&CListEditView::CompareRows, reinterpret_cast<DWORD_PTR>(this));
    // The first selected row is brought into view after the sort, or row 0 is selected when none
    // was. On an empty list 0 fails the test below and nothing is selected.
    int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0)
        row = 0;
    if (row < list.GetItemCount()) {
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        list.EnsureVisible(row, FALSE);
    }
}

void CListEditView::UpdateSortColumn(int column) {
    if (m_bitmapAscending == -1 || m_bitmapDescending == -1 || !m_columns || column < 0 ||
        column >= m_columnCount)
        return;
    // A second click on the sort column flips the direction. Moving from column 2 to column 4,
    // whose state is -1, sorts 4 descending, sets its state to 1 and puts 2 back to -1; the next
    // click on 4 makes it ascending with state 0.
    if (column == m_sortColumn)
        m_ascending = !m_ascending;
    else
        m_ascending = m_columns[column].sortState == 0; // a column not sorted (-1) sorts descending first
    if (column != m_sortColumn) {
        if (m_sortColumn >= 0 && m_sortColumn < m_columnCount)
            m_columns[m_sortColumn].sortState = -1;
        m_sortColumn = column;
    }
    m_columns[column].sortState = m_ascending ? 0 : 1;
    ShowSortArrow();
}

void CListEditView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // This has to come before the sort, which reads the column and direction set here.
    UpdateSortColumn(nm->iSubItem);
    CListCtrl& list = GetListCtrl();
    const int horizontal = GetScrollPos(SB_HORZ), vertical = GetScrollPos(SB_VERT);
    if (list.GetItemCount() > 0)
        SortByColumn(nm->iSubItem);
    // Scroll takes a distance, so this undoes any sideways move made by the sort: from 120 before
    // to 100 now, it scrolls by 20.
    list.Scroll(SIZE{horizontal - GetScrollPos(SB_HORZ), 0});
    (void)vertical; // the vertical position follows the selected row made visible
    if (pResult)
        *pResult = 0;
}

void CListEditView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    // Each stage has to ask for the next one: without the first two answers the control never
    // reports single cells. The colours are set for every cell, since those of one cell would
    // otherwise carry over to the next.
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        draw->clrText = kCellText;
        draw->clrTextBk = draw->iSubItem == m_sortColumn ? kSortColumnTint : kCellWhite;
        *pResult = CDRF_DODEFAULT;
        return;
    default:
        *pResult = CDRF_DODEFAULT;
        return;
    }
}

int CListEditView::CompareTexts(const std::string& a, const std::string& b) {
    if (AllDigits(a) && AllDigits(b))
        return CompareDigits(a, b);
    // Dates compare by year, then month, then day: 25/12/2003 comes before 01/02/2004, which plain
    // text order would reverse.
    if (HasShape(a, 10, '/') && HasShape(b, 10, '/'))
        return CompareFields(a, b, {{6, 4}, {3, 2}, {0, 2}});
    if (HasShape(a, 8, ':') && HasShape(b, 8, ':'))
        return CompareFields(a, b, {{0, 2}, {3, 2}, {6, 2}});
    return Sign(a.compare(b));
}

int CALLBACK CListEditView::CompareRows(LPARAM first, LPARAM second, LPARAM view) {
    auto* self = reinterpret_cast<CListEditView*>(view);
    if (!self)
        return 0;
    CListCtrl& list = self->GetListCtrl();
    // The sort passes item data, not row numbers, so the rows are looked up by it. Each row needs
    // its own value, or the search finds the first row that has it; a row not found counts as
    // equal.
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = first;
    const int rowA = list.FindItem(&find);
    find.lParam = second;
    const int rowB = list.FindItem(&find);
    if (rowA < 0 || rowB < 0)
        return 0;
    char buffer[kCellChars + 1];
    list.GetItemText(rowA, self->m_sortColumn, buffer, sizeof buffer);
    const std::string a = buffer;
    list.GetItemText(rowB, self->m_sortColumn, buffer, sizeof buffer);
    const std::string b = buffer;
    // Descending order swaps the two texts, so equal ones still give 0.
    return self->m_ascending ? CompareTexts(a, b) : CompareTexts(b, a);
}

void CListEditView::OnChar(UINT nChar, UINT, UINT) {
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    if (count == 0)
        return;
    const int typed = static_cast<unsigned char>(nChar);
    const int last = LastSelectedRow();
    // The search starts below the last selected row and wraps round, so typing a letter again
    // steps through its matches. In 5 rows with row 4 selected it starts at (4 + 1) % 5 = 0.
    const int start = last < 0 ? 0 : (last + 1) % count;
    for (int i = 0; i < count; ++i) {
        const int row = (start + i) % count;
        const CString text = list.GetItemText(row, m_sortColumn);
        if (text.IsEmpty())
            continue;
        const int first = static_cast<unsigned char>(text[0]);
        // Upper and lower case letters lie 32 apart in ASCII, so either case matches.
        if (first == typed || first - typed == 32 || typed - first == 32) {
            SelectOnly(row);
            return;
        }
    }
}

void CListEditView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // These keys are pressed ahead of a click or another key, so they must not reach SelectOnly,
    // which would reduce a multiple selection to one row.
    if (nChar == VK_SHIFT || nChar == VK_CONTROL) {
        CListView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    if (nChar == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
        if (count > 0)
            SelectRange(1, 0, count - 1);
        return;
    }
    // With nothing selected this is -1, so Down gives row 0 and Up is held at 0. In an empty list
    // Down gives -1 and Up 0, and SelectOnly turns both away.
    int row = LastSelectedRow();
    if (nChar == VK_DOWN)
        row = std::min(row + 1, count - 1);
    else if (nChar == VK_UP)
        row = std::max(row - 1, 0);
    // Every other key only selects the last selected row again: no default processing.
    SelectOnly(row);
}
