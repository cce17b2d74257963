#pragma once
// Kernel objects behind HANDLE values, for the platform's own use (not part of the Win32 surface).
// Every handle resolves through one table that checks index, generation and type, so a stale, closed,
// forged or wrong-type handle is rejected with ERROR_INVALID_HANDLE and never dereferenced. A handle holds
// one reference; the object lives while a handle or a call in progress (a wait) still holds it.
#include <memory>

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

// A new handle to the object; nullptr with the last error set when no handle can be made.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object) noexcept;
// The object behind a handle, or nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle) noexcept;
// As above, and the object must be of the given type.
std::shared_ptr<KernelObject> ResolveHandle(HANDLE handle, ObjectType type) noexcept;
template <class T> std::shared_ptr<T> ResolveHandleAs(HANDLE handle, ObjectType type) noexcept {
    return std::static_pointer_cast<T>(ResolveHandle(handle, type));
}
// Takes the handle out of the table and hands its reference back, so that the caller drops it outside any
// lock (dropping the last one runs the object's destructor). nullptr with ERROR_INVALID_HANDLE.
std::shared_ptr<KernelObject> RemoveHandle(HANDLE handle) noexcept;

// Pseudo handles of Win32: never in the table, never closed.
inline HANDLE CurrentProcessPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}
inline HANDLE CurrentThreadPseudoHandle() {
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

} // namespace winkernel
