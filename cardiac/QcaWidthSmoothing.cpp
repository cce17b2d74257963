// The healthy vessel, and the widths smoothed as much as its noise asks: the scatter of its widths, the
// smoothing that brings it under its target, and the noise per station near the narrowing.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "cardiac/QcaWidthSteps.h"

namespace {

constexpr double kEndShare = 0.2;         // of the segment at each end: the healthy vessel at most
constexpr int kHealthyPerEnd = 6;         // profiles the blur and the kind are measured on
constexpr double kSteadySpreads = 3;      // of the widths' scatter: how far a steady stretch's widths stray
constexpr double kSteadyShare = 0.05;     // of its level, at least (the scatter of a noise-free frame is 0)
constexpr double kNarrowedLevel = 0.1;    // of the widest steady level: further below it, a narrowing's
constexpr int kSteadyRun = 3;             // widths in a row that begin a steady stretch
constexpr int kSharedRuns = 3;            // steady runs of one level (itself one) that make it the vessel's
constexpr int kFollowedWidths = 4;        // the last widths whose median a stretch's level follows (a taper)
constexpr double kSpreadTarget = 0.012;   // of the reference: the widths' scatter smoothing aims at
constexpr double kLongestSmoothing = 0.2; // of the reference width: smoothing's half-length at most
// A noise-free frame's fourth differences vanish: their floor keeps the roughness's ratio finite.
constexpr double kRoughnessFloor = 0.01; // pixels, a width noise of a five-hundredth of a pixel

// The fourth differences of the seen widths of stations [from, to) where five seen widths run together.
void Roughness(const std::vector<QcaStation>& stations, int from, int to, std::vector<double>& into) {
    const int count = static_cast<int>(stations.size());
    for (int j = std::max(2, from); j < std::min(count - 2, to); ++j) {
        const QcaStation* a = &stations[static_cast<std::size_t>(j - 2)];
        if (QcaSeen(a[0]) && QcaSeen(a[1]) && QcaSeen(a[2]) && QcaSeen(a[3]) && QcaSeen(a[4]))
            into.push_back(QcaFourthDifference(a[0].fit.width, a[1].fit.width, a[2].fit.width, a[3].fit.width,
                                               a[4].fit.width));
    }
}

// The fixed healthy vessel at each end when none is found: the end's share of the segment.
int EndZone(int count) {
    return std::max(3, static_cast<int>(kEndShare * count));
}

// An end's stretch walked from station `from` (nearer its click) to `to`, and the stations spread over it
// that the blur, kind and scale are measured on.
void AddEnd(QcaHealthyVessel& healthy, int from, int to) {
    const int way = to >= from ? 1 : -1, length = std::abs(to - from) + 1;
    for (int k = 0; k < kHealthyPerEnd; ++k)
        healthy.stations.push_back(from + way * std::min(length - 1, k * length / kHealthyPerEnd));
    healthy.stretches.push_back({from, to});
    std::sort(healthy.stations.begin(), healthy.stations.end());
    healthy.stations.erase(std::unique(healthy.stations.begin(), healthy.stations.end()),
                           healthy.stations.end());
}

// How far widths stray and still count as steady about a level: the first look's scatter, or a share of the
// level on a frame without noise.
struct SteadyBand {
    double scatter = 0;
    double operator()(double level) const { return std::max(kSteadySpreads * scatter, kSteadyShare * level); }
};

// Of an end's widths walked from its click inwards (0: no vessel seen), the first of kSteadyRun steady widths
// in a row whose level is not a narrowing's: near the widest such level. -1 without such a run.
int SteadyRunNearestTheClick(const std::vector<double>& walked, const SteadyBand& band) {
    std::vector<int> starts;
    std::vector<double> levels;
    for (std::size_t t = 0; t + kSteadyRun <= walked.size(); ++t) {
        const auto first = walked.begin() + static_cast<std::ptrdiff_t>(t), last = first + kSteadyRun;
        if (std::find_if(first, last, [](double w) { return !(w > 0); }) != last)
            continue;
        const double level = QcaMedian({first, last});
        if (*std::max_element(first, last) - *std::min_element(first, last) <= band(level)) {
            starts.push_back(static_cast<int>(t));
            levels.push_back(level);
        }
    }
    if (starts.empty())
        return -1;
    // The widest level that other runs share: a branch leaving the vessel widens a few widths together into
    // a run of its own, far wider than the vessel and steady by chance under noise.
    double widest = 0, widestAlone = 0;
    for (const double level : levels) {
        widestAlone = std::max(widestAlone, level);
        const auto near = std::count_if(levels.begin(), levels.end(), [&](double other) {
            return std::fabs(other - level) <= band(level);
        });
        if (near >= kSharedRuns)
            widest = std::max(widest, level);
    }
    if (!(widest > 0))
        widest = widestAlone;
    std::size_t chosen = 0;
    while (levels[chosen] < widest - std::max(band(widest), kNarrowedLevel * widest))
        ++chosen;
    return starts[chosen];
}

} // namespace

QcaHealthyVessel QcaFindHealthyVessel(int count) {
    QcaHealthyVessel healthy;
    const int zone = EndZone(count);
    AddEnd(healthy, 0, zone - 1);
    AddEnd(healthy, count - 1, count - zone);
    return healthy;
}

QcaHealthyVessel QcaFindHealthyVessel(const std::vector<double>& widths, int stride, int count) {
    const int samples = static_cast<int>(widths.size());
    const int zone = EndZone(count);
    // The first look's widths scatter by this much from one to the next where the vessel is steady; a
    // narrowing's flanks are the few larger steps the median passes over.
    std::vector<double> steps;
    for (int k = 0; k + 1 < samples; ++k)
        if (widths[static_cast<std::size_t>(k)] > 0 && widths[static_cast<std::size_t>(k + 1)] > 0)
            steps.push_back(
                std::fabs(widths[static_cast<std::size_t>(k + 1)] - widths[static_cast<std::size_t>(k)]));
    const SteadyBand band{1.4826 * QcaMedian(steps) / std::sqrt(2.0)};
    QcaHealthyVessel healthy;
    for (int end = 0; end < 2; ++end) {
        const int way = end == 0 ? 1 : -1, click = end == 0 ? 0 : count - 1;
        // The end's half, walked from its click inwards, and the station of its t-th width.
        std::vector<double> walked;
        for (int t = 0; t < (samples + 1) / 2; ++t)
            walked.push_back(widths[static_cast<std::size_t>(end == 0 ? t : samples - 1 - t)]);
        auto station = [&](int t) { return std::min(count - 1, (end == 0 ? t : samples - 1 - t) * stride); };
        const int start = SteadyRunNearestTheClick(walked, band);
        if (start < 0) {
            AddEnd(healthy, click, click + way * (zone - 1));
            continue;
        }
        // The stretch grows from that run, first towards the click, then inwards, while each width stays
        // within the band of the level its nearest kept widths follow; one width astray is passed over when
        // the next is back within it.
        std::deque<double> kept(walked.begin() + start, walked.begin() + start + kSteadyRun);
        auto steady = [&](int t, bool outwards) {
            if (t < 0 || t >= std::ssize(walked) || !(walked[static_cast<std::size_t>(t)] > 0))
                return false;
            const std::ptrdiff_t n = std::min<std::ptrdiff_t>(kFollowedWidths, std::ssize(kept));
            const double level = outwards ? QcaMedian({kept.begin(), kept.begin() + n})
                                          : QcaMedian({kept.end() - n, kept.end()});
            return std::fabs(walked[static_cast<std::size_t>(t)] - level) <= band(level);
        };
        int outer = start, inner = start + kSteadyRun - 1;
        for (int t = outer - 1; t >= 0; --t) {
            if (steady(t, true))
                kept.push_front(walked[static_cast<std::size_t>(t)]);
            else if (!steady(t - 1, true))
                break;
            outer = t;
        }
        // Steady from the outermost width, the stretch reaches the click.
        const int first = outer == 0 ? click : station(outer);
        bool departed = false;
        for (int t = inner + 1; std::abs(station(t) - first) < zone && !departed; ++t) {
            if (steady(t, false))
                kept.push_back(walked[static_cast<std::size_t>(t)]);
            else
                departed = !steady(t + 1, false);
            if (!departed)
                inner = t;
        }
        // Steady as far as the end's share reaches: the whole of it, as where none is found.
        AddEnd(healthy, first, departed ? station(inner) : first + way * (zone - 1));
    }
    return healthy;
}

QcaHealthyVessel QcaKeepOutBranches(const QcaHealthyVessel& healthy, const std::vector<bool>& branch) {
    const auto marked = [&](int j) { return branch[static_cast<std::size_t>(j)]; };
    bool any = false;
    for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches)
        for (int j = std::min(stretch.from, stretch.to); j <= std::max(stretch.from, stretch.to); ++j)
            any = any || marked(j);
    if (!any)
        return healthy;
    QcaHealthyVessel kept;
    for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches) {
        const int way = stretch.to >= stretch.from ? 1 : -1;
        int from = stretch.from;
        while (from != stretch.to && marked(from))
            from += way;
        int to = from;
        while (to != stretch.to && !marked(to + way))
            to += way;
        if (!marked(from) && std::abs(to - from) + 1 >= kSteadyRun)
            AddEnd(kept, from, to);
    }
    return kept;
}

std::vector<double> QcaHealthyWidths(const std::vector<QcaStation>& stations,
                                     const QcaHealthyVessel& healthy) {
    std::vector<double> widths;
    for (int j : healthy.stations)
        if (QcaSeen(stations[static_cast<std::size_t>(j)]))
            widths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
    return widths;
}

double QcaSmoothedWidth(const std::vector<QcaStation>& stations, int j, int h) {
    const int count = static_cast<int>(stations.size());
    double sum = 0;
    int k = 0;
    for (int i = std::max(0, j - h); i <= std::min(count - 1, j + h); ++i)
        if (QcaSeen(stations[static_cast<std::size_t>(i)])) {
            sum += stations[static_cast<std::size_t>(i)].fit.width;
            ++k;
        }
    return k > 0 ? sum / k : 0.0;
}

double QcaHealthyScatter(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy, int h) {
    std::vector<double> deviations;
    for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches) {
        const int way = stretch.to >= stretch.from ? 1 : -1;
        std::vector<double> js, ws;
        for (int j = stretch.from;; j += way) {
            const double w = QcaSmoothedWidth(stations, j, h);
            if (w > 0) {
                js.push_back(j);
                ws.push_back(w);
            }
            if (j == stretch.to)
                break;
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
}

QcaSmoothing QcaChooseSmoothing(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                double reference) {
    QcaSmoothing smoothing;
    smoothing.target = kSpreadTarget * reference;
    const int longest = std::max(1, static_cast<int>(kLongestSmoothing * reference / kQcaStationStep));
    smoothing.spread = QcaHealthyScatter(stations, healthy, 0);
    while (smoothing.spread > smoothing.target && smoothing.half < longest)
        smoothing.spread = QcaHealthyScatter(stations, healthy, ++smoothing.half);
    return smoothing;
}

void QcaSmoothWidths(std::vector<QcaStation>& stations, int h, const std::vector<bool>& besideBranch) {
    const int count = static_cast<int>(stations.size());
    const auto marked = [&](int j) {
        return static_cast<std::size_t>(j) < besideBranch.size() && besideBranch[static_cast<std::size_t>(j)];
    };
    std::vector<double> widths(stations.size(), 0.0);
    for (int j = 0; j < count; ++j) {
        double sum = 0;
        int k = 0;
        for (int i = std::max(0, j - h); i <= std::min(count - 1, j + h); ++i)
            if (QcaSeen(stations[static_cast<std::size_t>(i)]) && marked(i) == marked(j)) {
                sum += stations[static_cast<std::size_t>(i)].fit.width;
                ++k;
            }
        widths[static_cast<std::size_t>(j)] = k > 0 ? sum / k : 0.0;
    }
    for (std::size_t j = 0; j < stations.size(); ++j)
        stations[j].width = widths[j];
}

int QcaNarrowestStation(const std::vector<QcaStation>& stations, const std::vector<bool>& besideBranch) {
    int narrowest = -1;
    for (std::size_t j = 0; j < stations.size(); ++j)
        if (stations[j].width > 0 && !(j < besideBranch.size() && besideBranch[j]) &&
            (narrowest < 0 || stations[j].width < stations[static_cast<std::size_t>(narrowest)].width))
            narrowest = static_cast<int>(j);
    return narrowest;
}

QcaWidthNoise QcaMeasureWidthNoise(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                                   int narrowest, int around) {
    // A narrow lumen is a faint one: its widths scatter more than the healthy vessel's. The ratio is taken
    // on fourth differences, which a narrowing's smooth flanks do not move and its tip moves at one place.
    std::vector<double> healthyRoughness, lesionRoughness;
    for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches)
        Roughness(stations, std::min(stretch.from, stretch.to), std::max(stretch.from, stretch.to) + 1,
                  healthyRoughness);
    Roughness(stations, narrowest - around, narrowest + around + 1, lesionRoughness);
    const double ratio = lesionRoughness.size() >= 3
                             ? std::max(1.0, QcaMedian(lesionRoughness) /
                                                 std::max(kRoughnessFloor, QcaMedian(healthyRoughness)))
                             : 1.0;
    // Neighbouring profiles share lines and blur, so their noise is shared too: as many widths count as
    // independent as smoothing over five of them shows, and each counts for that many.
    const double single = QcaHealthyScatter(stations, healthy, 0),
                 five = QcaHealthyScatter(stations, healthy, 2);
    QcaWidthNoise noise;
    noise.shared =
        single > 0 && std::isfinite(five) ? std::clamp(5 * (five / single) * (five / single), 1.0, 5.0) : 1.0;
    noise.perStation = std::isfinite(single) ? single * ratio * std::sqrt(noise.shared) : 0.0;
    noise.healthy = std::isfinite(single) ? single : 0.0;
    return noise;
}
