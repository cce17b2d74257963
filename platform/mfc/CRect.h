/*
 * Adds arithmetic to RECT without adding fields, so the object can be handed directly to calls
 * that take a rectangle. The move, inflate, offset and compound assignment members change it in
 * place, while +, -, & and | build a new rectangle and leave this one alone. Width and Height are
 * plain differences and go negative while the edges are out of order; NormalizeRect restores the
 * order.
 */
#pragma once
// The class library's rectangle: a RECT with the usual helpers. Right and bottom edges are excluded, as for
// every GDI rectangle. TopLeft and BottomRight return copies (not references into the rectangle).
#include <algorithm>

#include "platform/mfc/CPoint.h"
#include "platform/mfc/CSize.h"

class CRect : public tagRECT {
public:
    CRect() noexcept : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) noexcept : tagRECT{l, t, r, b} {}
    CRect(const RECT& rect) noexcept : tagRECT(rect) {}
    // A null pointer gives the all-zero rectangle.
    CRect(LPCRECT rect) noexcept : tagRECT(rect ? *rect : RECT{0, 0, 0, 0}) {}
    // The size is added to the corner: (10, 20) with a size of 30 by 40 gives right 40 and bottom
    // 60.
    CRect(POINT topLeft, SIZE size) noexcept
        : tagRECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) noexcept
        : tagRECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Since the right edge is excluded, left 10 and right 50 cover columns 10 to 49, a width of
    // 40.
    int Width() const noexcept { return right - left; }
    int Height() const noexcept { return bottom - top; }
    CSize Size() const noexcept { return CSize(Width(), Height()); }
    CPoint TopLeft() const noexcept { return CPoint(left, top); }
    CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // Integer division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give
    // -2.
    CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    operator LPRECT() noexcept { return this; }
    operator LPCRECT() const noexcept { return this; }

    // Empty means without area: a rectangle with left and right both 5 is empty, though not null,
    // because null requires four zero edges.
    BOOL IsRectEmpty() const noexcept { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const noexcept { return ::PtInRect(this, point); }
    BOOL EqualRect(LPCRECT rect) const noexcept { return ::EqualRect(this, rect); }

    void SetRect(int l, int t, int r, int b) noexcept { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept {
        ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() noexcept { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT rect) noexcept { ::CopyRect(this, rect); }

    void InflateRect(int x, int y) noexcept { ::InflateRect(this, x, y); }
    void InflateRect(SIZE size) noexcept { ::InflateRect(this, size.cx, size.cy); }
    // Each edge moves outward by its own amount: 1, 2, 3, 4 turns (10, 10, 20, 20) into (9, 8, 23,
    // 24).
    void InflateRect(int l, int t, int r, int b) noexcept {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Both opposite edges move inward, so an x of 2 takes 4 off the width.
    void DeflateRect(int x, int y) noexcept { ::InflateRect(this, -x, -y); }
    void DeflateRect(SIZE size) noexcept { ::InflateRect(this, -size.cx, -size.cy); }
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int x, int y) noexcept { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT point) noexcept { ::OffsetRect(this, point.x, point.y); }
    void OffsetRect(SIZE size) noexcept { ::OffsetRect(this, size.cx, size.cy); }
    void MoveToX(int x) noexcept {
        // Right must be set first, because Width still needs the old left. Moving left 10, right
        // 30 to 100 gives right 120, then left 100. MoveToY keeps the same order for bottom and
        // top.
        right = Width() + x;
        left = x;
    }
    void MoveToY(int y) noexcept {
        bottom = Height() + y;
        top = y;
    }
    void MoveToXY(int x, int y) noexcept {
        MoveToX(x);
        MoveToY(y);
    }
    // Puts the corners in order.
    void NormalizeRect() noexcept {
        // Each axis is handled by itself: (30, 5, 10, 20) becomes (10, 5, 30, 20).
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // FALSE when the two do not overlap, and this rectangle is then set empty. Rectangles that
    // only touch, such as 0 to 10 and 10 to 20, do not overlap.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) noexcept { return ::IntersectRect(this, a, b); }
    // An empty source is left out, so the union with it is the other rectangle.
    BOOL UnionRect(LPCRECT a, LPCRECT b) noexcept { return ::UnionRect(this, a, b); }

    bool operator==(const RECT& rect) const noexcept { return ::EqualRect(this, &rect) != FALSE; }
    bool operator!=(const RECT& rect) const noexcept { return !(*this == rect); }
    // Two rectangles compare here: the RECT overload and its reversed form (C++20) would match them alike.
    bool operator==(const CRect& rect) const noexcept { return *this == static_cast<const RECT&>(rect); }
    void operator+=(POINT point) noexcept { OffsetRect(point); }
    void operator-=(POINT point) noexcept { OffsetRect(-point.x, -point.y); }
    // This rectangle is both source and target, so without an overlap its old edges are lost.
    void operator&=(const RECT& rect) noexcept { ::IntersectRect(this, this, &rect); }
    void operator|=(const RECT& rect) noexcept { ::UnionRect(this, this, &rect); }
    CRect operator+(POINT point) const noexcept {
        CRect r(*this);
        r.OffsetRect(point);
        return r;
    }
    CRect operator-(POINT point) const noexcept {
        CRect r(*this);
        r.OffsetRect(-point.x, -point.y);
        return r;
    }
    CRect operator&(const RECT& rect) const noexcept {
        CRect r;
        ::IntersectRect(&r, this, &rect);
        return r;
    }
    CRect operator|(const RECT& rect) const noexcept {
        CRect r;
        ::UnionRect(&r, this, &rect);
        return r;
    }
};
