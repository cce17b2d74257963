#pragma once
// An owner-drawn push button with its own text, face and disabled-face colours, a three-dimensional frame
// in the system colours and a text of one or several lines (BS_MULTILINE), placed by the BS_ alignment
// bits. Dialogs that bind an existing button make it owner-drawn themselves.
#include "platform/mfc/CButton.h"
#include "platform/mfc/CDC.h"

class CColorButton : public CButton {
public:
    CColorButton();
    ~CColorButton() override;

    // Stores the colours; a window is repainted at once. Without the third colour the disabled face keeps
    // its value.
    void SetColors(COLORREF crText, COLORREF crFace, COLORREF crDisabledFace = CLR_INVALID);

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    // The top of the first text line in (top, bottom) for n lines of height h, by the BS_TOP / BS_BOTTOM bits:
    // two pixels from the chosen edge, or the block centred in the rectangle.
    static int FirstLineTop(DWORD style, int top, int bottom, int lines, int lineHeight);
    // The DrawText format of a line, by the BS_LEFT / BS_RIGHT bits.
    static UINT LineFormat(DWORD style);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // Draws the window text in the rectangle, in the colour, with a transparent background.
    void DrawButtonText(CDC* pDC, const CRect& rect, const CString& text, COLORREF color);

    COLORREF m_crText;
    COLORREF m_crFace;
    COLORREF m_crDisabledFace;
    COLORREF m_crLight;
    COLORREF m_crHighlight;
    COLORREF m_crShadow;
    COLORREF m_crDarkShadow;

    DECLARE_MESSAGE_MAP()
};
