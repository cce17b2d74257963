#pragma once
// The class library's dialog: a window made from a dialog template of the module's resources, modal
// (DoModal runs a nested message loop with the owner disabled, until EndDialog) or modeless (Create, then
// DestroyWindow). WM_INITDIALOG calls OnInitDialog, which moves the bound members into the controls; IDOK
// calls OnOK (the controls read back and validated, then EndDialog(IDOK)) and IDCANCEL OnCancel
// (EndDialog(IDCANCEL)); Enter, Escape, Tab and the arrow keys work as the dialog manager gives them.
//
// The template is found through the resource handle of the module that constructs the dialog (or calls
// Create), as each module of the original kept its own resources; the constructors and Create are inline
// so that they read the caller's handle.
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWnd.h"
#include "platform/platform_api.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/resource_module.h"

class PLATFORM_API CDialog : public CWnd {
public:
    CDialog() : CDialog(nullptr, nullptr, AfxGetResourceHandle()) {}
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr)
        : CDialog(MAKEINTRESOURCE(nIDTemplate), pParentWnd, AfxGetResourceHandle()) {}
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr)
        : CDialog(lpszTemplateName, pParentWnd, AfxGetResourceHandle()) {}
    CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd, HINSTANCE hResources);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog was given; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // A modeless dialog; shown when its template has WS_VISIBLE.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) {
        return CreateFrom(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDTemplate), pParentWnd);
    }
    BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) {
        return CreateFrom(AfxGetResourceHandle(), lpszTemplateName, pParentWnd);
    }
    BOOL CreateIndirect(const platform::res::Dialog* pTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateFrom(HINSTANCE hResources, LPCSTR lpszTemplateName, CWnd* pParentWnd);
    // Ends the modal loop with the result (after the message being handled), or hides a modeless dialog.
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

    LPCSTR m_lpszTemplateName;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    const platform::res::Dialog* FindTemplate() const;
    HWND OwnerWindow() const;
    BOOL CreateWith(const platform::res::Dialog* pTemplate, HWND hParent);

    HINSTANCE m_hResources;
    int m_nModalResult = -1;
    bool m_bContinueModal = false;
};
