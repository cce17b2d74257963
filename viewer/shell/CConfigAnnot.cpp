/*
 * Edits how measurements are drawn, showing each choice on a sample label and a preview shape
 * before it is confirmed. SetValues seeds the members, OnInitDialog passes them to the two
 * samples, and the handlers change them from there. Font and colour are kept in m_font and
 * m_colour, but the current pen style and width live in m_preview, and OnOK takes them from it.
 * Viewports hear of a change only through OnOK.
 */
#include "CConfigAnnot.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CFontDialog.h"
#include "platform/ui/sysinfo.h"
#include "viewer/shell/ViewerSettingsValues.h"

BEGIN_MESSAGE_MAP(CConfigAnnot, CSkinDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_ANNOT_WIDTH_SPIN, OnWidthSpin)
ON_BN_CLICKED(IDC_ANNOT_FONT, OnChooseFont)
ON_BN_CLICKED(IDC_ANNOT_LINE, OnLine)
ON_BN_CLICKED(IDC_ANNOT_RECTANGLE, OnRectangle)
ON_BN_CLICKED(IDC_ANNOT_ELLIPSE, OnEllipse)
ON_BN_CLICKED(IDC_ANNOT_SOLID, OnSolid)
ON_BN_CLICKED(IDC_ANNOT_DOTS, OnDots)
ON_BN_CLICKED(IDC_ANNOT_DASHES, OnDashes)
END_MESSAGE_MAP()

CConfigAnnot::CConfigAnnot(CWnd* pParent) : CSkinDialog(IDD_CONFIG_ANNOT, pParent) {
    m_font.CreateFont(28, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
}

void CConfigAnnot::SetValues(CFont* pFont, COLORREF colour, BYTE nWidth, int nStyle, int bShowInfo) {
    // Without a usable font the Arial made by the constructor stays.
    if (pFont && pFont->GetSafeHandle()) {
        LOGFONT lf{};
        pFont->GetLogFont(&lf);
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&lf);
    }
    m_colour = colour;
    m_nWidth = nWidth == 0 ? 1 : (nWidth > 5 ? 5 : nWidth);
    m_nStyle = nStyle;
    m_bShowInfo = bShowInfo;
}

void CConfigAnnot::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANNOT_SAMPLE, m_sample);
    DDX_Control(pDX, IDC_ANNOT_PREVIEW, m_preview);
    DDX_Text(pDX, IDC_ANNOT_WIDTH, m_nEditWidth);
    DDX_Check(pDX, IDC_ANNOT_SHOW_INFO, m_bShowInfo);
}

BOOL CConfigAnnot::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    const COLORREF back = ::GetSysColor(COLOR_CAPTIONTEXT);
    m_sample.SetBkColor(back);
    m_preview.SetFillColour(back);
    m_sample.SetTextColor(m_colour);
    m_sample.SetFont(&m_font);
    CString sample;
    m_sample.GetWindowText(sample);
    m_sample.SetText(sample); // the label paints its own text
    m_preview.SetPenColour(m_colour, FALSE);

    // The stored numbers equal the Windows pen styles (PS_SOLID 0, PS_DASH 1, PS_DOT 2), so
    // m_nStyle can go straight to the preview. Any other number becomes solid.
    int styleButton = IDC_ANNOT_SOLID;
    if (m_nStyle == 1)
        styleButton = IDC_ANNOT_DASHES;
    else if (m_nStyle == 2)
        styleButton = IDC_ANNOT_DOTS;
    else
        m_nStyle = 0;
    CheckRadioButton(IDC_ANNOT_SOLID, IDC_ANNOT_DASHES, styleButton);
    m_preview.SetPenStyle(m_nStyle, FALSE);
    m_preview.SetPenWidth(m_nWidth, FALSE);
    m_nEditWidth = m_nWidth;
    // Has to follow the style set above so that it can override it: width 3 with style 2 ends up
    // solid, with the dots and dashes buttons greyed.
    ApplyWidthRule(m_nWidth);

    // Writes m_nEditWidth and m_bShowInfo to their controls, so it must come after the width is
    // assigned.
    UpdateData(FALSE);
    CheckRadioButton(IDC_ANNOT_LINE, IDC_ANNOT_ELLIPSE, IDC_ANNOT_LINE);
    m_preview.SetShape(CPrimitiveDrawing::kLine);
    return TRUE;
}

// Going back to width 1 enables dots and dashes again but does not restore the earlier style; the
// pen stays solid until one is clicked.
void CConfigAnnot::ApplyWidthRule(int width) {
    if (width != 1) {
        CheckRadioButton(IDC_ANNOT_SOLID, IDC_ANNOT_DASHES, IDC_ANNOT_SOLID);
        m_preview.SetPenStyle(PS_SOLID);
    }
    for (int id : {IDC_ANNOT_DOTS, IDC_ANNOT_DASHES})
        if (CWnd* radio = GetDlgItem(id))
            radio->EnableWindow(width == 1);
}

void CConfigAnnot::OnWidthSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* updown = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    *pResult = 0;
    // Takes over a number typed by hand before stepping from it; if the text is not a number, the
    // step is dropped.
    if (!UpdateData(TRUE))
        return;
    // The arrows run the default range, from 100 down to 0: the upper arrow steps by -1.
    if (updown->iDelta < 0) {
        if (m_nEditWidth < 5)
            ++m_nEditWidth;
    } else if (m_nEditWidth > 1) {
        --m_nEditWidth;
    }
    SetDlgItemInt(IDC_ANNOT_WIDTH, static_cast<UINT>(m_nEditWidth), TRUE);
    m_preview.SetPenWidth(m_nEditWidth);
    ApplyWidthRule(m_nEditWidth);
}

void CConfigAnnot::OnChooseFont() {
    if (!UpdateData(TRUE))
        return;
    LOGFONT lf{};
    m_font.GetLogFont(&lf);
    CDC* screen = GetDC();
    const int dpiY = screen ? screen->GetDeviceCaps(LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(screen);
    // The font is kept with its height in points, while the font dialog works in pixels. At 96 dpi
    // a height of -12 becomes -16, and the reverse step below turns -16 back into -12. The two
    // minus signs keep the sign of the height.
    lf.lfHeight = -MulDiv(-lf.lfHeight, dpiY, 72);
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    dialog.m_cf.rgbColors = m_colour;
    // Cancelling leaves both font and colour untouched.
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONT chosen{};
    dialog.GetCurrentFont(&chosen);
    chosen.lfHeight = -MulDiv(-chosen.lfHeight, 72, dpiY);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&chosen);
    m_colour = dialog.GetColor();
    m_sample.SetTextColor(m_colour);
    // The label was still set to the font just deleted, so it must be given the new one.
    m_sample.SetFont(&m_font);
    m_preview.SetPenColour(m_colour);
}

// The shape serves the preview only; OnOK does not pass it on.
void CConfigAnnot::OnLine() {
    m_preview.SetShape(CPrimitiveDrawing::kLine);
}
void CConfigAnnot::OnRectangle() {
    m_preview.SetShape(CPrimitiveDrawing::kRectangle);
}
void CConfigAnnot::OnEllipse() {
    m_preview.SetShape(CPrimitiveDrawing::kEllipse);
}
void CConfigAnnot::OnSolid() {
    m_preview.SetPenStyle(PS_SOLID);
}
void CConfigAnnot::OnDots() {
    m_preview.SetPenStyle(PS_DOT);
}
void CConfigAnnot::OnDashes() {
    m_preview.SetPenStyle(PS_DASH);
}

void CConfigAnnot::OnOK() {
    // A width that cannot be read as a number keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    if (gViewportCalls.UpdateAnnotParamsOnAll)
        gViewportCalls.UpdateAnnotParamsOnAll(m_bShowInfo, &m_font, m_colour, m_preview.GetPenStyle(),
                                              m_preview.GetPenWidth());
    EndDialog(IDOK);
}
