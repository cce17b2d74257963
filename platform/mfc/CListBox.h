/*
 * Turns list box calls into LB_ messages to the control's window, so the items and the selection
 * live in the control and nothing is cached here. Nearly all calls go through Send, which narrows
 * the result to int; item data is read without it. Failures come back as the control's negative
 * codes, such as LB_ERR (-1), and callers must check for them.
 */
#pragma once
// The class library's list box: the "ListBox" control's messages as members.
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CListBox : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(WC_LISTBOXA, "", dwStyle, rect, pParentWnd, nID);
    }
    int GetCount() const { return Send(LB_GETCOUNT, 0, 0); }
    int GetCurSel() const { return Send(LB_GETCURSEL, 0, 0); }
    // An index of -1 clears the selection.
    int SetCurSel(int nSelect) { return Send(LB_SETCURSEL, static_cast<WPARAM>(nSelect), 0); }
    int GetSel(int nIndex) const { return Send(LB_GETSEL, static_cast<WPARAM>(nIndex), 0); }
    // The flag travels in wParam and the index in lParam, the reverse of SetCurSel. It is meant
    // for multiple-selection lists, where index -1 applies the flag to every item.
    int SetSel(int nIndex, BOOL bSelect = TRUE) { return Send(LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex); }
    int GetSelCount() const { return Send(LB_GETSELCOUNT, 0, 0); }
    int GetSelItems(int nMaxItems, LPINT rgIndex) const {
        return Send(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex));
    }
    int AddString(LPCSTR lpszItem) { return Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)); }
    // Index -1 appends. Unlike AddString, this does not sort the item into place in an LBS_SORT
    // list.
    int InsertString(int nIndex, LPCSTR lpszItem) {
        return Send(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem));
    }
    int DeleteString(UINT nIndex) { return Send(LB_DELETESTRING, nIndex, 0); }
    void ResetContent() { Send(LB_RESETCONTENT, 0, 0); }
    int GetTextLen(int nIndex) const { return Send(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0); }
    // The buffer must hold GetTextLen(nIndex) + 1 characters, as the message carries no size.
    int GetText(int nIndex, LPSTR lpszBuffer) const {
        return Send(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer));
    }
    void GetText(int nIndex, CString& rString) const {
        const int n = GetTextLen(nIndex);
        // A bad index gives LB_ERR, which must not reach GetBuffer as a length.
        if (n < 0) {
            rString.Empty();
            return;
        }
        // The length excludes the terminator: for "Pens" n is 4, the buffer gets 5 and the string
        // is released at 4.
        GetText(nIndex, rString.GetBuffer(n + 1));
        rString.ReleaseBuffer(n);
    }
    DWORD_PTR GetItemData(int nIndex) const {
        // Sent directly because Send would cut a 64-bit pointer stored as item data to 32 bits.
        return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) {
        return Send(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData));
    }
    // Matches a prefix, while FindStringExact needs the whole text. The search starts after the
    // given index and wraps round; -1 searches from the top.
    int FindString(int nStartAfter, LPCSTR lpszItem) const {
        return Send(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem));
    }
    int FindStringExact(int nIndexStart, LPCSTR lpszFind) const {
        return Send(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind));
    }
    int SelectString(int nStartAfter, LPCSTR lpszItem) {
        return Send(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem));
    }
    int GetTopIndex() const { return Send(LB_GETTOPINDEX, 0, 0); }
    int SetTopIndex(int nIndex) { return Send(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0); }

private:
    int Send(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return static_cast<int>(::SendMessageA(m_hWnd, msg, wParam, lParam));
    }
};
