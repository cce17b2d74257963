#pragma once
// FILETIME: 100-nanosecond intervals since 1601-01-01 UTC, split in two 32-bit halves as Windows lays it out.
#include "platform/win32/wintypes.h"

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;
