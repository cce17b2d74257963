// Placing the profiles along the vessel and fitting the picture of a contrast-filled tube to each
// (QcaProfileFit): the first look that finds where the vessel runs, the choice of blur, kind and scale on
// the healthy vessel, and every profile's fit with them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaWidthSteps.h"
#include "platform/gdi/detail/bands.h"

namespace {

constexpr double kAtBound = 0.98;      // of the widest width searched: a fit held there
constexpr double kSteadyWidth = 0.25;  // of the width: a change a pixel along a fit goes on from
constexpr int kRunLength = 40;         // profiles fitted one from the other on one thread
constexpr double kStepEvidence = 100;  // a step's share of the residual over the noise's, to be fitted
constexpr double kEvenEvidence = 0.5;  // an even tube's unexplained share against a round one's
constexpr double kEvenWidth = 8;       // pixels: the narrowest vessel an even tube is considered for
constexpr double kNarrowestBlur = 0.4; // pixels: the blur's search range
constexpr double kWidestBlur = 4.0;
constexpr double kBlurPerWidth = 0.22; // of the vessel's width: the widest blur told apart from it
constexpr int kFirstBlurSteps = 4;     // of the blur's search for each kind and scale
constexpr int kBlurSteps = 11;         // of the chosen one's, to a hundredth of a pixel

// The curve through points (x, y) at arc lengths s at arc length `at`, smoothed by a local quadratic fit
// with Gaussian weights of `scale`, with its unit direction across.
QcaCentrePoint SmoothedAt(const std::vector<double>& s, const std::vector<double>& x,
                          const std::vector<double>& y, double at, double scale, double rowScale) {
    double m[3][3] = {}, rx[3] = {}, ry[3] = {};
    // Arc lengths ascend: the points within three scales of `at` lie between two found by halving, a pixel
    // wider than the reach so that the test below alone decides.
    const double reach = 3 * scale + 1;
    const std::size_t first =
        static_cast<std::size_t>(std::lower_bound(s.begin(), s.end(), at - reach) - s.begin());
    const std::size_t end =
        static_cast<std::size_t>(std::upper_bound(s.begin(), s.end(), at + reach) - s.begin());
    for (std::size_t i = first; i < end; ++i) {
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
    QcaCentrePoint p;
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

// The blur along the station's profile from the blur along the vessel's run.
double DirectionalSigma(const QcaStation& st, double sigma, double rowScale) {
    return sigma * std::sqrt(st.at.ex * st.at.ex + rowScale * rowScale * st.at.ey * st.at.ey);
}

// The edge of a bone or of the diaphragm crossing the profile steps its background, which a line follows
// only by tilting and moving the borders: steps that explain far more than the noise are fitted with the
// tube, one after the other.
QcaProfileFit WithBackgroundSteps(const QcaProfileSetting& setting, const QcaProfileSamples& p,
                                  QcaVesselKind kind, double sigma, QcaProfileFit fit) {
    for (int more = 0; fit.valid && more < kQcaMostSteps; ++more) {
        const QcaBackgroundStep step = FindBackgroundStep(p, fit, kind, sigma);
        const double rest = std::max(fit.residual - step.explained, 1e-300);
        if (!(step.explained > kStepEvidence * rest / std::max(1, p.count - 7)))
            break;
        QcaProfileKnown known;
        known.steps = fit.steps + 1;
        std::copy(fit.stepAt, fit.stepAt + fit.steps, known.stepAt);
        known.stepAt[fit.steps] = step.at;
        const QcaProfileFit refit = FitTubeProfile(p, kind, sigma, setting.expected, QcaCentreRange(setting),
                                                   setting.widthLimit, &fit, known);
        if (!(refit.valid && refit.residual < fit.residual))
            break;
        fit = refit;
    }
    return fit;
}

// The profile on the model's scale: `samples` themselves, or their logarithm in `logarithms`; null where
// there is none (nothing read, or a value at or below zero).
const std::vector<double>* OnScale(const std::vector<double>& samples, bool logarithm,
                                   std::vector<double>& logarithms) {
    if (samples.empty() || (logarithm && !QcaLogarithmOf(samples, logarithms)))
        return nullptr;
    return logarithm ? &logarithms : &samples;
}

// The tube fitted to a station's profile on the model's scale (`fitted`, OnScale's), with the blur `along`
// the profile: QcaFitStation's fit, the station left as it is.
QcaProfileFit FitOnScale(const QcaProfileSetting& setting, const std::vector<double>* fitted,
                         QcaWidthModel model, double along, const QcaProfileFit* start, bool steps) {
    QcaProfileFit fit;
    if (!fitted)
        return fit;
    const QcaProfileSamples p{fitted->data(), static_cast<int>(fitted->size()), kQcaSampleStep};
    fit = FitTubeProfile(p, model.kind, along, setting.expected, QcaCentreRange(setting), setting.widthLimit,
                         start);
    if (steps)
        fit = WithBackgroundSteps(setting, p, model.kind, along, fit);
    // A width held at the search's bound measured nothing: the profile's darkness is no tube of a width it
    // can hold (noise, or the background's slope, fitted as the vessel).
    if (fit.valid && fit.width >= kAtBound * setting.widthLimit)
        fit.valid = false;
    return fit;
}

// The station's profile read, once.
void Sample(const QcaProfileSetting& setting, QcaStation& st) {
    if (st.sampled)
        return;
    st.sampled = true;
    if (!QcaSampleProfile(setting.frame, st.at.x, st.at.y, st.at.ex, st.at.ey, setting.half, kQcaSampleStep,
                          kQcaProfileLines, kQcaLineSpacing, st.samples))
        st.samples.clear();
}

// A golden-section search of the blur for one model: the bracket [a, b] and its two inner points.
struct BlurSearch {
    QcaWidthModel model;
    std::vector<QcaProfileFit> starts; // each healthy station's, the first look's fit at a typical blur
    double a = 0, b = 0, c = 0, d = 0, fc = 0, fd = 0;
    double fa = HUGE_VAL, fb = HUGE_VAL;             // the bracket's ends, once evaluated as inner points
    bool interpolated = false;                       // its least taken between its points (LeastUnexplained)
    std::vector<std::vector<double>> logarithms;     // each healthy station's profile's, on that scale
    std::vector<const std::vector<double>*> onScale; // each healthy station's profile on the model's scale
};

// The residual the search's model fitted at blur `sigma` leaves on the `h`-th healthy station's profile (read
// beforehand), on the frame's own values whatever the scale fitted; HUGE_VAL without a fit. The fit and its
// blur along the profile come back in `fit` and `along`.
double HealthyResidual(const QcaProfileSetting& setting, const QcaStation& st, const BlurSearch& search,
                       std::size_t h, double sigma, QcaProfileFit& fit, double& along) {
    // Each blur tried goes on from the first look's fit: a fit gone astray at one blur would lead the next
    // ones astray.
    const QcaProfileFit& start = search.starts[h];
    along = DirectionalSigma(st, sigma, setting.frame.rowScale);
    fit = FitOnScale(setting, search.onScale[h], search.model, along, start.valid ? &start : nullptr, false);
    if (!fit.valid)
        return HUGE_VAL;
    double residual = 0;
    for (std::size_t i = 0; i < st.samples.size(); ++i) {
        const double x = (static_cast<double>(i) - setting.half) * kQcaSampleStep;
        const double m = QcaTubeModel(fit, search.model.kind, along, x);
        const double e = st.samples[i] - (search.model.logarithm ? std::exp(m) : m);
        residual += e * e;
    }
    return residual;
}

// How much of the healthy profiles the model's fits at blur `sigma` leave unexplained, on the frame's own
// values whatever the scale fitted. With `keep` the stations keep the fits, as the model chosen leaves them.
double Unexplained(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                   const QcaHealthyVessel& healthy, const BlurSearch& search, double sigma, bool keep) {
    // Each healthy profile on its own thread; the sum is taken in their order, whatever the threads.
    std::vector<double> residuals(healthy.stations.size(), HUGE_VAL);
    wingdi::ForEachPiece(static_cast<int>(healthy.stations.size()), [&](int h) {
        QcaStation& st = stations[static_cast<std::size_t>(healthy.stations[static_cast<std::size_t>(h)])];
        QcaProfileFit fit;
        double along = 0;
        residuals[static_cast<std::size_t>(h)] =
            HealthyResidual(setting, st, search, static_cast<std::size_t>(h), sigma, fit, along);
        if (keep) {
            st.fit = fit;
            st.sigma = along;
        }
    });
    // Every healthy profile must be fitted: fewer would leave less unexplained.
    double total = 0;
    for (double r : residuals)
        total += r;
    return total;
}

void Narrow(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
            const QcaHealthyVessel& healthy, BlurSearch& search, int steps, bool keep = false) {
    const double golden = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < steps; ++i) {
        if (search.fc < search.fd) {
            search.b = search.d;
            search.fb = search.fd;
            search.d = search.c;
            search.fd = search.fc;
            search.c = search.b - golden * (search.b - search.a);
            search.fc = Unexplained(setting, stations, healthy, search, search.c, keep);
        } else {
            search.a = search.c;
            search.fa = search.fc;
            search.c = search.d;
            search.fc = search.fd;
            search.d = search.a + golden * (search.b - search.a);
            search.fd = Unexplained(setting, stations, healthy, search, search.d, keep);
        }
    }
}

// The least a search leaves unexplained at any blur: the parabola's through its lowest point and the points
// either side, where those were evaluated. On a frame whose unsharp mask was undone the two scales explain
// the healthy vessel alike, within what a few steps of the search leave its lowest point off the least: the
// scale would be chosen by how near each search came.
double LeastUnexplained(const BlurSearch& search) {
    const double low = std::min(search.fc, search.fd);
    const bool atC = search.fc < search.fd;
    const double x0 = atC ? search.a : search.c, x1 = atC ? search.c : search.d,
                 x2 = atC ? search.d : search.b;
    const double f0 = atC ? search.fa : search.fc, f1 = low, f2 = atC ? search.fd : search.fb;
    if (!std::isfinite(f0) || !std::isfinite(f2))
        return low;
    // Divided differences: the parabola's curvature and its slope at x1.
    const double d01 = (f1 - f0) / (x1 - x0), d12 = (f2 - f1) / (x2 - x1),
                 curvature = (d12 - d01) / (x2 - x0);
    if (!(curvature > 0))
        return low;
    const double slope = d01 + curvature * (x1 - x0);
    return std::clamp(f1 - slope * slope / (4 * curvature), 0.0, low);
}

// Contrast fills a vessel round: an even tube must explain the profiles far better to be taken.
double Share(const BlurSearch& search) {
    return (search.interpolated ? LeastUnexplained(search) : std::min(search.fc, search.fd)) /
           (search.model.kind == QcaVesselKind::Even ? kEvenEvidence : 1.0);
}

} // namespace

bool QcaLogarithmOf(const std::vector<double>& samples, std::vector<double>& into) {
    into.resize(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (!(samples[i] > 0))
            return false;
        into[i] = std::log(samples[i]);
    }
    return true;
}

void QcaPlaceStations(std::vector<QcaStation>& stations, const std::vector<double>& s,
                      const std::vector<double>& x, const std::vector<double>& y, double scale,
                      double rowScale) {
    // On the calling thread: a segment's few hundred stations take a fraction of a millisecond, and on
    // processors shared with other work the caller would wait longer for a band thread's half of them.
    for (std::size_t j = 0; j < stations.size(); ++j) {
        QcaStation& st = stations[j];
        st.at = SmoothedAt(s, x, y, static_cast<double>(j) * kQcaStationStep, scale, rowScale);
        st.sampled = false;
    }
}

void QcaFitStation(const QcaProfileSetting& setting, QcaStation& st, QcaWidthModel model, double sigma,
                   const QcaProfileFit* start, bool steps) {
    st.sigma = DirectionalSigma(st, sigma, setting.frame.rowScale);
    Sample(setting, st);
    std::vector<double> logarithms;
    st.fit =
        FitOnScale(setting, OnScale(st.samples, model.logarithm, logarithms), model, st.sigma, start, steps);
}

void QcaFitAlong(const QcaProfileSetting& setting, std::vector<QcaStation>& stations, QcaWidthModel model,
                 double sigma, int stride, bool steps) {
    const int count = static_cast<int>(stations.size());
    const int fits = (count + stride - 1) / stride;
    const int runs = (fits + kRunLength - 1) / kRunLength;
    // Runs of uneven work (a fit gone astray is fitted again): each taken by whichever thread is free.
    wingdi::ForEachPiece(runs, [&](int run) {
        const QcaProfileFit* before = nullptr;
        for (int k = run * kRunLength; k < std::min(fits, (run + 1) * kRunLength); ++k) {
            QcaStation& st = stations[static_cast<std::size_t>(k * stride)];
            QcaFitStation(setting, st, model, sigma, before, steps);
            // A fit held at the centre's bound was led off the vessel, by darkness beside it (a side
            // branch's ostium): going on from it would carry it along the run. So would a width below the
            // narrowest a fresh fit looks at, where a faint lumen's darkness was traded for its width: the
            // run would keep it far up the flank beyond.
            if (before && !(st.fit.valid && st.fit.contrast >= kQcaMinimumContrast &&
                            std::fabs(st.fit.width - before->width) <= kSteadyWidth * before->width &&
                            std::fabs(st.fit.centre) < kAtBound * QcaCentreRange(setting) &&
                            st.fit.width >= kQcaNarrowestLooked * setting.expected)) {
                const QcaProfileFit warm = st.fit;
                QcaFitStation(setting, st, model, sigma, nullptr, steps);
                if (warm.valid && (!st.fit.valid || warm.residual < st.fit.residual))
                    st.fit = warm;
            }
            before = st.fit.valid ? &st.fit : nullptr;
        }
    });
}

std::vector<QcaProfileFit> QcaFirstLook(const QcaProfileSetting& setting, std::vector<QcaStation>& stations) {
    const QcaWidthModel firstModel{QcaVesselKind::Round, false};
    const int count = static_cast<int>(stations.size());
    std::vector<QcaProfileFit> firstLook;
    std::vector<double> cs, cx, cy;
    // Every third profile is enough for a centreline smoothed over four pixels.
    QcaFitAlong(setting, stations, firstModel, kQcaFirstSigma, kQcaFirstStride);
    const double rowScale = setting.frame.rowScale;
    for (int j = 0; j < count; j += kQcaFirstStride) {
        const QcaStation& st = stations[static_cast<std::size_t>(j)];
        firstLook.push_back(st.fit);
        if (!st.fit.valid || st.fit.contrast < kQcaMinimumContrast)
            continue;
        cs.push_back(j * kQcaStationStep);
        cx.push_back(st.at.x + st.fit.centre * st.at.ex);
        cy.push_back(st.at.y + st.fit.centre * st.at.ey / rowScale);
    }
    if (cs.size() >= 4)
        QcaPlaceStations(stations, cs, cx, cy, kQcaCurveScale, rowScale);
    return firstLook;
}

QcaModelChoice QcaChooseModel(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                              const QcaHealthyVessel& healthy, const std::vector<QcaProfileFit>& firstLook,
                              bool positive, bool unmasked) {
    // On a vessel a few blurs wide the blur and the width trade against each other (only the profile's
    // spread is seen): the blur looked for stays below a quarter of the vessel's width.
    const double expected = setting.expected;
    const double widestBlur = std::clamp(kBlurPerWidth * expected, kNarrowestBlur + 0.4, kWidestBlur);
    const double golden = (std::sqrt(5.0) - 1) / 2;
    std::vector<BlurSearch> searches;
    for (const QcaWidthModel model :
         {QcaWidthModel{QcaVesselKind::Round, false}, QcaWidthModel{QcaVesselKind::Round, true},
          QcaWidthModel{QcaVesselKind::Even, false}}) {
        if (model.logarithm && !positive)
            continue;
        // Blurred, a narrow round tube and an even one look alike: the kinds are told apart, and an even
        // tube taken, only on a vessel wide against the blur.
        if (model.kind == QcaVesselKind::Even && !(expected >= kEvenWidth))
            continue;
        BlurSearch search;
        search.model = model;
        search.a = kNarrowestBlur;
        search.b = widestBlur;
        search.interpolated = unmasked;
        search.c = search.b - golden * (search.b - search.a);
        search.d = search.a + golden * (search.b - search.a);
        searches.push_back(std::move(search));
    }
    const std::size_t count = healthy.stations.size();
    for (int j : healthy.stations)
        Sample(setting, stations[static_cast<std::size_t>(j)]);
    // Each model's search on a thread of its own, its fits one after the other: on processors shared with
    // other work a short stretch of fits on several threads is over before a second thread has its turn.
    // Each healthy profile starts from the first look's nearest fit, centred: the profiles now cross the
    // centreline those fits drew.
    wingdi::ForEachPiece(static_cast<int>(searches.size()), [&](int m) {
        BlurSearch& search = searches[static_cast<std::size_t>(m)];
        search.logarithms.resize(count);
        for (std::size_t h = 0; h < count; ++h) {
            const QcaStation& st = stations[static_cast<std::size_t>(healthy.stations[h])];
            search.onScale.push_back(OnScale(st.samples, search.model.logarithm, search.logarithms[h]));
            QcaProfileFit near = firstLook[static_cast<std::size_t>(healthy.stations[h] / kQcaFirstStride)];
            near.centre = 0;
            search.starts.push_back(FitOnScale(setting, search.onScale.back(), search.model,
                                               DirectionalSigma(st, kQcaFirstSigma, setting.frame.rowScale),
                                               near.valid ? &near : nullptr, false));
        }
        search.fc = Unexplained(setting, stations, healthy, search, search.c, false);
        search.fd = Unexplained(setting, stations, healthy, search, search.d, false);
        Narrow(setting, stations, healthy, search, kFirstBlurSteps);
    });
    BlurSearch* best = &searches.front();
    for (BlurSearch& search : searches)
        if (Share(search) < Share(*best))
            best = &search;
    // The stations keep the fits of the chosen model's blurs tried from here on.
    Narrow(setting, stations, healthy, *best, kBlurSteps - kFirstBlurSteps, true);
    QcaModelChoice choice;
    choice.model = best->model;
    choice.sigma = best->fc < best->fd ? best->c : best->d;
    choice.unexplained = Share(*best);
    for (const BlurSearch& search : searches)
        choice.tried.push_back(QcaModelTried{search.model, Share(search)});
    return choice;
}

void QcaFitProfiles(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                    const QcaModelChoice& choice, const QcaHealthyVessel& healthy) {
    QcaFitAlong(setting, stations, choice.model, choice.sigma, 1, true);
    if (!choice.model.logarithm)
        return;
    // Each width is freed of the bias the logarithm gives a tube of its width, the healthy vessel's
    // darkness and the blur, taken between widths a few steps apart.
    std::vector<double> healthyWidths, darkness;
    for (int j : healthy.stations)
        if (QcaSeen(stations[static_cast<std::size_t>(j)])) {
            healthyWidths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
            darkness.push_back(stations[static_cast<std::size_t>(j)].fit.darkness);
        }
    if (healthyWidths.empty())
        return;
    const double typical = QcaMedian(healthyWidths), dark = QcaMedian(darkness);
    constexpr int kBiasWidths = 12;
    std::vector<double> widths, biases;
    for (int k = 0; k <= kBiasWidths; ++k) {
        const double w = typical * 0.05 * std::pow(1.6 / 0.05, static_cast<double>(k) / kBiasWidths);
        if (w >= setting.widthLimit)
            break;
        widths.push_back(w);
        // Round: darkness per pixel of path, the same contrast at every width; even: across it.
        biases.push_back(QcaBeerBias(choice.model.kind, dark, choice.sigma, w, setting.half, kQcaSampleStep,
                                     setting.widthLimit));
    }
    auto bias = [&](double w) {
        if (w <= widths.front())
            return biases.front();
        for (std::size_t k = 1; k < widths.size(); ++k)
            if (w <= widths[k])
                return biases[k - 1] +
                       (biases[k] - biases[k - 1]) * (w - widths[k - 1]) / (widths[k] - widths[k - 1]);
        return biases.back();
    };
    for (QcaStation& st : stations)
        if (st.fit.valid && !widths.empty())
            st.fit.width = std::max(0.05, st.fit.width - bias(st.fit.width));
}

double QcaBeerBias(QcaVesselKind kind, double darkness, double sigma, double width, int half, double step,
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
