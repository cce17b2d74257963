/*
 * Shows a text in a dialog painted with a bitmap pattern: OnInitDialog builds the brush once, and
 * OnCtlColor hands it out for the dialog and its controls.
 */
#include "tools/CDicomImageInfo.h"

#include "dicomlib/CLangFile.h"
#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/ui/resources.h"
#include "tools/ToolsResources.h"

BEGIN_MESSAGE_MAP(CDicomImageInfo, CDialog)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(CDicomImageInfo::IDC_RAW, OnRawImage)
END_MESSAGE_MAP()

CDicomImageInfo::CDicomImageInfo(CWnd* pParent)
    : CDialog(MAKEINTRESOURCE(IDD), pParent, ToolsDialogModule()) {}

CDicomImageInfo::~CDicomImageInfo() = default;

void CDicomImageInfo::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TEXT, m_text);
}

BOOL CDicomImageInfo::OnInitDialog() {
    // The brush keeps its own copy of the picture.
    CBitmap pattern;
    if (pattern.Attach(::LoadBitmapA(ToolsDialogModule(), MAKEINTRESOURCE(kDialogPatternPicture))))
        m_brush.CreatePatternBrush(&pattern);
    // The base call runs DoDataExchange, which puts m_text into the box.
    CDialog::OnInitDialog();
    SetWindowText(gLangFile.GetText("Msgkx_img_dicom_info"));
    return TRUE;
}

HBRUSH CDicomImageInfo::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // If the picture could not be loaded there is no brush, and the base class chooses the
    // colours.
    if (!m_brush.GetSafeHandle())
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetBkMode(TRANSPARENT);
    return m_brush;
}
