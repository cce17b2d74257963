#pragma once
// What the main frame does with the preset panel's controls: apply the chosen preset, follow the typed
// width and centre, save the user's values under a name, remove a user preset after asking.
#include "platform/mfc/CWnd.h"
#include "viewer/shell/CPreContrast.h"

class PresetPanelCommands {
public:
    // The panel and the window that owns the dialogs and boxes; neither owned.
    PresetPanelCommands(CPreContrast& panel, CWnd* pOwner) : m_panel(panel), m_pOwner(pOwner) {}

    void ApplySelectedPreset();
    void OnWidthChanged();
    void OnCentreChanged();
    void SavePreset();
    void RemovePreset();

    // Asking before a removal; cleared for the rest of the run once the user says not to ask again.
    int m_bConfirmDelete = 1;

private:
    void ApplyTyped();

    CPreContrast& m_panel;
    CWnd* m_pOwner;
    bool m_bRemoveAnswer = false;
};
