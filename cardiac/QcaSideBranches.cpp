// The stations beside a side branch's ostium. A branch leaving the vessel shows on the profiles across it as
// one border leaving its own straight course outwards while the other keeps its course: a widening on one
// side. A healthy vessel keeps both borders on their courses, a lesion's shoulders bring them in, a taper
// moves both alike, and a bend moves them together to one side. The borders are compared in a frame taken
// over a long stretch of the centreline, so that a centreline drawn into the branch near a click does not
// turn the frame with it, and their courses are lines through the borders where the vessel has its healthy
// width.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cardiac/QcaWidthSteps.h"

namespace {

constexpr double kFrameWidths = 2;      // of the healthy width each side: the stretch the frame is taken over
constexpr double kOnCourseShare = 0.05; // of the healthy width: a border on its course strays less
constexpr double kWidenedShare = 0.08;  // of it: a widening this wide is no noise
constexpr double kSteadyScatters = 3;   // and of the widths' scatter from station to station: strays less
constexpr double kWidenedScatters = 5;  // and of it: a widening this wide is no noise
constexpr double kOtherShare = 0.35; // of the widening: how far the other border may move and keep its course
constexpr int kCourseStations = 6;   // healthy stations a course is drawn through, at least
constexpr double kNarrowedShare = 0.25; // of the healthy width, and two widenings: a station this much
                                        // narrower lies in a narrowing
constexpr int kNarrowingNear = 3;       // stations past a run of widened fits a narrowing lies within

struct PlanePoint {
    double x = 0, y = 0;
};

// The station's middle and its borders in column pixels (rows scaled).
struct StationBorders {
    bool seen = false;
    PlanePoint middle, low, high;
};

StationBorders StationBordersOf(const QcaStation& st, double rowScale) {
    StationBorders b;
    b.seen = QcaSeen(st);
    b.middle = {st.at.x, st.at.y * rowScale};
    const double low = st.fit.centre - st.fit.width / 2, high = st.fit.centre + st.fit.width / 2;
    b.low = {b.middle.x + low * st.at.ex, b.middle.y + low * st.at.ey};
    b.high = {b.middle.x + high * st.at.ex, b.middle.y + high * st.at.ey};
    return b;
}

// A least-squares line v = a + b u through the points, read at u; false with too few points.
bool CourseAt(const std::vector<double>& u, const std::vector<double>& v, double at, double& value) {
    const std::size_t n = u.size();
    if (n < static_cast<std::size_t>(kCourseStations))
        return false;
    double mu = 0, mv = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mu += u[i];
        mv += v[i];
    }
    mu /= static_cast<double>(n);
    mv /= static_cast<double>(n);
    double suv = 0, suu = 0;
    for (std::size_t i = 0; i < n; ++i) {
        suv += (u[i] - mu) * (v[i] - mv);
        suu += (u[i] - mu) * (u[i] - mu);
    }
    value = mv + (suu > 0 ? suv / suu : 0) * (at - mu);
    return true;
}

// How far each border of station j lies outside its course (pixels; < 0: inside), in the frame of the
// centreline's stretch about j, and how far the borders lie apart across it; false where too few stations
// nearby have the healthy width to draw the courses.
bool BorderDepartures(const std::vector<StationBorders>& borders, int j, int reach, double level,
                      double steady, double& low, double& high, double& apart) {
    const int count = static_cast<int>(borders.size());
    // Near a click the stretch lies on the inner side, as long as elsewhere.
    const int first = std::clamp(j - reach, 0, std::max(0, count - 1 - 2 * reach)),
              last = std::min(count - 1, first + 2 * reach);
    const PlanePoint a = borders[static_cast<std::size_t>(first)].middle,
                     b = borders[static_cast<std::size_t>(last)].middle;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0))
        return false;
    const double tx = (b.x - a.x) / length, ty = (b.y - a.y) / length;
    const PlanePoint origin = borders[static_cast<std::size_t>(j)].middle;
    auto along = [&](PlanePoint p) { return (p.x - origin.x) * tx + (p.y - origin.y) * ty; };
    auto across = [&](PlanePoint p) { return -(p.x - origin.x) * ty + (p.y - origin.y) * tx; };
    std::vector<double> u, lows, highs;
    for (int i = first; i <= last; ++i) {
        const StationBorders& bi = borders[static_cast<std::size_t>(i)];
        if (!bi.seen)
            continue;
        const double l = std::min(across(bi.low), across(bi.high)),
                     h = std::max(across(bi.low), across(bi.high));
        if (std::fabs(h - l - level) > steady)
            continue;
        u.push_back(along(bi.middle));
        lows.push_back(l);
        highs.push_back(h);
    }
    double lowCourse, highCourse;
    if (!CourseAt(u, lows, 0, lowCourse) || !CourseAt(u, highs, 0, highCourse))
        return false;
    const StationBorders& bj = borders[static_cast<std::size_t>(j)];
    apart = std::fabs(across(bj.high) - across(bj.low));
    low = lowCourse - std::min(across(bj.low), across(bj.high));
    high = std::max(across(bj.low), across(bj.high)) - highCourse;
    return true;
}

} // namespace

std::vector<bool> QcaBesideBranches(const std::vector<QcaStation>& stations, double level, double rowScale) {
    const int count = static_cast<int>(stations.size());
    std::vector<bool> marked(static_cast<std::size_t>(count), false);
    if (!(level > 0) || count < 2 * kCourseStations)
        return marked;
    std::vector<StationBorders> borders;
    for (const QcaStation& st : stations)
        borders.push_back(StationBordersOf(st, rowScale));
    const int reach = std::max(kCourseStations, static_cast<int>(std::lround(kFrameWidths * level)));
    // The widths' own scatter from one station to the next: on a faint frame a border strays further by
    // chance, and only a widening far beyond it is an ostium.
    std::vector<double> steps;
    for (int j = 1; j < count; ++j)
        if (borders[static_cast<std::size_t>(j)].seen && borders[static_cast<std::size_t>(j - 1)].seen)
            steps.push_back(std::fabs(stations[static_cast<std::size_t>(j)].fit.width -
                                      stations[static_cast<std::size_t>(j - 1)].fit.width));
    const double scatter = steps.empty() ? 0 : 1.4826 * QcaMedian(steps) / std::sqrt(2.0);
    const double steady = std::max(kOnCourseShare * level, kSteadyScatters * scatter),
                 widened = std::max(kWidenedShare * level, kWidenedScatters * scatter);
    // Each border's departure where one can be told, and how far the borders lie apart across the vessel.
    std::vector<double> low(static_cast<std::size_t>(count), 0), high(static_cast<std::size_t>(count), 0),
        apart(static_cast<std::size_t>(count), 0);
    std::vector<bool> told(static_cast<std::size_t>(count), false);
    for (int j = 0; j < count; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        told[k] =
            borders[k].seen && BorderDepartures(borders, j, reach, level, steady, low[k], high[k], apart[k]);
    }
    // A lesion is no ostium. Fits gone astray about a faint tip read it wide, one border far out, but
    // stations narrowed within the vessel's courses stand close on both sides of them; a branch leaves the
    // vessel beside its healthy width, and its flare fades back to it. A sliver read off the courses, where
    // the centreline left the vessel, is no narrowing of it.
    const double narrowedBelow = level - std::max(kNarrowedShare * level, 2 * widened);
    const auto narrowed = [&](int j) {
        const std::size_t k = static_cast<std::size_t>(j);
        return j >= 0 && j < count && borders[k].seen && stations[k].fit.width < narrowedBelow &&
               (!told[k] || std::fabs(high[k] - low[k]) < level);
    };
    // Past the run of widened fits about station j, `way` along the vessel: a narrowed station close by.
    const auto narrowingAside = [&](int j, int way) {
        int k = j + way;
        for (int skipped = 0; k >= 0 && k < count && skipped < reach; k += way, ++skipped)
            if (borders[static_cast<std::size_t>(k)].seen &&
                !(stations[static_cast<std::size_t>(k)].fit.width > level + widened))
                break;
        for (int d = 0; d < kNarrowingNear; ++d)
            if (narrowed(k + d * way))
                return true;
        return false;
    };
    const auto withinNarrowing = [&](int j) { return narrowingAside(j, -1) && narrowingAside(j, 1); };
    // A station is beside a branch where one border stands out by a widening while the other keeps its
    // course.
    for (int j = 0; j < count; ++j) {
        const std::size_t k = static_cast<std::size_t>(j);
        if (!told[k])
            continue;
        const double out = std::max(low[k], high[k]), other = std::min(low[k], high[k]);
        // A profile turned off the vessel's course, as where the centreline is drawn into the branch near a
        // click, reads its width along a slant: wider than its borders lie apart across the vessel.
        // Either way the profile reads the vessel wider than its healthy width.
        const double width = stations[k].fit.width, slant = width - apart[k];
        marked[k] = width > level + widened &&
                    ((out > widened && std::fabs(other) <= kOtherShare * out) || slant > widened) &&
                    !withinNarrowing(j);
    }
    // At a click, profiles whose borders together stand out of their courses by a widening each: an ostium
    // the centreline was drawn into, its fits widened on both sides. Whatever widens the vessel there, it is
    // not the healthy vessel the reference is read on.
    for (int way : {1, -1})
        for (int j = way > 0 ? 0 : count - 1; j >= 0 && j < count; j += way) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (told[k] && !(low[k] + high[k] > 2 * widened))
                break;
            marked[k] = marked[k] || told[k];
        }
    // The ostium's flare about them: neighbours where one border still stands off its course, in or out,
    // while the other keeps it (the branch's lumen beside the wall draws the border there too). A lesion's
    // narrowing is no flare: it stops there.
    for (int way : {1, -1})
        for (int j = way > 0 ? 1 : count - 2; j >= 0 && j < count; j += way) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (marked[k] || !marked[static_cast<std::size_t>(j - way)] || !told[k] || narrowed(j))
                continue;
            const double off = std::max(std::fabs(low[k]), std::fabs(high[k])),
                         other = std::min(std::fabs(low[k]), std::fabs(high[k]));
            marked[k] =
                (off > steady && other <= kOtherShare * off) || stations[k].fit.width > level + steady;
        }
    // Between an ostium and a click too few profiles see the vessel to be any of it: the centreline there
    // runs on into the branch, and its fits read what they meet.
    for (int way : {1, -1}) {
        const int click = way > 0 ? 0 : count - 1;
        int ostium = click, seen = 0;
        while (ostium >= 0 && ostium < count && !marked[static_cast<std::size_t>(ostium)]) {
            seen += borders[static_cast<std::size_t>(ostium)].seen;
            ostium += way;
        }
        if (ostium >= 0 && ostium < count && seen < kCourseStations)
            for (int j = click; j != ostium; j += way)
                marked[static_cast<std::size_t>(j)] = true;
    }
    return marked;
}
