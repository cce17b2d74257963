#include "platform/gdi/gdi_handles.h"

#include "platform/gdi/gdi_object.h"
#include "platform/win32/errors.h"

namespace wingdi {

GdiHandleTable& GdiHandles() noexcept {
    // Never destroyed: static destructors of other modules may still delete objects while the process exits.
    static auto* table = new GdiHandleTable;
    return *table;
}

} // namespace wingdi

BOOL DeleteObject(HGDIOBJ object) {
    if (!object)
        return FALSE;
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
