#include "dicomlib/DcmDataPixelHooks.h"

#include <atomic>

namespace {

// Constant-initialised, so it is null before any module's start-up code installs a table.
std::atomic<const DcmDataPixelHooks*> s_hooks{nullptr};

} // namespace

void SetDcmDataPixelHooks(const DcmDataPixelHooks& hooks) {
    s_hooks.store(&hooks, std::memory_order_release);
}

const DcmDataPixelHooks* GetDcmDataPixelHooks() {
    return s_hooks.load(std::memory_order_acquire);
}
