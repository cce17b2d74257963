#pragma once
// GDI objects behind HGDIOBJ values, for the platform's own use (not part of the Win32 surface). Every
// handle resolves through one table that checks index, type and generation, so a stale, deleted, forged or
// wrong-type handle is rejected with ERROR_INVALID_HANDLE and never dereferenced. Objects are immutable
// once made, so a resolved object can be read without the table's lock.
#include <memory>

#include "platform/gdi/gdi_handles.h"

namespace wingdi {

class GdiObject {
public:
    explicit GdiObject(DWORD type) : m_type(type) {} // an OBJ_* value
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    DWORD Type() const { return m_type; }
    // What GetObjectA gives for this object: the description's size for a null buffer, else the number of
    // bytes copied, at most size (never negative here).
    virtual int Describe(int size, void* buffer) const = 0;

private:
    const DWORD m_type;
};

// A new handle to the object; nullptr with the last error set when no handle can be made.
HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) noexcept;
// The object behind a handle, or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<GdiObject> ResolveObject(HGDIOBJ handle) noexcept;
// As above, and the object must be of the given OBJ_* type.
std::shared_ptr<GdiObject> ResolveObject(HGDIOBJ handle, DWORD type) noexcept;
template <class T> std::shared_ptr<T> ResolveObjectAs(HGDIOBJ handle, DWORD type) noexcept {
    return std::static_pointer_cast<T>(ResolveObject(handle, type));
}
// Takes the handle out of the table and hands the object back, so that the caller drops it outside the
// table's lock. nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<GdiObject> RemoveObject(HGDIOBJ handle) noexcept;

} // namespace wingdi
