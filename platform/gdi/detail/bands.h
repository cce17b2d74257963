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

// Calls work(piece) for every piece in [0, count), each taken by whichever of the band threads and the
// calling one is free first, and returns when every piece is done: for pieces whose work is uneven or
// cannot be foreseen, where equal bands would leave the threads done first waiting for the others, as they
// do when the processors are shared and a thread waits its turn. A piece that calls this or ForEachBand
// runs their work itself; with LimitBands(1) the caller takes every piece. Exceptions as ForEachBand.
PLATFORM_API void ForEachPiece(int count, const std::function<void(int)>& work);

// How many threads take bands of a call from this thread, the caller's included: at most the processors the
// thread may run on (its affinity), 1 where that is one.
PLATFORM_API int BandThreads();

// At most this many bands a call from now on (0: as many as there are threads); the tests compare one band
// with many.
PLATFORM_API void LimitBands(int most);

} // namespace wingdi
