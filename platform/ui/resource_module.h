#pragma once
// Module handles and the resource handle. Each module (the viewer's executable, the control's library, a
// test) registers its resource table once with a ResourceModule object of static lifetime; its handle is
// the module's instance handle and, until AfxSetResourceHandle changes it, its resource handle.
//
// The resource handle is the module's own: AfxGetResourceHandle and AfxSetResourceHandle are inline and
// keep their value in a function-local static, which each module (built with hidden visibility) holds once,
// as each module of the original kept its own module state.
#include "platform/platform_api.h"
#include "platform/ui/resource_table.h"
#include "platform/ui/ui_types.h"

namespace platform {

// A handle for the module's table (kept by pointer: the table must outlive the registration); nullptr when
// no handle is left.
PLATFORM_API HINSTANCE RegisterResourceModule(const res::ModuleResources* resources);
// The table leaves; its shared cursors and accelerator tables go with it. FALSE for a bad handle.
PLATFORM_API BOOL UnregisterResourceModule(HINSTANCE module);
// The table of a registered module, or nullptr (ERROR_RESOURCE_DATA_NOT_FOUND).
PLATFORM_API const res::ModuleResources* FindResourceModule(HINSTANCE module);
// A dialog template or toolbar of the module by id, for the dialog and toolbar layers; nullptr with
// ERROR_RESOURCE_NAME_NOT_FOUND and a log line when it is not there.
PLATFORM_API const res::Dialog* FindDialogTemplate(HINSTANCE module, UINT id);
PLATFORM_API const res::ToolBar* FindToolBar(HINSTANCE module, UINT id);

namespace detail {
struct ModuleHandles {
    HINSTANCE instance = nullptr;
    HINSTANCE resources = nullptr;
};
// This module's handles (one per module, see above).
inline ModuleHandles& ThisModule() {
    static ModuleHandles handles;
    return handles;
}
} // namespace detail

// Registers the module's table for the life of the object and makes it the module's instance and resource
// handle. One per module, at namespace scope.
class ResourceModule {
public:
    explicit ResourceModule(const res::ModuleResources& resources)
        : m_handle(RegisterResourceModule(&resources)) {
        detail::ThisModule() = {m_handle, m_handle};
    }
    ~ResourceModule() {
        detail::ThisModule() = {};
        UnregisterResourceModule(m_handle);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HINSTANCE Handle() const { return m_handle; }

private:
    HINSTANCE m_handle;
};

} // namespace platform

inline HINSTANCE AfxGetInstanceHandle() {
    return platform::detail::ThisModule().instance;
}
inline HINSTANCE AfxGetResourceHandle() {
    return platform::detail::ThisModule().resources;
}
inline void AfxSetResourceHandle(HINSTANCE module) {
    platform::detail::ThisModule().resources = module;
}
