#include "measure/CCubicSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "measure/GeometryMath.h"

namespace {

constexpr int kSweeps = 10;
// Steps of one segment: a chord longer than the largest image side (65535 pixels) can only come from a bad
// file, and gets wider steps rather than millions of points.
constexpr int kMaxSteps = 65535 / 4;

// Solves the tridiagonal system (a, b, c) for rhs by the Jacobi sweeps; the result replaces rhs.
void Jacobi(const std::vector<float>& a, const std::vector<float>& b, const std::vector<float>& c,
            std::vector<float>& rhs) {
    const std::size_t n = rhs.size();
    std::vector<float> u(n), next(n);
    for (std::size_t i = 0; i < n; ++i)
        u[i] = rhs[i] / b[i];
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        next[0] = (rhs[0] - c[0] * u[1]) / b[0];
        for (std::size_t j = 1; j + 1 < n; ++j)
            next[j] = (rhs[j] - a[j] * u[j - 1] - c[j] * u[j + 1]) / b[j];
        next[n - 1] = (rhs[n - 1] - a[n - 1] * u[n - 2]) / b[n - 1];
        u.swap(next);
    }
    rhs = u;
}

} // namespace

CCubicSpline::CCubicSpline(const POINT* points, int count) {
    if (!points || count <= 0)
        return;
    m_x.reserve(static_cast<std::size_t>(count));
    m_y.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
            continue;
        m_x.push_back(static_cast<float>(points[i].x));
        m_y.push_back(static_cast<float>(points[i].y));
    }
    m_n = static_cast<int>(m_x.size());
}

void CCubicSpline::Compute() {
    m_segments.clear();
    if (m_n < 2)
        return;
    const auto n = static_cast<std::size_t>(m_n);
    m_dx.assign(n - 1, 0);
    m_dy.assign(n - 1, 0);
    m_s.assign(n - 1, 0);
    m_a.assign(n, 0);
    m_b.assign(n, 0);
    m_c.assign(n, 0);
    m_tx.assign(n, 0);
    m_ty.assign(n, 0);
    m_ex.assign(n - 1, 0);
    m_ey.assign(n - 1, 0);

    std::vector<float> length(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        m_dx[i] = m_x[i + 1] - m_x[i];
        m_dy[i] = m_y[i + 1] - m_y[i];
        length[i] = std::sqrt(m_dx[i] * m_dx[i] + m_dy[i] * m_dy[i]);
    }
    // Consecutive points differ, so every length is positive.
    for (std::size_t i = 0; i + 2 < n; ++i)
        m_s[i] = length[i] / length[i + 1];
    m_s[n - 2] = 1;

    m_b[0] = 2;
    m_c[0] = m_s[0];
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const float s = m_s[j - 1];
        m_a[j] = 1;
        m_b[j] = 2 * s * (s + 1);
        m_c[j] = s * s * m_s[j];
    }
    m_a[n - 1] = 1;
    m_b[n - 1] = 2 * m_s[n - 2];

    m_tx[0] = 3 * m_dx[0];
    m_ty[0] = 3 * m_dy[0];
    for (std::size_t j = 1; j + 1 < n; ++j) {
        const float s2 = m_s[j - 1] * m_s[j - 1];
        m_tx[j] = 3 * (s2 * m_dx[j] + m_dx[j - 1]);
        m_ty[j] = 3 * (s2 * m_dy[j] + m_dy[j - 1]);
    }
    m_tx[n - 1] = 3 * m_dx[n - 2];
    m_ty[n - 1] = 3 * m_dy[n - 2];

    Jacobi(m_a, m_b, m_c, m_tx);
    Jacobi(m_a, m_b, m_c, m_ty);
    for (std::size_t j = 0; j + 1 < n; ++j) {
        m_ex[j] = m_s[j] * m_tx[j + 1];
        m_ey[j] = m_s[j] * m_ty[j + 1];
    }

    m_segments.resize(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        CSplineSegment& g = m_segments[i];
        g.dx = m_dx[i];
        g.dy = m_dy[i];
        g.tx = m_tx[i];
        g.ty = m_ty[i];
        g.ex = m_ex[i];
        g.ey = m_ey[i];
        // Clamped before it becomes an int: a chord across the whole int range is longer than an int holds.
        const double larger = std::max(std::fabs(g.dx), std::fabs(g.dy));
        g.k = static_cast<int>(std::clamp(std::trunc(larger) / 4, 1.0, double{kMaxSteps}));
    }
    if (!PointsFit())
        StraightTangents();
}

// Every point of a segment lies within |chord| + 4/27 (|start tangent| + |end tangent|) of its start, the
// largest the two tangent weights reach on [0, 1]; the bound must be finite and inside the int range.
bool CCubicSpline::PointsFit() const {
    constexpr double kLimit = std::numeric_limits<int>::max() - 1.0;
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        const CSplineSegment& g = m_segments[i];
        const double reachX =
            std::fabs(double{g.dx}) + 4.0 / 27 * (std::fabs(double{g.tx}) + std::fabs(double{g.ex}));
        const double reachY =
            std::fabs(double{g.dy}) + 4.0 / 27 * (std::fabs(double{g.ty}) + std::fabs(double{g.ey}));
        if (!std::isfinite(reachX) || !std::isfinite(reachY) || std::fabs(double{m_x[i]}) + reachX > kLimit ||
            std::fabs(double{m_y[i]}) + reachY > kLimit)
            return false;
    }
    return true;
}

// Tangents equal to the chord make each segment its straight chord.
void CCubicSpline::StraightTangents() {
    for (CSplineSegment& g : m_segments) {
        g.tx = g.ex = g.dx;
        g.ty = g.ey = g.dy;
    }
}

int CCubicSpline::GetPointCount() const {
    if (m_segments.empty())
        return m_n;
    int64_t count = 0;
    for (const CSplineSegment& g : m_segments)
        count += g.k + 1;
    return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

void CCubicSpline::GetPoints(POINT* out, int& count) const {
    if (!out)
        return;
    // Never more than GetPointCount promised, even where that count was capped.
    int room = GetPointCount();
    auto put = [&](POINT p) {
        if (room-- > 0)
            out[count++] = p;
    };
    if (m_segments.empty()) {
        for (int i = 0; i < m_n; ++i)
            put(POINT{TruncInt(m_x[static_cast<std::size_t>(i)]),
                      TruncInt(m_y[static_cast<std::size_t>(i)])});
        return;
    }
    for (std::size_t i = 0; i < m_segments.size() && room > 0; ++i) {
        const CSplineSegment& g = m_segments[i];
        const float x0 = m_x[i], y0 = m_y[i];
        put(POINT{TruncInt(x0), TruncInt(y0)});
        for (int j = 1; j <= g.k; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(g.k);
            const float h1 = t * t * (3 - 2 * t);
            const float h2 = t * (t - 1) * (t - 1);
            const float h3 = t * t * (t - 1);
            const float x = x0 + g.dx * h1 + g.tx * h2 + g.ex * h3;
            const float y = y0 + g.dy * h1 + g.ty * h2 + g.ey * h3;
            put(POINT{TruncInt(x), TruncInt(y)});
        }
    }
}
