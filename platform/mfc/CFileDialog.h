#pragma once
// The class library's open and save dialog. The filter is given as "description|patterns|...||"; the
// chosen path comes back in Windows form.
#include <string>

#include "platform/mfc/CCommonDialog.h"

class PLATFORM_API CFileDialog : public CCommonDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // IDOK when a file was chosen, else IDCANCEL.
    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    OPENFILENAMEA m_ofn;

protected:
    BOOL m_bOpenFileDialog;
    std::string m_strFilter; // the filter with each '|' made a NUL, and a NUL more
    CString m_strDefExt;
    char m_szFileName[4096];
    char m_szFileTitle[MAX_PATH];
};
