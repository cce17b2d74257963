#pragma once
// Threads and processes of Win32: creation, exit codes, identifiers, priorities, sleeping.
#include "platform/platform_api.h"
#include "platform/win32/handles.h"
#include "platform/win32/wintypes.h"

#ifndef WINAPI
#define WINAPI
#endif

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define STILL_ACTIVE 259

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// The thread's handle is signalled when its routine returns, and the return value is its exit code.
// stackSize 0 takes the system's default. The threadId stored is what GetCurrentThreadId returns in it.
PLATFORM_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                 LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                                 LPDWORD threadId);
// The previous suspend count (0 for a running thread), or (DWORD)-1 with the last error.
PLATFORM_API DWORD ResumeThread(HANDLE thread);
// STILL_ACTIVE while the thread runs.
PLATFORM_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// The kernel's thread id: stable for the thread's life, different for every live thread of the system.
PLATFORM_API DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread"; it needs no CloseHandle.
PLATFORM_API HANDLE GetCurrentThread();
PLATFORM_API DWORD GetCurrentProcessId();
// The priority is remembered and reported back; the scheduler is not asked to change anything, as a user
// process could only lower its threads' priority and never raise it again.
PLATFORM_API BOOL SetThreadPriority(HANDLE thread, int priority);
PLATFORM_API int GetThreadPriority(HANDLE thread);
// Sleep(0) gives up the rest of the time slice; Sleep(INFINITE) never returns.
PLATFORM_API void Sleep(DWORD milliseconds);
PLATFORM_API BOOL SwitchToThread();
// There is no Windows session on Linux. The stand-in is the audit login session of the process
// (/proc/<pid>/sessionid): equal for the processes of one login, different between logins. When the process
// has none (unset, or 0, which Windows keeps for services), the session is 1, as for the first interactive
// session of Windows. FALSE with ERROR_INVALID_PARAMETER for a process that does not exist.
PLATFORM_API BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId);
