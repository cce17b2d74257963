#include "platform/gdi/detail/region.h"

#include <algorithm>

namespace wingdi {

namespace {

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

// The spans of op over two sorted span lists.
std::vector<int> CombineSpans(const std::vector<int>& a, const std::vector<int>& b, Region::Op op) {
    std::vector<int> out;
    std::size_t i = 0, j = 0;
    bool inA = false, inB = false, inOut = false;
    while (i < a.size() || j < b.size()) {
        const int x = std::min(i < a.size() ? a[i] : INT32_MAX, j < b.size() ? b[j] : INT32_MAX);
        if (i < a.size() && a[i] == x) {
            inA = !inA;
            ++i;
        }
        if (j < b.size() && b[j] == x) {
            inB = !inB;
            ++j;
        }
        const bool now = Apply(op, inA, inB);
        if (now != inOut) {
            out.push_back(x);
            inOut = now;
        }
    }
    return out;
}

const std::vector<int> kNoSpans;

} // namespace

Region Region::FromRect(int left, int top, int right, int bottom) {
    Region r;
    if (left < right && top < bottom)
        r.m_bands.push_back(Band{top, bottom, {left, right}});
    return r;
}

void Region::AppendBand(int top, int bottom, std::vector<int>&& xs) {
    if (xs.empty() || top >= bottom)
        return;
    if (!m_bands.empty() && m_bands.back().bottom == top && m_bands.back().xs == xs) {
        m_bands.back().bottom = bottom;
        return;
    }
    m_bands.push_back(Band{top, bottom, std::move(xs)});
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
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
    std::size_t ia = 0, ib = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        while (ia < a.m_bands.size() && a.m_bands[ia].bottom <= y0)
            ++ia;
        while (ib < b.m_bands.size() && b.m_bands[ib].bottom <= y0)
            ++ib;
        const std::vector<int>& sa =
            ia < a.m_bands.size() && a.m_bands[ia].top <= y0 ? a.m_bands[ia].xs : kNoSpans;
        const std::vector<int>& sb =
            ib < b.m_bands.size() && b.m_bands[ib].top <= y0 ? b.m_bands[ib].xs : kNoSpans;
        out.AppendBand(y0, y1, CombineSpans(sa, sb, op));
    }
    return out;
}

RECT Region::Box() const {
    if (m_bands.empty())
        return RECT{0, 0, 0, 0};
    RECT box{INT32_MAX, m_bands.front().top, INT32_MIN, m_bands.back().bottom};
    for (const Band& band : m_bands) {
        box.left = std::min(box.left, band.xs.front());
        box.right = std::max(box.right, band.xs.back());
    }
    return box;
}

int Region::Complexity() const {
    if (m_bands.empty())
        return NULLREGION;
    return m_bands.size() == 1 && m_bands.front().xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
    auto band = std::upper_bound(m_bands.begin(), m_bands.end(), y,
                                 [](int value, const Band& b) { return value < b.bottom; });
    if (band == m_bands.end() || y < band->top)
        return false;
    const auto pos = std::upper_bound(band->xs.begin(), band->xs.end(), x) - band->xs.begin();
    return (pos & 1) != 0;
}

bool Region::Intersects(const RECT& r) const {
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    for (const Band& band : m_bands) {
        if (band.bottom <= r.top)
            continue;
        if (band.top >= r.bottom)
            break;
        for (std::size_t i = 0; i + 1 < band.xs.size(); i += 2)
            if (band.xs[i] < r.right && band.xs[i + 1] > r.left)
                return true;
    }
    return false;
}

bool Region::Offset(int dx, int dy) {
    if (m_bands.empty())
        return true;
    const RECT box = Box();
    auto inRange = [](std::int64_t v) { return v >= -kCoordLimit && v <= kCoordLimit; };
    if (!inRange(std::int64_t{box.left} + dx) || !inRange(std::int64_t{box.right} + dx) ||
        !inRange(std::int64_t{box.top} + dy) || !inRange(std::int64_t{box.bottom} + dy))
        return false;
    for (Band& band : m_bands) {
        band.top += dy;
        band.bottom += dy;
        for (int& x : band.xs)
            x += dx;
    }
    return true;
}

RegionBuilder::RegionBuilder(int top, int bottom, int left, int right)
    : m_top(top), m_left(left), m_right(right) {
    if (bottom > top)
        m_rows.resize(static_cast<std::size_t>(bottom - top));
}

void RegionBuilder::AddSpan(int y, int x0, int x1) {
    x0 = std::max(x0, m_left);
    x1 = std::min(x1, m_right);
    if (x0 >= x1 || y < m_top || y >= Bottom())
        return;
    m_rows[static_cast<std::size_t>(y - m_top)].emplace_back(x0, x1);
}

Region RegionBuilder::Build() {
    Region out;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto& spans = m_rows[i];
        if (spans.empty())
            continue;
        std::sort(spans.begin(), spans.end());
        std::vector<int> xs;
        for (const auto& [x0, x1] : spans) {
            if (!xs.empty() && x0 <= xs.back())
                xs.back() = std::max(xs.back(), x1); // overlapping or touching: one span
            else {
                xs.push_back(x0);
                xs.push_back(x1);
            }
        }
        const int y = m_top + static_cast<int>(i);
        out.AppendBand(y, y + 1, std::move(xs));
        spans = {};
    }
    return out;
}

} // namespace wingdi
