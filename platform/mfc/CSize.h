#pragma once
// The class library's size: a SIZE with arithmetic.
#include "platform/gdi/gdi_types.h"

class CSize : public tagSIZE {
public:
    CSize() noexcept : tagSIZE{0, 0} {}
    CSize(int x, int y) noexcept : tagSIZE{x, y} {}
    CSize(SIZE size) noexcept : tagSIZE(size) {}
    explicit CSize(POINT point) noexcept : tagSIZE{point.x, point.y} {}
    // Low word cx, high word cy, both signed.
    explicit CSize(DWORD packed) noexcept
        : tagSIZE{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    bool operator==(SIZE other) const noexcept { return cx == other.cx && cy == other.cy; }
    bool operator!=(SIZE other) const noexcept { return !(*this == other); }
    // Two sizes compare here: for them the SIZE overload and its reversed form (C++20) would match alike.
    bool operator==(const CSize& other) const noexcept { return *this == static_cast<SIZE>(other); }
    void operator+=(SIZE other) noexcept {
        cx += other.cx;
        cy += other.cy;
    }
    void operator-=(SIZE other) noexcept {
        cx -= other.cx;
        cy -= other.cy;
    }
    void SetSize(int x, int y) noexcept {
        cx = x;
        cy = y;
    }
    CSize operator+(SIZE other) const noexcept { return CSize(cx + other.cx, cy + other.cy); }
    CSize operator-(SIZE other) const noexcept { return CSize(cx - other.cx, cy - other.cy); }
    CSize operator-() const noexcept { return CSize(-cx, -cy); }
};
