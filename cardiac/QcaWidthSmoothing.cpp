// The healthy vessel, and the widths smoothed as much as its noise asks: the scatter of its widths, the
// smoothing that brings it under its target, and the noise per station near the narrowing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaWidthSteps.h"

namespace {

constexpr double kEndShare = 0.2;         // of the segment at each end: the healthy vessel
constexpr int kHealthyPerEnd = 6;         // profiles the blur and the kind are measured on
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

} // namespace

QcaHealthyVessel QcaFindHealthyVessel(int count) {
    QcaHealthyVessel healthy;
    const int zone = std::max(3, static_cast<int>(kEndShare * count));
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < kHealthyPerEnd; ++k) {
            const int j = std::min(zone - 1, k * zone / kHealthyPerEnd);
            healthy.stations.push_back(end == 0 ? j : count - 1 - j);
        }
    std::sort(healthy.stations.begin(), healthy.stations.end());
    healthy.stations.erase(std::unique(healthy.stations.begin(), healthy.stations.end()),
                           healthy.stations.end());
    healthy.stretches = {{0, zone - 1}, {count - 1, count - zone}};
    return healthy;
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

void QcaSmoothWidths(std::vector<QcaStation>& stations, int h) {
    for (std::size_t j = 0; j < stations.size(); ++j)
        stations[j].width = QcaSmoothedWidth(stations, static_cast<int>(j), h);
}

int QcaNarrowestStation(const std::vector<QcaStation>& stations) {
    int narrowest = -1;
    for (std::size_t j = 0; j < stations.size(); ++j)
        if (stations[j].width > 0 &&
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
    return noise;
}
