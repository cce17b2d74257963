/*
 * Keeps name, width and centre as texts that DoDataExchange moves to and from the boxes. The
 * caller passes SetValues before the dialog runs and reads GetValues after it. Typing a name reads
 * the boxes into the members, while a spin click changes a member and writes them out through
 * Refill.
 */
#include "CSaveContrast.h"

#include <cstdlib>
#include <string>

BEGIN_MESSAGE_MAP(CSaveContrast, CSkinDialog)
ON_CONTROL(EN_CHANGE, IDC_PRESET_NAME, OnNameChanged)
ON_NOTIFY(UDN_DELTAPOS, IDC_PRESET_WIDTH_SPIN, OnWidthSpin)
ON_NOTIFY(UDN_DELTAPOS, IDC_PRESET_CENTRE_SPIN, OnCentreSpin)
END_MESSAGE_MAP()

CSaveContrast::CSaveContrast(CWnd* pParent) : CSkinDialog(IDD_SAVE_CONTRAST, pParent) {}

int CSaveContrast::SetValues(const char* width, const char* centre) {
    if (!width || !centre)
        return 0;
    m_strWidth = width;
    m_strCentre = centre;
    return 1;
}

CString CSaveContrast::GetValues(int* width, int* centre) const {
    // Either pointer may be null. Text that does not start with a number gives 0.
    if (width)
        *width = std::atoi(m_strWidth);
    if (centre)
        *centre = std::atoi(m_strCentre);
    return m_strName;
}

void CSaveContrast::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PRESET_NAME, m_strName);
    DDX_Text(pDX, IDC_PRESET_WIDTH, m_strWidth);
    DDX_Text(pDX, IDC_PRESET_CENTRE, m_strCentre);
}

void CSaveContrast::Refill() {
    // Writing a box can raise EN_CHANGE, and OnNameChanged would then read back boxes not yet
    // filled.
    m_bFilling = true;
    UpdateData(FALSE);
    m_bFilling = false;
}

BOOL CSaveContrast::OnInitDialog() {
    m_bFilling = true;
    CSkinDialog::OnInitDialog();
    m_bFilling = false;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    return TRUE;
}

void CSaveContrast::OnNameChanged() {
    if (m_bFilling)
        return;
    UpdateData(TRUE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_strName.IsEmpty());
}

void CSaveContrast::Step(CString& held, const NMHDR* pNMHDR) {
    const auto* updown = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    // The up arrow sends a negative iDelta, so "400" becomes "401". The sum is 64-bit, so stepping
    // past the int limits does not overflow.
    const long long value = std::atoi(held) + (updown->iDelta < 0 ? 1LL : -1LL);
    held = std::to_string(value).c_str();
    Refill();
}

void CSaveContrast::OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(m_strWidth, pNMHDR);
}

void CSaveContrast::OnCentreSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    Step(m_strCentre, pNMHDR);
}
