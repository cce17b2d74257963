/*
 * Wraps a Windows edit control so that each member sends one message to m_hWnd and converts the
 * answer. No state is kept here: text, selection and limits live in the control, so the window
 * must exist before the other members are of use.
 */
#pragma once
// The class library's edit control: the "Edit" control's messages as members.
#include "platform/mfc/CWnd.h"
#include "platform/ui/controls.h"

class PLATFORM_API CEdit : public CWnd {
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
        return CWnd::Create(WC_EDITA, "", dwStyle, rect, pParentWnd, nID);
    }
    // Start is in the low word and end in the high word; positions above 65535 do not fit, so long
    // texts need the overload below.
    DWORD GetSel() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, EM_GETSEL, 0, 0)); }
    void GetSel(int& nStartChar, int& nEndChar) const {
        DWORD start = 0, end = 0;
        ::SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        nStartChar = static_cast<int>(start);
        nEndChar = static_cast<int>(end);
    }
    // 0 and -1 select everything; a start of -1 removes the selection. The third argument is
    // ignored and the caret is not scrolled into view.
    void SetSel(int nStartChar, int nEndChar, BOOL = FALSE) {
        ::SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), static_cast<LPARAM>(nEndChar));
    }
    void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
        // The casts to short keep the sign, so 0xFFFF0000 becomes 0 and -1, select all. Positions
        // up to 32767 pass unchanged.
        SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll);
    }
    // The zero wParam means the replacement cannot be undone.
    void ReplaceSel(LPCSTR lpszNewText, BOOL = FALSE) {
        ::SendMessageA(m_hWnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(lpszNewText));
    }
    // 0 sets the control's own maximum. The limit applies to typing and pasting, not to text set
    // by the program.
    void LimitText(int nChars = 0) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0); }
    void SetLimitText(UINT nMax) { ::SendMessageA(m_hWnd, EM_LIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return static_cast<UINT>(::SendMessageA(m_hWnd, EM_GETLIMITTEXT, 0, 0)); }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) {
        return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly), 0));
    }
    BOOL GetModify() const { return static_cast<BOOL>(::SendMessageA(m_hWnd, EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { ::SendMessageA(m_hWnd, EM_SETMODIFY, static_cast<WPARAM>(bModified), 0); }
    int GetLineCount() const { return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0)); }
    void Cut() { ::SendMessageA(m_hWnd, WM_CUT, 0, 0); }
    void Copy() { ::SendMessageA(m_hWnd, WM_COPY, 0, 0); }
    void Paste() { ::SendMessageA(m_hWnd, WM_PASTE, 0, 0); }
    // Deletes the selection only, without touching the clipboard.
    void Clear() { ::SendMessageA(m_hWnd, WM_CLEAR, 0, 0); }
    BOOL Undo() { return static_cast<BOOL>(::SendMessageA(m_hWnd, WM_UNDO, 0, 0)); }
};
