#include "cardiac/QcaFrameSampling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/vector_state.h"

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

#if defined(__x86_64__)
GALDRIC_BEGIN_AVX2
// Four readings at once, one to a vector lane, each taking SampleAt's operations for a position whose 4 x 4
// samples lie inside the frame in their order, without fused multiply-adds: every lane's value is
// SampleAt's to the last bit.

// QcaCubicWeights, in lanes.
inline void CubicWeightLanes(__m256d f, __m256d w[4]) {
    const __m256d f2 = _mm256_mul_pd(f, f), f3 = _mm256_mul_pd(f2, f), half = _mm256_set1_pd(0.5);
    w[0] = _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(-0.5), f3), f2), _mm256_mul_pd(half, f));
    w[1] = _mm256_add_pd(
        _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(1.5), f3), _mm256_mul_pd(_mm256_set1_pd(2.5), f2)),
        _mm256_set1_pd(1));
    w[2] = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(-1.5), f3), _mm256_mul_pd(_mm256_set1_pd(2), f2)),
        _mm256_mul_pd(half, f));
    w[3] = _mm256_sub_pd(_mm256_mul_pd(half, f3), _mm256_mul_pd(half, f2));
}

// The frame at four positions (x, y); false, with nothing read, where one is not finite or its samples do
// not all lie inside the frame (SampleAt reads those).
inline bool InteriorLanes(const QcaFrameView& frame, __m256d x, __m256d y, __m256d& value) {
    const __m256d infinite = _mm256_set1_pd(HUGE_VAL);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d finite = _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(x, magnitude), infinite, _CMP_LT_OQ),
                                         _mm256_cmp_pd(_mm256_and_pd(y, magnitude), infinite, _CMP_LT_OQ));
    if (_mm256_movemask_pd(finite) != 0xF)
        return false;
    // std::clamp(v, lo, hi): v < lo ? lo : (hi < v ? hi : v).
    x = _mm256_min_pd(_mm256_set1_pd(frame.columns - 1.0), _mm256_max_pd(_mm256_setzero_pd(), x));
    y = _mm256_min_pd(_mm256_set1_pd(frame.rows - 1.0), _mm256_max_pd(_mm256_setzero_pd(), y));
    const __m128i x0 = _mm256_cvttpd_epi32(x), y0 = _mm256_cvttpd_epi32(y);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i inside = _mm_and_si128(
        _mm_and_si128(_mm_cmpgt_epi32(x0, _mm_setzero_si128()), _mm_cmpgt_epi32(y0, _mm_setzero_si128())),
        _mm_and_si128(_mm_cmplt_epi32(_mm_add_epi32(x0, _mm_set1_epi32(2)), _mm_set1_epi32(frame.columns)),
                      _mm_cmplt_epi32(_mm_add_epi32(y0, _mm_set1_epi32(2)), _mm_set1_epi32(frame.rows))));
    if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 0xF)
        return false;
    __m256d wx[4], wy[4];
    CubicWeightLanes(_mm256_sub_pd(x, _mm256_cvtepi32_pd(x0)), wx);
    CubicWeightLanes(_mm256_sub_pd(y, _mm256_cvtepi32_pd(y0)), wy);
    // Each lane's four samples of a row, one 64-bit read; the taps then ordered tap by tap across the lanes.
    const __m256i order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9,
                                           2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i spread = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Each lane's rows read one by one: gathers cost more on the processors at hand.
    alignas(16) int column[4], row0[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(column), _mm_sub_epi32(x0, one));
    _mm_store_si128(reinterpret_cast<__m128i*>(row0), _mm_sub_epi32(y0, one));
    const std::ptrdiff_t stride = frame.columns;
    const int16_t* p[4];
    for (int lane = 0; lane < 4; ++lane)
        p[lane] = frame.samples + row0[lane] * stride + column[lane];
    __m256d sum = _mm256_setzero_pd();
    for (int row = 0; row < 4; ++row) {
        auto four = [&](int lane) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[lane] + row * stride));
        };
        const __m256i lanes =
            _mm256_set_m128i(_mm_unpacklo_epi64(four(2), four(3)), _mm_unpacklo_epi64(four(0), four(1)));
        const __m256i taps = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(lanes, order), spread);
        const __m256i low = _mm256_cvtepi16_epi32(_mm256_castsi256_si128(taps));
        const __m256i high = _mm256_cvtepi16_epi32(_mm256_extracti128_si256(taps, 1));
        const __m256d t0 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(low));
        const __m256d t1 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(low, 1));
        const __m256d t2 = _mm256_cvtepi32_pd(_mm256_castsi256_si128(high));
        const __m256d t3 = _mm256_cvtepi32_pd(_mm256_extracti128_si256(high, 1));
        const __m256d across =
            _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(wx[0], t0), _mm256_mul_pd(wx[1], t1)),
                                        _mm256_mul_pd(wx[2], t2)),
                          _mm256_mul_pd(wx[3], t3));
        sum = _mm256_add_pd(sum, _mm256_mul_pd(wy[row], across));
    }
    value = sum;
    return true;
}

// Samples `i` to `i` + 3 of QcaSampleProfile's profile, their lines summed in order lane by lane; false,
// with nothing written, where a reading is not all inside the frame.
inline bool ProfileLanes(const QcaFrameView& frame, double mx, double my, double px, double py, double qx,
                         double qy, int i, int half, double step, int lines, double lineSpacing,
                         double* out) {
    const __m256d t =
        _mm256_mul_pd(_mm256_add_pd(_mm256_set1_pd(static_cast<double>(i)), _mm256_setr_pd(0, 1, 2, 3)),
                      _mm256_set1_pd(step));
    const __m256d bx = _mm256_add_pd(_mm256_set1_pd(mx), _mm256_mul_pd(t, _mm256_set1_pd(px)));
    const __m256d by = _mm256_add_pd(_mm256_set1_pd(my), _mm256_mul_pd(t, _mm256_set1_pd(py)));
    __m256d sum = _mm256_setzero_pd();
    for (int k = -lines; k <= lines; ++k) {
        const double o = k * lineSpacing;
        __m256d v;
        if (!InteriorLanes(frame, _mm256_add_pd(bx, _mm256_set1_pd(o * qx)),
                           _mm256_add_pd(by, _mm256_set1_pd(o * qy)), v))
            return false;
        sum = _mm256_add_pd(sum, v);
    }
    _mm256_storeu_pd(out + i + half, _mm256_div_pd(sum, _mm256_set1_pd(2 * lines + 1)));
    return true;
}
GALDRIC_END_AVX2
#endif

} // namespace

bool QcaSampleAt(const QcaFrameView& frame, double x, double y, double& value) {
    return SampleAt(frame, x, y, value);
}

bool QcaSampleProfile(const QcaFrameView& frame, double mx, double my, double ex, double ey, int half,
                      double step, int lines, double lineSpacing, std::vector<double>& values) {
    values.assign(static_cast<std::size_t>(2 * half + 1), 0);
    // Pixel offsets of one column pixel along the profile and across it.
    const double px = ex, py = ey / frame.rowScale, qx = -ey, qy = ex / frame.rowScale;
    auto sample = [&](int i) {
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
        return true;
    };
    int i = -half;
#if defined(__x86_64__)
    // Four samples at once where their readings lie inside the frame, the others one by one.
    if (frame.samples && wingdi::UseAvx2Kernels())
        for (; i + 3 <= half; i += 4)
            if (!ProfileLanes(frame, mx, my, px, py, qx, qy, i, half, step, lines, lineSpacing,
                              values.data()))
                for (int j = i; j < i + 4; ++j)
                    if (!sample(j))
                        return false;
#endif
    for (; i <= half; ++i)
        if (!sample(i))
            return false;
    return true;
}
