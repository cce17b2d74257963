// Which image points select an object, at several zooms. Tolerances are view pixels: a stroke's slack is
// 1 view pixel, so at the middle of a segment of length L the band reaches about sqrt(L * slack / 2) image
// pixels; a defining point is hit within 8 view pixels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "measure/CDrawObj.h"

namespace {

// No kind is set here: the four-coordinate constructor is relied on to choose one, and Stitch
// below overwrites it.
std::unique_ptr<CDrawObj> Line(int x1, int y1, int x2, int y2) {
    return std::make_unique<CDrawObj>(x1, y1, x2, y2);
}
// The corners are passed on in the order given, so a case can hand in an inverted box such as
// (200, 150) to (100, 100).
std::unique_ptr<CDrawObj> Boxed(int kind, double l, double t, double r, double b) {
    auto o = std::make_unique<CDrawObj>();
    o->m_nKind = static_cast<DrawObjKind>(kind);
    o->m_rect = CDoubleRect(l, t, r, b);
    return o;
}
// The kind is set before the points go in, so AddPoint already sees the final one.
std::unique_ptr<CDrawObj> Listed(int kind, std::initializer_list<CPoint> points) {
    auto o = std::make_unique<CDrawObj>();
    o->m_nKind = static_cast<DrawObjKind>(kind);
    for (CPoint p : points)
        o->AddPoint(p, nullptr);
    return o;
}
// Only the size of m_rcText matters to the cases, so it is put at (400, 400), far from the anchor.
// The size is in view pixels: 40 x 20 at zoom 2 covers 20 x 10 image pixels from (10, 10), so (29,
// 19) is inside and x = 30 is just outside.
std::unique_ptr<CDrawObj> Text(int x, int y, int viewWidth, int viewHeight) {
    auto o = std::make_unique<CDrawObj>(x, y);
    o->m_rcText = CRect(400, 400, 400 + viewWidth, 400 + viewHeight);
    return o;
}
// Built as a line for its two end points, then given another kind, so that the points themselves
// are what gets hit.
std::unique_ptr<CDrawObj> Stitch(int x1, int y1, int x2, int y2) {
    auto o = Line(x1, y1, x2, y2);
    o->m_nKind = KindStitchPoints;
    return o;
}
// The second point is the vertex: one arm runs up from (100, 100), the other runs right.
std::unique_ptr<CDrawObj> Angle() {
    return std::make_unique<CDrawObj>(100, 0, 100, 100, 200, 100);
}
// The array is written directly, so m_nPoints must be set by hand to match. Entries 1 to 4 are a
// square around entry 0. The last two have their middle at (110, 500); a line to it from (100,
// 100) passes x = 102.5 at y = 200, which is where the ankle case probes.
std::unique_ptr<CDrawObj> Gonometry() {
    auto o = std::make_unique<CDrawObj>();
    o->m_nKind = KindGonometry;
    const CPoint g[] = {{100, 100}, {90, 90},  {90, 110},  {110, 110}, {110, 90}, {95, 300},
                        {135, 300}, {80, 320}, {150, 320}, {90, 500},  {130, 500}};
    for (int i = 0; i < 11; ++i)
        o->m_ptGono[i] = g[i];
    o->m_nPoints = 11;
    return o;
}
// Only the centre is placed. The case at (50, 50) expects a stroke from there to (0, 0), where the
// unplaced points still lie.
std::unique_ptr<CDrawObj> UnfinishedGonometry() {
    auto o = std::make_unique<CDrawObj>();
    o->m_nKind = KindGonometry;
    o->AddGonometryPoint(CPoint(100, 100), nullptr);
    return o;
}

struct Case {
    const char* what;
    // A factory rather than an object, so each case gets a fresh one; std::function takes both the
    // plain functions and the lambdas.
    std::function<std::unique_ptr<CDrawObj>()> make;
    // View pixels per image pixel, so tolerances shrink in the image as it grows: the 8 view
    // pixels around a point are 16 image pixels at zoom 0.5 and 2 at zoom 4.
    float zoom;
    int x, y;
    bool hit;
};

TEST(HitTest, PointsOnNearAndOffEachKind) {
    auto line = [] { return Line(100, 100, 200, 100); };
    // The corner cases follow from the point tolerance: (190, 160) is about 14.1 from (200, 150),
    // under the 16 allowed at zoom 0.5, while (203, 150) is 3 away and over the 2 allowed at zoom
    // 4.
    auto rect = [] { return Boxed(KindRectangle, 100, 100, 200, 150); };
    auto ellipse = [] { return Boxed(KindEllipse, 100, 100, 200, 160); };
    // Contour and free-hand share one triangle to show their difference: (45, 45) is outside the
    // outline but hits the contour through its box, while the free-hand is hit on its strokes,
    // including the closing one through (30, 30).
    auto contour = [] { return Listed(KindContour, {{10, 10}, {50, 10}, {10, 50}}); };
    auto freehand = [] { return Listed(KindFreehand, {{10, 10}, {50, 10}, {10, 50}}); };
    // The second line climbs from y = 50 to 60, so it passes (50, 55); (50, 30) is about 25 from
    // it and 30 from the first line.
    auto cobb = [] { return std::make_unique<CDrawObj>(0, 0, 100, 0, 0, 50, 100, 60); };
    const Case cases[] = {
        // A 100-pixel line: 7 pixels off its middle is inside the band at zoom 1, 8 is not.
        {"line, 7 off the middle", line, 1, 150, 107, true},
        {"line, 8 off the middle", line, 1, 150, 108, false},
        {"line at zoom 2, 5 off", line, 2, 150, 105, true},
        {"line at zoom 2, 6 off", line, 2, 150, 106, false},
        {"line at zoom 0.5, 10 off", line, 0.5f, 150, 90, true},
        {"line at zoom 0.5, 11 off", line, 0.5f, 150, 89, false},
        {"line, 7 beyond its end", line, 1, 93, 100, true},
        {"line, 8 beyond its end", line, 1, 92, 100, false},
        {"line at zoom 4, 1 beyond its end", line, 4, 99, 100, true},
        {"line at zoom 4, 2 beyond its end", line, 4, 98, 100, false},
        {"line at zoom 0.5, 15 beyond its end", line, 0.5f, 85, 100, true},
        {"line, far away", line, 1, 10, 300, false},
        {"zero-length line, far away", [] { return Line(50, 50, 50, 50); }, 1, 300, 300, true},
        {"zero-length Cobb line, far away",
         [] { return std::make_unique<CDrawObj>(0, 0, 0, 0, 0, 50, 100, 60); }, 1, 300, 300, true},
        {"zero-length line, on its point", [] { return Line(50, 50, 50, 50); }, 1, 52, 50, true},
        {"rectangle side", rect, 1, 150, 100, true},
        {"rectangle, 1 inside its side", rect, 1, 150, 101, true},
        {"rectangle inside", rect, 1, 150, 125, false},
        {"rectangle corner", rect, 0.5f, 190, 160, true},
        {"rectangle at zoom 4, near corner", rect, 4, 201, 151, true},
        {"rectangle at zoom 4, 3 off corner", rect, 4, 203, 150, false},
        {"inverted rectangle side", [] { return Boxed(KindRectangle, 200, 150, 100, 100); }, 1, 150, 150,
         true},
        {"selection rectangle side", [] { return Boxed(KindSelectRect, 0, 0, 40, 40); }, 1, 0, 20, true},
        {"ellipse outline", ellipse, 1, 199, 130, true},
        {"ellipse top", ellipse, 1, 150, 101, true},
        {"ellipse corner of its box", ellipse, 1, 101, 101, true},
        {"ellipse centre", ellipse, 1, 150, 130, false},
        {"ellipse centre at zoom 0.5, inside the wider band", ellipse, 0.5f, 150, 130, true},
        {"ellipse centre at zoom 4", ellipse, 4, 150, 130, false},
        {"ellipse outside its box", ellipse, 1, 220, 130, false},
        {"inverted ellipse outline", [] { return Boxed(KindEllipse, 200, 160, 100, 100); }, 1, 100, 130,
         true},
        {"angle first arm", Angle, 1, 100, 50, true},
        {"angle second arm", Angle, 1, 150, 100, true},
        {"angle, inside the arms", Angle, 1, 150, 50, false},
        {"cobb second line", cobb, 1, 50, 55, true},
        {"cobb between its lines", cobb, 1, 50, 30, false},
        {"text before its first drawing", [] { return Text(10, 10, 0, 0); }, 1, 10, 10, false},
        {"text at zoom 2, inside", [] { return Text(10, 10, 40, 20); }, 2, 29, 19, true},
        {"text at zoom 2, right of it", [] { return Text(10, 10, 40, 20); }, 2, 30, 10, false},
        {"free-hand closing stroke", freehand, 1, 30, 30, true},
        {"free-hand inside", freehand, 1, 20, 20, false},
        {"contour inside its box but outside its outline", contour, 1, 45, 45, true},
        {"contour box right edge", contour, 1, 50, 20, false},
        {"contour outside", contour, 1, 60, 20, false},
        {"stitch point +4 at zoom 1", [] { return Stitch(100, 100, 300, 300); }, 1, 104, 100, true},
        {"stitch point +5 at zoom 1", [] { return Stitch(100, 100, 300, 300); }, 1, 105, 100, false},
        {"stitch point +9 at zoom 0.5", [] { return Stitch(100, 100, 300, 300); }, 0.5f, 109, 100, true},
        {"stitch point +10 at zoom 0.5", [] { return Stitch(100, 100, 300, 300); }, 0.5f, 110, 100, false},
        {"stitch point -2 at zoom 4", [] { return Stitch(100, 100, 300, 300); }, 4, 98, 100, true},
        {"stitch point +1 at zoom 4", [] { return Stitch(100, 100, 300, 300); }, 4, 101, 100, false},
        {"stitch point -3 at zoom 4", [] { return Stitch(100, 100, 300, 300); }, 4, 100, 97, false},
        {"second stitch point", [] { return Stitch(100, 100, 300, 300); }, 1, 297, 302, true},
        {"gonometry femoral square side", Gonometry, 1, 100, 90, true},
        {"gonometry femoral centre to ankle", Gonometry, 1, 102, 200, true},
        {"gonometry, off its strokes", Gonometry, 1, 200, 200, false},
        {"unfinished gonometry, centre", UnfinishedGonometry, 1, 103, 100, true},
        {"unfinished gonometry, on its stroke to the origin", UnfinishedGonometry, 1, 50, 50, true},
        {"no gonometry point placed",
         [] {
             auto o = Gonometry();
             // The coordinates stay filled in, so the miss at (100, 100) shows that the count
             // decides, not the array.
             o->m_nPoints = 0;
             return o;
         },
         1, 100, 100, false},
    };
    for (const Case& c : cases) {
        auto o = c.make();
        // The factories take no zoom, so it must be set before the hit test.
        o->m_fZoom = c.zoom;
        EXPECT_EQ(o->HitTest(c.x, c.y) != FALSE, c.hit) << c.what;
    }
}

TEST(HitTest, CoxometryStrokesAndPlacedPoints) {
    CDrawObj o;
    o.m_nKind = KindCoxometry;
    const CPoint c[] = {{100, 200}, {300, 200}, {60, 150},  {340, 150}, {80, 120},
                        {320, 120}, {0, 200},   {400, 200}, {20, 100},  {380, 100}};
    for (int i = 0; i < 10; ++i)
        o.m_ptCoxo[i] = c[i];
    // Entries 6 to 9 lie past this count, yet the strokes need them: (40, 125) is midway between
    // entry 2 at (60, 150) and entry 8 at (20, 100).
    o.m_nPoints = 6;
    EXPECT_TRUE(o.HitTest(200, 200)) << "extended base line";
    EXPECT_TRUE(o.HitTest(40, 125)) << "right roof line";
    EXPECT_TRUE(o.HitTest(86, 120)) << "upper extremity point";
    // Midway between the last two entries, so this miss also shows that no stroke joins them.
    EXPECT_FALSE(o.HitTest(200, 100));
    o.m_nPoints = 0;
    EXPECT_FALSE(o.HitTest(200, 200));
}

// The point lies exactly on the line, so a miss can only come from the zoom, by which view
// tolerances would have to be divided.
TEST(HitTest, ZoomZeroHitsNothing) {
    CDrawObj line(0, 0, 100, 0);
    line.m_fZoom = 0;
    EXPECT_FALSE(line.HitTest(50, 0));
}

} // namespace
