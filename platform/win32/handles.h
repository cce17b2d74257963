#pragma once
// Kernel handles: events, mutexes and threads share one checked handle table (see detail/kernel_object.h).
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L

// Drops the handle's reference; the object goes when its last handle is closed. Pseudo handles
// (GetCurrentThread) are accepted and left alone.
PLATFORM_API BOOL CloseHandle(HANDLE handle);
