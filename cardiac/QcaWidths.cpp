// The widths along a tracked vessel. The tracking's nodes give the centreline; every pixel along it the
// frame's profile across the vessel is fitted with the picture of a contrast-filled tube (QcaProfileFit),
// with the blur, the vessel's kind and the frame's scale (intensities or their logarithm) measured on the
// healthy vessel. The widths are then smoothed only as much as the noise measured on the healthy vessel
// asks; the lowest one comes from a parabola fitted to the widths around the narrowest through the blur
// along the vessel; and a lumen below the blur's reach is judged by the darkness it adds up to across the
// vessel. Where the noise leaves no narrowing to measure, the run says so. The steps are QcaWidthSteps.h's.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaBackground.h"
#include "cardiac/QcaWidthSteps.h"

namespace {

constexpr double kVesselMargin = 3;    // pixels beyond the tracked half-width the vessel may lie
constexpr double kInterpolated = 3;    // pixels: the lines averaged and the interpolation's support
constexpr double kNarrowedSpreads = 3; // a healthy width falls that far below the mean once in hundreds

// Whether the frame inside the region holds intensities (every value above zero), whose logarithm is then
// what the X-ray path darkens; a frame with values at or below zero holds no intensities.
bool AllPositive(const std::vector<int16_t>& samples, int columns, int rows, const CRect& region) {
    for (int row = std::max(0, static_cast<int>(region.top));
         row < std::min(rows, static_cast<int>(region.bottom)); ++row)
        for (int column = std::max(0, static_cast<int>(region.left));
             column < std::min(columns, static_cast<int>(region.right)); ++column)
            if (samples[static_cast<std::size_t>(row) * columns + column] <= 0)
                return false;
    return true;
}

// The median fitted width of the narrower end's healthy stretch: a branch widens the vessel at its ostium, so
// where one end lies on an ostium the other's level is the vessel's. Past an ostium near a click, though, the
// branch runs on beside the vessel and darkens the background its profiles are fitted on: they read it
// narrow. An end whose stretch begins past profiles far wider than itself gives the level only where both
// ends do.
double NarrowerEndsLevel(const std::vector<QcaStation>& stations, const QcaHealthyVessel& healthy,
                         double expected) {
    constexpr double kOstiumWidths = 1.25; // of the stretch's level: a profile that wide takes in a branch
    const int count = static_cast<int>(stations.size());
    double level = HUGE_VAL, pastOstia = HUGE_VAL;
    for (const QcaHealthyVessel::Stretch& stretch : healthy.stretches) {
        std::vector<double> widths;
        for (int j = std::min(stretch.from, stretch.to); j <= std::max(stretch.from, stretch.to); ++j)
            if (QcaSeen(stations[static_cast<std::size_t>(j)]))
                widths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
        if (widths.empty())
            continue;
        const double median = QcaMedian(widths);
        const int way = stretch.from <= stretch.to ? 1 : -1;
        bool pastOstium = false;
        for (int j = way > 0 ? 0 : count - 1; j != stretch.from && !pastOstium; j += way) {
            const QcaStation& st = stations[static_cast<std::size_t>(j)];
            pastOstium = QcaSeen(st) && st.fit.width > kOstiumWidths * median;
        }
        double& into = pastOstium ? pastOstia : level;
        into = std::min(into, median);
    }
    if (!std::isfinite(level))
        level = pastOstia;
    return std::isfinite(level) ? level : expected;
}

// The healthy vessel without an end's stretch that reads under kFloorShare of the other's: where an ostium
// fills one end, the steadiest widths of its half may be the lesion's floor, no healthy vessel.
QcaHealthyVessel WithoutALesionsFloor(const std::vector<QcaStation>& stations,
                                      const QcaHealthyVessel& healthy) {
    constexpr double kFloorShare = 0.7; // far narrower than any taper between a segment's ends
    if (healthy.stretches.size() != 2)
        return healthy;
    double level[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        const QcaHealthyVessel::Stretch& stretch = healthy.stretches[static_cast<std::size_t>(e)];
        std::vector<double> widths;
        for (int j = std::min(stretch.from, stretch.to); j <= std::max(stretch.from, stretch.to); ++j)
            if (QcaSeen(stations[static_cast<std::size_t>(j)]))
                widths.push_back(stations[static_cast<std::size_t>(j)].fit.width);
        if (widths.empty())
            return healthy;
        level[e] = QcaMedian(widths);
    }
    const int kept = level[0] >= level[1] ? 0 : 1;
    if (!(level[1 - kept] < kFloorShare * level[kept]))
        return healthy;
    QcaHealthyVessel without;
    const QcaHealthyVessel::Stretch& stretch = healthy.stretches[static_cast<std::size_t>(kept)];
    without.stretches.push_back(stretch);
    for (int j : healthy.stations)
        if (j >= std::min(stretch.from, stretch.to) && j <= std::max(stretch.from, stretch.to))
            without.stations.push_back(j);
    return without;
}

// Up to three nodes at each end (`nodeStations`: each node's station) whose stations lie on that end's
// healthy stretch, nearest the click; `ends` takes their stations. Empty when neither end has one.
std::vector<int> NodesOnTheHealthyVessel(const std::vector<int>& nodeStations,
                                         const QcaHealthyVessel& healthy, int count,
                                         std::vector<int> (&ends)[2]) {
    std::vector<int> nodes;
    const std::size_t n = nodeStations.size();
    for (int e = 0; e < 2; ++e) {
        const int click = e == 0 ? 0 : count - 1;
        const QcaHealthyVessel::Stretch* stretch = nullptr;
        for (const QcaHealthyVessel::Stretch& st : healthy.stretches)
            if (std::abs(st.from - click) < count / 2)
                stretch = &st;
        ends[e].clear();
        for (std::size_t k = 0; stretch && k < n && ends[e].size() < 3; ++k) {
            const std::size_t i = e == 0 ? k : n - 1 - k;
            const int j = nodeStations[i];
            if (j >= std::min(stretch->from, stretch->to) && j <= std::max(stretch->from, stretch->to)) {
                ends[e].push_back(j);
                nodes.push_back(static_cast<int>(i));
            }
        }
    }
    return nodes;
}

} // namespace

bool CQcaAnalysis::SampleProfile(double mx, double my, double ex, double ey, int half, double step, int lines,
                                 double lineSpacing, std::vector<double>& values) const {
    return QcaSampleProfile(QcaFrameView{m_samples.data(), m_columns, m_rows, m_rowScale}, mx, my, ex, ey,
                            half, step, lines, lineSpacing, values);
}

void CQcaAnalysis::MeasureWidths() {
    const std::size_t n = m_nodes.size();
    m_tooNoisy = false;
    m_statedMinimumError = m_referenceError = m_profileError = 0;
    m_narrowingMargin = 0;
    m_measuredMinimum = -1;
    m_branchNodes.clear();
    m_referenceNodes.clear();
    if (n < 2 || m_samples.empty())
        return;
    // The tracked centreline, by arc length.
    std::vector<double> s(n), x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = m_nodes[i].centre.x;
        y[i] = m_nodes[i].centre.y;
        s[i] = i == 0 ? 0 : s[i - 1] + Distance(m_nodes[i - 1].centre, m_nodes[i].centre);
    }
    const int count = static_cast<int>(s.back() / kQcaStationStep) + 1;
    if (count < 4)
        return;
    std::vector<double> tracked;
    for (const AnalysisNode& node : m_nodes)
        if (node.diameter > 0)
            tracked.push_back(node.diameter);
    const double expected = tracked.empty() ? 10.0 : std::max(2.0, QcaMedian(tracked));
    const bool positive = AllPositive(m_samples, m_columns, m_rows, m_region);

    std::vector<QcaStation> stations(static_cast<std::size_t>(count));
    QcaPlaceStations(stations, s, x, y, kQcaCurveScale, m_rowScale);
    const double reach = 0.75 * expected + 8;
    QcaProfileSetting setting;
    setting.frame = QcaFrameView{m_samples.data(), m_columns, m_rows, m_rowScale};
    setting.half = static_cast<int>(std::ceil(reach / kQcaSampleStep));
    setting.expected = expected;
    setting.widthLimit = 2 * reach - 4;
    // The profiles are fitted on the frame with its background levelled about the vessel.
    std::vector<QcaCentrePoint> centreline;
    for (const QcaStation& st : stations)
        centreline.push_back(st.at);
    std::vector<int16_t> levelled;
    const auto levelAbout = [&](const QcaFrameView& frame) {
        setting.frame = frame;
        if (LevelBackground(frame.samples, m_columns, m_rows, m_rowScale, centreline,
                            0.5 * expected + kVesselMargin, reach + kInterpolated, levelled)) {
            setting.frame.samples = levelled.data();
        }
    };
    const QcaFrameView stored{m_samples.data(), m_columns, m_rows, m_rowScale};
    levelAbout(stored);

    // Where the vessel runs, then the healthy vessel, then its blur, kind and scale, and every profile
    // fitted with them.
    const std::vector<QcaProfileFit> firstLook = QcaFirstLook(setting, stations);
    std::vector<double> firstWidths;
    for (const QcaProfileFit& fit : firstLook)
        firstWidths.push_back(fit.valid && fit.contrast >= kQcaMinimumContrast ? fit.width : 0.0);
    QcaHealthyVessel healthy = QcaFindHealthyVessel(firstWidths, kQcaFirstStride, count);
    QcaModelChoice choice = QcaChooseModel(setting, stations, healthy, firstLook, positive);
    // A frame stored through an unsharp mask has it undone, as the last of the chain's steps, before the
    // background is levelled again and the blur, kind and scale chosen anew. The mask works on the stored
    // values: it is measured on them, and again on their logarithm where the frame undone is pictured so.
    std::vector<int16_t> unmasked;
    bool maskUndone = false;
    for (const bool logarithm : {false, true}) {
        if (logarithm && !choice.model.logarithm)
            break;
        const QcaUnsharpMask mask = QcaMeasureUnsharpMask(stored, setting, stations, healthy, choice, logarithm);
        QcaFrameView undone;
        if (!QcaUndoUnsharpMask(stored, mask, stations, setting.half, unmasked, undone))
            break;
        levelAbout(undone);
        for (QcaStation& st : stations)
            st.sampled = false;
        maskUndone = true;
        choice = QcaChooseModel(setting, stations, healthy, firstLook, positive, true);
    }
    QcaFitProfiles(setting, stations, choice, healthy);
    // A branch's ostium beside a click or the lesion is no healthy vessel: its stations are kept out of the
    // healthy level, of the ends the reference is read at and of the lesion's extent. A segment left without
    // healthy vessel is not measured. On a faint frame an ostium is told by a widening beyond the widths' own
    // scatter (QcaSideBranches.cpp), and the healthy vessel is judged again without it.
    const auto tooFaint = [&](const QcaHealthyVessel& vessel, double& blurAfterNoise) {
        const std::vector<double> widths = QcaHealthyWidths(stations, vessel);
        const double level = widths.empty() ? expected : QcaMedian(widths);
        const double clear = level / 2 + 3 * choice.sigma + 2 * std::max(1.0, m_rowScale) + 1;
        blurAfterNoise = QcaBlurAfterNoise(stored, stations, clear);
        return QcaHealthyUnseen(widths.size(), vessel.stations.size()) ||
               QcaHealthyTooFaint(stations, vessel, choice.model.kind, blurAfterNoise, m_rowScale);
    };
    double blurAfterNoise = 0;
    const bool faintBeforeBranches = tooFaint(healthy, blurAfterNoise);
    const std::vector<bool> branch =
        QcaBesideBranches(stations, NarrowerEndsLevel(stations, healthy, expected), m_rowScale);
    const bool besideAnyBranch = std::find(branch.begin(), branch.end(), true) != branch.end();
    const QcaHealthyVessel withOstia = healthy;
    healthy = QcaKeepOutBranches(healthy, branch);
    if (besideAnyBranch)
        healthy = WithoutALesionsFloor(stations, healthy);
    if (healthy.stretches.empty()) {
        m_tooNoisy = true;
        return;
    }
    // An ostium the blur, kind and scale were chosen on pictures no tube: they are chosen again without it,
    // and every profile fitted with them.
    if (healthy.stations != withOstia.stations) {
        choice = QcaChooseModel(setting, stations, healthy, firstLook, positive, maskUndone);
        QcaFitProfiles(setting, stations, choice, healthy);
    }

    // The widths smoothed as the healthy vessel's scatter asks, against the reference there.
    const std::vector<double> healthyWidths = QcaHealthyWidths(stations, healthy);
    const double reference = healthyWidths.empty() ? expected : QcaMedian(healthyWidths);
    const QcaSmoothing smoothing = QcaChooseSmoothing(stations, healthy, reference);
    // The noise's own blur, read on the background beyond the vessel and its blur.
    const bool healthyHidden = besideAnyBranch ? tooFaint(healthy, blurAfterNoise) : faintBeforeBranches;
    m_tooNoisy = healthyHidden;
    m_narrowingMargin = std::isfinite(smoothing.spread) ? kNarrowedSpreads * smoothing.spread : 0;
    QcaSmoothWidths(stations, smoothing.half, branch);

    // The lowest width near the narrowest station, and whether the noise leaves it measurable. No profile
    // beside a branch is the lesion's: a fit there reads vessel, branch or neither.
    const int narrowest = QcaNarrowestStation(stations, branch);
    if (narrowest < 0) {
        m_tooNoisy = true;
        return;
    }
    const int around = std::max(5, static_cast<int>(reference / kQcaStationStep));
    const QcaWidthNoise noise = QcaMeasureWidthNoise(stations, healthy, narrowest, around);
    QcaLowest lowest =
        QcaMeasureLowestWidth(setting, stations, choice, healthy, noise, narrowest, reference, around);
    // No lowest width fitted where nothing lies below the healthy widths' scatter: the minimum is the
    // healthy vessel's lowest width, as sure as any smoothed width.
    if (!std::isfinite(lowest.error) && std::isfinite(smoothing.spread) &&
        stations[static_cast<std::size_t>(lowest.station)].width >=
            reference - kNarrowedSpreads * smoothing.spread)
        lowest.error = lowest.stated = smoothing.spread;
    const double afterNoise =
        QcaAlongProfile(stations[static_cast<std::size_t>(lowest.station)], blurAfterNoise, m_rowScale);
    const QcaMinimumVerdict verdict = QcaJudgeMinimum(stations, choice, healthy, lowest, healthyHidden,
                                                      reference, setting.half, around, afterNoise);
    m_blurSigma = verdict.blur;
    m_tooNoisy = verdict.noisy;
    // The errors of the figures printed: the lowest width's, and the reference's over the stations of the
    // first three nodes that have a successor and of the last three.
    m_statedMinimumError = lowest.stated;
    m_profileError = noise.healthy;
    std::vector<int> ends[2];
    auto stationOf = [&](std::size_t i) {
        return std::clamp(static_cast<int>(std::lround(s[i] / kQcaStationStep)), 0, count - 1);
    };
    for (std::size_t i = 0; i < std::min<std::size_t>(3, n - 1); ++i)
        ends[0].push_back(stationOf(i));
    for (std::size_t i = n; i-- > (n > 3 ? n - 3 : 0);)
        ends[1].push_back(stationOf(i));
    // An end whose nodes lie beside a branch is read on the nodes of its healthy stretch nearest the click
    // instead, or not at all.
    std::vector<int> nodeStations;
    for (std::size_t i = 0; i < n; ++i)
        nodeStations.push_back(stationOf(i));
    const auto besideBranch = [&](int j) { return branch[static_cast<std::size_t>(j)]; };
    m_branchNodes.assign(n, false);
    for (std::size_t i = 0; i < n; ++i)
        m_branchNodes[i] = besideBranch(nodeStations[i]);
    if (std::any_of(ends[0].begin(), ends[0].end(), besideBranch) ||
        std::any_of(ends[1].begin(), ends[1].end(), besideBranch)) {
        m_referenceNodes = NodesOnTheHealthyVessel(nodeStations, healthy, count, ends);
        if (m_referenceNodes.empty())
            m_tooNoisy = true;
    }
    m_referenceError = QcaReferenceError(stations, healthy, ends, noise, smoothing.half);
    PlaceNodes(stations, s, verdict.station, verdict.width);
}

void CQcaAnalysis::PlaceNodes(const std::vector<QcaStation>& stations, const std::vector<double>& s,
                              int minimumStation, double minimumWidth) {
    const int count = static_cast<int>(stations.size());
    // The nodes take their widths, centres and borders from the profile at their place along the vessel;
    // the node nearest the minimum's profile moves onto it.
    auto apply = [&](AnalysisNode& node, const QcaStation& st, double width) {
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
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        // A node whose own profile saw no vessel takes the nearest one that did: the tracking's width there
        // was measured on the steepest points, not on the vessel's picture.
        const int j = std::clamp(static_cast<int>(std::lround(s[i] / kQcaStationStep)), 0, count - 1);
        for (int k = 0; k < count; ++k) {
            const int below = j - k, above = j + k;
            const QcaStation* st = below >= 0 && stations[static_cast<std::size_t>(below)].width > 0
                                       ? &stations[static_cast<std::size_t>(below)]
                                   : above < count && stations[static_cast<std::size_t>(above)].width > 0
                                       ? &stations[static_cast<std::size_t>(above)]
                                       : nullptr;
            if (st) {
                apply(m_nodes[i], *st, st->width);
                break;
            }
        }
        if (std::fabs(s[i] - minimumStation * kQcaStationStep) <
            std::fabs(s[closest] - minimumStation * kQcaStationStep))
            closest = i;
    }
    apply(m_nodes[closest], stations[static_cast<std::size_t>(minimumStation)], std::max(0.05, minimumWidth));
    m_measuredMinimum = static_cast<int>(closest);
}
