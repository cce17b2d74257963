#pragma once
// The class library's colour dialog. Its 16 custom colours are the process's, kept from one dialog to the
// next.
#include "platform/mfc/CCommonDialog.h"

class PLATFORM_API CColorDialog : public CCommonDialog {
public:
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF clr) { m_cc.rgbResult = clr; }
    static COLORREF* GetSavedCustomColors();

    CHOOSECOLORA m_cc;
};
