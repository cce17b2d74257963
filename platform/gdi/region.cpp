/*
 * Holds a set of pixels as bands of rows, ordered from top to bottom, each with a sorted list of x
 * boundaries in one shared array, where pairs of boundaries are the left and right of a span.
 * Combining regions and building one from loose spans both write a band's boundaries first and
 * then call AppendBand, which drops empty bands and joins equal neighbours. That leaves one form
 * for each set of pixels, so equality and the rectangle tests can look at the stored data
 * directly.
 */
#include "platform/gdi/detail/region.h"

#include <algorithm>

namespace wingdi {

namespace {

// Each operation gives false when both inputs are false, so nothing appears outside the two
// sources.
bool Apply(Region::Op op, bool a, bool b) {
    switch (op) {
    case Region::Op::And:
        return a && b;
    case Region::Op::Or:
        return a || b;
    case Region::Op::Xor:
        return a != b;
    case Region::Op::Diff:
        return a && !b;
    }
    return false;
}

// The spans of op over two sorted span lists [a, aEnd) and [b, bEnd), appended to out.
void CombineSpans(const int* a, const int* aEnd, const int* b, const int* bEnd, Region::Op op,
                  std::vector<int>& out) {
    // Each boundary flips inside and outside for its list, and one is written only where the
    // result flips. For {0, 10} and {5, 15}, Or gives {0, 15} and Xor gives {0, 5, 10, 15}.
    bool inA = false, inB = false, inOut = false;
    while (a < aEnd || b < bEnd) {
        const int x = std::min(a < aEnd ? *a : INT32_MAX, b < bEnd ? *b : INT32_MAX);
        // Both lists move past x before the result is judged, so {0, 5} Or {5, 9} becomes {0, 9}
        // with no break at 5.
        if (a < aEnd && *a == x) {
            inA = !inA;
            ++a;
        }
        if (b < bEnd && *b == x) {
            inB = !inB;
            ++b;
        }
        const bool now = Apply(op, inA, inB);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
}

} // namespace

Region Region::FromRect(int left, int top, int right, int bottom) {
    Region r;
    // An empty or reversed rectangle leaves no bands, the one form an empty region has.
    if (left < right && top < bottom) {
        r.m_xs = {left, right};
        r.m_bands.push_back(Band{top, bottom, 0, 2});
    }
    return r;
}

bool Region::SameSpans(const Band& a, const Band& b) const {
    return a.end - a.first == b.end - b.first &&
           std::equal(SpansOf(a), SpansOf(a) + (a.end - a.first), SpansOf(b));
}

// Closes a band whose boundaries the caller has already put at the end of m_xs, from first on.
// Bands must come in order from top to bottom.
void Region::AppendBand(int top, int bottom, std::uint32_t first) {
    const auto end = static_cast<std::uint32_t>(m_xs.size());
    if (first == end || top >= bottom) {
        m_xs.resize(first);
        return;
    }
    const Band band{top, bottom, first, end};
    // Rows 3 to 4 followed by rows 4 to 5 with the same spans become one band from 3 to 5, and the
    // second copy of the boundaries is removed.
    if (!m_bands.empty() && m_bands.back().bottom == top && SameSpans(m_bands.back(), band)) {
        m_bands.back().bottom = bottom;
        m_xs.resize(first);
        return;
    }
    m_bands.push_back(band);
}

bool Region::operator==(const Region& other) const {
    if (m_bands.size() != other.m_bands.size())
        return false;
    for (std::size_t i = 0; i < m_bands.size(); ++i) {
        const Band& a = m_bands[i];
        const Band& b = other.m_bands[i];
        if (a.top != b.top || a.bottom != b.bottom || a.end - a.first != b.end - b.first ||
            !std::equal(SpansOf(a), SpansOf(a) + (a.end - a.first), other.SpansOf(b)))
            return false;
    }
    return true;
}

// True when this region is a single rectangle that holds the other's bounding box. An empty other
// gives false and takes the general way through Combine.
bool Region::IsRectAround(const Region& other) const {
    if (m_bands.size() != 1 || m_bands[0].end - m_bands[0].first != 2 || other.m_bands.empty())
        return false;
    const RECT box = other.Box();
    return box.left >= m_xs[m_bands[0].first] && box.right <= m_xs[m_bands[0].first + 1] &&
           box.top >= m_bands[0].top && box.bottom <= m_bands[0].bottom;
}

// Cuts the plane at each top and bottom of either region and combines the spans slice by slice.
// Rows 0 to 10 and 5 to 15 give the slices 0 to 5, 5 to 10 and 10 to 15.
Region Region::Combine(const Region& a, const Region& b, Op op) {
    // The pixels of a shape within a rectangle around it are the shape's: each line drawn inside a window
    // meets the window's rectangle, and its rows need no walk.
    if (op == Op::And && b.IsRectAround(a))
        return a;
    if (op == Op::And && a.IsRectAround(b))
        return b;
    std::vector<int> ys;
    ys.reserve(2 * (a.m_bands.size() + b.m_bands.size()));
    for (const Region* r : {&a, &b})
        for (const Band& band : r->m_bands) {
            ys.push_back(band.top);
            ys.push_back(band.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    Region out;
    out.m_xs.reserve(a.m_xs.size() + b.m_xs.size());
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        // The slices only go down, so each index moves forward and no band is searched for twice.
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y0)
            ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y0)
            ++ib;
        const int *sa = nullptr, *saEnd = nullptr, *sb = nullptr, *sbEnd = nullptr;
        // A band that has started by y0 and not ended covers the whole slice, since its bottom is
        // itself one of the cuts. Otherwise the pointers stay null, which reads as an empty list.
        if (ia < a.m_bands.size() && a.m_bands[ia].top <= y0) {
            sa = a.SpansOf(a.m_bands[ia]);
            saEnd = sa + (a.m_bands[ia].end - a.m_bands[ia].first);
        }
        if (ib < b.m_bands.size() && b.m_bands[ib].top <= y0) {
            sb = b.SpansOf(b.m_bands[ib]);
            sbEnd = sb + (b.m_bands[ib].end - b.m_bands[ib].first);
        }
        const auto first = static_cast<std::uint32_t>(out.m_xs.size());
        CombineSpans(sa, saEnd, sb, sbEnd, op, out.m_xs);
        out.AppendBand(y0, y1, first);
    }
    return out;
}

RECT Region::Box() const {
    if (m_bands.empty())
        return RECT{0, 0, 0, 0};
    // The order of the bands gives top and bottom at once; left and right need a look at each
    // band's outermost boundaries.
    RECT box{INT32_MAX, m_bands.front().top, INT32_MIN, m_bands.back().bottom};
    for (const Band& band : m_bands) {
        box.left = std::min(box.left, m_xs[band.first]);
        box.right = std::max(box.right, m_xs[band.end - 1]);
    }
    return box;
}

int Region::Complexity() const {
    if (m_bands.empty())
        return NULLREGION;
    return m_bands.size() == 1 && m_xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
    // Finds the first band ending below y; y may still fall in the gap above it, which the next
    // test catches.
    auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                 [](int value, const Band& b) { return value < b.bottom; });
    if (band == m_bands.end() || y < band->top)
        return false;
    const int* spans = SpansOf(*band);
    // Counts the boundaries at or left of x; an odd count is inside. With {2, 5, 8, 9}, x = 4
    // counts 1 and is in, x = 5 counts 2 and is out.
    const auto pos = std::upper_bound(spans, spans + (band->end - band->first), x) - spans;
    return (pos & 1) != 0;
}

bool Region::Intersects(const RECT& r) const {
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    for (const Band& band : m_bands) {
        if (band.bottom <= r.top)
            continue;
        // The later bands lie lower still, so none of them can meet the rectangle.
        if (band.top >= r.bottom)
            break;
        for (std::uint32_t i = band.first; i + 1 < band.end; i += 2)
            if (m_xs[i] < r.right && m_xs[i + 1] > r.left)
                return true;
    }
    return false;
}

bool Region::Offset(int dx, int dy) {
    if (m_bands.empty())
        return true;
    // The whole box is checked, in 64 bits, before anything moves, so a refused move leaves the
    // region unchanged.
    const RECT box = Box();
    auto inRange = [](std::int64_t v) { return v >= -kCoordLimit && v <= kCoordLimit; };
    if (!inRange(std::int64_t{box.left} + dx) || !inRange(std::int64_t{box.right} + dx) ||
        !inRange(std::int64_t{box.top} + dy) || !inRange(std::int64_t{box.bottom} + dy))
        return false;
    for (Band& band : m_bands) {
        band.top += dy;
        band.bottom += dy;
    }
    for (int& x : m_xs)
        x += dx;
    return true;
}

// A bottom above the top is raised to it, making a builder that takes no rows.
RegionBuilder::RegionBuilder(int top, int bottom, int left, int right)
    : m_top(top), m_bottom(std::max(top, bottom)), m_left(left), m_right(right) {}

void RegionBuilder::AddSpan(int y, int x0, int x1) {
    x0 = std::max(x0, m_left);
    x1 = std::min(x1, m_right);
    if (x0 >= x1 || y < m_top || y >= m_bottom)
        return;
    m_spans.push_back(Span{y, x0, x1});
}

Region RegionBuilder::Build() {
    const auto before = [](const Span& a, const Span& b) {
        return a.y != b.y ? a.y < b.y : a.x0 != b.x0 ? a.x0 < b.x0 : a.x1 < b.x1;
    };
    // A line adds its rows in order, from the top or from the bottom: those need no sort.
    if (!std::is_sorted(m_spans.begin(), m_spans.end(), before)) {
        // Spans added from the bottom up come out sorted after one reversal, which is cheaper than
        // a sort.
        std::reverse(m_spans.begin(), m_spans.end());
        if (!std::is_sorted(m_spans.begin(), m_spans.end(), before))
            std::sort(m_spans.begin(), m_spans.end(), before);
    }
    Region out;
    out.m_xs.reserve(2 * m_spans.size());
    for (std::size_t i = 0; i < m_spans.size();) {
        const int y = m_spans[i].y;
        const auto first = static_cast<std::uint32_t>(out.m_xs.size());
        for (; i < m_spans.size() && m_spans[i].y == y; ++i) {
            const Span& s = m_spans[i];
            // The size check keeps a row's first span from being joined to the last boundary of
            // the row before.
            if (out.m_xs.size() > first && s.x0 <= out.m_xs.back())
                out.m_xs.back() = std::max(out.m_xs.back(), s.x1); // overlapping or touching: one span
            else {
                out.m_xs.push_back(s.x0);
                out.m_xs.push_back(s.x1);
            }
        }
        // Each row goes in as a band of height one; AppendBand grows runs of equal rows into
        // taller bands.
        out.AppendBand(y, y + 1, first);
    }
    // The builder is left empty, so another Build without new spans gives an empty region.
    m_spans = {};
    return out;
}

} // namespace wingdi
