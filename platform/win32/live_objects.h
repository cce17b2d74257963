#pragma once
// Addresses of live objects of a kind, once per process: a module can tell whether an address another
// module hands it (through an integer of a dispatch call) is such an object, without reading the memory
// behind it. The objects note themselves when made and forget themselves when destroyed.
#include <cstdint>

#include "platform/platform_api.h"

namespace platform {

enum class LiveKind : std::uint32_t { Dataset = 1 };

// Without memory the object is not noted, so it is never taken for live: callers refuse it.
PLATFORM_API void NoteLiveObject(const void* object, LiveKind kind) noexcept;
PLATFORM_API void ForgetLiveObject(const void* object) noexcept;
// True while an object of that kind lives at exactly that address.
PLATFORM_API bool IsLiveObject(const void* object, LiveKind kind) noexcept;

} // namespace platform
