#pragma once
// Clocks and calendar time of Win32.
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1 = January
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

// Milliseconds of the monotonic clock (time since the system started): never goes back when the wall clock
// is set; the 32-bit values wrap after 49.7 days.
PLATFORM_API DWORD GetTickCount();
PLATFORM_API ULONGLONG GetTickCount64();
PLATFORM_API DWORD timeGetTime();
// The same monotonic clock in nanoseconds: the frequency is 1,000,000,000.
PLATFORM_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
PLATFORM_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// The wall clock, in the local time zone and in UTC.
PLATFORM_API void GetLocalTime(LPSYSTEMTIME time);
PLATFORM_API void GetSystemTime(LPSYSTEMTIME time);
