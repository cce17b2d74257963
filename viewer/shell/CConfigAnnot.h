#pragma once
// How measurements are drawn: text font and colour, pen width (1 to 5) and style, and whether their
// information is written on the image. French only. Confirmed values go to every viewport.
#include "platform/mfc/CFont.h"
#include "viewer/shell/CLabel.h"
#include "viewer/shell/CPrimitiveDrawing.h"
#include "viewer/shell/CSkinDialog.h"

class CConfigAnnot : public CSkinDialog {
public:
    explicit CConfigAnnot(CWnd* pParent = nullptr);

    // Seeds the dialog before it runs: a font's logical font is copied; width 0 becomes 1, above 5 becomes 5.
    void SetValues(CFont* pFont, COLORREF colour, BYTE nWidth, int nStyle, int bShowInfo);

    CFont m_font;
    COLORREF m_colour = RGB(0, 255, 0);
    BYTE m_nWidth = 1;
    int m_nStyle = 0; // 0 solid, 1 dashes, 2 dots
    CLabel m_sample;
    CPrimitiveDrawing m_preview;
    int m_nEditWidth = 1;
    int m_bShowInfo = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnChooseFont();
    afx_msg void OnLine();
    afx_msg void OnRectangle();
    afx_msg void OnEllipse();
    afx_msg void OnSolid();
    afx_msg void OnDots();
    afx_msg void OnDashes();
    DECLARE_MESSAGE_MAP()

private:
    // Dots and dashes exist for the thinnest pen only: a wider one is drawn solid.
    void ApplyWidthRule(int width);
};
