#include "tools/CPatientInfoDlg.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/ui/clipboard.h"
#include "platform/win32/global_memory.h"
#include "tools/ToolsResources.h"

namespace {

// The whole text as a decimal number (blanks around it allowed); false for an empty or partly numeric text.
bool ReadValue(const char* text, double& value) {
    if (!text)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(value))
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    return *end == '\0';
}

bool InRange(const char* text, const CPatientInfoDlg::Range& range) {
    double value = 0;
    return ReadValue(text, value) && value >= range.low && value <= range.high;
}

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CPatientInfoDlg::CValueEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CPatientInfoDlg::CValueEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (Refuses(nChar))
        return;
    CEdit::OnChar(nChar, nRepCnt, nFlags);
}

// A paste goes in without its letters, as if each character had been typed.
LRESULT CPatientInfoDlg::CValueEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PASTE)
        return CEdit::WindowProc(message, wParam, lParam);
    std::string kept;
    for (char c : ClipboardText(m_hWnd))
        if (!Refuses(static_cast<unsigned char>(c)))
            kept += c;
    if (!kept.empty())
        SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept.c_str()));
    return 0;
}

CPatientInfoDlg::CPatientInfoDlg(CWnd* pParent)
    : CDialog(MAKEINTRESOURCE(IDD), pParent, ToolsDialogModule()) {}

CPatientInfoDlg::~CPatientInfoDlg() = default;

const char* CPatientInfoDlg::Check(const char* weight, const char* height, const char* heartRate) {
    if (!InRange(weight, kWeight))
        return kWeight.key;
    if (!InRange(height, kHeight))
        return kHeight.key;
    if (!InRange(heartRate, kHeartRate))
        return kHeartRate.key;
    return nullptr;
}

void CPatientInfoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_WEIGHT, m_weight);
    DDX_Text(pDX, IDC_HEIGHT, m_height);
    DDX_Text(pDX, IDC_HEART_RATE, m_heartRate);
    DDX_Text(pDX, IDC_COMMENT, m_comment);
}

BOOL CPatientInfoDlg::OnInitDialog() {
    m_weightEdit.SubclassDlgItem(IDC_WEIGHT, this);
    m_heightEdit.SubclassDlgItem(IDC_HEIGHT, this);
    m_heartRateEdit.SubclassDlgItem(IDC_HEART_RATE, this);
    return CDialog::OnInitDialog();
}

void CPatientInfoDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (const char* key = Check(m_weight, m_height, m_heartRate)) {
        MessageBoxA(m_hWnd, gLangFile.GetText(key), "", MB_OK);
        return;
    }
    EndDialog(IDOK);
}

void CPatientInfoDlg::OnCancel() {
    m_weight.Empty();
    m_height.Empty();
    m_heartRate.Empty();
    m_comment.Empty();
    EndDialog(IDCANCEL);
}
