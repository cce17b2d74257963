// The widths along a tracked vessel. The tracking's nodes give the centreline; every pixel along it the
// frame's profile across the vessel is fitted with the picture of a contrast-filled tube (QcaProfileFit),
// with the blur, the vessel's kind and the frame's scale (intensities or their logarithm) measured on the
// healthy vessel at both ends of the segment. The widths are then smoothed only as much as the noise
// measured on the healthy vessel asks; the lowest one comes from a parabola fitted to the widths around the
// narrowest through the blur along the vessel, so that the tip of a short narrowing keeps its width (unless
// it lies within the scatter of a long floor around it, whose mean it then is); and a lumen below the
// blur's reach is judged by the darkness it adds up to across the vessel. Where the noise leaves no
// narrowing to measure, the run says so.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaBackground.h"
#include "platform/gdi/detail/bands.h"

namespace {

constexpr double kStationStep = 1.0;      // column pixels between profiles along the vessel
constexpr double kSampleStep = 0.5;       // pixels between samples across it
constexpr int kLines = 2;                 // lines each side of the profile's own, averaged against the noise
constexpr double kLineSpacing = 0.5;      // pixels
constexpr double kCurveScale = 4.0;       // pixels: the centreline is smoothed over this scale
constexpr double kEndShare = 0.2;         // of the segment at each end: the healthy vessel
constexpr int kHealthyPerEnd = 6;         // profiles the blur and the kind are measured on
constexpr double kMinimumContrast = 4;    // a tube's darkness over its standard error, to count as seen
constexpr double kSpreadTarget = 0.012;   // of the reference: the widths' scatter smoothing aims at
constexpr double kLongestSmoothing = 0.2; // of the reference width: smoothing's half-length at most
constexpr double kMinimumStretch = 0.2;   // of the reference width: the lowest width's fit each side
constexpr double kNoisyMinimum = 0.035; // of the reference: the lowest width's error beyond which it is noise
constexpr double kFloorDepth = 0.1;     // of the reference: how far above a tip its floor is looked for
constexpr double kFloorLonger = 1.5;    // times the stations a tip's parabola keeps there: a floor
constexpr double kStandsOut = 3;        // scatters of its floor a tip lies below it
constexpr double kSteadyWidth = 0.25;   // of the width: a change a pixel along a fit goes on from
constexpr double kSameWidth = 0.01;     // pixels
constexpr double kAtBound = 0.98;       // of the widest width searched: a fit held there
constexpr int kRunLength = 40;          // profiles fitted one from the other on one thread
constexpr double kEvenEvidence = 0.5;   // an even tube's unexplained share against a round one's
constexpr double kEvenWidth = 8;        // pixels: the narrowest vessel an even tube is considered for
constexpr double kNarrowestBlur = 0.4;  // pixels: the blur's search range
constexpr double kWidestBlur = 4.0;
constexpr double kBlurPerWidth = 0.22; // of the vessel's width: the widest blur told apart from it
constexpr int kFirstBlurSteps = 4;     // of the blur's search for each kind and scale
constexpr int kBlurSteps = 11;         // of the chosen one's, to a hundredth of a pixel
constexpr double kQuieterAtMost = 0.5; // the noise of widths of a known darkness against free ones, at least
constexpr double kStepEvidence = 100;  // a step's share of the residual over the noise's, to be fitted
constexpr double kNearLimit = 2;       // lumens narrower than this many resolution limits are near it
constexpr double kSeenAtSignal = 5;    // signal to noise a lumen needs to be found by the fit
constexpr double kVesselMargin = 3;    // pixels beyond the tracked half-width the vessel may lie

struct CurvePoint {
    double x = 0, y = 0;   // pixels, mirrored rows
    double ex = 0, ey = 0; // unit direction across the curve, column pixels (rows scaled)
};

// The curve through points (x, y) at arc lengths s, smoothed by a local quadratic fit with Gaussian weights
// of `scale`: a curve's bend is kept, a point's jitter is not.
CurvePoint SmoothedAt(const std::vector<double>& s, const std::vector<double>& x,
                      const std::vector<double>& y, double at, double scale, double rowScale) {
    double m[3][3] = {}, rx[3] = {}, ry[3] = {};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double d = s[i] - at;
        if (std::fabs(d) > 3 * scale)
            continue;
        const double w = std::exp(-d * d / (2 * scale * scale));
        const double basis[3] = {1, d, d * d};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b)
                m[a][b] += w * basis[a] * basis[b];
            rx[a] += w * basis[a] * x[i];
            ry[a] += w * basis[a] * y[i];
        }
    }
    double bx[3], by[3];
    CurvePoint p;
    if (!QcaSolve3(m, rx, bx) || !QcaSolve3(m, ry, by)) {
        // Too few points for a bend (the tracking's nodes can lie far apart): along the chord between the
        // points on either side.
        const std::size_t i = static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), at) - s.begin());
        const std::size_t b =
            std::clamp<std::size_t>(i, std::min<std::size_t>(1, s.size() - 1), s.size() - 1);
        const std::size_t a = b > 0 ? b - 1 : b;
        const double t = s[b] > s[a] ? std::clamp((at - s[a]) / (s[b] - s[a]), 0.0, 1.0) : 0.0;
        bx[0] = x[a] + t * (x[b] - x[a]);
        by[0] = y[a] + t * (y[b] - y[a]);
        bx[1] = x[b] - x[a];
        by[1] = y[b] - y[a];
    }
    p.x = bx[0];
    p.y = by[0];
    const double tx = bx[1], ty = by[1] * rowScale, t = std::hypot(tx, ty);
    if (t > 0) {
        p.ex = -ty / t;
        p.ey = tx / t;
    }
    return p;
}

// The lowest width of a narrowing from the widths around it: a parabola seen through the blur along the
// vessel that every profile's width carries (a Gaussian of `blur` stations turns d^2 into d^2 + blur^2).
// A lesion's smooth tip is a parabola; a sharp one blurred looks like one, with about the curvature that
// brings its tip back. Its error from the widths' noise per station.
struct LowestWidth {
    bool valid = false;
    double at = 0; // station, to a fraction
    double width = 0;
    double error = 0;
    double curvature = 0; // of the tip's parabola, per station squared
    bool flat = false;    // no tip: the mean of a floor
};

LowestWidth FitLowestWidth(const std::vector<double>& j, const std::vector<double>& w, int narrowest,
                           double blur, double noise) {
    LowestWidth lowest;
    if (j.size() < 5)
        return lowest;
    auto fit = [&](double origin, double c[3], double& inverseFirst, double* inverseLast = nullptr) {
        double m[3][3] = {}, r[3] = {};
        for (std::size_t i = 0; i < j.size(); ++i) {
            const double d = j[i] - origin, f[3] = {1, d, d * d + blur * blur};
            for (int a = 0; a < 3; ++a) {
                for (int b = 0; b < 3; ++b)
                    m[a][b] += f[a] * f[b];
                r[a] += f[a] * w[i];
            }
        }
        const double unit[3] = {1, 0, 0}, last[3] = {0, 0, 1};
        double column[3];
        if (!QcaSolve3(m, r, c) || !QcaSolve3(m, unit, column))
            return false;
        inverseFirst = column[0];
        if (inverseLast && QcaSolve3(m, last, column))
            *inverseLast = column[2];
        return true;
    };
    double c[3], inverse = 0, inverseCurvature = 0;
    if (!fit(narrowest, c, inverse, &inverseCurvature))
        return lowest;
    // A curvature the noise could make is no tip: the narrowing is flat there, and its width the mean.
    if (!(c[2] > 2 * noise * std::sqrt(std::max(0.0, inverseCurvature)))) {
        double sum = 0;
        for (double v : w)
            sum += v;
        lowest.valid = true;
        lowest.at = narrowest;
        lowest.width = sum / static_cast<double>(w.size());
        // Widths that scatter about that mean beyond the noise hold a shape the curvature could not tell
        // from it (a tip seen through the noise): the lowest width is anywhere within that scatter.
        double squares = 0;
        for (double v : w)
            squares += (v - lowest.width) * (v - lowest.width);
        const double own = squares / std::max(1.0, static_cast<double>(w.size()) - 1);
        lowest.error = std::max(noise / std::sqrt(static_cast<double>(w.size())),
                                std::sqrt(std::max(0.0, own - noise * noise)));
        lowest.flat = true;
        return lowest;
    }
    const double at = narrowest - c[1] / (2 * c[2]);
    if (at < j.front() || at > j.back())
        return lowest;
    // Refitted about its lowest point, the parabola's width there is the constant term.
    if (!fit(at, c, inverse))
        return lowest;
    lowest.valid = true;
    lowest.at = at;
    lowest.width = c[0];
    lowest.curvature = c[2];
    // The widths' own scatter about the parabola counts too: the noise where the lumen is faint can be far
    // above what the healthy vessel shows.
    double residual = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const double d = j[i] - at, e = w[i] - c[0] - c[1] * d - c[2] * (d * d + blur * blur);
        residual += e * e;
    }
    const double own = std::sqrt(residual / std::max(1.0, static_cast<double>(j.size()) - 3));
    lowest.error = std::max(noise, own) * std::sqrt(std::max(0.0, inverse));
    return lowest;
}

// The logarithm of a blurred picture is not the blurred logarithm: where the chain blurs the intensities a
// tube made by Beer's law, fitted on their logarithm, reads narrower by a share of the blur. The width a
// fit reads on the exact picture of a tube of `width`, `darkness` (per pixel of path, or across an even
// tube) and blur, less that width.
double BeerBias(QcaVesselKind kind, double darkness, double sigma, double width, int half, double step,
                double widthLimit) {
    const double r = width / 2, dx = std::min(0.05, sigma / 8);
    const int reach = static_cast<int>(std::ceil(4 * sigma / dx));
    std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
    double total = 0;
    for (int k = -reach; k <= reach; ++k) {
        const double u = k * dx;
        total += kernel[static_cast<std::size_t>(k + reach)] = std::exp(-u * u / (2 * sigma * sigma));
    }
    std::vector<double> values(static_cast<std::size_t>(2 * half + 1));
    for (int i = -half; i <= half; ++i) {
        double sum = 0;
        for (int k = -reach; k <= reach; ++k) {
            const double u = i * step + k * dx;
            const double path = std::fabs(u) >= r              ? 0
                                : kind == QcaVesselKind::Round ? 2 * std::sqrt(r * r - u * u)
                                                               : 1;
            sum += kernel[static_cast<std::size_t>(k + reach)] * std::exp(-darkness * path);
        }
        values[static_cast<std::size_t>(i + half)] = std::log(sum / total);
    }
    QcaProfileFit start;
    start.valid = true;
    start.width = width;
    const QcaProfileSamples p{values.data(), static_cast<int>(values.size()), step};
    const QcaProfileFit fit =
        FitTubeProfile(p, kind, sigma, width, std::max(2.0, 0.4 * width), widthLimit, &start);
    return fit.valid ? fit.width - width : 0.0;
}

struct Station {
    CurvePoint at;
    std::vector<double> samples; // the profile across, once sampled; empty when it leaves the image
    bool sampled = false;
    double sigma = 0; // the blur along this profile, column pixels
    QcaProfileFit fit;
    double width = 0; // smoothed, column pixels; 0: none
};

struct Model {
    QcaVesselKind kind;
    bool logarithm;
};

bool Seen(const Station& st) {
    return st.fit.valid && st.fit.contrast >= kMinimumContrast;
}

// The size of the fourth difference of five widths one profile apart: a narrowing's smooth flanks leave it
// near zero, the widths' noise does not.
double FourthDifference(double a, double b, double c, double d, double e) {
    return std::fabs(a - 4 * b + 6 * c - 4 * d + e);
}

// A profile's values on the logarithm's scale; false when one is not positive (no intensity).
bool LogarithmOf(const std::vector<double>& samples, std::vector<double>& into) {
    into.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!(samples[i] > 0))
            return false;
        into[i] = std::log(samples[i]);
    }
    return true;
}

// The widths of the seen profiles from `from` to `to`, fitted on the logarithm with the tube's darkness
// known, each going on from its own free fit; 0 where no tube of that darkness fits.
void KnownDarknessWidths(const std::vector<Station>& stations, int from, int to, QcaVesselKind kind,
                         double darkness, double expected, double widthLimit, std::vector<double>& widths) {
    if (!(darkness > 0))
        return;
    wingdi::ForEachBand(to - from + 1, 1, [&](int first, int end) {
        std::vector<double> values;
        for (int j = from + first; j < from + end; ++j) {
            const Station& st = stations[static_cast<std::size_t>(j)];
            if (!Seen(st) || !LogarithmOf(st.samples, values))
                continue;
            const QcaProfileSamples p{values.data(), static_cast<int>(values.size()), kSampleStep};
            QcaProfileKnown known;
            known.darkness = darkness;
            known.steps = st.fit.steps;
            std::copy(st.fit.stepAt, st.fit.stepAt + kQcaMostSteps, known.stepAt);
            const QcaProfileFit fit = FitTubeProfile(
                p, kind, st.sigma, expected, std::max(2.0, 0.4 * expected), widthLimit, &st.fit, known);
            if (fit.valid)
                widths[static_cast<std::size_t>(j)] = fit.width;
        }
    });
}

} // namespace

bool CQcaAnalysis::SampleProfile(double mx, double my, double ex, double ey, int half, double step, int lines,
                                 double lineSpacing, std::vector<double>& values) const {
    values.assign(static_cast<std::size_t>(2 * half + 1), 0);
    // Pixel offsets of one column pixel along the profile and across it.
    const double px = ex, py = ey / m_rowScale, qx = -ey, qy = ex / m_rowScale;
    for (int i = -half; i <= half; ++i) {
        const double t = i * step;
        double sum = 0;
        for (int k = -lines; k <= lines; ++k) {
            const double o = k * lineSpacing;
            double v;
            if (!Sample(mx + t * px + o * qx, my + t * py + o * qy, v))
                return false;
            sum += v;
        }
        values[static_cast<std::size_t>(i + half)] = sum / (2 * lines + 1);
    }
    return true;
}

void CQcaAnalysis::MeasureWidths() {
    const std::size_t n = m_nodes.size();
    m_tooNoisy = false;
    m_narrowingMargin = 0;
    m_measuredMinimum = -1;
    if (n < 2 || m_samples.empty())
        return;
    // The tracked centreline, by arc length.
    std::vector<double> s(n), x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = m_nodes[i].centre.x;
        y[i] = m_nodes[i].centre.y;
        s[i] = i == 0 ? 0 : s[i - 1] + Distance(m_nodes[i - 1].centre, m_nodes[i].centre);
    }
    const double length = s.back();
    const int count = static_cast<int>(length / kStationStep) + 1;
    if (count < 4)
        return;
    std::vector<double> tracked;
    for (const AnalysisNode& node : m_nodes)
        if (node.diameter > 0)
            tracked.push_back(node.diameter);
    const double expected = tracked.empty() ? 10.0 : std::max(2.0, QcaMedian(tracked));

    // Intensities fall by a factor along the X-ray path: their logarithm is then what the path darkens.
    // Whether the frame holds intensities or values already proportional to the path is told below by
    // which fits the healthy vessel better; a frame with values at or below zero holds no intensities.
    bool positive = true;
    for (int row = std::max(0, static_cast<int>(m_region.top));
         positive && row < std::min(m_rows, static_cast<int>(m_region.bottom)); ++row)
        for (int column = std::max(0, static_cast<int>(m_region.left));
             column < std::min(m_columns, static_cast<int>(m_region.right)); ++column)
            if (m_samples[static_cast<std::size_t>(row) * m_columns + column] <= 0) {
                positive = false;
                break;
            }

    std::vector<Station> stations(static_cast<std::size_t>(count));
    auto place = [&](const std::vector<double>& ps, const std::vector<double>& px,
                     const std::vector<double>& py, double scale) {
        for (int j = 0; j < count; ++j) {
            Station& st = stations[static_cast<std::size_t>(j)];
            st.at = SmoothedAt(ps, px, py, j * kStationStep, scale, m_rowScale);
            st.sampled = false;
        }
    };
    place(s, x, y, kCurveScale);
    const double reach = 0.75 * expected + 8;
    const int half = static_cast<int>(std::ceil(reach / kSampleStep));
    // The profiles are fitted on the frame with its background levelled; the frame comes back after.
    std::vector<int16_t> levelled;
    {
        std::vector<QcaCentrePoint> centreline;
        for (const Station& st : stations)
            centreline.push_back(QcaCentrePoint{st.at.x, st.at.y, st.at.ex, st.at.ey});
        constexpr double kInterpolated = 3; // pixels: the lines averaged and the interpolation's support
        if (LevelBackground(m_samples.data(), m_columns, m_rows, m_rowScale, centreline,
                            0.5 * expected + kVesselMargin, reach + kInterpolated, levelled))
            m_samples.swap(levelled);
    }
    struct Restore {
        std::vector<int16_t>& frame;
        std::vector<int16_t>& original;
        ~Restore() {
            if (!original.empty())
                frame.swap(original);
        }
    } restore{m_samples, levelled};
    const double widthLimit = 2 * reach - 4;
    auto directionalSigma = [&](const Station& st, double sigma) {
        return sigma * std::sqrt(st.at.ex * st.at.ex + m_rowScale * m_rowScale * st.at.ey * st.at.ey);
    };
    auto fitStation = [&](Station& st, Model model, double sigma, const QcaProfileFit* start,
                          bool steps = false) {
        st.fit = QcaProfileFit{};
        st.sigma = directionalSigma(st, sigma);
        if (!st.sampled) {
            st.sampled = true;
            if (!SampleProfile(st.at.x, st.at.y, st.at.ex, st.at.ey, half, kSampleStep, kLines, kLineSpacing,
                               st.samples))
                st.samples.clear();
        }
        if (st.samples.empty())
            return;
        std::vector<double> fitted;
        if (!model.logarithm)
            fitted = st.samples;
        else if (!LogarithmOf(st.samples, fitted))
            return;
        const QcaProfileSamples p{fitted.data(), static_cast<int>(fitted.size()), kSampleStep};
        st.fit = FitTubeProfile(p, model.kind, st.sigma, expected, std::max(2.0, 0.4 * expected), widthLimit,
                                start);
        // The edge of a bone or of the diaphragm crossing the profile steps its background, which a line
        // follows only by tilting and moving the borders: steps that explain far more than the noise are
        // fitted with the tube, one after the other.
        auto stepped = [&](QcaProfileFit fit) {
            for (int more = 0; fit.valid && more < kQcaMostSteps; ++more) {
                const QcaBackgroundStep step = FindBackgroundStep(p, fit, model.kind, st.sigma);
                const double rest = std::max(fit.residual - step.explained, 1e-300);
                if (!(step.explained > kStepEvidence * rest / std::max(1, p.count - 7)))
                    break;
                QcaProfileKnown known;
                known.steps = fit.steps + 1;
                std::copy(fit.stepAt, fit.stepAt + fit.steps, known.stepAt);
                known.stepAt[fit.steps] = step.at;
                const QcaProfileFit refit =
                    FitTubeProfile(p, model.kind, st.sigma, expected, std::max(2.0, 0.4 * expected),
                                   widthLimit, &fit, known);
                if (!(refit.valid && refit.residual < fit.residual))
                    break;
                fit = refit;
            }
            return fit;
        };
        if (steps)
            st.fit = stepped(st.fit);
        // A width held at the search's bound measured nothing: the profile's darkness is no tube of a
        // width it can hold (noise, or the background's slope, fitted as the vessel).
        if (st.fit.valid && st.fit.width >= kAtBound * widthLimit)
            st.fit.valid = false;
    };

    // Every profile in turn, each fit going on from the one before, a pixel away; where the width changes
    // fast, or no vessel is seen from there, the widths are looked over afresh and the better fit is kept.
    // The profiles go in runs of a fixed length, each run begun afresh, the runs on several threads at
    // once: the widths are the same whatever the number of threads.
    auto fitAlong = [&](Model model, double sigma, int stride, bool steps = false) {
        const int fits = (count + stride - 1) / stride;
        const int runs = (fits + kRunLength - 1) / kRunLength;
        wingdi::ForEachBand(runs, 1, [&](int firstRun, int endRun) {
            for (int run = firstRun; run < endRun; ++run) {
                const QcaProfileFit* before = nullptr;
                for (int k = run * kRunLength; k < std::min(fits, (run + 1) * kRunLength); ++k) {
                    Station& st = stations[static_cast<std::size_t>(k * stride)];
                    fitStation(st, model, sigma, before, steps);
                    if (before &&
                        !(st.fit.valid && st.fit.contrast >= kMinimumContrast &&
                          std::fabs(st.fit.width - before->width) <= kSteadyWidth * before->width)) {
                        const QcaProfileFit warm = st.fit;
                        fitStation(st, model, sigma, nullptr, steps);
                        if (warm.valid && (!st.fit.valid || warm.residual < st.fit.residual))
                            st.fit = warm;
                    }
                    before = st.fit.valid ? &st.fit : nullptr;
                }
            }
        });
    };

    // First look with a typical blur, to find where the vessel runs: its fitted centres make the centreline.
    constexpr double kFirstSigma = 1.0;
    const Model firstModel{QcaVesselKind::Round, false};
    // Every third profile is enough for a centreline smoothed over four pixels.
    constexpr int kFirstStride = 3;
    std::vector<QcaProfileFit> firstLook; // the first look's fits, every kFirstStride profiles
    {
        std::vector<double> cs, cx, cy;
        fitAlong(firstModel, kFirstSigma, kFirstStride);
        for (int j = 0; j < count; j += kFirstStride) {
            firstLook.push_back(stations[static_cast<std::size_t>(j)].fit);
            const Station& st = stations[static_cast<std::size_t>(j)];
            if (!st.fit.valid || st.fit.contrast < kMinimumContrast)
                continue;
            cs.push_back(j * kStationStep);
            cx.push_back(st.at.x + st.fit.centre * st.at.ex);
            cy.push_back(st.at.y + st.fit.centre * st.at.ey / m_rowScale);
        }
        if (cs.size() >= 4)
            place(cs, cx, cy, kCurveScale);
    }

    // The healthy vessel: the ends of the segment, where the person clicked on it.
    std::vector<int> healthy;
    {
        const int zone = std::max(3, static_cast<int>(kEndShare * count));
        for (int end = 0; end < 2; ++end)
            for (int k = 0; k < kHealthyPerEnd; ++k) {
                const int j = std::min(zone - 1, k * zone / kHealthyPerEnd);
                healthy.push_back(end == 0 ? j : count - 1 - j);
            }
        std::sort(healthy.begin(), healthy.end());
        healthy.erase(std::unique(healthy.begin(), healthy.end()), healthy.end());
    }
    // Blur, kind and scale: those whose fits leave the least of the healthy profiles unexplained, counted on
    // the frame's own values whatever the scale fitted.
    // A golden-section search of the blur for each kind and scale, a few steps each; the best one's search
    // then goes on to a hundredth of a pixel.
    // On a vessel a few blurs wide the blur and the width trade against each other (only the profile's
    // spread is seen): the blur looked for stays below a quarter of the vessel's width.
    const double widestBlur = std::clamp(kBlurPerWidth * expected, kNarrowestBlur + 0.4, kWidestBlur);
    struct Search {
        Model model;
        std::vector<QcaProfileFit> starts;
        double a = 0, b = 0, c = 0, d = 0, fc = 0, fd = 0;
    };
    auto unexplained = [&](Search& search, double sigma) {
        // Each healthy profile on its own thread; the sum is taken in their order, whatever the threads.
        std::vector<double> residuals(healthy.size(), HUGE_VAL);
        wingdi::ForEachBand(static_cast<int>(healthy.size()), 1, [&](int first, int end) {
            for (int h = first; h < end; ++h) {
                Station& st = stations[static_cast<std::size_t>(healthy[static_cast<std::size_t>(h)])];
                // Each blur tried goes on from the first look's fit: a fit gone astray at one blur would lead
                // the next ones astray.
                const QcaProfileFit& start = search.starts[static_cast<std::size_t>(h)];
                fitStation(st, search.model, sigma, start.valid ? &start : nullptr);
                if (!st.fit.valid)
                    continue;
                double residual = 0;
                for (std::size_t i = 0; i < st.samples.size(); ++i) {
                    const double x = (static_cast<double>(i) - half) * kSampleStep;
                    const double m = QcaTubeModel(st.fit, search.model.kind, st.sigma, x);
                    const double e = st.samples[i] - (search.model.logarithm ? std::exp(m) : m);
                    residual += e * e;
                }
                residuals[static_cast<std::size_t>(h)] = residual;
            }
        });
        // Every healthy profile must be fitted: fewer would leave less unexplained.
        double total = 0;
        for (double r : residuals)
            total += r;
        return total;
    };
    const double golden = (std::sqrt(5.0) - 1) / 2;
    auto narrow = [&](Search& search, int steps) {
        for (int i = 0; i < steps; ++i) {
            if (search.fc < search.fd) {
                search.b = search.d;
                search.d = search.c;
                search.fd = search.fc;
                search.c = search.b - golden * (search.b - search.a);
                search.fc = unexplained(search, search.c);
            } else {
                search.a = search.c;
                search.c = search.d;
                search.fc = search.fd;
                search.d = search.a + golden * (search.b - search.a);
                search.fd = unexplained(search, search.d);
            }
        }
    };
    // Contrast fills a vessel round: an even tube must explain the profiles far better to be taken.
    auto share = [](const Search& search) {
        return std::min(search.fc, search.fd) /
               (search.model.kind == QcaVesselKind::Even ? kEvenEvidence : 1.0);
    };
    std::vector<Search> searches;
    for (const Model model : {Model{QcaVesselKind::Round, false}, Model{QcaVesselKind::Round, true},
                              Model{QcaVesselKind::Even, false}}) {
        if (model.logarithm && !positive)
            continue;
        // Blurred, a narrow round tube and an even one look alike: the kinds are told apart, and an even
        // tube taken, only on a vessel wide against the blur.
        if (model.kind == QcaVesselKind::Even && !(expected >= kEvenWidth))
            continue;
        Search search{model, {}, kNarrowestBlur, widestBlur};
        // Each healthy profile starts from the first look's nearest fit, centred: the profiles now cross
        // the centreline those fits drew.
        for (int j : healthy) {
            QcaProfileFit near = firstLook[static_cast<std::size_t>(j / kFirstStride)];
            near.centre = 0;
            fitStation(stations[static_cast<std::size_t>(j)], model, kFirstSigma,
                       near.valid ? &near : nullptr);
            search.starts.push_back(stations[static_cast<std::size_t>(j)].fit);
        }
        search.c = search.b - golden * (search.b - search.a);
        search.d = search.a + golden * (search.b - search.a);
        search.fc = unexplained(search, search.c);
        search.fd = unexplained(search, search.d);
        narrow(search, kFirstBlurSteps);
        searches.push_back(std::move(search));
    }
    Search* best = &searches.front();
    for (Search& search : searches)
        if (share(search) < share(*best))
            best = &search;
    narrow(*best, kBlurSteps - kFirstBlurSteps);
    const Model chosen = best->model;
    const double chosenSigma = best->fc < best->fd ? best->c : best->d;

    // Every profile with the healthy vessel's blur, kind and scale.
    fitAlong(chosen, chosenSigma, 1, true);
    if (chosen.logarithm) {
        // Each width is freed of the bias the logarithm gives a tube of its width, the healthy vessel's
        // darkness and the blur, taken between widths a few steps apart.
        std::vector<double> healthyWidths, darkness;
        for (int j : healthy)
            if (Seen(stations[static_cast<std::size_t>(j)])) {
                healthyWidths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
                darkness.push_back(stations[static_cast<std::size_t>(j)].fit.darkness);
            }
        if (!healthyWidths.empty()) {
            const double typical = QcaMedian(healthyWidths), dark = QcaMedian(darkness);
            constexpr int kBiasWidths = 12;
            std::vector<double> widths, biases;
            for (int k = 0; k <= kBiasWidths; ++k) {
                const double w = typical * 0.05 * std::pow(1.6 / 0.05, static_cast<double>(k) / kBiasWidths);
                if (w >= widthLimit)
                    break;
                widths.push_back(w);
                // Round: darkness per pixel of path, the same contrast at every width; even: across it.
                biases.push_back(BeerBias(chosen.kind, dark, chosenSigma, w, half, kSampleStep, widthLimit));
            }
            auto bias = [&](double w) {
                if (w <= widths.front())
                    return biases.front();
                for (std::size_t k = 1; k < widths.size(); ++k)
                    if (w <= widths[k])
                        return biases[k - 1] + (biases[k] - biases[k - 1]) * (w - widths[k - 1]) /
                                                   (widths[k] - widths[k - 1]);
                return biases.back();
            };
            for (Station& st : stations)
                if (st.fit.valid && !widths.empty())
                    st.fit.width = std::max(0.05, st.fit.width - bias(st.fit.width));
        }
    }

    // The widths' scatter along the healthy vessel, once a straight line is taken out of each end (a taper),
    // for each smoothing length: the shortest that brings it under the target is used.
    std::vector<double> healthyWidths;
    for (int j : healthy)
        if (Seen(stations[static_cast<std::size_t>(j)]))
            healthyWidths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
    const double reference = healthyWidths.empty() ? expected : QcaMedian(healthyWidths);
    const int zone = std::max(3, static_cast<int>(kEndShare * count));
    auto smoothed = [&](int j, int h) {
        double sum = 0;
        int k = 0;
        for (int i = std::max(0, j - h); i <= std::min(count - 1, j + h); ++i)
            if (Seen(stations[static_cast<std::size_t>(i)])) {
                sum += stations[static_cast<std::size_t>(i)].fit.width;
                ++k;
            }
        return k > 0 ? sum / k : 0.0;
    };
    auto scatter = [&](int h) {
        std::vector<double> deviations;
        for (int end = 0; end < 2; ++end) {
            std::vector<double> js, ws;
            for (int k = 0; k < zone; ++k) {
                const int j = end == 0 ? k : count - 1 - k;
                const double w = smoothed(j, h);
                if (w > 0) {
                    js.push_back(j);
                    ws.push_back(w);
                }
            }
            if (js.size() < 3)
                continue;
            double mj = 0, mw = 0;
            for (std::size_t i = 0; i < js.size(); ++i) {
                mj += js[i];
                mw += ws[i];
            }
            mj /= static_cast<double>(js.size());
            mw /= static_cast<double>(js.size());
            double sjw = 0, sjj = 0;
            for (std::size_t i = 0; i < js.size(); ++i) {
                sjw += (js[i] - mj) * (ws[i] - mw);
                sjj += (js[i] - mj) * (js[i] - mj);
            }
            const double slope = sjj > 0 ? sjw / sjj : 0;
            for (std::size_t i = 0; i < js.size(); ++i)
                deviations.push_back(std::fabs(ws[i] - mw - slope * (js[i] - mj)));
        }
        return deviations.empty() ? HUGE_VAL : 1.4826 * QcaMedian(deviations);
    };
    const int longest = std::max(1, static_cast<int>(kLongestSmoothing * reference / kStationStep));
    int smoothing = 0;
    double spread = scatter(0);
    while (spread > kSpreadTarget * reference && smoothing < longest)
        spread = scatter(++smoothing);
    m_tooNoisy = !(spread <= kSpreadTarget * reference) || healthyWidths.size() < healthy.size() / 2;
    constexpr double kNarrowedSpreads = 3; // a healthy width falls that far below the mean once in hundreds
    m_narrowingMargin = std::isfinite(spread) ? kNarrowedSpreads * spread : 0;
    for (int j = 0; j < count; ++j)
        stations[static_cast<std::size_t>(j)].width = smoothed(j, smoothing);

    // The narrowest profile. Profiles where no tube is seen between seen ones hold a lumen either too narrow
    // for the blur or too faint for the noise: a lumen at the narrowest width the blur lets the fit tell
    // would have been seen at the healthy vessel's darkness and noise, or it is the noise that hides it.
    int narrowest = -1;
    for (int j = 0; j < count; ++j)
        if (stations[static_cast<std::size_t>(j)].width > 0 &&
            (narrowest < 0 || stations[static_cast<std::size_t>(j)].width <
                                  stations[static_cast<std::size_t>(narrowest)].width))
            narrowest = j;
    if (narrowest < 0) {
        m_tooNoisy = true;
        return;
    }
    // A narrow lumen is a faint one: its widths scatter more than the healthy vessel's. The ratio is taken
    // on fourth differences, which a narrowing's smooth flanks do not move and its tip moves at one place.
    auto roughness = [&](int from, int to, std::vector<double>& into) {
        for (int j = std::max(2, from); j < std::min(count - 2, to); ++j) {
            const Station* a = &stations[static_cast<std::size_t>(j - 2)];
            if (Seen(a[0]) && Seen(a[1]) && Seen(a[2]) && Seen(a[3]) && Seen(a[4]))
                into.push_back(FourthDifference(a[0].fit.width, a[1].fit.width, a[2].fit.width,
                                                a[3].fit.width, a[4].fit.width));
        }
    };
    std::vector<double> healthyRoughness, lesionRoughness;
    roughness(0, zone, healthyRoughness);
    roughness(count - zone, count, healthyRoughness);
    const int around = std::max(5, static_cast<int>(reference / kStationStep));
    roughness(narrowest - around, narrowest + around + 1, lesionRoughness);
    // A noise-free frame's differences vanish: their floor keeps the ratio finite.
    constexpr double kRoughnessFloor = 0.01; // pixels, a width noise of a five-hundredth of a pixel
    const double ratio = lesionRoughness.size() >= 3
                             ? std::max(1.0, QcaMedian(lesionRoughness) /
                                                 std::max(kRoughnessFloor, QcaMedian(healthyRoughness)))
                             : 1.0;
    // Neighbouring profiles share lines and blur, so their noise is shared too: as many widths count as
    // independent as smoothing over five of them shows, and each counts for that many.
    const double single = scatter(0), five = scatter(2);
    const double shared =
        single > 0 && std::isfinite(five) ? std::clamp(5 * (five / single) * (five / single), 1.0, 5.0) : 1.0;
    const double perStation = std::isfinite(single) ? single * ratio * std::sqrt(shared) : 0.0;
    // The lowest width from the widths around the narrowest, as far each side as a fifth of the reference:
    // within a narrowing's flanks, and over enough widths to spread their noise. Where the widths are
    // nearly free of noise a sharp tip is fitted closer in, where a parabola still follows it.
    constexpr double kQuietWidths = 0.005; // of the reference: a width noise that leaves a tip sharp
    const int fewest = perStation < kQuietWidths * reference ? 2 : 3;
    const int stretch = std::max(fewest, static_cast<int>(kMinimumStretch * reference / kStationStep));
    double minimumSpread = HUGE_VAL;
    {
        // Contrast fills a narrowing's lumen as it fills the healthy vessel: on the logarithm's scale a
        // faint lumen's width is fitted with the healthy vessel's darkness and no longer trades against it.
        // Noise can tip the choice between the values and their logarithm on a frame of intensities: the
        // logarithm is taken where it explains the healthy vessel about as well.
        constexpr double kLogEvidence = 1.05;
        bool logScale = chosen.logarithm;
        for (const Search& search : searches)
            logScale = logScale || (search.model.logarithm && search.model.kind == chosen.kind &&
                                    share(search) <= kLogEvidence * share(*best));
        std::vector<double> known(static_cast<std::size_t>(count), 0.0);
        double noise = perStation;
        if (logScale) {
            std::vector<double> darkness, values;
            for (int j : healthy) {
                const Station& st = stations[static_cast<std::size_t>(j)];
                if (!Seen(st))
                    continue;
                if (chosen.logarithm) {
                    darkness.push_back(st.fit.darkness);
                    continue;
                }
                if (!LogarithmOf(st.samples, values))
                    continue;
                const QcaProfileSamples p{values.data(), static_cast<int>(values.size()), kSampleStep};
                const QcaProfileFit fit = FitTubeProfile(p, chosen.kind, st.sigma, expected,
                                                         std::max(2.0, 0.4 * expected), widthLimit, &st.fit);
                if (fit.valid)
                    darkness.push_back(fit.darkness);
            }
            const double healthyDarkness = QcaMedian(darkness);
            const int from = std::max(0, narrowest - around), to = std::min(count - 1, narrowest + around);
            KnownDarknessWidths(stations, from, to, chosen.kind, healthyDarkness, expected, widthLimit,
                                known);
            // Their noise is the free widths' scaled by how much rougher those were, and at least half of
            // it: differences of neighbours miss the noise they share.
            std::vector<double> freeRough, knownRough;
            for (int j = from + 2; j + 2 <= to; ++j) {
                const double* k = &known[static_cast<std::size_t>(j - 2)];
                if (k[0] > 0 && k[1] > 0 && k[2] > 0 && k[3] > 0 && k[4] > 0) {
                    const Station* a = &stations[static_cast<std::size_t>(j - 2)];
                    knownRough.push_back(FourthDifference(k[0], k[1], k[2], k[3], k[4]));
                    freeRough.push_back(FourthDifference(a[0].fit.width, a[1].fit.width, a[2].fit.width,
                                                         a[3].fit.width, a[4].fit.width));
                }
            }
            if (knownRough.size() >= 3 && QcaMedian(freeRough) > 0)
                noise = perStation *
                        std::clamp(QcaMedian(knownRough) / QcaMedian(freeRough), kQuieterAtMost, 1.0);
        }
        auto widthAt = [&](int j) {
            const double k = known[static_cast<std::size_t>(j)];
            return k > 0 ? k : stations[static_cast<std::size_t>(j)].fit.width;
        };
        std::vector<double> js, ws;
        for (int j = std::max(0, narrowest - stretch); j <= std::min(count - 1, narrowest + stretch); ++j)
            if (Seen(stations[static_cast<std::size_t>(j)])) {
                js.push_back(j);
                ws.push_back(widthAt(j));
            }
        // Each profile sees the vessel over the blur's length along it and over the lines averaged.
        double lines = 0;
        for (int k = -kLines; k <= kLines; ++k)
            lines += (k * kLineSpacing) * (k * kLineSpacing);
        lines /= 2 * kLines + 1;
        const Station& st = stations[static_cast<std::size_t>(narrowest)];
        const double tx = st.at.ey, ty = -st.at.ex;
        const double b = chosenSigma * std::sqrt(tx * tx + m_rowScale * m_rowScale * ty * ty);
        LowestWidth local = FitLowestWidth(js, ws, narrowest, std::sqrt(b * b + lines) / kStationStep, noise);
        // The run of profiles about `from` whose widths stay at or below `ceiling`.
        auto runBelow = [&](int from, double ceiling, int& lo, int& hi) {
            auto within = [&](int j) {
                return j >= 0 && j < count && stations[static_cast<std::size_t>(j)].width > 0 &&
                       stations[static_cast<std::size_t>(j)].width <= ceiling;
            };
            lo = hi = from;
            while (within(lo - 1))
                --lo;
            while (within(hi + 1))
                ++hi;
        };
        // A floor is measured over its whole length: around its narrowest profile alone its mean would take
        // the noise that made that profile the narrowest.
        if (local.valid && local.flat) {
            int lo, hi;
            runBelow(narrowest, local.width + 2 * noise, lo, hi);
            double sum = 0;
            int k = 0;
            for (int j = lo; j <= hi; ++j)
                if (Seen(stations[static_cast<std::size_t>(j)])) {
                    sum += widthAt(j);
                    ++k;
                }
            if (k > static_cast<int>(js.size())) {
                local.width = sum / k;
                local.error = noise / std::sqrt(static_cast<double>(k));
            }
        }
        // A tip the noise dug into a floor: within a tenth of the reference above it the widths run on far
        // longer than its parabola would keep them, and the tip does not stand out of the scatter of the
        // floor beyond its own reach. The healthy vessel's noise can miss the floor's, whose widths wander
        // together over several profiles.
        if (local.valid && !local.flat && local.curvature > 0) {
            const double blurStations = std::sqrt(b * b + lines) / kStationStep;
            const double depth = std::max(kFloorDepth * reference, 3 * noise);
            const int from = std::clamp(static_cast<int>(std::lround(local.at)), 0, count - 1);
            int lo, hi;
            runBelow(from, local.width + depth, lo, hi);
            std::vector<double> floor, beyond;
            for (int j = lo; j <= hi; ++j)
                if (Seen(stations[static_cast<std::size_t>(j)])) {
                    floor.push_back(widthAt(j));
                    if (std::abs(j - from) > stretch)
                        beyond.push_back(widthAt(j));
                }
            const double kept =
                1 + 2 * std::sqrt(std::max(0.0, depth / local.curvature - blurStations * blurStations));
            constexpr std::size_t kFewest = 4; // widths beyond the tip for the floor's scatter
            if (static_cast<double>(floor.size()) > kFloorLonger * kept && beyond.size() >= kFewest) {
                const auto meanOf = [](const std::vector<double>& v) {
                    double sum = 0;
                    for (double x : v)
                        sum += x;
                    return sum / static_cast<double>(v.size());
                };
                const double level = meanOf(beyond);
                double squares = 0;
                for (double v : beyond)
                    squares += (v - level) * (v - level);
                const double scatter = std::sqrt(squares / static_cast<double>(beyond.size() - 1));
                if (level - local.width < kStandsOut * scatter) {
                    local.flat = true;
                    local.width = meanOf(floor);
                    // No surer than the tip it replaces.
                    local.error = std::max(local.error, std::max(noise, scatter * std::sqrt(shared)) /
                                                            std::sqrt(static_cast<double>(floor.size())));
                }
            }
        }
        if (local.valid) {
            const int at = std::clamp(static_cast<int>(std::lround(local.at)), 0, count - 1);
            if (stations[static_cast<std::size_t>(at)].width > 0) {
                narrowest = at;
                stations[static_cast<std::size_t>(at)].width = std::max(0.05, local.width);
                minimumSpread = local.error;
            }
        }
    }
    bool minimumNoisy = !(minimumSpread <= kNoisyMinimum * reference);
    // Widths that differ by less than their scatter are one width: the first of them is the minimum.
    for (int j = std::max(0, narrowest - stretch); j < narrowest; ++j)
        if (stations[static_cast<std::size_t>(j)].width > 0 &&
            stations[static_cast<std::size_t>(j)].width <=
                stations[static_cast<std::size_t>(narrowest)].width +
                    std::max(kSameWidth, std::isfinite(minimumSpread) ? minimumSpread : 0.0)) {
            stations[static_cast<std::size_t>(j)].width = stations[static_cast<std::size_t>(narrowest)].width;
            narrowest = j;
            break;
        }
    int firstSeen = -1, lastSeen = -1;
    for (int j = 0; j < count; ++j)
        if (Seen(stations[static_cast<std::size_t>(j)])) {
            lastSeen = j;
            if (firstSeen < 0)
                firstSeen = j;
        }
    const Station& at = stations[static_cast<std::size_t>(narrowest)];
    m_blurSigma = at.sigma;
    const double limit = kResolvableSigmas * at.sigma;
    // Profiles where no tube is seen, between seen lumens near that limit, hold a lumen too narrow for the
    // blur or too faint for the noise.
    int hidden = -1;
    for (int j = firstSeen + 1; j < lastSeen; ++j) {
        if (Seen(stations[static_cast<std::size_t>(j)]))
            continue;
        int before = j - 1, after = j + 1;
        while (!Seen(stations[static_cast<std::size_t>(before)]))
            --before;
        while (!Seen(stations[static_cast<std::size_t>(after)]))
            ++after;
        if (stations[static_cast<std::size_t>(before)].fit.width < kNearLimit * limit &&
            stations[static_cast<std::size_t>(after)].fit.width < kNearLimit * limit &&
            (hidden < 0 || std::abs(j - narrowest) < std::abs(hidden - narrowest)))
            hidden = j;
    }
    double minimumWidth = at.width;
    int minimumStation = narrowest;
    if (hidden >= 0) {
        // A lumen at the limit would have stood this clearly out of the healthy vessel's noise.
        std::vector<double> darkness, noise;
        for (int j : healthy)
            if (Seen(stations[static_cast<std::size_t>(j)])) {
                darkness.push_back(stations[static_cast<std::size_t>(j)].fit.darkness);
                noise.push_back(stations[static_cast<std::size_t>(j)].fit.noise);
            }
        double energy = 0;
        for (int i = -half; i <= half; ++i) {
            const double k = QcaTubeDarkness(chosen.kind, i * kSampleStep, limit / 2, at.sigma);
            energy += k * k;
        }
        const double signal = QcaMedian(darkness) * std::sqrt(energy), level = QcaMedian(noise);
        minimumNoisy = !(level > 0 && signal / level >= kSeenAtSignal);
        if (!minimumNoisy) {
            minimumWidth = std::min(minimumWidth, 0.5 * limit);
            minimumStation = hidden;
        }
    } else {
        // Below the blur's reach a fitted width tells little, but the darkness a lumen adds up to across
        // the vessel still tells its cross-section, whatever the blur and whether or not a tube is seen:
        // against the healthy vessel's, filled with the same contrast, it gives the lumen's width.
        auto crossSection = [&](const Station& st) {
            const std::size_t n = st.samples.size();
            const std::size_t outer = n / 5;
            if (outer < 2)
                return 0.0;
            auto value = [&](std::size_t i) {
                return chosen.logarithm ? std::log(std::max(st.samples[i], 1e-9)) : st.samples[i];
            };
            // The background from the profile's outer fifths, a straight line between their means.
            double left = 0, right = 0;
            for (std::size_t i = 0; i < outer; ++i) {
                left += value(i);
                right += value(n - 1 - i);
            }
            left /= static_cast<double>(outer);
            right /= static_cast<double>(outer);
            const double from = (static_cast<double>(outer) - 1) / 2, to = static_cast<double>(n - 1) - from;
            double sum = 0;
            for (std::size_t i = outer; i + outer < n; ++i) {
                const double t = (static_cast<double>(i) - from) / (to - from);
                sum += left + t * (right - left) - value(i);
            }
            return sum * kSampleStep;
        };
        auto widthOf = [&](double share) {
            share = std::max(0.0, share);
            return reference * (chosen.kind == QcaVesselKind::Round ? std::sqrt(share) : share);
        };
        std::vector<double> areas, shares;
        for (int j : healthy)
            if (!stations[static_cast<std::size_t>(j)].samples.empty())
                areas.push_back(crossSection(stations[static_cast<std::size_t>(j)]));
        const double healthyArea = QcaMedian(areas);
        for (double a : areas)
            shares.push_back(std::fabs(a / healthyArea - 1));
        // The narrowest cross-section near the minimum over three and over five profiles: the shorter keeps
        // a short narrowing's tip, the longer spreads more noise. Below the limit by more than the
        // cross-sections scatter (neighbouring profiles share about half their noise), the lumen is too
        // narrow; near it, the noise decides, unless the lowest width is itself below the limit by more than
        // its own error.
        const double shareScatter = 1.4826 * QcaMedian(shares);
        bool judged = false;
        for (int sectionHalf = 1; sectionHalf <= 2 && healthyArea > 0 && !judged; ++sectionHalf) {
            const int span = 2 * sectionHalf + 1;
            double share = HUGE_VAL;
            int at = -1;
            for (int j = std::max(sectionHalf, narrowest - around);
                 j <= std::min(count - 1 - sectionHalf, narrowest + around); ++j) {
                double sum = 0;
                bool whole = true;
                for (int k = j - sectionHalf; k <= j + sectionHalf && whole; ++k) {
                    whole = !stations[static_cast<std::size_t>(k)].samples.empty();
                    // A profile brighter than its background beyond the noise does not cross the vessel (its
                    // course was lost there): no cross-section is read from it.
                    const double a = whole ? crossSection(stations[static_cast<std::size_t>(k)]) : 0;
                    whole = whole && a / healthyArea > -3 * shareScatter;
                    sum += a;
                }
                if (whole && sum / span / healthyArea < share) {
                    share = sum / span / healthyArea;
                    at = j;
                }
            }
            if (at < 0)
                continue;
            const double error = shareScatter * std::sqrt(2.0 / span);
            // Where a tube of some width is seen clearly, a small cross-section is the profile's, not the
            // lumen's (a profile off the vessel's course): no lumen below the limit is said there.
            const Station& there = stations[static_cast<std::size_t>(at)];
            const bool fitsAgree = !Seen(there) || there.fit.width < kNearLimit * limit;
            if (fitsAgree && widthOf(share + 2 * error) < limit) {
                minimumWidth = std::min(minimumWidth, widthOf(share));
                minimumStation = at;
                minimumNoisy = false;
                judged = true;
            } else if (widthOf(share) < limit && !(minimumWidth + 2 * minimumSpread < limit)) {
                minimumNoisy = true;
            }
        }
        if (!judged && minimumWidth < limit)
            minimumNoisy = minimumNoisy || !(minimumWidth + 2 * minimumSpread < limit);
    }
    // A lumen surely below the limit is said too narrow whatever the healthy vessel's noise: no width is
    // printed for it, and its reduction's bound holds.
    m_tooNoisy = minimumNoisy || (m_tooNoisy && !(minimumWidth < limit));

    // The nodes take their widths, centres and borders from the profile at their place along the vessel;
    // the node nearest the narrowest profile moves onto it.
    auto apply = [&](AnalysisNode& node, const Station& st, double width) {
        const double cx = st.at.x + (st.fit.valid ? st.fit.centre : 0) * st.at.ex;
        const double cy = st.at.y + (st.fit.valid ? st.fit.centre : 0) * st.at.ey / m_rowScale;
        node.centre.x = static_cast<float>(cx);
        node.centre.y = static_cast<float>(cy);
        node.diameter = static_cast<float>(width);
        node.border1.x = static_cast<float>(cx + width / 2 * st.at.ex);
        node.border1.y = static_cast<float>(cy + width / 2 * st.at.ey / m_rowScale);
        node.border2.x = static_cast<float>(cx - width / 2 * st.at.ex);
        node.border2.y = static_cast<float>(cy - width / 2 * st.at.ey / m_rowScale);
    };
    std::size_t closest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A node whose own profile saw no vessel takes the nearest one that did: the tracking's width there
        // was measured on the steepest points, not on the vessel's picture.
        const int j = std::clamp(static_cast<int>(std::lround(s[i] / kStationStep)), 0, count - 1);
        for (int k = 0; k < count; ++k) {
            const int below = j - k, above = j + k;
            const Station* st = below >= 0 && stations[static_cast<std::size_t>(below)].width > 0
                                    ? &stations[static_cast<std::size_t>(below)]
                                : above < count && stations[static_cast<std::size_t>(above)].width > 0
                                    ? &stations[static_cast<std::size_t>(above)]
                                    : nullptr;
            if (st) {
                apply(m_nodes[i], *st, st->width);
                break;
            }
        }
        if (std::fabs(s[i] - minimumStation * kStationStep) <
            std::fabs(s[closest] - minimumStation * kStationStep))
            closest = i;
    }
    apply(m_nodes[closest], stations[static_cast<std::size_t>(minimumStation)], std::max(0.05, minimumWidth));
    m_measuredMinimum = static_cast<int>(closest);
}
