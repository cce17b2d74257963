#pragma once
// What the viewer's settings dialogs share: a template of the settings dialogs' module, the background
// brush given to the dialog and its controls, blue control texts, push buttons turned into colour buttons,
// and English or Spanish texts put over the French ones of the template.
#include <span>

#include "widgets/CColorButton.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CDialog.h"
#include "viewer/shell/SettingsDialogResources.h"

class CSkinDialog : public CDialog {
public:
    static constexpr COLORREF kTextColour = RGB(27, 96, 199);
    static constexpr COLORREF kButtonFace = RGB(170, 190, 210);
    // The ground of the background tile, and the colour of its diagonal thread.
    static constexpr COLORREF kTileColour = RGB(222, 231, 242);
    static constexpr COLORREF kTileThread = RGB(210, 221, 236);
    static constexpr int kTileSize = 8;

    // A control's texts other than the French of the template; control id 0 is the caption, a null text
    // keeps the French one in that language.
    struct LanguageText {
        int id;
        const char* english;
        const char* spanish;
    };

    CSkinDialog(UINT nIDTemplate, CWnd* pParentWnd)
        : CDialog(MAKEINTRESOURCE(nIDTemplate), pParentWnd, SettingsDialogModule()) {}

protected:
    void BuildBrush();
    // 2 English, 3 Spanish; any other language keeps the template's texts.
    void SetLanguageTexts(std::span<const LanguageText> texts);
    // Binds the dialog's push button, makes it owner-drawn and gives it black text on the face.
    void MakeColourButton(CColorButton& button, int nID, COLORREF crFace = kButtonFace);

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

protected:
    CBrush m_brush;
    // Every kind of control gets the brush and keeps the default text colour (the rulers' pop-up).
    bool m_bBrushForAll = false;
};
