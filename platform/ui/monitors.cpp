/*
 * Finds the screen that a point or rectangle belongs to, describes a screen by its handle and
 * walks through the screens. No list is kept between calls: a handle carries only a position, and
 * it is checked against the list read by the call that receives it. The two lookups try for a real
 * hit first and leave a miss to Fallback, which reads the flags. The screen at index 0 counts as
 * the primary throughout.
 */
#include "platform/ui/monitors.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/detail/screens.h"
#include "platform/win32/errors.h"

namespace {

// A monitor handle is its place in the screen list, plus one, above the tag 1001; it names whatever screen
// is at that place when it is used.
constexpr UINT_PTR kTag = 0x9, kTagBits = 4;

// Index 0 gives (1 << 4) | 9 = 0x19 and index 1 gives 0x29, so no handle is null.
HMONITOR MonitorHandle(std::size_t index) {
    return reinterpret_cast<HMONITOR>(((index + 1) << kTagBits) | kTag);
}

bool MonitorIndex(HMONITOR monitor, const std::vector<winui::Screen>& screens, std::size_t& index) {
    const auto value = reinterpret_cast<UINT_PTR>(monitor);
    if ((value & ((UINT_PTR{1} << kTagBits) - 1)) != kTag)
        return false;
    const UINT_PTR place = value >> kTagBits;
    // With two screens, 0x39 has place 3 and is refused: a handle kept from a time with more
    // screens fails here instead of reading past the list.
    if (place == 0 || place > screens.size())
        return false;
    index = place - 1;
    return true;
}

bool Contains(const RECT& r, POINT p) {
    // Right and bottom are exclusive, so screens that share an edge never both claim a pixel.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Squared distance from the point to the rectangle, in 64 bits.
long long Distance2(const RECT& r, POINT p) {
    // The last column inside is right - 1. For a screen from 0 to 1920, x = 1920 is 1 away and x =
    // -5 is 5 away.
    const long long dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - (r.right - 1) : 0);
    const long long dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

long long Overlap(const RECT& a, const RECT& b) {
    const long long w = static_cast<long long>(std::min(a.right, b.right)) - std::max(a.left, b.left);
    const long long h = static_cast<long long>(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
    // Both sides must be positive: rectangles apart by 50 on both axes would otherwise give -50 *
    // -50 = 2500.
    return w > 0 && h > 0 ? w * h : 0;
}

HMONITOR Fallback(const std::vector<winui::Screen>& screens, DWORD flags, POINT nearTo) {
    // Tested before the primary flag, so nearest wins when both are set. Equal distances keep the
    // lower index.
    if (flags & MONITOR_DEFAULTTONEAREST) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < screens.size(); ++i)
            if (Distance2(screens[i].rect, nearTo) < Distance2(screens[best].rect, nearTo))
                best = i;
        return MonitorHandle(best);
    }
    if (flags & MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    return nullptr;
}

} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    const std::vector<winui::Screen> screens = winui::CurrentScreens();
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (Contains(screens[i].rect, point))
            return MonitorHandle(i);
    return Fallback(screens, flags, point);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::vector<winui::Screen> screens = winui::CurrentScreens();
    std::size_t best = 0;
    long long bestArea = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const long long area = Overlap(screens[i].rect, *rect);
        // Strictly greater, so equal parts go to the earlier screen and a bestArea of 0 means that
        // nothing was met.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (bestArea > 0)
        return MonitorHandle(best);
    // An empty rectangle overlaps nothing and ends here too. The sums are 64-bit because two large
    // LONG edges could overflow.
    const POINT centre{static_cast<LONG>((static_cast<long long>(rect->left) + rect->right) / 2),
                       static_cast<LONG>((static_cast<long long>(rect->top) + rect->bottom) / 2)};
    return Fallback(screens, flags, centre);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info) {
    const std::vector<winui::Screen> screens = winui::CurrentScreens();
    std::size_t index = 0;
    if (!MonitorIndex(monitor, screens, index)) {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return FALSE;
    }
    // The caller's cbSize tells which of the two structures it passed; it must be set before the
    // call.
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const winui::Screen& screen = screens[index];
    info->rcMonitor = screen.rect;
    info->rcWork = screen.work;
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXA)) {
        auto* ex = reinterpret_cast<LPMONITORINFOEXA>(info);
        std::memset(ex->szDevice, 0, sizeof ex->szDevice);
        // Copies at most 31 characters, so the zeroed last one ends a long name.
        std::strncpy(ex->szDevice, screen.name.c_str(), CCHDEVICENAME - 1);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data) {
    if (dc || !proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<winui::Screen> screens = winui::CurrentScreens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        // A copy for each call, so a procedure that writes to its rectangle changes nothing here.
        RECT part = screens[i].rect;
        if (clip) {
            part = RECT{std::max(part.left, clip->left), std::max(part.top, clip->top),
                        std::min(part.right, clip->right), std::min(part.bottom, clip->bottom)};
            if (part.right <= part.left || part.bottom <= part.top)
                continue;
        }
        if (!proc(MonitorHandle(i), nullptr, &part, data))
            return FALSE;
    }
    return TRUE;
}
