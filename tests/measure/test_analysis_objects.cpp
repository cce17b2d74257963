// The objects the cardiac analyses put on a layer (outline, line, point markers, ventricle contours) and the
// ventricle volume of a contour, against the analytic volume of the ellipsoid it outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;

// Each match adds 1, since a bool converts to 0 or 1; the predicates below are passed as plain
// function pointers.
std::size_t CountOf(const CDrawManager& layer, bool (*match)(const CDrawObj&)) {
    std::size_t n = 0;
    for (const CDrawObj* o : layer.GetObjects())
        n += match(*o);
    return n;
}
// The kind alone is not enough: a freehand, line or ellipse counts as an analysis object only with
// m_bAnalysis set.
bool IsOutline(const CDrawObj& o) {
    return o.m_nKind == KindFreehand && o.m_bAnalysis;
}
bool IsAnalysisLine(const CDrawObj& o) {
    return o.m_nKind == KindLine && o.m_bAnalysis;
}
bool IsMarker(const CDrawObj& o) {
    return o.m_nKind == KindEllipse && o.m_bAnalysis;
}
// Ventricle contours are told by their type, 1 for diastolic and 2 for systolic; they do not carry
// m_bAnalysis.
bool IsContour(const CDrawObj& o) {
    return o.m_nContourType != 0;
}

// Clicks on an ellipse centred at (cx, cy) with half-axis a down the image and b across, starting and
// ending at its top: the base point of the long axis is that top, the apex the bottom.
std::vector<CPoint> EllipseClicks(double a, double b, int clicks, int cx = 256, int cy = 256) {
    std::vector<CPoint> points;
    // The bound is inclusive, so the first point is repeated at the end to close the outline: 360
    // clicks give 361 points. With a = 200 and b = 100, point 0 is (256, 56), point 90 is (356,
    // 256) and point 180 is (256, 456).
    for (int i = 0; i <= clicks; ++i) {
        const double t = 2 * std::numbers::pi * i / clicks;
        points.emplace_back(static_cast<int>(std::lround(cx + b * std::sin(t))),
                            static_cast<int>(std::lround(cy - a * std::cos(t))));
    }
    return points;
}

TEST(AnalysisObjects, VolumeOfCircleAndEllipseContours) {
    struct Case {
        const char* name;
        double a, b;    // half-axes in pixels, a along the long axis
        double spacing; // mm per pixel, 1 for an image measured in pixels
    } cases[] = {
        {"circle in pixels", 200, 200, 1.0},
        {"circle in millimetres", 200, 200, 0.25},
        {"ellipse in pixels", 200, 100, 1.0},
        {"ellipse in millimetres", 200, 100, 0.5},
    };
    DcmData image; // counting the pixels of the outline needs no frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawManager layer;
        layer.m_pDataset = &image;
        const std::vector<CPoint> clicks = EllipseClicks(c.a, c.b, 360);
        CDrawObj* contour = layer.SetLvaContour(static_cast<int>(clicks.size()), clicks.data(), 1);
        ASSERT_NE(contour, nullptr);
        // The spacing is set on the contour itself, after it is made and before the volume is
        // computed, because the image here is empty and gives none.
        contour->m_dSpacingX = contour->m_dSpacingY = c.spacing;
        double volume = -1;
        const unsigned discs = layer.ComputeContourVolume(1, volume);
        // The prolate ellipsoid: (4/3) pi a b^2; the area-length volume is its regression, less 3 ml.
        const double ellipsoid = 4.0 / 3 * std::numbers::pi * c.a * c.b * c.b;
        // Volume scales with the cube of the spacing. For the ellipse at 0.5 mm, 8,377,580 cubic
        // pixels times 0.125 is 1,047,198 cubic millimetres; times 0.951, less 3000, that is about
        // 992,885, with a tolerance of 0.1%.
        const double s3 = c.spacing * c.spacing * c.spacing;
        const double expected = ellipsoid * s3 * 0.951 - 3000;
        EXPECT_NEAR(volume, expected, 0.001 * std::fabs(expected));
        // Discs are summed in pixels, each as wide as the first pixels outside: about one pixel too wide.
        EXPECT_NEAR(discs, ellipsoid, 0.02 * ellipsoid);
    }
}

TEST(AnalysisObjects, RepeatedClicksAndDegenerateContours) {
    DcmData image;
    CDrawManager layer;
    layer.m_pDataset = &image;
    const std::vector<CPoint> clicks = EllipseClicks(150, 100, 24);
    std::vector<CPoint> doubled;
    // Doubling turns 25 points into 50 and puts a segment of zero length after each click, the
    // case where a division by length would give NaN or infinity.
    for (const CPoint& p : clicks)
        doubled.insert(doubled.end(), {p, p});
    double once = -1, twice = -1;
    ASSERT_NE(layer.SetLvaContour(static_cast<int>(clicks.size()), clicks.data(), 2), nullptr);
    const unsigned discsOnce = layer.ComputeContourVolume(2, once);
    // This contour has the same type as the one before, so it replaces it and the second volume is
    // computed from the doubled clicks alone.
    CDrawObj* contour = layer.SetLvaContour(static_cast<int>(doubled.size()), doubled.data(), 2);
    ASSERT_NE(contour, nullptr);
    // The half-axes are 100 across and 150 down, so the limits leave the smoothed curve about 10
    // pixels of overshoot.
    for (int i = 0; i < contour->m_nSmoothPoints; ++i) {
        ASSERT_LT(std::abs(contour->m_pSmoothPoints[i].x - 256), 110);
        ASSERT_LT(std::abs(contour->m_pSmoothPoints[i].y - 256), 160);
    }
    EXPECT_EQ(layer.ComputeContourVolume(2, twice), discsOnce);
    EXPECT_TRUE(std::isfinite(twice));
    // The doubles are compared exactly on purpose: the repeated clicks must give the very same
    // volume, not merely a close one.
    EXPECT_EQ(twice, once) << "a click repeated on its pixel changes nothing";

    // Five clicks on one pixel still make a contour, but its volume call returns 0 and leaves the
    // output alone; -7 is a marker that no volume could be mistaken for.
    const std::vector<CPoint> same(5, CPoint(40, 40));
    ASSERT_NE(layer.SetLvaContour(5, same.data(), 1), nullptr);
    double untouched = -7;
    EXPECT_EQ(layer.ComputeContourVolume(1, untouched), 0u);
    EXPECT_EQ(untouched, -7) << "no long axis, no volume written";
    // Type 0 names no single contour, so it gives no volume even though the layer holds contours.
    EXPECT_EQ(layer.ComputeContourVolume(0, untouched), 0u);
    CDrawManager empty;
    EXPECT_EQ(empty.ComputeContourVolume(1, untouched), 0u);
    EXPECT_EQ(untouched, -7);
}

TEST(AnalysisObjects, OutlineLineAndMarkersReplaceTheirFormerOnes) {
    CDrawManager layer;
    // The frame is set before anything is added, since new analysis objects take the layer's
    // current frame; the loop below checks it on each.
    layer.m_nFrame = 3;
    const CPoint vessel[] = {{10, 10}, {20, 14}, {30, 12}, {40, 16}};
    const CPoint a(10, 30), b(40, 30);
    EXPECT_EQ(layer.AddAnalysisPoint(5, 5), 1);
    EXPECT_EQ(layer.ShowQcaOutline(4, vessel, &a, &b), 1);
    EXPECT_EQ(CountOf(layer, IsMarker), 0u) << "the outline replaces every analysis object";
    EXPECT_EQ(layer.ShowQcaOutline(4, vessel, &a, &b), 1);
    // With one end of the line missing, the outline is still replaced, but the former line goes
    // and no new one is made.
    EXPECT_EQ(layer.ShowQcaOutline(4, vessel, &a, nullptr), 1);
    EXPECT_EQ(CountOf(layer, IsOutline), 1u);
    EXPECT_EQ(CountOf(layer, IsAnalysisLine), 0u);
    EXPECT_EQ(layer.ShowQcaOutline(4, vessel, &a, &b), 1);
    EXPECT_EQ(CountOf(layer, IsAnalysisLine), 1u);
    EXPECT_TRUE(layer.GetCreationOrder().empty()) << "undo never takes an analysis object";
    for (const CDrawObj* o : layer.GetObjects()) {
        EXPECT_EQ(o->m_nFrame, 3);
        EXPECT_FALSE(o->m_bTextVisible);
        EXPECT_FALSE(o->m_bShowMeasure);
        if (IsOutline(*o)) {
            EXPECT_EQ(o->m_crColor, RGB(160, 255, 0));
        } else if (IsAnalysisLine(*o)) {
            EXPECT_EQ(o->m_crColor, RGB(255, 190, 0));
        }
    }

    int count = 0;
    // The outline comes back with the number of points it was given, unlike a ventricle contour,
    // which gains points by smoothing.
    const CPoint* outline = layer.GetAnalysisPolyline(count);
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(outline[3], vessel[3]);

    const CPoint c(12, 50), d(38, 50);
    layer.SetAnalysisLine(&c, &d);
    EXPECT_EQ(CountOf(layer, IsAnalysisLine), 1u);
    // A null end removes the line and leaves the outline in place.
    layer.SetAnalysisLine(nullptr, &d);
    EXPECT_EQ(CountOf(layer, IsAnalysisLine), 0u);
    EXPECT_EQ(CountOf(layer, IsOutline), 1u);
    EXPECT_EQ(layer.RemoveAnalysisObjects(), 1);
    EXPECT_TRUE(layer.GetObjects().empty()) << "labels go with their objects";
    EXPECT_EQ(layer.GetAnalysisPolyline(count), nullptr);
}

TEST(AnalysisObjects, ContoursByTypeAndTheirRemoval) {
    CDrawManager layer;
    const std::vector<CPoint> clicks = EllipseClicks(60, 30, 12);
    const int n = static_cast<int>(clicks.size());
    // An unknown type or an empty point list is refused with null, and nothing is added to the
    // layer.
    EXPECT_EQ(layer.SetLvaContour(n, clicks.data(), 3), nullptr);
    EXPECT_EQ(layer.SetLvaContour(0, clicks.data(), 1), nullptr);
    EXPECT_TRUE(layer.GetObjects().empty());

    CDrawObj* diastolic = layer.SetLvaContour(n, clicks.data(), 1);
    CDrawObj* systolic = layer.SetLvaContour(n, clicks.data(), 2);
    ASSERT_NE(diastolic, nullptr);
    ASSERT_NE(systolic, nullptr);
    EXPECT_EQ(diastolic->m_crColor, RGB(160, 255, 0));
    EXPECT_EQ(systolic->m_crColor, RGB(0, 190, 255));
    // The ellipse is about 290 pixels round, so one point every 4 pixels gives some 70 points from
    // the 13 clicks.
    EXPECT_GT(diastolic->m_nSmoothPoints, n) << "smoothed about every 4 pixels";
    EXPECT_FALSE(diastolic->m_bAnalysis);
    // The first diastolic contour is replaced here, so its pointer must not be used from now on.
    CDrawObj* again = layer.SetLvaContour(n, clicks.data(), 1);
    EXPECT_EQ(CountOf(layer, IsContour), 2u) << "a second diastolic contour replaces the first";
    EXPECT_TRUE(layer.Contains(again));
    EXPECT_TRUE(layer.Contains(systolic));

    layer.AddAnalysisPoint(5, 5);
    const CPoint vessel[] = {{10, 10}, {20, 14}, {30, 12}};
    layer.SetAnalysisLine(&vessel[0], &vessel[2]);
    layer.RemoveAnalysisObjects();
    EXPECT_EQ(CountOf(layer, IsContour), 2u) << "contours are not analysis objects";
    EXPECT_EQ(CountOf(layer, IsMarker) + CountOf(layer, IsAnalysisLine), 0u);
    layer.RemoveLvaContours(2);
    EXPECT_EQ(CountOf(layer, IsContour), 1u);
    // The systolic contour is put back so that type 0, which removes both types, has one of each
    // to take.
    layer.SetLvaContour(n, clicks.data(), 2);
    layer.RemoveLvaContours(0);
    EXPECT_TRUE(layer.GetObjects().empty());
}

TEST(AnalysisObjects, ContourDrawnInAGivenColourKeepsItsOwn) {
    Canvas canvas(200, 200, RGB(0, 0, 0));
    CDrawManager layer;
    layer.SetViewTransform(CRect(0, 0, 200, 200), 0, 0, 1.0f);
    CDC dc;
    dc.Attach(canvas.dc());
    EXPECT_EQ(layer.DrawDiastolicContour(&dc, nullptr), 0);
    // A circle of radius 60 centred at (100, 100) has its lowest point at (100, 160), the pixel
    // sampled below.
    const std::vector<CPoint> clicks = EllipseClicks(60, 60, 24, 100, 100);
    CDrawObj* contour = layer.SetLvaContour(static_cast<int>(clicks.size()), clicks.data(), 2);
    ASSERT_NE(contour, nullptr);
    // A pen of 3 pixels covers the sampled pixel even if the smoothed curve passes one pixel
    // beside it, and a width other than the default shows that drawing leaves it unchanged.
    contour->m_nPenWidth = 3;
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(layer.DrawSystolicContour(&dc, &red), 1);
    EXPECT_EQ(canvas.At(100, 160), red) << "the bottom of the contour";
    EXPECT_EQ(contour->m_crColor, layer.kSystolicColour);
    EXPECT_EQ(contour->GetColor(), layer.kSystolicColour);
    EXPECT_EQ(contour->m_nPenWidth, 3);
    // Drawn over the red one without a given colour, the contour must cover the same pixel in its
    // own colour, so the red lasted for one call only.
    EXPECT_EQ(layer.DrawSystolicContour(&dc, nullptr), 1);
    EXPECT_EQ(canvas.At(100, 160), layer.kSystolicColour);
    EXPECT_EQ(layer.DrawDiastolicContour(&dc, &red), 0);
    // The device context belongs to the canvas, so it is released from the wrapper before either
    // is destroyed; a CDC deletes a handle it still holds.
    dc.Detach();
    canvas.Save("systolic_contour");
}

} // namespace
