/*
 * Places and dresses the rulers pop-up, and exchanges its two check boxes with m_bVertical and
 * m_bHorizontal.
 */
#include "RegletteDlg.h"

namespace {
constexpr CSkinDialog::LanguageText kTexts[] = {
    {IDC_RULER_VERTICAL, "Vertical", "Vertical"},
    {IDC_RULER_HORIZONTAL, "Horizontal", "Horizontal"},
    {IDOK, "Ok", "Ok"},
};
constexpr COLORREF kOkFace = RGB(255, 173, 0);
} // namespace

RegletteDlg::RegletteDlg(CWnd* pParent) : CSkinDialog(IDD_RULERS, pParent) {
    m_bBrushForAll = true;
}

void RegletteDlg::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_RULER_VERTICAL, m_bVertical);
    DDX_Check(pDX, IDC_RULER_HORIZONTAL, m_bHorizontal);
    DDX_Control(pDX, IDOK, m_btnOK);
}

BOOL RegletteDlg::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    // The template is a bare WS_POPUP without border or caption, so the client size is also the
    // window size and this move keeps it.
    MoveWindow(m_nLeft, m_nTop, client.Width(), client.Height());
    BuildBrush();
    SetLanguageTexts(kTexts);
    MakeColourButton(m_btnOK, IDOK, kOkFace);
    return TRUE;
}
