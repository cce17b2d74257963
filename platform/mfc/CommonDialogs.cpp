// The class library's common dialogs over their system calls.
#include <cstring>

#include "platform/mfc/CColorDialog.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CFontDialog.h"
#include "platform/ui/input.h"

// Wraps the system's file, font and colour dialogs: each constructor fills the system structure,
// DoModal adds the owner and runs the call, and the getters read the results from what the call
// wrote. The structures point at buffers held by the dialog object (the custom colours are
// static), so the object must outlive the call and any reading of its results.
HWND CCommonDialog::OwnerHwnd() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : ::GetActiveWindow();
    // Climbs from a child window to one without WS_CHILD, since a dialog's owner should be a
    // top-level window. The climb stops after 256 steps.
    for (int depth = 0; owner && (::GetWindowLongA(owner, GWL_STYLE) & WS_CHILD) && depth < 256; ++depth)
        owner = ::GetParent(owner);
    return owner;
}

// ---- file ----

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{} {
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    if (lpszDefExt) {
        m_strDefExt = lpszDefExt;
        m_ofn.lpstrDefExt = m_strDefExt;
    }
    // The buffer starts zeroed and its last byte is not written, so a name that is too long is cut
    // but still terminated.
    if (lpszFileName)
        std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
    if (lpszFilter) {
        // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
        m_strFilter = lpszFilter;
        for (char& c : m_strFilter)
            if (c == '|')
                c = '\0';
        // The extra null gives the list its double terminator even when the caller leaves out the
        // closing bars: "a|b" becomes "a\0b\0" plus the string's own null.
        m_strFilter.push_back('\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
        // Filter pairs are counted from 1; this picks the first.
        m_ofn.nFilterIndex = 1;
    }
}

INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = OwnerHwnd();
    const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
    const CString path = GetPathName();
    // An offset past the end of the path falls back to 0, which gives the whole text. For
    // "C:\dir\a.txt" the offset 7 gives "a.txt".
    const int offset = m_ofn.nFileOffset <= path.GetLength() ? m_ofn.nFileOffset : 0;
    return path.Mid(offset);
}

CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    // The last dot decides: "a.tar.gz" has the extension "gz", and GetFileTitle gives "a.tar".
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// ---- font ----

CFontDialog::CFontDialog(LPLOGFONTA lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_cf{}, m_lf{} {
    m_cf.lStructSize = sizeof m_cf;
    m_cf.Flags = dwFlags;
    m_cf.lpLogFont = &m_lf;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal() {
    m_cf.hwndOwner = OwnerHwnd();
    m_cf.lpLogFont = &m_lf;
    return ::ChooseFontA(&m_cf) ? IDOK : IDCANCEL;
}

void CFontDialog::GetCurrentFont(LPLOGFONTA lplf) const {
    if (lplf)
        *lplf = m_lf;
}

CString CFontDialog::GetFaceName() const {
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    return CString(m_lf.lfFaceName, static_cast<int>(strnlen(m_lf.lfFaceName, LF_FACESIZE)));
}

// ---- colour ----

COLORREF* CColorDialog::GetSavedCustomColors() {
    // Static, so custom colours picked in one dialog appear in the next one for as long as the
    // process runs.
    static COLORREF colours[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                   0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    return colours;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd), m_cc{} {
    m_cc.lStructSize = sizeof m_cc;
    m_cc.Flags = dwFlags;
    m_cc.lpCustColors = GetSavedCustomColors();
    // Black (0) leaves CC_RGBINIT off; the dialog starts on black without it.
    if ((m_cc.rgbResult = clrInit) != 0)
        m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal() {
    m_cc.hwndOwner = OwnerHwnd();
    return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}
