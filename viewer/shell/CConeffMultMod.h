#pragma once
// Whether the image effects apply to every image of the series (multi-mode): yes or no.
#include "viewer/shell/CSkinDialog.h"

class CConeffMultMod : public CSkinDialog {
public:
    explicit CConeffMultMod(CWnd* pParent = nullptr);

    // 1 yes, 0 no; set by the opener before the dialog runs and read back after it.
    int m_nApplyToSeries = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CColorButton m_btnOK;
    CColorButton m_btnCancel;
};
