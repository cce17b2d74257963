#pragma once
// The value a negative test puts in the last error before a call, to see whether the call changed it.
#include "platform/win32/wintypes.h"

namespace platformtest {

inline constexpr DWORD kSentinel = 0xDEADBEEF;

} // namespace platformtest
