#pragma once
// Dialog data exchange: DDX_ functions move a member to its control (m_bSaveAndValidate FALSE) or read the
// control back into the member (TRUE); DDV_ functions check a value read back. A value refused while
// reading tells the person with a message box naming the expected input, puts the focus back on the field
// (its text selected) and marks the exchange failed: every later DDX_/DDV_ call of that exchange does
// nothing, and UpdateData returns FALSE.
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/platform_api.h"

class PLATFORM_API CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_idLastControl = nullptr; // the control last prepared, where a failure puts the focus
    BOOL m_bEditLastControl = FALSE;

    // The control of the id, remembered for a failure; nullptr (and the exchange failed) when the dialog
    // has no such control.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Marks the exchange failed; while reading, the focus goes back to the last control.
    void Fail();
    BOOL Failed() const { return m_bFailed; }

private:
    BOOL m_bFailed = FALSE;
};

PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, short& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
PLATFORM_API void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
// A check box's state: 0 unchecked, 1 checked, 2 indeterminate.
PLATFORM_API void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button of the group that starts at nIDC (up to the next WS_GROUP
// control), -1 for none.
PLATFORM_API void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Attaches the control to rControl (its class's message map takes over the control) the first time.
PLATFORM_API void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// A combo box's selected index (-1 for none), its text, or its list entry that begins with the text.
PLATFORM_API void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
PLATFORM_API void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
PLATFORM_API void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
PLATFORM_API void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
PLATFORM_API void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// A slider's or scroll bar's position.
PLATFORM_API void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
PLATFORM_API void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);

PLATFORM_API void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
PLATFORM_API void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
PLATFORM_API void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
PLATFORM_API void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
PLATFORM_API void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
PLATFORM_API void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);
// While writing, limits the control's text to nChars (EM_LIMITTEXT); while reading, refuses a longer text.
PLATFORM_API void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
