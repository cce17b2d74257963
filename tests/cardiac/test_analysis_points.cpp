// The analysis point list: 100 points stored as (x, rows - 1 - y) for one control and image, the 101st
// refused, and the LVA contour turning them back into the clicked points on the layer.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "cardiac/AnalysisPointList.h"
#include "cardiac/CardiacAnalysis.h"
#include "cardiac/QcaAnalysis.h"
#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"

namespace {

TEST(AnalysisPointList, StartsEmptyAndRefusesThe101stPoint) {
    AnalysisPointList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetStored(0), CPoint(0, 0));
    for (int i = 0; i < AnalysisPointList::kCapacity; ++i)
        ASSERT_TRUE(list.Add(i, 2 * i, 512));
    EXPECT_FALSE(list.Add(7, 7, 512));
    EXPECT_EQ(list.GetCount(), 100);
    EXPECT_EQ(list.GetStored(99), CPoint(99, 512 - 1 - 198));
    for (int outside : {-1, 100, INT_MAX})
        EXPECT_EQ(list.GetStored(outside), CPoint(0, 0)) << outside;
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.Add(1, 1, 512));
}

// Rows flip the y into the frame's stored row, the coronary analysis's mirrored row, whatever the column
// count; turning it back with the same value gives the clicked point.
TEST(AnalysisPointList, StoresXAndTheStoredRowAndTurnsThemBack) {
    struct Row {
        int x, y, rows;
        CPoint stored;
    };
    const Row rows[] = {
        {10, 20, 512, CPoint(10, 491)},
        {0, 0, 1024, CPoint(0, 1023)},             // image row 0 is the last stored row, not one past it
        {300, 700, 1024, CPoint(300, 323)},        // a tall image's row beyond any Columns of 256
        {5, INT_MIN, INT_MAX, CPoint(5, INT_MAX)}, // held at the limit, never overflowing
    };
    for (const Row& r : rows) {
        AnalysisPointList list;
        ASSERT_TRUE(list.Add(r.x, r.y, r.rows));
        EXPECT_EQ(list.GetStored(0), r.stored) << r.y;
        if (r.y != INT_MIN) {
            EXPECT_EQ(list.GetStored(0).y, QcaMirroredRow(r.rows, r.y));
            EXPECT_EQ(list.GetImagePoint(0, r.rows), CPoint(r.x, r.y));
        }
    }
}

// The points are one control's on one image and frame: another's point starts the list anew, and a control
// gets no points that are not its own.
TEST(AnalysisPointList, PointsBelongToOneControlImageAndFrame) {
    int controlA = 0, controlB = 0, image = 0;
    const AnalysisPointOwner a{&controlA, &image, 1}, b{&controlB, &image, 1},
        otherFrame{&controlA, &image, 2};
    AnalysisPointList list;
    ASSERT_TRUE(list.Add(a, 1, 1, 10));
    ASSERT_TRUE(list.Add(a, 2, 2, 10));
    EXPECT_EQ(list.GetCountFor(a), 2);
    EXPECT_EQ(list.GetCountFor(b), 0);
    EXPECT_EQ(list.GetCountFor(otherFrame), 0);
    ASSERT_TRUE(list.Add(b, 3, 3, 10));
    EXPECT_EQ(list.GetCountFor(b), 1);
    EXPECT_EQ(list.GetStored(0), CPoint(3, 6));
    list.Release(&controlA); // not the owner: nothing
    EXPECT_EQ(list.GetCount(), 1);
    list.Release(&controlB);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetOwner(), AnalysisPointOwner{});
}

TEST(LvaAnalysis, TakesAContourOfMoreThanTwoPointsForDiastoleOrSystole) {
    AnalysisPointList two, three;
    for (CPoint p : {CPoint(1, 2), CPoint(3, 4)}) {
        two.Add(p.x, p.y, 100);
        three.Add(p.x, p.y, 100);
    }
    three.Add(5, 6, 100);
    struct Row {
        int mode;
        const AnalysisPointList* points;
        bool taken;
    };
    const Row rows[] = {{kLvaDiastole, &three, true},
                        {kLvaSystole, &three, true},
                        {kLvaDiastole, &two, false},
                        {kLvaOff, &three, false},
                        {kLvaDone, &three, false}};
    DcmData image;
    for (const Row& r : rows) {
        CDrawManager layer;
        CLvaAnalysis lva;
        CDrawObj* contour = lva.SetContour(r.mode, *r.points, 100, layer, &image, 7);
        EXPECT_EQ(contour != nullptr, r.taken) << r.mode;
        if (r.taken) {
            ASSERT_EQ(lva.GetContour(r.mode), contour);
            EXPECT_EQ(
                std::vector<CPoint>(contour->m_pPoints.get(), contour->m_pPoints.get() + contour->m_nPoints),
                (std::vector<CPoint>{{1, 2}, {3, 4}, {5, 6}}));
            EXPECT_EQ(lva.GetContour(3 - r.mode), nullptr);
            EXPECT_EQ(r.mode == kLvaDiastole ? lva.m_nDiastoleFrame : lva.m_nSystoleFrame, 7);
        }
    }
}

// A contour traced on another image makes the analysis forget the first image's contour.
TEST(LvaAnalysis, AContourOnAnotherDatasetForgetsTheOther) {
    AnalysisPointList three;
    for (CPoint p : {CPoint(1, 2), CPoint(30, 4), CPoint(5, 60)})
        three.Add(p.x, p.y, 100);
    DcmData first, second;
    CDrawManager layerA, layerB;
    CLvaAnalysis lva;
    ASSERT_NE(lva.SetContour(kLvaDiastole, three, 100, layerA, &first, 1), nullptr);
    ASSERT_NE(lva.SetContour(kLvaSystole, three, 100, layerA, &first, 2), nullptr);
    ASSERT_NE(lva.SetContour(kLvaSystole, three, 100, layerB, &second, 3), nullptr);
    EXPECT_EQ(lva.GetContour(kLvaDiastole), nullptr);
    EXPECT_EQ(lva.m_pDataset, &second);
    EXPECT_EQ(lva.m_nDiastoleFrame, 0);
}

// The layer deletes its contours without telling the analysis: it then has none, never a deleted one.
TEST(LvaAnalysis, AContourTheLayerDeletedIsNoLongerUsed) {
    AnalysisPointList points;
    for (CPoint p : {CPoint(100, 20), CPoint(160, 120), CPoint(100, 220), CPoint(40, 120)})
        points.Add(p.x, p.y, 300);
    DcmData image;
    CDrawManager layer;
    layer.m_pDataset = &image;
    CLvaAnalysis lva;
    ASSERT_NE(lva.SetContour(kLvaDiastole, points, 300, layer, &image, 1), nullptr);
    ASSERT_NE(lva.SetContour(kLvaSystole, points, 300, layer, &image, 1), nullptr);
    EXPECT_TRUE(lva.CalculateEjectionFraction());
    layer.RemoveLvaContours(0);
    EXPECT_FALSE(lva.CalculateEjectionFraction());
    EXPECT_EQ(lva.ComputeWallMotion(nullptr, nullptr, 5), 0);
    EXPECT_EQ(lva.GetFailure(), kLvaMissingInput);
}

} // namespace
