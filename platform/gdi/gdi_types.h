#pragma once
// The plain types of GDI drawing: colours, points, sizes, rectangles and the handle types, with the
// rectangle helpers of the user interface library. A rectangle includes its left and top edges and
// excludes its right and bottom edges: (0, 0, 4, 3) covers 4 x 3 pixels.
#include <algorithm>
#include <cstdint>

#include "platform/gdi/gdi_handles.h"
#include "platform/win32/wintypes.h"

// 0x00BBGGRR.
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;

#define RGB(r, g, b)                                                                                         \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) |           \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (static_cast<BYTE>(rgb))
#define GetGValue(rgb) (static_cast<BYTE>(static_cast<WORD>(rgb) >> 8))
#define GetBValue(rgb) (static_cast<BYTE>((rgb) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);

struct HDC__;
typedef HDC__* HDC;
struct HPEN__;
typedef HPEN__* HPEN;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HBITMAP__;
typedef HBITMAP__* HBITMAP;
struct HRGN__;
typedef HRGN__* HRGN;
struct HPALETTE__;
typedef HPALETTE__* HPALETTE;

// Rectangle helpers. They never fail except for a null pointer (FALSE); sums wrap as 32-bit values do.
namespace wingdi_detail {
inline LONG Add(LONG a, LONG b) {
    return static_cast<LONG>(static_cast<DWORD>(a) + static_cast<DWORD>(b));
}
} // namespace wingdi_detail

inline BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect)
        return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}
inline BOOL SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}
inline BOOL CopyRect(LPRECT to, const RECT* from) {
    if (!to || !from)
        return FALSE;
    *to = *from;
    return TRUE;
}
// Empty when it has no area: right <= left or bottom <= top.
inline BOOL IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}
inline BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// The point lies inside: left <= x < right and top <= y < bottom.
inline BOOL PtInRect(const RECT* rect, POINT pt) {
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom;
}
inline BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left = wingdi_detail::Add(rect->left, dx);
    rect->right = wingdi_detail::Add(rect->right, dx);
    rect->top = wingdi_detail::Add(rect->top, dy);
    rect->bottom = wingdi_detail::Add(rect->bottom, dy);
    return TRUE;
}
inline BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect)
        return FALSE;
    rect->left = wingdi_detail::Add(rect->left, -dx);
    rect->right = wingdi_detail::Add(rect->right, dx);
    rect->top = wingdi_detail::Add(rect->top, -dy);
    rect->bottom = wingdi_detail::Add(rect->bottom, dy);
    return TRUE;
}
// The common part; an empty result is set to (0, 0, 0, 0) and gives FALSE.
inline BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(out);
        return FALSE;
    }
    *out = r;
    return TRUE;
}
// The smallest rectangle holding both; an empty input is ignored. Both empty: (0, 0, 0, 0) and FALSE.
inline BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b) {
    if (!out || !a || !b)
        return FALSE;
    const bool emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
    if (emptyA && emptyB) {
        SetRectEmpty(out);
        return FALSE;
    }
    if (emptyA) {
        *out = *b;
        return TRUE;
    }
    if (emptyB) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

// number x numerator / denominator, computed in 64 bits and rounded half away from zero; -1 when the
// denominator is 0 or the result does not fit in 32 bits.
inline int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(product < 0 ? -product : product);
    const std::uint64_t divisor =
        static_cast<std::uint64_t>(denominator < 0 ? -std::int64_t{denominator} : std::int64_t{denominator});
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > (negative ? std::uint64_t{2147483648u} : std::uint64_t{2147483647u}))
        return -1;
    return negative ? static_cast<int>(-static_cast<std::int64_t>(quotient)) : static_cast<int>(quotient);
}
