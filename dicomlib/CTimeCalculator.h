#pragma once
// A millisecond stopwatch of the display thread. It reads the monotonic tick count, so setting the wall clock
// never disturbs a playback; the 32-bit difference stays right across the counter's wrap after 49.7 days.
#include "platform/win32/wintypes.h"

class CTimeCalculator {
public:
    using TickSource = DWORD (*)();

    // The tick source is the platform's GetTickCount unless a test gives its own clock.
    explicit CTimeCalculator(TickSource source = nullptr);
    virtual ~CTimeCalculator() = default;

    // Stores and returns the current tick count.
    DWORD Start();
    // Milliseconds since Start.
    DWORD GetElapsed() const;

private:
    TickSource m_source;
    DWORD m_start = 0;
};
