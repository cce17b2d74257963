#pragma once
// GDI objects behind HGDIOBJ values. Every handle resolves through one table that checks index, type and
// generation, so a stale, deleted, forged or wrong-type handle is rejected with ERROR_INVALID_HANDLE and
// never dereferenced. Pens, brushes, fonts and bitmap descriptions are immutable once made, so a resolved
// object can be read without the table's lock; regions, bitmaps' pixels and DCs guard their own changing
// parts.
#include <atomic>
#include <memory>

#include "platform/detail/handle_table.h"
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
    // bytes copied, at most size (never negative here). 0: the type has no description.
    virtual int Describe(int size, void* buffer) const = 0;

    // Stock objects are made once per process and survive DeleteObject.
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }

    // The handle the object was inserted under (set once, right after the insert).
    HGDIOBJ Handle() const { return m_handle.load(std::memory_order_acquire); }
    void SetHandle(HGDIOBJ handle) { m_handle.store(handle, std::memory_order_release); }

    // Selection into DCs. An object deleted while selected keeps its handle until the last DC lets it go,
    // as Windows does. TrySelect fails once deletion is pending, or (exclusive) when another DC holds it.
    bool TrySelect(bool exclusive);
    // Gives up one selection; removes the handle when it was the last one and deletion is pending.
    void Deselect();
    // DeleteObject's part. Now: the handle may go at once. Deferred: the object is selected, and its handle
    // goes with the last deselect. Refused: selected, and the caller may not defer (bitmaps).
    enum class Deletion { Now, Deferred, Refused };
    Deletion RequestDelete(bool mayDefer);
    bool IsSelected() const { return (m_selection.load(std::memory_order_acquire) & kCountMask) != 0; }

private:
    static constexpr unsigned kPendingBit = 1u << 31;
    static constexpr unsigned kCountMask = kPendingBit - 1;

    const DWORD m_type;
    bool m_stock = false;
    std::atomic<HGDIOBJ> m_handle{nullptr};
    std::atomic<unsigned> m_selection{0}; // selection count, with kPendingBit once deletion is asked
};

// A handle value is (generation << 23) | (type << 18) | ((index + 1) << 2) | 2. The low bits 10 keep it
// apart from kernel handles (multiples of 4); the type bits let a handle of one type never pass for another.
// At most 65535 objects live at once, as Windows allows a process.
inline constexpr winhandle::Layout kGdiHandleLayout{
    .tagBits = 2, .tag = 2, .indexBits = 16, .typeBits = 5, .maxSlots = (std::size_t{1} << 16) - 1};
using GdiHandleTable = winhandle::ObjectTable<GdiObject, kGdiHandleLayout>;

// The process's GDI handles: Insert, Resolve, ResolveAs and Remove, failing with the last error set.
GdiHandleTable& GdiHandles() noexcept;

// Inserts a new object and records its handle in it; nullptr with the last error set on failure.
HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) noexcept;

} // namespace wingdi
