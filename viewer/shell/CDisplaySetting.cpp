/*
 * Lets the user pick one of three display modes, applies the choice to the viewports and stores
 * it. Each time the dialog is shown, the stored value is turned into one checked button; OnOK goes
 * the other way, from the checked button to a code that it passes to the viewport call and to the
 * settings. Both directions must keep the same pairs of button and code.
 */
#include "CDisplaySetting.h"

#include <string>

#include "viewer/shell/ViewerSettingsValues.h"

namespace {
// The literals are split after a hex escape because such an escape takes in every hex digit that
// follows it.
constexpr CSkinDialog::LanguageText kTexts[] = {
    {0, "Display setting", "Configuraci\xF3" "n de visualizaci\xF3" "n"},
    {IDC_DISPLAY_GROUP, "Choose the display mode applied", "Elija el modo de visualizaci\xF3" "n"},
    {IDC_DISPLAY_FAST, "Display without quality (fast)", "Sin calidad (r\xE1" "pido)"},
    {IDC_DISPLAY_QUALITY, "Display with quality (slower)", "Con calidad (m\xE1" "s lento)"},
    {IDC_DISPLAY_AUTO, "Display automatically (recommended)", "Autom\xE1" "ticamente (recomendado)"},
    {IDOK, "Ok", "Aceptar"},
    {IDCANCEL, "Cancel", "Cancelar"},
};
constexpr const char* kSection = "Display Settings";
constexpr const char* kKey = "Display Settings value";
} // namespace

BEGIN_MESSAGE_MAP(CDisplaySetting, CSkinDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CDisplaySetting::CDisplaySetting(CWnd* pParent) : CSkinDialog(IDD_DISPLAY_SETTING, pParent) {}

void CDisplaySetting::DoDataExchange(CDataExchange* pDX) {
    CSkinDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CDisplaySetting::OnInitDialog() {
    CSkinDialog::OnInitDialog();
    BuildBrush();
    SetLanguageTexts(kTexts);
    MakeColourButton(m_btnOK, IDOK);
    MakeColourButton(m_btnCancel, IDCANCEL);
    return TRUE;
}

void CDisplaySetting::OnShowWindow(BOOL bShow, UINT nStatus) {
    CSkinDialog::OnShowWindow(bShow, nStatus);
    if (!bShow)
        return;
    // Without a settings object the value is -1, which ends up as automatic like any value other
    // than 0 and 1.
    const int stored = gSettings ? gSettings->GetInt(kSection, kKey) : -1;
    int check = IDC_DISPLAY_AUTO;
    if (stored == 0)
        check = IDC_DISPLAY_FAST;
    else if (stored == 1)
        check = IDC_DISPLAY_QUALITY;
    for (int id : {IDC_DISPLAY_FAST, IDC_DISPLAY_QUALITY, IDC_DISPLAY_AUTO})
        CheckDlgButton(id, id == check ? BST_CHECKED : BST_UNCHECKED);
}

void CDisplaySetting::OnOK() {
    struct Mode {
        int id;
        int code;
    };
    for (const Mode mode : {Mode{IDC_DISPLAY_AUTO, 2}, Mode{IDC_DISPLAY_QUALITY, 1}, Mode{IDC_DISPLAY_FAST, 0}}) {
        if (!IsDlgButtonChecked(mode.id))
            continue;
        // Ending the dialog does not leave this handler: the mode is still applied and stored
        // before the return.
        EndDialog(IDOK);
        if (gViewportCalls.SetDisplaySetting)
            gViewportCalls.SetDisplaySetting(mode.code);
        if (gSettings)
            gSettings->SetString(kSection, kKey, std::to_string(mode.code).c_str());
        return;
    }
    // No mode chosen: nothing changed.
    EndDialog(IDCANCEL);
}
