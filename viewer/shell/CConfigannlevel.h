#pragma once
// Which overlay text fields the viewports show, and whether on every image or on the first one only.
// Edits gAnnotLevel and gAnnotApplyChoice when confirmed with "Ok".
#include "platform/mfc/CButton.h"
#include "viewer/shell/CSkinDialog.h"
#include "viewer/shell/ViewerSettingsValues.h"

class CConfigannlevel : public CSkinDialog {
public:
    explicit CConfigannlevel(CWnd* pParent = nullptr);
    ~CConfigannlevel() override;

    // One slot per character of gAnnotLevel; the fields without a box (24 to 29) stay null.
    CButton* m_pLevelBoxes[kAnnotLevelChars] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter: ends without reading the boxes (the dialog has no button of the OK id).
    void OnOK() override;
    afx_msg void OnEvery();
    afx_msg void OnNone();
    afx_msg void OnConfirm();
    afx_msg void OnCancelButton();
    DECLARE_MESSAGE_MAP()

protected:
    CColorButton m_btnEvery;
    CColorButton m_btnNone;
    CColorButton m_btnOk;
    CColorButton m_btnCancel;

private:
    void CheckFields(int check);
};
