#pragma once
// The class library's font dialog. Heights are those of the screen's logical units (LOGPIXELSY); the
// colour is offered with CF_EFFECTS.
#include "platform/mfc/CCommonDialog.h"

class CDC;

class PLATFORM_API CFontDialog : public CCommonDialog {
public:
    explicit CFontDialog(LPLOGFONTA lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    void GetCurrentFont(LPLOGFONTA lplf) const;
    CString GetFaceName() const;
    // In tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
    BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD ? TRUE : FALSE; }

    CHOOSEFONTA m_cf;
    LOGFONTA m_lf;
};
