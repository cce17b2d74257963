// Dialog data exchange and validation.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsgbox.h"
#include "platform/ui/controls.h"
#include "platform/ui/detail/dlg_codes.h"

namespace {

// Only shows the message. Callers run Fail afterwards, so that the focus moves to the control once
// the box is closed.
void Refuse(const char* text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

CString TextOf(HWND hwnd) {
    CString text;
    const int length = ::GetWindowTextLengthA(hwnd);
    if (length > 0) {
        const int copied = ::GetWindowTextA(hwnd, text.GetBuffer(length + 1), length + 1);
        text.ReleaseBuffer(copied);
    }
    return text;
}

// An item's text of a list or combo box (the length message first, so the buffer fits).
CString ItemText(HWND hwnd, UINT lenMsg, UINT textMsg, LRESULT index) {
    CString text;
    const LRESULT length = ::SendMessageA(hwnd, lenMsg, static_cast<WPARAM>(index), 0);
    // An error reply is negative and ends here with the empty text. The upper bound keeps length +
    // 1 within int.
    if (length <= 0 || length > INT_MAX - 1)
        return text;
    const auto copied = ::SendMessageA(hwnd, textMsg, static_cast<WPARAM>(index),
                                       reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length) + 1)));
    // A count outside 1 to length, such as an error reply, is treated as no text.
    text.ReleaseBuffer(copied > 0 && copied <= length ? static_cast<int>(copied) : 0);
    return text;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A whole decimal integer, blanks around it allowed.
bool ParseInteger(const char* text, long long minValue, long long maxValue, long long& out) {
    const char* p = SkipBlanks(text);
    if (*p == '\0')
        return false;
    // strtoll reads "-0" as 0, which would pass the range check, so a range without negatives
    // refuses the sign itself.
    if (minValue >= 0 && *p == '-')
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    const long long value = std::strtoll(p, &end, 10);
    // Only blanks may follow the digits: "12 " is accepted, "12x" and "1.5" are refused.
    if (end == p || errno == ERANGE || *SkipBlanks(end) != '\0' || value < minValue || value > maxValue)
        return false;
    out = value;
    return true;
}

bool ParseReal(const char* text, double& out) {
    const char* p = SkipBlanks(text);
    if (*p == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(p, &end);
    // Overflow gives infinity and is refused here together with typed "inf" and "nan". A number
    // too small for double is accepted as what strtod returns.
    if (end == p || *SkipBlanks(end) != '\0' || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Moves an integer between an edit control and value. On saving, value is assigned only after the
// text has parsed within the range, so a refusal leaves the old number in place. The limits must
// fit T, as the cast back relies on them.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long minValue, long long maxValue,
                     const char* refusal) {
    const HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseInteger(TextOf(hwnd), minValue, maxValue, parsed)) {
            Refuse(refusal);
            pDX->Fail();
            return;
        }
        value = static_cast<T>(parsed);
    } else {
        char buffer[32];
        // The lower limit also picks the format: a range from 0 is printed as unsigned, so
        // UINT_MAX shows as 4294967295.
        if (minValue < 0)
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
        else
            std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
        ::SetWindowTextA(hwnd, buffer);
    }
}

// The real-number counterpart of ExchangeInteger. The digits argument limits the display to what T
// holds reliably: a float 0.1 shows as "0.1" with 6 digits, not as the longer value it has when
// widened to double.
template <class T> void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
    const HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        double parsed = 0;
        // The text is parsed as double, so 1e39 is finite but does not fit a float; it is refused
        // before the cast.
        if (!ParseReal(TextOf(hwnd), parsed) || std::fabs(parsed) > static_cast<double>(std::numeric_limits<T>::max())) {
            Refuse("Enter a number.");
            pDX->Fail();
            return;
        }
        value = static_cast<T>(parsed);
    } else {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        ::SetWindowTextA(hwnd, buffer);
    }
}

// A range refused: the message names it.
template <class T> void RefuseRange(CDataExchange* pDX, const char* format, T minVal, T maxVal) {
    // The format must match T as passed to a variadic call, %d for int and %ld for long, since the
    // compiler cannot check it here.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, minVal, maxVal);
    Refuse(buffer);
    pDX->Fail();
}

// A list's selected index: read with one message, set with the other.
void ExchangeSelection(CDataExchange* pDX, int nIDC, int& index, UINT getMsg, UINT setMsg) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    // No selection is -1 both ways: the get message returns it, and setting it clears the
    // selection.
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(hwnd, getMsg, 0, 0));
    else
        ::SendMessageA(hwnd, setMsg, static_cast<WPARAM>(index), 0);
}

bool IsComboBox(HWND hwnd) {
    // Zeroed first, so a failed call leaves an empty name that does not match. The comparison
    // ignores case, as window class names do.
    char name[32] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return ::strcasecmp(name, "ComboBox") == 0;
}

} // namespace

// Holds the state of one pass. Each DDX call prepares its control, which becomes the last control
// that a following DDV check or Fail works on, so a DDV call belongs directly after the DDX call
// for the same control. After a failure PrepareCtrl returns null and the DDV checks do nothing, so
// the user gets one message rather than one for each later field.
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    if (m_bFailed)
        return nullptr;
    const HWND hwnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC) : nullptr;
    // The flag is set directly because Fail would move the focus to the control prepared before
    // this one.
    if (!hwnd) {
        std::fprintf(stderr, "DDX: no control %d in the dialog\n", nIDC);
        m_bFailed = TRUE;
        return nullptr;
    }
    m_idLastControl = hwnd;
    // Cleared for each control, so that Fail does not send an edit selection to a button or list.
    // PrepareEditCtrl sets it again after this call.
    m_bEditLastControl = FALSE;
    return hwnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    const HWND hwnd = PrepareCtrl(nIDC);
    if (hwnd)
        m_bEditLastControl = TRUE;
    return hwnd;
}

// Ends the pass as failed. When saving, it also returns the user to the offending control, with an
// edit's text selected for retyping.
void CDataExchange::Fail() {
    // The control may have been destroyed while the message box was open, hence IsWindow.
    if (m_bSaveAndValidate && m_idLastControl && ::IsWindow(m_idLastControl)) {
        const HWND dialog = m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr;
        // WM_NEXTDLGCTL lets the dialog keep its default button in step with the focus, which
        // plain SetFocus does not. TRUE says that wParam is a window handle. A control that is not
        // a direct child gets SetFocus.
        if (dialog && ::GetParent(m_idLastControl) == dialog)
            ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_idLastControl), TRUE);
        else
            ::SetFocus(m_idLastControl);
        // The range 0 to -1 selects the whole text.
        if (m_bEditLastControl)
            ::SendMessageA(m_idLastControl, EM_SETSEL, 0, -1);
    }
    m_bFailed = TRUE;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    const HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = TextOf(hwnd);
    else
        ::SetWindowTextA(hwnd, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, "Enter an integer.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeInteger(pDX, nIDC, value, LONG_MIN, LONG_MAX, "Enter an integer.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
    ExchangeInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, "Enter an integer between -32768 and 32767.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, "Enter a positive integer.");
}
// Exchanged as a number, not a character: 65 is shown as "65".
void DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
    ExchangeInteger(pDX, nIDC, value, 0, 255, "Enter an integer between 0 and 255.");
}
void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    ExchangeReal(pDX, nIDC, value, DBL_DIG);
}
void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeReal(pDX, nIDC, value, FLT_DIG);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageA(hwnd, BM_GETCHECK, 0, 0));
    } else {
        // The caller's variable is changed too: a value of 5 becomes 0 even though this pass only
        // loads the control. State 2 is the indeterminate one.
        if (value < 0 || value > 2)
            value = 0; // not a check state: shown unchecked
        ::SendMessageA(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// Maps a radio group to the zero-based position of its checked button, or -1 for none. nIDC names
// the group's first control; the walk follows the sibling order from there. With three buttons and
// the second checked, saving gives 1, and loading 1 checks the second and unchecks the others.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int button = 0;
    for (int guard = 0; hwnd && guard < 65536; ++guard) {
        // Other controls within the group, such as a label between two buttons, are passed over
        // without being counted.
        if (winui::DlgCodeOf(hwnd) & DLGC_RADIOBUTTON) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessageA(hwnd, BM_GETCHECK, 0, 0) != 0)
                    value = button;
            } else {
                ::SendMessageA(hwnd, BM_SETCHECK, button == value ? 1 : 0, 0);
            }
            ++button;
        }
        hwnd = ::GetWindow(hwnd, GW_HWNDNEXT);
        // WS_GROUP is tested on the next sibling, not the current one, so the first button's own
        // group style does not end the walk at once.
        if (hwnd && (::GetWindowLongA(hwnd, GWL_STYLE) & WS_GROUP))
            break;
    }
}

// Attaches the object in either direction. One that already has a window is left alone, so
// repeated UpdateData calls attach it once; in that case the control does not become the last
// control for a following check.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.GetSafeHwnd())
        return;
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    if (!rControl.SubclassWindow(hwnd)) {
        std::fprintf(stderr, "DDX_Control: control %d cannot be attached\n", nIDC);
        pDX->Fail();
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    ExchangeSelection(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

// Loading selects the first entry that begins with value, ignoring case, so "Re" can select "Red";
// DDX_CBStringExact is for whole matches. When no entry fits, the text is put in the edit part
// instead.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        // The edit's text where there is one, else the selected entry's.
        value = TextOf(hwnd);
        if (value.IsEmpty()) {
            const LRESULT index = ::SendMessageA(hwnd, CB_GETCURSEL, 0, 0);
            // With neither edit text nor a selection, value stays empty.
            if (index != CB_ERR)
                value = ItemText(hwnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
        }
    } else if (::SendMessageA(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(
                                                                                   static_cast<LPCSTR>(value))) ==
               CB_ERR) {
        ::SetWindowTextA(hwnd, value);
    }
}

void DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    // Saving does not depend on how entries are matched, so it is shared. The return keeps the
    // control from being prepared a second time.
    if (pDX->m_bSaveAndValidate) {
        DDX_CBString(pDX, nIDC, value);
        return;
    }
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    // The start index -1 searches the whole list from its first entry.
    const LRESULT index = ::SendMessageA(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
    if (index != CB_ERR)
        ::SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else
        ::SetWindowTextA(hwnd, value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    ExchangeSelection(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

// Saves the selected entry's text, or an empty string without a selection. Loading matches by
// prefix as DDX_CBString does; when nothing matches, the selection is cleared so that an old entry
// is not saved later as if it were value.
void DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    if (pDX->m_bSaveAndValidate) {
        const LRESULT index = ::SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
        value = index != LB_ERR ? ItemText(hwnd, LB_GETTEXTLEN, LB_GETTEXT, index) : CString();
    } else if (::SendMessageA(hwnd, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value))) == LB_ERR) {
        ::SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    // TBM_SETPOS takes the redraw flag in wParam and the position in lParam, unlike the selection
    // messages, which take the index in wParam.
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(hwnd, TBM_GETPOS, 0, 0));
    else
        ::SendMessageA(hwnd, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!hwnd)
        return;
    // SB_CTL because hwnd is the scroll bar control itself, not a window with a scroll bar on its
    // edge.
    if (pDX->m_bSaveAndValidate)
        value = ::GetScrollPos(hwnd, SB_CTL);
    else
        ::SetScrollPos(hwnd, SB_CTL, value, TRUE);
}

// Checks a value that the DDX call before it has already stored, so a refused number stays in the
// variable and only the pass fails. The Failed test prevents a second message when the text itself
// was refused. Both limits are allowed: with 1 and 10, 10 passes and 11 is refused.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && (value < minVal || value > maxVal))
        RefuseRange(pDX, "Enter an integer between %d and %d.", minVal, maxVal);
}
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && (value < minVal || value > maxVal))
        RefuseRange(pDX, "Enter a positive integer between %u and %u.", minVal, maxVal);
}
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && (value < minVal || value > maxVal))
        RefuseRange(pDX, "Enter an integer between %ld and %ld.", minVal, maxVal);
}
void DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && (value < minVal || value > maxVal))
        RefuseRange(pDX, "Enter an integer between %d and %d.", static_cast<int>(minVal), static_cast<int>(maxVal));
}
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && (value < minVal || value > maxVal))
        RefuseRange(pDX, "Enter a number between %.15g and %.15g.", minVal, maxVal);
}
// Every float converts to double exactly, so the comparison comes out the same as it would between
// floats.
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
    DDV_MinMaxDouble(pDX, value, minVal, maxVal);
}

// Loading limits what can be typed into the last prepared control; saving checks the length, since
// the limit does not stop text set by the program.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->Failed())
        return;
    if (!pDX->m_bSaveAndValidate) {
        // Combo boxes and edits take different limit messages, so the class name decides.
        if (pDX->m_idLastControl)
            ::SendMessageA(pDX->m_idLastControl, IsComboBox(pDX->m_idLastControl) ? CB_LIMITTEXT : EM_LIMITTEXT,
                           static_cast<WPARAM>(nChars), 0);
        return;
    }
    // Exactly nChars is allowed: with 8, a ninth character is refused.
    if (value.GetLength() > nChars) {
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "Enter no more than %d characters.", nChars);
        Refuse(buffer);
        pDX->Fail();
    }
}
