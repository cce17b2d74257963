// Orientation changes of objects, point-list growth, shutter geometry and the drawing of point lists.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

// The image the objects lie on: not square, so a quarter turn must swap the extents.
constexpr int kWidth = 300;
constexpr int kHeight = 200;

// Builds an object with every geometry field filled, whatever its kind, so one fixture serves all
// kinds. Several points lie on the last column, 299, or the last row, 199, where an error of one
// in a flip or turn would put them off the image.
std::unique_ptr<CDrawObj> Make(int kind) {
    auto o = std::make_unique<CDrawObj>(12, 34, 250, 60);
    o->m_nKind = static_cast<DrawObjKind>(kind);
    o->m_pt3 = CDoublePoint(70, 150);
    o->m_pt4 = CDoublePoint(0, 199);
    o->m_rect = CDoubleRect(10, 20, 50, 40);
    // A text's box as last shown (view pixels at zoom 2): its flips move the box, not only its corner.
    o->m_fZoom = 2.0f;
    o->m_rcText = CRect(24, 68, 24 + 81, 68 + 23);
    for (CPoint p : {CPoint(0, 0), CPoint(299, 10), CPoint(150, 199), CPoint(40, 80)})
        o->AddPoint(p, nullptr);
    for (int i = 0; i < CDrawObj::kGonoSlots; ++i)
        o->m_ptGono[i] = CPoint(20 * i, 5 + 15 * i);
    for (int i = 0; i < CDrawObj::kCoxoPoints; ++i)
        o->m_ptCoxo[i] = CPoint(299 - 25 * i, 199 - 12 * i);
    return o;
}

// Writes the corners, box, point list and both fixed point arrays as text, so that two states
// compare with one string test and a failure prints both. m_rcText is not included, so a change to
// the text box alone does not count as a move.
std::string Geometry(const CDrawObj& o) {
    std::ostringstream s;
    for (const CDoublePoint* p : {&o.m_pt1, &o.m_pt2, &o.m_pt3, &o.m_pt4})
        s << "(" << p->x << "," << p->y << ")";
    s << " [" << o.m_rect.left << "," << o.m_rect.top << "," << o.m_rect.right << "," << o.m_rect.bottom
      << "]";
    for (int i = 0; i < o.m_nPoints; ++i)
        s << " " << o.m_pPoints[i].x << "," << o.m_pPoints[i].y;
    s << " |";
    for (const CPoint& p : o.m_ptGono)
        s << " " << p.x << "," << p.y;
    s << " |";
    for (const CPoint& p : o.m_ptCoxo)
        s << " " << p.x << "," << p.y;
    return s.str();
}

enum Op { H, V, L, R };

// Applies the steps on an image that is width x height before them; a turn swaps the extents.
void Apply(CDrawObj& o, const std::vector<Op>& ops, int& width, int& height) {
    // The steps run in order, each on the image as the previous one left it. Two left turns
    // therefore get (299, 199) and then (199, 299).
    for (Op op : ops) {
        switch (op) {
        case H:
            o.FlipHorizontal(width, height);
            break;
        case V:
            o.FlipVertical(width, height);
            break;
        case L:
            // Turns take the last column and row index, while the flips above take the full width
            // and height.
            o.RotateLeft(width - 1, height - 1);
            std::swap(width, height);
            break;
        case R:
            o.RotateRight(width - 1, height - 1);
            std::swap(width, height);
            break;
        }
    }
}

// An orientation change and the steps that undo it. The inverse runs backwards with each step
// inverted: {H, L} is undone by {R, H}, since the turn has to be taken back before the mirror sees
// the original width again.
struct Change {
    const char* name;
    std::vector<Op> forward, back;
};
const Change kChanges[] = {
    {"identity", {}, {}},
    {"turn left", {L}, {R}},
    {"turn right", {R}, {L}},
    {"half turn", {L, L}, {R, R}},
    {"mirror left-right", {H}, {H}},
    {"mirror top-bottom", {V}, {V}},
    {"transpose", {H, L}, {R, H}},
    {"anti-transpose", {V, L}, {R, V}},
};

// The kinds whose geometry follows the image. Selection rectangles and rulers are left out because
// they must not move; LaterFramesAndViewObjectsStayPut checks them.
const int kTransformedKinds[] = {KindLine,      KindRectangle,     KindEllipse,   KindAngle,
                                 KindText,      KindArrow,         KindFreehand,  KindLocalZoom,
                                 KindCobbAngle, KindParallelLines, KindGonometry, KindCoxometry,
                                 KindContour,   KindStitchPoints};

TEST(ObjectTransforms, EveryKindComesBackAfterEachChangeAndItsInverse) {
    for (int kind : kTransformedKinds) {
        for (const Change& change : kChanges) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << change.name);
            auto o = Make(kind);
            const std::string before = Geometry(*o);
            int width = kWidth, height = kHeight;
            Apply(*o, change.forward, width, height);
            // One comparison covers both directions: the identity must leave the text equal, and
            // any other change must make it differ. Without this, flips and turns that did nothing
            // would pass the round trip below.
            EXPECT_EQ(Geometry(*o) == before, change.forward.empty()) << "the change moves the object";
            Apply(*o, change.back, width, height);
            EXPECT_EQ(width, kWidth);
            EXPECT_EQ(Geometry(*o), before);
        }
    }
}

// Where the top-left pixel and a rectangle covering the whole image go: both stay on the image.
TEST(ObjectTransforms, CornersAndTheWholeImageStayOnTheImage) {
    // A point names a pixel, so its furthest position is the extent minus 1, while the right and
    // bottom of a rectangle lie one past the last pixel and reach the extent itself. After a left
    // turn the corner pixel is at (0, 299), but the whole image is the box 0, 0, 200, 300.
    struct Case {
        const char* name;
        std::vector<Op> ops;
        CDoublePoint corner; // of the pixel that was at (0, 0)
        CDoubleRect whole;
    } const cases[] = {
        {"turn left", {L}, {0, kWidth - 1}, {0, 0, kHeight, kWidth}},   // to the bottom-left
        {"turn right", {R}, {kHeight - 1, 0}, {0, 0, kHeight, kWidth}}, // to the top-right
        {"half turn", {L, L}, {kWidth - 1, kHeight - 1}, {0, 0, kWidth, kHeight}},
        {"mirror left-right", {H}, {kWidth - 1, 0}, {0, 0, kWidth, kHeight}},
        {"mirror top-bottom", {V}, {0, kHeight - 1}, {0, 0, kWidth, kHeight}},
        {"transpose", {H, L}, {0, 0}, {0, 0, kHeight, kWidth}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDrawObj point(0, 0, 0, 0);
        CDrawObj whole;
        whole.m_nKind = KindRectangle;
        whole.m_rect = CDoubleRect(0, 0, kWidth, kHeight);
        int w = kWidth, h = kHeight;
        Apply(point, c.ops, w, h);
        // The first Apply may have swapped the extents, so the second object starts again from the
        // original size.
        w = kWidth, h = kHeight;
        Apply(whole, c.ops, w, h);
        EXPECT_EQ(point.m_pt1, c.corner);
        EXPECT_EQ(whole.m_rect, c.whole);
    }
}

TEST(ObjectTransforms, WorkedExamples) {
    CDrawObj line(10, 20, 100, 20);
    line.FlipHorizontal(512, 512);
    // A pixel goes from column x to width - 1 - x: 511 - 10 = 501 and 511 - 100 = 411.
    EXPECT_EQ(line.m_pt1, CDoublePoint(501, 20));
    EXPECT_EQ(line.m_pt2, CDoublePoint(411, 20));

    CDrawObj rect;
    rect.m_nKind = KindRectangle;
    rect.m_rect = CDoubleRect(10, 20, 50, 40); // columns 10-49, rows 20-39
    rect.RotateLeft(511, 511);
    // A left turn sends column x to row 511 - x and keeps row y as column y. Column 49 becomes row
    // 462, the new top, and column 10 becomes row 501, so the bottom edge is 502.
    EXPECT_EQ(rect.m_rect, CDoubleRect(20, 462, 40, 502)); // rows 462-501
    rect.m_rect = CDoubleRect(10, 20, 50, 40);
    rect.RotateRight(511, 511);
    // A right turn sends row y to column 511 - y: row 39 gives the left edge 472, and row 20 gives
    // column 491, so the right edge is 492.
    EXPECT_EQ(rect.m_rect, CDoubleRect(472, 10, 492, 50));

    // An inverted rectangle comes out in order.
    rect.m_rect = CDoubleRect(50, 40, 10, 20);
    rect.FlipHorizontal(512, 512);
    EXPECT_EQ(rect.m_rect, CDoubleRect(462, 20, 502, 40));

    // A text shown 81 x 23 view pixels at zoom 2 covers columns 4-43 and rows 4-14: mirrored, the box
    // covers columns 468-507 and rows 497-507, inside the image.
    CDrawObj text(4, 4, 4, 4);
    text.m_nKind = KindText;
    text.m_fZoom = 2.0f;
    text.m_rcText = CRect(8, 8, 8 + 81, 8 + 23);
    text.FlipHorizontal(512, 512);
    // The new corner comes from the far side of the box, 511 - 43 = 468. Mirroring the corner
    // alone would give 507, and 40 columns of text would run off the image.
    EXPECT_EQ(text.m_pt1, CDoublePoint(468, 4));
    text.FlipVertical(512, 512);
    EXPECT_EQ(text.m_pt1, CDoublePoint(468, 497));
}

TEST(ObjectTransforms, LaterFramesAndViewObjectsStayPut) {
    auto later = Make(KindLine);
    // A line on its own does move, as the round-trip test shows; here the frame number is what
    // holds it in place.
    later->m_nFrame = 2;
    std::vector<std::unique_ptr<CDrawObj>> objects;
    objects.push_back(std::move(later));
    for (int kind : {KindSelectRect, KindVerticalRuler, KindHorizontalRuler})
        objects.push_back(Make(kind));
    for (const auto& o : objects) {
        SCOPED_TRACE(o->m_nKind);
        const std::string before = Geometry(*o);
        o->FlipHorizontal(kWidth, kHeight);
        o->FlipVertical(kWidth, kHeight);
        o->RotateLeft(kWidth - 1, kHeight - 1);
        // The extents are swapped because the left turn before it leaves an image 200 wide and 300
        // high.
        o->RotateRight(kHeight - 1, kWidth - 1);
        EXPECT_EQ(Geometry(*o), before);
    }
}

TEST(ObjectTransforms, PointListsGrowByTen) {
    CDrawObj o;
    o.m_nKind = KindFreehand;
    std::vector<const CPoint*> arrays;
    for (int i = 0; i < 21; ++i) {
        o.AddPoint(CPoint(i, -i), nullptr);
        // Growth is seen as a change of address. The earlier addresses are only compared and never
        // read through, since their arrays may be gone by then.
        if (arrays.empty() || arrays.back() != o.m_pPoints.get())
            arrays.push_back(o.m_pPoints.get());
        if (i == 9) {
            EXPECT_EQ(o.m_nPointCapacity, 10);
        }
    }
    EXPECT_EQ(arrays.size(), 3u); // at the 1st, 11th and 21st point
    EXPECT_EQ(o.m_nPointCapacity, 30);
    EXPECT_EQ(o.m_nPoints, 21);
    // The 11th point is the first one added after a growth, and it has to survive the next growth
    // at the 21st.
    EXPECT_EQ(o.m_pPoints[10], CPoint(10, -10));
}

TEST(ShutterGeometry, CircleAndRectangles) {
    CDrawObj e;
    e.m_nKind = KindEllipse;
    e.m_rect = CDoubleRect(20, 30, 120, 127);
    // The sides need not be equal: 100 by 97 still counts as a circle, while 100 by 95 below does
    // not.
    EXPECT_TRUE(e.IsCircle());
    e.m_rect = CDoubleRect(20, 30, 120, 125);
    EXPECT_FALSE(e.IsCircle());
    int radius = 0, x = 0, y = 0;
    e.m_rect = CDoubleRect(120, 127, 20, 30); // dragged up and left
    // The inverted box is read as 20 to 120 across and 30 to 127 down. The radius is half of the
    // 100 wide side, and the centre lies one radius from the left and top edges: 20 + 50 = 70 and
    // 30 + 50 = 80, not the middle row 78.5.
    EXPECT_EQ(e.GetCircle(radius, x, y), 1);
    EXPECT_EQ(radius, 50);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);

    DcmData data;
    data.m_columns = 512;
    data.m_rows = 256;
    CRect r(1, 2, 3, 4);
    e.GetShutterRect(r);
    EXPECT_EQ(r, CRect(1, 2, 3, 4)) << "no dataset: untouched";
    e.m_pDataset = &data;
    e.GetShutterRect(r);
    // An ellipse has no rectangle to give, so the result is the whole image, stated as its last
    // column and row.
    EXPECT_EQ(r, CRect(0, 0, 511, 255));
    e.m_nKind = KindRectangle;
    e.GetShutterRect(r);
    EXPECT_EQ(r, CRect(20, 30, 120, 127));
    // Only a local zoom object answers with its own box here; a rectangle gets the whole image.
    e.GetLocalZoomRect(r);
    EXPECT_EQ(r, CRect(0, 0, 511, 255));
    e.m_nKind = KindLocalZoom;
    e.GetLocalZoomRect(r);
    EXPECT_EQ(r, CRect(20, 30, 120, 127));
}

using gditest::Canvas;

TEST(PointListDrawing, VentricleContourIsSmoothedAndClosed) {
    Canvas canvas(80, 80);
    CDC dc;
    dc.Attach(canvas.dc());
    HPEN pen = CreatePen(PS_SOLID, 1, gditest::kWhite);
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    CDrawObj o;
    o.m_nKind = KindFreehand;
    o.m_nContourType = 1;
    for (CPoint p : {CPoint(10, 10), CPoint(60, 20), CPoint(30, 60)})
        o.AddPoint(p, nullptr);
    o.DrawPolyline(0, 0, &dc);
    // GDI does not delete a pen that is still selected into a device context, so the old one goes
    // back first.
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
    dc.Detach();
    canvas.Save("ventricle_contour");
    // More points than the three put in show that smoothing took place. The assertion also stops
    // the test before the first smoothed point is read from an empty list.
    ASSERT_GT(o.m_nSmoothPoints, 3);
    EXPECT_EQ(o.m_pSmoothPoints[0], CPoint(10, 10));
    // The closing stroke from the last smoothed point back to the first passes near (20, 35).
    EXPECT_EQ(canvas.At(10, 10), gditest::kWhite);
    bool closing = false;
    // The straight line from (30, 60) to (10, 10) crosses row 35 at x = 20; three pixels on either
    // side allow for rounding and for where the last smoothed point falls.
    for (int x = 17; x <= 23; ++x)
        closing = closing || canvas.At(x, 35) == gditest::kWhite;
    EXPECT_TRUE(closing);
    EXPECT_EQ(canvas.At(33, 30), gditest::kBlack) << "outline only, not filled";
}

TEST(PointListDrawing, UserContourIsAGreenHatchedPolygon) {
    Canvas canvas(60, 60);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawObj o;
    o.m_nKind = KindContour;
    for (CPoint p : {CPoint(5, 5), CPoint(25, 5), CPoint(25, 25), CPoint(5, 25)})
        o.AddContourPoint(p, nullptr);
    o.m_fZoom = 2.0f;
    // No pen is selected beforehand, so the green must come from DrawContour itself. At zoom 2 the
    // square from 5 to 25 is drawn from 10 to 50.
    o.DrawContour(0, 0, &dc);
    dc.Detach();
    canvas.Save("user_contour");
    EXPECT_EQ(canvas.At(30, 10), gditest::kGreen) << "top side at view row 10";
    int green = 0, black = 0;
    // The scan stays between the sides at x = 10 and x = 50, so the outline cannot be counted as
    // hatching. Any pixel that is not green counts as black.
    for (int x = 14; x < 46; ++x)
        (canvas.At(x, 30) == gditest::kGreen ? green : black) += 1;
    EXPECT_GT(green, 2) << "vertical hatching inside";
    EXPECT_GT(black, 10) << "transparent between the hatches";
}

} // namespace
