// The steps of the widths' measurement, each alone (QcaWidthSteps.h): the profile fits find the blur, the
// vessel's kind and the frame's scale a straight vessel was drawn with, and its width; the healthy vessel
// is found where the widths are steady at their healthy level; the smoothing takes a taper for no noise and
// smooths white noise as long as its target asks; the lowest width of a narrowing blurred along the vessel
// is its drawn tip; the cross-section of a lumen below the blur's reach gives its width, unless the healthy
// vessel's cross-sections scatter too much to tell; a lowest width near the limit is doubted by its own
// cross-section and said too narrow where the bound holds; the blur after the noise is read from the noise's
// correlation; figures are withheld by their error in millimetres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "cardiac/QcaAnalysis.h"
#include "cardiac/QcaWidthSteps.h"
#include "platform/gdi/vector_state.h"

namespace {

// The frame read between its pixels in vector lanes is the cubic convolution's reading term by term, to the
// last bit, inside the frame and where the samples beyond its sides repeat.
TEST(QcaFrameSampling, TheReadingIsTheCubicConvolutionsTermByTerm) {
    constexpr int kColumns = 23, kRows = 17;
    std::vector<int16_t> frame(static_cast<std::size_t>(kColumns) * kRows);
    uint32_t seed = 5;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int16_t& v : frame)
        v = static_cast<int16_t>(static_cast<int>(next() % 60000) - 30000);
    const QcaFrameView view{frame.data(), kColumns, kRows, 1.0};
    auto weights = [](double f, double w[4]) {
        const double f2 = f * f, f3 = f2 * f;
        w[0] = -0.5 * f3 + f2 - 0.5 * f;
        w[1] = 1.5 * f3 - 2.5 * f2 + 1;
        w[2] = -1.5 * f3 + 2 * f2 + 0.5 * f;
        w[3] = 0.5 * f3 - 0.5 * f2;
    };
    for (int n = 0; n < 2000; ++n) {
        const double x = (next() % 100000) / 100000.0 * (kColumns + 2) - 1;
        const double y = (next() % 100000) / 100000.0 * (kRows + 2) - 1;
        const double cx = std::clamp(x, 0.0, kColumns - 1.0), cy = std::clamp(y, 0.0, kRows - 1.0);
        const int x0 = static_cast<int>(cx), y0 = static_cast<int>(cy);
        double wx[4], wy[4];
        weights(cx - x0, wx);
        weights(cy - y0, wy);
        auto at = [&](int c, int r) {
            return static_cast<double>(
                frame[static_cast<std::size_t>(std::clamp(r, 0, kRows - 1)) * kColumns +
                      static_cast<std::size_t>(std::clamp(c, 0, kColumns - 1))]);
        };
        double expected = 0;
        for (int j = 0; j < 4; ++j)
            expected += wy[j] * (wx[0] * at(x0 - 1, y0 - 1 + j) + wx[1] * at(x0, y0 - 1 + j) +
                                 wx[2] * at(x0 + 1, y0 - 1 + j) + wx[3] * at(x0 + 2, y0 - 1 + j));
        double value = 0;
        ASSERT_TRUE(QcaSampleAt(view, x, y, value));
        ASSERT_EQ(value, expected) << x << ", " << y;
    }
    double value;
    EXPECT_FALSE(QcaSampleAt(view, NAN, 3, value));
}

// Where the processor has wider vector lanes, a profile is read four samples at a time and a tube's fit
// sums four samples at a time: each the same, to the last bit, as the baseline loops' one by one, for
// profiles inside the frame and leaving it, tubes round and even, narrower and wider than the blur, on a
// background that steps or not.
TEST(QcaFrameSampling, ReadingsAndFitsInVectorLanesAreTheBaselinesToTheLastBit) {
    constexpr int kColumns = 90, kRows = 70;
    std::vector<int16_t> frame(static_cast<std::size_t>(kColumns) * kRows);
    uint32_t seed = 11;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    auto uniform = [&](double low, double high) { return low + (high - low) * (next() % 100000) / 100000.0; };
    for (int16_t& v : frame)
        v = static_cast<int16_t>(static_cast<int>(next() % 4000) + 1000);
    const QcaFrameView view{frame.data(), kColumns, kRows, 1.25};
    struct Read {
        bool read = false;
        std::vector<double> samples;
        std::vector<double> fits; // residual, centre, width, darkness, background, slope, noise, contrast
    };
    auto readAll = [&](bool baseline) {
        wingdi::UseBaselineKernelsOnly(baseline);
        seed = 23;
        std::vector<Read> reads;
        for (int n = 0; n < 300; ++n) {
            Read r;
            const double angle = uniform(0, 2 * M_PI);
            // Some profiles run off the frame's sides.
            r.read = QcaSampleProfile(view, uniform(-5, kColumns + 5), uniform(-5, kRows + 5), std::cos(angle),
                                      std::sin(angle), static_cast<int>(uniform(4, 60)), uniform(0.2, 0.6),
                                      static_cast<int>(uniform(0, 4)), 0.5, r.samples);
            const QcaProfileSamples p{r.samples.data(), static_cast<int>(r.samples.size()), 0.5};
            for (const QcaVesselKind kind : {QcaVesselKind::Round, QcaVesselKind::Even}) {
                QcaProfileKnown known;
                known.steps = static_cast<int>(next() % 3);
                for (int k = 0; k < known.steps; ++k)
                    known.stepAt[k] = uniform(-10, 10);
                QcaProfileFit fit;
                r.fits.push_back(TubeResidual(p, kind, uniform(0.4, 3), uniform(-3, 3), uniform(0.05, 30), &fit,
                                              known));
                r.fits.insert(r.fits.end(), {fit.centre, fit.width, fit.darkness, fit.background, fit.slope,
                                             fit.noise, fit.contrast, fit.step[0], fit.step[1]});
            }
            reads.push_back(std::move(r));
        }
        wingdi::UseBaselineKernelsOnly(false);
        return reads;
    };
    const std::vector<Read> baseline = readAll(true), lanes = readAll(false);
    int inside = 0;
    for (std::size_t n = 0; n < baseline.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(lanes[n].read, baseline[n].read);
        inside += baseline[n].read;
        ASSERT_EQ(lanes[n].samples.size(), baseline[n].samples.size());
        for (std::size_t i = 0; i < baseline[n].samples.size(); ++i)
            ASSERT_EQ(lanes[n].samples[i], baseline[n].samples[i]) << "sample " << i;
        for (std::size_t i = 0; i < baseline[n].fits.size(); ++i) {
            if (!std::isnan(baseline[n].fits[i])) {
                ASSERT_EQ(lanes[n].fits[i], baseline[n].fits[i]) << "fit figure " << i;
            }
        }
    }
    EXPECT_GT(inside, 100);
}

// A horizontal vessel `diameter` pixels wide along stored row `centre`, blurred across by a Gaussian of
// `sigma` pixels and sampled at the pixels' centres. Round: an intensity picture by Beer's law,
// `background` times exp(-mu path), the path through the tube 2 sqrt(r^2 - d^2), blurred as intensities.
// Even: `background` less `depth` over the vessel's band, blurred.
struct StraightVessel {
    bool round = true;
    int columns = 200, rows = 64;
    double centre = 32, diameter = 10, sigma = 1.3;
    double background = 3000, mu = 0.1, depth = 300;

    std::vector<int16_t> Draw() const {
        std::vector<int16_t> frame(static_cast<std::size_t>(columns) * rows);
        const double r = diameter / 2, du = 0.005;
        for (int row = 0; row < rows; ++row) {
            double sum = 0, weights = 0;
            for (double u = -6 * sigma; u <= 6 * sigma; u += du) {
                const double t = row - centre - u, w = std::exp(-u * u / (2 * sigma * sigma));
                const double inside = std::fabs(t) < r ? 1.0 : 0.0;
                sum += w * (round ? std::exp(-mu * 2 * std::sqrt(std::max(0.0, r * r - t * t)))
                                  : 1 - depth / background * inside);
                weights += w;
            }
            const auto value = static_cast<int16_t>(std::lround(background * sum / weights));
            std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(row) * columns, columns, value);
        }
        return frame;
    }
};

// Stations along the vessel from column 40 to 160.
std::vector<QcaStation> StationsAlong(const StraightVessel& v) {
    std::vector<double> s, x, y;
    for (int i = 0; i <= 120; ++i) {
        s.push_back(i);
        x.push_back(40 + i);
        y.push_back(v.centre);
    }
    std::vector<QcaStation> stations(s.size());
    QcaPlaceStations(stations, s, x, y, kQcaCurveScale, 1.0);
    return stations;
}

QcaProfileSetting SettingFor(const std::vector<int16_t>& frame, const StraightVessel& v) {
    QcaProfileSetting setting;
    setting.frame = QcaFrameView{frame.data(), v.columns, v.rows, 1.0};
    const double reach = 0.75 * v.diameter + 8;
    setting.half = static_cast<int>(std::ceil(reach / kQcaSampleStep));
    setting.expected = v.diameter;
    setting.widthLimit = 2 * reach - 4;
    return setting;
}

TEST(QcaWidthSteps, ProfileFitsFindTheDrawnBlurKindScaleAndWidth) {
    struct Row {
        const char* name;
        StraightVessel vessel;
        QcaVesselKind kind;
        bool logarithm;
    };
    StraightVessel even;
    even.round = false;
    even.diameter = 16;
    even.sigma = 1.6;
    const Row rows[] = {{"round, intensities", StraightVessel{}, QcaVesselKind::Round, true},
                        {"even, values", even, QcaVesselKind::Even, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<int16_t> frame = r.vessel.Draw();
        const QcaProfileSetting setting = SettingFor(frame, r.vessel);
        std::vector<QcaStation> stations = StationsAlong(r.vessel);
        const std::vector<QcaProfileFit> firstLook = QcaFirstLook(setting, stations);
        const QcaHealthyVessel healthy = QcaFindHealthyVessel(static_cast<int>(stations.size()));
        const QcaModelChoice choice = QcaChooseModel(setting, stations, healthy, firstLook, true);
        EXPECT_EQ(choice.model.kind, r.kind);
        EXPECT_EQ(choice.model.logarithm, r.logarithm);
        EXPECT_NEAR(choice.sigma, r.vessel.sigma, 0.1);
        QcaFitProfiles(setting, stations, choice, healthy);
        int seen = 0;
        for (const QcaStation& st : stations)
            if (QcaSeen(st)) {
                ++seen;
                EXPECT_NEAR(st.fit.width, r.vessel.diameter, 0.02);
                EXPECT_NEAR(st.at.y + st.fit.centre * st.at.ey, r.vessel.centre, 0.01);
            }
        EXPECT_EQ(seen, static_cast<int>(stations.size()));
    }
}

// Stations whose fits saw a tube of the given widths.
std::vector<QcaStation> WithWidths(const std::vector<double>& widths) {
    std::vector<QcaStation> stations(widths.size());
    for (std::size_t j = 0; j < widths.size(); ++j) {
        stations[j].fit.valid = true;
        stations[j].fit.contrast = 2 * kQcaMinimumContrast;
        stations[j].fit.width = widths[j];
    }
    return stations;
}

// Normal deviates from a fixed seed (Box-Muller on a linear congruential generator).
class Normal {
public:
    double Next() {
        const double u = Uniform(), v = Uniform();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
    }

private:
    double Uniform() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return (static_cast<double>(m_state >> 11) + 0.5) / 9007199254740992.0;
    }
    uint64_t m_state = 2024;
};

// The first look's widths every third station of a 300-station segment, 20 pixels wide, with scatter.
std::vector<double> FirstLookWidths(double noise,
                                    std::initializer_list<std::pair<int, double>> changes = {}) {
    constexpr int kSamples = 100;
    Normal normal;
    std::vector<double> widths(kSamples, 20.0);
    for (const auto& [sample, width] : changes)
        widths[static_cast<std::size_t>(sample)] = width;
    for (double& w : widths)
        w += noise * normal.Next();
    return widths;
}

// The stations an end's stretch covers, from the click inwards.
std::pair<int, int> Stretch(const QcaHealthyVessel& healthy, int end) {
    const QcaHealthyVessel::Stretch& s = healthy.stretches[static_cast<std::size_t>(end)];
    return {std::min(s.from, s.to), std::max(s.from, s.to)};
}

TEST(QcaWidthSteps, TheHealthyVesselIsWhereTheWidthsAreSteadyAtTheirHealthyLevel) {
    constexpr int kStride = 3, kCount = 298; // 100 widths; a fixed end would be 59 stations
    // A steady vessel, noisy or not: each end's whole share, as fixed.
    for (double noise : {0.0, 0.5}) {
        const QcaHealthyVessel healthy = QcaFindHealthyVessel(FirstLookWidths(noise), kStride, kCount);
        const QcaHealthyVessel fixed = QcaFindHealthyVessel(kCount);
        EXPECT_EQ(healthy.stations, fixed.stations) << noise;
        EXPECT_EQ(Stretch(healthy, 0), Stretch(fixed, 0)) << noise;
        EXPECT_EQ(Stretch(healthy, 1), Stretch(fixed, 1)) << noise;
    }
    // A narrowing whose flank begins 4 widths (12 stations) after the first click: the first end stops
    // before it, the other keeps its share. Then the same narrowing reaching the click, and fits gone astray
    // on the first three profiles: the healthy vessel is found beyond them, at the vessel's level. Last, a
    // branch's ostium: the first end stops before it.
    const std::vector<double> nearTheClick = FirstLookWidths(
        0.5, {{4, 17}, {5, 14}, {6, 11}, {7, 10}, {8, 10}, {9, 10}, {10, 10}, {11, 11}, {12, 14}, {13, 18}});
    const std::vector<double> fromTheClick =
        FirstLookWidths(0.5, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 11}, {5, 14}, {6, 18}});
    const std::vector<double> astray = FirstLookWidths(0.5, {{0, 28}, {1, 25}, {2, 23}});
    // A side branch leaving 11 widths after the click: the fits across its ostium take in vessel and branch,
    // three of them as steady as the vessel, far wider. The vessel's level is the one many runs share.
    const std::vector<double> ostium =
        FirstLookWidths(0.5, {{11, 24}, {12, 29}, {13, 29}, {14, 29}, {15, 16}, {16, 17}});
    struct Row {
        const char* name;
        const std::vector<double>& widths;
        int first, last; // of the first end's stretch, in stations
    };
    for (const Row& r : {Row{"near the click", nearTheClick, 0, 9},
                         Row{"from the click", fromTheClick, 21, 79}, Row{"astray", astray, 9, 67},
                         Row{"beside a branch's ostium", ostium, 0, 30}}) {
        SCOPED_TRACE(r.name);
        const QcaHealthyVessel healthy = QcaFindHealthyVessel(r.widths, kStride, kCount);
        ASSERT_EQ(healthy.stretches.size(), 2u);
        EXPECT_EQ(Stretch(healthy, 0), std::make_pair(r.first, r.last));
        EXPECT_EQ(Stretch(healthy, 1), Stretch(QcaFindHealthyVessel(kCount), 1));
        // The blur is measured on the stretches' stations only.
        for (int j : healthy.stations)
            EXPECT_TRUE((j >= r.first && j <= r.last) || j >= kCount - 59) << j;
    }
}

// A vessel of 100 stations a pixel apart, its borders `low` and `high` pixels across its course (a straight
// line, or an arc of `radius`), each station's profile through the borders' middle turned by `turn` radians
// from across the course: its fit reads the borders along the profile, as the widths' measurement does.
struct BorderedVessel {
    std::function<double(int)> low, high;
    double radius = 0;
    std::function<double(int)> turn = [](int) { return 0.0; };
    std::function<bool(int)> seen = [](int) { return true; };
};
std::vector<QcaStation> StationsOf(const BorderedVessel& v) {
    std::vector<QcaStation> stations(100);
    for (int j = 0; j < 100; ++j) {
        QcaStation& st = stations[static_cast<std::size_t>(j)];
        const double middle = (v.low(j) + v.high(j)) / 2, width = v.high(j) - v.low(j);
        st.fit.valid = true;
        st.fit.contrast = v.seen(j) ? 2 * kQcaMinimumContrast : 0;
        if (v.radius > 0) {
            const double phi = j / v.radius, nx = -std::sin(phi), ny = std::cos(phi);
            st.at = {v.radius * std::sin(phi) + middle * nx, v.radius * (1 - std::cos(phi)) + middle * ny, nx,
                     ny};
            st.fit.width = width;
        } else {
            const double turn = v.turn(j);
            st.at = {static_cast<double>(j), middle, -std::sin(turn), std::cos(turn)};
            st.fit.width = width / std::cos(turn);
        }
    }
    return stations;
}

// A raised cosine of `height` centred on station `at`, `half` stations each side.
std::function<double(int)> Bump(double height, double at, double half) {
    return [=](int j) {
        return std::fabs(j - at) < half ? height * (1 + std::cos(M_PI * (j - at) / half)) / 2 : 0.0;
    };
}

// A branch's ostium shows as one border standing out of its course while the other keeps it, or as profiles
// turned off the vessel's course where the centreline was drawn into the branch: those stations, the flare
// about them, the few profiles between an ostium and a click, and a widening of both borders at a click, are
// marked. A healthy vessel, a lesion's shoulders (concentric or eccentric), a taper, a tight bend, a
// widening of both borders along the vessel and fits gone astray wide within a lesion are not, nor is a
// lesion's narrowing taken for a flare.
TEST(QcaWidthSteps, AStationBesideABranchIsOneBorderWidenedAloneOrAProfileTurnedOffTheCourse) {
    const auto at = [](double v) { return [v](int) { return v; }; };
    const auto plus = [](std::function<double(int)> a, std::function<double(int)> b, double k) {
        return [=](int j) { return a(j) + k * b(j); };
    };
    const auto healthyLow = at(-7.5), healthyHigh = at(7.5);
    const auto lesion = Bump(1, 50, 10);
    // A faint frame's borders, each scattered by 0.6 pixel a station.
    std::vector<double> strays[2];
    Normal normal;
    for (std::vector<double>& s : strays)
        for (int j = 0; j < 100; ++j)
            s.push_back(0.6 * normal.Next());
    const auto faint = [&](int side, std::function<double(int)> border) {
        return [&, side, border](int j) { return border(j) + strays[side][static_cast<std::size_t>(j)]; };
    };
    struct Row {
        const char* name;
        BorderedVessel vessel;
        double level;
        int mustFrom, mustTo; // stations that must be marked (none when from > to)
        int mayFrom, mayTo;   // and the only ones that may be
    };
    const Row rows[] = {
        {"a healthy vessel", {healthyLow, healthyHigh}, 15, 1, 0, 1, 0},
        {"an ostium beside the lesion",
         {healthyLow, plus(healthyHigh, Bump(6, 68, 8), 1)},
         15,
         64,
         72,
         56,
         80},
        {"an ostium on the other side at the click",
         {plus(healthyLow, Bump(6, 99, 13), -1), healthyHigh},
         15,
         92,
         99,
         80,
         99},
        {"profiles turned into a branch near the click",
         {healthyLow, healthyHigh, 0, [](int j) { return j >= 93 ? 35 * M_PI / 180 : 0.0; }},
         15,
         93,
         99,
         88,
         99},
        {"a concentric lesion",
         {plus(healthyLow, lesion, 3.75), plus(healthyHigh, lesion, -3.75)},
         15,
         1,
         0,
         1,
         0},
        {"an eccentric lesion", {plus(healthyLow, lesion, 7), healthyHigh}, 15, 1, 0, 1, 0},
        {"a taper",
         {[](int j) { return -8.75 + 2.5 * j / 99; }, [](int j) { return 8.75 - 2.5 * j / 99; }},
         12.5,
         1,
         0,
         1,
         0},
        {"a bend of 15 mm at 0.2 mm pixels", {healthyLow, healthyHigh, 75}, 15, 1, 0, 1, 0},
        // The branch running on beside the vessel past its ostium darkens the background there: that
        // border reads inside its course over stretches longer than the courses' reach from the click.
        {"an ostium at the click, the vessel beside it read narrow on its side",
         {healthyLow,
          [&](int j) {
              return 7.5 + Bump(8, 0, 10)(j) - (j >= 10 && j <= 30 ? 1.5 : 0) - 4 * Bump(1, 51, 11)(j);
          }},
         15,
         0,
         6,
         0,
         30},
        {"an ostium at the click flared on both sides where it meets the click",
         {plus(healthyLow, Bump(1.5, 99, 5), -1),
          plus(healthyHigh, plus(Bump(6, 91, 6), Bump(1.5, 99, 5), 1), 1)},
         15,
         87,
         99,
         80,
         99},
        {"an ostium at the click widening both borders, one twice the other",
         {plus(healthyLow, Bump(2, 99, 6), -1), plus(healthyHigh, Bump(4, 99, 6), 1)},
         15,
         96,
         99,
         90,
         99},
        // Past it the centreline runs on into the branch: two profiles see no vessel, the last a sliver.
        {"an ostium near the click, past it profiles that see no vessel or a sliver",
         {[](int j) { return j >= 98 ? -0.1 : -7.5; },
          [&](int j) { return j >= 98 ? 0.1 : 7.5 + Bump(6, 90, 5)(j); }, 0, [](int) { return 0.0; },
          [](int j) { return j < 96 || j > 97; }},
         15,
         87,
         99,
         80,
         99},
        {"a faint healthy vessel", {faint(0, healthyLow), faint(1, healthyHigh)}, 15, 1, 0, 1, 0},
        {"an ostium beside the lesion on a faint frame",
         {faint(0, healthyLow), faint(1, plus(healthyHigh, Bump(8, 68, 8), 1))},
         15,
         65,
         71,
         56,
         80},
        {"both borders widened alike",
         {plus(healthyLow, Bump(3, 68, 8), -1), plus(healthyHigh, Bump(3, 68, 8), 1)},
         15,
         1,
         0,
         1,
         0},
        // Fits gone astray about a faint tip, one border by the healthy course and the other far out: a
        // widening between narrowed stations is the lesion's, no ostium.
        {"fits gone astray wide about a lesion's tip",
         {[&](int j) { return j >= 49 && j <= 52 ? -8.5 : -7.5 + 4.5 * lesion(j); },
          [&](int j) { return j >= 49 && j <= 52 ? 15.5 : 7.5 - 4.5 * lesion(j); }},
         15,
         1,
         0,
         1,
         0},
        // One fit astray at an eccentric lesion's shoulder (as a lesion on a tight bend reads against its
        // courses): the flare about it stops where the lesion narrows the vessel by a quarter, so its tip
        // is still read.
        {"a fit astray at an eccentric lesion's shoulder",
         {plus(healthyLow, lesion, 7), [](int j) { return j == 42 ? 11.5 : 7.5; }},
         15,
         1,
         0,
         36,
         45},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<bool> marked = QcaBesideBranches(StationsOf(r.vessel), r.level, 1.0);
        ASSERT_EQ(marked.size(), 100u);
        for (int j = 0; j < 100; ++j) {
            if (j >= r.mustFrom && j <= r.mustTo) {
                EXPECT_TRUE(marked[static_cast<std::size_t>(j)]) << j;
            }
            if (j < r.mayFrom || j > r.mayTo) {
                EXPECT_FALSE(marked[static_cast<std::size_t>(j)]) << j;
            }
        }
    }
}

// The healthy vessel keeps out the stations beside a branch: an end's stretch begins at its first unmarked
// station after the click and ends before the next marked one; an end left with too short a stretch is
// dropped; with nothing marked the healthy vessel is unchanged.
TEST(QcaWidthSteps, TheHealthyVesselKeepsOutTheStationsBesideABranch) {
    const QcaHealthyVessel fixed = QcaFindHealthyVessel(100); // stretches 0-19 and 99-80
    const auto marking = [](std::initializer_list<std::pair<int, int>> runs) {
        std::vector<bool> marked(100, false);
        for (const auto& [from, to] : runs)
            for (int j = from; j <= to; ++j)
                marked[static_cast<std::size_t>(j)] = true;
        return marked;
    };
    const QcaHealthyVessel untouched = QcaKeepOutBranches(fixed, marking({{40, 60}}));
    EXPECT_EQ(untouched.stations, fixed.stations);
    const QcaHealthyVessel atTheClick = QcaKeepOutBranches(fixed, marking({{0, 5}, {15, 19}}));
    ASSERT_EQ(atTheClick.stretches.size(), 2u);
    EXPECT_EQ(Stretch(atTheClick, 0), std::make_pair(6, 14));
    EXPECT_EQ(Stretch(atTheClick, 1), Stretch(fixed, 1));
    for (int j : atTheClick.stations)
        EXPECT_TRUE((j >= 6 && j <= 14) || j >= 80) << j;
    const QcaHealthyVessel oneEnd = QcaKeepOutBranches(fixed, marking({{81, 99}}));
    ASSERT_EQ(oneEnd.stretches.size(), 1u);
    EXPECT_EQ(Stretch(oneEnd, 0), Stretch(fixed, 0));
    EXPECT_TRUE(QcaKeepOutBranches(fixed, marking({{0, 18}, {81, 99}})).stretches.empty());
}

// The reference's error where an end's nodes lie beside a branch: the mean of the other end's nodes alone
// is as sure as their own noise makes it, twice the variance of two ends' mean; with neither end on the
// healthy vessel no error can be given, and the figures are withheld. Widths 15 pixels, their noise 0.3 a
// station, unshared, unsmoothed.
TEST(QcaWidthSteps, AReferenceReadAtOneEndAloneStatesThatEndsErrorAndAtNoneWithholdsTheFigures) {
    std::vector<QcaStation> stations = WithWidths(std::vector<double>(100, 15.0));
    for (QcaStation& st : stations)
        st.width = st.fit.width;
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(100);
    QcaWidthNoise noise;
    noise.perStation = noise.healthy = 0.3;
    const std::vector<int> both[2] = {{0, 3, 6}, {99, 96, 93}}, one[2] = {{}, {99, 96, 93}},
                           none[2] = {{}, {}};
    EXPECT_NEAR(QcaReferenceError(stations, healthy, both, noise, 0), 0.3 / std::sqrt(6.0), 1e-12);
    const double alone = QcaReferenceError(stations, healthy, one, noise, 0);
    EXPECT_NEAR(alone, 0.3 / std::sqrt(3.0), 1e-12);
    EXPECT_FALSE(std::isfinite(QcaReferenceError(stations, healthy, none, noise, 0)));
    // At 0.2 mm pixels a 50 % lesion's figures with that error are given, with none they are not.
    EXPECT_FALSE(QcaFiguresUncertain(7.5, 0.1, 15, alone, 0.3, 0.2, true));
    EXPECT_TRUE(QcaFiguresUncertain(7.5, 0.1, 15, HUGE_VAL, 0.3, 0.2, true));
}

TEST(QcaWidthSteps, SmoothingTakesATaperForNoNoiseAndSmoothesNoiseAsLongAsItsTargetAsks) {
    constexpr int kCount = 300;
    constexpr double kReference = 20; // pixels: the target is 0.24 pixel, the longest smoothing 4 each side
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(kCount);
    // A vessel tapering from 21 to 19 pixels, free of noise: nothing to smooth.
    std::vector<double> taper;
    for (int j = 0; j < kCount; ++j)
        taper.push_back(21 - 2.0 * j / (kCount - 1));
    const QcaSmoothing none = QcaChooseSmoothing(WithWidths(taper), healthy, kReference);
    EXPECT_EQ(none.half, 0);
    EXPECT_NEAR(none.spread, 0, 1e-9);
    // White noise of 0.5 pixel: smoothing over n widths leaves 0.5 / sqrt(n), under the target from n = 5.
    struct Row {
        double noise;
        int fewest, most; // the smoothing's half-length expected
    };
    for (const Row& r : {Row{0.5, 2, 3}, Row{2.0, 4, 4}}) {
        SCOPED_TRACE(r.noise);
        Normal normal;
        std::vector<double> widths;
        for (int j = 0; j < kCount; ++j)
            widths.push_back(kReference + r.noise * normal.Next());
        const std::vector<QcaStation> stations = WithWidths(widths);
        EXPECT_NEAR(QcaHealthyScatter(stations, healthy, 0), r.noise, 0.2 * r.noise);
        const QcaSmoothing smoothing = QcaChooseSmoothing(stations, healthy, kReference);
        EXPECT_GE(smoothing.half, r.fewest);
        EXPECT_LE(smoothing.half, r.most);
    }
}

// Beside an ostium the vessel's widths are smoothed with the vessel's alone: a vessel of 15 pixels whose
// first ten profiles take in a branch and read 30, smoothed over 4 stations each side, reads 15 from the
// eleventh on, where the ostium's widths once carried it to 22. The narrowest width passes over the ostium's
// profiles, one of which a fit read as a sliver.
TEST(QcaWidthSteps, TheWidthsBesideAnOstiumAreSmoothedWithoutItsProfiles) {
    std::vector<double> widths(60, 15.0);
    std::vector<bool> ostium(60, false);
    for (int j = 0; j < 10; ++j) {
        widths[static_cast<std::size_t>(j)] = 30;
        ostium[static_cast<std::size_t>(j)] = true;
    }
    widths[3] = 0.2;
    widths[40] = 9; // the lesion's tip
    std::vector<QcaStation> stations = WithWidths(widths);
    QcaSmoothWidths(stations, 4, ostium);
    for (int j = 10; j < 14; ++j)
        EXPECT_DOUBLE_EQ(stations[static_cast<std::size_t>(j)].width, 15) << j;
    QcaSmoothWidths(stations, 0, ostium);
    EXPECT_EQ(QcaNarrowestStation(stations, ostium), 40);
}

// A frame stored through an unsharp mask, v + a (v - G * v) rounded to whole units, is brought back about
// the vessel's profiles to the frame before the mask, within the rounding; where there is no mask, nothing
// is done. The mask here is a separable Gaussian applied over the whole frame, its edges repeated.
TEST(QcaWidthSteps, AnUnsharpMaskIsUndoneAboutTheVessel) {
    constexpr int kColumns = 180, kRows = 160;
    constexpr double kRadius = 3, kAmount = 1.5;
    // A vessel of 12 pixels blurred by a pixel, running down at 30 degrees from the vertical over a sloping
    // background.
    const double ex = std::cos(M_PI / 6), ey = -std::sin(M_PI / 6);
    std::vector<double> drawn(static_cast<std::size_t>(kColumns) * kRows);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const double across = (x - 90) * ex + (y - 80) * ey;
            const double dark = 0.5 * (std::erf((across + 6) / M_SQRT2) - std::erf((across - 6) / M_SQRT2));
            drawn[static_cast<std::size_t>(y) * kColumns + x] = 1500 + 3 * x - 600 * dark;
        }
    const int reach = static_cast<int>(std::ceil(4 * kRadius));
    std::vector<double> kernel;
    for (int k = -reach; k <= reach; ++k)
        kernel.push_back(std::exp(-k * k / (2 * kRadius * kRadius)));
    double total = 0;
    for (double k : kernel)
        total += k;
    auto at = [&](const std::vector<double>& v, int x, int y) {
        return v[static_cast<std::size_t>(std::clamp(y, 0, kRows - 1)) * kColumns +
                 std::clamp(x, 0, kColumns - 1)];
    };
    std::vector<double> across(drawn.size()), smooth(drawn.size());
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k)
                sum += kernel[static_cast<std::size_t>(k + reach)] * at(drawn, x + k, y);
            across[static_cast<std::size_t>(y) * kColumns + x] = sum / total;
        }
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k)
                sum += kernel[static_cast<std::size_t>(k + reach)] * at(across, x, y + k);
            smooth[static_cast<std::size_t>(y) * kColumns + x] = sum / total;
        }
    std::vector<int16_t> stored(drawn.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<int16_t>(std::lround(drawn[i] + kAmount * (drawn[i] - smooth[i])));
    const QcaFrameView frame{stored.data(), kColumns, kRows, 1.0};
    // Stations along the middle of the vessel, profiles reaching 15 pixels each side; the frame's corner lies
    // beyond them and keeps its stored value, scaled.
    std::vector<QcaStation> stations;
    for (int j = -12; j <= 12; ++j) {
        QcaStation st;
        st.at = QcaCentrePoint{90 - j * ey, 80 + j * ex, ex, ey};
        stations.push_back(st);
    }
    constexpr int kHalf = 30; // samples of kQcaSampleStep
    std::vector<int16_t> into;
    QcaFrameView undone;
    ASSERT_TRUE(QcaUndoUnsharpMask(frame, QcaUnsharpMask{kRadius, kAmount}, stations, kHalf, into, undone));
    ASSERT_EQ(undone.samples, into.data());
    const double scale = static_cast<double>(into[0]) / stored[0];
    ASSERT_GE(scale, 1);
    double worst = 0, maskedWorst = 0;
    for (const QcaStation& st : stations)
        for (int i = -kHalf; i <= kHalf; ++i) {
            const int x = static_cast<int>(std::lround(st.at.x + i * kQcaSampleStep * ex));
            const int y = static_cast<int>(std::lround(st.at.y + i * kQcaSampleStep * ey));
            const std::size_t k = static_cast<std::size_t>(y) * kColumns + x;
            worst = std::max(worst, std::fabs(into[k] / scale - drawn[k]));
            maskedWorst = std::max(maskedWorst, std::fabs(stored[k] - drawn[k]));
        }
    EXPECT_GT(maskedWorst, 100); // the mask's overshoot, as stored
    EXPECT_LT(worst, 1.0);
    EXPECT_FALSE(QcaUndoUnsharpMask(frame, QcaUnsharpMask{}, stations, kHalf, into, undone));
}

TEST(QcaWidthSteps, TheLowestWidthOfANarrowingBlurredAlongTheVesselIsItsTip) {
    // Widths dipping to 8 pixels, centred between stations: from 20 along a parabola 12 stations each side,
    // to a sharp tip between straight flanks, and to a short floor; each blurred along
    // the vessel by a Gaussian of 2 stations, as each profile sees the vessel.
    constexpr double kTip = 8, kAt = 50.4, kHalfLength = 12, kBlur = 2;
    const auto parabola = [&](double s) {
        const double d = (s - kAt) / kHalfLength;
        return 20 - 12 * std::max(0.0, 1 - d * d);
    };
    const auto corner = [&](double s) { return kTip + 1.5 * std::fabs(s - kAt); };
    for (const auto& [name, drawn] :
         {std::pair<const char*, std::function<double(double)>>{"parabola", parabola},
          {"sharp tip", corner}}) {
        SCOPED_TRACE(name);
        std::vector<double> js, ws;
        for (int j = 46; j <= 55; ++j) {
            double sum = 0, weights = 0;
            for (double u = -6 * kBlur; u <= 6 * kBlur; u += 0.01) {
                const double w = std::exp(-u * u / (2 * kBlur * kBlur));
                sum += w * drawn(j + u);
                weights += w;
            }
            js.push_back(j);
            ws.push_back(sum / weights);
        }
        // The blur fills the tip in; a parabola alone reads a sharp tip wide.
        ASSERT_GT(*std::min_element(ws.begin(), ws.end()), kTip + 0.3);
        if (std::string(name) != "parabola") {
            ASSERT_GT(QcaFitLowestWidth(js, ws, 50, kBlur, 0.01, false).width, kTip + 0.1);
        }
        const QcaLowestFit lowest = QcaFitLowestWidth(js, ws, 50, kBlur, 0.01);
        ASSERT_TRUE(lowest.valid);
        EXPECT_FALSE(lowest.flat);
        EXPECT_NEAR(lowest.width, kTip, 0.02);
        EXPECT_NEAR(lowest.at, kAt, 0.05);
    }
    // A floor of 5 stations between flanks rising as a raised cosine over 8, seen through a blur of 1.3
    // stations over the 7 stations a quiet narrowing's fit keeps, is read at its floor; a parabola alone
    // reads it narrow.
    {
        constexpr double kFloorBlur = 1.3;
        std::vector<double> js, ws;
        for (int j = 47; j <= 53; ++j) {
            double sum = 0, weights = 0;
            for (double u = -6 * kFloorBlur; u <= 6 * kFloorBlur; u += 0.01) {
                const double w = std::exp(-u * u / (2 * kFloorBlur * kFloorBlur));
                const double d = std::min(8.0, std::max(0.0, std::fabs(j + u - kAt) - 2.5));
                sum += w * (kTip + 6 * (1 - std::cos(M_PI * d / 8)));
                weights += w;
            }
            js.push_back(j);
            ws.push_back(sum / weights);
        }
        ASSERT_LT(QcaFitLowestWidth(js, ws, 50, kFloorBlur, 0.01, false).width, kTip - 0.1);
        const QcaLowestFit lowest = QcaFitLowestWidth(js, ws, 50, kFloorBlur, 0.01);
        ASSERT_TRUE(lowest.valid);
        EXPECT_NEAR(lowest.width, kTip, 0.05);
    }
    // A floor with noise has no tip: its width is the widths' mean.
    const std::vector<double> noisyFloor = {6.1, 5.9, 6.05, 5.95, 6.1, 5.9, 6.0, 6.0, 5.95, 6.05};
    std::vector<double> js(noisyFloor.size());
    std::iota(js.begin(), js.end(), 46.0);
    const QcaLowestFit flat = QcaFitLowestWidth(js, noisyFloor, 50, kBlur, 0.1);
    ASSERT_TRUE(flat.valid);
    EXPECT_TRUE(flat.flat);
    EXPECT_NEAR(flat.width, 6.0, 1e-9);
}

TEST(QcaWidthSteps, AShallowTipWhoseCurvatureTheNoiseHidesIsNoFloor) {
    // A 50 % V on a 2.0 mm vessel at 0.15 mm pixels: widths falling from 13.3 to 6.7 pixels along
    // raised-cosine flanks of 13.3 stations, seen through the blur along the vessel, the widths' noise half a
    // pixel a station. Over the tip's 7 stations they rise by less than that noise lets a curvature show;
    // they rise on within twice as many, which a floor would not.
    constexpr double kReference = 13.3, kTip = 6.65, kFlank = 13.3, kAt = 50, kSigma = 1.5;
    constexpr int kCount = 100;
    const double blur = std::sqrt(kSigma * kSigma + 0.5); // the profile's lines widen it, as the run's
    std::vector<QcaStation> stations(kCount);
    for (int j = 0; j < kCount; ++j) {
        double sum = 0, weights = 0;
        for (double u = -6 * blur; u <= 6 * blur; u += 0.01) {
            const double w = std::exp(-u * u / (2 * blur * blur)), d = std::fabs(j + u - kAt);
            sum += w * (d < kFlank ? kReference - (kReference - kTip) * (1 + std::cos(M_PI * d / kFlank)) / 2
                                   : kReference);
            weights += w;
        }
        QcaStation& st = stations[static_cast<std::size_t>(j)];
        st.at.ex = 0;
        st.at.ey = 1;
        st.fit.valid = true;
        st.fit.contrast = 20;
        st.fit.width = st.width = sum / weights;
        st.sigma = kSigma;
    }
    QcaModelChoice choice;
    choice.sigma = kSigma;
    QcaWidthNoise noise;
    noise.perStation = 0.5;
    QcaProfileSetting setting;
    setting.frame.rowScale = 1;
    const QcaLowest lowest = QcaMeasureLowestWidth(setting, stations, choice, QcaFindHealthyVessel(kCount),
                                                   noise, static_cast<int>(kAt), kReference, 13);
    ASSERT_GE(lowest.station, 0);
    // The tip's own stations' mean lies 0.6 pixel above it.
    EXPECT_NEAR(stations[static_cast<std::size_t>(lowest.station)].width, kTip, 0.2);
}

TEST(QcaWidthSteps, TheNoiseThatHidesAShallowTipsCurvatureMovesItsMeanToo) {
    // The widths about a 70 % V on a 2.0 mm vessel at 0.15 mm pixels (tip 4.0 pixels), as the run read them
    // on a frame counted at 1,000 photons a pixel and blurred by the detector after the counting: the noise,
    // shared by about 4 neighbouring stations, flattened the tip's 7 stations so that their curvature hides,
    // and raised their mean 1 pixel above the tip. Over twice the stations the V shows; that mean is no
    // floor, which would read it 0.17 mm (8 points of the reduction) wide.
    const std::vector<double> read = {13.23, 13.17, 13.45, 13.49, 13.45, 13.26, 12.79, 12.04, 11.17,
                                      10.29, 9.46,  8.44,  7.11,  5.90,  5.17,  4.75,  4.60,  4.74,
                                      4.99,  5.19,  5.46,  6.07,  7.04,  8.23,  9.47,  10.59, 11.44,
                                      11.96, 12.40, 12.87, 13.26, 13.12, 13.33};
    constexpr int kCount = 120, kNarrowest = 60, kFirst = kNarrowest - 16;
    constexpr double kSigma = 1.43, kTip = 4.0, kReference = 14.16;
    std::vector<QcaStation> stations(kCount);
    for (int j = 0; j < kCount; ++j) {
        QcaStation& st = stations[static_cast<std::size_t>(j)];
        const bool lesion = j >= kFirst && j < kFirst + static_cast<int>(read.size());
        st.at.ex = 0;
        st.at.ey = 1;
        st.fit.valid = true;
        st.fit.contrast = 20;
        st.fit.width = st.width = lesion ? read[static_cast<std::size_t>(j - kFirst)] : 13.3;
        st.sigma = kSigma;
    }
    QcaModelChoice choice;
    choice.sigma = kSigma;
    QcaWidthNoise noise;
    noise.perStation = 0.51;
    noise.shared = 4.1;
    QcaProfileSetting setting;
    setting.frame.rowScale = 1;
    const QcaLowest lowest = QcaMeasureLowestWidth(setting, stations, choice, QcaFindHealthyVessel(kCount),
                                                   noise, kNarrowest, kReference, 13);
    ASSERT_GE(lowest.station, 0);
    // Within 5 points of the reduction: 0.1 mm, 0.67 pixel.
    EXPECT_NEAR(stations[static_cast<std::size_t>(lowest.station)].width, kTip, 0.67);
}

// A floor's level is the mean of its widths, its noise either way: a plateau narrowed to 7.5 pixels over 21
// stations between raised-cosine flanks of 8, its widths scattered by 0.4 pixel a station. Over many draws
// its lowest width reads the floor within a fiftieth of a pixel; its stations taken up to a ceiling near
// the narrowest widths read it a sixth of a pixel low.
TEST(QcaWidthSteps, AFloorsLevelIsReadThroughItsNoiseWithoutBias) {
    constexpr int kCount = 120, kFrom = 50, kTo = 70, kFlank = 8, kDraws = 400;
    constexpr double kFloor = 7.5, kReference = 15, kNoise = 0.4;
    Normal normal;
    double sum = 0;
    for (int draw = 0; draw < kDraws; ++draw) {
        std::vector<QcaStation> stations(kCount);
        for (int j = 0; j < kCount; ++j) {
            const double d = std::max(0.0, std::max(kFrom - j, j - kTo) * 1.0);
            const double drawn = d >= kFlank
                                     ? kReference
                                     : kFloor + (kReference - kFloor) * (1 - std::cos(M_PI * d / kFlank)) / 2;
            QcaStation& st = stations[static_cast<std::size_t>(j)];
            st.at.ex = 0;
            st.at.ey = 1;
            st.fit.valid = true;
            st.fit.contrast = 20;
            st.fit.width = st.width = drawn + kNoise * normal.Next();
            st.sigma = 1.3;
        }
        QcaModelChoice choice;
        choice.sigma = 1.3;
        QcaWidthNoise noise;
        noise.perStation = noise.healthy = kNoise;
        QcaProfileSetting setting;
        setting.frame.rowScale = 1;
        const int narrowest = QcaNarrowestStation(stations);
        const QcaLowest lowest = QcaMeasureLowestWidth(
            setting, stations, choice, QcaFindHealthyVessel(kCount), noise, narrowest, kReference, 15);
        ASSERT_GE(lowest.station, 0);
        sum += stations[static_cast<std::size_t>(lowest.station)].width - kFloor;
    }
    EXPECT_NEAR(sum / kDraws, 0, 0.02);
}

// Stations with profiles across a round vessel of `reference` pixels: the healthy ones darkened by `depth`
// over the reference (their fits seeing it), stations 18 to 22 over a lumen whose cross-section is a
// sixteenth of the healthy one, which no fit sees. `scatter` makes the healthy cross-sections alternate by
// that share.
std::vector<QcaStation> LumenBelowTheReach(double reference, double scatter) {
    constexpr int kCount = 40, kHalf = 40;
    constexpr double depth = 100;
    std::vector<QcaStation> stations(kCount);
    for (int j = 0; j < kCount; ++j) {
        QcaStation& st = stations[static_cast<std::size_t>(j)];
        const bool lesion = j >= 18 && j <= 22;
        const double width = lesion ? reference : reference * (1 + (j % 2 ? scatter : -scatter));
        st.samples.assign(2 * kHalf + 1, 1000.0);
        for (int i = -kHalf; i <= kHalf; ++i)
            if (std::fabs(i * kQcaSampleStep) < width / 2)
                st.samples[static_cast<std::size_t>(i + kHalf)] -= lesion ? depth / 16 : depth;
        st.sampled = true;
        st.sigma = 2;                        // the limit: 5 pixels
        st.width = lesion ? 4.6 : reference; // the lowest width: within its error of the limit
        if (!lesion) {
            st.fit.valid = true;
            st.fit.contrast = 20;
            st.fit.width = reference;
        }
    }
    return stations;
}

TEST(QcaWidthSteps, ALumenBelowTheBlursReachIsMeasuredByItsCrossSectionUnlessTheHealthyOnesScatter) {
    constexpr double kReference = 10;
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(40);
    QcaModelChoice choice; // round, on the frame's values
    // Its interval of two errors reaches further above the limit than the reduction's bound may claim (5
    // points of the reference): on its own, the lowest width cannot tell the lumen too narrow.
    const QcaLowest lowest{20, 0.5};
    // A round lumen of a sixteenth of the healthy cross-section is a quarter of its width.
    const std::vector<QcaStation> clear = LumenBelowTheReach(kReference, 0);
    const QcaMinimumVerdict measured =
        QcaJudgeMinimum(clear, choice, healthy, lowest, false, kReference, 40, 10);
    EXPECT_NEAR(measured.limit, 5, 1e-12);
    EXPECT_FALSE(measured.noisy);
    EXPECT_NEAR(measured.width, kReference / 4, 0.05);
    EXPECT_GE(measured.station, 18);
    EXPECT_LE(measured.station, 22);
    // A blur after the noise lowers the limit (to 4 pixels for 1.2 of 2), not what a tube seen clearly in the
    // picture is: the lumen's faint fits wandering to 9 pixels, within twice the whole blur's limit, still
    // leave it to its cross-section.
    std::vector<QcaStation> wandering = clear;
    for (int j = 18; j <= 22; ++j) {
        QcaProfileFit& fit = wandering[static_cast<std::size_t>(j)].fit;
        fit.valid = true;
        fit.contrast = 5;
        fit.width = 9;
    }
    const QcaMinimumVerdict afterNoise =
        QcaJudgeMinimum(wandering, choice, healthy, lowest, false, kReference, 40, 10, 1.2);
    EXPECT_NEAR(afterNoise.limit, 4, 1e-12);
    EXPECT_FALSE(afterNoise.noisy);
    EXPECT_NEAR(afterNoise.width, kReference / 4, 0.05);
    // A blur read as wholly after the noise leaves the pixel's aperture before it: the limit never falls to
    // nothing, where any width would be printed.
    const QcaMinimumVerdict allAfterNoise =
        QcaJudgeMinimum(clear, choice, healthy, lowest, false, kReference, 40, 10, 2.5);
    EXPECT_NEAR(allAfterNoise.limit, 2.5 / std::sqrt(12.0), 1e-12);
    // Healthy cross-sections scattering by a third leave the lumen to the noise.
    const std::vector<QcaStation> scattered = LumenBelowTheReach(kReference, 0.3);
    const QcaMinimumVerdict hidden =
        QcaJudgeMinimum(scattered, choice, healthy, lowest, false, kReference, 40, 10);
    EXPECT_TRUE(hidden.noisy);
}

// Stations across a round vessel of 10 pixels darkened by 100, blurred by 2 pixels (the limit: 5), the
// lowest width `lowest` at station 20. Stations 18 to 22 hold a lumen of `lumenWidth` pixels, their fits
// seeing a tube as wide as the healthy one or none; stations 28 to 32 hold a 2.5-pixel lumen that their fits,
// seeing the healthy tube, do not see (profiles off the vessel's course).
std::vector<QcaStation> LumenNearTheLimit(double lowest, double lumenWidth, bool lumenFitsSeeHealthy) {
    constexpr int kCount = 40, kHalf = 40;
    constexpr double kReference = 10, kDepth = 100;
    std::vector<QcaStation> stations(kCount);
    for (int j = 0; j < kCount; ++j) {
        QcaStation& st = stations[static_cast<std::size_t>(j)];
        const bool lesion = j >= 18 && j <= 22, offCourse = j >= 28 && j <= 32;
        const double width = lesion ? lumenWidth : offCourse ? 2.5 : kReference;
        st.samples.assign(2 * kHalf + 1, 1000.0);
        for (int i = -kHalf; i <= kHalf; ++i) {
            const double x = i * kQcaSampleStep;
            // The path through the round tube, so that the cross-section goes as the width squared.
            if (std::fabs(x) < width / 2)
                st.samples[static_cast<std::size_t>(i + kHalf)] -=
                    kDepth * std::sqrt(1 - 4 * x * x / (width * width)) * width / kReference;
        }
        st.sampled = true;
        st.sigma = 2;
        st.width = lesion ? lowest : kReference;
        if (!lesion || lumenFitsSeeHealthy) {
            st.fit.valid = true;
            st.fit.contrast = 20;
            st.fit.width = kReference;
        }
    }
    return stations;
}

// Near the limit the lowest width is doubted by the cross-section at its own station, not by the least one
// about it: profiles off the vessel's course elsewhere leave a lumen of 5.4 pixels whose darkness agrees
// with it measured, its interval of two errors reaching below the limit; a lumen whose darkness says it is
// half as wide is left to the noise.
TEST(QcaWidthSteps, ALowestWidthNearTheLimitIsDoubtedByTheCrossSectionAtItsOwnStation) {
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(40);
    QcaModelChoice choice; // round, on the frame's values
    const QcaLowest lowest{20, 0.3};
    const QcaMinimumVerdict agreeing =
        QcaJudgeMinimum(LumenNearTheLimit(5.4, 5.4, false), choice, healthy, lowest, false, 10, 40, 10);
    EXPECT_FALSE(agreeing.noisy);
    EXPECT_NEAR(agreeing.width, 5.4, 1e-12);
    const QcaMinimumVerdict doubted =
        QcaJudgeMinimum(LumenNearTheLimit(5.4, 2.5, true), choice, healthy, lowest, false, 10, 40, 10);
    EXPECT_TRUE(doubted.noisy);
}

// A fit carried along from a lost lumen can settle on a width its own profile's darkness denies: 5.5 pixels
// where the profile holds the whole 10-pixel vessel is fitted to no lumen and not given; where the profile
// holds a tube of 7 pixels, as a tip's does from the lines it averages along the vessel, the width stands.
TEST(QcaWidthSteps, ALowestWidthItsOwnProfileDeniesIsNotGiven) {
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(40);
    QcaModelChoice choice;
    const QcaLowest lowest{20, 0.3};
    const QcaMinimumVerdict denied =
        QcaJudgeMinimum(LumenNearTheLimit(5.5, 10, true), choice, healthy, lowest, false, 10, 40, 10);
    EXPECT_TRUE(denied.noisy);
    const QcaMinimumVerdict tip =
        QcaJudgeMinimum(LumenNearTheLimit(5.5, 7, true), choice, healthy, lowest, false, 10, 40, 10);
    EXPECT_FALSE(tip.noisy);
    EXPECT_NEAR(tip.width, 5.5, 1e-12);
}

// A lowest width just below the limit is not printed, only the reduction's bound the limit gives: it is left
// to the noise only where a width two errors above it could lie further above the limit than that bound may
// claim beyond the truth (5 points of the reference). 4.6 pixels within 0.3 of a limit of 5 on a reference of
// 10 is said too narrow; within 0.6, too noisy.
TEST(QcaWidthSteps, ALowestWidthJustBelowTheLimitIsTooNarrowWhereTheBoundStillHolds) {
    const QcaHealthyVessel healthy = QcaFindHealthyVessel(40);
    QcaModelChoice choice;
    const std::vector<QcaStation> stations = LumenNearTheLimit(4.6, 4.6, false);
    const QcaMinimumVerdict narrow =
        QcaJudgeMinimum(stations, choice, healthy, QcaLowest{20, 0.3}, false, 10, 40, 10);
    EXPECT_FALSE(narrow.noisy);
    EXPECT_LT(narrow.width, narrow.limit);
    const QcaMinimumVerdict noisy =
        QcaJudgeMinimum(stations, choice, healthy, QcaLowest{20, 0.6}, false, 10, 40, 10);
    EXPECT_TRUE(noisy.noisy);
}

// A Gaussian frame noise of 20 levels about 1000, blurred after it by `blur` pixels (none: white), and the
// stations along a horizontal vessel through its middle.
struct NoisyBackground {
    std::vector<int16_t> frame;
    std::vector<QcaStation> stations;
};
NoisyBackground NoiseBlurredBy(double blur, double slope = 0) {
    constexpr int kColumns = 160, kRows = 90;
    NoisyBackground b;
    std::vector<double> noise(static_cast<std::size_t>(kColumns) * kRows);
    uint32_t seed = 11;
    auto uniform = [&] {
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) + 0.5) / 16777216.0;
    };
    for (double& v : noise)
        v = 20 * std::sqrt(-2 * std::log(uniform())) * std::cos(2 * 3.141592653589793 * uniform());
    if (blur > 0) {
        // Separable, the kernel summing to one.
        const int reach = static_cast<int>(std::ceil(4 * blur));
        std::vector<double> kernel;
        for (int k = -reach; k <= reach; ++k)
            kernel.push_back(std::exp(-k * k / (2 * blur * blur)));
        const double sum = std::accumulate(kernel.begin(), kernel.end(), 0.0);
        for (double& k : kernel)
            k /= sum;
        std::vector<double> along(noise.size(), 0.0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                for (int k = -reach; k <= reach; ++k)
                    along[static_cast<std::size_t>(r) * kColumns + c] +=
                        kernel[static_cast<std::size_t>(k + reach)] *
                        noise[static_cast<std::size_t>(r) * kColumns + std::clamp(c + k, 0, kColumns - 1)];
        std::fill(noise.begin(), noise.end(), 0.0);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                for (int k = -reach; k <= reach; ++k)
                    noise[static_cast<std::size_t>(r) * kColumns + c] +=
                        kernel[static_cast<std::size_t>(k + reach)] *
                        along[static_cast<std::size_t>(std::clamp(r + k, 0, kRows - 1)) * kColumns + c];
    }
    b.frame.resize(noise.size());
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            b.frame[static_cast<std::size_t>(r) * kColumns + c] = static_cast<int16_t>(
                std::lround(1000 + slope * c + noise[static_cast<std::size_t>(r) * kColumns + c]));
    for (int x = 20; x < kColumns - 20; ++x) {
        QcaStation st;
        st.at = QcaCentrePoint{static_cast<double>(x), kRows / 2.0, 0, 1};
        b.stations.push_back(st);
    }
    return b;
}

// The blur a detector spreads its counts by after the noise is read from the noise's correlation on the
// background beside the vessel: none on white noise or on a noise-free slope, 1 and 1.5 pixels where the
// frame was blurred by them.
TEST(QcaWidthSteps, TheBlurAfterTheNoiseIsReadOnTheBackgroundsCorrelation) {
    struct Row {
        double blur, slope, read, tolerance;
    };
    for (const Row& r : {Row{0, 0, 0, 0}, Row{1, 0, 1, 0.12}, Row{1.5, 0, 1.5, 0.2}, Row{1, 0.3, 1, 0.12}}) {
        NoisyBackground b = NoiseBlurredBy(r.blur, r.slope);
        const QcaFrameView view{b.frame.data(), 160, 90, 1.0};
        EXPECT_NEAR(QcaBlurAfterNoise(view, b.stations, 12), r.read, r.tolerance) << r.blur;
    }
    // A slope quantised without noise is no noise.
    std::vector<int16_t> slope(160 * 90);
    for (std::size_t i = 0; i < slope.size(); ++i)
        slope[i] = static_cast<int16_t>(std::lround(1000 + 0.3 * static_cast<double>(i % 160)));
    const NoisyBackground b = NoiseBlurredBy(0);
    EXPECT_EQ(QcaBlurAfterNoise(QcaFrameView{slope.data(), 160, 90, 1.0}, b.stations, 12), 0);
    // Nor is a smooth edge along the vessel (a diaphragm's), which the trimming of the largest tenth keeps
    // where it fills the background read.
    std::vector<int16_t> edge(160 * 90);
    for (std::size_t i = 0; i < edge.size(); ++i)
        edge[i] = static_cast<int16_t>(
            std::lround(1000 + 300 * std::erf((static_cast<double>(i / 160) - 62) / (3 * std::sqrt(2.0)))));
    EXPECT_EQ(QcaBlurAfterNoise(QcaFrameView{edge.data(), 160, 90, 1.0}, b.stations, 12), 0);
}

// A blur after the noise smooths it from one profile sample to the next and leaves its power at the
// vessel's scale: the samples' noise understates, by the measured ratio, that of the white noise it was
// blurred from. Profiles across the vessel and at a slant, read from the same noise white and blurred.
TEST(QcaWidthSteps, TheNoiseABlurAfterItSmoothsIsTakenAtItsWhiteNoisesLevel) {
    const NoisyBackground white = NoiseBlurredBy(0), blurred = NoiseBlurredBy(1.0);
    struct Direction {
        double ex, ey;
    };
    for (const Direction d : {Direction{0, 1}, Direction{0.6, 0.8}}) {
        std::vector<double> w, b, values;
        double understated = 0;
        int stations = 0;
        for (double y = 25.3; y < 70; y += 20)
            for (double x = 20.7; x < 140; x += 1.3) {
                QcaStation st;
                st.at = QcaCentrePoint{x, y, d.ex, d.ey};
                understated += QcaNoiseUnderstated(st, 1.0, 1.0);
                ++stations;
                for (const auto& [frame, read] :
                     {std::pair{&white.frame, &w}, std::pair{&blurred.frame, &b}}) {
                    ASSERT_TRUE(QcaSampleProfile(QcaFrameView{frame->data(), 160, 90, 1.0}, x, y, d.ex, d.ey,
                                                 16, kQcaSampleStep, kQcaProfileLines, kQcaLineSpacing,
                                                 values));
                    read->insert(read->end(), values.begin(), values.end());
                }
            }
        const auto variance = [](const std::vector<double>& v) {
            const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
            double sum = 0;
            for (double x : v)
                sum += (x - mean) * (x - mean);
            return sum / static_cast<double>(v.size() - 1);
        };
        const double measured = std::sqrt(variance(w) / variance(b));
        EXPECT_NEAR(understated / stations, measured, 0.06 * measured) << d.ex;
        EXPECT_GT(measured, 1.8) << d.ex;
    }
    QcaStation st;
    st.at = QcaCentrePoint{80.4, 45.2, 0, 1};
    EXPECT_EQ(QcaNoiseUnderstated(st, 0, 1.0), 1);
    // Rows a file says lie a billionth of a column apart put the lines along a vessel running down the frame
    // a world apart: the sample reads 80 pixels all the same, and its noise is understated by no more than a
    // single pixel's, one over the square root of the correlation's sum (2 sqrt(pi) for a blur of 1).
    st.at = QcaCentrePoint{80.4, 45.2, 1, 0};
    const double apart = QcaNoiseUnderstated(st, 1.0, 1e-9);
    EXPECT_GT(apart, 1);
    EXPECT_LE(apart, 2 * std::sqrt(3.141592653589793));
}

// Figures are withheld by their error in millimetres against what a reader needs (0.2 mm for a diameter,
// 5 points for the reduction), whatever the vessel's width in pixels.
TEST(QcaWidthSteps, FiguresAreUncertainByTheirErrorInMillimetresNotByTheVesselsPixels) {
    struct Row {
        const char* name;
        double minimum, minimumError, reference, referenceError, profileError, mmPerPixel;
        bool shown, uncertain;
    };
    for (const Row& r : {
             // Errors of a fifth of a pixel on a 3.0 mm vessel of 15 pixels and a 2.0 mm one of 13.
             Row{"3.0 mm", 7.5, 0.2, 15, 0.1, 0.3, 0.2, true, false},
             Row{"2.0 mm", 6.5, 0.2, 13, 0.1, 0.3, 0.15, true, false},
             // A reference uncertain by 0.12 mm: not at 0.2 mm pixels, well within at 0.1.
             Row{"reference", 7.5, 0.2, 15, 0.6, 0.3, 0.2, true, true},
             Row{"reference, finer pixels", 7.5, 0.2, 15, 0.6, 0.3, 0.1, true, false},
             // A minimum, or the profiles its tip is read from, uncertain by 0.12 mm: unless no minimum is
             // printed (below the limit).
             Row{"minimum", 7.5, 0.6, 15, 0.1, 0.3, 0.2, true, true},
             Row{"minimum not printed", 7.5, 0.6, 15, 0.1, 0.3, 0.2, false, false},
             Row{"profiles", 7.5, 0.2, 15, 0.1, 0.6, 0.2, true, true},
             Row{"profiles, minimum not printed", 7.5, 0.2, 15, 0.1, 0.6, 0.2, false, false},
             // Diameters within 0.04 mm on a 1.0 mm vessel leave the reduction uncertain by 4 points.
             Row{"reduction", 5, 0.4, 10, 0.1, 0.3, 0.1, true, true},
         }) {
        EXPECT_EQ(QcaFiguresUncertain(r.minimum, r.minimumError, r.reference, r.referenceError,
                                      r.profileError, r.mmPerPixel, r.shown),
                  r.uncertain)
            << r.name;
    }
}

} // namespace
