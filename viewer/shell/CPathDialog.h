#pragma once
// The folder chooser of the series export: a folder tree with an edit box above it in which the user may
// type a path. OK accepts only a valid drive path ("X:\folder\..."); a typed folder that does not exist is
// offered for creation. The user sees and types native paths; the chosen path comes back in Windows form.
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"

class CPathDialog;

// Stands between the chooser's window and its dialog procedure: OK and the edit box's changes.
class CPathDialogSub : public CWnd {
public:
    CPathDialog* m_pPathDialog = nullptr; // the chooser that owns this object

protected:
    afx_msg void OnOK();
    afx_msg void OnChangeEditPath();

    DECLARE_MESSAGE_MAP()
};

class CPathDialog {
public:
    static constexpr int kTreeId = 14145;
    static constexpr int kStatusId = 14147;
    static constexpr int kEditId = 14148;

    // Results of MakeSurePathExists.
    static constexpr int kPathOk = 0;
    static constexpr int kPathInvalid = 1;
    static constexpr int kPathNotCreatable = 2;
    static constexpr int kPathDeclined = -1;

    // The texts are borrowed and must outlive DoModal. A null caption keeps the chooser's own; a null
    // initial path selects the current folder. The owner is the parent's top-level window, or the program's
    // main window without a parent.
    CPathDialog(LPCSTR lpszCaption = nullptr, LPCSTR lpszTitle = nullptr, LPCSTR lpszInitialPath = nullptr,
                CWnd* pParent = nullptr);
    virtual ~CPathDialog();
    CPathDialog(const CPathDialog&) = delete;
    CPathDialog& operator=(const CPathDialog&) = delete;

    // 1 when OK accepted a path, else -1.
    virtual INT_PTR DoModal();
    CString GetPathName() const { return CString(m_szPathName); }

    // The check OK runs, with its messages: 0 valid and existing, 1 invalid, 2 cannot be created, -1 the
    // user declined creating a missing folder.
    int MakeSurePathExists(LPCSTR lpPath);
    // 0 valid (and, with bCreate, existing: missing folders are created), 1 invalid, 2 missing or not
    // creatable. Windows form only.
    static int CheckPath(LPCSTR lpPath, BOOL bCreate);
    static BOOL IsValidName(const char* name, size_t length);

    // What the user typed, in Windows form: a native absolute path is converted, anything else is kept as
    // it is (and the check then refuses it unless it is a drive path).
    static CString ToWindowsForm(const CString& typed);
    // How a path is shown to the user: native for a drive path, as it is otherwise.
    static CString ToShownForm(const CString& path);

    HWND m_hWnd = nullptr; // the chooser's window while it is open

private:
    friend class CPathDialogSub;
    static INT_PTR CALLBACK DialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
    void OnInitialized(HWND hDlg);
    void OnSelectionChanged(HWND hDlg);
    void FillChildren(HWND tree, void* item);
    void SelectPath(HWND hDlg, const CString& nativePath);
    CString ItemPath(HWND tree, void* item) const;
    int Warn(const char* format, LPCSTR lpPath, UINT type);

    char m_szPathName[MAX_PATH] = {};
    LPCSTR m_lpszCaption;
    LPCSTR m_lpszTitle;
    LPCSTR m_lpszInitialPath;
    HWND m_hOwner;
    BOOL m_bGetSuccess = 0;
    CPathDialogSub m_PathDialogSub;
};
