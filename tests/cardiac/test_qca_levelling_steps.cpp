// The steps of the background's levelling, each alone (QcaLevellingSteps.h), on backgrounds drawn here
// without a vessel: the first look sees a band crossing the vessel's course and not an edge beside it; the
// plane through the background stays where the soft tissue is under a band of bone; under the vessel the
// background carried in along an oblique band's edges is the band's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "cardiac/QcaLevellingSteps.h"

namespace {

constexpr int kColumns = 160, kRows = 120;
constexpr double kVesselRow = 60, kRadius = 6;

// A frame of intensities: exp(level + slopes) darkened by `step` (its logarithm) inside a band of `width`
// pixels crossing the vessel's row at column `at` with the given angle to it, or below `edgeRow` to the right
// of column 80 (an edge beside the vessel); with noise of `noise` on the logarithm.
struct Background {
    double level = std::log(2000.0), acrossSlope = 0.002, downSlope = -0.003;
    double step = 0, at = 80, angle = 60, width = 14;
    double edgeRow = 0; // 0: no edge
    double noise = 0;

    double LogAt(double c, double r) const {
        double v = level + acrossSlope * (c - 80) + downSlope * (r - 60);
        const double a = angle * M_PI / 180;
        if (step != 0 && std::fabs(-(c - at) * std::sin(a) + (r - kVesselRow) * std::cos(a)) < width / 2)
            v -= step;
        if (edgeRow > 0 && r > edgeRow && c > 80)
            v -= 0.3;
        return v;
    }
    std::vector<int16_t> Draw() const {
        std::vector<int16_t> frame(static_cast<std::size_t>(kColumns) * kRows);
        uint64_t state = 7;
        auto normal = [&] {
            double sum = 0;
            for (int i = 0; i < 12; ++i) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                sum += static_cast<double>(state >> 11) / 9007199254740992.0;
            }
            return sum - 6;
        };
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                frame[static_cast<std::size_t>(r) * kColumns + c] =
                    static_cast<int16_t>(std::lround(std::exp(LogAt(c, r) + noise * normal())));
        return frame;
    }
};

// The vessel's course along row 60 from column 10 to 150, a pixel a point.
std::vector<QcaCentrePoint> Course() {
    std::vector<QcaCentrePoint> course;
    for (int c = 10; c <= 150; ++c)
        course.push_back(QcaCentrePoint{double(c), kVesselRow, 0, 1});
    return course;
}

TEST(QcaLevellingSteps, TheFirstLookSeesABandCrossingTheVesselAndNotAnEdgeBesideIt) {
    Background band;
    band.step = 0.3;
    band.noise = 0.01;
    Background beside;
    beside.edgeRow = 75;
    beside.noise = 0.01;
    Background plain;
    plain.noise = 0.01;
    const std::vector<QcaCentrePoint> course = Course();
    int first = -1, last = -1;
    const std::vector<int16_t> crossed = band.Draw();
    ASSERT_TRUE(QcaBandMayCross(crossed.data(), kColumns, kRows, 1.0, course, kRadius, first, last));
    // Course point i lies at column 10 + i; the band crosses at column 80.
    EXPECT_LE(first + 10, 80);
    EXPECT_GE(last + 10, 80);
    EXPECT_LT(last - first, 80);
    for (const Background* other : {&beside, &plain}) {
        const std::vector<int16_t> frame = other->Draw();
        EXPECT_FALSE(QcaBandMayCross(frame.data(), kColumns, kRows, 1.0, course, kRadius, first, last));
    }
}

// The region, values, mask and background outside the vessel of a frame about the course.
struct Prepared {
    QcaLevelRegion region;
    QcaRegionValues values;
    QcaVesselMask vessel;
    std::vector<double> background;
    Prepared(const std::vector<int16_t>& frame, const std::vector<QcaCentrePoint>& course) {
        EXPECT_TRUE(QcaReachedRegion(course, 30, 1.0, kColumns, kRows, region));
        values = QcaValuesOf(frame.data(), kColumns, region);
        vessel = QcaMaskVessel(course, kRadius, 1.0, region);
        background = QcaBackgroundOutside(region, values, vessel);
    }
};

TEST(QcaLevellingSteps, ThePlaneStaysOnTheSoftTissueUnderABandOfBone) {
    Background band;
    band.step = 0.3;
    band.noise = 0.01;
    const std::vector<int16_t> frame = band.Draw();
    const Prepared p(frame, Course());
    ASSERT_TRUE(p.values.logarithm);
    QcaBackgroundPlane fitted;
    ASSERT_TRUE(QcaFitBackgroundPlane(p.region, p.background, true, p.values.mean, fitted));
    EXPECT_NEAR(fitted.plane.b[1], band.acrossSlope, 2e-4);
    EXPECT_NEAR(fitted.plane.b[2], band.downSlope, 2e-4);
    const double c = p.region.c0 + fitted.plane.mc, r = p.region.r0 + fitted.plane.mr;
    EXPECT_NEAR(fitted.plane.b[0], band.level + band.acrossSlope * (c - 80) + band.downSlope * (r - 60),
                0.005);
}

TEST(QcaLevellingSteps, UnderTheVesselTheBackgroundIsCarriedInAlongAnObliqueBandsEdges) {
    Background band;
    band.step = 0.3;
    band.angle = 50;
    band.noise = 0.005;
    const std::vector<int16_t> frame = band.Draw();
    const std::vector<QcaCentrePoint> course = Course();
    const Prepared p(frame, course);
    QcaBackgroundPlane fitted;
    std::vector<char> departs;
    ASSERT_TRUE(QcaFitBackgroundPlane(p.region, p.background, true, p.values.mean, fitted));
    ASSERT_TRUE(QcaDeparting(p.region, p.background, fitted, departs));
    std::vector<double> runX, runY;
    QcaVesselRun(course, kRadius, 1.0, runX, runY);
    const std::vector<char> zone =
        QcaCrossingZone(course, runX, runY, kRadius, 1.0, p.region, p.background, departs);
    ASSERT_FALSE(zone.empty());
    const std::vector<double> carried = QcaCarryUnderVessel(p.region, p.values, p.vessel, p.background,
                                                            departs, zone, runX, runY, fitted, kRadius, 1.0);
    // Every vessel pixel about the band, but for those on its edges, is carried in to its drawn background,
    // to a thirtieth of the band's step.
    int near = 0, right = 0;
    for (int r = 0; r < p.region.h; ++r)
        for (int c = 0; c < p.region.w; ++c) {
            const std::size_t k = p.region.Index(c, r);
            const double x = c + p.region.c0, y = r + p.region.r0;
            const double a = band.angle * M_PI / 180;
            const double edge = std::fabs(
                std::fabs(-(x - 80) * std::sin(a) + (y - kVesselRow) * std::cos(a)) - band.width / 2);
            if (!p.vessel.In(k) || std::fabs(x - 80) > 15 || edge < 1.5)
                continue;
            ++near;
            right += std::fabs(carried[k] - band.LogAt(x, y)) < 0.01;
        }
    ASSERT_GT(near, 200);
    EXPECT_EQ(right, near);
}

} // namespace
