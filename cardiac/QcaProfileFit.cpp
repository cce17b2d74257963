#include "cardiac/QcaProfileFit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/gdi/detail/bands.h"
#include "platform/gdi/vector_state.h"

namespace {

// The blurred path through a round tube, in units of the blur: F(u, rho) = integral of 2 sqrt(rho^2 - v^2)
// times the unit Gaussian at u - v, tabled for u >= 0 (it is even) and rho up to kRhoMax every 0.1 and
// read by bilinear interpolation (about 1e-4 of the tube's darkness).
constexpr double kTableStep = 0.1;
constexpr double kBinStep = kTableStep / 2;
constexpr double kRhoMax = 60;
constexpr double kGaussianReach = 6; // the blur beyond this many sigmas is below 1e-8
constexpr double kDegenerate = 1e-12; // a normal matrix's determinant against its diagonal's product
constexpr int kReachBins = static_cast<int>(kGaussianReach / kBinStep);

class BlurredChordTable {
public:
    BlurredChordTable() {
        const int rows = static_cast<int>(kRhoMax / kTableStep) + 1;
        // The unit Gaussian at (m - 0.5) bins: a bin's middle lies half a bin off the table's grid.
        std::array<double, 2 * kReachBins + 2> gaussian{};
        for (int m = -kReachBins; m <= kReachBins + 1; ++m) {
            const double at = (m - 0.5) * kBinStep;
            gaussian[static_cast<std::size_t>(m + kReachBins)] = std::exp(-at * at / 2) / std::sqrt(2 * M_PI);
        }
        // Each row's place is known beforehand, so the rows are computed on several threads at once.
        auto columnsOf = [](int i) {
            return static_cast<int>((i * kTableStep + kGaussianReach) / kTableStep) + 2;
        };
        m_rowStart.resize(static_cast<std::size_t>(rows) + 1);
        for (int i = 0; i < rows; ++i)
            m_rowStart[static_cast<std::size_t>(i) + 1] =
                m_rowStart[static_cast<std::size_t>(i)] + static_cast<std::size_t>(columnsOf(i));
        m_values.assign(m_rowStart.back(), 0.0f);
        wingdi::ForEachBand(rows, 8, [&](int firstRow, int endRow) {
            std::vector<double> area;
            for (int i = firstRow; i < endRow; ++i) {
                const double rho = i * kTableStep;
                const int bins = 4 * i; // 2 rho / kBinStep
                // The chord's exact integral over each bin, so that the square root's edge is not sampled.
                area.assign(static_cast<std::size_t>(bins), 0);
                auto primitive = [rho](double v) {
                    v = std::clamp(v, -rho, rho);
                    return v * std::sqrt(std::max(0.0, rho * rho - v * v)) + rho * rho * std::asin(v / rho);
                };
                for (int b = 0; b < bins; ++b)
                    area[static_cast<std::size_t>(b)] =
                        primitive(-rho + (b + 1) * kBinStep) - primitive(-rho + b * kBinStep);
                float* row = m_values.data() + m_rowStart[static_cast<std::size_t>(i)];
                for (int j = 0; j < columnsOf(i); ++j) {
                    double sum = 0;
                    // Bin b's middle is (2j + 2i - b - 0.5) bins from u = j table steps.
                    const int from = std::max(0, 2 * j + 2 * i - kReachBins - 1),
                              to = std::min(bins - 1, 2 * j + 2 * i + kReachBins);
                    for (int b = from; b <= to; ++b)
                        sum += area[static_cast<std::size_t>(b)] *
                               gaussian[static_cast<std::size_t>(2 * j + 2 * i - b + kReachBins)];
                    row[j] = static_cast<float>(sum);
                }
            }
        });
    }

    // Row i (rho = i table steps) and its length.
    const float* RowData(int i, std::size_t& length) const {
        const std::size_t start = m_rowStart[static_cast<std::size_t>(i)];
        length = m_rowStart[static_cast<std::size_t>(i) + 1] - start;
        return m_values.data() + start;
    }

private:
    std::vector<std::size_t> m_rowStart;
    std::vector<float> m_values;
};

const BlurredChordTable& Table() {
    static const BlurredChordTable table; // built once, on the first analysis
    return table;
}

// The same integral for a tube wider than the table, summed directly.
double BlurredChordDirect(double u, double rho) {
    double sum = 0;
    const double from = std::max(-rho, u - kGaussianReach), to = std::min(rho, u + kGaussianReach);
    const int steps = std::max(1, static_cast<int>((to - from) / kBinStep));
    const double h = (to - from) / steps;
    for (int k = 0; k < steps; ++k) {
        const double v = from + (k + 0.5) * h;
        sum += 2 * std::sqrt(std::max(0.0, rho * rho - v * v)) * std::exp(-(u - v) * (u - v) / 2) * h;
    }
    return sum / std::sqrt(2 * M_PI);
}

// erf, tabled every 0.01 out to where it is 1 within 1e-15 and read by linear interpolation (1.2e-5 at
// worst): an even tube's profile calls it twice a sample.
constexpr double kErfStep = 0.01, kErfEnd = 6;
const double* ErfTable() {
    static const std::vector<double> table = [] {
        std::vector<double> t(static_cast<std::size_t>(kErfEnd / kErfStep) + 2);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::erf(static_cast<double>(i) * kErfStep);
        return t;
    }();
    return table.data();
}

inline double TabledErf(const double* table, double z) {
    // Well beyond the table's end the division below could only say so again: skipped, as most of an even
    // tube's samples lie there.
    constexpr double kSurelyBeyond = kErfEnd * (1 + 1e-9);
    if (std::fabs(z) > kSurelyBeyond)
        return z < 0 ? -1 : 1;
    const double a = std::fabs(z) / kErfStep;
    if (!(a < kErfEnd / kErfStep))
        return z < 0 ? -1 : 1;
    const std::size_t i = static_cast<std::size_t>(a);
    const double f = a - static_cast<double>(i), v = table[i] + f * (table[i + 1] - table[i]);
    return z < 0 ? -v : v;
}

double TabledErf(double z) {
    return TabledErf(ErfTable(), z);
}

// The tube's darkness at offsets from its centre for one width and blur: the table's two rows around the
// width are found once, so that each offset costs two interpolations. It takes one of four forms, each
// with its own reading, so that a loop over a profile's samples reads one form inline.
class TubeShape {
public:
    enum class Form { None, Even, Tabled, Direct };

    TubeShape(QcaVesselKind kind, double r, double sigma) : m_r(r), m_sigma(sigma) {
        if (!(sigma > 0) || !(r > 0)) {
            m_form = Form::None;
            m_r = 0;
            return;
        }
        m_rho = r / sigma;
        m_erfScale = 1 / (sigma * M_SQRT2);
        if (kind == QcaVesselKind::Even) {
            m_form = Form::Even;
            m_erf = ErfTable();
            return;
        }
        if (m_rho >= kRhoMax) {
            m_form = Form::Direct;
            return;
        }
        m_form = Form::Tabled;
        const double fi = m_rho / kTableStep;
        const int i = static_cast<int>(fi);
        m_t = fi - i;
        m_row0 = Table().RowData(i, m_length0);
        m_row1 = Table().RowData(i + 1, m_length1);
        m_scale = 1 / (sigma * kTableStep);
    }

    Form GetForm() const { return m_form; }

    double operator()(double x) const {
        switch (m_form) {
        case Form::Even:
            return Even(x);
        case Form::Tabled:
            return Tabled(x);
        case Form::Direct:
            return Direct(x);
        case Form::None:
            break;
        }
        return 0;
    }

    double Even(double x) const {
        return 0.5 * (TabledErf(m_erf, (x + m_r) * m_erfScale) - TabledErf(m_erf, (x - m_r) * m_erfScale));
    }
    double Direct(double x) const {
        return std::fabs(x) > m_r + kGaussianReach * m_sigma ? 0 : m_sigma * BlurredChordDirect(x / m_sigma, m_rho);
    }
    double Tabled(double x) const {
        const double fj = std::fabs(x) * m_scale;
        if (!(fj < static_cast<double>(m_length0)))
            return 0;
        const std::size_t j = static_cast<std::size_t>(fj);
        const double u = fj - static_cast<double>(j);
        auto at = [&](const float* row, std::size_t length) {
            return j + 1 < length ? (1 - u) * row[j] + u * row[j + 1] : 0.0;
        };
        return m_sigma * ((1 - m_t) * at(m_row0, m_length0) + m_t * at(m_row1, m_length1));
    }

    // What a tabled or an even reading reads, for readings in vector lanes (SumInLanes).
    struct TabledRows {
        const float* row0;
        const float* row1;
        std::size_t length0, length1;
        double t, scale, sigma;
    };
    TabledRows Rows() const { return {m_row0, m_row1, m_length0, m_length1, m_t, m_scale, m_sigma}; }
    struct EvenReading {
        const double* erf;
        double r, erfScale;
    };
    EvenReading Erfs() const { return {m_erf, m_r, m_erfScale}; }

private:
    Form m_form = Form::None;
    double m_r, m_sigma, m_rho = 0, m_t = 0, m_scale = 0, m_erfScale = 0;
    const double* m_erf = nullptr;
    const float* m_row0 = nullptr;
    const float* m_row1 = nullptr;
    std::size_t m_length0 = 0, m_length1 = 0;
};

// A step of the background at `at`, blurred by the chain: 0 well before it, 1 well after.
double BlurredStep(double x, double at, double sigma) {
    return 0.5 * (1 + TabledErf((x - at) / (sigma * M_SQRT2)));
}

// The fixed sums of one profile, so that each trial width costs one pass over the samples.
struct Context {
    const QcaProfileSamples& profile;
    QcaVesselKind kind;
    double sigma;
    double darkness; // known, or 0: fitted
    int steps;       // known steps of the background
    double haloSigma; // an unsharp mask's halo, or 0
    bool lanes = wingdi::UseAvx2Kernels(); // the tube's sums read four samples at once
    double stepAt[kQcaMostSteps] = {};
    double middle;
    double n = 0, sx = 0, sxx = 0, sy = 0, sxy = 0, syy = 0;
    // The steps' values and sums with 1, x, y and each other.
    std::vector<double> step[kQcaMostSteps];
    double ss[kQcaMostSteps] = {}, sxs[kQcaMostSteps] = {}, sys[kQcaMostSteps] = {};
    double sst[kQcaMostSteps][kQcaMostSteps] = {};

    Context(const QcaProfileSamples& p, QcaVesselKind k, double s, const QcaProfileKnown& known = {})
        : profile(p), kind(k), sigma(s), darkness(known.haloSigma > 0 ? 0.0 : std::max(0.0, known.darkness)),
          steps(known.haloSigma > 0 ? 0 : std::clamp(known.steps, 0, kQcaMostSteps)),
          haloSigma(std::max(0.0, known.haloSigma)), middle((p.count - 1) / 2.0) {
        for (int a = 0; a < steps; ++a) {
            stepAt[a] = known.stepAt[a];
            step[a].resize(static_cast<std::size_t>(p.count));
        }
        for (int i = 0; i < p.count; ++i) {
            const double x = X(i), y = p.values[i];
            n += 1;
            sx += x;
            sxx += x * x;
            sy += y;
            sxy += x * y;
            syy += y * y;
            for (int a = 0; a < steps; ++a) {
                const double t = step[a][static_cast<std::size_t>(i)] = BlurredStep(x, stepAt[a], sigma);
                ss[a] += t;
                sxs[a] += x * t;
                sys[a] += y * t;
            }
            for (int a = 0; a < steps; ++a)
                for (int b = 0; b < steps; ++b)
                    sst[a][b] += step[a][static_cast<std::size_t>(i)] * step[b][static_cast<std::size_t>(i)];
        }
    }
    double X(int i) const { return (i - middle) * profile.step; }
};

// Solves the n x n system m b = r (n at most N) by elimination with partial pivoting; false when it is
// singular.
constexpr int kMostTerms = 3 + kQcaMostSteps;
template <int N> bool SolveSmall(int n, double (&m)[N][N], double (&r)[N], double (&b)[N]) {
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col]))
                pivot = row;
        if (!(std::fabs(m[pivot][col]) > 1e-300))
            return false;
        std::swap(m[col], m[pivot]);
        std::swap(r[col], r[pivot]);
        for (int row = col + 1; row < n; ++row) {
            const double f = m[row][col] / m[col][col];
            for (int k = col; k < n; ++k)
                m[row][k] -= f * m[col][k];
            r[row] -= f * r[col];
        }
    }
    for (int row = n - 1; row >= 0; --row) {
        double v = r[row];
        for (int k = row + 1; k < n; ++k)
            v -= m[row][k] * b[k];
        b[row] = v / m[row][row];
    }
    return std::isfinite(b[0]);
}

// Mirrors the upper triangle of the normal equations m b = rhs of `n` terms, solves them into b and returns
// the sum of squares they leave of `syy`; HUGE_VAL where they are singular.
template <int N>
double SolveNormal(int n, double (&m)[N][N], const double (&rhs)[N], double syy, double (&b)[N]) {
    for (int row = 1; row < n; ++row)
        for (int col = 0; col < row; ++col)
            m[row][col] = m[col][row];
    double mm[N][N], rr[N];
    std::copy(&m[0][0], &m[0][0] + N * N, &mm[0][0]);
    std::copy(rhs, rhs + N, rr);
    if (!SolveSmall(n, mm, rr, b))
        return HUGE_VAL;
    double explained = 0;
    for (int k = 0; k < n; ++k)
        explained += b[k] * rhs[k];
    return std::max(0.0, syy - explained);
}

// The fit over a background that may step, or of a tube of known darkness: the line, the steps and, unless
// known, the tube's amplitude are solved for together. sks holds the tube's sums with each step.
double SteppedResidual(const Context& c, double r, double centre, double sk, double sxk, double skk,
                       double syk, const double sks[kQcaMostSteps], QcaProfileFit* fit) {
    const bool known = c.darkness > 0;
    const int steps = c.steps, n = 2 + steps + (known ? 0 : 1);
    const double a = c.darkness;
    // The terms: 1, x, the steps, and the tube (negated) unless its darkness is known; then the values plus
    // the known darkness times the tube are fitted by the background alone. The upper triangle of the
    // normal equations is filled, then mirrored.
    double m[kMostTerms][kMostTerms] = {}, rhs[kMostTerms] = {};
    m[0][0] = c.n;
    m[0][1] = c.sx;
    m[1][1] = c.sxx;
    rhs[0] = known ? c.sy + a * sk : c.sy;
    rhs[1] = known ? c.sxy + a * sxk : c.sxy;
    for (int s = 0; s < steps; ++s) {
        m[0][2 + s] = c.ss[s];
        m[1][2 + s] = c.sxs[s];
        for (int t = s; t < steps; ++t)
            m[2 + s][2 + t] = c.sst[s][t];
        rhs[2 + s] = known ? c.sys[s] + a * sks[s] : c.sys[s];
    }
    if (!known) {
        const int last = 2 + steps;
        m[0][last] = -sk;
        m[1][last] = -sxk;
        for (int s = 0; s < steps; ++s)
            m[2 + s][last] = -sks[s];
        m[last][last] = skk;
        rhs[last] = -syk;
    }
    const double syy = known ? c.syy + 2 * a * syk + a * a * skk : c.syy;
    double b[kMostTerms] = {};
    const double residual = SolveNormal(n, m, rhs, syy, b);
    if (!std::isfinite(residual))
        return HUGE_VAL;
    const double darkness = known ? a : b[n - 1];
    if (fit) {
        fit->centre = centre;
        fit->width = 2 * r;
        fit->darkness = darkness;
        fit->background = b[0];
        fit->slope = b[1];
        fit->steps = steps;
        for (int s = 0; s < steps; ++s) {
            fit->step[s] = b[2 + s];
            fit->stepAt[s] = c.stepAt[s];
        }
        fit->residual = residual;
        fit->noise =
            std::max(std::sqrt(residual / std::max(1.0, c.n - (n + 2))), 1e-6 * (std::fabs(b[0]) + 1));
        if (known) {
            fit->contrast = skk > 0 ? a * std::sqrt(skk) / fit->noise : 0;
        } else {
            // The amplitude's variance: the noise's times the last diagonal term of the inverse.
            double unit[kMostTerms] = {}, column[kMostTerms] = {}, mm[kMostTerms][kMostTerms];
            unit[n - 1] = 1;
            std::copy(&m[0][0], &m[0][0] + kMostTerms * kMostTerms, &mm[0][0]);
            const double variance =
                SolveSmall(n, mm, unit, column) ? fit->noise * fit->noise * column[n - 1] : 0;
            fit->contrast = variance > 0 ? darkness / std::sqrt(variance) : (darkness > 0 ? HUGE_VAL : 0);
        }
    }
    return darkness > 0 ? residual : c.syy + 1;
}

double Determinant3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The fit of a tube seen through an unsharp mask: the background line, the tube blurred by the chain
// (negated) and the tube blurred by the chain and the mask's Gaussian, the last two amplitudes free.
double HaloResidual(const Context& c, double centre, double width, QcaProfileFit* fit) {
    const double r = std::max(0.0, width / 2);
    const double reach = r + kGaussianReach * c.haloSigma;
    const int first = std::max(0, static_cast<int>(std::floor((centre - reach) / c.profile.step + c.middle)));
    const int last = std::min(c.profile.count - 1,
                              static_cast<int>(std::ceil((centre + reach) / c.profile.step + c.middle)));
    const TubeShape tube(c.kind, r, c.sigma), halo(c.kind, r, c.haloSigma);
    // Sums of the terms 1, x, -tube, halo with each other and with the values.
    double m[kMostTerms][kMostTerms] = {}, rhs[kMostTerms] = {};
    m[0][0] = c.n;
    m[0][1] = c.sx;
    m[1][1] = c.sxx;
    rhs[0] = c.sy;
    rhs[1] = c.sxy;
    for (int i = first; i <= last; ++i) {
        const double x = c.X(i), y = c.profile.values[i];
        const double k = -tube(x - centre), h = halo(x - centre);
        m[0][2] += k;
        m[1][2] += x * k;
        m[2][2] += k * k;
        m[0][3] += h;
        m[1][3] += x * h;
        m[2][3] += k * h;
        m[3][3] += h * h;
        rhs[2] += y * k;
        rhs[3] += y * h;
    }
    constexpr int n = 4;
    double b[kMostTerms] = {};
    const double residual = SolveNormal(n, m, rhs, c.syy, b);
    if (!std::isfinite(residual))
        return HUGE_VAL;
    // The tube's own darkness is what the mask leaves of it far from its borders.
    const double darkness = b[2] - b[3];
    if (fit) {
        *fit = QcaProfileFit{};
        fit->centre = centre;
        fit->width = 2 * r;
        fit->darkness = darkness;
        fit->halo = darkness > 0 ? b[3] / darkness : 0;
        fit->background = b[0];
        fit->slope = b[1];
        fit->residual = residual;
        fit->noise =
            std::max(std::sqrt(residual / std::max(1.0, c.n - (n + 2))), 1e-6 * (std::fabs(b[0]) + 1));
        // The darkness's variance: the noise's times (e2 - e3)' inverse (e2 - e3).
        double unit[kMostTerms] = {0, 0, 1, -1}, column[kMostTerms] = {}, mm[kMostTerms][kMostTerms];
        std::copy(&m[0][0], &m[0][0] + kMostTerms * kMostTerms, &mm[0][0]);
        const double variance =
            SolveSmall(n, mm, unit, column) ? fit->noise * fit->noise * (column[2] - column[3]) : 0;
        fit->contrast = variance > 0 ? darkness / std::sqrt(variance) : (darkness > 0 ? HUGE_VAL : 0);
    }
    return darkness > 0 ? residual : c.syy + 1;
}

// The tube's sums with 1, x, itself, the values and the steps over a profile's samples.
struct TubeSums {
    double sk = 0, sxk = 0, skk = 0, syk = 0;
    double sks[kQcaMostSteps] = {};

    void Add(const Context& c, int i, double x, double k) {
        sk += k;
        sxk += x * k;
        skk += k * k;
        syk += c.profile.values[i] * k;
        for (int a = 0; a < c.steps; ++a)
            sks[a] += k * c.step[a][static_cast<std::size_t>(i)];
    }
};

#if defined(__x86_64__)
GALDRIC_BEGIN_AVX2
// The tube's readings four offsets at a time, one to a vector lane: each lane takes the scalar reading's
// operations in their order, without fused multiply-adds, so every lane's value is the scalar one to the
// last bit.

// The low halves of four 64-bit lane masks, as four 32-bit ones.
inline __m128i NarrowMask(__m256d mask) {
    const __m256 m = _mm256_castpd_ps(mask);
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1), _MM_SHUFFLE(2, 0, 2, 0)));
}

// table[index] and table[index + 1] for each lane's index, each pair in one read: gathers cost more on the
// processors at hand.
inline void ReadPairs(const double* table, __m128i index, __m256d& at, __m256d& next) {
    const __m128d p0 = _mm_loadu_pd(table + _mm_cvtsi128_si32(index)),
                  p1 = _mm_loadu_pd(table + _mm_extract_epi32(index, 1)),
                  p2 = _mm_loadu_pd(table + _mm_extract_epi32(index, 2)),
                  p3 = _mm_loadu_pd(table + _mm_extract_epi32(index, 3));
    at = _mm256_set_m128d(_mm_unpacklo_pd(p2, p3), _mm_unpacklo_pd(p0, p1));
    next = _mm256_set_m128d(_mm_unpackhi_pd(p2, p3), _mm_unpackhi_pd(p0, p1));
}
inline void ReadPairs(const float* table, __m128i index, __m256d& at, __m256d& next) {
    auto pair = [&](int i) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(table + i))); };
    const __m128 p01 = _mm_movelh_ps(pair(_mm_cvtsi128_si32(index)), pair(_mm_extract_epi32(index, 1)));
    const __m128 p23 = _mm_movelh_ps(pair(_mm_extract_epi32(index, 2)), pair(_mm_extract_epi32(index, 3)));
    at = _mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0)));
    next = _mm256_cvtps_pd(_mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1)));
}

inline __m256d Magnitude(__m256d v) {
    return _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF)));
}

// TubeShape::Tabled.
struct TabledLanes {
    TubeShape::TabledRows t;

    // (1 - u) row[j] + u row[j + 1] where `valid`, else 0 (those lanes read the row's first two values).
    static __m256d Between(const float* row, __m128i j, __m256d u, __m128i valid) {
        const __m128i at = _mm_and_si128(j, valid);
        __m256d a, b;
        ReadPairs(row, at, a, b);
        const __m256d value =
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), u), a), _mm256_mul_pd(u, b));
        return _mm256_and_pd(value, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(valid)));
    }

    __m256d operator()(__m256d x) const {
        const __m256d fj = _mm256_mul_pd(Magnitude(x), _mm256_set1_pd(t.scale));
        // Beyond the row's end (or not a number) the tube darkens nothing: those lanes read index 0.
        const __m256d inside = _mm256_cmp_pd(fj, _mm256_set1_pd(static_cast<double>(t.length0)), _CMP_LT_OQ);
        const __m128i inside32 = NarrowMask(inside);
        const __m128i j = _mm_and_si128(_mm256_cvttpd_epi32(fj), inside32);
        const __m128i j1 = _mm_add_epi32(j, _mm_set1_epi32(1));
        const __m256d u = _mm256_sub_pd(fj, _mm256_cvtepi32_pd(j));
        const __m128i valid0 =
            _mm_and_si128(inside32, _mm_cmplt_epi32(j1, _mm_set1_epi32(static_cast<int>(t.length0))));
        const __m128i valid1 =
            _mm_and_si128(inside32, _mm_cmplt_epi32(j1, _mm_set1_epi32(static_cast<int>(t.length1))));
        const __m256d a0 = Between(t.row0, j, u, valid0), a1 = Between(t.row1, j, u, valid1);
        const __m256d mixed =
            _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(1 - t.t), a0), _mm256_mul_pd(_mm256_set1_pd(t.t), a1));
        return _mm256_and_pd(_mm256_mul_pd(_mm256_set1_pd(t.sigma), mixed), inside);
    }
};

// TubeShape::Even, through TabledErf.
struct EvenLanes {
    TubeShape::EvenReading e;

    __m256d Erf(__m256d z) const {
        const __m256d a = _mm256_div_pd(Magnitude(z), _mm256_set1_pd(kErfStep));
        const __m256d inside = _mm256_cmp_pd(a, _mm256_set1_pd(kErfEnd / kErfStep), _CMP_LT_OQ);
        const __m128i i = _mm_and_si128(_mm256_cvttpd_epi32(a), NarrowMask(inside));
        // Lanes beyond the table read its first values, then take 1.
        __m256d low, high;
        ReadPairs(e.erf, i, low, high);
        const __m256d f = _mm256_sub_pd(a, _mm256_cvtepi32_pd(i));
        const __m256d v = _mm256_blendv_pd(_mm256_set1_pd(1.0),
                                           _mm256_add_pd(low, _mm256_mul_pd(f, _mm256_sub_pd(high, low))), inside);
        const __m256d negative = _mm256_cmp_pd(z, _mm256_setzero_pd(), _CMP_LT_OQ);
        return _mm256_xor_pd(v, _mm256_and_pd(negative, _mm256_set1_pd(-0.0)));
    }

    __m256d operator()(__m256d x) const {
        const __m256d r = _mm256_set1_pd(e.r), scale = _mm256_set1_pd(e.erfScale);
        return _mm256_mul_pd(_mm256_set1_pd(0.5), _mm256_sub_pd(Erf(_mm256_mul_pd(_mm256_add_pd(x, r), scale)),
                                                                Erf(_mm256_mul_pd(_mm256_sub_pd(x, r), scale))));
    }
};

// The tube's sums over samples `first` to `last`, four samples to the vector lanes as far as whole fours go,
// the sums taking the lanes one after the other: they are those of the samples read one by one to the last
// bit. The next sample to sum comes back.
template <typename Lanes>
int SumInLanes(const Context& c, const Lanes& darkness, double centre, int first, int last, TubeSums& sums) {
    const __m256d middle = _mm256_set1_pd(c.middle), step = _mm256_set1_pd(c.profile.step);
    const __m256d at = _mm256_set1_pd(centre), offsets = _mm256_set_pd(3, 2, 1, 0);
    alignas(32) double k[4], xk[4], kk[4], yk[4];
    // The sums are kept here while the samples are read: held in the caller's sums, every addition went
    // through memory.
    double sk = sums.sk, sxk = sums.sxk, skk = sums.skk, syk = sums.syk;
    const int steps = c.steps;
    int i = first;
    for (; i + 3 <= last; i += 4) {
        const __m256d index = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(i)), offsets);
        const __m256d x = _mm256_mul_pd(_mm256_sub_pd(index, middle), step);
        const __m256d value = darkness(_mm256_sub_pd(x, at));
        _mm256_store_pd(k, value);
        _mm256_store_pd(xk, _mm256_mul_pd(x, value));
        _mm256_store_pd(kk, _mm256_mul_pd(value, value));
        _mm256_store_pd(yk, _mm256_mul_pd(_mm256_loadu_pd(c.profile.values + i), value));
        for (int lane = 0; lane < 4; ++lane) {
            sk += k[lane];
            sxk += xk[lane];
            skk += kk[lane];
            syk += yk[lane];
        }
        for (int a = 0; a < steps; ++a)
            for (int lane = 0; lane < 4; ++lane)
                sums.sks[a] += k[lane] * c.step[a][static_cast<std::size_t>(i + lane)];
    }
    sums.sk = sk;
    sums.sxk = sxk;
    sums.skk = skk;
    sums.syk = syk;
    return i;
}
GALDRIC_END_AVX2
#endif

double Residual(const Context& c, double centre, double width, QcaProfileFit* fit) {
    if (c.haloSigma > 0)
        return HaloResidual(c, centre, width, fit);
    const double r = std::max(0.0, width / 2);
    // The tube darkens nothing beyond its blur's reach.
    const double reach = r + kGaussianReach * c.sigma;
    const int first = std::max(0, static_cast<int>(std::floor((centre - reach) / c.profile.step + c.middle)));
    const int last = std::min(c.profile.count - 1,
                              static_cast<int>(std::ceil((centre + reach) / c.profile.step + c.middle)));
    const TubeShape shape(c.kind, r, c.sigma);
    TubeSums sums;
    // The tube's sums with 1, x, itself, the values and the steps, the shape read in one form throughout.
    auto sum = [&](auto darkness, int from) {
        for (int i = from; i <= last; ++i) {
            const double x = c.X(i);
            sums.Add(c, i, x, darkness(x - centre));
        }
    };
    switch (shape.GetForm()) {
    case TubeShape::Form::Tabled: {
        int from = first;
#if defined(__x86_64__)
        if (c.lanes)
            from = SumInLanes(c, TabledLanes{shape.Rows()}, centre, first, last, sums);
#endif
        sum([&](double x) { return shape.Tabled(x); }, from);
        break;
    }
    case TubeShape::Form::Even: {
        int from = first;
#if defined(__x86_64__)
        if (c.lanes)
            from = SumInLanes(c, EvenLanes{shape.Erfs()}, centre, first, last, sums);
#endif
        sum([&](double x) { return shape.Even(x); }, from);
        break;
    }
    case TubeShape::Form::Direct:
        sum([&](double x) { return shape.Direct(x); }, first);
        break;
    case TubeShape::Form::None:
        sum([](double) { return 0.0; }, first);
        break;
    }
    const double sk = sums.sk, sxk = sums.sxk, skk = sums.skk, syk = sums.syk;
    if (c.steps > 0 || c.darkness > 0)
        return SteppedResidual(c, r, centre, sk, sxk, skk, syk, sums.sks, fit);
    // The background b0 + b1 x, less the amplitude a times the tube.
    double m[3][3] = {{c.n, c.sx, -sk}, {c.sx, c.sxx, -sxk}, {-sk, -sxk, skk}};
    const double rhs[3] = {c.sy, c.sxy, -syk};
    double b[3];
    if (!QcaSolve3(m, rhs, b))
        return HUGE_VAL;
    const double residual = std::max(0.0, c.syy - (b[0] * rhs[0] + b[1] * rhs[1] + b[2] * rhs[2]));
    if (fit) {
        fit->centre = centre;
        fit->width = 2 * r;
        fit->darkness = b[2];
        fit->background = b[0];
        fit->slope = b[1];
        fit->residual = residual;
        const double dof = std::max(1.0, c.n - 5);
        // A picture fitted exactly still has the noise of its values' last digits: a flat frame's
        // vanishing amplitude is not a vessel.
        fit->noise = std::max(std::sqrt(residual / dof), 1e-6 * (std::fabs(b[0]) + 1));
        // The amplitude's variance: the noise's times the last diagonal term of the inverse.
        const double variance =
            fit->noise * fit->noise * (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / Determinant3(m);
        fit->contrast = variance > 0 ? b[2] / std::sqrt(variance) : (b[2] > 0 ? HUGE_VAL : 0);
    }
    // A tube brighter than its background is no vessel.
    return b[2] > 0 ? residual : c.syy + 1;
}

} // namespace

bool QcaSolve3(const double m[3][3], const double r[3], double b[3]) {
    // The normal equations of a least-squares fit: their determinant is at most the product of the
    // diagonal, and a rounding error of it where the points cannot tell the terms apart.
    const double det = Determinant3(m), scale = std::fabs(m[0][0] * m[1][1] * m[2][2]);
    if (!(std::fabs(det) > 1e-300) || !(std::fabs(det) > kDegenerate * scale) || !std::isfinite(det))
        return false;
    for (int k = 0; k < 3; ++k) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == k ? r[i] : m[i][j];
        b[k] = Determinant3(a) / det;
    }
    return true;
}

double QcaFitTerms(int terms, const double* const* values, const double* samples, int count, double* fitted) {
    if (terms <= 0 || terms > kQcaMostLinearTerms)
        return HUGE_VAL;
    double m[kQcaMostLinearTerms][kQcaMostLinearTerms] = {}, rhs[kQcaMostLinearTerms] = {};
    double b[kQcaMostLinearTerms] = {}, syy = 0;
    for (int i = 0; i < count; ++i) {
        syy += samples[i] * samples[i];
        for (int a = 0; a < terms; ++a) {
            rhs[a] += values[a][i] * samples[i];
            for (int c = a; c < terms; ++c)
                m[a][c] += values[a][i] * values[c][i];
        }
    }
    const double residual = SolveNormal(terms, m, rhs, syy, b);
    if (std::isfinite(residual) && fitted)
        std::copy(b, b + terms, fitted);
    return residual;
}

double QcaTubeDarkness(QcaVesselKind kind, double x, double r, double sigma) {
    return TubeShape(kind, r, sigma)(x);
}

double QcaTubeModel(const QcaProfileFit& fit, QcaVesselKind kind, double sigma, double x) {
    double background = fit.background + fit.slope * x;
    for (int s = 0; s < std::min(fit.steps, kQcaMostSteps); ++s)
        background += fit.step[s] * BlurredStep(x, fit.stepAt[s], sigma);
    return background - fit.darkness * QcaTubeDarkness(kind, x - fit.centre, fit.width / 2, sigma);
}

QcaBackgroundStep FindBackgroundStep(const QcaProfileSamples& profile, const QcaProfileFit& fit,
                                     QcaVesselKind kind, double sigma) {
    QcaBackgroundStep best;
    if (!fit.valid || !profile.values || profile.count < 8 || !(sigma > 0))
        return best;
    const Context c(profile, kind, sigma);
    std::vector<double> left(static_cast<std::size_t>(profile.count));
    for (int i = 0; i < profile.count; ++i)
        left[static_cast<std::size_t>(i)] = profile.values[i] - QcaTubeModel(fit, kind, sigma, c.X(i));
    // What is left is nearly free of the line: each step is taken apart from the line, and what it
    // explains of the rest is its projection there. Steps over the tube would trade against its borders.
    const double det = c.n * c.sxx - c.sx * c.sx;
    if (!(det > 0))
        return best;
    // The steps lie halfway between samples. A step is 0 more than its blur's reach before it and 1 as far
    // after: there its sums are the tails' sums, and only the samples within its reach are summed one by one.
    const int count = profile.count;
    const int reach = std::min(count, static_cast<int>(std::ceil(kGaussianReach * sigma / profile.step)));
    std::vector<double> table(static_cast<std::size_t>(2 * reach + 1));
    for (int d = -reach; d <= reach; ++d)
        table[static_cast<std::size_t>(d + reach)] = BlurredStep((d + 0.5) * profile.step, 0, sigma);
    // Sums of 1, x and what is left from each sample to the end.
    std::vector<double> tailN(static_cast<std::size_t>(count) + 1, 0), tailX(tailN), tailE(tailN);
    for (int i = count - 1; i >= 0; --i) {
        const std::size_t k = static_cast<std::size_t>(i);
        tailN[k] = tailN[k + 1] + 1;
        tailX[k] = tailX[k + 1] + c.X(i);
        tailE[k] = tailE[k + 1] + left[k];
    }
    const double clear = fit.width / 2 + 2 * sigma;
    for (int s = 2; s < count - 2; ++s) {
        const double at = c.X(s) - profile.step / 2;
        bool apart = std::fabs(at - fit.centre) >= clear;
        for (int k = 0; k < std::min(fit.steps, kQcaMostSteps) && apart; ++k)
            apart = std::fabs(at - fit.stepAt[k]) >= 2 * sigma;
        if (!apart)
            continue;
        const int after = std::min(count, s + reach + 1);
        const std::size_t tail = static_cast<std::size_t>(after);
        double ss = tailN[tail], sxs = tailX[tail], sss = tailN[tail], ses = tailE[tail];
        for (int i = std::max(0, s - reach); i < after; ++i) {
            const double x = c.X(i), t = table[static_cast<std::size_t>(i - s + reach)];
            ss += t;
            sxs += x * t;
            sss += t * t;
            ses += left[static_cast<std::size_t>(i)] * t;
        }
        const double own = sss - (c.sxx * ss * ss - 2 * c.sx * ss * sxs + c.n * sxs * sxs) / det;
        if (!(own > 1e-9))
            continue;
        const double explained = ses * ses / own;
        if (explained > best.explained) {
            best.explained = explained;
            best.at = at;
        }
    }
    return best;
}

double TubeResidual(const QcaProfileSamples& profile, QcaVesselKind kind, double sigma, double centre,
                    double width, QcaProfileFit* fit, const QcaProfileKnown& known) {
    if (!profile.values || profile.count < 8)
        return HUGE_VAL;
    const Context c(profile, kind, sigma, known);
    return Residual(c, centre, width, fit);
}

QcaProfileFit FitTubeProfile(const QcaProfileSamples& profile, QcaVesselKind kind, double sigma,
                             double expectedWidth, double centreRange, double widthLimit,
                             const QcaProfileFit* start, const QcaProfileKnown& known) {
    QcaProfileFit best;
    if (!profile.values || profile.count < 8 || !(sigma > 0) || !(widthLimit > 0))
        return best;
    const Context c(profile, kind, sigma, known);
    const double lowest = 0.05;
    auto cost = [&](double centre, double width) {
        if (std::fabs(centre) > centreRange || width < lowest || width > widthLimit)
            return HUGE_VAL;
        return Residual(c, centre, width, nullptr);
    };
    // A coarse look over widths from a tenth to twice the expected one, and centres across the range,
    // so that a narrowing far below the width before it is found as well as the vessel's own width.
    double bestCentre = start ? std::clamp(start->centre, -centreRange, centreRange) : 0;
    double bestWidth = std::clamp(start ? start->width : expectedWidth, lowest, widthLimit);
    double bestCost = cost(bestCentre, bestWidth);
    const double from = std::max(lowest, kQcaNarrowestLooked * expectedWidth),
                 stop = std::min(widthLimit, 2 * expectedWidth);
    constexpr int kWidths = 14;
    for (int w = 0; w <= kWidths && !start; ++w) {
        const double width = from * std::pow(stop / from, static_cast<double>(w) / kWidths);
        for (int k = -2; k <= 2; ++k) {
            const double centre = centreRange * k / 2.5;
            const double v = cost(centre, width);
            if (v < bestCost) {
                bestCost = v;
                bestCentre = centre;
                bestWidth = width;
            }
        }
    }
    if (!std::isfinite(bestCost))
        return best;
    // Nelder-Mead over centre and width from the best coarse point. Going on from a neighbour's fit the
    // answer is near: a small first step.
    const double dc = start ? 0.1 : std::max(0.25, centreRange / 5),
                 dw = start ? std::max(0.02, 0.02 * bestWidth) : std::max(0.1, 0.1 * bestWidth);
    const QcaSimplexPoint least =
        QcaLeastBySimplex(cost, QcaSimplexPoint{bestCentre, bestWidth, bestCost}, dc, dw, 2e-3, 120, INT_MAX);
    if (!std::isfinite(least.f))
        return best;
    Residual(c, least.x, least.y, &best);
    best.valid = best.darkness > 0;
    return best;
}

double QcaMedian(std::vector<double> values) {
    if (values.empty())
        return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}
