#pragma once
// The process-wide objects of the control module, shared by every control of the process. One start
// function builds them all, in order, when the module loads, and its counterpart destroys them in reverse
// order when the module unloads; nothing depends on the order in which files' static objects are built.
// None reads a file or the registry while being built. Objects that need a display (the cut lines' pens, the
// preparation bitmap's drawing objects, the loupe's window) make their resources at first use.
//
// The log, the dictionary, the language table and the pixel pipeline's locks belong to their own
// subsystems, which programs use without this module too. Each is built by its own definition without
// reading any other object and starts closed or empty; the log's named mutex is made here, at its place in
// the order. The preparation bitmap is the pipeline's and is made at first use.
//
// Threads: the locks serialise what they guard. The controls, and with them everything else here, run on the
// user-interface thread: worker threads reach a control only through calls that run on its thread.
#include <memory>
#include <vector>

#include "cardiac/AnalysisPointList.h"
#include "control/CMorvaneApp.h"
#include "control/ControlSharedState.h"
#include "control/ModuleClassFactory.h"
#include "dicomlib/CAutoContrast.h"
#include "dicomlib/DataConnect.h"
#include "measure/CAnnotManager.h"
#include "measure/CCutLines.h"
#include "platform/mfc/CBrush.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/afxmt.h"
#include "platform/ui/ui_types.h"
#include "tools/CLoupDlg.h"
#include "tools/CLoupeViewers.h"
#include "tools/CPrintFormat.h"
#include "tools/PrintLayoutState.h"

struct MorvaneModuleObjects {
    MorvaneModuleObjects();
    ~MorvaneModuleObjects();
    MorvaneModuleObjects(const MorvaneModuleObjects&) = delete;
    MorvaneModuleObjects& operator=(const MorvaneModuleObjects&) = delete;

    // The control's resource table, registered while the module runs (null when no handle was left).
    HINSTANCE m_resources;
    POINT m_windowDragStart{0, 0};
    CCutLines m_cutLines;
    CMorvaneApp m_app;
    AnalysisPointList m_analysisPoints;
    // The cardiac point entry every control shares: the QCA entry state (0 none, 1 clicking, -1 computed),
    // the calibration run armed, the LVA mode (0 off, 1 diastole, 2 systole, 3 done) and the catheter size
    // (French) the host gave.
    int m_qcaEntryState = 0;
    bool m_qcaCalibrating = false;
    BYTE m_lvaMode = 0;
    int m_catheterFrench = 0;
    // Guards updates of the per-image state store.
    CCriticalSection m_storeLock;
    CAnnotManager m_annotManager{m_storeLock};
    // The zoom last applied, as "%.2f" text.
    CString m_lastZoomText;
    CLoupDlg m_loupe;
    std::vector<CString> m_printWindowSeries;
    std::vector<CString> m_patientHistory;
    std::vector<CString> m_seriesMenu;
    ModuleClassFactory m_ctrlFactory{kMorvaneCtrlProgId};
    ModuleClassFactory m_propPageFactory{kMorvanePropPageProgId};
    CBrush m_loupeBrush; // no brush until the loupe paints
    // The loupe's view of the viewer table; being the first, it empties the table.
    CLoupeViewers m_viewerTable;
    // The log's named mutex, made here, before any line can be written; null when it cannot be made (the
    // log then refuses lines).
    CMutex* m_logMutex;
    POINT m_drawingPoint{0, 0};
    // Filled by the first control.
    std::vector<CString> m_predefinedTexts;
    std::vector<std::unique_ptr<CAutoContrast>> m_autoPresets;
    // The two lists the connection object empties: made before it, so that they outlive it.
    ClassementList m_classements;
    PrintFormatList m_printFormats;
    DataConnect m_dataConnect;
    // Unnamed mutexes: a mutex that cannot be made is simply missing (null), and its users refuse work.
    std::unique_ptr<CMutex> m_databaseLocks[2];
    std::unique_ptr<CMutex> m_noticeQueueMutex;
    std::unique_ptr<CSingleLock> m_noticeQueueLock; // not locked; null without its mutex
    PrintLayoutState m_printLayout;
    ControlSharedState m_shared;
};

// Builds the module's objects; a second call does nothing. Called by the module's load hook.
void MorvaneModuleStart();
// Destroys them; nothing when they do not exist. Called by the module's unload hook.
void MorvaneModuleEnd();
// The module's objects; null outside start and end.
MorvaneModuleObjects* GetMorvaneModule();
// The handle the control's cursors and pictures load through; null outside start and end.
HINSTANCE MorvaneResourceHandle();
// The class factory of a ProgID (compared ignoring case); null when the module offers no such class or is
// not started.
const ModuleClassFactory* FindModuleClassFactory(const char* progId);
