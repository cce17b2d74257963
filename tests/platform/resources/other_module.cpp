// A second module with its own resource table and its own resource handle, as the control's library is
// beside the viewer's executable.
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"

namespace {

constexpr platform::res::String kStrings[] = {{101, "Hello from the other module"}};
const platform::res::ModuleResources kResources{"other_module", kStrings, {}, {}, {}, {}, {}};
const platform::ResourceModule s_module(kResources);

} // namespace

extern "C" __attribute__((visibility("default"))) HINSTANCE OtherModuleResourceHandle() {
    return AfxGetResourceHandle();
}

// String 101 through the module's own resource handle, as its code loads it.
extern "C" __attribute__((visibility("default"))) int OtherModuleLoadString(char* buffer, int max) {
    return LoadStringA(AfxGetResourceHandle(), 101, buffer, max);
}
