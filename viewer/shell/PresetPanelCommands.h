#pragma once
// What the main frame does with the preset panel's controls: apply the chosen preset, follow the typed
// width and centre, save the user's values under a name, remove a user preset after asking.
#include <functional>
#include <utility>

#include "platform/mfc/CWnd.h"
#include "viewer/shell/CPreContrast.h"

class PresetPanelCommands {
public:
    // What a chosen or typed window is given to: width, centre and preset index (-1 for the user's values).
    using ApplyContrast = std::function<void(int width, int centre, int index)>;

    // The panel and the window that owns the dialogs and boxes; neither owned. Without `apply` the window
    // goes to the viewports through gViewportCalls.
    PresetPanelCommands(CPreContrast& panel, CWnd* pOwner, ApplyContrast apply = {})
        : m_panel(panel), m_pOwner(pOwner), m_apply(std::move(apply)) {}

    void ApplySelectedPreset();
    void OnWidthChanged();
    void OnCentreChanged();
    void SavePreset();
    void RemovePreset();

    // Asking before a removal; cleared for the rest of the run once the user says not to ask again.
    int m_bConfirmDelete = 1;

private:
    void ApplyTyped();
    void Apply(int width, int centre, int index);

    CPreContrast& m_panel;
    CWnd* m_pOwner;
    ApplyContrast m_apply;
    bool m_bRemoveAnswer = false;
};
