#include "control/MorvaneModule.h"

#include <new>
#include <utility>

#include "control/CMFramesDlg.h"
#include "control/resources/resource_ids.h"
#include "dicomlib/CLogFile.h"
#include "platform/ui/resource_module.h"

namespace {

// Constant-initialised: exists before any code of the module runs. A plain pointer: the module's end runs
// from its unload, which at process exit comes after the static destructors; a smart pointer would have
// freed the objects by then and been freed again.
constinit MorvaneModuleObjects* gModule = nullptr;

std::unique_ptr<CMutex> MakeUnnamedMutex() {
    try {
        return std::make_unique<CMutex>(FALSE);
    } catch (const CResourceException&) {
        return nullptr;
    }
}

CMutex* LogMutexOrNull() {
    try {
        return &gLogFileCriticalSection();
    } catch (const CResourceException&) {
        return nullptr;
    }
}

} // namespace

MorvaneModuleObjects::MorvaneModuleObjects()
    : m_resources(platform::RegisterResourceModule(&MorvaneResourceTable())), m_logMutex(LogMutexOrNull()),
      m_dataConnect(m_classements, [this] { DeleteAllPrintFormats(m_printFormats); }),
      m_databaseLocks{MakeUnnamedMutex(), MakeUnnamedMutex()}, m_noticeQueueMutex(MakeUnnamedMutex()) {
    if (m_noticeQueueMutex)
        m_noticeQueueLock = std::make_unique<CSingleLock>(m_noticeQueueMutex.get(), FALSE);
}

MorvaneModuleObjects::~MorvaneModuleObjects() {
    // The module's shared cursors go with its table.
    if (m_resources)
        platform::UnregisterResourceModule(m_resources);
}

void MorvaneModuleStart() {
    if (gModule)
        return;
    try {
        gModule = new MorvaneModuleObjects;
    } catch (const std::bad_alloc&) {
        // Without memory for its objects the module offers no class, so no control can be made.
    }
}

void MorvaneModuleEnd() {
    // Player dialogs still open go while the windowing still runs: their threads paint into them.
    CleanMultiFramePlayers();
    delete std::exchange(gModule, nullptr);
}

MorvaneModuleObjects* GetMorvaneModule() {
    return gModule;
}

HINSTANCE MorvaneResourceHandle() {
    return gModule ? gModule->m_resources : nullptr;
}

const ModuleClassFactory* FindModuleClassFactory(const char* progId) {
    if (!gModule)
        return nullptr;
    for (const ModuleClassFactory* factory : {&gModule->m_ctrlFactory, &gModule->m_propPageFactory})
        if (factory->Matches(progId))
            return factory;
    return nullptr;
}
