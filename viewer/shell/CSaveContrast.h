#pragma once
// Names a new window preset and adjusts its width and centre. French only.
#include "platform/mfc/CString.h"
#include "viewer/shell/CSkinDialog.h"

class CSaveContrast : public CSkinDialog {
public:
    explicit CSaveContrast(CWnd* pParent = nullptr);

    // 0, nothing stored, when either text is null.
    int SetValues(const char* width, const char* centre);
    // The width and centre as decimal numbers; the name.
    CString GetValues(int* width, int* centre) const;

    CString m_strName;
    CString m_strWidth;
    CString m_strCentre;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnNameChanged();
    afx_msg void OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnCentreSpin(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void Step(CString& held, const NMHDR* pNMHDR);
    void Refill();

    // Our own writes into the boxes are no typing.
    bool m_bFilling = false;
};
