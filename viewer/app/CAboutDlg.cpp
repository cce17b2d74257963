/*
 * Builds the about box from the language table and the product constants, then colours it.
 * OnInitDialog makes the pattern brush and sets the texts, and OnCtlColor hands that brush out
 * whenever a control or the dialog asks for its background. The brush is a member because the
 * window system uses the returned handle after the handler has ended.
 */
#include "viewer/app/CAboutDlg.h"

#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/ui/resources.h"
#include "viewer/app/resources/resource_ids.h"
#include "viewer/shell/ViewerProduct.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {
    m_solidBrush.CreateSolidBrush(kSolidColour);
}

CAboutDlg::~CAboutDlg() = default;

CString CAboutDlg::TextWithBreaks(const char* key) {
    std::string text = static_cast<const char*>(gLangFile.GetText(key));
    // The marker and its replacement are both two characters long, so at + 2 is just past the new
    // break: for a marker at 1 the search resumes at 3.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 2))
        text.replace(at, 2, "\r\n");
    return CString(text.c_str());
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CBitmap tile;
    // If the picture can't be loaded, the brush stays without a handle, which OnCtlColor tests
    // for. A pattern brush doesn't need its bitmap once made, so the tile can be local.
    if (tile.Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_ABOUT_TILE))))
        m_patternBrush.CreatePatternBrush(&tile);
    if (m_okButton.SubclassDlgItem(IDOK, this)) {
        // The low four bits hold one button type as a number, not as separate flags, so the old
        // type is cleared before owner drawing is set.
        m_okButton.ModifyStyle(0x0F, BS_OWNERDRAW, SWP_FRAMECHANGED);
        m_okButton.SetColors(RGB(0, 0, 0), kButtonFace);
    }
    CString text;
    text.Format("%s Viewer - %s", static_cast<const char*>(gLangFile.GetText("MsgZT_MainFrm_About")),
                ProductName);
    SetWindowText(text);
    text.Format("%s %s", ProductName, ProductVersion);
    SetDlgItemText(IDC_ABOUT_PRODUCT, text);
    text.Format("%s %s", static_cast<const char*>(gLangFile.GetText("MsgViewer_Viewer_CDBurnWithKX")),
                ProductName);
    SetDlgItemText(IDC_ABOUT_BURNT, text);
    SetDlgItemText(IDC_ABOUT_COPYRIGHT, TextWithBreaks("MsgZT_MainFrm_Copyright"));
    SetDlgItemText(IDC_ABOUT_ADDRESS, TextWithBreaks("MsgZT_MainFrm_Adresse"));
    SetDlgItemText(IDC_ABOUT_WARNING1, TextWithBreaks("MsgZT_MainFrm_Avertissement1"));
    SetDlgItemText(IDC_ABOUT_WARNING2, TextWithBreaks("MsgZT_MainFrm_Avertissement2"));
    SetDlgItemText(IDC_ABOUT_WARNING3, TextWithBreaks("MsgZT_MainFrm_Avertissement3"));
    return TRUE;
}

HBRUSH CAboutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX || !m_patternBrush.GetSafeHandle())
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Without this, label text would be drawn on solid boxes that hide the pattern.
    pDC->SetBkMode(TRANSPARENT);
    return m_patternBrush;
}
