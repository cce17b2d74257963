#include "viewer/browser/CMyListEditView.h"

#include "viewer/browser/cDCMDir.h"

IMPLEMENT_DYNCREATE(CMyListEditView, CListEditView)

int CMyListEditView::SetCell(const char* text, int column, int row) {
    CListCtrl& list = GetListCtrl();
    // An empty cell holds one blank, which finds by " " and by "" alike.
    const char* shown = text && *text ? text : " ";
    if (column <= 0) {
        const int count = list.GetItemCount();
        list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_STATE, count, shown, INDEXTOSTATEIMAGEMASK(1),
                        LVIS_STATEIMAGEMASK, 0, count);
    } else if (row >= 0 && row < list.GetItemCount()) {
        list.SetItemText(row, column, shown);
    }
    return 1;
}

int CMyListEditView::TextDiffers(const char* a, const char* b) {
    return cDCMDir::DiffersTrimmed(a ? a : "", b ? b : "");
}

void CMyListEditView::FindAndSelect(const char* text, int column) {
    CListCtrl& list = GetListCtrl();
    const int count = list.GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (!TextDiffers(list.GetItemText(row, column), text)) {
            list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list.EnsureVisible(row, FALSE);
            return;
        }
    }
}
