/*
 * Returns from OnChar before the base class sees a typed ASCII letter, so the edit control does
 * not insert it.
 */
#include "CMyEdit.h"

BEGIN_MESSAGE_MAP(CMyEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

CMyEdit::CMyEdit() = default;

CMyEdit::~CMyEdit() = default;

bool CMyEdit::Refuses(UINT nChar) {
    return (nChar >= 'A' && nChar <= 'Z') || (nChar >= 'a' && nChar <= 'z');
}

void CMyEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (Refuses(nChar))
        return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}
