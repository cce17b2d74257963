#pragma once
// A static text with its own font, text colour and background: the captions of the window preset panel,
// the measurement readout, the font sample of the measurement settings. By default it paints itself: its
// text, top-left, without wrapping, transparent over the background its parent gives statics (or over a
// background bitmap when it has one).
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CStatic.h"

class CLabel : public CStatic {
public:
    CLabel();
    ~CLabel() override;

    // Without a background bitmap the text becomes the window text (the static repaints); with one the
    // label is invalidated.
    CLabel& SetText(const CString& strText);
    // Redraw at once.
    CLabel& SetTextColor(COLORREF crText);
    CLabel& SetBkColor(COLORREF crBkgnd);
    // Character height in logical units: the font height becomes -nSize.
    CLabel& SetFontSize(int nSize);
    // At most 31 characters are kept.
    CLabel& SetFontName(const CString& strFont);
    // The font's record with its height h turned into -MulDiv(-h, 72, LOGPIXELSY of the label's DC).
    CLabel& SetFont(CFont* pFont, BOOL bRedraw = TRUE);

    const LOGFONTA& GetLogFont() const { return m_lf; }
    COLORREF GetTextColor() const { return m_crText; }

protected:
    void PreSubclassWindow() override;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

    DECLARE_MESSAGE_MAP()

private:
    void ReconstructFont();
    void RedrawNow();

    COLORREF m_crText;
    HBRUSH m_hBackBrush;
    LOGFONTA m_lf{};
    CFont m_font;
    CString m_strText;
    HBITMAP m_hBackBitmap = nullptr;
    BOOL m_bOwnPaint = 1;
};
