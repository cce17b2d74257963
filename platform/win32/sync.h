#pragma once
// Synchronisation objects of Win32: critical sections, events, mutexes and the wait functions.
//
// Named objects share one namespace per user: a second create of a name gives a new handle to the same
// object with ERROR_ALREADY_EXISTS, and a name held by an object of another kind fails with
// ERROR_INVALID_HANDLE. "Local\name" and "name" are the same object; "Global\name" is another one (the
// folder that carries names between processes is per user, so Global names do not reach other users).
// Names are case-sensitive, at most MAX_PATH characters, without '\' after the optional prefix.
// Named mutexes are shared with the other processes of the user; named events are shared within the process.
#include "platform/platform_api.h"
#include "platform/win32/handles.h"
#include "platform/win32/interlocked.h"
#include "platform/win32/wintypes.h"

// A recursive lock living in place, so a member CRITICAL_SECTION needs no allocation. Its bytes are opaque.
typedef struct _RTL_CRITICAL_SECTION {
    alignas(8) unsigned char Opaque[64];
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

PLATFORM_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
// The spin count has no use here; always succeeds.
PLATFORM_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
PLATFORM_API void EnterCriticalSection(LPCRITICAL_SECTION section);
// Nonzero when the section was taken (or the calling thread already held it).
PLATFORM_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
PLATFORM_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

// Access rights: accepted and not enforced, every object is the user's own.
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x1F0003
#define MUTEX_MODIFY_STATE 0x0001
#define MUTEX_ALL_ACCESS 0x1F0001

PLATFORM_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                 LPCSTR name);
PLATFORM_API BOOL SetEvent(HANDLE event);
PLATFORM_API BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this instant (one for an auto-reset event) and leaves the event reset.
// Only waits for any one object are released; a wait for all objects ignores the pulse.
PLATFORM_API BOOL PulseEvent(HANDLE event);

// The initial ownership is given only to the creator: not when the name already existed.
PLATFORM_API HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
// A handle to an existing named mutex of this or another process; NULL with ERROR_FILE_NOT_FOUND.
PLATFORM_API HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);
// FALSE with ERROR_NOT_OWNER unless the calling thread owns the mutex.
PLATFORM_API BOOL ReleaseMutex(HANDLE mutex);

// Events, mutexes and threads. A mutex owned by a thread of this process that ended is handed to the next
// waiter with WAIT_ABANDONED(_0 + i). A mutex whose owning process died is simply free again.
PLATFORM_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// waitAll takes every object at one instant or none; the same object twice in a waitAll fails with
// ERROR_INVALID_PARAMETER, as do a count of 0 or above MAXIMUM_WAIT_OBJECTS.
PLATFORM_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                          DWORD milliseconds);
