// Ventricle volumes and ejection fraction by disc summation and area-length on ellipses of known axes,
// against the prolate ellipsoids they outline.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/cardiac/LvaFixture.h"

namespace {

constexpr double kK3 =
    static_cast<double>(0.985f) * static_cast<double>(0.985f) * static_cast<double>(0.985f);

double Ellipsoid(double a, double b) {
    return 4.0 / 3 * std::numbers::pi * a * b * b;
}
// The disc summation's ellipsoid (cubic pixels): each disc spans the first pixels outside the outline on
// either side, so its radius is r + 1/2 and the volume pi * integral of (r + 1/2)^2 along the axis 2a.
double DiscEllipsoid(double a, double b) {
    return std::numbers::pi * (4.0 / 3 * a * b * b + std::numbers::pi * a * b / 2 + a / 2);
}
// The area-length volume of an ellipse outline (mm3): the ellipsoid's regression less 3 ml, times 0.958.
double AreaLength(double a, double b, double s) {
    return (Ellipsoid(a, b) * s * s * s * 0.951 - 3000) * 0.958;
}

TEST_F(LvaTest, VolumesAndFractionOfEllipsesMatchTheEllipsoidsWithAndWithoutCalibration) {
    struct Case {
        const char* name;
        const char* spacing; // "" for an image without pixel spacing: 1 mm a pixel
        double s;
    } cases[] = {{"in pixels", "", 1.0}, {"calibrated", "0.25\\0.25", 0.25}};
    const double edA = 400, edB = 300, esA = 330, esB = 230;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image(1024, 1024, c.spacing);
        Contour(kLvaDiastole, LvaEllipse(edA, edB, 90, 512, 512));
        Contour(kLvaSystole, LvaEllipse(esA, esB, 90, 512, 480));
        ASSERT_TRUE(lva.CalculateEjectionFraction());
        const LvaResult& r = lva.m_result;
        const double s3 = c.s * c.s * c.s;
        const double edv = DiscEllipsoid(edA, edB) * s3 * kK3, esv = DiscEllipsoid(esA, esB) * s3 * kK3;
        EXPECT_NEAR(r.fSimpsonDiastole, edv, 0.005 * edv);
        EXPECT_NEAR(r.fSimpsonSystole, esv, 0.005 * esv);
        EXPECT_NEAR(r.fSimpsonFraction, 1 - esv / edv, 0.005 * (1 - esv / edv));
        const double edvD = AreaLength(edA, edB, c.s), esvD = AreaLength(esA, esB, c.s);
        EXPECT_NEAR(r.dDodgeDiastole, edvD, 0.005 * edvD);
        EXPECT_NEAR(r.dDodgeSystole, esvD, 0.005 * esvD);
        EXPECT_NEAR(r.fDodgeFraction, 1 - esvD / edvD, 0.005 * (1 - esvD / edvD));
        EXPECT_TRUE(r.bSimpsonFractionValid && r.bDodgeFractionValid);
        // Without a spacing the disc volume is the layer's integer volume times 0.985 cubed, exactly.
        double unused = 0;
        const unsigned discs = layer.ComputeContourVolume(1, unused);
        EXPECT_EQ(r.fSimpsonDiastole, static_cast<float>(discs * s3 * kK3));
    }
}

TEST_F(LvaTest, EqualContoursGiveNoEjectionAndALargerSystoleANegativeOne) {
    Image(512, 512);
    Contour(kLvaDiastole, LvaEllipse(150, 100, 60, 256, 256));
    Contour(kLvaSystole, LvaEllipse(150, 100, 60, 256, 256));
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    EXPECT_EQ(lva.m_result.fSimpsonFraction, 0.0f);
    EXPECT_EQ(lva.m_result.fDodgeFraction, 0.0f);
    EXPECT_TRUE(lva.m_result.bSimpsonFractionValid && lva.m_result.bDodgeFractionValid);
    EXPECT_EQ(FormatLvaFraction("%.1f %%", lva.m_result.fSimpsonFraction, TRUE), "0.0 %");

    Contour(kLvaSystole, LvaEllipse(180, 120, 60, 256, 256));
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    EXPECT_LT(lva.m_result.fSimpsonFraction, -0.5f);
    EXPECT_LT(lva.m_result.fDodgeFraction, -0.5f);
    EXPECT_EQ(FormatLvaFraction("%.1f%%", -0.734f, TRUE), "-73.4%") << "shown with its sign";
}

// A degenerate end-diastolic contour has no volume: no fraction (never a quotient by 0) and no area-length
// volume left over from the contour measured before it.
TEST_F(LvaTest, DegenerateDiastoleGivesNoFractionAndNoStaleVolume) {
    Image(512, 512);
    Contour(kLvaDiastole, LvaEllipse(150, 100, 60, 256, 256));
    Contour(kLvaSystole, LvaEllipse(120, 80, 60, 256, 256));
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    ASSERT_GT(lva.m_result.dDodgeDiastole, 0);

    Contour(kLvaDiastole, std::vector<CPoint>(5, CPoint(40, 40)));
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    const LvaResult& r = lva.m_result;
    EXPECT_EQ(r.fSimpsonDiastole, 0.0f);
    EXPECT_EQ(r.dDodgeDiastole, 0.0);
    EXPECT_FALSE(r.bSimpsonFractionValid);
    EXPECT_FALSE(r.bDodgeFractionValid);
    EXPECT_EQ(r.fSimpsonFraction, 0.0f);
    EXPECT_GT(r.fSimpsonSystole, 0.0f);
    EXPECT_EQ(FormatLvaFraction("%.1f %%", r.fSimpsonFraction, r.bSimpsonFractionValid), "N/A");
}

// The area-length regression subtracts 3 ml: a systole smaller than that has a volume below 0, which is no
// volume; its fraction would read over 100 %.
TEST_F(LvaTest, AnAreaLengthVolumeBelowZeroGivesNoAreaLengthFraction) {
    Image(512, 512, "0.5\\0.5");
    Contour(kLvaDiastole, LvaEllipse(80, 50, 60, 256, 256));
    Contour(kLvaSystole, LvaEllipse(12, 8, 60, 256, 256));
    ASSERT_TRUE(lva.CalculateEjectionFraction());
    const LvaResult& r = lva.m_result;
    ASSERT_LT(r.dDodgeSystole, 0.0);
    EXPECT_FALSE(r.bDodgeFractionValid);
    EXPECT_EQ(FormatLvaFraction("%.1f %%", r.fDodgeFraction, r.bDodgeFractionValid), "N/A");
    EXPECT_TRUE(r.bSimpsonFractionValid);
    EXPECT_GT(r.fSimpsonFraction, 0.9f);
    EXPECT_LT(r.fSimpsonFraction, 1.0f);
}

TEST_F(LvaTest, MissingInputGivesFalse) {
    Image(512, 512);
    EXPECT_FALSE(lva.CalculateEjectionFraction());
    Contour(kLvaDiastole, LvaEllipse(150, 100, 60, 256, 256));
    EXPECT_FALSE(lva.CalculateEjectionFraction()) << "no systolic contour";
    Contour(kLvaSystole, LvaEllipse(120, 80, 60, 256, 256));
    lva.m_pDataset = nullptr;
    EXPECT_FALSE(lva.CalculateEjectionFraction()) << "no dataset";
}

} // namespace
