#pragma once
// The lists' cell filling and row finding on top of the sortable list.
#include "viewer/browser/CListEditView.h"

class CMyListEditView : public CListEditView {
    DECLARE_DYNCREATE(CMyListEditView)

public:
    // Column 0 or less appends a row; otherwise sets that column of the row. An empty text is one blank.
    int SetCell(const char* text, int column, int row);
    // Selects the first row whose text in the column equals text (blanks at both ends ignored).
    void FindAndSelect(const char* text, int column);
    static int TextDiffers(const char* a, const char* b);
};
