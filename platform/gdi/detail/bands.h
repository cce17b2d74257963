#pragma once
// Rows of a large picture worked on by several threads at once: a resampling or a copy whose output rows do
// not depend on one another is cut into bands, each done whole by one thread.
#include <functional>

#include "platform/platform_api.h"

namespace wingdi {

// Calls work(first, end) for disjoint bands of rows covering [0, count), each of at least minRows rows
// (one band when count is smaller), on the process's band threads and the calling one, and returns when
// every band is done. work runs on several threads at once, each time for a different band. A band that
// calls this again runs its own bands itself. An exception thrown by a band reaches the caller once the
// others are done.
PLATFORM_API void ForEachBand(int count, int minRows, const std::function<void(int, int)>& work);

// How many threads take bands of a call from this thread, the caller's included: at most the processors the
// thread may run on (its affinity), 1 where that is one.
PLATFORM_API int BandThreads();

// At most this many bands a call from now on (0: as many as there are threads); the tests compare one band
// with many.
PLATFORM_API void LimitBands(int most);

} // namespace wingdi
