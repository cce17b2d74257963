#pragma once
// An edit box that drops typed ASCII letters (A to Z, a to z); digits, signs, control keys and letters
// outside ASCII ('é') pass. Pasted text is not filtered: readers of its text parse it as outside input.
#include "platform/mfc/CEdit.h"

class CMyEdit : public CEdit {
public:
    CMyEdit();
    ~CMyEdit() override;

    // Whether OnChar drops the character.
    static bool Refuses(UINT nChar);

protected:
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
