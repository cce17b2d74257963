// Regions in Win32 terms: which pixels belong to rectangle, ellipse and polygon regions (the edge
// conventions pinned), combining them, and the calls' results and last errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/win32/errors.h"
#include "tests/platform/last_error.h"

namespace {

using platformtest::kSentinel;

// The region's pixels in [0, w) x [0, h) as text, '#' inside.
std::string Picture(HRGN region, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out.push_back(PtInRegion(region, x, y) ? '#' : '.');
        out.push_back('\n');
    }
    return out;
}

std::string Lines(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows)
        out += std::string(row) + "\n";
    return out;
}

TEST(GdiRegion, RectangleRegionHoldsLeftAndTopEdgesOnly) {
    HRGN region = CreateRectRgn(1, 1, 4, 3);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(GetObjectType(region), DWORD{OBJ_REGION});
    EXPECT_EQ(Picture(region, 5, 4), Lines({".....", ".###.", ".###.", "....."}));
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 3);
    // Corners in any order give the same region; an empty rectangle an empty region.
    HRGN swapped = CreateRectRgn(4, 3, 1, 1);
    EXPECT_TRUE(EqualRgn(region, swapped));
    HRGN empty = CreateRectRgn(2, 2, 2, 5);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    EXPECT_EQ(box.right, 0);
    for (HRGN r : {region, swapped, empty})
        EXPECT_TRUE(DeleteObject(r));
}

TEST(GdiRegion, PolygonEdgesFollowThePixelCentreRule) {
    // A pixel belongs to a polygon region when its centre is inside; a centre exactly on an edge belongs when
    // the edge is a left or top one. The triangle's hypotenuse x + y = 6 runs through centres (2.5, 3.5)...
    const POINT triangle[] = {{0, 0}, {6, 0}, {0, 6}};
    HRGN region = CreatePolygonRgn(triangle, 3, ALTERNATE);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Picture(region, 7, 7),
              Lines({"#####..", "####...", "###....", "##.....", "#......", ".......", "......."}));
    // ...and those centres, on a right edge, are out.
    EXPECT_FALSE(PtInRegion(region, 3, 2));
    const POINT square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    HRGN box = CreatePolygonRgn(square, 4, WINDING);
    HRGN rect = CreateRectRgn(1, 1, 4, 4);
    EXPECT_TRUE(EqualRgn(box, rect)); // a rectangle drawn as a polygon is the same rectangle
    // On the diamond's top row the centre (2.5, 0.5) lies on a left edge (in), (3.5, 0.5) on a right one
    // (out): the region is not symmetric, as the rule makes it.
    const POINT diamond[] = {{3, 0}, {6, 3}, {3, 6}, {0, 3}};
    HRGN d = CreatePolygonRgn(diamond, 4, ALTERNATE);
    EXPECT_EQ(Picture(d, 6, 6), Lines({"..#...", ".###..", "#####.", "#####.", ".###..", "..#..."}));
    for (HRGN r : {region, box, rect, d})
        DeleteObject(r);
}

TEST(GdiRegion, WindingAndAlternateDifferWhereTheOutlineCrossesItself) {
    // Two overlapping squares drawn as one outline running the same way round: the overlap is crossed
    // twice.
    const POINT outline[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
    HRGN alternate = CreatePolygonRgn(outline, 10, ALTERNATE);
    HRGN winding = CreatePolygonRgn(outline, 10, WINDING);
    EXPECT_FALSE(PtInRegion(alternate, 3, 3));
    EXPECT_TRUE(PtInRegion(winding, 3, 3));
    EXPECT_TRUE(PtInRegion(alternate, 1, 1));
    EXPECT_TRUE(PtInRegion(alternate, 5, 5));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST(GdiRegion, EllipticRegionFitsItsBox) {
    HRGN region = CreateEllipticRgn(0, 0, 8, 6);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Picture(region, 8, 6),
              Lines({"..####..", ".######.", "########", "########", ".######.", "..####.."}));
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 8);
    EXPECT_EQ(box.bottom, 6);
    DeleteObject(region);
}

TEST(GdiRegion, CombineModes) {
    const struct {
        int mode;
        int kind;
        const char* picture;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, "......\n......\n..#...\n......\n......\n"},
        {RGN_OR, COMPLEXREGION, "###...\n###...\n#####.\n..###.\n..###.\n"},
        {RGN_XOR, COMPLEXREGION, "###...\n###...\n##.##.\n..###.\n..###.\n"},
        {RGN_DIFF, COMPLEXREGION, "###...\n###...\n##....\n......\n......\n"},
        {RGN_COPY, SIMPLEREGION, "###...\n###...\n###...\n......\n......\n"},
    };
    HRGN a = CreateRectRgn(0, 0, 3, 3);
    HRGN b = CreateRectRgn(2, 2, 5, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        HRGN dest = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(dest, a, b, c.mode), c.kind);
        EXPECT_EQ(Picture(dest, 6, 5), c.picture);
        DeleteObject(dest);
    }
    // The destination may be a source.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(a, 2, 2));
    EXPECT_TRUE(PtInRegion(a, 1, 2));
    SetLastError(kSentinel);
    EXPECT_EQ(CombineRgn(a, a, b, 6), RGN_ERROR);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    DeleteObject(a);
    DeleteObject(b);
}

// A rectangle cuts a shape to the pixels both hold, whether it lies around the whole shape (as a window's
// rectangle around most lines drawn in it), exactly on its box, or across it; in either order.
TEST(GdiRegion, ARectangleAroundAShapeOrAcrossItCutsItToTheirCommonPixels) {
    const POINT star[] = {{6, 0},  {8, 5},  {13, 5}, {9, 8}, {11, 13},
                          {6, 10}, {1, 13}, {3, 8},  {0, 5}, {4, 5}};
    HRGN shape = CreatePolygonRgn(star, 10, WINDING);
    RECT box{};
    ASSERT_NE(GetRgnBox(shape, &box), RGN_ERROR);
    const RECT rects[] = {{-5, -5, 40, 40},
                          box,
                          {box.left, box.top + 1, box.right, box.bottom},
                          {box.left, box.top, box.right - 1, box.bottom},
                          {3, 2, 9, 11},
                          {20, 20, 30, 30}};
    for (const RECT& r : rects) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                     "," + std::to_string(r.bottom));
        HRGN rect = CreateRectRgnIndirect(&r);
        std::string expected;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x)
                expected.push_back(PtInRegion(shape, x, y) && PtInRegion(rect, x, y) ? '#' : '.');
            expected.push_back('\n');
        }
        for (const bool shapeFirst : {true, false}) {
            HRGN dest = CreateRectRgn(0, 0, 0, 0);
            EXPECT_NE(CombineRgn(dest, shapeFirst ? shape : rect, shapeFirst ? rect : shape, RGN_AND),
                      RGN_ERROR);
            EXPECT_EQ(Picture(dest, 16, 16), expected);
            DeleteObject(dest);
        }
        DeleteObject(rect);
    }
    DeleteObject(shape);
}

TEST(GdiRegion, OffsetAndRectangleTests) {
    HRGN region = CreateEllipticRgn(0, 0, 10, 10);
    EXPECT_EQ(OffsetRgn(region, 100, -50), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(region, 105, -45));
    EXPECT_FALSE(PtInRegion(region, 5, 5));
    const RECT touching{108, -50, 120, -40};
    const RECT clear{109, -50, 120, -49};
    EXPECT_TRUE(RectInRegion(region, &touching));
    EXPECT_FALSE(RectInRegion(region, &clear));
    // Moving beyond the 27-bit coordinate range fails and leaves the region alone.
    EXPECT_EQ(OffsetRgn(region, 1 << 28, 0), RGN_ERROR);
    EXPECT_TRUE(PtInRegion(region, 105, -45));
    EXPECT_TRUE(SetRectRgn(region, 0, 0, 2, 2));
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_FALSE(PtInRegion(region, 105, -45));
    DeleteObject(region);
}

TEST(GdiRegion, BadArgumentsAndHandles) {
    const POINT points[] = {{0, 0}, {5, 0}, {0, 5}};
    const POINT far[] = {{0, 0}, {1 << 28, 0}, {0, 5}};
    const struct {
        const char* what;
        HRGN result;
    } made[] = {
        {"null points", CreatePolygonRgn(nullptr, 3, ALTERNATE)},
        {"one point", CreatePolygonRgn(points, 1, ALTERNATE)},
        {"bad fill mode", CreatePolygonRgn(points, 3, 3)},
        {"beyond the range", CreatePolygonRgn(far, 3, ALTERNATE)},
        {"huge rectangle", CreateRectRgn(0, 0, 1 << 28, 1)},
        {"null rectangle", CreateRectRgnIndirect(nullptr)},
    };
    for (const auto& c : made)
        EXPECT_EQ(c.result, nullptr) << c.what;

    HRGN region = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(region); // now stale
    HGDIOBJ brush = CreateSolidBrush(0);
    for (HGDIOBJ bad : {static_cast<HGDIOBJ>(region), brush}) {
        SetLastError(kSentinel);
        EXPECT_FALSE(PtInRegion(static_cast<HRGN>(bad), 0, 0));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        RECT box;
        EXPECT_EQ(GetRgnBox(static_cast<HRGN>(bad), &box), RGN_ERROR);
        EXPECT_EQ(OffsetRgn(static_cast<HRGN>(bad), 1, 1), RGN_ERROR);
    }
    DeleteObject(brush);
}

} // namespace
