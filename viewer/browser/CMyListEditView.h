#pragma once
// The lists' cell filling and row finding on top of the sortable list, and their row and header menus.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "viewer/browser/CListEditView.h"

struct ListMenuSpec;

class CMyListEditView : public CListEditView {
    DECLARE_DYNCREATE(CMyListEditView)

public:
    // Column 0 or less appends a row; otherwise sets that column of the row. An empty text is one blank.
    int SetCell(const char* text, int column, int row);
    // Selects the first row whose text in the column equals text (blanks at both ends ignored).
    void FindAndSelect(const char* text, int column);
    // Selects the first row whose text in each column equals that column's key (the same comparison).
    void FindAndSelectRow(std::initializer_list<std::pair<int, std::string_view>> keys);
    static int TextDiffers(const char* a, const char* b);

    // Shows or hides a column as its header menu item does (the width of its spec, or 0).
    void ShowColumn(int column, bool show);

protected:
    // The list's menus; a list without them shows none.
    void SetMenuSpec(const ListMenuSpec* spec) { m_menus = spec; }
    // A row menu command that is neither a sort nor a column: "&Ajouter", the report, the export.
    virtual void OnRowMenuCommand(UINT) {}

    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnBeginTrack(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

private:
    // The chosen command is returned to the list, never sent as WM_COMMAND: the frame's commands share
    // these numbers and must not reach a list.
    UINT TrackMenu(HMENU popup, UINT align);
    void SortLikeHeaderClick(int column);

    const ListMenuSpec* m_menus = nullptr;
};
