#include "tools/CPatientInfoDlg.h"

#include <algorithm>

#include "dicomlib/CLangFile.h"
#include "platform/mfc/CDataExchange.h"
#include "tools/ToolsResources.h"

namespace {

// The whole number of the text's leading digits, as the C library's integer conversion reads it (blanks and
// a sign before them): 0 for an empty text or one that starts with no digit. Only the integer part counts,
// so "300.9" is 300 and the French "70,5" is 70. A long run of digits stays out of range, never overflows.
long LeadingWhole(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min(value * 10 + (*p - '0'), 1000000000L);
    return negative ? -value : value;
}

bool InRange(const char* text, const CPatientInfoDlg::Range& range) {
    const long value = LeadingWhole(text);
    return value >= range.low && value <= range.high;
}

} // namespace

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
