#pragma once
// What must hold once the module's objects are built and before any control exists, checked the same way in
// the test program and inside a loaded test module.
#include <chrono>
#include <string>
#include <thread>

#include "control/MorvaneModule.h"
#include "dicomlib/CLangFile.h"
#include "dicomlib/CLogFile.h"
#include "dicomlib/Dictionary.h"
#include "pixels/CMultiFrameLoader.h"
#include "pixels/CodecLock.h"
#include "pixels/ZoomResampler.h"

namespace startstate {

// True when another thread can take the lock (a critical section is recursive, so its own thread always
// could). Tried a few times: one bare try can fail on a free lock (a critical section's timed lock would
// wait for ever instead, so no timeout is used).
inline bool IsFree(CSyncObject& lock) {
    bool taken = false;
    std::thread([&] {
        for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
            taken = lock.Lock(0) != FALSE;
            if (!taken)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (taken)
            lock.Unlock();
    }).join();
    return taken;
}

// "" when everything holds, else the first thing that does not.
inline std::string Problems() {
    MorvaneModuleObjects* m = GetMorvaneModule();
    if (!m)
        return "no module objects";
    if (gLogFile.IsOpen())
        return "log open";
    if (gDictionary.IsLoaded() || gDictionary.GetCount() != 0)
        return "dictionary loaded";
    if (gLangFile.IsLoaded() || gLangFile.GetCount() != 0)
        return "language table loaded";
    if (!m->m_logMutex || !m->m_logMutex->m_hObject || m->m_logMutex != &gLogFileCriticalSection())
        return "no log mutex";
    for (CMutex* mutex :
         {m->m_databaseLocks[0].get(), m->m_databaseLocks[1].get(), m->m_noticeQueueMutex.get()})
        if (!mutex || !mutex->m_hObject)
            return "an unnamed mutex is missing";
    if (!m->m_noticeQueueLock || m->m_noticeQueueLock->IsLocked())
        return "notice queue lock missing or held";
    for (CSyncObject* lock :
         {static_cast<CSyncObject*>(&m->m_storeLock), static_cast<CSyncObject*>(&sl_jpeg_compression),
          static_cast<CSyncObject*>(&gFrameLoadingLock), static_cast<CSyncObject*>(&gResamplerLock),
          static_cast<CSyncObject*>(m->m_logMutex)})
        if (!IsFree(*lock))
            return "a lock is held";
    if (m->m_windowDragStart.x || m->m_windowDragStart.y || m->m_drawingPoint.x || m->m_drawingPoint.y)
        return "a point is not at 0, 0";
    if (m->m_analysisPoints.GetCount() != 0 || m->m_lastZoomText != "")
        return "analysis list or last zoom text not empty";
    if (!m->m_printWindowSeries.empty() || !m->m_patientHistory.empty() || !m->m_seriesMenu.empty() ||
        !m->m_predefinedTexts.empty() || !m->m_autoPresets.empty() || !m->m_classements.empty() ||
        !m->m_printFormats.empty())
        return "a list is not empty";
    if (m->m_annotManager.GetCount() != 0 || m->m_cutLines.GetNodeCount() != 0)
        return "a store is not empty";
    if (m->m_loupeBrush.m_hObject != nullptr || m->m_viewerTable.GetLensWindow() != nullptr)
        return "a display object was made";
    if (m->m_loupe.GetZoom() != CLoupDlg::kDefaultZoom || m->m_loupe.GetViewerIndex() != -1 ||
        m->m_loupe.GetQuality() != 1)
        return "loupe not at its defaults";
    for (int slot = 0; slot < ViewerTable::kSlotCount; ++slot)
        if (GetViewerTable().At(slot))
            return "viewer table not empty";
    return "";
}

} // namespace startstate
