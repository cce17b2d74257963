#pragma once
// The display quality mode: 0 fast, 1 quality, 2 automatic. Stored as "Display Settings" /
// "Display Settings value" when confirmed.
#include "viewer/shell/CSkinDialog.h"

class CDisplaySetting : public CSkinDialog {
public:
    explicit CDisplaySetting(CWnd* pParent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    DECLARE_MESSAGE_MAP()

protected:
    CColorButton m_btnOK;
    CColorButton m_btnCancel;
};
