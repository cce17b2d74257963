#pragma once
// The state every display control of the process shares. It lives with the module's objects; the controls
// run on the host's user-interface thread, and the values a worker may read are atomic.
#include <atomic>
#include <vector>

#include "measure/MouseToolState.h"
#include "platform/mfc/CString.h"

class CMorvaneCtrl;

// Sizes of the annotation layer's measures and texts, on screen and on print sheets.
struct AnnotationSizes {
    int measure = 16;
    int text = 26;
    int sheetMeasure = 8;
    int sheetText = 16;
};

struct ControlSharedState {
    static constexpr int kWorkingFolderChars = 1024;

    std::atomic<short> m_focusedIndex{0};
    std::atomic<short> m_dependentMode{1};
    std::atomic<bool> m_printDependence{false};
    // The host is the disc viewer (SetBaseAnnotKey with its key): the tool commands arm their tool
    // themselves, the context menu is the disc viewer's and a host's dataset keeps its own marks.
    bool m_viewerMode = false;
    std::atomic<long> m_containerValue{0};
    AnnotationSizes m_sizes;
    int m_appMode = 2;
    // "Mode Dependant" and "ModeApp" are read by the first control of the process only.
    bool m_registryModesRead = false;
    char m_workingFolder[kWorkingFolderChars] = {};
    bool m_panStored = false;
    bool m_seriesPanStored = false;
    // The overlay texts hidden by the host (outside print-window mode).
    bool m_textsHidden = false;
    CMorvaneCtrl* m_lastCreated = nullptr;
    // Every control with a window, from its creation to its destruction. The viewer table loses a control
    // whose series is extended, but its layer must still be rebound when the store frees it.
    std::vector<CMorvaneCtrl*> m_controls;
};
