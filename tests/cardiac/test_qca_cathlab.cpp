// The stenosis analysis against frames made as an X-ray chain makes them (CathLabPhantom.h), with the table
// of cases in CathLabCases.h; and the generator itself against the laws it draws by, apart from the
// analysis: Beer's law at a vessel's centre, the diameter function across an arc, the pixel integration
// fine enough for 0.01 mm, the photon noise's variance, the detector's correlation, the quantisation, and
// every case's clicks on its vessel in bottom-up frames.
//
// qca_cathlab_report prints the case table's reads seed by seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cardiac/QcaBackground.h"
#include "cardiac/QcaCourse.h"
#include "dicomlib/CLangFile.h"
#include "tests/cardiac/CathLabCases.h"
#include "tests/cardiac/CathLabDrawnCases.h"
#include "tests/cardiac/CathLabPhantom.h"
#include "tests/cardiac/InterfaceLanguage.h"

// Inside the generator's namespace: the tests of this binary are compiled together, and its names come first.
namespace cathlab {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A straight vessel with neither blur nor noise, on fine pixels, for reading the drawn law back.
Scene Bare(double pixel) {
    Scene s = Vessel(pixel);
    s.blur = 0;
    s.bits = 12;
    return s;
}

// The case of `cases` named `name`; one with no name where there is none.
Case CaseNamed(const std::vector<Case>& cases, const std::string& name) {
    const auto c = std::find_if(cases.begin(), cases.end(), [&](const Case& k) { return k.name == name; });
    EXPECT_NE(c, cases.end()) << name;
    return c == cases.end() ? Case{} : *c;
}

// A minimum printed with nothing said is stated with an error whose interval of two errors lies within a
// diameter's tolerance: the verdict weighs the error the reader is given.
bool StatedWithinTolerance(const Read& read) {
    return read.points <= 0 || VerdictSpoke(read) || 2 * read.minimumError <= kDiameterTolerance + 1e-6;
}

// The case's frames at `seeds` (a drawn family's realisations) are measured right, and nothing is said of
// them but what the minimum's stated error calls for.
void ExpectMeasuredRight(const Case& c, const std::vector<uint32_t>& seeds) {
    ASSERT_FALSE(c.name.empty());
    for (const uint32_t seed : seeds) {
        std::string what;
        const Case k = Realised(c, seed, &what);
        const Phantom phantom(k.scene);
        const Read read = Analyse(k.scene, phantom.Draw(seed));
        const bool statedCallsForIt = 2 * read.minimumError > kDiameterTolerance;
        EXPECT_FALSE(VerdictSpoke(read) && !statedCallsForIt)
            << c.name << ", seed " << seed << " " << what << ": minimum stated with " << read.minimumError
            << " mm";
        EXPECT_TRUE(FiguresRight(k, phantom.GetTruth(), read))
            << c.name << ", seed " << seed << " " << what << ": " << Describe(read, phantom.GetTruth());
    }
}

// Bilinear reading of the noise-free picture at a scene point.
double CleanAt(const Phantom& p, double x, double y) {
    double c, r;
    p.ToPixel(x, y, c, r);
    const int c0 = static_cast<int>(std::floor(c)), r0 = static_cast<int>(std::floor(r));
    const double fc = c - c0, fr = r - r0;
    const auto at = [&](int cc, int rr) {
        return p.Clean()[static_cast<std::size_t>(rr) * p.Columns() + cc];
    };
    return (1 - fr) * ((1 - fc) * at(c0, r0) + fc * at(c0 + 1, r0)) +
           fr * ((1 - fc) * at(c0, r0 + 1) + fc * at(c0 + 1, r0 + 1));
}

TEST(CathLabPhantom, VesselCentreIsDarkenedByBeersLaw) {
    for (double heading : {0.0, 37.0}) {
        Scene s = Bare(0.05);
        s.heading = heading;
        const Phantom p(s);
        double x, y, h;
        p.PointAt(10, x, y, h);
        double c, r;
        p.ToPixel(x, y, c, r);
        const int column = static_cast<int>(std::lround(c)), row = static_cast<int>(std::lround(r));
        const double centre = p.Clean()[static_cast<std::size_t>(row) * p.Columns() + column];
        EXPECT_NEAR(1 - centre, 1 - std::exp(-0.12 * 3.0), 0.002) << heading;
        // The stored frame is bottom-up, quantised from I0 at 85 % of the 12-bit range.
        const Frame f = p.Draw(1);
        const int stored = f.stored[static_cast<std::size_t>(f.rows - 1 - row) * f.columns + column];
        EXPECT_NEAR(stored, 0.85 * 4095 * std::exp(-0.36), 2.0);
        EXPECT_EQ(f.stored[0], std::lround(0.85 * 4095)); // background
    }
}

// The darkness a round vessel of diameter d leaves integrated across it, F(d) = int 1 - exp(-mu L(t)) dt,
// and its inverse: the diameter a column of pixels says it was drawn with.
double Darkness(double d, double mu) {
    const double r = d / 2;
    const int n = 20000;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const double t = -r + (i + 0.5) * d / n;
        sum += 1 - std::exp(-mu * 2 * std::sqrt(r * r - t * t));
    }
    return sum * d / n;
}
double DiameterOfDarkness(double darkness, double mu) {
    double lo = 0, hi = 10;
    for (int i = 0; i < 60; ++i)
        (Darkness((lo + hi) / 2, mu) < darkness ? lo : hi) = (lo + hi) / 2;
    return (lo + hi) / 2;
}

// The pixels integrate the lesion finely enough that its diameter is in the picture to 0.01 mm, at the
// coarsest pixels and non-square ones.
TEST(CathLabPhantom, PixelIntegrationKeepsTheLesionsDiameterTo10Micrometres) {
    struct Row {
        double rowSpacing, columnSpacing, reduction;
    };
    for (const Row& row : {Row{0.3, 0.3, 60}, Row{0.2, 0.3, 75}, Row{0.1, 0.1, 50}}) {
        Scene s = Plateau(row.reduction, 0.3, 3.0, 8, 1.5);
        s.heading = 0;
        s.rowSpacing = row.rowSpacing;
        s.columnSpacing = row.columnSpacing;
        s.blur = 0;
        const Phantom p(s);
        for (double along : {15.0, 2.0}) { // the plateau, and the healthy vessel
            double x, y, h;
            p.PointAt(along, x, y, h);
            double c, r;
            p.ToPixel(x, y, c, r);
            const int column = static_cast<int>(std::lround(c));
            double darkness = 0;
            for (int i = 0; i < p.Rows(); ++i)
                darkness +=
                    (1 - p.Clean()[static_cast<std::size_t>(i) * p.Columns() + column]) * s.rowSpacing;
            const double expected = p.Diameter(along);
            EXPECT_NEAR(DiameterOfDarkness(darkness, s.mu), expected, 0.01)
                << row.rowSpacing << " x " << row.columnSpacing << " at " << along;
        }
    }
}

// Across an arc, at any arc length, the drawn vessel is as wide as the diameter function says: the width at
// half the centre's darkness is that of a round vessel of that diameter.
TEST(CathLabPhantom, WidthAcrossAnArcFollowsTheDiameterFunction) {
    for (int turn : {1, -1}) {
        Scene s = OnArc(VShaped(60, 0.05, 2.5, 2.0), 15, 20, turn);
        s.blur = 0;
        const Phantom p(s);
        for (double along : {s.lesion.at, s.lesion.at + 1.0, s.lesion.at - 1.5, 7.0}) {
            const double d = p.Diameter(along), r = d / 2;
            // Half the centre's darkness lies where the path is L: exp(-mu L) = (1 + exp(-2 mu r)) / 2.
            const double half = -std::log((1 + std::exp(-2 * s.mu * r)) / 2) / s.mu;
            const double expected = 2 * std::sqrt(r * r - half * half / 4);
            double x, y, h;
            p.PointAt(along, x, y, h);
            const double nx = -std::sin(h), ny = std::cos(h);
            const double target = (1 + CleanAt(p, x, y)) / 2;
            double edges[2];
            for (int side = 0; side < 2; ++side) {
                const double sign = side ? -1 : 1;
                double t = 0, step = 0.001;
                while (CleanAt(p, x + sign * (t + step) * nx, y + sign * (t + step) * ny) < target)
                    t += step;
                edges[side] = t + step / 2;
            }
            EXPECT_NEAR(edges[0] + edges[1], expected, 0.02) << "turn " << turn << " at " << along;
            EXPECT_NEAR(edges[0], edges[1], 0.02) << "turn " << turn << " at " << along;
        }
    }
}

// Pixels 5 or more pixels clear of the vessel and of the frame's edges: their grey levels over the level of
// I0, in photons.
std::vector<double> BackgroundPhotons(const Scene& s, uint32_t seed) {
    const Phantom p(s);
    const Frame f = p.Draw(seed);
    const double top = s.level * (std::ldexp(1.0, s.bits) - 1);
    const auto clear = [&](int column, int row) {
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx)
                if (p.Clean()[static_cast<std::size_t>(row + dy) * p.Columns() + column + dx] != 1.0)
                    return false;
        return true;
    };
    std::vector<double> photons;
    for (int row = 5; row < p.Rows() - 5; ++row)
        for (int column = 5; column < p.Columns() - 5; ++column)
            if (clear(column, row))
                photons.push_back(f.stored[static_cast<std::size_t>(f.rows - 1 - row) * f.columns + column] /
                                  top * s.photons);
    return photons;
}
void MeanAndVariance(const std::vector<double>& v, double& mean, double& variance) {
    mean = variance = 0;
    for (double x : v)
        mean += x;
    mean /= v.size();
    for (double x : v)
        variance += (x - mean) * (x - mean);
    variance /= v.size() - 1;
}

TEST(CathLabPhantom, PhotonNoiseHasItsCountsVarianceAndTheDetectorCorrelatesIt) {
    struct Row {
        double photons, level; // the level leaves room above I0 for the few photons' spread
    };
    for (const Row& row : {Row{4000, 0.85}, Row{12, 0.1}}) {
        Scene s = Bare(0.1);
        s.photons = row.photons;
        s.level = row.level;
        const std::vector<double> photons = BackgroundPhotons(s, 3);
        ASSERT_GT(photons.size(), 20000u);
        double mean, variance;
        MeanAndVariance(photons, mean, variance);
        EXPECT_NEAR(mean, row.photons, 0.01 * row.photons);
        EXPECT_NEAR(variance, row.photons, 0.04 * row.photons);
    }
    // A detector blur of 1 pixel after the counting divides the noise by 2 sqrt(pi), 3.5.
    Scene s = Bare(0.1);
    s.photons = 4000;
    s.detectorBlur = 1;
    double mean, variance;
    MeanAndVariance(BackgroundPhotons(s, 3), mean, variance);
    EXPECT_NEAR(std::sqrt(4000 / variance), 2 * std::sqrt(kPi), 0.15);
}

TEST(CathLabPhantom, QuantisationMapsI0NearTheTopOfTheRange) {
    for (int bits : {8, 10, 12}) {
        Scene s = VShaped(50);
        s.bits = bits;
        s.photons = 4000;
        const Phantom p(s);
        const Frame f = p.Draw(5);
        const int range = (1 << bits) - 1;
        const auto [low, high] = std::minmax_element(f.stored.begin(), f.stored.end());
        EXPECT_GE(*low, 0);
        EXPECT_LE(*high, range);
        // The vessel's centre at its healthy part, through the noise: about 0.85 x range x exp(-0.36).
        s.photons = 0;
        const Frame clean = Phantom(s).Draw(5);
        EXPECT_EQ(clean.stored[0], std::lround(0.85 * range)) << bits;
    }
}

// The noise-free stored sample at the healthy vessel's centre 15 mm along it, and the open field's level
// at the frame's corner.
int StoredAt(const Phantom& p, const Frame& f, double along, double across = 0) {
    double x, y, h, c, r;
    p.PointAt(along, x, y, h);
    p.ToPixel(x - across * std::sin(h), y + across * std::cos(h), c, r);
    const int column = static_cast<int>(std::lround(c)), row = static_cast<int>(std::lround(r));
    return f.stored[static_cast<std::size_t>(f.rows - 1 - row) * f.columns + column];
}

// Bilinear reading of a stored (bottom-up) frame at a scene point.
double StoredBetween(const Phantom& p, const Frame& f, double x, double y) {
    double c, r;
    p.ToPixel(x, y, c, r);
    const int c0 = static_cast<int>(std::floor(c)), r0 = static_cast<int>(std::floor(r));
    const double fc = c - c0, fr = r - r0;
    const auto at = [&](int cc, int rr) {
        return static_cast<double>(f.stored[static_cast<std::size_t>(f.rows - 1 - rr) * f.columns + cc]);
    };
    return (1 - fr) * ((1 - fc) * at(c0, r0) + fc * at(c0 + 1, r0)) +
           fr * ((1 - fc) * at(c0, r0 + 1) + fc * at(c0 + 1, r0 + 1));
}

// The chain's stages after the pixels, each against its own law on a healthy 3 mm vessel without blur.
TEST(CathLabPhantom, TheChainsStagesFollowTheirLaws) {
    constexpr double kPixel = 0.2;
    const double centre = std::exp(-0.12 * 3.0); // Beer's law at the centre
    // Scatter: the exposure holds the open field at its level; the vessel keeps 1 / (1 + s) of its contrast.
    for (double share : {0.1, 0.3}) {
        Scene s = Bare(kPixel);
        s.scatter = share;
        const Phantom p(s);
        const Frame f = p.Draw(1);
        const double top = 0.85 * 4095;
        EXPECT_NEAR(f.stored[0], top, 0.01 * top) << share;
        EXPECT_NEAR(1 - StoredAt(p, f, 15) / top, (1 - centre) / (1 + share), 0.01) << share;
    }
    // The look-up tables to 8 bits: the logarithm stores the attenuation, the gamma table a power.
    Scene table = Bare(kPixel);
    table.bits = 8;
    table.storage = Storage::Log;
    const double top = 0.85 * 255;
    {
        const Phantom p(table);
        const Frame f = p.Draw(1);
        EXPECT_EQ(f.stored[0], std::lround(top));
        EXPECT_NEAR(StoredAt(p, f, 15), top * (1 - 0.12 * 3.0 / table.logDepth), 1.0);
    }
    table.storage = Storage::Gamma;
    {
        const Phantom p(table);
        EXPECT_NEAR(StoredAt(p, p.Draw(1), 15), top * std::pow(centre, table.gamma), 1.0);
    }
    // The unsharp mask, across a long straight vessel: each sample plus 1.5 times its departure from the
    // profile's mean under a Gaussian of 3 pixels, which overshoots beside each border; far away the open
    // field as it was.
    table.storage = Storage::Log;
    table.bits = 12;
    const Phantom plain(table);
    table.unsharpRadius = 3;
    table.unsharpAmount = 1.5;
    const Phantom sharpened(table);
    const Frame a = plain.Draw(1), b = sharpened.Draw(1);
    EXPECT_EQ(b.stored[0], a.stored[0]);
    const double top12 = 0.85 * 4095, depth = top12 - StoredAt(plain, a, 15);
    const double sigma = table.unsharpRadius * kPixel; // mm
    double brightest = 0;
    for (double across = -2.4; across <= 2.4; across += 0.4) {
        double px, py, column, row, sx, sy, heading;
        plain.PointAt(15, sx, sy, heading);
        plain.ToPixel(sx - across * std::sin(heading), sy + across * std::cos(heading), column, row);
        plain.ToScene(std::round(column), std::round(row), px, py);
        double mean = 0, weights = 0;
        for (double u = -4 * sigma; u <= 4 * sigma; u += 0.01) {
            const double w = std::exp(-u * u / (2 * sigma * sigma));
            mean += w * StoredBetween(plain, a, px - u * std::sin(heading), py + u * std::cos(heading));
            weights += w;
        }
        const double value = StoredBetween(plain, a, px, py);
        const double expected = value + table.unsharpAmount * (value - mean / weights);
        EXPECT_NEAR(StoredBetween(sharpened, b, px, py), expected, 0.01 * depth) << across;
        brightest = std::max(brightest, expected);
    }
    EXPECT_GT(brightest - top12, 0.1 * depth);
    // Blurs before the counting, read at pixel centres on the vessel's axis and 1.2 mm off it: a picture
    // moved along a straight vessel is the same picture; moved across it, or seen through the focal spot's
    // square, each pixel is the mean of the still picture over the path or the square.
    const Scene still = Bare(kPixel);
    const Phantom p0(still);
    double x, y, h;
    p0.PointAt(15, x, y, h);
    const double nx = -std::sin(h), ny = std::cos(h);
    // The pixel centre nearest the point `across` mm off the axis: its column and row, and its scene point.
    const auto pixelCentre = [&](double across, double& column, double& row, double& px, double& py) {
        p0.ToPixel(x + across * nx, y + across * ny, column, row);
        column = std::round(column);
        row = std::round(row);
        p0.ToScene(column, row, px, py);
    };
    for (double angle : {0.0, 90.0}) {
        Scene s = still;
        s.motion = 0.8;
        s.motionAngle = angle;
        const Phantom moved(s);
        for (double across : {0.0, 1.2}) {
            double column, row, px, py;
            pixelCentre(across, column, row, px, py);
            double mean = 0;
            const int n = 64;
            for (int k = 0; k < n; ++k) {
                const double t = angle == 0 ? 0.0 : s.motion * ((k + 0.5) / n - 0.5);
                mean += CleanAt(p0, px + t * nx, py + t * ny) / n;
            }
            EXPECT_NEAR(CleanAt(moved, px, py), mean, 0.003) << angle << " at " << across;
        }
    }
    // Each pixel holds its area's mean: over a square three pixels wide, the mean of nine pixels.
    Scene spot = still;
    spot.focalSpot = 0.6;
    const Phantom focal(spot);
    const double side = spot.focalSpot / kPixel;
    const auto pixelAt = [&](double column, double row) {
        return p0.Clean()[static_cast<std::size_t>(std::lround(row)) * p0.Columns() + std::lround(column)];
    };
    for (double across : {0.0, 1.2}) {
        double column, row, px, py;
        pixelCentre(across, column, row, px, py);
        double mean = 0;
        const int n = 24;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                mean += pixelAt(column + side * ((i + 0.5) / n - 0.5), row + side * ((j + 0.5) / n - 0.5)) /
                        (n * n);
        EXPECT_NEAR(CleanAt(focal, px, py), mean, 1e-9) << across;
    }
}

// Two lesions: the worse one is the truth; a lesion from the first click leaves the ends' mean below the
// healthy diameter.
TEST(CathLabPhantom, TheWorseOfTwoLesionsAndTheEndsMeanAreTheTruth) {
    for (const Scene& s : {Tandem(9, 20), Tandem(21, 10)}) {
        const Phantom p(s);
        EXPECT_NEAR(p.GetTruth().minimum, 0.9, 1e-9);
        EXPECT_NEAR(p.GetTruth().reduction, 70, 1e-9);
        EXPECT_NEAR(p.GetTruth().length, 6, 1e-9);
        EXPECT_NEAR(p.Diameter(s.second.at), 1.5, 1e-9);
        EXPECT_NEAR(p.Diameter(s.lesion.at), 0.9, 1e-9);
        EXPECT_NEAR(p.GetTruth().endsReference, 3.0, 1e-9);
    }
    // Ends at 1.5, 2.1 and 2.7 mm: 3.0, and on the flank 3 - 1.5 (1 + cos 0.6 pi) / 2, 3 - 1.5 (1 + cos 0.2
    // pi) / 2.
    const double flank = 3 - 1.5 * (1 + std::cos(0.6 * kPi)) / 2,
                 deeper = 3 - 1.5 * (1 + std::cos(0.2 * kPi)) / 2;
    EXPECT_NEAR(Phantom(PlateauAt(50, 4.5)).GetTruth().endsReference, (3 + flank + deeper + 9) / 6, 1e-9);
}

// Every case's clicks fall on its vessel (or its catheter), read in the stored bottom-up frame.
TEST(CathLabPhantom, EveryCasesClicksLieOnItsVessel) {
    // The clicks follow from the scene's geometry and the seed alone: the chain's stages are left out, and
    // a geometry several cases share is looked at once.
    std::vector<Scene> seen;
    for (const Case& c : Cases()) {
        Scene s = c.scene;
        s.photons = s.detectorBlur = s.focalSpot = s.motion = s.scatter = s.unsharpAmount = 0;
        s.storage = Storage::Linear;
        if (std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.push_back(s);
        const Phantom p(s);
        for (uint32_t seed : {1u, 2u}) {
            const Frame f = p.Draw(seed);
            // The path through contrast at a click, and its grey level where a bottom-up frame keeps it.
            const auto path = [&](CPoint click) {
                const int row = f.rows - 1 - click.y;
                const double top = s.level * (std::ldexp(1.0, s.bits) - 1);
                EXPECT_EQ(f.stored[static_cast<std::size_t>(click.y) * f.columns + click.x],
                          std::lround(p.Clean()[static_cast<std::size_t>(row) * f.columns + click.x] * top));
                double x, y;
                p.ToScene(click.x, row, x, y);
                return p.Path(x, y);
            };
            ASSERT_EQ(f.clicks.size(), s.middleClick >= 0 ? 3u : 2u);
            for (const CPoint& click : f.clicks) {
                ASSERT_TRUE(click.x >= 0 && click.x < f.columns && click.y >= 0 && click.y < f.rows)
                    << c.name;
                EXPECT_GT(path(click), 0.5 * p.GetTruth().minimum) << c.name << " seed " << seed;
            }
            EXPECT_EQ(f.catheterClicks.size(), s.catheter ? 2u : 0u) << c.name;
            for (const CPoint& click : f.catheterClicks)
                EXPECT_GT(path(click), 1.0) << c.name << " catheter, seed " << seed;
        }
    }
}

// A branch's ostium flares: a branch 2 mm wide leaving at right angles 2 mm past a lesion on the left of a
// vessel running along x is 30 % wider where its axis crosses the main vessel's wall, 1.5 mm off the
// centreline, and as drawn a branch diameter beyond; and the clicks a person makes beside the lesion lie on
// the vessel the stated distances outside its ends.
TEST(CathLabPhantom, ABranchsOstiumFlaresAndTheClicksGoBesideTheLesion) {
    Scene s = Plateau(50, 0.2, 3.0, 5, 1.5);
    s.heading = 0;
    s.branches = {Branch{2.0, 2.0, 90, true, 1, 0.3}};
    s.clickBefore = 3;
    s.clickPast = 4;
    const Phantom p(s);
    const double axis = 15 + 2.5 + 2.0 + 1.0; // the lesion's end, the gap, the branch's radius
    EXPECT_NEAR(p.Path(axis, 1.5), 2.6, 1e-9);
    EXPECT_NEAR(p.Path(axis, 4.0), 2.0, 1e-9);
    EXPECT_NEAR(p.Path(axis, -1.6), 0.0, 1e-9);
    const Frame f = p.Draw(3);
    ASSERT_EQ(f.clicks.size(), 2u);
    const double expected[2] = {15 - 2.5 - 3, 15 + 2.5 + 4};
    for (int k = 0; k < 2; ++k) {
        double x, y, along, across, distance;
        p.ToScene(f.clicks[static_cast<std::size_t>(k)].x,
                  f.rows - 1 - f.clicks[static_cast<std::size_t>(k)].y, x, y);
        p.Nearest(x, y, along, across, distance);
        EXPECT_NEAR(along, expected[k], 0.3) << k;
        EXPECT_LT(distance, 0.5) << k;
    }
}

// The drawn centreline in the stored frame's rows, a column pixel apart, with the direction across it.
std::vector<QcaCentrePoint> StoredCentreline(const Phantom& p) {
    const double step = p.GetScene().columnSpacing;
    std::vector<double> cs, rs;
    for (double along = 0; along <= p.Length(); along += step) {
        double x, y, h, c, r;
        p.PointAt(along, x, y, h);
        p.ToPixel(x, y, c, r);
        cs.push_back(c);
        rs.push_back(p.Rows() - 1 - r);
    }
    const double rowScale = p.GetScene().rowSpacing / p.GetScene().columnSpacing;
    std::vector<QcaCentrePoint> line;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        const std::size_t a = i > 0 ? i - 1 : i, b = i + 1 < cs.size() ? i + 1 : i;
        const double tx = cs[b] - cs[a], ty = (rs[b] - rs[a]) * rowScale, n = std::hypot(tx, ty);
        line.push_back(QcaCentrePoint{cs[i], rs[i], -ty / n, tx / n});
    }
    return line;
}

// Each pixel of a stored (bottom-up) frame within `radius` pixels of a point of the centre line: `visit` is
// given its index in the stored frame and in the drawn picture (top-down).
template <typename Visit>
void ForEachPixelInside(const Frame& f, const std::vector<QcaCentrePoint>& line, double radius, Visit visit) {
    for (int row = 0; row < f.rows; ++row)
        for (int column = 0; column < f.columns; ++column) {
            bool inside = false;
            for (const QcaCentrePoint& c : line)
                inside = inside || std::hypot(column - c.x, row - c.y) < radius;
            if (inside)
                visit(static_cast<std::size_t>(row) * f.columns + column,
                      static_cast<std::size_t>(f.rows - 1 - row) * f.columns + column);
        }
}

// A band crossing the vessel is taken out under it: there, the levelled frame is the frame drawn without
// the band, noise-free and through photon noise. A background with no band crossing the vessel (a clean
// one, the diaphragm's edge beside the vessel) is left as it is.
TEST(QcaBackgroundLevelling, ABandCrossingTheVesselIsTakenOutAndNothingElse) {
    for (double photons : {0.0, kWhitePhotons}) {
        SCOPED_TRACE(photons);
        Scene banded = VShaped(70);
        banded.rib.width = 3;
        banded.rib.angle = 45;
        banded.rib.at = 13.5;
        banded.photons = photons;
        Scene plain = banded;
        plain.rib.width = 0;
        plain.photons = 0;
        const Phantom p(banded), free(plain);
        const Frame f = p.Draw(1), reference = free.Draw(1);
        const std::vector<QcaCentrePoint> line = StoredCentreline(p);
        const double healthy = 3.0 / banded.columnSpacing; // pixels
        std::vector<int16_t> levelled;
        ASSERT_TRUE(LevelBackground(f.stored.data(), f.columns, f.rows, 1.0, line, healthy / 2 + 3,
                                    0.75 * healthy + 11, levelled));
        // Pixels inside the vessel where the band darkens the drawn picture by more than half its step.
        double before = 0, after = 0;
        int n = 0;
        ForEachPixelInside(f, line, healthy / 2, [&](std::size_t k, std::size_t image) {
            if (!(std::log(p.Clean()[image] / free.Clean()[image]) < -0.075))
                return;
            before += std::log(static_cast<double>(f.stored[k]) / reference.stored[k]);
            after += std::log(static_cast<double>(levelled[k]) / reference.stored[k]);
            ++n;
        });
        ASSERT_GT(n, 100);
        EXPECT_NEAR(before / n, -0.15, 0.01); // the band's step, drawn
        EXPECT_NEAR(after / n, 0.0, 0.01);
    }
    Scene beside = Plateau(50);
    beside.diaphragm.on = true;
    beside.diaphragm.at = 15;
    beside.photons = kWhitePhotons;
    Scene clean = VShaped(70);
    clean.photons = kWhitePhotons;
    for (const Scene& s : {beside, clean}) {
        SCOPED_TRACE(s.diaphragm.on ? "the diaphragm beside" : "no band");
        const Phantom p(s);
        const Frame f = p.Draw(1);
        std::vector<int16_t> levelled;
        EXPECT_FALSE(LevelBackground(f.stored.data(), f.columns, f.rows, 1.0, StoredCentreline(p), 10.5,
                                     22.25, levelled));
        EXPECT_TRUE(levelled.empty());
    }
}

// Where a band's edge runs nearly along the vessel, under it, no direction 30 degrees or more from the
// vessel carries the background across it: drawn bands of 5.4 and 5.8 mm whose edge runs within a few
// degrees of a vessel on an arc, the lesion inside the band, were left under the vessel up to their whole
// step (0.15), and the lesion read 0.48 mm wide or 0.14 mm narrow. Read across the band's straight edges
// off the background beside the vessel, the band is taken out wherever its edges run: inside the vessel
// the levelled frame is the frame drawn without the band.
TEST(QcaBackgroundLevelling, ABandsEdgeAlongTheVesselIsTakenOutUnderIt) {
    const Case band = CaseNamed(DrawnCases(), "drawn: rib band across a lesion");
    ASSERT_FALSE(band.name.empty());
    for (const uint32_t seed : {29u, 79u}) {
        std::string what;
        const Case k = Realised(band, seed, &what);
        SCOPED_TRACE(what);
        Scene plain = k.scene;
        plain.rib.width = 0;
        const Phantom p(k.scene), free(plain);
        const Frame f = p.Draw(seed, false), reference = free.Draw(seed, false);
        const std::vector<QcaCentrePoint> line = StoredCentreline(p);
        const double healthy = k.scene.proximal / k.scene.columnSpacing; // pixels
        std::vector<int16_t> levelled;
        ASSERT_TRUE(LevelBackground(f.stored.data(), f.columns, f.rows, 1.0, line, healthy / 2 + 3,
                                    0.75 * healthy + 11, levelled));
        double squares = 0, worst = 0;
        int n = 0;
        ForEachPixelInside(f, line, healthy / 2, [&](std::size_t at, std::size_t image) {
            if (!(std::fabs(std::log(p.Clean()[image] / free.Clean()[image])) > 0.0075))
                return;
            const double e = std::log(static_cast<double>(levelled[at]) / reference.stored[at]);
            squares += e * e;
            worst = std::max(worst, std::fabs(e));
            ++n;
        });
        ASSERT_GT(n, 500);
        EXPECT_LT(std::sqrt(squares / n), 0.005);
        EXPECT_LT(worst, 0.02);
    }
}

// The analysis against every case of the table, each over its seeds: enough reads right, no verdict
// withholding figures that are right, and none printing a minimum whose stated error says it may be wrong.
// Under the sanitizers every case runs on one seed for what the sanitizers see; the figures are held in the
// optimised build, whose floating point they were counted in.
TEST(QcaCathLab, EveryCaseReadsItsDrawnTruth) {
    for (const Case& c : Cases()) {
        const int used = kSanitized ? 1 : c.seeds;
        std::string failures, miscalibrated;
        const auto each = [&](int seed, const Case&, const Phantom&, const Truth& truth, const Read& read,
                              const Verdict& v) {
            if (!v.pass)
                failures +=
                    "\n  seed " + std::to_string(seed) + ": " + Describe(read, truth) + " [" + v.why + "]";
            EXPECT_TRUE(StatedWithinTolerance(read))
                << c.name << ", seed " << seed << ": minimum stated with " << read.minimumError << " mm";
            if (c.scene.catheter && !CalibrationRight(read, truth))
                miscalibrated += "\n  seed " + std::to_string(seed) + ": " +
                                 std::to_string(read.calibration) + " mm per pixel, drawn " +
                                 std::to_string(truth.millimetresPerPixel);
        };
        const Tally tally = RunCase(c, used, each);
        if (kSanitized)
            continue;
        EXPECT_GE(tally.passed, c.mustPass) << c.name << " (" << NoiseName(c.noise) << "): " << tally.passed
                                            << " of " << used << " seeds" << failures;
        EXPECT_TRUE(VerdictsHold(c, tally)) << c.name << ": figures right in " << tally.figuresRight << " of "
                                            << used << " seeds, withheld in " << tally.verdicts << failures;
        if (c.scene.catheter) {
            EXPECT_GE(tally.calibrated, CalibrationRequired(used))
                << c.name << ": the catheter's calibration in " << tally.calibrated << " of " << used
                << " seeds" << miscalibrated;
        }
    }
}

// The drawn families against their truth, each realisation drawn anew (CathLabDrawnCases.h): enough reads
// right, no verdict withholding figures that are right, and none printed grossly wrong, nor said too narrow
// above the limit, nor with a stated error that says the minimum may be wrong, with nothing said. Under the
// sanitizers each family runs one realisation.
TEST(QcaCathLabDrawn, EveryFamilyReadsItsDrawnTruth) {
    for (const Case& c : DrawnCases()) {
        const int used = kSanitized ? 1 : c.seeds;
        std::string failures;
        const auto each = [&](int seed, const Case&, const Phantom&, const Truth& truth, const Read& read,
                              const Verdict& v) {
            std::string what;
            Realised(c, static_cast<uint32_t>(seed), &what);
            if (!v.pass || GrossUnsaid(c, truth, read) || FalselyNarrow(truth, read))
                failures += "\n  seed " + std::to_string(seed) + " (" + what + "): " + Describe(read, truth) +
                            " [" + v.why + "]";
            EXPECT_TRUE(StatedWithinTolerance(read))
                << c.name << ", seed " << seed << ": minimum stated with " << read.minimumError << " mm";
        };
        const Tally tally = RunCase(c, used, each);
        if (kSanitized)
            continue;
        EXPECT_GE(tally.passed, c.mustPass) << c.name << ": " << tally.passed << " of " << used << failures;
        EXPECT_TRUE(VerdictsHold(c, tally)) << c.name << ": figures right in " << tally.figuresRight << " of "
                                            << used << ", withheld in " << tally.verdicts << failures;
        EXPECT_EQ(tally.grossUnsaid, 0) << c.name << failures;
        EXPECT_EQ(tally.falselyNarrow, 0) << c.name << failures;
    }
}

// A lesion on a tight arc is read as surely as the same lesion on a straight vessel under the same noise:
// drawn in pairs on a seed of their own, the arc's minimum spreads at most a fifth more than the straight
// one's, and its figures are right as often; neither spreads beyond three quarters of the tolerance. Faint
// fits about the tip go astray, more often on a bend: their noise must not carry the lowest width up the
// flanks to the healthy vessel, nor a run of fits traded to no width carry the narrowest up a flank.
TEST(QcaCathLabDrawn, ALesionOnAnArcIsReadAsSurelyAsOnAStraightVessel) {
    const int pairs = kSanitized ? 1 : 40;
    Tally::Spread errors[2]; // on the arc, straightened
    int right[2] = {0, 0};
    std::string reads;
    for (int seed = 1; seed <= pairs; ++seed) {
        Phantom::Random r(DrawSeed("a lesion on an arc and straightened", static_cast<uint32_t>(seed)));
        const Drawn d = drawn::LesionOnAnArcUnderKeptNoise(r);
        for (int straight = 0; straight < 2; ++straight) {
            Case c;
            c.scene = straight ? drawn::Straightened(d.scene) : d.scene;
            const Phantom phantom(c.scene);
            const Truth& truth = phantom.GetTruth();
            const Read read = Analyse(c.scene, phantom.Draw(static_cast<uint32_t>(seed)));
            if (read.points > 0 && read.resolved)
                errors[straight].Add(read.minimum - truth.minimum);
            right[straight] += FiguresRight(c, truth, read);
            reads += "\n  seed " + std::to_string(seed) + (straight ? " straightened" : " on the arc") +
                     " (" + d.what + "): " + Describe(read, truth);
        }
    }
    if (kSanitized)
        return;
    EXPECT_LE(errors[0].Sd(), 1.2 * errors[1].Sd())
        << "minimum's spread " << errors[0].Sd() << " mm on the arc, " << errors[1].Sd() << " straightened"
        << reads;
    EXPECT_GE(right[0], right[1]) << "figures right " << right[0] << " on the arc, " << right[1]
                                  << " straightened" << reads;
    for (const Tally::Spread& e : errors)
        EXPECT_LE(e.Sd(), 0.75 * kDiameterTolerance) << reads;
}

// The same lesions on their arcs, clicked once more on the floor, under kept correlated noise. About the
// click a few fits went astray wide, one border by the vessel's course and the other far out, and were taken
// for a branch's ostium: the lesion's extent stopped at them, its length read 2.9 and 1.0 mm for 4.2 and 4.4
// mm. A widening between stations narrowed within the vessel's courses is the lesion's, no ostium.
TEST(QcaCathLabDrawn, FitsGoneAstrayAtAClickOnTheLesionAreNoOstium) {
    Case c;
    c.name = "a lesion on an arc clicked on its floor";
    c.draw = drawn::LesionOnAnArcClickedOnItsFloor;
    ExpectMeasuredRight(c, kSanitized ? std::vector<uint32_t>{92} : std::vector<uint32_t>{92, 187});
}

// The same. Where fits beside the click went astray wide, a station or two back at the narrowed level with
// the lesion's floor and flank beyond them ended the lesion there: its length read 2.2 to 4.9 mm for 3.5 to
// 6.3 mm. They are the lesion's, and the length runs on past them; where the healthy vessel is back for good,
// a station of it dipping just under the narrowed level a station or two on does not carry the length out.
TEST(QcaCathLabDrawn, FitsGoneAstrayWideWithinALesionDoNotEndIt) {
    Case c;
    c.name = "a lesion on an arc clicked on its floor";
    c.draw = drawn::LesionOnAnArcClickedOnItsFloor;
    struct Row {
        const char* name;
        std::vector<uint32_t> seeds;
    };
    const Row rows[] = {{"fits gone astray wide within the lesion", {77, 94, 158, 185}},
                        {"the healthy vessel dipping under the narrowed level past the end", {63, 171}}};
    for (const Row& row : rows)
        for (const uint32_t seed : row.seeds) {
            if (kSanitized && seed != row.seeds.front())
                continue;
            std::string what;
            const Case k = Realised(c, seed, &what);
            const Phantom phantom(k.scene);
            const Read read = Analyse(k.scene, phantom.Draw(seed));
            ASSERT_GT(read.points, 0) << row.name << ", seed " << seed;
            EXPECT_NEAR(read.length, phantom.GetTruth().length, kLengthTolerance)
                << row.name << ", seed " << seed << " (" << what << ")";
        }
}

// A 50 % lesion of a 3.0 mm vessel (a floor of 2 mm between flanks of 1.5 mm) with a side branch 2.0 mm
// wide leaving 2 mm before it at 40 degrees on its right, heading on alongside it, under white photon noise.
// Across the ostium the tube fitted to the profile grew as wide as vessel and branch together, its centre
// held at its bound, and each next profile went on from it: in these frames the lesion was read on that
// tube (2.24 mm, 0.72 mm) and the frame said too noisy. Each profile led off so is fitted afresh: the
// lesion is read on its own lumen and nothing is said.
TEST(QcaCathLab, ALesionBesideASideBranchIsReadOnItsOwnLumen) {
    Scene s = Plateau(50, 0.2, 3.0, 5, 1.5);
    s.branches = {Branch{2.0, 2.0, 40, false, -1}};
    const Case c =
        Make("side branch 2.0 mm at -40 deg 2 mm before a 50% lesion, white noise", s, Noise::White);
    ExpectMeasuredRight(c, kSanitized ? std::vector<uint32_t>{4} : std::vector<uint32_t>{4, 11, 18, 19});
}

// A 3.5 mm vessel with a 59 % plateau and a 2.3 mm branch leaving at 36 degrees 2.1 mm before it, under white
// noise. Across the branch's ostium three first-look fits took in vessel and branch, as steady as the vessel
// and far wider: the healthy vessel was sought there, its blur read as twice the frame's, and every width
// came out narrow: the 1.41 mm lumen as 0.72 mm, said too narrow under a limit of 0.99 mm. The healthy level
// is the one many steady runs share, found at the click.
TEST(QcaCathLab, ABranchsOstiumIsNotTakenForTheHealthyVessel) {
    ExpectMeasuredRight(CaseNamed(DrawnCases(), "drawn: side branch beside a lesion, white noise"), {27});
}

// A lesion clicked as a person clicks beside it, 3 to 5 mm outside its ends, with a side branch whose flared
// ostium leaves 1.6 to 2.4 mm before or past it, under detector noise: a click lands on or beside the
// ostium. Its profiles took in vessel and branch, and near the click the centreline was drawn into the
// branch and its profiles turned along a slant: the reference read the ostium, 0.3 to 0.8 mm too wide, the
// length ran on to the click or was not found, and every frame was said too noisy. The ostium's stations,
// one border standing out of its course alone or a profile turned off the vessel's course, are kept out of
// the healthy vessel, the reference and the lesion's extent.
TEST(QcaCathLab, ABranchsOstiumAtAClickIsKeptOutOfTheReferenceAndTheLength) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCases(), "drawn: side branch at the clicks beside a lesion, detector noise"),
        kSanitized ? std::vector<uint32_t>{1} : std::vector<uint32_t>{1, 4, 8, 10});
}

// A 47 % lesion clicked 3.7 mm past its end, the click in the flared ostium of a 1.8 mm branch leaving 2 mm
// past it, under white noise. Beyond the ostium the centreline ran on into the branch: two profiles there saw
// no vessel and the last, at the click, read a sliver of 0.04 mm that was taken for the minimum, "at least
// 83 %" said with the frame too noisy. The profiles between an ostium and the click are kept out with it, and
// no profile beside a branch is taken for the lesion's minimum.
TEST(QcaCathLab, NoProfileBetweenAnOstiumAndTheClickIsTakenForTheMinimum) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCases(), "drawn: side branch at the clicks beside a lesion, white noise"), {13});
}

// The same under correlated noise as strong a pixel as white noise. Beside the ostium at one click the vessel
// read its width smoothed with the ostium's and the reference 0.15 mm wide; at the other the flared ostium
// widened both borders of the profiles the centreline was drawn into, and the reference took them in: the
// reference's error then withheld figures that were right. Those profiles are kept out with the ostium, and
// the vessel's widths beside it are smoothed with its own alone.
TEST(QcaCathLab, AReferenceBesideAnOstiumUnderCorrelatedNoiseIsTheVesselsAlone) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCases(), "drawn: side branch at the clicks beside a lesion, correlated noise"),
        {1, 16});
}

// Lesions whose branch leaves 1.1 and 1.8 mm before them, its ostium unflared and the first click 3.2 and 4.7
// mm before them, under white noise. Past the ostium the branch runs on beside the vessel and its profiles
// read the vessel narrow; taken for the healthy level, it made much of the far end read as an ostium, and the
// reference was read mostly beside the ostium: 2.56 mm for a 2.95 mm vessel, said too noisy. The level is the
// far end's, whose stretch begins past no ostium.
TEST(QcaCathLab, TheVesselBesideAnOstiumIsNotTakenForTheHealthyLevel) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCases(), "drawn: side branch near the clicks beside a lesion, white noise"), {6, 7});
}

// An unflared ostium 1.3 mm past a 59 % lesion, the last click on it, under correlated noise faint enough
// that the healthy vessel's fits, the ostium among them, could not tell its width from its darkness. No
// station was marked beside a branch on such a frame: the reference took in the ostium (3.21 mm for a 2.89 mm
// vessel), the length ran 5 mm on into the branch, and the frame was said too noisy. An ostium is told there
// by a widening far beyond the widths' own scatter; without it the healthy vessel is seen, and measured.
TEST(QcaCathLab, AnOstiumIsKeptOutOnAFrameTooFaintWithIt) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCasesToMend(), "drawn: side branch near the clicks beside a lesion, correlated noise"),
        {8});
}

// A 48 % lesion of a 2.75 mm vessel clicked 4.6 mm before it, on the flared ostium of a 2.3 mm branch leaving
// 1.3 mm before it, under detector noise. The blur, kind and scale were chosen on a healthy vessel that held
// the ostium, and every width read 15 % narrow: the 1.44 mm lumen as 0.45 mm, said too narrow under a limit
// it lies far above, against a reference of 2.32 mm. With the ostium kept out they are chosen again on the
// vessel alone.
TEST(QcaCathLab, TheBlurKindAndScaleAreChosenAgainWithoutAnOstium) {
    const Case c =
        CaseNamed(DrawnCases(), "drawn: side branch at the clicks beside a lesion, detector noise");
    ASSERT_FALSE(c.name.empty());
    const Case k = Realised(c, 23);
    const Phantom phantom(k.scene);
    const Truth truth = phantom.GetTruth();
    const Read read = Analyse(k.scene, phantom.Draw(23));
    EXPECT_TRUE(read.resolved) << Describe(read, truth);
    EXPECT_FALSE(FalselyNarrow(truth, read)) << Describe(read, truth);
    EXPECT_NEAR(read.minimum, truth.minimum, kDiameterTolerance) << Describe(read, truth);
    EXPECT_NEAR(read.reference, truth.reference, kDiameterTolerance) << Describe(read, truth);
}

// A 58 % plateau of a 3.33 mm vessel with a flared ostium 1.1 mm past it filling the far end up to the click,
// under correlated noise. With the ostium kept out, the far end's healthy stretch left was the lesion's
// floor, the steadiest widths of that half: the reference read 2.35 mm, the reduction 47 % for 58 %, nothing
// said. A stretch that narrow is no healthy vessel; the reference is read at the near end alone.
TEST(QcaCathLab, ALesionsFloorIsNotTakenForTheHealthyVesselBesideAnOstium) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCases(), "drawn: side branch at the clicks beside a lesion, correlated noise"), {35});
}

// Smooth tips whose widths a rib's band bent near the tip, on frames whose only noise is the quantisation:
// a V of 60 % on an arc of 25 mm under a 3 mm band at 50 degrees, and a drawn V of 62 % under a band's edge.
// On those quiet widths a sharp tip was fitted, whose flanks met 0.15 to 0.2 mm below every width read
// (1.00 to 1.02 mm for 1.20 mm, 0.95 mm for 1.16 mm); under photon noise, which leaves the tip a parabola,
// the same lesions read within 0.05 mm. A corner that leaves far more than the noise unexplained is no tip.
TEST(QcaCathLab, ASmoothTipABandBendsIsReadAtItsWidthOnQuietWidths) {
    const Case arc =
        CaseNamed(Cases(), "rib band 3 mm at 50 deg over a lesion on an arc of 25 mm, white noise");
    const Case drawnBand = CaseNamed(DrawnCases(), "drawn: rib band across a lesion");
    for (const auto& [c, seed] : {std::pair{&arc, 2u}, std::pair{&arc, 5u}, std::pair{&drawnBand, 11u}}) {
        ASSERT_FALSE(c->name.empty());
        std::string what;
        const Case k = Realised(*c, seed, &what);
        const Phantom phantom(k.scene);
        const Truth truth = phantom.GetTruth();
        const Read read = Analyse(k.scene, phantom.Draw(seed, false));
        EXPECT_TRUE(read.points > 0 && read.resolved && !read.noisy)
            << c->name << ", seed " << seed << " " << what << ": " << Describe(read, truth);
        EXPECT_NEAR(read.minimum, truth.minimum, 0.05)
            << c->name << ", seed " << seed << " " << what << ": " << Describe(read, truth);
    }
}

// A rib's band across a lesion, drawn straight or on an arc, its edge within a millimetre of the lesion's
// middle, read on frames whose only noise is the quantisation: the band left under the vessel where the
// background was carried across its edges read a lumen of 0.84 mm as 1.76 mm, 1.24 mm as 1.72 mm, and
// 1.12 and 1.14 mm as 0.87 and 0.93 mm, with nothing said. Taken out across its straight edges, the band
// leaves the lesion its drawn figures.
TEST(QcaCathLab, ALesionUnderARibsBandReadsItsDrawnFigures) {
    const Case band = CaseNamed(DrawnCases(), "drawn: rib band across a lesion");
    ASSERT_FALSE(band.name.empty());
    for (const uint32_t seed : {1u, 19u, 29u, 86u}) {
        std::string what;
        const Case k = Realised(band, seed, &what);
        const Phantom phantom(k.scene);
        const Truth truth = phantom.GetTruth();
        const Read read = Analyse(k.scene, phantom.Draw(seed, false));
        EXPECT_TRUE(read.points > 0 && read.resolved && !read.noisy)
            << "seed " << seed << " " << what << ": " << Describe(read, truth);
        EXPECT_NEAR(read.minimum, truth.minimum, kDiameterTolerance)
            << "seed " << seed << " " << what << ": " << Describe(read, truth);
        EXPECT_NEAR(read.reduction, truth.reduction, kReductionTolerance)
            << "seed " << seed << " " << what << ": " << Describe(read, truth);
    }
}

// The error stated with the minimum is one standard deviation of its spread over realisations of the noise.
// On a healthy vessel the lowest width is wherever the noise dug deepest, and the mean of a floor over the
// whole vessel was stated as its error: a tenth of a pixel where the minimum spread 3.2 times as far. A
// lesion's tip keeps the error its fit gives it.
TEST(QcaCathLab, TheMinimumsStatedErrorMatchesItsSpread) {
    // The same reads as every case's, held in the optimised build only.
    if (kSanitized)
        GTEST_SKIP() << "a spread over realisations, counted in the optimised build";
    const std::vector<Case> cases = Cases();
    for (const char* name : {"healthy 3.0 mm, detector noise", "V 70%, white noise"}) {
        const Case c = CaseNamed(cases, name);
        ASSERT_FALSE(c.name.empty()) << name;
        Tally::Spread errors;
        double statedSquares = 0;
        RunCase(c, 10,
                [&](int, const Case&, const Phantom&, const Truth& truth, const Read& read, const Verdict&) {
                    if (read.points > 0 && read.resolved && read.minimumError > 0) {
                        errors.Add(read.minimum - truth.minimum);
                        statedSquares += read.minimumError * read.minimumError;
                    }
                });
        ASSERT_GE(errors.n, 8) << name;
        const double ratio = errors.Sd() / std::sqrt(statedSquares / errors.n);
        EXPECT_GT(ratio, 0.6) << name;
        EXPECT_LT(ratio, 1.6) << name;
    }
}

// A frame without its noise still holds what the edge model misses of it (the chain's blur, profile,
// storage table and mask not quite as modelled, the pixel grid), and the minimum read on it errs by about a
// tenth of a pixel. Stated with the noise's error alone, the minimum's printed error on such frames was a
// few thousandths of a millimetre, and the errors against the truth ran 4 to 15 times as large. Over the
// drawn families' scenes drawn without the noise, the errors lie within the printed error in at least half
// the reads (an error of that spread does in two of three) and within twice it in four of five.
TEST(QcaCathLabDrawn, TheMinimumsPrintedErrorHoldsTheErrorOfAFrameWithoutNoise) {
    if (kSanitized)
        GTEST_SKIP() << "errors over realisations, counted in the optimised build";
    int reads = 0, withinOne = 0, withinTwo = 0;
    std::string listed;
    for (const Case& c : DrawnCases())
        for (const uint32_t seed : {1u, 2u, 3u}) {
            const Case k = Realised(c, seed);
            const Phantom phantom(k.scene);
            const Truth truth = TruthOf(k, phantom);
            const Read read = Analyse(k.scene, phantom.Draw(seed, false));
            if (!(read.points > 0 && read.resolved && read.minimumError > 0))
                continue;
            const double z = std::fabs(read.minimum - truth.minimum) / read.minimumError;
            ++reads;
            withinOne += z <= 1;
            withinTwo += z <= 2;
            listed += "\n  " + c.name + ", seed " + std::to_string(seed) + ": " + Describe(read, truth) +
                      ", stated " + std::to_string(read.minimumError);
        }
    ASSERT_GE(reads, 40);
    EXPECT_GE(2 * withinOne, reads) << withinOne << " of " << reads << listed;
    EXPECT_GE(5 * withinTwo, 4 * reads) << withinTwo << " of " << reads << listed;
}

// A faint lumen is fitted on the logarithm with the healthy vessel's darkness, whose own error moves every
// width of the lumen together: no mean over its stations lessens it. Stated without it, the minimum's error
// was up to 3.3 times smaller than its errors against the truth over these reads. With it, their root mean
// square over the errors stated stays within 1.25, stretched by what ten reads' root mean square may stray
// (a factor 1 + 1/sqrt(2 n)); the figures read right carry no verdict.
TEST(QcaCathLab, AFaintLumensStatedErrorHoldsTheErrorOfTheDarknessItWasFittedWith) {
    if (kSanitized)
        GTEST_SKIP() << "errors over realisations, counted in the optimised build";
    const std::vector<Case> cases = Cases(), more = MoreCases();
    for (const auto& [list, name] :
         {std::pair{&cases, "2.0 mm, 0.15 mm pixels, N=1000: plateau 50%"},
          std::pair{&more, "plateau 50% 3.0 mm, 0.15 mm pixels, N=1000"},
          std::pair{&more, "ostial 50% ending 2 mm before the last click, N=1000"}}) {
        const Case c = CaseNamed(*list, name);
        ASSERT_FALSE(c.name.empty()) << name;
        constexpr int kReads = 10;
        double squares = 0;
        int stated = 0;
        const Tally tally = RunCase(
            c, kReads,
            [&](int, const Case&, const Phantom&, const Truth& truth, const Read& read, const Verdict&) {
                if (read.points > 0 && read.resolved && read.minimumError > 0) {
                    const double z = (read.minimum - truth.minimum) / read.minimumError;
                    squares += z * z;
                    ++stated;
                }
            });
        ASSERT_GE(stated, kReads - 1) << name;
        EXPECT_LT(std::sqrt(squares / stated), 1.25 * (1 + 1 / std::sqrt(2.0 * stated))) << name;
        EXPECT_TRUE(VerdictsHold(c, tally))
            << name << ": figures right in " << tally.figuresRight << ", withheld in " << tally.verdicts;
    }
}

// Lesions on arcs turning 101 to 118 degrees, clicked at both ends only: the arc bulges beyond the clicks'
// region grown by its margin, where no edges were looked for. The tracking left the vessel, and its second
// try along the straight lines between the clicks measured the background (4.0 mm for a 2.7 mm vessel,
// said too noisy), lost the lumen, or joined the two ends over the lesion (a length of 33 mm). The course
// is looked for in a region that holds the bend, and the vessel is measured along it.
TEST(QcaCathLab, ALesionOnABendBulgingBeyondTheClicksRegionIsFollowedAlongTheBend) {
    ExpectMeasuredRight(CaseNamed(DrawnCases(), "drawn: lesion on an arc"),
                        kSanitized ? std::vector<uint32_t>{7} : std::vector<uint32_t>{7, 17, 23});
}

// A 0.90 mm lumen at 0.3 mm pixels under a blur of 1.44 pixels, of which the limit of 2.5 blurs is 1.08 mm.
// Where a pixel of that blur is the detector's, spread after the counting, the noise is spread with the
// picture and the lumen is measured; the same blur wholly before the counting leaves it below what the
// pixels resolve: no width is given for it, and the reduction's bound holds.
TEST(QcaCathLab, ABlurAfterTheNoiseHidesNoLumenThatTheSameBlurBeforeItWould) {
    Scene after = VShaped(70, 0.3);
    after.photons = kWhitePhotons;
    after.detectorBlur = 1.0;
    Scene before = after;
    before.detectorBlur = 0;
    before.blur = std::hypot(after.blur, after.detectorBlur);
    const Phantom afterPhantom(after), beforePhantom(before);
    const Truth truth = afterPhantom.GetTruth();
    for (uint32_t seed = 1; seed <= (kSanitized ? 1u : 3u); ++seed) {
        const Read measured = Analyse(after, afterPhantom.Draw(seed));
        EXPECT_TRUE(measured.resolved && !measured.noisy) << seed << ": " << Describe(measured, truth);
        EXPECT_NEAR(measured.minimum, truth.minimum, kDiameterTolerance) << seed;
        EXPECT_NEAR(measured.reduction, truth.reduction, kReductionTolerance) << seed;
        const Read unresolved = Analyse(before, beforePhantom.Draw(seed));
        EXPECT_FALSE(unresolved.resolved) << seed << ": " << Describe(unresolved, truth);
        EXPECT_LE(unresolved.atLeast, truth.reduction + kReductionTolerance) << seed;
    }
}

// A 2.0 mm vessel counted at 250 photons a pixel, a pixel of the detector's blur after the counting: its
// contrast to noise is below fluoroscopy's faintest, though the blur smooths its profiles' noise into
// looking slight. A 70 % narrowing is said too noisy in every frame, where its reduction was printed up to
// 9 points short. Counted at 1,000, the same vessel's 50 % narrowing is measured and nothing is said.
TEST(QcaCathLab, AVesselCountedFainterThanFluoroscopyIsSaidTooNoisyThoughItsBlurSmoothsTheNoise) {
    const std::vector<uint32_t> seeds =
        kSanitized ? std::vector<uint32_t>{1} : std::vector<uint32_t>{1, 2, 3};
    const Case faint = CaseNamed(MoreCases(), "2.0 mm, 0.15 mm pixels, N=250: V 70%");
    ASSERT_FALSE(faint.name.empty());
    const Phantom faintPhantom(faint.scene);
    for (const uint32_t seed : seeds) {
        const Read said = Analyse(faint.scene, faintPhantom.Draw(seed));
        EXPECT_TRUE(SaysTooNoisy(said)) << seed << ": " << Describe(said, faintPhantom.GetTruth());
    }
    ExpectMeasuredRight(CaseNamed(Cases(), "2.0 mm, 0.15 mm pixels, N=1000: V 50%"), seeds);
}

// A 70 % V on a 2.0 mm vessel counted at 1,000 photons a pixel: in these frames the noise, which the detector
// spread over neighbouring profiles, flattened the tip's few widths enough to hide their curvature, and their
// mean was taken for a floor. It read the tip 0.18 and 0.16 mm wide (61 and 63 % for 70 %), and said the
// first frame too noisy. Weighed with the noise that moved it, that mean is no floor: the V is read at its
// tip.
TEST(QcaCathLab, AVsTipWhoseNoiseHidItsCurvatureIsReadAtTheTip) {
    ExpectMeasuredRight(CaseNamed(CasesToMend(), "2.0 mm, 0.15 mm pixels, N=1000: V 70%"), {22, 30});
}

// A 6 mm plateau of 70 % on a 2.0 mm vessel counted at 1,000 photons a pixel: the faint lumen's free fits
// trade its width against its darkness and wander far above the widths fitted with its darkness known. The
// floor's run was read on those free fits, a few profiles long, so a tip the noise had dug into the floor
// stood: one frame read 0.49 mm (76 %) for 0.60 mm (70 %); the other was said too noisy though its figures
// were right. Read on the widths the tip was fitted to, the floor takes the tip back.
TEST(QcaCathLab, ATipTheNoiseDugIntoAFaintFloorIsTakenBackToTheFloor) {
    ExpectMeasuredRight(CaseNamed(Cases(), "2.0 mm, 0.15 mm pixels, N=1000: plateau 70%"), {19, 24});
}

// Fluoroscopy stored to 8 bits through a square-root or logarithm table, each pixel as noisy as 250
// photons' counts and that noise spread by the detector: the healthy vessel is too faint for its fits to
// tell its width from its darkness. Over that verdict, these frames said lumens too narrow: one of 1.06 mm
// under a limit of 0.14 mm, read from the least of the darknesses the profiles add up to about the lesion,
// whose noise was seventy times what a lumen at the limit adds up to; one of 1.48 mm under a limit of
// 0.96 mm, read from fits that had traded its width for darkness. Neither tells a lumen below the limit:
// both frames are said too noisy. A lumen truly below the limit under white noise, which its cross-section
// sees, is still said too narrow, its reduction's bound holding.
TEST(QcaCathLab, AFaintFrameSaysTooNarrowOnlyWhereTheLumensDarknessTellsIt) {
    const Case faint = CaseNamed(
        DrawnCases(), "drawn: fluoroscopy 8-bit through a table at 250 photons' noise, detector noise");
    ASSERT_FALSE(faint.name.empty());
    for (const uint32_t seed : kSanitized ? std::vector<uint32_t>{123} : std::vector<uint32_t>{123, 195}) {
        std::string what;
        const Case k = Realised(faint, seed, &what);
        const Phantom phantom(k.scene);
        const Truth truth = phantom.GetTruth();
        const Read read = Analyse(k.scene, phantom.Draw(seed));
        EXPECT_FALSE(FalselyNarrow(truth, read)) << seed << " (" << what << "): " << Describe(read, truth);
        EXPECT_TRUE(SaysTooNoisy(read)) << seed << " (" << what << "): " << Describe(read, truth);
    }
    const Case below = CaseNamed(Cases(), "below the limit: 0.3 mm at 0.3 mm pixels, white noise");
    ASSERT_FALSE(below.name.empty());
    const Phantom phantom(below.scene);
    const Truth truth = phantom.GetTruth();
    for (uint32_t seed = 1; seed <= (kSanitized ? 1u : 3u); ++seed) {
        const Read read = Analyse(below.scene, phantom.Draw(seed));
        EXPECT_TRUE(!read.resolved && !read.noisy) << seed << ": " << Describe(read, truth);
        EXPECT_LT(truth.minimum, read.resolution) << seed;
        EXPECT_LE(read.atLeast, truth.reduction + kReductionTolerance) << seed;
    }
}

// A tight bend's narrowing, faint under photon noise, leaves the bend's inside the nearer way to the far
// click: stepping there, the tracking wandered off the vessel in a third of the frames (the analysis
// failed, or measured the background), and nodes far apart along it were smoothed into outline points
// beyond the frame. Along the vessel's darkest course every frame reads its truth but for a rare one,
// and no outline point leaves the frame.
TEST(QcaCathLab, ATightBendsFaintNarrowingIsFollowedInEveryFrame) {
    const Case c = CaseNamed(Cases(), "arc 15 mm: 60% on 2.5 mm, white noise");
    ASSERT_FALSE(c.name.empty());
    const Phantom phantom(c.scene);
    const int seeds = kSanitized ? 3 : 30;
    int passed = 0;
    std::string failures;
    for (int seed = 1; seed <= seeds; ++seed) {
        const Frame f = phantom.Draw(static_cast<uint32_t>(seed));
        std::vector<CPoint> outline;
        const Read read = Analyse(c.scene, f, &outline);
        const Verdict v = Judge(c, phantom.GetTruth(), read);
        passed += v.pass;
        if (!v.pass)
            failures += "\n  seed " + std::to_string(seed) + ": " + Describe(read, phantom.GetTruth()) +
                        " [" + v.why + "]";
        for (const CPoint& p : outline)
            EXPECT_TRUE(p.x >= 0 && p.x < f.columns && p.y >= 0 && p.y < f.rows)
                << "seed " << seed << ": outline point (" << p.x << ", " << p.y << ")";
    }
    EXPECT_GE(passed, seeds - 1) << passed << " of " << seeds << " seeds" << failures;
}

// Under noise the detector spreads over its neighbours, each pixel kept as noisy as its own counts, the
// tracking through a tight bend's narrowing can run its chord across the bend's inside, re-centre its node
// there and come back: the widths were then fitted across a centreline that turned on itself, and one frame
// read no narrowing at all (a minimum of 2.56 mm for a 1.0 mm lumen). In every frame the outline lies on the
// drawn walls, the narrowing's included.
TEST(QcaCathLab, ATrackingThatLeaptAcrossATightBendsInsideLeavesTheOutlineOnTheWalls) {
    constexpr double kRadius = 15, kWall = 0.6; // mm
    Scene s = Plateau(60, 0.2, 2.5, 5, 1.5);
    s.heading = 30;
    const double arc = kRadius * kPi / 2;
    s.pieces = {Piece{8}, Piece{arc, kRadius, 1}, Piece{8}};
    s.lesion.at = 8 + arc / 2;
    s.clickBefore = 3;
    s.clickPast = 5;
    s.detectorBlur = 0.7;
    s.photons = drawn::PhotonsKeptThroughTheBlur(kWhitePhotons, s.detectorBlur);
    const Phantom p(s);
    const int seeds = kSanitized ? 5 : 100;
    for (int seed = 1; seed <= seeds; ++seed) {
        std::vector<CPoint> outline;
        const Read read = Analyse(s, p.Draw(static_cast<uint32_t>(seed)), &outline);
        ASSERT_GT(read.points, 0) << "seed " << seed;
        double worst = 0;
        for (const CPoint& q : outline) {
            double x, y, along, across, distance;
            p.ToScene(q.x, q.y, x, y);
            p.Nearest(x, y, along, across, distance);
            worst = std::max(worst, std::fabs(distance - p.Diameter(along) / 2));
        }
        EXPECT_LT(worst, kWall) << "seed " << seed << ": " << Describe(read, p.GetTruth());
    }
}

// A lesion on a bend clicked once more on its narrowing, under noise the detector spreads with each pixel
// kept as noisy as its counts: the tracking left the vessel, and the narrowing's faint lumen stood out of the
// dark vessel about it no more than a click beside the vessel would, so no course was found through the
// click; the tracking was measured across the background, and the 0.95 mm lumen said too narrow with a bound
// of 79 % for a 64 % lesion. The course is found past the click, between its neighbours, and the lesion is
// measured.
TEST(QcaCathLab, ALesionClickedOnItsNarrowingIsFollowedAlongTheCoursePastTheClick) {
    ExpectMeasuredRight(CaseNamed(DrawnCasesToMend(), "drawn: lesion on an arc, detector noise kept a pixel"),
                        {16});
}

// Frames stored through a table after an unsharp mask, under noise the detector spreads with each pixel kept
// as noisy as its counts. Fitted on half a profile, the mask's amount scatters from profile to profile far
// more than the whole profile's does, and one side's median fell below the least amount: the mask was not
// undone, the chain's blur was read as 0.6 to 0.7 pixels instead of about 1.2, and the frames, read right,
// were said too noisy. Each side's median is held against its own scatter; a band or an edge beside the
// vessel, which darkens one side only, is still no mask (the diaphragm's cases).
TEST(QcaCathLab, AMaskSeenOnBothBordersThroughTheNoiseIsUndone) {
    ExpectMeasuredRight(
        CaseNamed(DrawnCasesToMend(), "drawn: stored through a table to 8 bits, detector noise kept a pixel"),
        {5, 17});
}

// The darkest course between the clicks runs inside the lumen all along a tight bend, through a 70 %
// narrowing under photon noise, for a vessel darker or brighter than its background; a click beside the
// vessel or outside the searched region gives no course.
TEST(QcaCourse, RunsInsideTheLumenThroughAFaintNarrowingOnATightBend) {
    Scene s = OnArc(Plateau(70, 0.2, 2.5), 15, 20, 1);
    s.photons = kWhitePhotons;
    const Phantom p(s);
    const std::vector<QcaCentrePoint> line = StoredCentreline(p);
    const double step = s.columnSpacing;
    for (int seed = 1; seed <= 5; ++seed) {
        Frame f = p.Draw(static_cast<uint32_t>(seed));
        const QcaPoint a{double(f.clicks.front().x), double(f.clicks.front().y)};
        const QcaPoint b{double(f.clicks.back().x), double(f.clicks.back().y)};
        for (const bool bright : {false, true}) {
            SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + (bright ? ", bright vessel" : ""));
            if (bright)
                for (int16_t& v : f.stored)
                    v = static_cast<int16_t>(4095 - v);
            const std::vector<QcaPoint> course = QcaDarkestCourse(f.stored.data(), f.columns, f.rows, 1.0, 0,
                                                                  0, f.columns, f.rows, a, b, 2.5 / step);
            ASSERT_GT(course.size(), 50u);
            double worst = 0;
            for (const QcaPoint& q : course) {
                // Beside the centreline, against the lumen's radius where the course passes.
                std::size_t nearest = 0;
                for (std::size_t i = 1; i < line.size(); ++i)
                    if (std::hypot(line[i].x - q.x, line[i].y - q.y) <
                        std::hypot(line[nearest].x - q.x, line[nearest].y - q.y))
                        nearest = i;
                const double radius = p.Diameter(static_cast<double>(nearest) * step) / step / 2;
                worst = std::max(worst, std::hypot(line[nearest].x - q.x, line[nearest].y - q.y) / radius);
            }
            EXPECT_LT(worst, 1.0) << "the course leaves the lumen by " << worst << " of its radius";
        }
    }
    const Frame f = p.Draw(1);
    // The far click beside the vessel, in the background inside the bend.
    const CPoint beside{f.clicks.back().x - 40, f.clicks.back().y};
    EXPECT_TRUE(QcaDarkestCourse(f.stored.data(), f.columns, f.rows, 1.0, 0, 0, f.columns, f.rows,
                                 QcaPoint{double(f.clicks.front().x), double(f.clicks.front().y)},
                                 QcaPoint{double(beside.x), double(beside.y)}, 12.5)
                    .empty());
    EXPECT_TRUE(QcaDarkestCourse(f.stored.data(), f.columns, f.rows, 1.0, 10, 10, 40, 40, QcaPoint{5, 5},
                                 QcaPoint{30, 30}, 12.5)
                    .empty());
}

// A fluoroscopy frame whose noise hides a 70 % narrowing: the dialog and the report say, in the interface's
// language, that the frame is too noisy instead of printing the noise's figures.
TEST(QcaCathLab, AFrameTooNoisyToMeasureIsSaidSoInTheInterfacesLanguage) {
    Scene s = VShaped(70);
    s.photons = PhotonsFor(3, 3.0, s.mu);
    const Frame f = Phantom(s).Draw(1);
    CQcaAnalysis qca;
    ASSERT_GT(qca.CalculateStenosisOnFrame(f.stored.data(), f.columns, f.rows, f.clicks.data(),
                                           static_cast<int>(f.clicks.size()), s.rowSpacing, s.columnSpacing),
              0);
    qca.ComputeResults();
    const QcaResult& result = qca.GetResult();
    ASSERT_TRUE(result.noisy);
    struct Language {
        const char* file;
        const char* minimum;
        const char* reduction;
        const char* value; // the report's figures
        const char* note;
    };
    const Language languages[] = {
        {"FrLang.lang", "Minimum: trop bruit\xE9",
         "R\xE9"
         "duction: \x97",
         "non mesur\xE9",
         "image trop bruit\xE9"
         "e pour mesurer le r\xE9tr\xE9"
         "cissement"},
        {"EngLang.lang", "Minimum: too noisy", "Reduction: \x97", "not measured",
         "frame too noisy to measure the narrowing"},
        {"EspLang.lang", "M\xEDnimo: muy ruidoso", "Reducci\xF3n: \x97", "no medido",
         "imagen con demasiado ruido para medir el estrechamiento"},
    };
    for (const Language& l : languages) {
        SCOPED_TRACE(l.file);
        ASSERT_TRUE(LoadInterfaceLanguage(l.file));
        const QcaDialogLines lines = QcaResultLines(result);
        EXPECT_EQ(lines.minimum, l.minimum);
        EXPECT_EQ(lines.reduction, l.reduction);
        const QcaReportFigures figures = QcaReportValues(result);
        EXPECT_EQ(figures.figures[0], l.value);
        EXPECT_EQ(figures.figures[2], l.value);
        EXPECT_EQ(figures.note, l.note);
    }
    gLangFile.Clear();
}

} // namespace
} // namespace cathlab
