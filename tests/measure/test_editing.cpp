// Bounds, sort keys, handles and drags of annotation objects.
#include <gtest/gtest.h>

#include <memory>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

// A drag comes in view pixels and is divided by the object's zoom, while the points move in whole
// image pixels, so the fraction left over has to be carried to the next drag. At zoom 4 a drag of
// 1 is worth 0.25: three drags show nothing and the fourth takes the line from 10 to 11.
// Truncating each drag by itself would leave the line stuck.
TEST(MoveCarry, SlowDragsAtHighZoomStillMove) {
    struct Case {
        float zoom;
        int dx;
        int drags;
        double x[4]; // m_pt1.x after each drag
    } const cases[] = {
        {4, 1, 4, {10, 10, 10, 11}},
        {4, -1, 4, {10, 10, 10, 9}},
        {0.5f, 1, 2, {12, 14}},
        {3, 2, 3, {10, 11, 12}}, // 2/3 a drag: 0.67, 1.33, 2.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << ", drag " << c.dx);
        CDrawManager layer;
        CDrawObj line(10, 20, 50, 20);
        line.m_fZoom = c.zoom;
        for (int i = 0; i < c.drags; ++i) {
            line.MoveBy(c.dx, 0, &layer);
            EXPECT_EQ(line.m_pt1.x, c.x[i]) << "after drag " << i + 1;
            EXPECT_EQ(line.m_pt2.x - line.m_pt1.x, 40);
        }
        EXPECT_EQ(line.m_pt1.y, 20);
    }
}

TEST(MoveBy, WholeObjectMovesByKind) {
    CDrawManager layer;
    CDrawObj rect;
    rect.m_nKind = KindRectangle;
    rect.m_rect = CDoubleRect(10, 10, 20, 20);
    rect.MoveBy(3, -2, &layer);
    EXPECT_EQ(rect.m_rect, CDoubleRect(13, 8, 23, 18));
    EXPECT_EQ(layer.m_nInvalidations, 2) << "before and after the move";

    // One MoveBy shifts a single line of the pair, and m_bDragFirstLine selects which. With the
    // flag clear m_pt3 goes from y 5 to 9 and m_pt1 stays; with it set m_pt2 goes from y 0 to 4.
    CDrawObj parallel(0, 0, 10, 0, 0, 5, 10, 5);
    parallel.m_nKind = KindParallelLines;
    parallel.MoveBy(0, 4, &layer);
    EXPECT_EQ(parallel.m_pt1, CDoublePoint(0, 0));
    EXPECT_EQ(parallel.m_pt3, CDoublePoint(0, 9)) << "the second line moves unless the first was grabbed";
    parallel.m_bDragFirstLine = 1;
    parallel.MoveBy(0, 4, &layer);
    EXPECT_EQ(parallel.m_pt2, CDoublePoint(10, 4));

    CDrawObj gono;
    gono.m_nKind = KindGonometry;
    // One point is placed, so slot 10 still holds (0, 0). That it ends at (5, 5) shows the move
    // running past the points placed so far.
    gono.AddGonometryPoint(CPoint(100, 100), nullptr);
    gono.MoveBy(5, 5, &layer);
    EXPECT_EQ(gono.m_ptGono[0], CPoint(105, 105));
    EXPECT_EQ(gono.m_ptGono[10], CPoint(5, 5)) << "every construction point moves";

    // Read again here because the parallel lines and the gonometry used the same layer. A null
    // layer or a zero distance must leave both the rectangle and this counter alone.
    const int before = layer.m_nInvalidations;
    rect.MoveBy(1, 1, nullptr);
    rect.MoveBy(0, 0, &layer);
    EXPECT_EQ(rect.m_rect, CDoubleRect(13, 8, 23, 18));
    EXPECT_EQ(layer.m_nInvalidations, before);
}

// Either m_bAnalysis or a nonzero m_nContourType holds a free-hand object still under MoveBy.
// MoveHandle can still shift a single point, and then sets the layer's recompute flag for that
// sort of outline. The layer is new on each pass, so one pass's flag can't show up in the other.
TEST(MoveBy, AnalysisOutlinesMoveOnlyByTheirHandles) {
    for (bool analysis : {true, false}) {
        SCOPED_TRACE(analysis ? "stenosis outline" : "ventricle contour");
        CDrawManager layer;
        CDrawObj outline;
        outline.m_nKind = KindFreehand;
        outline.m_bAnalysis = analysis;
        outline.m_nContourType = analysis ? 0 : 1;
        for (CPoint p : {CPoint(10, 10), CPoint(30, 10), CPoint(20, 30)})
            outline.AddPoint(p, nullptr);
        outline.MoveBy(5, 5, &layer);
        EXPECT_EQ(outline.m_pPoints[0], CPoint(10, 10));
        // Free-hand handles count from 1, so handle 2 is m_pPoints[1] and (30, 10) becomes (35,
        // 15).
        EXPECT_EQ(outline.MoveHandle(2, 5, 5, &layer, 1), 1);
        EXPECT_EQ(outline.m_pPoints[1], CPoint(35, 15));
        EXPECT_EQ(layer.m_bRecomputeStenosis, analysis ? 1 : 0);
        EXPECT_EQ(layer.m_bRecomputeVentricle, analysis ? 0 : 1);
    }
}

// A label with an owner hands the drag to one of the owner's handles and keeps its own m_pt1. The
// handle depends on the owner's kind; with a free-hand owner neither the shape nor the label
// moves.
TEST(MoveBy, ALabelMovesItsOwnersHandle) {
    CDrawManager layer;
    CDrawObj rect;
    rect.m_nKind = KindRectangle;
    rect.m_rect = CDoubleRect(50, 40, 10, 20); // inverted while it was drawn
    CDrawObj label(0, 0);
    label.m_pOwner = &rect;
    rect.m_pLabel = &label;
    // The rectangle is normalised to (10, 20, 50, 40) before its right and bottom edges take the
    // drag: 50 + 5 = 55 and 40 + 6 = 46. Without that step the edges at 10 and 20 would move
    // instead.
    label.MoveBy(5, 6, &layer);
    EXPECT_EQ(rect.m_rect, CDoubleRect(10, 20, 55, 46)) << "resized from its bottom-right corner";
    EXPECT_EQ(label.m_pt1, CDoublePoint(0, 0));

    CDrawObj line(10, 10, 100, 10);
    label.m_pOwner = &line;
    // From (90, 20) the end at (100, 10) is about 14 away and the end at (10, 10) about 81, so
    // m_pt2 takes the drag.
    label.m_pt1 = CDoublePoint(90, 20);
    label.MoveBy(0, 7, &layer);
    EXPECT_EQ(line.m_pt2, CDoublePoint(100, 17)) << "the end nearer the label";
    EXPECT_EQ(line.m_pt1, CDoublePoint(10, 10));

    CDrawObj freehand;
    freehand.m_nKind = KindFreehand;
    freehand.AddPoint(CPoint(1, 1), nullptr);
    label.m_pOwner = &freehand;
    label.MoveBy(5, 5, &layer);
    EXPECT_EQ(freehand.m_pPoints[0], CPoint(1, 1));
    EXPECT_EQ(label.m_pt1, CDoublePoint(90, 20));
}

// Each case moves one handle by (3, 3) on a new object, whose points start at (0, 0) unless setUp
// places them. Several checks also name points that must stay, to catch a handle that moves too
// much.
TEST(MoveHandle, EachKindMovesItsHandle) {
    CDrawManager layer;
    struct Case {
        const char* what;
        int handle;
        std::function<void(CDrawObj&)> setUp;
        std::function<void(const CDrawObj&)> check;
    } const cases[] = {
        {"rectangle top-right", 2,
         [](CDrawObj& o) {
             o.m_nKind = KindRectangle;
             o.m_rect = CDoubleRect(10, 10, 50, 50);
         },
         [](const CDrawObj& o) { EXPECT_EQ(o.m_rect, CDoubleRect(10, 13, 53, 50)); }},
        {"rectangle bottom-left", 4,
         [](CDrawObj& o) {
             o.m_nKind = KindLocalZoom;
             o.m_rect = CDoubleRect(10, 10, 50, 50);
         },
         [](const CDrawObj& o) { EXPECT_EQ(o.m_rect, CDoubleRect(13, 10, 50, 53)); }},
        {"marker ellipse stays centred", 3,
         [](CDrawObj& o) {
             // With m_bMarker set the opposite corner mirrors the drag: right and bottom go to 53,
             // left and top to 7, and the centre stays at (30, 30).
             o.m_nKind = KindEllipse;
             o.m_bMarker = 1;
             o.m_rect = CDoubleRect(10, 10, 50, 50);
         },
         [](const CDrawObj& o) { EXPECT_EQ(o.m_rect, CDoubleRect(7, 7, 53, 53)); }},
        {"angle vertex", 2, [](CDrawObj& o) { o.m_nKind = KindAngle; },
         [](const CDrawObj& o) {
             EXPECT_EQ(o.m_pt2, CDoublePoint(3, 3));
             EXPECT_EQ(o.m_pt1, CDoublePoint(0, 0));
         }},
        {"cobb first line", 5, [](CDrawObj& o) { o.m_nKind = KindCobbAngle; },
         [](const CDrawObj& o) {
             EXPECT_EQ(o.m_pt1, CDoublePoint(3, 3));
             EXPECT_EQ(o.m_pt2, CDoublePoint(3, 3));
             EXPECT_EQ(o.m_pt3, CDoublePoint(0, 0));
         }},
        {"parallel lines, one end of each", 3, [](CDrawObj& o) { o.m_nKind = KindParallelLines; },
         [](const CDrawObj& o) {
             EXPECT_EQ(o.m_pt1, CDoublePoint(3, 3));
             EXPECT_EQ(o.m_pt3, CDoublePoint(3, 3));
             EXPECT_EQ(o.m_pt2, CDoublePoint(0, 0));
         }},
        {"stitch point", 2, [](CDrawObj& o) { o.m_nKind = KindStitchPoints; },
         [](const CDrawObj& o) { EXPECT_EQ(o.m_pt2, CDoublePoint(3, 3)); }},
        {"free-hand handle beyond its points", 9,
         [](CDrawObj& o) {
             o.m_nKind = KindFreehand;
             o.AddPoint(CPoint(1, 1), nullptr);
         },
         [](const CDrawObj& o) { EXPECT_EQ(o.m_pPoints[0], CPoint(1, 1)); }},
        {"coxometry upper extremity and its adjusted point", 5,
         [](CDrawObj& o) {
             // Handle 5 shifts m_ptCoxo[4] and m_pt1 by the same amount, which keeps the offset of
             // (1, -2) between them.
             o.m_nKind = KindCoxometry;
             o.m_nPoints = 6;
             o.m_ptCoxo[4] = CPoint(80, 120);
             o.m_pt1 = CDoublePoint(81, 118);
         },
         [](const CDrawObj& o) {
             EXPECT_EQ(o.m_ptCoxo[4], CPoint(83, 123));
             EXPECT_EQ(o.m_pt1, CDoublePoint(84, 121));
             EXPECT_EQ(o.m_pt2, CDoublePoint(0, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawObj o;
        c.setUp(o);
        EXPECT_EQ(o.MoveHandle(c.handle, 3, 3, &layer, 1), 1);
        c.check(o);
    }
    CDrawObj rect;
    rect.m_nKind = KindRectangle;
    rect.m_rect = CDoubleRect(10, 10, 50, 50);
    // A null layer refuses the move and gives 0. A last argument of 0 still gives 1 although the
    // corner stays, so a result of 1 doesn't prove that the geometry changed.
    EXPECT_EQ(rect.MoveHandle(1, 3, 3, nullptr, 1), 0);
    EXPECT_EQ(rect.MoveHandle(1, 3, 3, &layer, 0), 1);
    EXPECT_EQ(rect.m_rect, CDoubleRect(10, 10, 50, 50)) << "corner moves not asked for";
}

TEST(MoveHandle, DraggedSquareCornerLaysTheFemoralSquareOut) {
    CDrawManager layer;
    CDrawObj gono;
    gono.m_nKind = KindGonometry;
    gono.m_nPoints = 5;
    const CPoint square[] = {{100, 200}, {90, 190}, {90, 210}, {110, 210}, {110, 190}};
    std::copy(std::begin(square), std::end(square), gono.m_ptGono);
    // The dragged corner ends 40 left of the centre, and 40 becomes the half side on both axes:
    // the corners lie at 100 ± 40 and 200 ± 40. Its old y of 190 is given up, since keeping it
    // would break the square.
    gono.MoveHandle(2, -30, 0, &layer, 1); // top-left corner to x = 60
    const CPoint expected[] = {{100, 200}, {60, 160}, {60, 240}, {140, 240}, {140, 160}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gono.m_ptGono[i], expected[i]) << i;
    gono.MoveHandle(1, 10, 5, &layer, 1); // the centre carries the square along
    EXPECT_EQ(gono.m_ptGono[1], CPoint(70, 165));
    EXPECT_EQ(gono.m_ptGono[3], CPoint(150, 245));
}

TEST(Handles, PositionsAndHitOrder) {
    CDrawObj rect;
    rect.m_nKind = KindRectangle;
    rect.m_rect = CDoubleRect(50, 40, 10, 20); // inverted: normalised by the handle test
    rect.m_fZoom = 2;
    rect.m_ptOffset = CPoint(5, 5);
    // A view position is the image position times the zoom plus the offset: (10, 20) lands at 10 *
    // 2 + 5 = 25 and 20 * 2 + 5 = 45. The call also stores the normalised rectangle back, so a hit
    // test can change the object.
    EXPECT_EQ(rect.HitTestHandle(25, 45), 1);
    EXPECT_EQ(rect.m_rect, CDoubleRect(10, 20, 50, 40));
    EXPECT_EQ(rect.HitTestHandle(105, 45), 2);
    EXPECT_EQ(rect.HitTestHandle(105, 85), 3);
    EXPECT_EQ(rect.HitTestHandle(25, 85), 4);
    EXPECT_EQ(rect.HitTestHandle(20, 40), 1) << "square starts 5 before the corner";
    EXPECT_EQ(rect.HitTestHandle(29, 45), 0) << "and ends 4 after it";
    EXPECT_EQ(rect.HitTestHandle(65, 65), 0);

    // Bottom-left is tested before bottom-right where their squares overlap.
    rect.m_rect = CDoubleRect(10, 10, 12, 40);
    rect.m_fZoom = 1;
    rect.m_ptOffset = CPoint(0, 0);
    // The bottom-left square covers x 5 to 13 and the bottom-right one 7 to 15. So 11 lies in both
    // and goes to handle 4, while 14 lies in the second alone.
    EXPECT_EQ(rect.HitTestHandle(11, 40), 4);
    EXPECT_EQ(rect.HitTestHandle(14, 40), 3);

    CDrawObj stitch(100, 100, 200, 200);
    stitch.m_nKind = KindStitchPoints;
    EXPECT_EQ(stitch.HitTestHandle(104, 104), 1) << "squares of 10 for stitch points";
    EXPECT_EQ(stitch.HitTestHandle(196, 204), 2);

    CDrawObj coxo;
    coxo.m_nKind = KindCoxometry;
    coxo.m_nPoints = 6;
    coxo.m_ptCoxo[4] = CPoint(80, 120);
    coxo.m_ptCoxo[5] = CPoint(320, 120);
    coxo.m_pt1 = CDoublePoint(60, 130);
    coxo.m_pt2 = CDoublePoint(340, 130);
    // Handles 5 and 6 answer at m_pt1 and m_pt2, not at m_ptCoxo[4] and m_ptCoxo[5], which lie 20
    // pixels aside.
    EXPECT_EQ(coxo.HitTestHandle(60, 130), 5);
    EXPECT_EQ(coxo.HitTestHandle(340, 130), 6);

    CDrawObj contour;
    contour.m_nKind = KindContour;
    contour.AddPoint(CPoint(10, 10), nullptr);
    EXPECT_EQ(contour.HitTestHandle(10, 10), 0);
}

TEST(Bounds, ViewBoundsAndSortKeys) {
    CDrawObj stitch(100, 100, 200, 150);
    stitch.m_nKind = KindStitchPoints;
    // The margin of 7 is added after scaling, so it doesn't grow with the zoom: at 0.5 the ends
    // (50, 50) and (100, 75) give (43, 43, 107, 82).
    for (float zoom : {0.5f, 1.0f, 4.0f}) {
        stitch.m_fZoom = zoom;
        CRect v;
        stitch.GetViewBounds(v);
        const int x1 = static_cast<int>(100 * zoom), y1 = x1, x2 = static_cast<int>(200 * zoom),
                  y2 = static_cast<int>(150 * zoom);
        EXPECT_EQ(v, CRect(x1 - 7, y1 - 7, x2 + 7, y2 + 7)) << "zoom " << zoom;
    }
    EXPECT_EQ(stitch.GetSortKey(), 0);
    CRect image;
    // The image box surrounds the first point alone, 5 to each side, and the zoom of 4 left by the
    // loop doesn't alter it.
    stitch.GetImageBounds(image);
    EXPECT_EQ(image, CRect(95, 95, 105, 105));

    // Margins only on the sides a later point pushes out.
    CDrawObj freehand;
    freehand.m_nKind = KindFreehand;
    for (CPoint p : {CPoint(10, 10), CPoint(30, 10), CPoint(20, 10)})
        freehand.AddPoint(p, nullptr);
    freehand.m_ptOffset = CPoint(1, 2);
    CRect v;
    freehand.GetViewBounds(v);
    // The first point sets the box without a margin. (30, 10) pushes the right side out and adds
    // 10 there: 30 + 1 + 10 = 41. Nothing has left y 10 yet, so top and bottom are both 12. Later
    // (5, 30) gives 5 + 1 - 10 = -4 and 30 + 2 + 10 = 42.
    EXPECT_EQ(v, CRect(11, 12, 41, 12));
    freehand.AddPoint(CPoint(5, 30), nullptr);
    freehand.GetViewBounds(v);
    EXPECT_EQ(v, CRect(-4, 12, 41, 42));
    // The key is the area of the plain image extent, x 5 to 30 by y 10 to 30, without margins or
    // offset.
    EXPECT_EQ(freehand.GetSortKey(), 25 * 20);

    CDrawObj text(10, 10);
    // The text box is measured in view pixels, so its size is divided by the zoom: 80 / 2 = 40
    // wide and 30 / 2 = 15 high from (10, 10).
    text.m_rcText = CRect(0, 0, 80, 30);
    text.m_fZoom = 2;
    CRect textBounds;
    EXPECT_EQ(text.GetSortKey(&textBounds), 0) << "texts sort before every object of nonzero area";
    EXPECT_EQ(textBounds, CRect(10, 10, 50, 25));

    CDrawObj huge;
    huge.m_nKind = KindRectangle;
    huge.m_rect = CDoubleRect(0, 0, 100000, 60000);
    // This area is beyond a 32-bit int, so the product has to be formed in a wider type.
    EXPECT_EQ(huge.GetSortKey(), int64_t{6000000000});

    // Construction points derived by a drawing count only once laid out.
    CDrawObj coxo;
    coxo.m_nKind = KindCoxometry;
    coxo.m_nPoints = 6;
    for (int i = 0; i < 6; ++i)
        coxo.m_ptCoxo[i] = CPoint(100 + 10 * i, 200 + 5 * i);
    CRect c;
    // Slot 6 still holds (0, 0) and is left out; counting it would pull the box to the origin.
    // Once filled it widens the box, though m_nPoints stays 6.
    coxo.GetSortKey(&c);
    EXPECT_EQ(c, CRect(100, 200, 150, 225));
    coxo.m_ptCoxo[6] = CPoint(60, 190);
    coxo.GetSortKey(&c);
    EXPECT_EQ(c, CRect(60, 190, 150, 225));
}

TEST(Handles, DrawnInTheSelectionColour) {
    gditest::Canvas canvas(60, 60);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawObj line(10, 10, 40, 40);
    // This draws the squares without the line itself, so the middle at (25, 25) stays black. An
    // outline runs from 5 before its point to 3 after it, 5 to 13 here, the same pixels that the
    // handle test accepts for a rectangle.
    line.DrawHandles(&dc);
    dc.Detach();
    canvas.Save("line_handles");
    const COLORREF select = CDrawObj::kSelectColor;
    EXPECT_EQ(canvas.At(5, 5), select);
    EXPECT_EQ(canvas.At(13, 13), select);
    EXPECT_EQ(canvas.At(10, 10), gditest::kBlack) << "hollow";
    EXPECT_EQ(canvas.At(35, 40), select);
    EXPECT_EQ(canvas.At(25, 25), gditest::kBlack);
}

} // namespace
