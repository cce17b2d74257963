// Lines and filled shapes, in Win32 terms: exclusive right and bottom edges, pen styles, brushes, binary
// raster operations and XOR drawing. Small canvases are compared with pictures written as text
// ('.' background, '#' pen, 'o' brush, '-' background colour of a pen's gaps).
#include <gtest/gtest.h>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kGreen;
using gditest::kRed;
using gditest::kSentinel;
using gditest::kWhite;
using gditest::Lines;

// Tests that compare pictures as text must draw in these four colours: white for pens, red for
// brushes, blue for the background colour and black for the canvas. A test that paints other
// colours has no character for them and reads single pixels or snapshots instead.
const std::map<COLORREF, char> kLegend{{kBlack, '.'}, {kWhite, '#'}, {kRed, 'o'}, {kBlue, '-'}};

// Selects a pen and a brush for one test and deletes them after.
struct PenBrush {
    // The struct owns pen and brush but not the DC. An instance has to be declared after its
    // Canvas, so that it is destroyed first and the DC still exists when the old objects are
    // selected back.
    HDC dc;
    HPEN pen;
    HBRUSH brush;
    // What the DC held before. Both must be selected back before the new objects are deleted,
    // because a pen or brush still selected into a DC must not be deleted.
    HGDIOBJ oldPen, oldBrush;
    PenBrush(HDC hdc, HPEN p, HBRUSH b) : dc(hdc), pen(p), brush(b) {
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    // Deselects first and deletes second. The brush and pen handed to the constructor are dead
    // after this, so a caller must not go on using its own copy of the handle. Passing a stock
    // object such as NULL_PEN is allowed, since DeleteObject does no harm to stock objects.
    ~PenBrush() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

// FillRect and Rectangle share the exclusive edges, but Rectangle spends its outermost pixels on
// the pen. The fill of {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2. Rectangle 1, 1, 6, 5 puts the
// pen on columns 1 and 5 and rows 1 and 4, which leaves x 2 to 4 and y 2 to 3 for the brush.
TEST(GdiShapes, RectanglesExcludeTheirRightAndBottomEdges) {
    Canvas canvas(7, 6);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT r{1, 1, 4, 3};
    EXPECT_NE(FillRect(canvas.dc(), &r, red), 0);
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({".......", ".ooo...", ".ooo...", ".......", ".......", "......."}));

    canvas.Fill(kBlack);
    {
        // Takes over red, which is deleted at the end of this block. That is why the last part of
        // the test creates a brush of its own.
        PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite), red);
        EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 6, 5));
    }
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}));

    // Corners given in any order mean the same rectangle.
    canvas.Fill(kBlack);
    PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite), CreateSolidBrush(kRed));
    EXPECT_TRUE(Rectangle(canvas.dc(), 6, 5, 1, 1));
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({".......", ".#####.", ".#ooo#.", ".#ooo#.", ".#####.", "......."}));
}

// A clip keeps exactly a line's pixels inside it, whichever way the line runs (up, down, level, steep) and
// whichever of its ends lie outside: lines from a centre to every side, with and without a clip.
TEST(GdiShapes, LinesInEveryDirectionPaintTheirPixelsWithinTheClip) {
    // End points around the start (10, 7): the corners and side middles of the canvas area, then
    // two more at 45 degrees. The start lies inside the clip and the ends outside it, so each line
    // has to be cut on its way out. Ends at x 20 or y 14 are the last column and row of the 21 x
    // 15 canvas.
    const POINT ends[] = {{0, 0},   {10, 0}, {20, 0}, {20, 7}, {20, 14},
                          {10, 14}, {0, 14}, {0, 7},  {3, 14}, {17, 0}};
    for (const POINT& end : ends) {
        SCOPED_TRACE(std::to_string(end.x) + "," + std::to_string(end.y));
        // The unclipped canvas serves as the reference. The clipped one must match it pixel for
        // pixel inside the clip and stay black elsewhere, so the test does not depend on which
        // pixels a sloping line chooses, only on the clip not changing that choice.
        Canvas whole(21, 15), clipped(21, 15);
        for (Canvas* canvas : {&whole, &clipped}) {
            PenBrush tools(canvas->dc(), CreatePen(PS_SOLID, 0, kWhite), CreateSolidBrush(kRed));
            if (canvas == &clipped) {
                // SelectClipRgn copies the region, so the handle can be deleted straight away
                // while the clip stays in force.
                HRGN clip = CreateRectRgn(4, 3, 15, 11);
                SelectClipRgn(canvas->dc(), clip);
                DeleteObject(clip);
            }
            MoveToEx(canvas->dc(), 10, 7, nullptr);
            EXPECT_TRUE(LineTo(canvas->dc(), end.x, end.y));
        }
        int drawn = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 21; ++x) {
                // The same half-open box as the clip region: 4 and 3 are in, 15 and 11 are out.
                const bool inside = x >= 4 && x < 15 && y >= 3 && y < 11;
                drawn += whole.At(x, y) == kWhite;
                EXPECT_EQ(clipped.At(x, y), inside ? whole.At(x, y) : kBlack) << x << "," << y;
            }
        // A line paints as many pixels as its longer axis has steps, its end pixel being left out.
        // The shortest here, such as (10, 7) to (10, 0), takes 7 steps. Without this check two
        // blank canvases would agree and pass.
        EXPECT_GE(drawn, 7); // the line itself, not an empty canvas
    }
}

TEST(GdiShapes, NullPenRectangleIsOnePixelSmaller) {
    Canvas canvas(6, 5);
    // With a solid pen this rectangle would take x 1 to 4 and y 1 to 3. The null pen paints no
    // border, and the brush also gives up the last column and row, leaving x 1 to 3 and y 1 to 2.
    PenBrush tools(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
    EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 5, 4));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"......", ".ooo..", ".ooo..", "......", "......"}));
}

TEST(GdiShapes, LinesLeaveOutTheirLastPixel) {
    Canvas canvas(6, 5);
    PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 0, kWhite), CreateSolidBrush(kRed));
    // Starts at values no call here produces, so the later check for (4, 3) can pass only if
    // MoveToEx wrote the old position.
    POINT previous{-1, -1};
    EXPECT_TRUE(MoveToEx(canvas.dc(), 0, 0, &previous));
    EXPECT_TRUE(LineTo(canvas.dc(), 4, 0));
    EXPECT_TRUE(LineTo(canvas.dc(), 4, 3)); // starts where the last one stopped short
    EXPECT_TRUE(MoveToEx(canvas.dc(), 0, 4, &previous));
    // The current position is the end point given to LineTo, not the last pixel painted: (4, 3)
    // itself stays black, as the picture's fourth row shows.
    EXPECT_EQ(previous.x, 4);
    EXPECT_EQ(previous.y, 3);
    EXPECT_TRUE(LineTo(canvas.dc(), 3, 1)); // a diagonal
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"#####.", "....#.", "..#.#.", ".#....", "#....."}));
    // A line to its own start draws nothing.
    canvas.Fill(kBlack);
    EXPECT_TRUE(MoveToEx(canvas.dc(), 2, 2, nullptr));
    EXPECT_TRUE(LineTo(canvas.dc(), 2, 2));
    EXPECT_EQ(canvas.Count(kWhite), 0);
}

TEST(GdiShapes, CosmeticPenStylesAndTheBackgroundMode) {
    // The canvas is 24 pixels wide so that each row shows whole periods. Dots repeat every 6
    // pixels, 3 on and 3 off; dashes are 18 on and 6 off; dash-dot is 9, 6, 3, 6; dash-dot-dot is
    // 9 followed by gaps and dots of 3. The last three each add up to 24.
    const struct {
        int style;
        int mode;
        const char* row;
    } cases[] = {
        {PS_SOLID, OPAQUE, "########################"},
        {PS_DOT, OPAQUE, "###---###---###---###---"},
        {PS_DOT, TRANSPARENT, "###...###...###...###..."},
        {PS_DASH, OPAQUE, "##################------"},
        {PS_DASHDOT, TRANSPARENT, "#########......###......"},
        {PS_DASHDOTDOT, TRANSPARENT, "#########...###...###..."},
        {PS_INSIDEFRAME, OPAQUE, "########################"},
        {PS_NULL, OPAQUE, "........................"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Canvas canvas(24, 1);
        PenBrush tools(canvas.dc(), CreatePen(c.style, 1, kWhite), CreateSolidBrush(kRed));
        // The colour matters only when the mode is OPAQUE, where the gaps are painted with it and
        // read '-'. Under TRANSPARENT the gaps keep the black canvas and read '.'. Both are set
        // for every case because each has a new canvas.
        SetBkColor(canvas.dc(), kBlue);
        SetBkMode(canvas.dc(), c.mode);
        MoveToEx(canvas.dc(), 0, 0, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc(), 24, 0));
        EXPECT_EQ(canvas.Picture(kLegend), std::string(c.row) + "\n");
    }
}

TEST(GdiShapes, DashesRunOnAcrossPolylineSegments) {
    Canvas canvas(8, 2);
    PenBrush tools(canvas.dc(), CreatePen(PS_DOT, 1, kWhite), CreateSolidBrush(kRed));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // Counted along the path, pixels 3, 4 and 5 are (3, 0), (4, 0) and (4, 1), which make up the
    // gap. The next dash is then (3, 1), (2, 1), (1, 1), and the end (0, 1) is left out. If the
    // pattern started again at each corner, (4, 0) would be white.
    const POINT points[] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    EXPECT_TRUE(Polyline(canvas.dc(), points, 4));
    // 3 on, 3 off along the whole path: 0..2 on, 3, (4,0) off, ...
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"###.....", ".###...."}));
}

TEST(GdiShapes, WidePensAreCentredAndInsideFrameKeepsThemInside) {
    Canvas canvas(9, 9);
    {
        // The outline's centre runs along columns and rows 2 and 6, and a 3-pixel pen reaches one
        // pixel to either side, covering 1 to 3 and 5 to 7. Only (4, 4) is left for the brush, and
        // the border goes one pixel beyond the rectangle.
        PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 3, kWhite), CreateSolidBrush(kRed));
        EXPECT_TRUE(Rectangle(canvas.dc(), 2, 2, 7, 7));
    }
    EXPECT_EQ(canvas.Picture(kLegend), Lines({".........", ".#######.", ".#######.", ".#######.", ".###o###.",
                                              ".#######.", ".#######.", ".#######.", "........."}));
    canvas.Fill(kBlack);
    // PS_INSIDEFRAME moves the whole width inwards: the rectangle covers 1 to 7, the border takes
    // 1, 2, 6 and 7, and the brush gets 3 to 5.
    PenBrush tools(canvas.dc(), CreatePen(PS_INSIDEFRAME, 2, kWhite), CreateSolidBrush(kRed));
    EXPECT_TRUE(Rectangle(canvas.dc(), 1, 1, 8, 8));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({".........", ".#######.", ".#######.", ".##ooo##.", ".##ooo##.",
                                              ".##ooo##.", ".#######.", ".#######.", "........."}));
    // A wide line has round ends: its pixels stay within half the width of the segment.
    canvas.Fill(kBlack);
    HPEN wide = CreatePen(PS_SOLID, 3, kWhite);
    // The pen is swapped by hand while tools is still alive, so old is the pen that tools owns. It
    // is put back before wide is deleted, and tools then cleans up as usual.
    HGDIOBJ old = SelectObject(canvas.dc(), wide);
    MoveToEx(canvas.dc(), 2, 4, nullptr);
    EXPECT_TRUE(LineTo(canvas.dc(), 6, 4));
    SelectObject(canvas.dc(), old);
    DeleteObject(wide);
    for (int x = 2; x <= 6; ++x)
        for (int y = 3; y <= 5; ++y)
            EXPECT_EQ(canvas.At(x, y), kWhite) << x << "," << y;
    // Row 2 is two pixels from the line's centre row 4, more than half the width of 1.5, so it
    // stays black. The same holds for row 6 below.
    EXPECT_EQ(canvas.At(4, 2), kBlack);
    EXPECT_EQ(canvas.At(4, 6), kBlack);
}

TEST(GdiShapes, EllipseStaysInsideItsBox) {
    Canvas canvas(12, 10);
    PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite), CreateSolidBrush(kRed));
    // The edges are exclusive, so the ellipse may use x 1 to 10 and y 1 to 8. The mirror of column
    // x is therefore 11 - x and that of row y is 9 - y, as the symmetry loop uses them.
    EXPECT_TRUE(Ellipse(canvas.dc(), 1, 1, 11, 9));
    canvas.Save("ellipse");
    // The box's edge pixels are reached at the middles, its corners are not, nothing is outside.
    EXPECT_EQ(canvas.At(6, 1), kWhite);
    EXPECT_EQ(canvas.At(6, 8), kWhite);
    EXPECT_EQ(canvas.At(1, 4), kWhite);
    EXPECT_EQ(canvas.At(10, 4), kWhite);
    EXPECT_EQ(canvas.At(1, 1), kBlack);
    EXPECT_EQ(canvas.At(10, 8), kBlack);
    EXPECT_EQ(canvas.At(5, 4), kRed);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            if (x == 0 || x == 11 || y == 0 || y == 9) {
                EXPECT_EQ(canvas.At(x, y), kBlack) << x << "," << y;
            }
        }
    // Symmetric left to right and top to bottom.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x) {
            EXPECT_EQ(canvas.At(x, y), canvas.At(11 - x, y)) << x << "," << y;
            EXPECT_EQ(canvas.At(x, y), canvas.At(x, 9 - y)) << x << "," << y;
        }
}

// An arc runs counter-clockwise on the screen from the start radial to the end radial, over the pixels the
// ellipse's outline would take; the brush and the current position are left alone.
HBRUSH Hollow() {
    // BS_HOLLOW makes a brush that paints nothing, so its colour and hatch do not matter. Every
    // caller passes the result to PenBrush, which deletes it.
    const LOGBRUSH hollow{BS_HOLLOW, 0, 0};
    return CreateBrushIndirect(&hollow);
}

TEST(GdiShapes, ArcRunsCounterClockwiseBetweenItsRadials) {
    Canvas canvas(12, 12);
    PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 1, kWhite), CreateSolidBrush(kRed));
    // Sets a position that no arc here touches, so the MoveToEx further down can show that Arc
    // neither used nor moved it.
    MoveToEx(canvas.dc(), 3, 4, nullptr);
    // From the right (3 o'clock) to the top (12 o'clock): the upper right quarter.
    EXPECT_TRUE(Arc(canvas.dc(), 1, 1, 11, 11, 11, 6, 6, 0));
    canvas.Save("arc_quarter");
    EXPECT_EQ(canvas.At(6, 1), kWhite) << "top";
    EXPECT_EQ(canvas.At(10, 5), kWhite) << "right";
    EXPECT_EQ(canvas.At(8, 2), kWhite) << "between";
    EXPECT_EQ(canvas.At(1, 6), kBlack) << "left is outside the sweep";
    EXPECT_EQ(canvas.At(6, 10), kBlack) << "bottom is outside the sweep";
    EXPECT_EQ(canvas.Count(kRed), 0) << "no fill";
    POINT at{};
    MoveToEx(canvas.dc(), 0, 0, &at);
    EXPECT_EQ(at.x, 3);
    EXPECT_EQ(at.y, 4);

    // The same radials swapped sweep the other three quarters.
    Canvas rest(12, 12);
    PenBrush restTools(rest.dc(), CreatePen(PS_SOLID, 1, kWhite), Hollow());
    // Starting at the top and going counter-clockwise, the sweep passes the left and the bottom
    // before it ends at the right, so just the upper right quarter stays empty.
    EXPECT_TRUE(Arc(rest.dc(), 1, 1, 11, 11, 6, 0, 11, 6));
    EXPECT_EQ(rest.At(8, 2), kBlack);
    EXPECT_EQ(rest.At(1, 6), kWhite);
    EXPECT_EQ(rest.At(6, 10), kWhite);

    // One radial for both ends: the whole outline, as Ellipse draws it with a null brush.
    Canvas whole(12, 12), ellipse(12, 12);
    PenBrush wholeTools(whole.dc(), CreatePen(PS_SOLID, 1, kWhite), Hollow());
    PenBrush ellipseTools(ellipse.dc(), CreatePen(PS_SOLID, 1, kWhite), Hollow());
    EXPECT_TRUE(Arc(whole.dc(), 1, 1, 11, 11, 11, 6, 11, 6));
    EXPECT_TRUE(Ellipse(ellipse.dc(), 1, 1, 11, 11));
    EXPECT_EQ(whole.Picture(kLegend), ellipse.Picture(kLegend));
    EXPECT_FALSE(Arc(nullptr, 1, 1, 11, 11, 11, 6, 6, 0));
}

// The null brush draws outlines only: a shape over a busy picture leaves its inside as it was.
TEST(GdiShapes, NullBrushLeavesTheInsideAlone) {
    // Static, because the lambda that draws it has to convert to a plain function pointer and so
    // cannot capture a local variable.
    static const POINT diamond[] = {{10, 1}, {19, 8}, {10, 15}, {1, 8}};
    const struct {
        const char* what;
        void (*draw)(HDC);
        POINT inside;
        POINT outline;
    } cases[] = {
        {"rectangle", [](HDC dc) { Rectangle(dc, 2, 2, 18, 14); }, {9, 8}, {2, 8}},
        {"ellipse", [](HDC dc) { Ellipse(dc, 2, 2, 18, 14); }, {9, 8}, {9, 2}},
        {"polygon", [](HDC dc) { Polygon(dc, diamond, 4); }, {10, 8}, {10, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(20, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                canvas.Set(x, y, RGB(x * 12, y * 15, 77));
        // The background gives each pixel a colour of its own: x * 12 reaches at most 228 and y *
        // 15 at most 225, so neither wraps. Any pixel painted or moved inside the shape would
        // show.
        HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
        HGDIOBJ oldPen = SelectObject(canvas.dc(), pen);
        HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
        c.draw(canvas.dc());
        EXPECT_EQ(canvas.At(c.outline.x, c.outline.y), kWhite);
        // Checks a 5 x 5 block around the inner point instead of one pixel. The points in the
        // table are chosen so that this block stays clear of the outline.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = c.inside.x + dx, y = c.inside.y + dy;
                EXPECT_EQ(canvas.At(x, y), RGB(x * 12, y * 15, 77)) << x << "," << y;
            }
        SelectObject(canvas.dc(), oldBrush);
        SelectObject(canvas.dc(), oldPen);
        DeleteObject(pen);
    }
}

TEST(GdiShapes, HatchedBrushesAndTheBackgroundMode) {
    Canvas canvas(8, 8);
    PenBrush tools(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)),
                   CreateHatchBrush(HS_CROSS, kRed));
    SetBkColor(canvas.dc(), kBlue);
    const RECT all{0, 0, 8, 8};
    EXPECT_NE(FillRect(canvas.dc(), &all, tools.brush), 0);
    // A row and a column of 8 share the pixel where they cross, so 8 + 8 - 1 = 15 are red and the
    // other 49 are gaps.
    EXPECT_EQ(canvas.Count(kRed), 15);       // one row and one column of the 8 x 8 pattern
    EXPECT_EQ(canvas.Count(kBlue), 64 - 15); // OPAQUE: the background colour behind
    canvas.Fill(kBlack);
    SetBkMode(canvas.dc(), TRANSPARENT);
    EXPECT_NE(FillRect(canvas.dc(), &all, tools.brush), 0);
    EXPECT_EQ(canvas.Count(kRed), 15);
    EXPECT_EQ(canvas.Count(kBlack), 64 - 15);
    // The pattern repeats every 8 pixels.
    Canvas wide(24, 8);
    // The same brush is now selected into a second DC. It is swapped out of this one at the end of
    // the test, and tools remains the only owner that deletes it.
    SelectObject(wide.dc(), tools.brush);
    const RECT across{0, 0, 24, 8};
    FillRect(wide.dc(), &across, tools.brush);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(wide.At(x, y), wide.At(x + 8, y));
    SelectObject(wide.dc(), GetStockObject(WHITE_BRUSH));
}

// A pattern brush tiles its own copy of the bitmap from the brush origin, for fills and for PatBlt alike;
// a monochrome bitmap takes the text colour for 0 and the background colour for 1.
TEST(GdiShapes, PatternBrushesTileFromTheBrushOrigin) {
    HBRUSH colour = nullptr;
    {
        Canvas tile(3, 2);
        tile.Set(0, 0, kRed);
        tile.Set(1, 1, kWhite);
        colour = CreatePatternBrush(tile.bitmap());
    } // the bitmap is gone: the brush holds a copy
    ASSERT_NE(colour, nullptr);
    LOGBRUSH lb{};
    ASSERT_EQ(GetObjectA(colour, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_PATTERN));
    const BYTE monoBits[] = {0x80, 0, 0x40, 0}; // rows of 2 bytes: 1 at x 0, then 1 at x 1
    const HBITMAP mono = CreateBitmap(2, 2, 1, 1, monoBits);
    const HBRUSH twoTone = CreatePatternBrush(mono);
    DeleteObject(mono);
    // One fill to compare. With origin (1, 1), pixel (x, y) takes tile pixel ((x - 1) mod 3, (y -
    // 1) mod 2), wrapping below zero as well: (1, 1) takes the red (0, 0), and (2, 0) takes the
    // white (1, 1). That is how the first row becomes "..#..#.".
    struct Row {
        HBRUSH brush;
        POINT origin;
        bool patBlt;
        std::string expected;
    } const rows[] = {
        {colour, {0, 0}, false, Lines({"o..o..o", ".#..#..", "o..o..o", ".#..#.."})},
        {colour, {1, 1}, true, Lines({"..#..#.", ".o..o..", "..#..#.", ".o..o.."})},
        {twoTone, {0, 0}, false, Lines({"-o-o-o-", "o-o-o-o", "-o-o-o-", "o-o-o-o"})},
    };
    for (const Row& row : rows) {
        Canvas canvas(7, 4);
        // These two colours affect only the two-colour bitmap's brush. The coloured tile must come
        // out unchanged by them, which the first two rows confirm.
        SetTextColor(canvas.dc(), kRed);
        SetBkColor(canvas.dc(), kBlue);
        // The origin is set before the brush is selected, because in Win32 a new origin applies to
        // the brush selected next.
        SetBrushOrgEx(canvas.dc(), row.origin.x, row.origin.y, nullptr);
        const RECT all{0, 0, 7, 4};
        if (row.patBlt) {
            const HGDIOBJ old = SelectObject(canvas.dc(), row.brush);
            EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 7, 4, PATCOPY));
            SelectObject(canvas.dc(), old);
        } else {
            EXPECT_NE(FillRect(canvas.dc(), &all, row.brush), 0);
        }
        EXPECT_EQ(canvas.Picture(kLegend), row.expected) << row.origin.x << "," << row.origin.y;
    }
    DeleteObject(colour);
    DeleteObject(twoTone);
    SetLastError(kSentinel);
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(GdiShapes, BinaryRasterOperations) {
    // Pen 0x0000F0F0 over destination 0x00FF00FF (as 0x00RRGGBB values), bit by bit.
    const COLORREF pen = RGB(0x00, 0xF0, 0xF0), dest = RGB(0xFF, 0x00, 0xFF);
    const struct {
        int rop;
        COLORREF result;
    } cases[] = {
        {R2_BLACK, RGB(0, 0, 0)},
        {R2_NOTMERGEPEN, RGB(0x00, 0x0F, 0x00)},
        {R2_MASKNOTPEN, RGB(0xFF, 0, 0x0F)},
        {R2_NOTCOPYPEN, RGB(0xFF, 0x0F, 0x0F)},
        {R2_MASKPENNOT, RGB(0, 0xF0, 0)},
        {R2_NOT, RGB(0x00, 0xFF, 0x00)},
        {R2_XORPEN, RGB(0xFF, 0xF0, 0x0F)},
        {R2_NOTMASKPEN, RGB(0xFF, 0xFF, 0x0F)},
        {R2_MASKPEN, RGB(0, 0, 0xF0)},
        {R2_NOTXORPEN, RGB(0x00, 0x0F, 0xF0)},
        {R2_NOP, dest},
        {R2_MERGENOTPEN, RGB(0xFF, 0x0F, 0xFF)},
        {R2_COPYPEN, pen},
        {R2_MERGEPENNOT, RGB(0x00, 0xFF, 0xF0)},
        {R2_MERGEPEN, RGB(0xFF, 0xF0, 0xFF)},
        {R2_WHITE, RGB(0xFF, 0xFF, 0xFF)},
    };
    Canvas canvas(3, 1);
    PenBrush tools(canvas.dc(), CreatePen(PS_SOLID, 1, pen), CreateSolidBrush(kRed));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rop);
        canvas.Fill(dest);
        EXPECT_NE(SetROP2(canvas.dc(), c.rop), 0);
        EXPECT_EQ(GetROP2(canvas.dc()), c.rop);
        MoveToEx(canvas.dc(), 0, 0, nullptr);
        LineTo(canvas.dc(), 2, 0);
        EXPECT_EQ(canvas.At(0, 0), c.result);
        EXPECT_EQ(canvas.At(2, 0), dest); // the last pixel is left out
    }
    // 0 and 17 lie just outside the valid range of 1 to 16. Both are refused, and the mode stays
    // at R2_WHITE, the last one the loop set.
    SetLastError(kSentinel);
    EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
    EXPECT_EQ(SetROP2(canvas.dc(), 17), 0);
    EXPECT_EQ(GetROP2(canvas.dc()), R2_WHITE);
}

TEST(GdiShapes, XorTwiceRestoresForEveryShape) {
    Canvas canvas(40, 30);
    // A busy background, so that restoring it is no accident.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            canvas.Set(x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
    // Compared as raw pixels, since the background holds far more colours than a text picture
    // could show.
    const std::vector<std::uint32_t> before = canvas.Snapshot();
    const POINT star[] = {{20, 2}, {26, 27}, {5, 10}, {35, 10}, {14, 27}};
    const struct {
        const char* what;
        int rop;
        int penStyle;
        int penWidth;
        // The points come in as an argument because these lambdas must convert to function
        // pointers and cannot capture star. The shapes that do not need them ignore the parameter.
        void (*draw)(HDC, const POINT*);
    } cases[] = {
        {"xor line", R2_XORPEN, PS_SOLID, 1,
         [](HDC dc, const POINT*) {
             MoveToEx(dc, 1, 1, nullptr);
             LineTo(dc, 38, 27);
         }},
        {"not line", R2_NOT, PS_SOLID, 1,
         [](HDC dc, const POINT*) {
             MoveToEx(dc, 38, 1, nullptr);
             LineTo(dc, 2, 28);
         }},
        {"xor dashes", R2_XORPEN, PS_DASHDOT, 1, [](HDC dc, const POINT* p) { Polyline(dc, p, 5); }},
        {"xor wide polyline", R2_XORPEN, PS_SOLID, 5, [](HDC dc, const POINT* p) { Polyline(dc, p, 5); }},
        {"xor rectangle", R2_XORPEN, PS_SOLID, 1, [](HDC dc, const POINT*) { Rectangle(dc, 3, 4, 33, 25); }},
        {"not wide rectangle", R2_NOT, PS_SOLID, 4,
         [](HDC dc, const POINT*) { Rectangle(dc, 3, 4, 33, 25); }},
        {"xor ellipse", R2_XORPEN, PS_SOLID, 3, [](HDC dc, const POINT*) { Ellipse(dc, 2, 2, 37, 28); }},
        {"xor polygon", R2_XORPEN, PS_SOLID, 1, [](HDC dc, const POINT* p) { Polygon(dc, p, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PenBrush tools(canvas.dc(), CreatePen(c.penStyle, c.penWidth, RGB(0x5A, 0xC3, 0x3C)),
                       CreateSolidBrush(RGB(0x21, 0x84, 0xF0)));
        SetROP2(canvas.dc(), c.rop);
        c.draw(canvas.dc(), star);
        // Without this check a shape that paints nothing would pass the restore test below.
        EXPECT_NE(canvas.Snapshot(), before) << "nothing drawn";
        // XOR with the same colour, or NOT, undoes itself, so the picture returns only if the
        // second drawing hits the same pixels with the same colours. For the dashed pen that means
        // the pattern has to begin at the same place both times.
        c.draw(canvas.dc(), star);
        EXPECT_EQ(canvas.Snapshot(), before);
        // PenBrush restores only the pen and the brush. The canvas is shared by all cases, so the
        // raster mode is put back by hand.
        SetROP2(canvas.dc(), R2_COPYPEN);
    }
}

TEST(GdiShapes, PolygonFillModes) {
    // A pentagram: its inner pentagon is crossed twice, so ALTERNATE leaves it empty and WINDING fills it.
    const POINT star[] = {{20, 1}, {32, 38}, {1, 14}, {39, 14}, {8, 38}};
    for (int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode);
        Canvas canvas(41, 40);
        PenBrush tools(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)), CreateSolidBrush(kRed));
        // SetPolyFillMode returns the previous mode. Each pass has a new canvas, so that is the
        // default ALTERNATE both times, even after WINDING was set in the other pass.
        EXPECT_EQ(SetPolyFillMode(canvas.dc(), mode), ALTERNATE);
        EXPECT_TRUE(Polygon(canvas.dc(), star, 5));
        canvas.Save(mode == WINDING ? "pentagram_winding" : "pentagram_alternate");
        EXPECT_EQ(canvas.At(20, 22), mode == WINDING ? kRed : kBlack); // the middle
        EXPECT_EQ(canvas.At(20, 6), kRed);                             // a point
        EXPECT_EQ(canvas.At(1, 30), kBlack);                           // outside
    }
    Canvas canvas(4, 4);
    // One point makes no polygon, so the call has to fail and replace the sentinel. Mode 3 is
    // neither ALTERNATE nor WINDING, and the result 0 reports the refusal.
    SetLastError(kSentinel);
    EXPECT_FALSE(Polygon(canvas.dc(), star, 1));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(SetPolyFillMode(canvas.dc(), 3), 0);
}

TEST(GdiShapes, ClippingLimitsEveryDrawing) {
    Canvas canvas(8, 6);
    HBRUSH red = CreateSolidBrush(kRed);
    HRGN region = CreateRectRgn(1, 1, 5, 4);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
    // Cuts the single pixel (2, 2) out of the 4 x 3 clip. What is left is no longer a rectangle,
    // hence COMPLEXREGION, and has 12 - 1 = 11 pixels, the count expected further down.
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 2, 2, 3, 3), COMPLEXREGION);
    const RECT all{0, 0, 8, 6};
    FillRect(canvas.dc(), &all, red);
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({"........", ".oooo...", ".o.oo...", ".oooo...", "........", "........"}));
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 4);
    EXPECT_FALSE(PtVisible(canvas.dc(), 2, 2));
    EXPECT_TRUE(PtVisible(canvas.dc(), 1, 1));
    // A pixel outside the clip cannot be read either, although it exists on the canvas.
    EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), CLR_INVALID);

    // The clip is a copy: changing the region later changes nothing.
    SetRectRgn(region, 0, 0, 8, 6);
    canvas.Fill(kBlack);
    FillRect(canvas.dc(), &all, red);
    EXPECT_EQ(canvas.Count(kRed), 11);

    // IntersectClipRect takes logical coordinates: the viewport origin moves it.
    EXPECT_EQ(SelectClipRgn(canvas.dc(), nullptr), SIMPLEREGION);
    POINT previous;
    EXPECT_TRUE(SetViewportOrgEx(canvas.dc(), 2, 1, &previous));
    // With the origin at (2, 1), the logical box 0, 0, 3, 2 becomes device pixels x 2 to 4 and y 1
    // to 2. GetClipBox converts back and reports the logical numbers again.
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 0, 0, 3, 2), SIMPLEREGION);
    canvas.Fill(kBlack);
    FillRect(canvas.dc(), &all, red);
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({"........", "..ooo...", "..ooo...", "........", "........", "........"}));
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    const RECT logical{0, 0, 3, 2};
    EXPECT_TRUE(EqualRect(&box, &logical));
    // GetClipRgn fills a region that already exists, so an empty one is created to receive the
    // copy. It returns 1 when the DC has a clip and 0 when it has none.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 1);
    EXPECT_TRUE(PtInRegion(copy, 2, 1)); // device pixels
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(GetClipRgn(canvas.dc(), copy), 0);
    DeleteObject(copy);
    DeleteObject(region);
    DeleteObject(red);
}

TEST(GdiShapes, CallsOnBadDcsFail) {
    HDC forged = reinterpret_cast<HDC>(UINT_PTR{0x12342});
    Canvas canvas(2, 2);
    const RECT r{0, 0, 1, 1};
    struct Case {
        const char* what;
        bool ok;
    };
    // The calls run while the array below is being initialised, so the sentinel has to be set
    // before it. The loop afterwards only reads stored results, and GetLastError shows the error
    // left by the calls as a whole, not one per call.
    SetLastError(kSentinel);
    const Case cases[] = {
        {"LineTo", LineTo(forged, 1, 1) == FALSE},
        {"Rectangle", Rectangle(forged, 0, 0, 1, 1) == FALSE},
        {"Ellipse", Ellipse(forged, 0, 0, 1, 1) == FALSE},
        {"FillRect", FillRect(forged, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) == 0},
        {"FillRect bad brush", FillRect(canvas.dc(), &r, reinterpret_cast<HBRUSH>(canvas.dc())) == 0},
        {"SetPixel", SetPixel(forged, 0, 0, kRed) == CLR_INVALID},
        {"SetBkMode", SetBkMode(forged, OPAQUE) == 0},
        {"GetDeviceCaps", GetDeviceCaps(forged, LOGPIXELSY) == 0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.ok) << c.what;
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(canvas.Count(kBlack), 4);
}

TEST(GdiShapes, WildCoordinatesStayCheapAndInside) {
    // Lines, shapes and frames reaching far outside: only what is inside is drawn.
    Canvas canvas(16, 16);
    PenBrush tools(canvas.dc(), CreatePen(PS_DASHDOT, 1, kWhite), CreateSolidBrush(kRed));
    // The line is 2^32 - 1 pixels long, more than a 32-bit integer holds, and only 16 of them are
    // on the canvas. The dash pattern still has to be worked out for that short stretch.
    MoveToEx(canvas.dc(), INT32_MIN, 8, nullptr);
    EXPECT_TRUE(LineTo(canvas.dc(), INT32_MAX, 8));
    EXPECT_GT(canvas.Count(kWhite), 0);
    const POINT far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
    EXPECT_TRUE(Polygon(canvas.dc(), far, 3));
    // Centred on (0, 0) with a radius of 2^29, the ellipse contains the whole canvas, so its brush
    // covers all 256 pixels and its outline is nowhere near. This is what lets the final check
    // expect no black at all.
    EXPECT_TRUE(Ellipse(canvas.dc(), -(1 << 29), -(1 << 29), 1 << 29, 1 << 29));
    HPEN wide = CreatePen(PS_SOLID, 1000000, kBlue);
    HGDIOBJ old = SelectObject(canvas.dc(), wide);
    EXPECT_TRUE(Rectangle(canvas.dc(), -5, -5, 100000000, 3));
    SelectObject(canvas.dc(), old);
    DeleteObject(wide);
    // The width and height of this frame do not fit in 32 bits. Its border lies far outside the
    // canvas, so the call must succeed without changing what is visible.
    const RECT frame{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_NE(FrameRect(canvas.dc(), &frame, tools.brush), 0);
    EXPECT_EQ(canvas.Count(kBlack), 0);
}

TEST(GdiShapes, FrameRectDrawsAOnePixelBorderInside) {
    Canvas canvas(6, 5);
    HBRUSH red = CreateSolidBrush(kRed);
    // Right and bottom are exclusive, so the border runs along x 1 and 4 and y 1 and 3, leaving
    // (2, 2) and (3, 2) untouched.
    const RECT r{1, 1, 5, 4};
    EXPECT_NE(FrameRect(canvas.dc(), &r, red), 0);
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"......", ".oooo.", ".o..o.", ".oooo.", "......"}));
    // Inverts the border and the inside alike: black (2, 2) turns white, and the red border, 255,
    // 0, 0, turns into 0, 255, 255.
    EXPECT_TRUE(InvertRect(canvas.dc(), &r));
    EXPECT_EQ(canvas.At(2, 2), kWhite);
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 255, 255));
    DeleteObject(red);
}

} // namespace
