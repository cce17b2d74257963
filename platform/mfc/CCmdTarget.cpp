#include "platform/mfc/CCmdTarget.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/ui/messages.h"

namespace {

const AFX_MSGMAP_ENTRY kNoEntries[] = {{0, 0, 0, 0, nullptr, nullptr}};
const AFX_MSGMAP kTargetMap = {nullptr, kNoEntries};

// Maps are short chains of short tables; a depth bound keeps a broken chain from looping.
constexpr int kMaxDepth = 64;

} // namespace

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return &kTargetMap;
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    return &kTargetMap;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message) {
    for (int depth = 0; map && depth < kMaxDepth; ++depth) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->pRegistered ? (*e->pRegistered != 0 && *e->pRegistered == message) : e->nMessage == message)
                return e;
        }
        map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Notifications come as MAKELONG(code, WM_NOTIFY); commands and updates as their code alone.
    UINT message = WM_COMMAND;
    UINT code = static_cast<UINT>(nCode);
    if (nCode != static_cast<int>(CN_UPDATE_COMMAND_UI) && HIWORD(static_cast<UINT>(nCode)) == WM_NOTIFY) {
        message = WM_NOTIFY;
        code = LOWORD(static_cast<UINT>(nCode));
    }
    const AFX_MSGMAP* map = GetMessageMap();
    for (int depth = 0; map && depth < kMaxDepth; ++depth) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            // A notification's code travels in 16 bits (the codes are negative numbers), so rows compare
            // the low word of theirs.
            const UINT rowCode = message == WM_NOTIFY ? LOWORD(e->nCode) : e->nCode;
            if (e->nMessage != message || rowCode != code || nID < e->nID || nID > e->nLastID)
                continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = e;
                return TRUE;
            }
            AFX_CALL call{message, 0, 0, nID, pExtra, 0};
            if (!e->pfn(this, *e, call))
                continue; // an ON_NOTIFY_EX handler that left the notification to others
            if (code == CN_UPDATE_COMMAND_UI && message == WM_COMMAND)
                return !static_cast<CCmdUI*>(pExtra)->m_bContinueRouting;
            return TRUE;
        }
        map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
    }
    return FALSE;
}
