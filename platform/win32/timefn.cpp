/*
 * Derives the tick counts and the performance counter from one monotonic nanosecond reading, and
 * calendar time from the separate realtime clock. Setting the wall clock therefore moves only the
 * SYSTEMTIME results.
 */
#include "platform/win32/timefn.h"

#include <time.h>

#include "platform/win32/errors.h"

namespace {

ULONGLONG MonotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened to 64 bits before multiplying; 12 s and 345678901 ns give 12345678901, which
    // GetTickCount64 turns into 12345.
    return static_cast<ULONGLONG>(now.tv_sec) * 1000000000ull + static_cast<ULONGLONG>(now.tv_nsec);
}

void FillSystemTime(LPSYSTEMTIME out, bool local) {
    if (!out)
        return;
    timespec now;
    // Read once, so the seconds and the milliseconds belong to the same instant.
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm fields;
    const time_t seconds = now.tv_sec;
    if (local)
        tzset(); // a changed time zone shows at once, as on Windows
    if (!(local ? localtime_r(&seconds, &fields) : gmtime_r(&seconds, &fields))) {
        *out = SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0}; // the start of Windows time
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0: 124 and 0 become 2024 and 1.
    out->wYear = static_cast<WORD>(fields.tm_year + 1900);
    out->wMonth = static_cast<WORD>(fields.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    out->wDay = static_cast<WORD>(fields.tm_mday);
    out->wHour = static_cast<WORD>(fields.tm_hour);
    out->wMinute = static_cast<WORD>(fields.tm_min);
    // A leap second (60) is shown as the last second of the minute, as Windows never shows one.
    out->wSecond = static_cast<WORD>(fields.tm_sec > 59 ? 59 : fields.tm_sec);
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

} // namespace

ULONGLONG GetTickCount64() {
    return MonotonicNanoseconds() / 1000000ull;
}

// Keeps the low 32 bits. Unsigned subtraction still measures across a wrap: 0x00000010 -
// 0xFFFFFFF0 is 32 ms.
DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

DWORD timeGetTime() {
    return static_cast<DWORD>(GetTickCount64());
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(MonotonicNanoseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Must match the nanosecond unit of QueryPerformanceCounter, as callers divide by it to get
    // seconds.
    frequency->QuadPart = 1000000000ll;
    return TRUE;
}

void GetLocalTime(LPSYSTEMTIME time) {
    FillSystemTime(time, true);
}

void GetSystemTime(LPSYSTEMTIME time) {
    FillSystemTime(time, false);
}
