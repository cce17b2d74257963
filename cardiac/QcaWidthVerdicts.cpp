// Whether the frame's noise leaves the figures right: the errors of the minimum, the reference and the
// reduction in millimetres and points against what a reader needs, and below the blur's reach the darkness
// a lumen adds up to across the vessel.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaWidthSteps.h"

namespace {

constexpr double kSeenAtSignal = 5; // signal to noise a lumen needs to be found by the fit
// A profile's contrast at the healthy vessel's centre against its noise below which a fit trades the width
// against the darkness: fluoroscopy's faintest frames (5 a pixel) give about 10.
constexpr double kFaintestProfile = 11;
// What a reader needs of the printed figures, and how many errors their interval spans each side.
constexpr double kDiameterNeed = 0.2; // mm
constexpr double kReductionNeed = 5;  // points
constexpr double kSureErrors = 2;
// The reduction's error takes the minimum's at its largest (a floor no surer than the tip it replaced), and
// its interval spans fewer of them.
constexpr double kSureReductionErrors = 1.5;
// A profile at a narrowing's tip holds the darkness of a tube up to about a third wider than the tip, from
// the lines it averages along the vessel; a lowest width farther below its own profile's is no lumen's.
constexpr double kWidestProfileAtATip = 1.5;
// Pixels: beyond this a correlation of the background is its shapes', not a blur of its noise.
constexpr double kWidestBlurAfterNoise = 3;
// The blur of a pixel's own aperture: a box one pixel wide.
const double kPixelAperture = 1 / std::sqrt(12.0);

// Profiles where no tube is seen, between seen lumens near the limit, hold a lumen too narrow for the blur
// or too faint for the noise: the one nearest the narrowest station, or -1.
int HiddenLumen(const std::vector<QcaStation>& stations, int narrowest, double limit) {
    const int count = static_cast<int>(stations.size());
    int firstSeen = -1, lastSeen = -1;
    for (int j = 0; j < count; ++j)
        if (QcaSeen(stations[static_cast<std::size_t>(j)])) {
            lastSeen = j;
            if (firstSeen < 0)
                firstSeen = j;
        }
    int hidden = -1;
    for (int j = firstSeen + 1; j < lastSeen; ++j) {
        if (QcaSeen(stations[static_cast<std::size_t>(j)]))
            continue;
        int before = j - 1, after = j + 1;
        while (!QcaSeen(stations[static_cast<std::size_t>(before)]))
            --before;
        while (!QcaSeen(stations[static_cast<std::size_t>(after)]))
            ++after;
        if (stations[static_cast<std::size_t>(before)].fit.width < kQcaNearLimit * limit &&
            stations[static_cast<std::size_t>(after)].fit.width < kQcaNearLimit * limit &&
            (hidden < 0 || std::abs(j - narrowest) < std::abs(hidden - narrowest)))
            hidden = j;
    }
    return hidden;
}

// The darkness a profile adds up to across the vessel over the background of its outer fifths (a straight
// line between their means), on the fitted scale; 0 for a profile too short.
double CrossSection(const QcaStation& st, bool logarithm) {
    const std::size_t n = st.samples.size();
    const std::size_t outer = n / 5;
    if (outer < 2)
        return 0.0;
    auto value = [&](std::size_t i) {
        return logarithm ? std::log(std::max(st.samples[i], 1e-9)) : st.samples[i];
    };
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
    return sum * kQcaSampleStep;
}

// A lumen at the limit would have stood this clearly out of the healthy vessel's noise: whether it would
// have been seen where no tube is.
bool LumenAtLimitSeen(const std::vector<QcaStation>& stations, const QcaModelChoice& choice,
                      const QcaHealthyVessel& healthy, double limit, double sigma, int half) {
    std::vector<double> darkness, noise;
    for (int j : healthy.stations)
        if (QcaSeen(stations[static_cast<std::size_t>(j)])) {
            darkness.push_back(stations[static_cast<std::size_t>(j)].fit.darkness);
            noise.push_back(stations[static_cast<std::size_t>(j)].fit.noise);
        }
    double energy = 0;
    for (int i = -half; i <= half; ++i) {
        const double k = QcaTubeDarkness(choice.model.kind, i * kQcaSampleStep, limit / 2, sigma);
        energy += k * k;
    }
    const double signal = QcaMedian(darkness) * std::sqrt(energy), level = QcaMedian(noise);
    return level > 0 && signal / level >= kSeenAtSignal;
}

// Below the blur's reach a fitted width tells little, but the darkness a lumen adds up to across the vessel
// still tells its cross-section, whatever the blur and whether or not a tube is seen: against the healthy
// vessel's, filled with the same contrast, it gives the lumen's width. The narrowest cross-section near the
// minimum over three and over five profiles: the shorter keeps a short narrowing's tip, the longer spreads
// more noise. Below the limit by more than the cross-sections scatter (neighbouring profiles share about
// half their noise), the lumen is too narrow; near it, the noise decides, unless the lowest width is itself
// below the limit by more than its own error, or so near below it that the reduction's bound the limit gives
// would claim no more than a reader allows over the reduction of a width two errors above. `verdict` holds
// the lowest width, its station and whether its error is noise, and takes the judgement; true where the
// cross-section said the lumen below the limit.
bool JudgeByCrossSection(const std::vector<QcaStation>& stations, const QcaModelChoice& choice,
                         const QcaHealthyVessel& healthy, double error, double reference, int narrowest,
                         int around, QcaMinimumVerdict& verdict) {
    const int count = static_cast<int>(stations.size());
    const double limit = verdict.limit;
    auto widthOf = [&](double share) {
        share = std::max(0.0, share);
        return reference * (choice.model.kind == QcaVesselKind::Round ? std::sqrt(share) : share);
    };
    const double limitShare = choice.model.kind == QcaVesselKind::Round
                                  ? (limit / reference) * (limit / reference)
                                  : limit / reference;
    std::vector<double> areas, shares;
    for (int j : healthy.stations)
        if (!stations[static_cast<std::size_t>(j)].samples.empty())
            areas.push_back(CrossSection(stations[static_cast<std::size_t>(j)], choice.model.logarithm));
    const double healthyArea = QcaMedian(areas);
    for (double a : areas)
        shares.push_back(std::fabs(a / healthyArea - 1));
    const double shareScatter = 1.4826 * QcaMedian(shares);
    bool judged = false;
    // The mean share of the healthy cross-section over the profiles within `sectionHalf` of station j; false
    // where one was not read or does not cross the vessel.
    auto shareAt = [&](int j, int sectionHalf, double& share) {
        double sum = 0;
        for (int k = j - sectionHalf; k <= j + sectionHalf; ++k) {
            if (stations[static_cast<std::size_t>(k)].samples.empty())
                return false;
            // A profile brighter than its background beyond the noise does not cross the vessel (its course
            // was lost there): no cross-section is read from it.
            const double a = CrossSection(stations[static_cast<std::size_t>(k)], choice.model.logarithm);
            if (!(a / healthyArea > -3 * shareScatter))
                return false;
            sum += a;
        }
        share = sum / (2 * sectionHalf + 1) / healthyArea;
        return true;
    };
    for (int sectionHalf = 1; sectionHalf <= 2 && healthyArea > 0 && !judged; ++sectionHalf) {
        const int span = 2 * sectionHalf + 1;
        double share = HUGE_VAL;
        int place = -1;
        for (int j = std::max(sectionHalf, narrowest - around);
             j <= std::min(count - 1 - sectionHalf, narrowest + around); ++j) {
            double there;
            if (shareAt(j, sectionHalf, there) && there < share) {
                share = there;
                place = j;
            }
        }
        if (place < 0)
            continue;
        const double shareError = shareScatter * std::sqrt(2.0 / span);
        // Where a tube of some width is seen clearly, a small cross-section is the profile's, not the lumen's
        // (a profile off the vessel's course): no lumen below the limit is said there. Clearly is against
        // the picture's whole blur: a blur after the noise blurs the picture all the same, and a faint
        // lumen's fit wanders over a few such blurs.
        const QcaStation& there = stations[static_cast<std::size_t>(place)];
        const bool fitsAgree =
            !QcaSeen(there) ||
            there.fit.width < kQcaNearLimit * CQcaAnalysis::kResolvableSigmas * there.sigma;
        // The least of the cross-sections searched lies below an empty lumen's by about their noise: where
        // that noise is more than a lumen at the limit adds up to, a cross-section below the limit is the
        // noise's, and tells no lumen there.
        const bool resolves = shareError < limitShare;
        if (resolves && fitsAgree && widthOf(share + 2 * shareError) < limit) {
            verdict.width = std::min(verdict.width, widthOf(share));
            verdict.station = place;
            verdict.noisy = false;
            judged = true;
        } else if (double own; widthOf(share) < limit && !(verdict.width + 2 * error < limit) &&
                               narrowest >= sectionHalf && narrowest < count - sectionHalf &&
                               shareAt(narrowest, sectionHalf, own) &&
                               widthOf(own + 2 * shareError) < verdict.width - 2 * error) {
            // The lowest width is doubted by the cross-section at its own station: the least of the
            // cross-sections about it lies below any one of them by their noise.
            verdict.noisy = true;
        }
    }
    // A fit carried along from a lost lumen into the healthy vessel can settle far narrower than the
    // darkness its own profile adds up to: that width was fitted to no lumen, and is not given.
    if (double own; !judged && healthyArea > 0 && shareAt(narrowest, 0, own) &&
                    widthOf(own - 2 * shareScatter) > kWidestProfileAtATip * (verdict.width + 2 * error))
        verdict.noisy = true;
    if (!judged && verdict.width < limit)
        verdict.noisy = verdict.noisy ||
                        !(verdict.width + kSureErrors * error < limit + kReductionNeed / 100 * reference);
    return judged;
}

// The correlation between neighbouring pixels that a Gaussian blur of `sigma` pixels after the noise leaves
// at `lag` pixels.
double NoiseCorrelation(double lag, double sigma) {
    return sigma > 0 ? std::exp(-lag * lag / (4 * sigma * sigma)) : 0;
}

// The ratio of the variances of the background's second differences at one and at two pixels that such a
// blur leaves: 1 for white noise, falling towards 1/16 as the blur widens.
double SecondDifferenceRatio(double sigma) {
    const auto variance = [sigma](double lag) {
        return 6 - 8 * NoiseCorrelation(lag, sigma) + 2 * NoiseCorrelation(2 * lag, sigma);
    };
    return variance(1) / variance(2);
}

// The variance of normal values from the mean of the smaller nine tenths of their squares, which keeps
// 0.623 of it (the edges of bones and branches beside the vessel fall in the last tenth), less the rounding
// of the frame's values to whole ones: a twelfth of a level squared in each of a second difference's three
// pixels, weighed 1, 4 and 1.
double NoiseLevel(std::vector<double>& squares) {
    constexpr double kKept = 0.623;
    if (squares.size() < 10)
        return 0;
    const auto kept = squares.begin() + static_cast<std::ptrdiff_t>(squares.size() * 9 / 10);
    std::nth_element(squares.begin(), kept, squares.end());
    double sum = 0;
    for (auto it = squares.begin(); it != kept; ++it)
        sum += *it;
    return sum / static_cast<double>(kept - squares.begin()) / kKept - 6.0 / 12;
}

} // namespace

double QcaBlurAfterNoise(const QcaFrameView& frame, const std::vector<QcaStation>& stations, double clear) {
    constexpr int kLag = 2;
    constexpr double kBeside = 8; // column pixels of background read beyond the vessel's clearance
    const int columns = frame.columns, rows = frame.rows;
    if (!frame.samples || columns <= 2 * kLag || rows <= 2 * kLag)
        return 0;
    std::vector<double> near, far;
    auto at = [&](int column, int row) {
        return static_cast<double>(frame.samples[static_cast<std::size_t>(row) * columns + column]);
    };
    // Second differences, along the rows and along the columns, cancel the background's slope; each
    // pixel's neighbours two pixels away stay beyond the vessel.
    for (const QcaStation& st : stations)
        for (const double side : {-1.0, 1.0})
            for (double x = clear; x <= clear + kBeside; x += kLag) {
                const double cx = std::round(st.at.x + side * x * st.at.ex),
                             ry = std::round(st.at.y + side * x * st.at.ey / frame.rowScale);
                if (!(cx >= kLag && ry >= kLag && cx + kLag < columns && ry + kLag < rows))
                    continue;
                const int c = static_cast<int>(cx), r = static_cast<int>(ry);
                const double v = at(c, r);
                for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    const double one = at(c + dc, r + dr) - 2 * v + at(c - dc, r - dr);
                    const double two = at(c + 2 * dc, r + 2 * dr) - 2 * v + at(c - 2 * dc, r - 2 * dr);
                    near.push_back(one * one);
                    far.push_back(two * two);
                }
            }
    const double nearLevel = NoiseLevel(near), farLevel = NoiseLevel(far);
    if (!(nearLevel > 0 && farLevel > 0))
        return 0; // no noise seen beyond the rounding
    // White noise unless the ratio lies below 1 by more than its error: each level is a variance read on
    // n squares, uncertain by sqrt(2 / n) of itself.
    const double ratio = nearLevel / farLevel;
    if (!(ratio < 1 - kSureErrors * ratio * std::sqrt(4.0 / static_cast<double>(near.size()))))
        return 0;
    // The blur whose ratio it is: the ratio falls as the blur widens. Smooth shapes the trimming kept (a
    // diaphragm's edge along the vessel, a noise-free frame's) have second differences that grow as the
    // lag's square, towards the ratio of a blur without end: no detector spreads its counts that far.
    double low = 0, high = kWidestBlurAfterNoise;
    if (ratio <= SecondDifferenceRatio(high))
        return 0;
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (SecondDifferenceRatio(mid) > ratio ? low : high) = mid;
    }
    return (low + high) / 2;
}

bool QcaHealthyUnseen(std::size_t seen, std::size_t stations) {
    return seen < stations / 2;
}

double QcaNoiseUnderstated(const QcaStation& st, double afterNoise, double rowScale) {
    if (!(afterNoise > 0))
        return 1;
    // White noise blurred by a Gaussian keeps its power at the vessel's scale and correlates pixels d apart
    // by exp(-d^2 / 4 sigma^2), as good as none beyond `reach`: the share of the white noise's variance each
    // pixel keeps is one over that correlation's sum over the pixels.
    const int reach = static_cast<int>(std::ceil(6 * afterNoise));
    std::vector<double> correlation(static_cast<std::size_t>((reach + 1) * (reach + 1)));
    for (int dr = 0; dr <= reach; ++dr)
        for (int dc = 0; dc <= reach; ++dc)
            correlation[static_cast<std::size_t>(dr * (reach + 1) + dc)] =
                NoiseCorrelation(std::hypot(dc, dr), afterNoise);
    double sum = 0;
    for (int dr = -reach; dr <= reach; ++dr)
        for (int dc = -reach; dc <= reach; ++dc)
            sum += correlation[static_cast<std::size_t>(std::abs(dr) * (reach + 1) + std::abs(dc))];
    // The frame pixels a profile sample reads and their weights: the mean of its lines' cubic convolutions
    // (QcaSampleProfile). Samples over a pixel about the profile's middle, which fall between the pixels
    // differently. However far apart the rows are, a sample reads at most 16 pixels a line.
    struct Weighed {
        double column, row, weight;
    };
    std::vector<Weighed> pixels;
    const double px = st.at.ex, py = st.at.ey / rowScale, qx = -st.at.ey, qy = st.at.ex / rowScale;
    double white = 0, blurred = 0;
    for (int i = -2; i <= 2; ++i) {
        pixels.clear();
        for (int k = -kQcaProfileLines; k <= kQcaProfileLines; ++k) {
            const double o = k * kQcaLineSpacing, t = i * kQcaSampleStep;
            const double x = st.at.x + t * px + o * qx, y = st.at.y + t * py + o * qy;
            if (!(std::isfinite(x) && std::isfinite(y)))
                return 1;
            const double x0 = std::floor(x), y0 = std::floor(y);
            double wx[4], wy[4];
            QcaCubicWeights(x - x0, wx);
            QcaCubicWeights(y - y0, wy);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const Weighed p{x0 - 1 + c, y0 - 1 + r, wx[c] * wy[r] / (2 * kQcaProfileLines + 1)};
                    // Neighbouring lines read the same pixels.
                    const auto same = std::find_if(pixels.begin(), pixels.end(), [&p](const Weighed& q) {
                        return q.column == p.column && q.row == p.row;
                    });
                    if (same != pixels.end())
                        same->weight += p.weight;
                    else
                        pixels.push_back(p);
                }
        }
        for (const Weighed& a : pixels) {
            white += a.weight * a.weight;
            for (const Weighed& b : pixels) {
                const double dc = std::fabs(a.column - b.column), dr = std::fabs(a.row - b.row);
                if (dc <= reach && dr <= reach)
                    blurred += a.weight * b.weight *
                               correlation[static_cast<std::size_t>(dr * (reach + 1) + dc)] / sum;
            }
        }
    }
    return blurred > 0 ? std::max(1.0, std::sqrt(white / blurred)) : 1;
}

bool QcaHealthyTooFaint(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                        QcaVesselKind kind, double afterNoise, double rowScale) {
    // The noise understated alike along the vessel: taken at a few of its stations.
    constexpr std::size_t kStationsRead = 8;
    double understated = 1;
    if (afterNoise > 0 && !healthy.stations.empty()) {
        const std::size_t every = std::max<std::size_t>(1, healthy.stations.size() / kStationsRead);
        double sum = 0;
        int read = 0;
        for (std::size_t i = every / 2; i < healthy.stations.size(); i += every, ++read)
            sum += QcaNoiseUnderstated(stations[static_cast<std::size_t>(healthy.stations[i])], afterNoise,
                                       rowScale);
        understated = sum / read;
    }
    std::vector<double> contrast;
    for (int j : healthy.stations) {
        const QcaStation& st = stations[static_cast<std::size_t>(j)];
        if (QcaSeen(st) && st.fit.noise > 0)
            contrast.push_back(st.fit.darkness * QcaTubeDarkness(kind, 0, st.fit.width / 2, st.sigma) /
                               (st.fit.noise * understated));
    }
    return !contrast.empty() && QcaMedian(contrast) < kFaintestProfile;
}

QcaMinimumVerdict QcaJudgeMinimum(const std::vector<QcaStation>& stations, const QcaModelChoice& choice,
                                  const QcaHealthyVessel& healthy, const QcaLowest& lowest,
                                  bool healthyHidden, double reference, int half, int around,
                                  double afterNoise) {
    const QcaStation& at = stations[static_cast<std::size_t>(lowest.station)];
    QcaMinimumVerdict verdict;
    verdict.width = at.width;
    verdict.station = lowest.station;
    // However much of the blur follows the noise, a pixel's aperture precedes it: the quanta are counted
    // over the whole pixel.
    verdict.blur =
        std::max(kPixelAperture, std::sqrt(std::max(0.0, at.sigma * at.sigma - afterNoise * afterNoise)));
    verdict.limit = CQcaAnalysis::kResolvableSigmas * verdict.blur;
    // No lowest width fitted: nothing measured there.
    verdict.noisy = !std::isfinite(lowest.error);
    const int hidden = HiddenLumen(stations, lowest.station, verdict.limit);
    bool seenByDarkness = hidden >= 0;
    if (hidden >= 0) {
        verdict.noisy = !LumenAtLimitSeen(stations, choice, healthy, verdict.limit, at.sigma, half);
        if (!verdict.noisy) {
            verdict.width = std::min(verdict.width, 0.5 * verdict.limit);
            verdict.station = hidden;
        }
    } else {
        seenByDarkness = JudgeByCrossSection(stations, choice, healthy, lowest.error, reference,
                                             lowest.station, around, verdict);
    }
    // A lumen surely below the limit is said too narrow whatever the healthy vessel's noise: no width is
    // printed for it, and its reduction's bound holds. Surely is by its darkness: where the healthy
    // vessel's fits cannot tell its width from its darkness, a fainter lumen's tell it no better, and a fit
    // that trades its width away reads any lumen near the limit as none.
    verdict.noisy = verdict.noisy || (healthyHidden && !(seenByDarkness && verdict.width < verdict.limit));
    return verdict;
}

double QcaReferenceError(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                         const std::vector<int> (&ends)[2], const QcaWidthNoise& noise, int h) {
    const int count = static_cast<int>(stations.size());
    double variance = 0, wider = 0;
    // An end beside a branch may give no node: the reference is then the other end's alone.
    const double share = ends[0].empty() || ends[1].empty() ? 1.0 : 0.5;
    for (int e = 0; e < 2; ++e) {
        if (ends[e].empty() && !ends[1 - e].empty())
            continue;
        // The end's nodes' mean, and the seen stations their widths are smoothed over.
        std::vector<bool> read(static_cast<std::size_t>(count), false);
        double sum = 0;
        int nodes = 0, independent = 0;
        for (int j : ends[e]) {
            if (!(stations[static_cast<std::size_t>(j)].width > 0))
                continue;
            sum += stations[static_cast<std::size_t>(j)].width;
            ++nodes;
            for (int i = std::max(0, j - h); i <= std::min(count - 1, j + h); ++i)
                if (QcaSeen(stations[static_cast<std::size_t>(i)]) && !read[static_cast<std::size_t>(i)]) {
                    read[static_cast<std::size_t>(i)] = true;
                    ++independent;
                }
        }
        if (nodes == 0)
            return HUGE_VAL;
        const double endVariance =
            noise.healthy * noise.healthy / std::max(1.0, independent / std::max(1.0, noise.shared));
        variance += endVariance * share * share;
        // Against the healthy vessel's level at this end: the stretch that begins nearest its nodes.
        std::vector<double> level;
        const QcaHealthyVessel::Stretch* nearest =
            healthy.stretches.size() == 2 ? &healthy.stretches[static_cast<std::size_t>(e)] : nullptr;
        for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches)
            if (healthy.stretches.size() != 2 && (!nearest || std::abs(stretch.from - ends[e].front()) <
                                                                  std::abs(nearest->from - ends[e].front())))
                nearest = &stretch;
        if (nearest) {
            const QcaHealthyVessel::Stretch& stretch = *nearest;
            for (int j = std::min(stretch.from, stretch.to); j <= std::max(stretch.from, stretch.to); ++j)
                if (QcaSeen(stations[static_cast<std::size_t>(j)]))
                    level.push_back(stations[static_cast<std::size_t>(j)].fit.width);
        }
        if (!level.empty())
            wider +=
                std::max(0.0, sum / nodes - QcaMedian(level) - kSureErrors * std::sqrt(endVariance)) * share;
    }
    return std::sqrt(variance + wider * wider);
}

bool QcaFiguresUncertain(double minimum, double minimumError, double reference, double referenceError,
                         double profileError, double mmPerPixel, bool minimumShown) {
    if (!(kSureErrors * referenceError * mmPerPixel <= kDiameterNeed))
        return true;
    if (!minimumShown)
        return false;
    if (!(kSureErrors * minimumError * mmPerPixel <= kDiameterNeed) ||
        !(kSureErrors * profileError * mmPerPixel <= kDiameterNeed) || !(reference > 0))
        return true;
    const double reductionError =
        100 * std::hypot(minimumError / reference, minimum * referenceError / (reference * reference));
    return !(kSureReductionErrors * reductionError <= kReductionNeed);
}
