#pragma once
// GDI objects behind HGDIOBJ values, for the platform's own use (not part of the Win32 surface). Every
// handle resolves through one table that checks index, type and generation, so a stale, deleted, forged or
// wrong-type handle is rejected with ERROR_INVALID_HANDLE and never dereferenced. Objects are immutable
// once made, so a resolved object can be read without the table's lock.
#include <memory>

#include "platform/common/handle_table.h"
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

// A handle value is (generation << 23) | (type << 18) | ((index + 1) << 2) | 2. The low bits 10 keep it
// apart from kernel handles (multiples of 4); the type bits let a handle of one type never pass for another.
// At most 65535 objects live at once, as Windows allows a process.
inline constexpr winhandle::Layout kGdiHandleLayout{
    .tagBits = 2, .tag = 2, .indexBits = 16, .typeBits = 5, .maxSlots = (std::size_t{1} << 16) - 1};
using GdiHandleTable = winhandle::ObjectTable<GdiObject, kGdiHandleLayout>;

// The process's GDI handles: Insert, Resolve, ResolveAs and Remove, failing with the last error set.
GdiHandleTable& GdiHandles() noexcept;

} // namespace wingdi
