#include "platform/win32/handles.h"

#include "platform/win32/detail/kernel_object.h"

namespace winkernel {

KernelHandleTable& KernelHandles() noexcept {
    // Never destroyed: threads and static destructors may still close handles while the process exits.
    static auto* table = new KernelHandleTable;
    return *table;
}

} // namespace winkernel

BOOL CloseHandle(HANDLE handle) {
    if (handle == winkernel::CurrentThreadPseudoHandle() || handle == winkernel::CurrentProcessPseudoHandle())
        return TRUE;
    // The reference is dropped here, after the table lock: the object's destructor may take other locks.
    std::shared_ptr<winkernel::KernelObject> object = winkernel::KernelHandles().Remove(handle);
    return object ? TRUE : FALSE;
}
