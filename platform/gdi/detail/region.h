#pragma once
// A set of pixels kept as horizontal bands of sorted spans: the data of HRGN
// objects, the clip of a DC and the mask of every primitive drawn. Pixel (x, y) belongs to the region when
// a band holds top <= y < bottom and a span holds x0 <= x < x1, so a rectangle region excludes its right and
// bottom edges like every GDI rectangle. Bands are sorted, disjoint, never empty, and two touching bands
// never hold the same spans (the form stays unique, so equal regions compare equal).
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/gdi/regions.h"

namespace wingdi {

// GDI coordinates are kept within 27 bits, as on Windows; anything beyond is refused or cut there.
inline constexpr LONG kCoordLimit = 1 << 27;
// Shapes that are rasterised row by row (polygons, ellipses) are cut to this many rows around 0 when no
// clip bounds them, so a region made from wild coordinates stays small.
inline constexpr LONG kRasterLimit = 1 << 15;

class Region {
public:
    enum class Op { And, Or, Xor, Diff };

    Region() = default;
    // The pixels left <= x < right, top <= y < bottom; empty when either side is not positive.
    static Region FromRect(int left, int top, int right, int bottom);
    static Region FromRect(const RECT& r) { return FromRect(r.left, r.top, r.right, r.bottom); }
    static Region Combine(const Region& a, const Region& b, Op op);

    bool Empty() const { return m_bands.empty(); }
    // (0, 0, 0, 0) when empty.
    RECT Box() const;
    // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
    int Complexity() const;
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    // False (unchanged) when the result would leave the coordinate range.
    bool Offset(int dx, int dy);
    bool operator==(const Region& other) const;

    // Calls f(top, bottom, x0, x1) for every rectangle, bands from the top, spans from the left.
    template <class F> void ForEachRect(F&& f) const {
        for (const Band& band : m_bands)
            for (std::uint32_t i = band.first; i + 1 < band.end; i += 2)
                f(band.top, band.bottom, m_xs[i], m_xs[i + 1]);
    }

private:
    friend class RegionBuilder;
    // Rows [top, bottom) holding the spans m_xs[first, end) (x0, x1 pairs). Every band's spans lie in one
    // array: a shape of a hundred rows is two blocks of memory, not a hundred.
    struct Band {
        int top;
        int bottom;
        std::uint32_t first;
        std::uint32_t end;
    };
    const int* SpansOf(const Band& band) const { return m_xs.data() + band.first; }
    // One rectangle that holds the whole of a non-empty region.
    bool IsRectAround(const Region& other) const;
    bool SameSpans(const Band& a, const Band& b) const;
    // Adds a band under the last one from the spans at m_xs[first, end) (the array's last ones), merging it
    // into the last when they touch and hold the same spans.
    void AppendBand(int top, int bottom, std::uint32_t first);

    std::vector<Band> m_bands;
    std::vector<int> m_xs;
};

// Collects spans in any order, for rows [top, bottom) and columns [left, right) only, and makes a region of
// their union.
class RegionBuilder {
public:
    RegionBuilder(int top, int bottom, int left = INT32_MIN, int right = INT32_MAX);
    int Top() const { return m_top; }
    int Bottom() const { return m_bottom; }
    void AddSpan(int y, int x0, int x1); // [x0, x1); ignored outside the rows or when empty
    Region Build();

private:
    struct Span {
        int y;
        int x0;
        int x1;
    };
    int m_top;
    int m_bottom;
    int m_left;
    int m_right;
    std::vector<Span> m_spans;
};

} // namespace wingdi
