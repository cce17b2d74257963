#pragma once
// The rulers pop-up: vertical and horizontal rulers on or off, placed by its opener under the ruler button.
#include "viewer/shell/CSkinDialog.h"

class RegletteDlg : public CSkinDialog {
public:
    explicit RegletteDlg(CWnd* pParent = nullptr);

    int m_bVertical = 0;
    int m_bHorizontal = 0;
    // Screen place of the window's top-left corner.
    int m_nLeft = 0;
    int m_nTop = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    CColorButton m_btnOK;
};
