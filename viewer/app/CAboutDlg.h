#pragma once
// The about box: product, version, copyright, address and the three warnings, in the interface language,
// on a patterned background with a colour OK button.
#include "widgets/CColorButton.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDialog.h"

class CAboutDlg : public CDialog {
public:
    static constexpr COLORREF kSolidColour = 0xD8E9EC;
    static constexpr COLORREF kButtonFace = 0xD2BEAA;

    CAboutDlg();
    ~CAboutDlg() override;

    BOOL OnInitDialog() override;

    // The language table's text with every two-character marker "\n" turned into a line break.
    static CString TextWithBreaks(const char* key);

protected:
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_solidBrush;
    CBrush m_patternBrush;
    CColorButton m_okButton;
};
