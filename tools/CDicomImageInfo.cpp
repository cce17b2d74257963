#include "tools/CDicomImageInfo.h"

#include "dicomlib/CLangFile.h"
#include "platform/mfc/CDataExchange.h"
#include "tools/ToolsResources.h"

BEGIN_MESSAGE_MAP(CDicomImageInfo, CDialog)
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
    CDialog::OnInitDialog();
    SetWindowText(gLangFile.GetText("Msgkx_img_dicom_info"));
    return TRUE;
}
