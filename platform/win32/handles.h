#pragma once
// Kernel handles: events, mutexes and threads share one checked handle table (see kernel_object.h).
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

// Accepted by the creating functions and ignored: objects are private to the user, handles not inherited.
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

#define SYNCHRONIZE 0x00100000L
#define STANDARD_RIGHTS_REQUIRED 0x000F0000L

// Drops the handle's reference; the object goes when its last handle is closed. Pseudo handles
// (GetCurrentThread) are accepted and left alone.
PLATFORM_API BOOL CloseHandle(HANDLE handle);
