// Edge enhancement: cine is commonly stored after an unsharp mask, v + a (v - G_r * v), which leaves a
// bright and a dark overshoot along each border that no tube fits. The mask is a known linear operation on
// the stored values: its radius and amount are measured on the healthy profiles as the blur is, and it is
// then undone on the frame about the vessel, in two dimensions, so that every later step reads the frame as
// the chain made it. Undoing it never amplifies noise: (1 + a) - a g(f) is at least 1 at every frequency.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "cardiac/QcaWidthSteps.h"
#include "platform/gdi/detail/bands.h"

namespace {

constexpr double kLeastAmount = 0.15; // an amount below this is the fit's own shape, not a mask
constexpr double kStandsOut = 5;  // the healthy profiles' amounts' scatters their median is away from zero
constexpr double kSideErrors = 2; // a side's median may fall short by that many of its scatters
// Pixels: a narrower halo is the blur's own change.
constexpr double kTrialRadii[] = {2.0, 3.0, 4.5, 6.0};
constexpr double kTrialBlurs[] = {0.6, 1.0, 1.5}; // pixels
constexpr double kNarrowestRadius = 2.0, kSearchedBlur = 1.0;
constexpr int kMostSearches = 40;    // of the radius and blur together
constexpr double kSettled = 0.01;    // pixels: the search's simplex that small has settled
constexpr int kMostPasses = 60;      // of the undoing's iteration
constexpr double kUndoneTo = 0.01;   // of a stored unit: the iteration's last change
constexpr double kUndoneTop = 16383; // the undone frame's largest value, scaled up to keep its fractions

// A healthy station whose fit saw the vessel, with its profile on the chosen scale.
struct HealthyProfile {
    const QcaStation* station;
    std::vector<double> values;
    double along; // the blur along this profile per pixel of blur along the vessel's run
    QcaProfileSamples Samples() const {
        return QcaProfileSamples{values.data(), static_cast<int>(values.size()), kQcaSampleStep};
    }
};

std::vector<HealthyProfile> SeenHealthy(const QcaFrameView& stored, const QcaProfileSetting& setting,
                                        const std::vector<QcaStation>& stations,
                                        const QcaHealthyVessel& healthy, bool logarithm) {
    std::vector<HealthyProfile> seen;
    for (int j : healthy.stations) {
        const QcaStation& st = stations[static_cast<std::size_t>(j)];
        HealthyProfile p{&st, {}, QcaAlongProfile(st, 1.0, stored.rowScale)};
        if (!QcaSeen(st))
            continue;
        // The station's own samples where they were read on the stored frame (no background levelled).
        std::vector<double> read;
        const bool own = st.sampled && setting.frame.samples == stored.samples;
        const std::vector<double>& values = own ? st.samples : read;
        if ((own || QcaSampleProfile(stored, st.at.x, st.at.y, st.at.ex, st.at.ey, setting.half,
                                     kQcaSampleStep, kQcaProfileLines, kQcaLineSpacing, read)) &&
            !values.empty() && (logarithm ? QcaLogarithmOf(values, p.values) : (p.values = values, true)))
            seen.push_back(std::move(p));
    }
    return seen;
}

// The residual the healthy profiles leave when fitted as seen through a mask of `radius` after the chain's
// `blur` (pixels along the vessel's run), each fit going on from the station's own; the amounts found.
double MaskedResidual(const QcaProfileSetting& setting, const std::vector<HealthyProfile>& profiles,
                      QcaVesselKind kind, double blur, double radius, std::vector<double>* amounts) {
    std::vector<double> residuals(profiles.size(), HUGE_VAL), found(profiles.size(), 0.0);
    wingdi::ForEachBand(static_cast<int>(profiles.size()), 1, [&](int first, int end) {
        for (int h = first; h < end; ++h) {
            const HealthyProfile& p = profiles[static_cast<std::size_t>(h)];
            const double s = blur * p.along, r = radius * p.along;
            QcaProfileKnown known;
            known.haloSigma = std::sqrt(s * s + r * r);
            const QcaProfileFit fit =
                FitTubeProfile(p.Samples(), kind, s, setting.expected, QcaCentreRange(setting),
                               setting.widthLimit, &p.station->fit, known);
            if (fit.valid) {
                residuals[static_cast<std::size_t>(h)] = fit.residual;
                found[static_cast<std::size_t>(h)] = fit.halo;
            }
        }
    });
    double total = 0;
    for (double r : residuals)
        total += r;
    if (amounts)
        *amounts = found;
    return total;
}

// The linear terms of a profile's fit about its station's last fit: the background's line, the tube and its
// changes with the width, the centre and the blur, to first and second order (which take up a fit gone
// sharper to mimic the mask, and a blur that is not quite Gaussian: the focal spot's square, the heart's
// motion). They do not change with the mask's radius: taken once a profile.
constexpr int kPlainTerms = 7, kTerms = kPlainTerms + 1;
struct ProfileTerms {
    const HealthyProfile* profile;
    std::vector<double> x, values, columns[kPlainTerms];
    double plain = HUGE_VAL; // the residual of the plain terms over all the samples
};
ProfileTerms TermsOf(const HealthyProfile& p, QcaVesselKind kind) {
    const QcaStation& st = *p.station;
    const int count = static_cast<int>(p.values.size());
    const double c = st.fit.centre, r = st.fit.width / 2, s = st.sigma;
    const double dr = std::max(0.05, 0.02 * r), ds = 0.2 * s, dc = 0.05;
    ProfileTerms t{&p, {}, p.values, {}};
    for (int i = 0; i < count; ++i) {
        const double x = (i - (count - 1) / 2.0) * kQcaSampleStep - c;
        const double k = QcaTubeDarkness(kind, x, r, s);
        const double wider = QcaTubeDarkness(kind, x, r, s + ds),
                     sharper = QcaTubeDarkness(kind, x, r, s - ds);
        t.x.push_back(x);
        t.columns[0].push_back(1);
        t.columns[1].push_back(x);
        t.columns[2].push_back(k);
        t.columns[3].push_back(QcaTubeDarkness(kind, x, r + dr, s) - QcaTubeDarkness(kind, x, r - dr, s));
        t.columns[4].push_back(QcaTubeDarkness(kind, x - dc, r, s) - QcaTubeDarkness(kind, x + dc, r, s));
        t.columns[5].push_back(wider - sharper);
        t.columns[6].push_back(wider - 2 * k + sharper);
    }
    const double* columns[kPlainTerms];
    for (int k = 0; k < kPlainTerms; ++k)
        columns[k] = t.columns[k].data();
    t.plain = QcaFitTerms(kPlainTerms, columns, t.values.data(), count, nullptr);
    return t;
}

// The halo of a mask of `radius` (pixels along the vessel's run) beside the profile's tube.
std::vector<double> HaloOf(const ProfileTerms& t, QcaVesselKind kind, double radius) {
    const QcaStation& st = *t.profile->station;
    const double halo = radius * t.profile->along, wide = std::sqrt(st.sigma * st.sigma + halo * halo);
    std::vector<double> column;
    for (const double x : t.x)
        column.push_back(QcaTubeDarkness(kind, x, st.fit.width / 2, wide));
    return column;
}

// The profile's terms and the `halo` fitted to its samples on one `side` of the middle (-1, 1), or all (0):
// the mask's amount, 0 where no darkness is left; the residuals with and without the halo.
double HaloAmount(const ProfileTerms& t, const std::vector<double>& halo, int side, double& residual,
                  double& plain) {
    std::vector<double> picked[kTerms], values;
    for (std::size_t i = 0; i < t.x.size(); ++i) {
        if (t.x[i] * side < 0)
            continue;
        for (int k = 0; k < kPlainTerms; ++k)
            picked[k].push_back(t.columns[k][i]);
        picked[kPlainTerms].push_back(halo[i]);
        values.push_back(t.values[i]);
    }
    const double* columns[kTerms];
    for (int k = 0; k < kTerms; ++k)
        columns[k] = picked[k].data();
    const int n = static_cast<int>(values.size());
    plain = side == 0 ? t.plain : QcaFitTerms(kPlainTerms, columns, values.data(), n, nullptr);
    double b[kTerms] = {};
    residual = QcaFitTerms(kTerms, columns, values.data(), n, b);
    // The tube's picture is -d (1 + a) K + d a K_wide.
    const double darkness = -(b[2] + b[kPlainTerms]);
    return darkness > 0 && std::isfinite(residual) ? b[kPlainTerms] / darkness : 0.0;
}

// Whether the healthy profiles leave an overshoot along both borders that a mask explains, alike in every
// profile, and the trial radius that explains most of it (0: none). The mask's amount must stand out of the
// profiles' scatter about their median (the noise, or a shape the tube does not quite have, scatters it about
// zero), and each side fitted apart must show it: a band or an edge beside the vessel darkens one side only.
double DetectedRadius(const std::vector<HealthyProfile>& profiles, QcaVesselKind kind) {
    std::vector<ProfileTerms> terms;
    for (const HealthyProfile& p : profiles)
        terms.push_back(TermsOf(p, kind));
    double bestRadius = 0, bestResidual = HUGE_VAL;
    for (const double radius : kTrialRadii) {
        double plain = 0, masked = 0;
        std::vector<double> both;
        std::vector<std::vector<double>> halos;
        for (const ProfileTerms& t : terms) {
            double residual, without;
            halos.push_back(HaloOf(t, kind, radius));
            both.push_back(HaloAmount(t, halos.back(), 0, residual, without));
            masked += residual;
            plain += without;
        }
        const double amount = QcaMedian(both);
        std::vector<double> deviations;
        for (double a : both)
            deviations.push_back(std::fabs(a - amount));
        const double scatter =
            1.4826 * QcaMedian(deviations) / std::sqrt(static_cast<double>(deviations.size()));
        if (!(masked < std::min(plain, bestResidual) && amount >= kLeastAmount &&
              amount > kStandsOut * scatter))
            continue;
        std::vector<double> sides[2];
        for (std::size_t h = 0; h < terms.size(); ++h)
            for (int side = 0; side < 2; ++side) {
                double residual, without;
                sides[side].push_back(HaloAmount(terms[h], halos[h], 2 * side - 1, residual, without));
            }
        // A side's amounts fitted on half a profile scatter far more than the whole's: its median is held
        // against its own scatter.
        const auto sideShows = [&](const std::vector<double>& amounts) {
            const double median = QcaMedian(amounts);
            std::vector<double> off;
            for (double a : amounts)
                off.push_back(std::fabs(a - median));
            const double spread = 1.4826 * QcaMedian(off) / std::sqrt(static_cast<double>(off.size()));
            return median >= kLeastAmount / 2 - kSideErrors * spread;
        };
        if (sideShows(sides[0]) && sideShows(sides[1])) {
            bestResidual = masked;
            bestRadius = radius;
        }
    }
    return bestRadius;
}

// The frame's box the stations' profiles read, with `margin` pixels more on every side, within the frame.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom excluded
};
Box ProfilesBox(const QcaFrameView& frame, const std::vector<QcaStation>& stations, int half, int margin) {
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    const double reach = half * kQcaSampleStep + kQcaProfileLines * kQcaLineSpacing;
    for (const QcaStation& st : stations)
        for (const int side : {-1, 1}) {
            const double x = st.at.x + side * reach * st.at.ex,
                         y = st.at.y + side * reach * st.at.ey / frame.rowScale;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    Box box;
    if (!(right >= left) || !(bottom >= top))
        return box;
    box.left = std::clamp(static_cast<int>(std::floor(left)) - margin, 0, frame.columns);
    box.right = std::clamp(static_cast<int>(std::ceil(right)) + margin + 1, 0, frame.columns);
    box.top = std::clamp(static_cast<int>(std::floor(top)) - margin, 0, frame.rows);
    box.bottom = std::clamp(static_cast<int>(std::ceil(bottom)) + margin + 1, 0, frame.rows);
    return box;
}

} // namespace

double QcaAlongProfile(const QcaStation& st, double sigma, double rowScale) {
    return sigma * std::sqrt(st.at.ex * st.at.ex + rowScale * rowScale * st.at.ey * st.at.ey);
}

QcaUnsharpMask QcaMeasureUnsharpMask(const QcaFrameView& stored, const QcaProfileSetting& setting,
                                     const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                     const QcaModelChoice& choice, bool logarithm) {
    QcaUnsharpMask mask;
    // Looked for on the chosen scale, which pictures the tube best: a tube pictured on the wrong scale leaves
    // a shape the halo takes up in part.
    const std::vector<HealthyProfile> seen =
        SeenHealthy(stored, setting, stations, healthy, choice.model.logarithm);
    if (seen.size() < 3)
        return mask;
    const double detected = DetectedRadius(seen, choice.model.kind);
    if (!(detected > 0))
        return mask;
    const std::vector<HealthyProfile> profiles =
        logarithm == choice.model.logarithm ? seen
                                            : SeenHealthy(stored, setting, stations, healthy, logarithm);
    if (profiles.size() < 3)
        return mask;
    // The chain's blur and the mask's radius together: a simplex search over both, each profile fitted with
    // the two amplitudes free.
    const double widestRadius = std::max(2 * kNarrowestRadius, setting.half * kQcaSampleStep / 3);
    auto cost = [&](double blur, double radius) {
        if (blur < 0.4 || blur > 4.0 || radius < kNarrowestRadius || radius > widestRadius)
            return HUGE_VAL;
        return MaskedResidual(setting, profiles, choice.model.kind, blur, radius, nullptr);
    };
    // A narrow halo and a blur trade against each other: the search starts from the best of a coarse look
    // over both, so that it does not settle where a narrow halo stands in for a wider blur.
    QcaSimplexPoint start{kSearchedBlur, detected, HUGE_VAL};
    for (const double blur : kTrialBlurs)
        for (const double radius : kTrialRadii) {
            const double f = cost(blur, radius);
            if (f < start.f)
                start = QcaSimplexPoint{blur, radius, f};
        }
    const QcaSimplexPoint least = QcaLeastBySimplex(cost, start, 0.2, 0.5, kSettled, INT_MAX, kMostSearches);
    std::vector<double> amounts;
    if (!std::isfinite(MaskedResidual(setting, profiles, choice.model.kind, least.x, least.y, &amounts)))
        return mask;
    const double amount = QcaMedian(amounts);
    if (amount >= kLeastAmount) {
        mask.radius = least.y;
        mask.amount = amount;
    }
    return mask;
}

bool QcaUndoUnsharpMask(const QcaFrameView& frame, const QcaUnsharpMask& mask,
                        const std::vector<QcaStation>& stations, int half, std::vector<int16_t>& into,
                        QcaFrameView& undone) {
    if (!(mask.amount > 0) || !(mask.radius > 0) || !frame.samples || frame.columns <= 0 || frame.rows <= 0)
        return false;
    // Beyond the box the frame is taken as stored: there the mask changed only a smooth background. The
    // box reaches well beyond the profiles, so that what that leaves dies out before them.
    const int reach = static_cast<int>(std::ceil(4 * mask.radius));
    const int margin = 3 + 2 * reach;
    const Box box = ProfilesBox(frame, stations, half, margin);
    const int width = box.right - box.left, height = box.bottom - box.top;
    if (width <= 0 || height <= 0)
        return false;
    std::vector<double> kernel(static_cast<std::size_t>(2 * reach + 1));
    double total = 0;
    for (int k = -reach; k <= reach; ++k)
        total += kernel[static_cast<std::size_t>(k + reach)] =
            std::exp(-k * k / (2 * mask.radius * mask.radius));
    for (double& k : kernel)
        k /= total;
    // The stored values over the box and `reach` around it, the frame's edges repeated.
    const int outerWidth = width + 2 * reach, outerHeight = height + 2 * reach;
    std::vector<double> stored(static_cast<std::size_t>(outerWidth) * outerHeight);
    double lowest = HUGE_VAL, highest = -HUGE_VAL;
    for (int y = 0; y < outerHeight; ++y)
        for (int x = 0; x < outerWidth; ++x) {
            const int column = std::clamp(box.left - reach + x, 0, frame.columns - 1);
            const int row = std::clamp(box.top - reach + y, 0, frame.rows - 1);
            const double v = frame.samples[static_cast<std::size_t>(row) * frame.columns + column];
            stored[static_cast<std::size_t>(y) * outerWidth + x] = v;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    // v = ((1 + a) u - a G u) is undone by u <- (v + a G u) / (1 + a), which shrinks any error by a / (1 + a)
    // a pass. The passes' blurs run in bands of rows, each row's the same whatever the threads.
    std::vector<double> u = stored, across(static_cast<std::size_t>(outerWidth) * outerHeight);
    const double a = mask.amount;
    for (int pass = 0; pass < kMostPasses; ++pass) {
        wingdi::ForEachBand(outerHeight, 16, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                for (int x = reach; x < reach + width; ++x) {
                    const double* row = &u[static_cast<std::size_t>(y) * outerWidth + x - reach];
                    double sum = 0;
                    for (int k = 0; k <= 2 * reach; ++k)
                        sum += kernel[static_cast<std::size_t>(k)] * row[k];
                    across[static_cast<std::size_t>(y) * outerWidth + x] = sum;
                }
        });
        std::vector<double> change(static_cast<std::size_t>(height), 0.0);
        wingdi::ForEachBand(height, 16, [&](int first, int end) {
            for (int y = reach + first; y < reach + end; ++y)
                for (int x = reach; x < reach + width; ++x) {
                    double sum = 0;
                    for (int k = 0; k <= 2 * reach; ++k)
                        sum += kernel[static_cast<std::size_t>(k)] *
                               across[static_cast<std::size_t>(y - reach + k) * outerWidth + x];
                    const std::size_t i = static_cast<std::size_t>(y) * outerWidth + x;
                    const double next = (stored[i] + a * sum) / (1 + a);
                    change[static_cast<std::size_t>(y - reach)] =
                        std::max(change[static_cast<std::size_t>(y - reach)], std::fabs(next - u[i]));
                    u[i] = next;
                }
        });
        if (*std::max_element(change.begin(), change.end()) < kUndoneTo)
            break;
    }
    // Kept with a few more bits, so that its rounding adds nothing the stored frame did not have.
    const double top = std::max(std::fabs(lowest), std::fabs(highest));
    double scale = 1;
    while (scale < 16 && 2 * scale * top <= kUndoneTop)
        scale *= 2;
    into.resize(static_cast<std::size_t>(frame.columns) * frame.rows);
    for (std::size_t i = 0; i < into.size(); ++i)
        into[i] = static_cast<int16_t>(std::lround(scale * frame.samples[i]));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v =
                std::clamp(u[static_cast<std::size_t>(y + reach) * outerWidth + x + reach], lowest, highest);
            into[static_cast<std::size_t>(box.top + y) * frame.columns + box.left + x] =
                static_cast<int16_t>(std::lround(scale * v));
        }
    undone = frame;
    undone.samples = into.data();
    return true;
}
