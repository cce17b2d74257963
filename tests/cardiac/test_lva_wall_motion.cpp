// Centreline wall motion on synthetic ventricles: an end-diastolic ellipse open at the top (its base) and
// an end-systolic contour drawn a known distance inside it, normal to it, so every chord should measure that
// distance; a segment where the wall does not move is the one classified hypokinetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "cardiac/CQcaLvaDlg.h"
#include "cardiac/LvaHost.h"
#include "cardiac/LvaRegion.h"
#include "cardiac/QcaCanvas.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/regions.h"
#include "tests/cardiac/LvaFixture.h"

namespace {

class LvaWallMotionTest : public LvaTest {
protected:
    // 0.1 mm a pixel: an inset of 150 pixels is a 15 mm motion, above every chord's lower bound.
    void SetUp() override { Image(1024, 1024, "0.1\\0.1"); }
    int Run(const std::function<double(double)>& systole, double from = 30, double to = 330) {
        Contour(kLvaDiastole, LvaVentricle(from, to, [](double) { return 0.0; }));
        Contour(kLvaSystole, LvaVentricle(from, to, systole));
        return lva.ComputeWallMotion(nullptr, nullptr, 5);
    }
};

TEST_F(LvaWallMotionTest, AnEvenMotionGivesEqualPositiveChordsFromBaseToBase) {
    ASSERT_EQ(Run([](double) { return 150.0; }), 1) << lva.GetFailure();
    const std::vector<AnalysisNode>& chords = lva.GetChords();
    ASSERT_EQ(chords.size(), 101u);
    for (int k = 2; k <= 98; ++k)
        EXPECT_NEAR(chords[static_cast<std::size_t>(k)].diameter, 15.0, 1.0) << "chord " << k;
    // The centreline runs from the middle of one base end to the other's.
    const std::vector<AnalysisNode>& line = lva.GetCentreline();
    ASSERT_GE(line.size(), 10u);
    EXPECT_LT(line.front().centre.x, 512 + 280 * std::sin(30 * kLvaDegree));
    EXPECT_LT(line.front().centre.y, 540 - 300 * std::cos(30 * kLvaDegree));
    EXPECT_LT(line.back().centre.x, 512);
    const int* shares = lva.GetWallMotion();
    for (int s = 0; s < kLvaSegmentCount; ++s) {
        EXPECT_EQ(shares[3 * s], 0) << kLvaSegments[s].name;
    }
}

TEST_F(LvaWallMotionTest, AWallThatDoesNotMoveMakesItsSegmentAndOnlyItHypokinetic) {
    // The apex (chords 33-52, about 130 to 190 degrees) moves down to 2 mm at 160 degrees; the rest 15 mm.
    auto apex = [](double t) {
        const double u = std::fabs(t - 160) / 30;
        return u >= 1 ? 150.0 : 150.0 - 130 * std::pow(std::cos(u * std::numbers::pi / 2), 2);
    };
    ASSERT_EQ(Run(apex), 1) << lva.GetFailure();
    const int* shares = lva.GetWallMotion();
    for (int s = 0; s < kLvaSegmentCount; ++s) {
        if (s == 2)
            EXPECT_GE(shares[3 * s], 50) << kLvaSegments[s].name;
        else
            EXPECT_EQ(shares[3 * s], 0) << kLvaSegments[s].name;
    }
}

// Base ends a few pixels apart would collapse every chord onto the base: the analysis says why instead.
TEST_F(LvaWallMotionTest, BaseEndsTooCloseFailWithTheirOwnMessage) {
    EXPECT_EQ(Run([](double) { return 150.0; }, 1, 359), 0);
    EXPECT_EQ(lva.GetFailure(), kLvaBaseTooShort);
    EXPECT_STREQ(LvaFailureKey(lva.GetFailure()), kLvaBaseTooShortKey);
    EXPECT_TRUE(lva.GetChords().empty());
}

// The schema of an even 15 mm motion: its background is bitmap 245 at its own size (where nothing is drawn
// over it the schema's pixels are the picture's), and the motion curve is stroked 1.5 pixels wide, as GDI+
// strokes it without smoothing: one or two pixels down a column of a nearly flat curve, never a fixed two.
TEST_F(LvaWallMotionTest, TheSchemaIsDrawnOverItsBackgroundPictureWithACurveOneAndAHalfWide) {
    Contour(kLvaDiastole, LvaVentricle(30, 330, [](double) { return 0.0; }));
    Contour(kLvaSystole, LvaVentricle(30, 330, [](double) { return 150.0; }));
    QcaCanvas schema(CLvaAnalysis::kSchemaWidth, CLvaAnalysis::kSchemaHeight, kQcaWhite);
    ASSERT_TRUE(schema.Ok());
    ASSERT_EQ(lva.ComputeWallMotion(nullptr, schema.Dc(), 5), 1) << lva.GetFailure();
    const HBITMAP picture =
        LoadBitmapA(CardiacDialogModule(), MAKEINTRESOURCE(CLvaAnalysis::kSchemaBackground));
    ASSERT_NE(picture, nullptr);
    BITMAP size{};
    ASSERT_NE(GetObject(picture, sizeof size, &size), 0);
    EXPECT_EQ(size.bmWidth, 544);
    EXPECT_EQ(size.bmHeight, 338);
    // The picture as it lands on a blank canvas of the schema's size.
    QcaCanvas alone(CLvaAnalysis::kSchemaWidth, CLvaAnalysis::kSchemaHeight, kQcaWhite);
    const HDC pictureDc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(pictureDc, picture);
    BitBlt(alone.Dc(), 0, 0, size.bmWidth, size.bmHeight, pictureDc, 0, 0, SRCCOPY);
    SelectObject(pictureDc, old);
    DeleteDC(pictureDc);
    DeleteObject(picture);
    QcaPicture drawn, background;
    schema.CopyTo(drawn);
    alone.CopyTo(background);
    const auto at = [](const QcaPicture& p, int x, int y) {
        return p.pixels[static_cast<std::size_t>(y) * p.width + x];
    };
    int compared = 0, differing = 0, single = 0, thickest = 0;
    for (int x = 0; x < CLvaAnalysis::kSchemaWidth; ++x) {
        // Clear of the segment lines and of the numbers along the top.
        bool nearLine = false;
        for (int line : {41, 112, 183, 293, 402, 517})
            nearLine = nearLine || std::abs(x - line) <= 1;
        if (nearLine)
            continue;
        int first = -1, last = -1, count = 0;
        for (int y = 20; y < CLvaAnalysis::kSchemaHeight; ++y)
            if (at(drawn, x, y) == 0) {
                first = first < 0 ? y : first;
                last = y;
                ++count;
            }
        if (count == 1)
            ++single;
        thickest = std::max(thickest, count);
        for (int y = 20; y < CLvaAnalysis::kSchemaHeight; ++y)
            if (first < 0 || y < first - 2 || y > last + 2) {
                ++compared;
                differing += at(drawn, x, y) != at(background, x, y);
            }
    }
    EXPECT_GT(compared, 100000);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(single, 100) << "columns where the curve covers one pixel";
    EXPECT_LE(thickest, 4);
}

TEST(LvaClassification, BoundsOfTheNormalRange) {
    struct Row {
        int chord;
        float mm;
        int kind;
    } rows[] = {
        {7, static_cast<float>(128 * kLvaTableUnit), 0},                        // exactly the lower bound
        {7, std::nextafter(static_cast<float>(128 * kLvaTableUnit), 0.0f), -1}, // just below it
        {7, static_cast<float>(238 * kLvaTableUnit), 0},                        // exactly the upper bound
        {7, std::nextafter(static_cast<float>(238 * kLvaTableUnit), 99.0f), 1}, // just above it
        {86, -0.5f, -1},                                                        // dyskinesis
        {93, static_cast<float>(92 * kLvaTableUnit), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ClassifyChord(r.chord, r.mm), r.kind) << r.chord << " " << r.mm;
}

// A segment of 13 chords with 4 hypokinetic ones shows 30 % (whole percent, rounded down).
TEST(LvaClassification, SegmentSharesAreWholePercentsOfTheirChords) {
    std::vector<AnalysisNode> chords(101);
    for (int k = 0; k < 100; ++k)
        chords[static_cast<std::size_t>(k)].diameter =
            static_cast<float>((kLvaNormalLower[k] + kLvaNormalUpper[k]) / 2.0 * kLvaTableUnit);
    for (int k = 7; k <= 10; ++k)
        chords[static_cast<std::size_t>(k)].diameter = -1;
    for (int k = 20; k <= 21; ++k)
        chords[static_cast<std::size_t>(k)].diameter = 30;
    int shares[15] = {};
    LvaSegmentShares(chords, shares);
    const int expected[15] = {30, 0, 69, 0, 15, 84, 0, 0, 100, 0, 0, 100, 0, 0, 100};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(shares[i], expected[i]) << i;
}

// The region answers as the platform's region does: pixel centres inside, left and top edges in, right
// and bottom edges out.
TEST(LvaRegion, FollowsTheGdiPixelRule) {
    const CPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    LvaRegion region;
    ASSERT_TRUE(region.Create(square, 4));
    HRGN reference = CreatePolygonRgn(square, 4, WINDING);
    for (int y = 5; y < 25; ++y)
        for (int x = 5; x < 25; ++x)
            EXPECT_EQ(region.Contains(x, y), PtInRegion(reference, x, y) != FALSE) << x << "," << y;
    DeleteObject(reference);
    EXPECT_TRUE(region.Contains(10, 10));
    EXPECT_FALSE(region.Contains(20, 15));
    EXPECT_FALSE(region.Contains(15, 20));
    EXPECT_FALSE(LvaRegion().Contains(0, 0));
    EXPECT_FALSE(region.Create(square, 2));
}

} // namespace
