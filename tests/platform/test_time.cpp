// Clocks and calendar time of Win32.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/win32/timefn.h"

namespace {

TEST(Time, TickCountsShareOneClock) {
    const ULONGLONG before = GetTickCount64();
    const DWORD tick = GetTickCount();
    const DWORD mm = timeGetTime();
    const ULONGLONG after = GetTickCount64();
    ASSERT_LE(before, after);
    // The 32-bit counts are the low half of the 64-bit one, wrapping included.
    EXPECT_LE(DWORD(tick - DWORD(before)), DWORD(after - before));
    EXPECT_LE(DWORD(mm - DWORD(before)), DWORD(after - before));
    EXPECT_LE(DWORD(mm - tick), DWORD(after - before));
}

TEST(Time, PerformanceCounterIsMonotonicAndAgreesWithTicks) {
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    ASSERT_GT(frequency.QuadPart, 0);
    const ULONGLONG before = GetTickCount64();
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    const ULONGLONG after = GetTickCount64();
    EXPECT_LE(first.QuadPart, second.QuadPart);
    const ULONGLONG firstMs = ULONGLONG(first.QuadPart / (frequency.QuadPart / 1000));
    EXPECT_LE(before, firstMs);
    EXPECT_LE(firstMs, after);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Time, LargeIntegerHalves) {
    LARGE_INTEGER value;
    value.QuadPart = 0x0000000123456789ll;
    EXPECT_EQ(value.LowPart, 0x23456789u);
    EXPECT_EQ(value.HighPart, 1);
    EXPECT_EQ(value.u.LowPart, 0x23456789u);
    value.QuadPart = -1;
    EXPECT_EQ(value.HighPart, -1);
}

// The wall clock's second, read as precisely as the platform reads it (time() may lag behind by a tick).
time_t WallSecond() {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// Fills both structures within one second of the wall clock, so they can be compared field by field.
time_t SameSecond(SYSTEMTIME& local, SYSTEMTIME& utc) {
    for (;;) {
        const time_t before = WallSecond();
        GetLocalTime(&local);
        GetSystemTime(&utc);
        if (WallSecond() == before)
            return before;
    }
}

TEST(Time, SystemTimeIsUtcAndLocalTimeFollowsTheZone) {
    const char* oldZone = std::getenv("TZ");
    const std::string saved = oldZone ? oldZone : "";
    setenv("TZ", "XYZ-3", 1); // three hours east of UTC, no daylight saving
    SYSTEMTIME local, utc;
    const time_t now = SameSecond(local, utc);
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    struct tm expected;
    ASSERT_NE(gmtime_r(&now, &expected), nullptr);
    EXPECT_EQ(utc.wYear, expected.tm_year + 1900);
    EXPECT_EQ(utc.wMonth, expected.tm_mon + 1);
    EXPECT_EQ(utc.wDay, expected.tm_mday);
    EXPECT_EQ(utc.wDayOfWeek, expected.tm_wday);
    EXPECT_EQ(utc.wHour, expected.tm_hour);
    EXPECT_EQ(utc.wMinute, expected.tm_min);
    EXPECT_EQ(utc.wSecond, expected.tm_sec);
    EXPECT_LT(utc.wMilliseconds, 1000);

    EXPECT_EQ(local.wHour, (utc.wHour + 3) % 24);
    EXPECT_EQ(local.wMinute, utc.wMinute);
    EXPECT_EQ(local.wSecond, utc.wSecond);
    EXPECT_EQ(local.wDayOfWeek, utc.wHour + 3 >= 24 ? (utc.wDayOfWeek + 1) % 7 : utc.wDayOfWeek);
}

} // namespace
