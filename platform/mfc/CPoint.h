#pragma once
// The class library's point: a POINT with arithmetic.
#include "platform/mfc/CSize.h"

class CPoint : public tagPOINT {
public:
    CPoint() noexcept : tagPOINT{0, 0} {}
    CPoint(int x0, int y0) noexcept : tagPOINT{x0, y0} {}
    CPoint(POINT point) noexcept : tagPOINT(point) {}
    explicit CPoint(SIZE size) noexcept : tagPOINT{size.cx, size.cy} {}
    // Low word x, high word y, both signed (a mouse message's packed position).
    explicit CPoint(LPARAM packed) noexcept
        : tagPOINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))} {}

    void Offset(int dx, int dy) noexcept {
        x += dx;
        y += dy;
    }
    void Offset(POINT point) noexcept { Offset(point.x, point.y); }
    void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
    void SetPoint(int x0, int y0) noexcept {
        x = x0;
        y = y0;
    }

    bool operator==(POINT other) const noexcept { return x == other.x && y == other.y; }
    bool operator!=(POINT other) const noexcept { return !(*this == other); }
    // Two points compare here: for them the POINT overload and its reversed form (C++20) would match alike.
    bool operator==(const CPoint& other) const noexcept { return *this == static_cast<POINT>(other); }
    void operator+=(SIZE size) noexcept { Offset(size); }
    void operator-=(SIZE size) noexcept { Offset(-size.cx, -size.cy); }
    void operator+=(POINT point) noexcept { Offset(point); }
    void operator-=(POINT point) noexcept { Offset(-point.x, -point.y); }
    CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator+(POINT point) const noexcept { return CPoint(x + point.x, y + point.y); }
    // The distance between two points.
    CSize operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }
    CPoint operator-() const noexcept { return CPoint(-x, -y); }
};
