/*
 * Turns events from the preset panel into a width, a centre and a preset index, which all leave
 * through Apply. Saving and removing change the panel's list first and then apply the selection
 * that results. The answer to the removal question is kept in m_bRemoveAnswer, so it can serve
 * again when asking is switched off.
 */
#include "PresetPanelCommands.h"

#include "dicomlib/CLangFile.h"
#include "dicomlib/OutputFailureText.h"
#include "platform/mfc/afxmsgbox.h"
#include "viewer/shell/CSaveContrast.h"
#include "viewer/shell/ExtendedMessageBox.h"
#include "viewer/shell/ViewerSettingsValues.h"

// The function given to the constructor comes before the global one; with neither set, nothing
// happens.
void PresetPanelCommands::Apply(int width, int centre, int index) {
    if (m_apply)
        m_apply(width, centre, index);
    else if (gViewportCalls.ApplyContrast)
        gViewportCalls.ApplyContrast(width, centre, index);
}

void PresetPanelCommands::ApplySelectedPreset() {
    int width = 0, centre = 0, index = -1;
    if (!m_panel.ApplySelection(&width, &centre, &index))
        return;
    Apply(width, centre, index);
}

void PresetPanelCommands::ApplyTyped() {
    int width = 0, centre = 0;
    // Read before the selection changes, so that the values applied are those the user typed.
    m_panel.ReadEditValues(&width, &centre);
    m_panel.SelectUserEntry();
    Apply(width, centre, -1);
}

void PresetPanelCommands::OnWidthChanged() {
    if (m_panel.WidthNotifies())
        ApplyTyped();
}

void PresetPanelCommands::OnCentreChanged() {
    if (!m_panel.CentreNotifies())
        return;
    if (!m_panel.IsCentreTextValid()) {
        AfxMessageBox(gLangFile.GetText("MsgGaldricMainFram_ValidValue"));
        return;
    }
    ApplyTyped();
}

void PresetPanelCommands::SavePreset() {
    const auto [width, centre] = m_panel.GetEditTexts();
    CSaveContrast dialog(m_pOwner);
    // Refused values or a cancelled dialog leave the list untouched.
    if (!dialog.SetValues(width, centre) || dialog.DoModal() != IDOK)
        return;
    int newWidth = 0, newCentre = 0;
    const CString name = dialog.GetValues(&newWidth, &newCentre);
    if (!m_panel.AddUserPreset(name, newWidth, newCentre)) {
        AfxMessageBox(gLangFile.GetText("MsgGaldricMainFram_ErrorSaveNewWind"));
        return;
    }
    // Cleared first, so that the message reports this save and not an earlier failure.
    winfile::ClearLastOutputFailure();
    if (!m_panel.SavePresets())
        AfxMessageBox(
            OutputFailureText("MsgGaldricMainFram_ErrorSaveNewWind", winfile::LastOutputFailure()).c_str());
    // Reached even when writing failed: the preset is already in the panel's list.
    ApplySelectedPreset();
}

void PresetPanelCommands::RemovePreset() {
    if (m_bConfirmDelete) {
        // Yes and No, No the default, with "Don't ask me again": once ticked, the answer given then
        // stands for every later removal.
        const int answer =
            ShowExtendedMessageBox(m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr,
                                   gLangFile.GetText("MsgGaldricMainFram_SurToDeleteWind"),
                                   gLangFile.GetText("MsgGaldricMainFram_Attention"),
                                   kMbDontAskAgain | MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (answer & kDontAskAgainChecked)
            m_bConfirmDelete = 0;
        // With the bit masked off, 0x1000007 is 7, IDNO: ticked together with No, every later call
        // removes nothing.
        m_bRemoveAnswer = (answer & ~kDontAskAgainChecked) == IDYES;
    }
    if (m_bRemoveAnswer && m_panel.RemoveSelected())
        ApplySelectedPreset();
}
