#include "platform/gdi/gdi_handles.h"

#include "platform/gdi/detail/gdi_object.h"
#include "platform/win32/errors.h"

namespace wingdi {

GdiHandleTable& GdiHandles() noexcept {
    // Never destroyed: static destructors of other modules may still delete objects while the process exits.
    static auto* table = new GdiHandleTable;
    return *table;
}

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) noexcept {
    GdiObject* raw = object.get();
    HGDIOBJ handle = GdiHandles().Insert(std::move(object));
    if (handle)
        raw->SetHandle(handle);
    return handle;
}

bool GdiObject::TrySelect(bool exclusive) {
    unsigned current = m_selection.load(std::memory_order_acquire);
    for (;;) {
        if ((current & kPendingBit) || (exclusive && (current & kCountMask) != 0) ||
            (current & kCountMask) == kCountMask)
            return false;
        if (m_selection.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel))
            return true;
    }
}

void GdiObject::Deselect() {
    const unsigned after = m_selection.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (after == kPendingBit)
        GdiHandles().Remove(Handle()); // the reference it hands back is dropped here, outside the lock
}

GdiObject::Deletion GdiObject::RequestDelete(bool mayDefer) {
    unsigned current = m_selection.load(std::memory_order_acquire);
    for (;;) {
        if (current & kPendingBit)
            return Deletion::Deferred; // asked before; the last deselect removes it
        const bool selected = (current & kCountMask) != 0;
        if (selected && !mayDefer)
            return Deletion::Refused;
        if (m_selection.compare_exchange_weak(current, current | kPendingBit, std::memory_order_acq_rel))
            return selected ? Deletion::Deferred : Deletion::Now;
    }
}

} // namespace wingdi

BOOL DeleteObject(HGDIOBJ object) {
    if (!object)
        return FALSE;
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::GdiHandles().Resolve(object);
    if (!resolved)
        return FALSE;
    if (resolved->IsStock())
        return TRUE; // stock objects are never deleted, and deleting one does no harm
    const DWORD type = resolved->Type();
    if (type == OBJ_DC || type == OBJ_MEMDC) {
        SetLastError(ERROR_INVALID_HANDLE); // a DC goes with DeleteDC
        return FALSE;
    }
    switch (resolved->RequestDelete(type != OBJ_BITMAP)) {
    case wingdi::GdiObject::Deletion::Refused:
        return FALSE; // a bitmap selected into a DC stays
    case wingdi::GdiObject::Deletion::Deferred:
        return TRUE;
    case wingdi::GdiObject::Deletion::Now:
        break;
    }
    // The object is dropped here, after the table's lock.
    return wingdi::GdiHandles().Remove(object) ? TRUE : FALSE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    if (!object)
        return 0;
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::GdiHandles().Resolve(object);
    if (!resolved)
        return 0;
    if (!buffer)
        return resolved->Describe(0, nullptr);
    if (size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return resolved->Describe(size, buffer);
}

DWORD GetObjectType(HGDIOBJ object) {
    std::shared_ptr<wingdi::GdiObject> resolved = wingdi::GdiHandles().Resolve(object);
    return resolved ? resolved->Type() : 0;
}
