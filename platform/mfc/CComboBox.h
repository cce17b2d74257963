/*
 * Drives a combo box control purely by messages: the members pack their arguments into WPARAM and
 * LPARAM and mostly go through Send, which hands the control's answer back as an int. Nothing of
 * the list is kept here, so counts and indexes are the control's own at the moment of the call,
 * and the window has to exist first.
 */
#pragma once
// The class library's combo box: the "ComboBox" control's messages as members.
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CComboBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(WC_COMBOBOXA, "", dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return Send(CB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(CB_GETCURSEL, 0, 0); }
    // An index of -1 clears the selection; the control answers CB_ERR then as well, so that result
    // alone does not mean failure.
    int SetCurSel(int nSelect) { return Send(CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0); }
    int AddString(LPCSTR lpszString) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)); }
    // Unlike AddString, this does not sort the list, even under CBS_SORT; index -1 appends.
    int InsertString(int nIndex, LPCSTR lpszString) {
        return Send(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString));
    }
    int DeleteString(UINT nIndex) { return Send(CB_DELETESTRING, nIndex, 0); }
    void ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
    int GetLBTextLen(int nIndex) const { return Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0); }
    int GetLBText(int nIndex, LPSTR lpszText) const {
        return Send(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText));
    }
    // Asks for the length first, so the buffer fits: for "abc" n is 3 and 4 bytes are reserved,
    // one for the terminating null. A bad index gives CB_ERR (-1), which leaves rString empty.
    void GetLBText(int nIndex, CString& rString) const {
        const int n = GetLBTextLen(nIndex);
        if (n < 0) {
            rString.Empty();
            return;
        }
        GetLBText(nIndex, rString.GetBuffer(n + 1));
        rString.ReleaseBuffer(n);
    }
    // Bypasses Send, whose cast to int would cut a 64-bit pointer stored as item data.
    DWORD_PTR GetItemData(int nIndex) const {
        return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }
    // Matches by prefix, starting after nStartAfter and wrapping round; -1 searches from the top.
    int FindString(int nStartAfter, LPCSTR lpszString) const {
        return Send(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
        return Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind));
    }
    int SelectString(int nStartAfter, LPCSTR lpszString) {
        return Send(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString));
    }
    BOOL LimitText(int nMaxChars) { return Send(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars), 0); }
    void ShowDropDown(BOOL bShowIt = TRUE) { Send(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt), 0); }
    BOOL GetDroppedState() const { return Send(CB_GETDROPPEDSTATE, 0, 0); }
    int InitStorage(int nItems, UINT nBytes) { return Send(CB_INITSTORAGE, static_cast<WPARAM>(nItems), nBytes); }

private:
    // The error answers CB_ERR (-1) and CB_ERRSPACE (-2) are negative and survive the narrowing.
    int Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return static_cast<int>(::SendMessageA(m_hWnd, msg, wParam, lParam));
    }
};
