// The lowest width of a narrowing from the smoothed widths around its narrowest station: a parabola seen
// through the blur along the vessel, so that the tip of a short narrowing keeps its width, unless it lies
// within the scatter of a long floor around it, whose mean it then is.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaWidthSteps.h"
#include "platform/gdi/detail/bands.h"

namespace {

constexpr double kMinimumStretch = 0.2; // of the reference width: the lowest width's fit each side
constexpr double kQuietWidths = 0.005;  // of the reference: a width noise that leaves a tip sharp
constexpr double kLogEvidence = 1.05;   // the logarithm's unexplained share against the chosen scale's
constexpr double kQuieterAtMost = 0.5;  // the noise of widths of a known darkness against free ones, at least
constexpr double kFloorDepth = 0.1;     // of the reference: how far above a tip its floor is looked for
constexpr double kFloorLonger = 1.5;    // times the stations a tip's parabola keeps there: a floor
constexpr double kFloorTwice = 2;       // times the stations of a tip's fit a floor keeps its widths
constexpr double kStandsOut = 3;        // scatters of its floor a tip lies below it
constexpr double kMeanErrors = 2;       // errors of a shallow tip's mean its widths' noise may put it off
constexpr double kFloorReach = 2;       // noises about a floor's level its widths may stray and stay on it
constexpr int kFloorPasses = 4;         // of a floor's level and stations, at most
constexpr int kFloorScatterWidths = 5;  // a floor's widths its own scatter is read from, at least
constexpr double kFloorLeastScatter = 0.02; // pixels: a noise-free floor's widths still differ
constexpr double kLowestSameWidth = 0.01;   // pixels
constexpr double kFlatterEvidence = 0.5;    // of the parabola's residual a flatter tip's must leave at most
constexpr double kCornerEvidence = 0.5;     // of the parabola's residual a sharp tip's must leave at most
constexpr double kCornerNoises = 9;         // squared noises more that the parabola must leave than a corner
constexpr double kCornerLeaves = 4;         // squared noises a station a corner may leave unexplained
constexpr double kCornerReach =
    2; // stations each side of the parabola's lowest point a corner or a flatter tip's is sought
constexpr double kCornerSteps[] = {0.25, 0.05, 0.01}; // stations: the corner's search, then about its best

// The mean of x where above zero, x Gaussian about d with sd `blur`: a flank rising from a sharp tip seen
// through the blur.
double BlurredRamp(double d, double blur) {
    if (!(blur > 0))
        return std::max(0.0, d);
    const double u = d / blur;
    return d * 0.5 * std::erfc(-u / M_SQRT2) + blur * std::exp(-u * u / 2) / std::sqrt(2 * M_PI);
}

// A sharp tip at `at` between straight flanks, seen through the blur: the widths as a + r R(d) + l R(-d),
// R the flank's ramp. Its residual (HUGE_VAL where a flank does not rise) and the terms' inverse's first
// element.
double CornerFit(const std::vector<double>& j, const std::vector<double>& w, double at, double blur,
                 double c[3], double& inverseFirst) {
    double m[3][3] = {}, r[3] = {};
    for (std::size_t i = 0; i < j.size(); ++i) {
        const double d = j[i] - at, f[3] = {1, BlurredRamp(d, blur), BlurredRamp(-d, blur)};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b)
                m[a][b] += f[a] * f[b];
            r[a] += f[a] * w[i];
        }
    }
    const double unit[3] = {1, 0, 0};
    double column[3];
    if (!QcaSolve3(m, r, c) || !QcaSolve3(m, unit, column) || !(c[1] > 0) || !(c[2] > 0))
        return HUGE_VAL;
    inverseFirst = column[0];
    double residual = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const double d = j[i] - at,
                     e = w[i] - c[0] - c[1] * BlurredRamp(d, blur) - c[2] * BlurredRamp(-d, blur);
        residual += e * e;
    }
    return residual;
}

// The healthy vessel's darkness on the logarithm's scale: its own fits' on that scale, or its profiles
// fitted on it; and the error of that level, from the fits' scatter over the independent ones among them
// (`shared` neighbouring stations count as one).
struct HealthyLevel {
    double darkness = 0, error = 0;
};
HealthyLevel HealthyDarkness(const QcaProfileSetting& setting, const std::vector<QcaStation>& stations,
                             const QcaModelChoice& choice, const QcaHealthyVessel& healthy, double shared) {
    std::vector<double> darkness, values;
    for (int j : healthy.stations) {
        const QcaStation& st = stations[static_cast<std::size_t>(j)];
        if (!QcaSeen(st))
            continue;
        if (choice.model.logarithm) {
            darkness.push_back(st.fit.darkness);
            continue;
        }
        if (!QcaLogarithmOf(st.samples, values))
            continue;
        const QcaProfileSamples p{values.data(), static_cast<int>(values.size()), kQcaSampleStep};
        const QcaProfileFit fit = FitTubeProfile(p, choice.model.kind, st.sigma, setting.expected,
                                                 QcaCentreRange(setting), setting.widthLimit, &st.fit);
        if (fit.valid)
            darkness.push_back(fit.darkness);
    }
    HealthyLevel level;
    level.darkness = QcaMedian(darkness);
    if (darkness.size() >= 3) {
        std::vector<double> deviations;
        for (double d : darkness)
            deviations.push_back(std::fabs(d - level.darkness));
        // The median's error is about 1.25 times the mean's.
        level.error = 1.25 * 1.4826 * QcaMedian(deviations) *
                      std::sqrt(std::max(1.0, shared) / static_cast<double>(darkness.size()));
    }
    return level;
}

double MeanOf(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / static_cast<double>(v.size());
}

// The widths near the narrowest station fitted on the logarithm with the healthy vessel's darkness (0 where
// none is), and their noise: the free widths' scaled by how much rougher those were, and at least half of
// it (differences of neighbours miss the noise they share).
struct KnownWidths {
    std::vector<double> widths;
    double noise = 0;
    HealthyLevel darkness;
};
KnownWidths WidthsOfKnownDarkness(const QcaProfileSetting& setting, const std::vector<QcaStation>& stations,
                                  const QcaModelChoice& choice, const QcaHealthyVessel& healthy,
                                  double perStation, double shared, int narrowest, int around) {
    const int count = static_cast<int>(stations.size());
    KnownWidths known{std::vector<double>(static_cast<std::size_t>(count), 0.0), perStation, {}};
    known.darkness = HealthyDarkness(setting, stations, choice, healthy, shared);
    const int from = std::max(0, narrowest - around), to = std::min(count - 1, narrowest + around);
    QcaKnownDarknessWidths(setting, stations, from, to, choice.model.kind, known.darkness.darkness,
                           known.widths);
    std::vector<double> freeRough, knownRough;
    for (int j = from + 2; j + 2 <= to; ++j) {
        const double* k = &known.widths[static_cast<std::size_t>(j - 2)];
        if (k[0] > 0 && k[1] > 0 && k[2] > 0 && k[3] > 0 && k[4] > 0) {
            const QcaStation* a = &stations[static_cast<std::size_t>(j - 2)];
            knownRough.push_back(QcaFourthDifference(k[0], k[1], k[2], k[3], k[4]));
            freeRough.push_back(QcaFourthDifference(a[0].fit.width, a[1].fit.width, a[2].fit.width,
                                                    a[3].fit.width, a[4].fit.width));
        }
    }
    if (knownRough.size() >= 3 && QcaMedian(freeRough) > 0)
        known.noise =
            perStation * std::clamp(QcaMedian(knownRough) / QcaMedian(freeRough), kQuieterAtMost, 1.0);
    return known;
}

// What the known darkness's own error moves every width fitted with it by, together, at stations `js`: the
// median change of their widths refitted with the darkness one error darker. Noise of the widths averages
// out over the stations a lowest width is read from; this does not.
double DarknessShift(const QcaProfileSetting& setting, const std::vector<QcaStation>& stations,
                     const QcaModelChoice& choice, const KnownWidths& known, const std::vector<double>& js) {
    if (js.empty() || !(known.darkness.error > 0))
        return 0;
    const int from = static_cast<int>(js.front()), to = static_cast<int>(js.back());
    std::vector<double> darker(stations.size(), 0.0), shifts;
    QcaKnownDarknessWidths(setting, stations, from, to, choice.model.kind,
                           known.darkness.darkness + known.darkness.error, darker);
    for (double j : js) {
        const std::size_t i = static_cast<std::size_t>(j);
        if (known.widths[i] > 0 && darker[i] > 0)
            shifts.push_back(darker[i] - known.widths[i]);
    }
    return shifts.empty() ? 0 : std::fabs(QcaMedian(shifts));
}

// The widths the lowest width is fitted to: the known darkness's where there is one, else the free fit's.
struct LowestWidths {
    const std::vector<QcaStation>& stations;
    const std::vector<double>& known;
    double At(int j) const {
        const double k = known[static_cast<std::size_t>(j)];
        return k > 0 ? k : stations[static_cast<std::size_t>(j)].fit.width;
    }
    // How far a floor runs is read on the widths its tip was fitted to: a faint lumen's free fits trade its
    // width against its darkness and wander far above the widths of its known darkness, smoothed or not.
    // Without those, on the smoothed widths.
    double Level(int j) const {
        const double k = known[static_cast<std::size_t>(j)];
        return k > 0 ? k : stations[static_cast<std::size_t>(j)].width;
    }
};

// The run of stations about `from` whose widths stay at or below `ceiling`; one width above it is passed
// over where the next is back below (the noise lifts one now and then), and left out by the callers.
void RunBelow(const LowestWidths& widths, int from, double ceiling, int& lo, int& hi) {
    const int count = static_cast<int>(widths.stations.size());
    auto within = [&](int j) {
        return j >= 0 && j < count && widths.stations[static_cast<std::size_t>(j)].width > 0 &&
               widths.Level(j) <= ceiling;
    };
    lo = hi = from;
    while (within(lo - 1) || within(lo - 2))
        lo -= within(lo - 1) ? 1 : 2;
    while (within(hi + 1) || within(hi + 2))
        hi += within(hi + 1) ? 1 : 2;
}

// How far above a narrowing's `level` its floor's widths may reach with `reach` of their noise: no nearer
// the reference than to the level, beyond the least depth a floor is looked for within. Faint fits gone
// astray about a tip make a noise as deep as the narrowing, whose reach would take the healthy vessel
// beyond its flanks for the floor.
double FloorReach(double reach, double level, double reference) {
    return std::min(reach, std::max(kFloorDepth * reference, (reference - level) / 2));
}

// A floor is measured over its whole length: around its narrowest profile alone its mean would take the
// noise that made that profile the narrowest. Its stations are those whose widths stay within their scatter's
// reach of its level either way: a ceiling drawn near the narrowest widths would leave out the floor's wider
// half and read it low, one drawn far above them would take in its flanks and read it high. A station below
// the reach is noise that dug into the floor, left out as the widest are. The level is the mean of the
// stations kept and the reach twice their own scatter (at most the noise expected), taken again until they
// settle. `shared`: stations that count as one independent width.
void MeasureWholeFloor(const LowestWidths& widths, int narrowest, std::size_t fitted, double noise,
                       double shared, double reference, QcaLowestFit& local) {
    double level = local.width, scatter = noise;
    int lo = narrowest, hi = narrowest, kept = 0;
    std::vector<double> values;
    for (int pass = 0; pass < kFloorPasses; ++pass) {
        int from, to;
        const double reach = FloorReach(kFloorReach * scatter, level, reference);
        RunBelow(widths, narrowest, level + reach, from, to);
        values.clear();
        for (int j = from; j <= to; ++j)
            if (QcaSeen(widths.stations[static_cast<std::size_t>(j)]) && widths.Level(j) <= level + reach &&
                widths.At(j) >= level - kFloorReach * scatter)
                values.push_back(widths.At(j));
        if (values.empty())
            break;
        const int k = static_cast<int>(values.size());
        const bool settled = from == lo && to == hi && k == kept;
        level = MeanOf(values);
        lo = from;
        hi = to;
        kept = k;
        if (settled)
            break;
        if (k >= kFloorScatterWidths) {
            std::vector<double> deviations;
            const double middle = QcaMedian(values);
            for (double v : values)
                deviations.push_back(std::fabs(v - middle));
            scatter = std::min(noise, std::max(kFloorLeastScatter, 1.4826 * QcaMedian(deviations)));
        }
    }
    if (kept > static_cast<int>(fitted)) {
        local.width = level;
        // No surer than the widths' noise per station allows, however quiet the floor's own widths ran: their
        // scatter misses what the floor's profiles share.
        local.error = std::max(noise, scatter * std::sqrt(std::max(1.0, shared))) /
                      std::sqrt(static_cast<double>(kept));
    }
}

// A tip the noise dug into a floor: within a tenth of the reference above it the widths run on far longer
// than its parabola would keep them, and the tip does not stand out of the scatter of the floor beyond its
// own reach. Such a tip becomes the floor's mean. The healthy vessel's noise can miss the floor's, whose
// widths wander together over several profiles.
bool TakeTipBackToFloor(const LowestWidths& widths, int stretch, double blurStations, double noise,
                        double shared, double reference, QcaLowestFit& local) {
    const int count = static_cast<int>(widths.stations.size());
    const double depth = FloorReach(std::max(kFloorDepth * reference, 3 * noise), local.width, reference);
    const int from = std::clamp(static_cast<int>(std::lround(local.at)), 0, count - 1);
    int lo, hi;
    RunBelow(widths, from, local.width + depth, lo, hi);
    std::vector<double> floor, beyond;
    for (int j = lo; j <= hi; ++j)
        if (QcaSeen(widths.stations[static_cast<std::size_t>(j)]) && widths.Level(j) <= local.width + depth) {
            floor.push_back(widths.At(j));
            if (std::abs(j - from) > stretch)
                beyond.push_back(widths.At(j));
        }
    // Straight flanks keep their widths within the depth as far as they take to rise by it.
    const double kept =
        local.slope > 0
            ? 1 + 2 * depth / local.slope
            : 1 + 2 * std::sqrt(std::max(0.0, depth / local.curvature - blurStations * blurStations));
    constexpr std::size_t kFewest = 4; // widths beyond the tip for the floor's scatter
    if (!(static_cast<double>(floor.size()) > kFloorLonger * kept && beyond.size() >= kFewest))
        return false;
    const double level = MeanOf(beyond);
    double squares = 0;
    for (double v : beyond)
        squares += (v - level) * (v - level);
    const double scatter = std::sqrt(squares / static_cast<double>(beyond.size() - 1));
    if (!(level - local.width < kStandsOut * scatter))
        return false;
    {
        local.flat = true;
        local.width = MeanOf(floor);
        // No surer than the tip it replaces.
        local.error = std::max(local.error, std::max(noise, scatter * std::sqrt(shared)) /
                                                std::sqrt(static_cast<double>(floor.size())));
    }
    return true;
}

// Widths that differ by less than their scatter are one width: the first of them within `stretch` before
// the narrowest takes its width and is the minimum.
int FirstOfSameWidth(std::vector<QcaStation>& stations, int narrowest, int stretch, double error) {
    for (int j = std::max(0, narrowest - stretch); j < narrowest; ++j)
        if (stations[static_cast<std::size_t>(j)].width > 0 &&
            stations[static_cast<std::size_t>(j)].width <=
                stations[static_cast<std::size_t>(narrowest)].width +
                    std::max(kLowestSameWidth, std::isfinite(error) ? error : 0.0)) {
            stations[static_cast<std::size_t>(j)].width = stations[static_cast<std::size_t>(narrowest)].width;
            return j;
        }
    return narrowest;
}

// The widths about a tip at `lowest.at` fitted with a quartic term besides the parabola's, both seen through
// the blur (d^4 turns into d^4 + 6 d^2 b^2 + 3 b^4): where the tip is flatter than the parabola (a positive
// quartic term) and the quartic explains the widths far better than the parabola's `residual`, its lowest
// point is the lowest width, and its residual the one to beat.
void FlatterTip(const std::vector<double>& j, const std::vector<double>& w, double blur, double& residual,
                QcaLowestFit& lowest) {
    std::vector<double> t[4];
    const double b2 = blur * blur;
    for (const double station : j) {
        const double d = station - lowest.at;
        t[0].push_back(1);
        t[1].push_back(d);
        t[2].push_back(d * d + b2);
        t[3].push_back(d * d * d * d + 6 * d * d * b2 + 3 * b2 * b2);
    }
    const double* columns[4] = {t[0].data(), t[1].data(), t[2].data(), t[3].data()};
    double q[4];
    const double flatter = QcaFitTerms(4, columns, w.data(), static_cast<int>(w.size()), q);
    if (!(flatter < kFlatterEvidence * residual && q[3] > 0))
        return;
    double least = q[0], at = 0;
    for (double d = -kCornerReach; d <= kCornerReach; d += kCornerSteps[2]) {
        const double v = q[0] + q[1] * d + q[2] * d * d + q[3] * d * d * d * d;
        if (v < least) {
            least = v;
            at = d;
        }
    }
    lowest.width = least;
    lowest.at += at;
    residual = flatter;
}

// A narrowing whose widths rise too little over the tip's stations `tip` for the noise to show their
// curvature is no floor where they go on rising soon after: a floor keeps its widths far longer than the
// tip's fit. Such a shallow tip is fitted again over twice the stations, where its curvature shows, and
// its lowest width taken where it lies below the widths' mean by no more than a curvature the noise could
// hide over the tip's stations would put it, give or take the noise of that mean: noise that hides the
// curvature is noise that moved the mean. Twice the stations take in the flanks of a short floor, which a
// parabola undershoots: a tip flatter than the parabola is read as such.
void WidenShallowTip(const LowestWidths& widths, int narrowest, int stretch, double blurStations,
                     double noise, double reference, const std::vector<double>& tip, QcaLowestFit& local) {
    const std::size_t fitted = tip.size();
    // The floor's stations about the narrowest: a station with no tube seen leaves it going on.
    const int count = static_cast<int>(widths.stations.size());
    const double level =
        local.width + FloorReach(std::max(kFloorDepth * reference, 3 * noise), local.width, reference);
    const auto onFloor = [&](int j) {
        return j >= 0 && j < count &&
               (!QcaSeen(widths.stations[static_cast<std::size_t>(j)]) || widths.At(j) <= level);
    };
    int lo = narrowest, hi = narrowest;
    while (onFloor(lo - 1))
        --lo;
    while (onFloor(hi + 1))
        ++hi;
    if (static_cast<double>(hi - lo + 1) >= kFloorTwice * static_cast<double>(fitted))
        return;
    std::vector<double> js, ws;
    for (int j = std::max(0, narrowest - 2 * stretch); j <= std::min(count - 1, narrowest + 2 * stretch); ++j)
        if (QcaSeen(widths.stations[static_cast<std::size_t>(j)])) {
            js.push_back(j);
            ws.push_back(widths.At(j));
        }
    const QcaLowestFit wider = QcaFitLowestWidth(js, ws, narrowest, blurStations, noise, true);
    // The largest curvature the noise leaves unseen over the tip's stations, two errors of it, and how far
    // it puts a tip below those widths' mean, seen through the blur.
    double mean = 0, spread = 0;
    for (double j : tip)
        mean += (j - narrowest) * (j - narrowest) / static_cast<double>(fitted);
    for (double j : tip)
        spread += ((j - narrowest) * (j - narrowest) - mean) * ((j - narrowest) * (j - narrowest) - mean);
    const double hidden =
        spread > 0 ? 2 * noise / std::sqrt(spread) * (mean + blurStations * blurStations) : 0;
    // The noise per station already counts the stations that share it.
    const double meanError = noise / std::sqrt(static_cast<double>(fitted));
    if (wider.valid && !wider.flat &&
        std::fabs(local.width - wider.width) <= hidden + kMeanErrors * meanError)
        local = wider;
}

} // namespace

QcaLowestFit QcaFitLowestWidth(const std::vector<double>& j, const std::vector<double>& w, int narrowest,
                               double blur, double noise, bool corners) {
    QcaLowestFit lowest;
    if (j.size() < 5)
        return lowest;
    // A Gaussian of `blur` stations turns d^2 into d^2 + blur^2.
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
    if (!corners || j.size() < 6)
        return lowest;
    // A short floor, or a tip flatter than a parabola, seen through the blur: the parabola reads its
    // flattening as a sharper tip, and its width below the floor's.
    FlatterTip(j, w, blur, residual, lowest);
    // A sharp tip (straight flanks meeting) seen through the blur is no parabola: the parabola's lowest
    // width lies above the tip by about the flanks' slope times the blur. Where the widths are quiet enough
    // to tell the two apart, the corner is taken where it explains them far better, by more than the noise
    // could.
    struct Corner {
        double at = 0, residual = HUGE_VAL, inverse = 0, c[3] = {};
    } best;
    const auto search = [&](double from, double to, double step) {
        Corner found = best;
        for (double x = from; x <= to + 1e-9; x += step) {
            Corner k{x};
            if (x >= j.front() && x <= j.back())
                k.residual = CornerFit(j, w, x, blur, k.c, k.inverse);
            if (k.residual < found.residual)
                found = k;
        }
        best = found;
    };
    search(at - kCornerReach, at + kCornerReach, kCornerSteps[0]);
    for (int k = 1; k < 3; ++k)
        search(best.at - kCornerSteps[k - 1], best.at + kCornerSteps[k - 1], kCornerSteps[k]);
    const double least = best.residual;
    if (!(least < kCornerEvidence * residual && residual - least > kCornerNoises * noise * noise))
        return lowest;
    // A corner that still leaves far more than the noise does not explain the widths either: the tip is of
    // neither shape (a band's edge bent its widths), and where the flanks would meet, below every width
    // read, is no width of the vessel's.
    if (!(least <= kCornerLeaves * noise * noise * std::max(1.0, static_cast<double>(j.size()) - 4)))
        return lowest;
    lowest.at = best.at;
    lowest.width = best.c[0];
    lowest.slope = std::min(best.c[1], best.c[2]);
    const double cornerOwn = std::sqrt(least / std::max(1.0, static_cast<double>(j.size()) - 4));
    lowest.error = std::max(noise, cornerOwn) * std::sqrt(std::max(0.0, best.inverse));
    return lowest;
}

void QcaKnownDarknessWidths(const QcaProfileSetting& setting, const std::vector<QcaStation>& stations,
                            int from, int to, QcaVesselKind kind, double darkness,
                            std::vector<double>& widths) {
    if (!(darkness > 0))
        return;
    wingdi::ForEachBand(to - from + 1, 1, [&](int first, int end) {
        std::vector<double> values;
        for (int j = from + first; j < from + end; ++j) {
            const QcaStation& st = stations[static_cast<std::size_t>(j)];
            if (!QcaSeen(st) || !QcaLogarithmOf(st.samples, values))
                continue;
            const QcaProfileSamples p{values.data(), static_cast<int>(values.size()), kQcaSampleStep};
            QcaProfileKnown known;
            known.darkness = darkness;
            known.steps = st.fit.steps;
            std::copy(st.fit.stepAt, st.fit.stepAt + kQcaMostSteps, known.stepAt);
            const QcaProfileFit fit =
                FitTubeProfile(p, kind, st.sigma, setting.expected, QcaCentreRange(setting),
                               setting.widthLimit, &st.fit, known);
            if (fit.valid)
                widths[static_cast<std::size_t>(j)] = fit.width;
        }
    });
}

QcaLowest QcaMeasureLowestWidth(const QcaProfileSetting& setting, std::vector<QcaStation>& stations,
                                const QcaModelChoice& choice, const QcaHealthyVessel& healthy,
                                const QcaWidthNoise& widthNoise, int narrowest, double reference,
                                int around) {
    const int count = static_cast<int>(stations.size());
    // The lowest width from the widths around the narrowest, as far each side as a fifth of the reference:
    // within a narrowing's flanks, and over enough widths to spread their noise. Where the widths are
    // nearly free of noise a sharp tip is fitted closer in, where a parabola still follows it.
    const int fewest = widthNoise.perStation < kQuietWidths * reference ? 2 : 3;
    const int stretch = std::max(fewest, static_cast<int>(kMinimumStretch * reference / kQcaStationStep));
    // Contrast fills a narrowing's lumen as it fills the healthy vessel: on the logarithm's scale a faint
    // lumen's width is fitted with the healthy vessel's darkness and no longer trades against it. Noise can
    // tip the choice between the values and their logarithm on a frame of intensities: the logarithm is taken
    // where it explains the healthy vessel about as well.
    bool logScale = choice.model.logarithm;
    for (const QcaModelTried& tried : choice.tried)
        logScale = logScale || (tried.model.logarithm && tried.model.kind == choice.model.kind &&
                                tried.unexplained <= kLogEvidence * choice.unexplained);
    const KnownWidths known =
        logScale
            ? WidthsOfKnownDarkness(setting, stations, choice, healthy, widthNoise.perStation,
                                    widthNoise.shared, narrowest, around)
            : KnownWidths{std::vector<double>(static_cast<std::size_t>(count), 0.0), widthNoise.perStation, {}};
    const LowestWidths widths{stations, known.widths};
    std::vector<double> js, ws;
    for (int j = std::max(0, narrowest - stretch); j <= std::min(count - 1, narrowest + stretch); ++j)
        if (QcaSeen(stations[static_cast<std::size_t>(j)])) {
            js.push_back(j);
            ws.push_back(widths.At(j));
        }
    // Each profile sees the vessel over the blur's length along it and over the lines averaged.
    double lines = 0;
    for (int k = -kQcaProfileLines; k <= kQcaProfileLines; ++k)
        lines += (k * kQcaLineSpacing) * (k * kQcaLineSpacing);
    lines /= 2 * kQcaProfileLines + 1;
    const QcaStation& st = stations[static_cast<std::size_t>(narrowest)];
    const double tx = st.at.ey, ty = -st.at.ex, rowScale = setting.frame.rowScale;
    const double b = choice.sigma * std::sqrt(tx * tx + rowScale * rowScale * ty * ty);
    const double blurStations = std::sqrt(b * b + lines) / kQcaStationStep;
    QcaLowestFit local = QcaFitLowestWidth(js, ws, narrowest, blurStations, known.noise, fewest == 2);
    if (local.valid && local.flat)
        WidenShallowTip(widths, narrowest, stretch, blurStations, known.noise, reference, js, local);
    if (local.valid && local.flat)
        MeasureWholeFloor(widths, narrowest, js.size(), known.noise, widthNoise.shared, reference, local);
    if (const int tip = static_cast<int>(std::lround(local.at));
        local.valid && !local.flat && local.curvature > 0 &&
        TakeTipBackToFloor(widths, stretch, blurStations, known.noise, widthNoise.shared, reference, local)) {
        // The floor it was dug into, over its whole length, no surer than the tip.
        const double tipError = local.error;
        MeasureWholeFloor(widths, std::clamp(tip, 0, count - 1), 0, known.noise, widthNoise.shared, reference,
                          local);
        local.error = std::max(local.error, tipError);
    }
    QcaLowest result;
    if (local.valid) {
        const int at = std::clamp(static_cast<int>(std::lround(local.at)), 0, count - 1);
        if (stations[static_cast<std::size_t>(at)].width > 0) {
            narrowest = at;
            stations[static_cast<std::size_t>(at)].width = std::max(0.05, local.width);
            result.error = local.error;
            // Where nothing narrows the vessel, its lowest width is wherever the noise dug deepest, however
            // many widths a floor's mean then takes in: no surer than the mean of those its fit began from.
            // The noise per station already counts the stations that share it.
            const double meanError =
                js.empty() ? 0.0 : known.noise / std::sqrt(static_cast<double>(js.size()));
            const double statistical = reference - local.width < kFloorDepth * reference
                                           ? std::max(local.error, meanError)
                                           : local.error;
            result.stated = std::hypot(statistical, DarknessShift(setting, stations, choice, known, js));
        }
    }
    result.station = FirstOfSameWidth(stations, narrowest, stretch, result.error);
    return result;
}
