#pragma once
// The base of the class library's common dialogs: a dialog with no template of its own, run by DoModal
// through its system call.
#include "platform/mfc/CDialog.h"
#include "platform/ui/commdlg.h"

class PLATFORM_API CCommonDialog : public CDialog {
public:
    explicit CCommonDialog(CWnd* pParentWnd) : CDialog(nullptr, pParentWnd, nullptr) {}

protected:
    // The owner the dialog is run under: the parent's top-level window, else the active window.
    HWND OwnerHwnd() const;
};
