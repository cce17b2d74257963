// OLE drag and drop on the receiving side: the registered targets of the process's windows, and the data
// object a drag hands them.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/com/com_object.h"
#include "platform/com/comptr.h"
#include "platform/com/detail/ole_drop.h"
#include "platform/ui/detail/dragdrop_object.h"
#include "platform/ui/detail/widget_backend.h"
#include "platform/ui/winuser.h"

const IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace com::oledrop {
namespace {

std::mutex& TargetLock() {
    static std::mutex lock;
    return lock;
}

// Allocated once and never deleted, so no target is released by static destruction at process
// exit. Callers hold TargetLock while they use the map.
std::map<HWND, CComPtr<IDropTarget>>& Targets() {
    static auto* targets = new std::map<HWND, CComPtr<IDropTarget>>;
    return *targets;
}

// The target of the window or of its nearest ancestor that has one, with a reference for the caller.
CComPtr<IDropTarget> FindTarget(HWND hwnd, HWND* owner) {
    // The walk starts at the window itself, so a child's own target wins over its parent's. The
    // returned copy takes its reference under the lock, which keeps the target alive if another
    // thread revokes it right after. owner is written only on a match.
    std::lock_guard<std::mutex> guard(TargetLock());
    for (HWND w = hwnd; w; w = ::GetParent(w)) {
        auto it = Targets().find(w);
        if (it != Targets().end()) {
            *owner = w;
            return it->second;
        }
    }
    return CComPtr<IDropTarget>();
}

// The dragged text and files as an IDataObject, each in global memory.
class DropData final : public CComObjectOf<IDataObject, &IID_IDataObject> {
public:
    // The payload is copied, so a target that keeps the data object can still read it after the
    // drag has ended. client is relative to the window owning the target and goes into the drop
    // handle for the files.
    DropData(const Payload& payload, POINT client) : m_payload(payload), m_client(client) {}

    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        if (!format || format->dwAspect != DVASPECT_CONTENT || format->ptd)
            return DV_E_FORMATETC;
        const bool offered = (format->cfFormat == CF_TEXT && !m_payload.text.empty()) ||
                             (format->cfFormat == CF_HDROP && !m_payload.files.empty()) ||
                             Block(format->cfFormat) != nullptr;
        if (!offered)
            return DV_E_FORMATETC;
        // tymed is a mask of acceptable media, so a request that lists others beside global memory
        // still passes.
        return format->tymed & TYMED_HGLOBAL ? S_OK : DV_E_TYMED;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!medium)
            return E_INVALIDARG;
        *medium = STGMEDIUM{};
        // The medium is already reset here, so a refused request leaves nothing for the caller to
        // release. QueryGetData also does the null test, so the code below can rely on a format
        // that is present.
        const HRESULT offered = QueryGetData(format);
        if (offered != S_OK)
            return offered;
        HGLOBAL memory = nullptr;
        if (const std::string* block = Block(format->cfFormat);
            block && format->cfFormat != CF_TEXT && format->cfFormat != CF_HDROP) {
            memory = ::GlobalAlloc(GHND, block->size());
            if (memory) {
                std::memcpy(::GlobalLock(memory), block->data(), block->size());
                ::GlobalUnlock(memory);
            }
        } else if (format->cfFormat == CF_TEXT) {
            // One byte more than the text, for the closing NUL: "abc" takes 4 bytes.
            memory = ::GlobalAlloc(GHND, m_payload.text.size() + 1);
            if (memory) {
                std::memcpy(::GlobalLock(memory), m_payload.text.c_str(), m_payload.text.size() + 1);
                ::GlobalUnlock(memory);
            }
        } else {
            // The file names travel as a drop handle, which DragQueryFile reads.
            memory = reinterpret_cast<HGLOBAL>(winui::dragdrop::CreateDrop(m_payload.files, m_client));
        }
        if (!memory)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        return S_OK;
    }

private:
    // The block of another format, null when the drag has none.
    const std::string* Block(CLIPFORMAT format) const {
        for (const auto& [f, bytes] : m_payload.blocks)
            if (f == format && !bytes.empty())
                return &bytes;
        return nullptr;
    }

    const Payload m_payload;
    const POINT m_client;
};

} // namespace

// Returns false, with *effect untouched, when neither the window nor an ancestor has a target. The
// local reference keeps the target alive even if it revokes itself during the call.
bool Deliver(HWND hwnd, Step step, const Payload& payload, POINT screen, DWORD keyState, DWORD* effect) {
    HWND owner = nullptr;
    CComPtr<IDropTarget> target = FindTarget(hwnd, &owner);
    if (!target)
        return false;
    // Goes in as the set of allowed effects and comes back as the target's choice.
    DWORD answer = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const POINTL point{screen.x, screen.y};
    // Targets get the screen point; the client point, taken against the window that owns the
    // target rather than hwnd, is for the data object.
    POINT client = screen;
    ::ScreenToClient(owner, &client);
    switch (step) {
    case Step::Enter:
    case Step::Drop: {
        CComPtr<IDataObject> data;
        data.Attach(new DropData(payload, client));
        if (step == Step::Enter)
            target->DragEnter(data, keyState, point, &answer);
        else
            target->Drop(data, keyState, point, &answer);
        break;
    }
    case Step::Over:
        target->DragOver(keyState, point, &answer);
        break;
    case Step::Leave:
        target->DragLeave();
        answer = DROPEFFECT_NONE;
        break;
    }
    if (effect)
        *effect = answer;
    return true;
}

} // namespace com::oledrop

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target) {
    if (!hwnd || !::IsWindow(hwnd))
        return DRAGDROP_E_INVALIDHWND;
    if (!target)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(com::oledrop::TargetLock());
    auto& targets = com::oledrop::Targets();
    if (targets.count(hwnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    targets.emplace(hwnd, CComPtr<IDropTarget>(target));
    // Drags reach the window's widget only when it takes drops.
    if (winui::backend::IsGuiThread())
        winui::backend::SetAcceptDrops(hwnd, true);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd) {
    CComPtr<IDropTarget> gone; // released outside the lock: a target may do anything in its destructor
    // Locals are destroyed in reverse order: declared after gone, the guard unlocks before gone
    // gives up the reference.
    std::lock_guard<std::mutex> guard(com::oledrop::TargetLock());
    auto it = com::oledrop::Targets().find(hwnd);
    if (it == com::oledrop::Targets().end())
        return DRAGDROP_E_NOTREGISTERED;
    // Copied before the erase, so that the erase is not the final release under the lock.
    gone = it->second;
    com::oledrop::Targets().erase(it);
    return S_OK;
}

// With pUnkForRelease set, that object is released instead of the handle. GlobalFree returns null
// on success and the handle on failure, so a nonzero result leads to DragFinish. The reset at the
// end makes a second call on the same medium do nothing.
void ReleaseStgMedium(STGMEDIUM* medium) {
    if (!medium)
        return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL && medium->hGlobal) {
        // A drop handle is not global memory: each goes back to its own table.
        if (::GlobalFree(medium->hGlobal))
            DragFinish(reinterpret_cast<HDROP>(medium->hGlobal));
    }
    *medium = STGMEDIUM{};
}

// ---- the giving side

namespace {
std::atomic<platform::DragPerformer> s_performer{nullptr};
} // namespace

// Returns the performer it replaces, so a caller can put that one back later.
platform::DragPerformer platform::SetDragPerformer(DragPerformer performer) {
    return s_performer.exchange(performer);
}

// Plays a whole drag in one call: Enter, then Drop if the target answered with an effect,
// otherwise Leave and DROPEFFECT_NONE.
DWORD platform::DropBlocksOn(HWND hwnd, POINT screen, const DragBlocks& blocks, DWORD keyState) {
    com::oledrop::Payload payload;
    for (const auto& [format, bytes] : blocks) {
        // Text stops at its first NUL or at the end of the block, whichever comes first: 6 bytes
        // holding "abc" and three NULs give 3 characters.
        if (format == CF_TEXT)
            payload.text.assign(bytes.c_str(), strnlen(bytes.data(), bytes.size()));
        else
            payload.blocks.emplace_back(format, bytes);
    }
    DWORD effect = DROPEFFECT_NONE;
    if (!com::oledrop::Deliver(hwnd, com::oledrop::Step::Enter, payload, screen, keyState, &effect) ||
        effect == DROPEFFECT_NONE) {
        com::oledrop::Deliver(hwnd, com::oledrop::Step::Leave, {}, {}, 0, nullptr);
        return DROPEFFECT_NONE;
    }
    com::oledrop::Deliver(hwnd, com::oledrop::Step::Drop, payload, screen, keyState, &effect);
    return effect;
}

DWORD OleDragBlocks(const platform::DragBlocks& blocks, DWORD allowed) {
    // A performer that has been set takes the drag before the thread check, so it may be called
    // off the GUI thread.
    if (const platform::DragPerformer performer = s_performer.load())
        return performer(blocks, allowed);
    if (!winui::backend::IsGuiThread())
        return DROPEFFECT_NONE;
    return winui::backend::DragBlocks(blocks, allowed);
}
