/*
 * Asks a yes or no question and keeps the answer in m_nApplyToSeries, which OnInitDialog shows and
 * OnOK alone writes, so cancelling leaves the opener's value as it was.
 */
#include "CConeffMultMod.h"

namespace {
constexpr CSkinDialog::LanguageText kTexts[] = {
    {0, "Dependence configuration", "Configuraci\xF3" "n de dependencia"},
    {IDC_MULTI_GROUP, "Apply effects on all images of the same series",
     "Aplicar efectos en todas las im\xE1" "genes de la misma serie"},
    {IDC_MULTI_YES, "Yes", "S\xED" ""},
    {IDC_MULTI_NO, "No", "No"},
    {IDOK, "Ok", "Aplicar"},
    {IDCANCEL, "Cancel", "Cancelar"},
};
} // namespace

CConeffMultMod::CConeffMultMod(CWnd* pParent) : CSkinDialog(IDD_MULTI_MODE, pParent) {}

void CConeffMultMod::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CConeffMultMod::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    BuildBrush();
    SetLanguageTexts(kTexts);
    MakeColourButton(m_btnOK, IDOK);
    MakeColourButton(m_btnCancel, IDCANCEL);
    // Any value but 0 ticks Yes, and OnOK then stores it as 1: a 5 put in comes back as 1.
    CheckRadioButton(IDC_MULTI_YES, IDC_MULTI_NO, m_nApplyToSeries == 0 ? IDC_MULTI_NO : IDC_MULTI_YES);
    return TRUE;
}

void CConeffMultMod::OnOK() {
    // With neither button ticked the earlier value stays.
    if (IsDlgButtonChecked(IDC_MULTI_YES))
        m_nApplyToSeries = 1;
    else if (IsDlgButtonChecked(IDC_MULTI_NO))
        m_nApplyToSeries = 0;
    EndDialog(IDOK);
}
