#include "cardiac/QcaFrameSampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// The sixteen samples from `p` (four rows `columns` apart) weighed at fractions (fx, fy), two rows to a pair
// of vector lanes and the weights along x and y computed side by side: every lane takes the scalar
// reading's operations in the scalar reading's order, so the value is the same to the last bit.
inline double Interior(const int16_t* p, std::ptrdiff_t columns, double fx, double fy) {
    const __m128d f = _mm_set_pd(fy, fx), f2 = _mm_mul_pd(f, f), f3 = _mm_mul_pd(f2, f);
    const __m128d half = _mm_set1_pd(0.5);
    // Each a weight along x (low lane) and along y (high lane).
    const __m128d w0 = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(-0.5), f3), f2), _mm_mul_pd(half, f));
    const __m128d w1 = _mm_add_pd(
        _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(1.5), f3), _mm_mul_pd(_mm_set1_pd(2.5), f2)), _mm_set1_pd(1));
    const __m128d w2 = _mm_add_pd(
        _mm_add_pd(_mm_mul_pd(_mm_set1_pd(-1.5), f3), _mm_mul_pd(_mm_set1_pd(2), f2)), _mm_mul_pd(half, f));
    const __m128d w3 = _mm_sub_pd(_mm_mul_pd(half, f3), _mm_mul_pd(half, f2));
    const __m128d x0 = _mm_unpacklo_pd(w0, w0), x1 = _mm_unpacklo_pd(w1, w1), x2 = _mm_unpacklo_pd(w2, w2),
                  x3 = _mm_unpacklo_pd(w3, w3);
    // Rows a and a + 1 side by side: their four samples each, then each row's weighed sum in order.
    auto rows = [&](const int16_t* a) {
        const __m128i both =
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + columns)));
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(both, both), 16);  // taps 0 and 1
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(both, both), 16); // taps 2 and 3
        const __m128d t0 = _mm_cvtepi32_pd(low), t1 = _mm_cvtepi32_pd(_mm_srli_si128(low, 8));
        const __m128d t2 = _mm_cvtepi32_pd(high), t3 = _mm_cvtepi32_pd(_mm_srli_si128(high, 8));
        return _mm_add_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(x0, t0), _mm_mul_pd(x1, t1)), _mm_mul_pd(x2, t2)),
                          _mm_mul_pd(x3, t3));
    };
    const __m128d first = _mm_mul_pd(_mm_unpackhi_pd(w0, w1), rows(p));
    const __m128d second = _mm_mul_pd(_mm_unpackhi_pd(w2, w3), rows(p + 2 * columns));
    double value = 0;
    value += _mm_cvtsd_f64(first);
    value += _mm_cvtsd_f64(_mm_unpackhi_pd(first, first));
    value += _mm_cvtsd_f64(second);
    value += _mm_cvtsd_f64(_mm_unpackhi_pd(second, second));
    return value;
}
#else
inline double Interior(const int16_t* p, std::ptrdiff_t columns, double fx, double fy) {
    double wx[4], wy[4];
    QcaCubicWeights(fx, wx);
    QcaCubicWeights(fy, wy);
    double value = 0;
    for (int j = 0; j < 4; ++j, p += columns)
        value += wy[j] * (wx[0] * p[0] + wx[1] * p[1] + wx[2] * p[2] + wx[3] * p[3]);
    return value;
}
#endif

// Every profile sample of the analysis is a mean of such readings: inline in the profile's loop.
inline bool SampleAt(const QcaFrameView& frame, double x, double y, double& value) {
    const int columns = frame.columns, rows = frame.rows;
    if (!(std::isfinite(x) && std::isfinite(y)) || columns < 1 || rows < 1 || !frame.samples)
        return false;
    x = std::clamp(x, 0.0, columns - 1.0);
    y = std::clamp(y, 0.0, rows - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    if (x0 >= 1 && y0 >= 1 && x0 + 2 < columns && y0 + 2 < rows) { // all 16 samples inside
        value = Interior(frame.samples + static_cast<std::size_t>(y0 - 1) * columns + (x0 - 1), columns,
                         x - x0, y - y0);
        return true;
    }
    auto at = [&](int column, int row) {
        return static_cast<double>(
            frame.samples[static_cast<std::size_t>(std::clamp(row, 0, rows - 1)) * columns +
                          static_cast<std::size_t>(std::clamp(column, 0, columns - 1))]);
    };
    double wx[4], wy[4];
    QcaCubicWeights(x - x0, wx);
    QcaCubicWeights(y - y0, wy);
    value = 0;
    for (int j = 0; j < 4; ++j) {
        const int row = y0 - 1 + j;
        value += wy[j] * (wx[0] * at(x0 - 1, row) + wx[1] * at(x0, row) + wx[2] * at(x0 + 1, row) +
                          wx[3] * at(x0 + 2, row));
    }
    return true;
}

} // namespace

bool QcaSampleAt(const QcaFrameView& frame, double x, double y, double& value) {
    return SampleAt(frame, x, y, value);
}

bool QcaSampleProfile(const QcaFrameView& frame, double mx, double my, double ex, double ey, int half,
                      double step, int lines, double lineSpacing, std::vector<double>& values) {
    values.assign(static_cast<std::size_t>(2 * half + 1), 0);
    // Pixel offsets of one column pixel along the profile and across it.
    const double px = ex, py = ey / frame.rowScale, qx = -ey, qy = ex / frame.rowScale;
    for (int i = -half; i <= half; ++i) {
        const double t = i * step;
        double sum = 0;
        for (int k = -lines; k <= lines; ++k) {
            const double o = k * lineSpacing;
            double v;
            if (!SampleAt(frame, mx + t * px + o * qx, my + t * py + o * qy, v))
                return false;
            sum += v;
        }
        values[static_cast<std::size_t>(i + half)] = sum / (2 * lines + 1);
    }
    return true;
}
