#include "cardiac/QcaEdgeEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <utility>

#include "dicomlib/DcmData.h"
#include "pixels/PixelState.h"
#include "pixels/StoredImageOrientation.h"
#include "platform/gdi/detail/bands.h"
#include "platform/gdi/vector_state.h"
#include "platform/heap_pages.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>

namespace {

constexpr double kPi = 3.1415926535;
constexpr float kPiSingle = 3.1415927f;
constexpr double kGradientEpsilon = 2.2e-8;
constexpr double kRankFloor = 1e-10;
constexpr double kAngleOffset = 180.49;
constexpr float kSuppressA = 0.5f, kSuppressB = 0.5f;
constexpr float kStrongA = 0.96f, kStrongB = 0.93f;
constexpr float kWeakA = 0.91f, kWeakB = 0.99f;

// The maps of one detection, carved from one fresh mapping that starts on a large page and is marked for
// them: its megabytes fault in 2 MB at a time instead of 4 KB at a time, and a small page's first touch
// costs several times the pass that touches it (on virtual machines above all). Fresh, every map reads as
// zeros. A system without large pages gives small ones.
class MapBlock {
public:
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;
    static constexpr std::size_t kAlignment = 64; // each map starts on its own cache line

    // Room for maps of `bytes` in all, each rounded up to the alignment; Held() is false without the memory.
    explicit MapBlock(std::size_t bytes) {
        m_length = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        m_base = static_cast<std::byte*>(platform::MapOnLargePages(m_length));
    }
    ~MapBlock() {
        if (m_base)
            munmap(m_base, m_length);
    }
    MapBlock(const MapBlock&) = delete;
    MapBlock& operator=(const MapBlock&) = delete;

    bool Held() const { return m_base != nullptr; }
    // The bytes `Take` asks of the block for a map of n values of T.
    template <typename T> static std::size_t Room(std::size_t n) {
        return (n * sizeof(T) + kAlignment - 1) / kAlignment * kAlignment;
    }
    // The next n values of T, zero; the maps taken must fit the bytes the block was made for.
    template <typename T> T* Take(std::size_t n) {
        T* map = reinterpret_cast<T*>(m_base + m_used);
        m_used += Room<T>(n);
        return map;
    }

private:
    std::byte* m_base = nullptr;
    std::size_t m_length = 0;
    std::size_t m_used = 0;
};

// Rows [0, count) in pieces of `rows`, each taken by whichever band thread is free first: on processors
// shared with other work a thread may wait its turn, and equal bands would keep the others waiting for it.
void ForEachRowPiece(int count, int rows, const std::function<void(int, int)>& work) {
    if (count <= 0)
        return;
    wingdi::ForEachPiece((count + rows - 1) / rows,
                         [&](int piece) { work(piece * rows, std::min(count, (piece + 1) * rows)); });
}

// Area of the unit square centred on (x, y) where -s X + c Y > 0: the square clipped by the half plane,
// then the shoelace formula. Corners within the epsilon of the line count as on it.
double PositiveArea(double x, double y, double s, double c) {
    const double cx[4] = {x - 0.5, x + 0.5, x + 0.5, x - 0.5};
    const double cy[4] = {y - 0.5, y - 0.5, y + 0.5, y + 0.5};
    double d[4];
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
        d[i] = -s * cx[i] + c * cy[i];
        if (std::fabs(d[i]) <= kGradientEpsilon)
            d[i] = 0;
        positive += d[i] > 0;
        negative += d[i] < 0;
    }
    if (negative == 0)
        return positive > 0 ? 1.0 : 0.0;
    if (positive == 0)
        return 0.0;
    double px[8], py[8];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (d[i] >= 0) {
            px[n] = cx[i];
            py[n++] = cy[i];
        }
        if ((d[i] > 0 && d[j] < 0) || (d[i] < 0 && d[j] > 0)) {
            const double t = d[i] / (d[i] - d[j]);
            px[n] = cx[i] + t * (cx[j] - cx[i]);
            py[n++] = cy[i] + t * (cy[j] - cy[i]);
        }
    }
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += px[i] * py[j] - px[j] * py[i];
    }
    return std::fabs(area) / 2;
}

// out[i] = Σk from[k·step + i] K[k], k over the kernel's taps in order, for i in [0, count): each output
// one running sum taken term by term, as the definition reads. Neighbouring outputs are independent and go
// two to a vector lane, eight at a time, or four to a lane of the wider ones, sixteen at a time.
#if defined(__x86_64__)
GALDRIC_BEGIN_AVX2
// CorrelateSpan's outputs sixteen at a time, four to a vector of the wider lanes; the next output to take.
int CorrelateSpanInLanes(const float* from, std::ptrdiff_t step, const double* kernel, int count,
                         float* out) {
    constexpr int taps = QcaEdgeEngine::kTemplateSize;
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Four sums named apart, so that they stay in registers.
        __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd(), s2 = _mm256_setzero_pd(),
                s3 = _mm256_setzero_pd();
        const float* at = from + i;
        for (int k = 0; k < taps; ++k, at += step) {
            const __m256d weight = _mm256_set1_pd(kernel[k]);
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(at)), weight));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(at + 4)), weight));
            s2 = _mm256_add_pd(s2, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(at + 8)), weight));
            s3 = _mm256_add_pd(s3, _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(at + 12)), weight));
        }
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(s0));
        _mm_storeu_ps(out + i + 4, _mm256_cvtpd_ps(s1));
        _mm_storeu_ps(out + i + 8, _mm256_cvtpd_ps(s2));
        _mm_storeu_ps(out + i + 12, _mm256_cvtpd_ps(s3));
    }
    return i;
}
GALDRIC_END_AVX2
#endif

void CorrelateSpan(const float* from, std::ptrdiff_t step, const double* kernel, int count, float* out) {
    constexpr int taps = QcaEdgeEngine::kTemplateSize;
    int i = 0;
#if defined(__x86_64__)
    if (wingdi::UseAvx2Kernels())
        i = CorrelateSpanInLanes(from, step, kernel, count, out);
#endif
#if defined(__SSE2__)
    for (; i + 8 <= count; i += 8) {
        __m128d sum[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
        const float* at = from + i;
        for (int k = 0; k < taps; ++k, at += step) {
            const __m128d weight = _mm_set1_pd(kernel[k]);
            const __m128 low = _mm_loadu_ps(at), high = _mm_loadu_ps(at + 4);
            sum[0] = _mm_add_pd(sum[0], _mm_mul_pd(_mm_cvtps_pd(low), weight));
            sum[1] = _mm_add_pd(sum[1], _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(low, low)), weight));
            sum[2] = _mm_add_pd(sum[2], _mm_mul_pd(_mm_cvtps_pd(high), weight));
            sum[3] = _mm_add_pd(sum[3], _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(high, high)), weight));
        }
        _mm_storeu_ps(out + i, _mm_movelh_ps(_mm_cvtpd_ps(sum[0]), _mm_cvtpd_ps(sum[1])));
        _mm_storeu_ps(out + i + 4, _mm_movelh_ps(_mm_cvtpd_ps(sum[2]), _mm_cvtpd_ps(sum[3])));
    }
#endif
    for (; i < count; ++i) {
        double sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += static_cast<double>(from[k * step + i]) * kernel[k];
        out[i] = static_cast<float>(sum);
    }
}

// One smoothing pass along one axis and one derivative pass along the other; the bands the kernels cannot
// cover stay as they come, which is 0.
void Gradient(const float* region, int width, int height, const double* smooth, const double* derive,
              bool horizontal, float* smoothed, float* out) {
    if (horizontal) { // smooth columns, differentiate rows
        QcaEdgeEngine::Correlate(region, width, height, smooth, false, smoothed);
        QcaEdgeEngine::Correlate(smoothed, width, height, derive, true, out);
    } else {
        QcaEdgeEngine::Correlate(region, width, height, smooth, true, smoothed);
        QcaEdgeEngine::Correlate(smoothed, width, height, derive, false, out);
    }
}

// The ranking's maps: two orders of n pixels and the counts of one pass.
struct RankMaps {
    static constexpr std::size_t kCounts = std::size_t{1} << 16;
    uint32_t* first;
    uint32_t* order;
    uint32_t* start;

    static std::size_t Room(std::size_t n) {
        return 2 * MapBlock::Room<uint32_t>(n) + MapBlock::Room<uint32_t>(kCounts);
    }
    static RankMaps Take(MapBlock& block, std::size_t n) {
        uint32_t* const first = block.Take<uint32_t>(n);
        uint32_t* const order = block.Take<uint32_t>(n);
        return {first, order, block.Take<uint32_t>(kCounts)};
    }
};

// Ranks of the magnitudes in ascending order, divided by the last rank given, into `rank` (zero when it
// comes); equal magnitudes keep the order of their pixels.
void Rank(const float* magnitude, std::size_t n, const RankMaps& maps, float* rank) {
    // A magnitude is never negative, so its bits order as the value does. Two stable counting passes over
    // the bits, sixteen at a time, order the pixels by value and then by pixel: the sort is on the path of
    // every analysis, and a comparison sort of the region's pixels took several times as long.
    uint32_t* const first = maps.first;
    uint32_t* const order = maps.order;
    uint32_t* const start = maps.start;
    auto bits = [&](uint32_t i) {
        const float v = magnitude[i] > 0 ? magnitude[i] : 0.0f;
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    auto pass = [&](const auto& from, uint32_t* to, int shift) {
        std::fill_n(start, RankMaps::kCounts, 0u);
        for (std::size_t k = 0; k < n; ++k)
            ++start[(bits(from(k)) >> shift) & 0xFFFFu];
        uint32_t sum = 0;
        for (std::size_t c = 0; c < RankMaps::kCounts; ++c)
            sum += std::exchange(start[c], sum);
        for (std::size_t k = 0; k < n; ++k) {
            const uint32_t i = from(k);
            to[start[(bits(i) >> shift) & 0xFFFFu]++] = i;
        }
    };
    pass([](std::size_t k) { return static_cast<uint32_t>(k); }, first, 0);
    pass([&](std::size_t k) { return first[k]; }, order, 16);
    int64_t counter = 1;
    for (std::size_t i = 1; i < n; ++i) {
        const float v = magnitude[order[i]];
        if (v > kRankFloor) {
            rank[order[i]] = static_cast<float>(counter);
            if (v > magnitude[order[i - 1]])
                ++counter;
        }
    }
    if (counter > 1)
        for (std::size_t i = 0; i < n; ++i)
            rank[i] /= static_cast<float>(counter - 1);
}

bool Strong(float q, float c) {
    const float s = c / kStrongA < q / kStrongB ? q - kStrongB : c - kStrongA;
    return s > 0;
}

bool Weak(float q, float c) {
    return q * q / (kWeakB * kWeakB) + c * c / (kWeakA * kWeakA) - 1 > 0;
}

// Local maxima across the edge of the elliptic (rank, match) measure, into `maxRank` and `maxMatch` (zero
// when they come).
void Suppress(const float* gx, const float* gy, float* rank, float* match, int width, int height,
              float* maxRank, float* maxMatch) {
    auto zero = [&](std::size_t i) { rank[i] = match[i] = 0; };
    for (int x = 0; x < width; ++x) {
        zero(static_cast<std::size_t>(x));
        zero(static_cast<std::size_t>(height - 1) * width + x);
    }
    for (int y = 0; y < height; ++y) {
        zero(static_cast<std::size_t>(y) * width);
        zero(static_cast<std::size_t>(y) * width + width - 1);
    }
    const double a2 = double{kSuppressA} * kSuppressA, b2 = double{kSuppressB} * kSuppressB;
    // Each row's maxima read the maps and write that row only: rows in bands on several threads.
    constexpr int kRowsPerBand = 16;
    ForEachRowPiece(std::max(0, height - 2), kRowsPerBand, [&](int firstRow, int endRow) {
        for (int y = 1 + firstRow; y < 1 + endRow; ++y)
            for (int x = 1; x < width - 1; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                const double q = rank[i], c = match[i];
                if (q <= 0 || c <= 0)
                    continue;
                // A pixel the chains take neither as strong nor as weak adds no edge, a maximum or not.
                if (!Strong(rank[i], match[i]) && !Weak(rank[i], match[i]))
                    continue;
                double h = std::atan2(gy[i], gx[i]);
                if (h < 0)
                    h += kPi;
                // Neighbours across the edge: (dx, dy) weighted 1 - w and (ex, ey) weighted w, ahead; behind
                // is the mirror through the pixel.
                int dx, dy, ex, ey;
                double w;
                if (h <= kPi / 4) {
                    w = std::tan(h);
                    dx = 1, dy = 0, ex = 1, ey = 1;
                } else if (h <= kPi / 2) {
                    w = std::tan(kPi / 2 - h);
                    dx = 0, dy = 1, ex = 1, ey = 1;
                } else if (h <= 3 * kPi / 4) {
                    w = std::tan(h - kPi / 2);
                    dx = 0, dy = 1, ex = -1, ey = 1;
                } else {
                    w = std::tan(kPi - h);
                    dx = -1, dy = 0, ex = -1, ey = 1;
                }
                auto at = [&](const float* p, int ox, int oy) {
                    return double{p[static_cast<std::size_t>(y + oy) * width + (x + ox)]};
                };
                auto measure = [&](int sign) {
                    const double nq =
                        (1 - w) * at(rank, sign * dx, sign * dy) + w * at(rank, sign * ex, sign * ey);
                    const double nc =
                        (1 - w) * at(match, sign * dx, sign * dy) + w * at(match, sign * ex, sign * ey);
                    return (nq * nq - q * q) / b2 + (nc * nc - c * c) / a2;
                };
                if (measure(1) < 0 && measure(-1) <= 0) {
                    maxRank[i] = rank[i];
                    maxMatch[i] = match[i];
                }
            }
    });
}

// LinkChains, marking the pixels taken in `visited` (width x height, zero when it comes).
void LinkChainsMarking(const float* rank, const float* match, int width, int height, BYTE* visited,
                       BYTE* edges) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<uint32_t> chain, work;
    for (std::size_t start = 0; start < count; ++start) {
        if (visited[start] || !Strong(rank[start], match[start]))
            continue;
        visited[start] = 1;
        chain.assign(1, static_cast<uint32_t>(start));
        work.assign(1, static_cast<uint32_t>(start));
        while (!work.empty()) {
            const uint32_t p = work.back();
            work.pop_back();
            const int px = static_cast<int>(p % width), py = static_cast<int>(p / width);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = px + dx, ny = py + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                    if (visited[n] || !Weak(rank[n], match[n]))
                        continue;
                    visited[n] = 1;
                    chain.push_back(static_cast<uint32_t>(n));
                    work.push_back(static_cast<uint32_t>(n));
                }
        }
        if (chain.size() >= static_cast<std::size_t>(QcaEdgeEngine::kMinimumChain))
            for (uint32_t p : chain)
                edges[p] = 255;
    }
}

// The neighbourhood of 2r + 1 rows `width` apart from `values` against the template `t`: four partial sums,
// each taken term by term in its order, which a processor with wider vector lanes takes in one of them.
// The processor's fused multiply-add is not used: the sums are the same to the last bit on every one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) &&                            \
    !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
double
Correlation(const double* values, std::size_t width, const double* t) {
    constexpr int size = QcaEdgeEngine::kTemplateSize;
    double partial[4] = {0, 0, 0, 0};
    for (int j = 0; j < size; ++j) {
        const double* line = values + static_cast<std::size_t>(j) * width;
        const double* tl = t + j * size;
        int m = 0;
        for (; m + 4 <= size; m += 4)
            for (int lane = 0; lane < 4; ++lane)
                partial[lane] += line[m + lane] * tl[m + lane];
        for (; m < size; ++m)
            partial[0] += line[m] * tl[m];
    }
    return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

#if defined(__x86_64__)
GALDRIC_BEGIN_AVX2
// Correlation of four neighbourhoods against their templates at once, each neighbourhood's four partial
// sums the lanes of one vector: the same sums in the same order, the four taken side by side so that none
// waits on its own last addition.
void CorrelationInLanes(const double* const values[4], std::size_t width, const double* const t[4],
                        double out[4]) {
    constexpr int size = QcaEdgeEngine::kTemplateSize;
    // The last column's term goes to the first partial sum alone: -0 added leaves every value as it is.
    const __m256d others = _mm256_set1_pd(-0.0);
    // Each neighbourhood's sums named apart, so that they stay in registers: an array of them indexed in a
    // loop went through memory at every addition.
    __m256d p0 = _mm256_setzero_pd(), p1 = _mm256_setzero_pd(), p2 = _mm256_setzero_pd(),
            p3 = _mm256_setzero_pd();
    const double *v0 = values[0], *v1 = values[1], *v2 = values[2], *v3 = values[3];
    const double *t0 = t[0], *t1 = t[1], *t2 = t[2], *t3 = t[3];
    for (int j = 0; j < size; ++j, v0 += width, v1 += width, v2 += width, v3 += width, t0 += size, t1 += size,
             t2 += size, t3 += size) {
        int m = 0;
        for (; m + 4 <= size; m += 4) {
            p0 = _mm256_add_pd(p0, _mm256_mul_pd(_mm256_loadu_pd(v0 + m), _mm256_loadu_pd(t0 + m)));
            p1 = _mm256_add_pd(p1, _mm256_mul_pd(_mm256_loadu_pd(v1 + m), _mm256_loadu_pd(t1 + m)));
            p2 = _mm256_add_pd(p2, _mm256_mul_pd(_mm256_loadu_pd(v2 + m), _mm256_loadu_pd(t2 + m)));
            p3 = _mm256_add_pd(p3, _mm256_mul_pd(_mm256_loadu_pd(v3 + m), _mm256_loadu_pd(t3 + m)));
        }
        for (; m < size; ++m) {
            p0 = _mm256_add_pd(p0, _mm256_blend_pd(others, _mm256_set1_pd(v0[m] * t0[m]), 1));
            p1 = _mm256_add_pd(p1, _mm256_blend_pd(others, _mm256_set1_pd(v1[m] * t1[m]), 1));
            p2 = _mm256_add_pd(p2, _mm256_blend_pd(others, _mm256_set1_pd(v2[m] * t2[m]), 1));
            p3 = _mm256_add_pd(p3, _mm256_blend_pd(others, _mm256_set1_pd(v3[m] * t3[m]), 1));
        }
    }
    const __m256d partial[4] = {p0, p1, p2, p3};
    for (int p = 0; p < 4; ++p) {
        alignas(32) double lane[4];
        _mm256_store_pd(lane, partial[p]);
        out[p] = (lane[0] + lane[1]) + (lane[2] + lane[3]);
    }
}
GALDRIC_END_AVX2
#endif

} // namespace

void QcaEdgeEngine::Correlate(const float* in, int width, int height, const double* kernel, bool alongRows,
                              float* out) {
    constexpr int r = QcaEdgeEngine::kHalfWidth;
    constexpr int kRowsPerBand = 16;
    const int first = alongRows ? 0 : r, end = alongRows ? height : height - r;
    if (end <= first || (alongRows && width <= 2 * r))
        return;
    ForEachRowPiece(end - first, kRowsPerBand, [&](int from, int to) {
        for (int y = first + from; y < first + to; ++y) {
            float* row = out + static_cast<std::ptrdiff_t>(y) * width;
            if (alongRows)
                CorrelateSpan(in + static_cast<std::ptrdiff_t>(y) * width, 1, kernel, width - 2 * r, row + r);
            else
                CorrelateSpan(in + static_cast<std::ptrdiff_t>(y - r) * width, width, kernel, width, row);
        }
    });
}

QcaEdgeEngine::QcaEdgeEngine() {
    constexpr int r = kHalfWidth;
    // C(2r, r + i) / 2^(2r) through factorials, in double precision.
    auto factorial = [](int n) {
        double f = 1;
        for (int k = 2; k <= n; ++k)
            f *= k;
        return f;
    };
    const double total = std::ldexp(1.0, 2 * r);
    for (int i = -r; i <= r; ++i) {
        m_k0[i + r] = factorial(2 * r) / (factorial(r + i) * factorial(r - i)) / total;
        m_k1[i + r] = (2.0 * i / r) * m_k0[i + r];
    }
}

// The templates depend on nothing but the angle: built once for every engine of the process.
const std::vector<double>& QcaEdgeEngine::Templates() {
    static const std::vector<double> templates = [] {
        constexpr int r = kHalfWidth;
        constexpr int cells = kTemplateSize * kTemplateSize;
        std::vector<double> all(static_cast<std::size_t>(kTemplateCount) * cells, 0.0);
        for (int degree = -180; degree <= 180; ++degree) {
            double* t = all.data() + static_cast<std::size_t>(degree + 180) * cells;
            const double angle = degree * kPi / 180, s = std::sin(angle), c = std::cos(angle);
            double sum = 0;
            for (int row = 0; row < kTemplateSize; ++row)
                for (int column = 0; column < kTemplateSize; ++column)
                    sum += t[row * kTemplateSize + column] = PositiveArea(column - r, row - r, s, c);
            const double mean = sum / cells;
            double squares = 0;
            for (int k = 0; k < cells; ++k) {
                t[k] -= mean;
                squares += t[k] * t[k];
            }
            const double norm = std::sqrt(squares);
            if (norm > 0)
                for (int k = 0; k < cells; ++k)
                    t[k] /= norm;
        }
        return all;
    }();
    return templates;
}

QcaEdgeEngine::~QcaEdgeEngine() = default;

const double* QcaEdgeEngine::GetTemplate(int degree) const {
    if (degree < -180 || degree > 180)
        return nullptr;
    return Templates().data() + static_cast<std::size_t>(degree + 180) * kTemplateSize * kTemplateSize;
}

std::unique_ptr<BYTE[]> QcaEdgeEngine::DetectEdges(const int16_t* frame, int columns, int rows, CRect* region,
                                                   const std::vector<CPoint>* path, int reach) try {
    if (!frame || columns <= 0 || rows <= 0)
        return nullptr;
    CRect area(0, 0, columns, rows);
    if (region) {
        region->NormalizeRect();
        area = CRect(std::clamp<int>(region->left, 0, columns), std::clamp<int>(region->top, 0, rows),
                     std::clamp<int>(region->right, 0, columns), std::clamp<int>(region->bottom, 0, rows));
    }
    const std::size_t frameSize = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    std::unique_ptr<BYTE[]> edges(new (std::nothrow) BYTE[frameSize]());
    if (!edges)
        return nullptr;
    const int width = area.Width(), height = area.Height();
    constexpr int r = kHalfWidth;
    if (width <= 2 * r || height <= 2 * r)
        return edges; // no pixel lies r away from every side

    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Every map of the detection, each a float a pixel but the samples in double precision and the ranking's
    // orders. The maxima and the chains take the places of maps done with.
    constexpr int kFloatMaps = 6;
    MapBlock block(kFloatMaps * MapBlock::Room<float>(count) + MapBlock::Room<double>(count) +
                   RankMaps::Room(count));
    if (!block.Held())
        return nullptr;
    float* const values = block.Take<float>(count);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            values[static_cast<std::size_t>(y) * width + x] =
                frame[static_cast<std::size_t>(y + area.top) * columns + (x + area.left)];

    // The smoothing pass's map serves both gradients, cleared between them: each pass leaves bands of it.
    float* const smoothed = block.Take<float>(count);
    float* const gx = block.Take<float>(count);
    float* const gy = block.Take<float>(count);
    Gradient(values, width, height, m_k0.data(), m_k1.data(), true, smoothed, gx);
    std::fill_n(smoothed, count, 0.0f);
    Gradient(values, width, height, m_k0.data(), m_k1.data(), false, smoothed, gy);

    // Template match. The neighbourhood is made zero-mean and unit-norm; as every template sums to 0, the
    // correlation is Σ v t / norm, with norm² = Σ v² - n mean².
    constexpr int cells = kTemplateSize * kTemplateSize;
    // With a path, the match is only wanted within `reach` of it: on each row, the span of the capsules
    // round its segments (convex, so the nearest and farthest points bound it).
    std::vector<int> spanFrom(static_cast<std::size_t>(height), r),
        spanTo(static_cast<std::size_t>(height), width - r - 1);
    if (path && !path->empty() && reach > 0) {
        std::fill(spanFrom.begin(), spanFrom.end(), width);
        std::fill(spanTo.begin(), spanTo.end(), -1);
        auto cover = [&](double px, double py) {
            const int y0 = std::max(0, static_cast<int>(std::floor(py - reach)) - area.top),
                      y1 = std::min(height - 1, static_cast<int>(std::ceil(py + reach)) - area.top);
            for (int y = y0; y <= y1; ++y) {
                const double dy = y + area.top - py,
                             half = std::sqrt(std::max(0.0, static_cast<double>(reach) * reach - dy * dy));
                spanFrom[static_cast<std::size_t>(y)] =
                    std::min(spanFrom[static_cast<std::size_t>(y)],
                             static_cast<int>(std::floor(px - half)) - area.left);
                spanTo[static_cast<std::size_t>(y)] = std::max(
                    spanTo[static_cast<std::size_t>(y)], static_cast<int>(std::ceil(px + half)) - area.left);
            }
        };
        for (std::size_t k = 0; k < path->size(); ++k) {
            const CPoint a = (*path)[k], b = (*path)[k + 1 < path->size() ? k + 1 : k];
            const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y))));
            for (int i = 0; i <= steps; ++i)
                cover(a.x + (b.x - a.x) * static_cast<double>(i) / steps,
                      a.y + (b.y - a.y) * static_cast<double>(i) / steps);
        }
    }
    const double* templates = Templates().data();
    // The samples are whole numbers: in double precision they are the same values, read without converting.
    // Copied on the calling thread: on processors shared with other work the caller would wait longer for a
    // band thread's half of the copy than it takes to copy it whole.
    constexpr int kMatchRows = 8;
    double* const wide = block.Take<double>(count);
    std::copy(values, values + count, wide);
    float* const match = block.Take<float>(count);
    // The ranks of the gradient's magnitudes, over the smoothing pass's map, done with.
    float* const magnitude = smoothed;
    float* const rank = block.Take<float>(count);
    const RankMaps rankMaps = RankMaps::Take(block, count);
    const auto ranks = [&] {
        for (std::size_t i = 0; i < count; ++i)
            magnitude[i] = std::sqrt(gx[i] * gx[i] + gy[i] * gy[i]);
        Rank(magnitude, count, rankMaps, rank);
    };
    const bool lanes = wingdi::UseAvx2Kernels();
    // Each row's matches depend on nothing but the maps before: rows in pieces on several threads. The
    // ranks need the gradient alone: one piece more, the first taken, so that they are ranked while the
    // other threads match.
    constexpr int kMatchPieceRows = 2 * kMatchRows;
    const int matchPieces = (height - 2 * r + kMatchPieceRows - 1) / kMatchPieceRows;
    wingdi::ForEachPiece(1 + matchPieces, [&](int piece) {
        if (piece == 0) {
            ranks();
            return;
        }
        const int firstRow = (piece - 1) * kMatchPieceRows;
        const int endRow = std::min(height - 2 * r, piece * kMatchPieceRows);
        // Every neighbourhood's sum and sum of squares: each column's over the 2r + 1 rows about the row,
        // slid down the band, then added along the row. The samples are whole numbers, so the sums are
        // exact in 64-bit integers, and in double precision: they equal the sums taken pixel by pixel.
        std::vector<int64_t> columnSum(static_cast<std::size_t>(width), 0), columnSquares(columnSum);
        std::vector<int64_t> alongSum(static_cast<std::size_t>(width) + 1, 0), alongSquares(alongSum);
        auto addRow = [&](int row, int64_t sign) {
            const float* line = values + static_cast<std::size_t>(row) * width;
            for (int x = 0; x < width; ++x) {
                const int64_t v = static_cast<int64_t>(line[x]);
                columnSum[static_cast<std::size_t>(x)] += sign * v;
                columnSquares[static_cast<std::size_t>(x)] += sign * v * v;
            }
        };
        for (int j = firstRow; j < firstRow + kTemplateSize - 1; ++j)
            addRow(j, 1);
        for (int y = r + firstRow; y < r + endRow; ++y) {
            addRow(y + r, 1);
            if (y > r + firstRow)
                addRow(y - r - 1, -1);
            for (int x = 0; x < width; ++x) {
                alongSum[static_cast<std::size_t>(x) + 1] =
                    alongSum[static_cast<std::size_t>(x)] + columnSum[static_cast<std::size_t>(x)];
                alongSquares[static_cast<std::size_t>(x) + 1] =
                    alongSquares[static_cast<std::size_t>(x)] + columnSquares[static_cast<std::size_t>(x)];
            }
            auto box = [&](const std::vector<int64_t>& along, int x) {
                return static_cast<double>(along[static_cast<std::size_t>(x + r) + 1] -
                                           along[static_cast<std::size_t>(x - r)]);
            };
            // The pixels whose matches are wanted, four at a time where the processor has the wider lanes.
            struct Pending {
                std::size_t i;
                const double* values;
                const double* t;
                double sum, squares;
            } pending[4];
            int waiting = 0;
            auto finish = [&](const Pending& p, double product) {
                const double variance = p.squares - p.sum * p.sum / cells;
                if (variance > 0)
                    match[p.i] = static_cast<float>(std::fabs(product) / std::sqrt(variance));
            };
            for (int x = std::max(r, spanFrom[static_cast<std::size_t>(y)]);
                 x <= std::min(width - r - 1, spanTo[static_cast<std::size_t>(y)]); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * width + x;
                if (std::fabs(gx[i]) + std::fabs(gy[i]) <= kGradientEpsilon)
                    continue;
                const float folded = -std::atan2(gx[i], gy[i]) * 180.0f / kPiSingle;
                const int k = std::clamp(static_cast<int>(folded + kAngleOffset), 0, kTemplateCount - 1);
                // Four partial sums; they differ from one running sum only in the last bits, far below the
                // single precision the match is kept in.
                pending[waiting++] = {i, wide + static_cast<std::size_t>(y - r) * width + (x - r),
                                      templates + static_cast<std::size_t>(k) * cells, box(alongSum, x),
                                      box(alongSquares, x)};
#if defined(__x86_64__)
                if (waiting == 4 && lanes) {
                    const double* const windows[4] = {pending[0].values, pending[1].values, pending[2].values,
                                                      pending[3].values};
                    const double* const ts[4] = {pending[0].t, pending[1].t, pending[2].t, pending[3].t};
                    double products[4];
                    CorrelationInLanes(windows, static_cast<std::size_t>(width), ts, products);
                    for (int p = 0; p < 4; ++p)
                        finish(pending[p], products[p]);
                    waiting = 0;
                }
#endif
                if (waiting == 4 || !lanes) {
                    for (int p = 0; p < waiting; ++p)
                        finish(pending[p],
                               Correlation(pending[p].values, static_cast<std::size_t>(width), pending[p].t));
                    waiting = 0;
                }
            }
            for (int p = 0; p < waiting; ++p)
                finish(pending[p],
                       Correlation(pending[p].values, static_cast<std::size_t>(width), pending[p].t));
        }
    });

    // The samples and the magnitudes are done with: the maxima take their places, cleared.
    float* const maxRank = values;
    float* const maxMatch = magnitude;
    std::fill_n(maxRank, count, 0.0f);
    std::fill_n(maxMatch, count, 0.0f);
    Suppress(gx, gy, rank, match, width, height, maxRank, maxMatch);

    // So are the ranking's orders: the chains and the pixels they took in their places, cleared.
    BYTE* const chains = reinterpret_cast<BYTE*>(rankMaps.first);
    BYTE* const visited = reinterpret_cast<BYTE*>(rankMaps.order);
    std::fill_n(chains, count, BYTE{0});
    std::fill_n(visited, count, BYTE{0});
    LinkChainsMarking(maxRank, maxMatch, width, height, visited, chains);
    for (int y = 0; y < height; ++y)
        std::memcpy(edges.get() + static_cast<std::size_t>(y + area.top) * columns + area.left,
                    chains + static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
    return edges;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void QcaEdgeEngine::LinkChains(const float* rank, const float* match, int width, int height, BYTE* edges) {
    if (!rank || !match || !edges || width <= 0 || height <= 0)
        return;
    std::vector<BYTE> visited(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    LinkChainsMarking(rank, match, width, height, visited.data(), edges);
}

std::unique_ptr<BYTE[]> QcaEdgeEngine::DetectEdges(int frameNumber, const DcmData& data, CRect* region) {
    const std::vector<int16_t> grey = GreyFrameSamples(frameNumber, data);
    if (grey.empty())
        return nullptr;
    return DetectEdges(grey.data(), data.m_columns, data.m_rows, region);
}

std::vector<int16_t> GreyFrameSamples(int frameNumber, const DcmData& data) try {
    const int columns = data.m_columns, rows = data.m_rows;
    if (columns <= 0 || rows <= 0)
        return {};
    const BYTE* frame = PixelsOf(data).StoredFrames().ReadFrame(frameNumber);
    const int bytes = StoredFrameBytesPerPixel(data);
    const int64_t needed = int64_t{columns} * rows * bytes;
    if (!frame || bytes == 0 || PixelsOf(data).StoredFrames().GetBlockSize() < needed)
        return {};
    if (bytes == 2) {
        std::vector<int16_t> samples(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        std::memcpy(samples.data(), frame, samples.size() * sizeof(int16_t));
        return samples;
    }
    // A colour frame read as 16-bit samples would give edges of nothing real.
    return GreyFromColourFrame(frame, columns, rows, IsStoredFrameInBitmapOrder(data, frameNumber));
} catch (const std::bad_alloc&) {
    return {};
}

std::vector<int16_t> GreyFromColourFrame(const BYTE* frame, int columns, int rows, bool bitmapOrder) {
    std::vector<int16_t> grey(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const int sourceRow = bitmapOrder ? y : rows - 1 - y;
        const BYTE* p = frame + static_cast<std::size_t>(sourceRow) * columns * 3;
        int16_t* out = grey.data() + static_cast<std::size_t>(y) * columns;
        for (int x = 0; x < columns; ++x, p += 3) {
            const int red = bitmapOrder ? p[2] : p[0], blue = bitmapOrder ? p[0] : p[2];
            out[x] = static_cast<int16_t>((299 * red + 587 * p[1] + 114 * blue + 500) / 1000);
        }
    }
    return grey;
}
