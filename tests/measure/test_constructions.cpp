// Gonometry and coxometry laid out from clicked points whose derived points, distances and angles follow from
// the geometry; their texts on a canvas.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/pixels/ImageDatasetFixture.h"
#include "tests/platform/gdi_test_support.h"

namespace {

// The foot is p projected onto the line through a and b: for (0, 10) on the diagonal to (10, 10)
// the projection falls halfway along, at (5, 5). When a and b coincide there is no direction to
// project on, so p keeps its x and takes the line's y: (3, 3) against (4, 4) gives (3, 4).
TEST(Constructions, FootMidpointAndPlaceOnASegment) {
    struct Case {
        CPoint p, a, b, foot;
    } const feet[] = {
        {{120, 300}, {90, 320}, {150, 320}, {120, 320}}, // the knee of a level condyle line
        {{5, 7}, {2, 0}, {2, 50}, {2, 7}},               // vertical
        {{0, 10}, {0, 0}, {10, 10}, {5, 5}},             // the diagonal
        {{3, 3}, {4, 4}, {4, 4}, {3, 4}},                // a line of no length counts as level
    };
    for (const Case& c : feet)
        EXPECT_EQ(CDrawObj::FootOfPerpendicular(c.p, c.a, c.b), c.foot) << c.p.x << "," << c.p.y;
    // The halves are -1.5 and 2.5, so the negative one tells truncation from rounding down, which
    // would give -2.
    EXPECT_EQ(CDrawObj::Midpoint(CPoint(-3, 5), CPoint(0, 0)), CPoint(-1, 2)) << "toward zero";

    // The position is 0 alongside the segment, 1 before its first end and 2 past its second. The
    // last place projects to the middle but lies 200 off the line, so position 0 alone does not
    // mean that the point is on the segment.
    struct Place {
        CPoint q;
        BOOL between;
        int position;
    } const places[] = {
        {{50, 0}, TRUE, 0}, {{-20, 0}, FALSE, 1}, {{130, 0}, FALSE, 2}, {{50, 200}, FALSE, 0}};
    for (const Place& c : places) {
        // Starting at -1, which is no valid position, shows that the call writes its output even
        // when it returns FALSE.
        int position = -1;
        EXPECT_EQ(CDrawObj::LocateOnSegment(CPoint(0, 0), CPoint(100, 0), c.q, position), c.between) << c.q.x;
        EXPECT_EQ(position, c.position) << c.q.x;
    }
}

class GonometryTest : public ImageDatasetTest {};

TEST_F(GonometryTest, TheSquareGrowsWithTheImage) {
    // The half side fits 10 pixels for each whole 512 rows: 1023 rows still give 10, 2048 give 40.
    struct Case {
        WORD rows;
        int half;
    } const cases[] = {{512, 10}, {1023, 10}, {2048, 40}};
    for (const Case& c : cases) {
        data.m_rows = c.rows;
        CDrawObj g;
        g.m_nKind = KindGonometry;
        g.m_pDataset = &data;
        g.AddGonometryPoint(CPoint(100, 200), nullptr);
        // A null device context still lays the square out, which lets the corners be checked
        // without a canvas. They run from the top left down, across and up again, in slots 1 to 4
        // after the centre in slot 0.
        g.DrawGonometry(0, 0, nullptr);
        const int b = c.half;
        EXPECT_EQ(g.m_ptGono[1], CPoint(100 - b, 200 - b)) << c.rows;
        EXPECT_EQ(g.m_ptGono[2], CPoint(100 - b, 200 + b));
        EXPECT_EQ(g.m_ptGono[3], CPoint(100 + b, 200 + b));
        EXPECT_EQ(g.m_ptGono[4], CPoint(100 + b, 200 - b));
    }
    CDrawObj alone; // no dataset: the smallest square
    alone.m_nKind = KindGonometry;
    alone.AddGonometryPoint(CPoint(100, 200), nullptr);
    alone.DrawGonometry(0, 0, nullptr);
    EXPECT_EQ(alone.m_ptGono[1], CPoint(90, 190));
}

TEST_F(GonometryTest, KneeAngleAndLengthFromTheClickedPoints) {
    Image(512, 512);
    CDrawManager layer;
    layer.m_pDataset = &data;
    // Femoral centre, tibial points about (100, 100), condyles about (100, 110): the knee; the ankle at
    // (190, 200) leaves the leg's line by 45 degrees.
    const std::vector<CPoint> clicks = {{100, 0},   {0, 0},    {0, 0},     {0, 0},     {0, 0},    {90, 100},
                                        {110, 100}, {80, 110}, {120, 110}, {180, 200}, {200, 200}};
    // The four (0, 0) entries fill slots 1 to 4, which hold the square's corners, so that the
    // tibial points land in slots 5 and 6, the condyles in 7 and 8 and the ankle in 9 and 10.
    CDrawObj* g = layer.AddGonometry(static_cast<int>(clicks.size()), clicks.data(), TRUE);
    ASSERT_NE(g, nullptr);
    g->m_bShowMeasure = 1;
    g->DrawGonometry(0, 0, nullptr);
    EXPECT_EQ(g->m_pt1, CDoublePoint(100, 0));
    // The middle of the tibial points, (100, 100), is dropped onto the condyle line y = 110.
    EXPECT_EQ(g->m_pt2, CDoublePoint(100, 110)) << "the knee";
    EXPECT_EQ(g->m_pt3, CDoublePoint(190, 200)) << "the ankle";
    g->UpdateMeasure();
    // The length is the straight distance from the femoral centre to the ankle, sqrt(90² + 200²) =
    // 219.3, not the way through the knee, which would be 237.3. The angle is the deviation from a
    // straight leg, so a straight one reads 0 and not 180.
    EXPECT_EQ(std::string(g->m_strMeasure.GetString()), " Longueur: 219.3 U, Angle: 45.0\xB0");

    // Until the ankle is placed the angle points coincide at the femoral centre's view point, and the angle
    // reads 0.
    g->m_nPoints = 9;
    // With 9 points the two ankle slots no longer count. The object was added before this
    // transform and must still pick it up: 100 * 2 + 30 = 230 and 0 * 2 + 40 = 40.
    layer.SetViewTransform(CRect(0, 0, 500, 500), 30, 40, 2.0f);
    g->DrawGonometry(0, 0, nullptr);
    EXPECT_EQ(g->m_pt1, CDoublePoint(230, 40));
    EXPECT_EQ(g->m_pt2, g->m_pt1);
    EXPECT_EQ(g->m_pt3, g->m_pt1);
    g->UpdateMeasure();
    // Only the angle's part of the text is looked for, and it must read "0" without a decimal,
    // unlike the "45.0" above.
    EXPECT_NE(std::string(g->m_strMeasure.GetString()).find(", Angle: 0\xB0"), std::string::npos)
        << g->m_strMeasure.GetString();
}

// The hip of the reading notes: the right side of the image mirrored about x = 250.
const CPoint kHip[6] = {{100, 300}, {400, 300}, {60, 250}, {440, 250}, {20, 200}, {480, 200}};

// Points go in by click order, in pairs of one per side: inferior border points in slots 0 and 1,
// external points in 2 and 3, upper points in 4 and 5. Fewer points give a partial construction.
std::unique_ptr<CDrawObj> Coxometry(std::vector<CPoint> points) {
    auto c = std::make_unique<CDrawObj>();
    c->m_nKind = KindCoxometry;
    for (CPoint p : points)
        c->AddCoxometryPoint(p, nullptr);
    return c;
}

// The height h is taken from the base line: 300 - 200 = 100. The distance d runs along the base
// from the inferior border point at x = 100 to the upper point, limited to the stretch that ends
// at E3 (x = 40): x = 20 gives 60 instead of 80, x = 70 gives 30, and x = 130 gives 0.
TEST(Coxometry, MirroredSidesMeasureAlike) {
    struct Case {
        const char* name;
        CPoint right, left; // the upper extremity points C4 and C5
        double d, h;
    } const cases[] = {
        {"beyond the roof line", {20, 200}, {480, 200}, 60, 100},
        {"between the roof line and the border", {70, 200}, {430, 200}, 30, 100},
        {"beyond the inferior border", {130, 200}, {370, 200}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CDrawObj> hipObject =
            Coxometry({kHip[0], kHip[1], kHip[2], kHip[3], c.right, c.left});
        CDrawObj& hip = *hipObject;
        const CDrawObj::CoxometryValues v = hip.LayoutCoxometry();
        EXPECT_NEAR(v.d1, c.d, 1e-9);
        EXPECT_NEAR(v.h1, c.h, 1e-9);
        EXPECT_NEAR(v.d2, c.d, 1e-9);
        EXPECT_NEAR(v.h2, c.h, 1e-9);
        EXPECT_NEAR(v.angleD, std::atan2(50.0, 40.0) * 180 / M_PI, 0.01);
        EXPECT_NEAR(v.angleG, v.angleD, 1e-4);
        // The base, 300 long, is extended by half its length at each end: 100 - 150 = -50 and 400
        // + 150 = 550.
        EXPECT_EQ(v.e1, CPoint(-50, 300));
        EXPECT_EQ(v.e2, CPoint(550, 300));
        // E3 lies on the roof line, half its length past the external point: (60, 250) plus half
        // of (-40, -50). It does not depend on the upper point, so it is the same in every case.
        EXPECT_EQ(hip.m_ptCoxo[8], CPoint(40, 225)) << "E3";
        EXPECT_EQ(hip.m_ptCoxo[9], CPoint(460, 225)) << "E4";
    }
}

TEST(Coxometry, SidesClickedTheOtherWayRoundKeepTheirPoints) {
    // The left side first: each side's external and upper points go with its own inferior border point.
    const std::unique_ptr<CDrawObj> hipObject =
        Coxometry({kHip[1], kHip[0], kHip[3], kHip[2], kHip[5], kHip[4]});
    CDrawObj& hip = *hipObject;
    const CDrawObj::CoxometryValues v = hip.LayoutCoxometry();
    // All three pairs have to be swapped together. Swapping only the border points would tie each
    // one to the other side's roof line.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hip.m_ptCoxo[i], kHip[i]) << i;
    EXPECT_NEAR(v.d1, 60, 1e-9);
    EXPECT_NEAR(v.d2, 60, 1e-9);
    EXPECT_NEAR(v.h1, 100, 1e-9);
    EXPECT_NEAR(v.h2, 100, 1e-9);
}

TEST(Coxometry, DistancesTakeTheSpacingsAndTextsShowOnlyWhileVisible) {
    const std::unique_ptr<CDrawObj> hipObject =
        Coxometry({kHip[0], kHip[1], kHip[2], kHip[3], kHip[4], kHip[5]});
    CDrawObj& hip = *hipObject;
    // Different spacings show that each axis uses its own: 60 * 0.5 = 30 across and 100 * 0.25 =
    // 25 up.
    hip.m_dSpacingX = 0.5;
    hip.m_dSpacingY = 0.25;
    const CDrawObj::CoxometryValues v = hip.LayoutCoxometry();
    EXPECT_NEAR(v.d1, 30, 1e-9);
    EXPECT_NEAR(v.h1, 25, 1e-9);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    hip.m_bShowMeasure = 1;
    hip.m_bTextVisible = 0;
    hip.DrawCoxometry(0, 0, &dc);
    // The text rectangle serves as the trace of drawing, so the hidden case must come first, while
    // the rectangle is still empty.
    EXPECT_TRUE(hip.m_rcText.IsRectEmpty()) << "no text drawn";
    hip.m_bTextVisible = 1;
    hip.DrawCoxometry(0, 0, &dc);
    EXPECT_EQ(hip.m_rcText.TopLeft(), CPoint(20, 220))
        << "the last text at its fixed place, wherever the hip is";
}

TEST(Coxometry, PartialConstructionsAndDegenerateInputStayDefined) {
    // No values are expected here: each count only has to draw without crashing. The hip supplies
    // six points, and the slots beyond them are filled with (7, 7).
    for (int count = 0; count <= CDrawObj::kCoxoPoints; ++count) {
        std::vector<CPoint> points(kHip, kHip + std::min(count, 6));
        while (static_cast<int>(points.size()) < count)
            points.push_back(CPoint(7, 7));
        const std::unique_ptr<CDrawObj> hipObject = Coxometry(points);
        CDrawObj& hip = *hipObject;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        hip.m_bShowMeasure = hip.m_bTextVisible = 1;
        hip.DrawCoxometry(0, 0, &dc);
    }
    const std::unique_ptr<CDrawObj> stillObject = Coxometry(std::vector<CPoint>(6, CPoint(5, 5)));
    CDrawObj& still = *stillObject;
    const CDrawObj::CoxometryValues v = still.LayoutCoxometry();
    // Coinciding points leave lines of no length. One NaN among the values would make the sum NaN
    // and fail the comparison.
    EXPECT_EQ(v.d1 + v.h1 + v.d2 + v.h2 + v.angleD + v.angleG, 0.0);
}

// Construction points come from stored records: points at the ends of the int range, any zoom and random
// points lay out and draw without undefined arithmetic, and their values stay finite.
TEST(Constructions, PointsFromAFileLayOutAndDrawDefined) {
    const struct {
        int low, high;
        float zoom;
    } ranges[] = {{INT_MIN, INT_MAX, 1}, {INT_MIN, INT_MAX, 0.001f}, {-5, INT_MAX, 64}, {0, 0, 1e-30f}};
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    for (const auto& r : ranges) {
        for (int kind : {KindGonometry, KindCoxometry}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " over " << r.low << ".." << r.high);
            CDrawObj o;
            o.m_nKind = static_cast<DrawObjKind>(kind);
            o.m_fZoom = r.zoom;
            // The offset sits at the ends of the int range too, so adding it to a scaled point in
            // int arithmetic would overflow.
            o.m_ptOffset = CPoint(INT_MAX, INT_MIN);
            o.m_bShowMeasure = o.m_bTextVisible = 1;
            // The remainders by 2 and 3 combine low and high into all four corners of the range.
            // The slots are written directly, derived ones included, as a stored record could fill
            // them.
            for (int i = 0; i < CDrawObj::kGonoSlots; ++i)
                o.m_ptGono[i] = CPoint(i % 2 ? r.low : r.high, i % 3 ? r.high : r.low);
            for (int i = 0; i < CDrawObj::kCoxoPoints; ++i)
                o.m_ptCoxo[i] = CPoint(i % 2 ? r.high : r.low, i % 3 ? r.low : r.high);
            o.m_nPoints = kind == KindGonometry ? CDrawObj::kGonoSlots : CDrawObj::kCoxoPoints;
            EXPECT_EQ(o.Draw(&dc, 1, 1), 1);
            // This also runs for the gonometry kind, so the layout must cope with whatever the
            // kind is.
            const CDrawObj::CoxometryValues v = o.LayoutCoxometry();
            for (double value : {v.d1, v.h1, v.d2, v.h2, v.angleD, v.angleG})
                EXPECT_TRUE(std::isfinite(value));
        }
    }
    // The fixed seed repeats the same points on each run with a given standard library, so a
    // reported round can be reproduced.
    std::mt19937 random(39);
    std::uniform_int_distribution<int> coordinate(-2000, 2000);
    for (int round = 0; round < 500; ++round) {
        CDrawObj o;
        o.m_nKind = KindCoxometry;
        for (int i = 0; i < 6; ++i)
            o.AddCoxometryPoint(CPoint(coordinate(random), coordinate(random)), nullptr);
        const CDrawObj::CoxometryValues v = o.LayoutCoxometry();
        for (double value : {v.d1, v.h1, v.d2, v.h2})
            ASSERT_TRUE(std::isfinite(value) && value >= 0) << round;
        ASSERT_LE(v.angleD, 180.0f);
        ASSERT_LE(v.angleG, 180.0f);
    }
}

// The mirrored hip drawn: the base line extended both ways, both roof lines and the two side lines from the
// roof lines' ends up to the adjusted upper points, mirror images of each other.
TEST(Coxometry, DrawnSidesAreMirrorImages) {
    gditest::Canvas canvas(520, 420);
    CDrawManager layer;
    // Zoom 1 without an offset makes image coordinates and canvas pixels the same.
    layer.SetViewTransform(CRect(0, 0, 520, 420), 0, 0, 1.0f);
    CDrawObj* hip = layer.AddCoxometry(6, kHip, TRUE);
    ASSERT_NE(hip, nullptr);
    hip->m_bShowMeasure = hip->m_bTextVisible = 1;
    layer.Draw(CDC::FromHandle(canvas.dc()), 1);
    canvas.Save("coxometry_mirrored");
    const COLORREF white = CDrawObj::kWhite;
    // In order: the side line above E3, the extended base at the left, its middle, the extended
    // base at the right, and the middle of the roof line. The mirror about x = 250 takes x to 500
    // - x.
    for (CPoint p : {CPoint(40, 210), CPoint(0, 300), CPoint(250, 300), CPoint(500, 300), CPoint(80, 275)}) {
        EXPECT_EQ(canvas.At(p.x, p.y), white) << p.x << "," << p.y;
        EXPECT_EQ(canvas.At(500 - p.x, p.y), white) << "mirror of " << p.x << "," << p.y;
    }
    // The clicked upper point is at x = 20 but the side line rises at x = 40, so a line drawn
    // towards the unadjusted point would pass near here.
    EXPECT_EQ(canvas.At(30, 210), gditest::kBlack) << "nothing beside the side line";
}

} // namespace
