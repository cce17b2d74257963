/*
 * Gives derived dialogs a tiled background, translated texts and coloured buttons. OnCtlColor
 * leaves everything to CDialog until BuildBrush has made the brush. SetLanguageTexts and
 * MakeColourButton look controls up in the window, so they need the dialog to exist.
 */
#include "CSkinDialog.h"

#include "platform/mfc/CBitmap.h"
#include "platform/mfc/CDC.h"
#include "viewer/shell/ViewerSettingsValues.h"

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CSkinDialog::BuildBrush() {
    if (m_brush.GetSafeHandle())
        return;
    // The tile: a faint diagonal thread on the ground colour, tiled from each painted window's origin.
    DWORD pixels[kTileSize * kTileSize];
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            const COLORREF c = x == y ? kTileThread : kTileColour;
            // COLORREF holds red in the low byte, the bitmap holds blue there: RGB(210, 221, 236)
            // becomes 0x00D2DDEC.
            pixels[y * kTileSize + x] =
                (DWORD{GetRValue(c)} << 16) | (DWORD{GetGValue(c)} << 8) | GetBValue(c);
        }
    CBitmap tile;
    if (!tile.CreateBitmap(kTileSize, kTileSize, 1, 32, pixels) || !m_brush.CreatePatternBrush(&tile))
        m_brush.CreateSolidBrush(kTileColour); // still a painted background
}

void CSkinDialog::SetLanguageTexts(std::span<const LanguageText> texts) {
    if (gUiLanguage != 2 && gUiLanguage != 3)
        return;
    for (const LanguageText& t : texts) {
        const char* text = gUiLanguage == 2 ? t.english : t.spanish;
        if (!text)
            continue;
        if (t.id == 0)
            SetWindowText(text);
        else if (CWnd* control = GetDlgItem(t.id))
            control->SetWindowText(text);
    }
}

void CSkinDialog::MakeColourButton(CColorButton& button, int nID, COLORREF crFace) {
    // A button already bound is not subclassed twice, only restyled and recoloured.
    if (!button.GetSafeHwnd() && !button.SubclassDlgItem(nID, this))
        return;
    // Button types are numbers, not flags, so the old type is cleared first.
    button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    button.SetColors(RGB(0, 0, 0), crFace);
}

HBRUSH CSkinDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    if (!m_brush.GetSafeHandle())
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    if (m_bBrushForAll) {
        pDC->SetBkMode(TRANSPARENT);
        return m_brush;
    }
    if (nCtlColor == CTLCOLOR_EDIT || nCtlColor == CTLCOLOR_LISTBOX)
        return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
    // Lets the tile show behind the text. Edit and list boxes have already left with their default
    // colours.
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kTextColour);
    return m_brush;
}
