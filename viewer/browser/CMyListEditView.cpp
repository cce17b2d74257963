/*
 * Fills a report list cell by cell, finds rows by their text, and runs the context menus of its
 * rows and header. A row starts with its first column, and the other columns are then written into
 * it. A menu command is turned back into a column by its index in the menu's command table, and
 * that column is sorted, or shown or hidden. The visible flag in the column specs ties the header
 * menu, the column widths and the divider drag together.
 */
#include "viewer/browser/CMyListEditView.h"

#include "platform/ui/header.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "viewer/browser/ListMenus.h"
#include "viewer/browser/cDCMDir.h"

IMPLEMENT_DYNCREATE(CMyListEditView, CListEditView)

BEGIN_MESSAGE_MAP(CMyListEditView, CListEditView)
ON_WM_CONTEXTMENU()
ON_NOTIFY(HDN_BEGINTRACKA, 0, OnBeginTrack)
END_MESSAGE_MAP()

int CMyListEditView::SetCell(const char* text, int column, int row) {
    CListCtrl& list = GetListCtrl();
    // An empty cell holds one blank, which finds by " " and by "" alike.
    const char* shown = text && *text ? text : " ";
    if (!IsFilling())
        ForgetFill();
    // Column 0 or below appends a row and ignores the row argument, so it must be written before
    // the row's other cells. With three rows present, the new one is inserted at index 3 and
    // carries 3 as its item data.
    if (column <= 0) {
        const int count = list.GetItemCount();
        list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_STATE, count, shown, INDEXTOSTATEIMAGEMASK(1),
                        LVIS_STATEIMAGEMASK, 0, count);
    } else if (row >= 0 && row < list.GetItemCount()) {
        list.SetItemText(row, column, shown);
    }
    WidenColumnFor(column < 0 ? 0 : column, shown);
    return 1;
}

// Null counts as an empty text, and the comparison is the same one the row search uses.
int CMyListEditView::TextDiffers(const char* a, const char* b) {
    return cDCMDir::DiffersTrimmed(a ? a : "", b ? b : "");
}

void CMyListEditView::FindAndSelect(const char* text, int column) {
    FindAndSelectRow({{column, text ? text : ""}});
}

// Every key must match its column, and the first such row wins. Without a match the selection
// stays as it was.
void CMyListEditView::FindAndSelectRow(std::initializer_list<std::pair<int, std::string_view>> keys) {
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    for (int row = 0; row < count; ++row) {
        bool equal = true;
        for (const auto& [column, key] : keys)
            equal = equal && !cDCMDir::DiffersTrimmed(list.GetItemText(row, column).GetString(), key);
        if (equal) {
            list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list.EnsureVisible(row, FALSE);
            return;
        }
    }
}

void CMyListEditView::ShowColumn(int column, bool show) {
    ListColumnSpec* specs = ColumnSpecs();
    if (!specs || column < 0 || column >= GetColumnCount())
        return;
    // Hiding sets the control's width to 0 but leaves the width in the specs, which is what
    // showing the column again restores.
    specs[column].visible = show ? 1 : 0;
    GetListCtrl().SetColumnWidth(column, show ? specs[column].width : 0);
    if (show)
        WidenColumnFor(column, nullptr);
}

// TPM_RETURNCMD gives back the chosen command, or 0 when the menu is dismissed, and TPM_NONOTIFY
// keeps the menu from notifying the window, so the caller has to act on the answer.
UINT CMyListEditView::TrackMenu(HMENU popup, UINT align) {
    POINT at{};
    GetCursorPos(&at);
    return static_cast<UINT>(
        ::TrackPopupMenu(popup, align | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, m_hWnd, nullptr));
}

// Sends the parent the notification a real header click produces, so both ways of sorting run
// through the same handler. SendMessage returns after it is handled, so the local structure lives
// long enough.
void CMyListEditView::SortLikeHeaderClick(int column) {
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void CMyListEditView::OnContextMenu(CWnd* pWnd, CPoint) {
    if (!m_menus)
        return;
    const ListMenuSpec& spec = *m_menus;
    // A right click on the header arrives here from the child window, so a handle other than the
    // list's own means the header.
    const bool onHeader = pWnd && pWnd->m_hWnd != m_hWnd;
    const HMENU loaded =
        LoadMenuA(ListMenuModule(), MAKEINTRESOURCE(onHeader ? IDR_MENU_HEADERS : spec.rowMenu));
    const HMENU popup = GetSubMenu(loaded, onHeader ? spec.headerSubMenu : 0);
    if (!popup) {
        DestroyMenu(loaded);
        return;
    }
    TranslateListMenu(popup);
    const ListColumnSpec* columns = GetColumnSpecs();
    const int count = GetColumnCount();
    UINT chosen = 0;
    if (onHeader) {
        for (int c = 0; c < count && c < static_cast<int>(spec.headerCommands.size()); ++c)
            CheckMenuItem(popup, spec.headerCommands[c], columns[c].visible ? MF_CHECKED : MF_UNCHECKED);
        chosen = TrackMenu(popup, TPM_LEFTALIGN);
    } else {
        if (m_sortColumn >= 0 && m_sortColumn < static_cast<int>(spec.sortCommands.size()))
            CheckMenuItem(popup, spec.sortCommands[m_sortColumn], MF_CHECKED);
        EnableMenuItem(popup, spec.addCommand, GetListCtrl().GetSelectedCount() ? MF_ENABLED : MF_GRAYED);
        chosen = TrackMenu(popup, TPM_CENTERALIGN);
    }
    // Destroying the loaded menu also destroys its popup, so this waits until tracking is over;
    // the chosen command is a plain number and outlives it.
    DestroyMenu(loaded);
    if (!chosen)
        return;
    // The index of a command is its column: the third header command gives c = 2 and toggles
    // column 2. A row command outside the sort table goes to OnRowMenuCommand.
    const auto& commands = onHeader ? spec.headerCommands : spec.sortCommands;
    for (int c = 0; c < static_cast<int>(commands.size()); ++c) {
        if (commands[c] != chosen)
            continue;
        if (onHeader)
            ShowColumn(c, !columns[c].visible);
        else
            SortLikeHeaderClick(c);
        return;
    }
    if (!onHeader)
        OnRowMenuCommand(chosen);
}

void CMyListEditView::OnBeginTrack(NMHDR* pNMHDR, LRESULT* pResult) {
    // A hidden column stays hidden: its divider cannot be dragged open.
    const auto* nm = reinterpret_cast<const NMHEADERA*>(pNMHDR);
    // A nonzero result makes the header refuse the drag. Without specs, or with an index outside
    // the columns, the result is 0 and the drag goes ahead.
    const ListColumnSpec* columns = GetColumnSpecs();
    *pResult = columns && nm->iItem >= 0 && nm->iItem < GetColumnCount() && !columns[nm->iItem].visible;
}
