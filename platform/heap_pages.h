#pragma once
// The heap ahead of a start-up that makes many small objects at once (windows, widgets, lists): grown in one
// piece and marked for large pages, so its first megabytes fault in 2 MB at a time instead of 4 KB at a time.
// A fresh small page costs a fault of several microseconds, far more on virtual machines, and a viewer's
// start touches a few thousand of them.
#include <cstddef>

#include "platform/platform_api.h"

namespace platform {

// Grows the process's main heap by about `bytes` (rounded to whole large pages) without touching it, and asks
// the system to back that part with large pages. A system (or process) without large pages, or a heap that
// cannot grow in place, leaves the heap as it was: grown on small pages it would only cost more. True when
// the part was marked.
PLATFORM_API bool GrowHeapOnLargePages(std::size_t bytes);
// Whether a call above marked part of the heap in this process.
PLATFORM_API bool HeapGrownOnLargePages();

// A fresh mapping of `length` bytes, zero, that starts on a large page and is marked for large pages, so that
// it faults in 2 MB at a time; given back with munmap(p, length). A system without large pages gives small
// ones. Null when the memory is not there.
PLATFORM_API void* MapOnLargePages(std::size_t length);

} // namespace platform
