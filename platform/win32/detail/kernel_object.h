#pragma once
// Kernel objects behind HANDLE values.
// Every handle resolves through one table that checks index, generation and type, so a stale, closed,
// forged or wrong-type handle is rejected with ERROR_INVALID_HANDLE and never dereferenced. A handle holds
// one reference; the object lives while a handle or a call in progress (a wait) still holds it.
#include <memory>

#include "platform/detail/handle_table.h"
#include "platform/win32/wintypes.h"

namespace winkernel {

enum class ObjectType : unsigned char { Event = 1, Mutex, Thread, Semaphore, File, FileMapping, Process };

class Waitable;

class KernelObject {
public:
    explicit KernelObject(ObjectType type) : m_type(type) {}
    virtual ~KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;

    ObjectType Type() const { return m_type; }
    // The wait interface of objects that WaitForSingleObject accepts, else nullptr.
    virtual Waitable* AsWaitable() { return nullptr; }

private:
    const ObjectType m_type;
};

// A handle value is (generation << 22) | ((index + 1) << 2): a multiple of 4 as on Windows, never null and
// never one of the negative pseudo handles. The type is checked against the slot.
inline constexpr winhandle::Layout kKernelHandleLayout{
    .tagBits = 2, .tag = 0, .indexBits = 20, .typeBits = 0, .maxSlots = (std::size_t{1} << 20) - 1};
using KernelHandleTable = winhandle::ObjectTable<KernelObject, kKernelHandleLayout>;

// The process's kernel handles: Insert, Resolve, ResolveAs and Remove, failing with the last error set.
KernelHandleTable& KernelHandles() noexcept;

// Pseudo handles of Win32: never in the table, never closed.
inline HANDLE CurrentProcessPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}
inline HANDLE CurrentThreadPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

} // namespace winkernel
