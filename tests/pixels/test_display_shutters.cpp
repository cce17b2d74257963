/*
 * Checks how the shutter elements of group 0018 become a mask with one byte per pixel, 255 where
 * the image shows and 0 where it is hidden. A test sets up an image in the shared `data`, writes
 * the elements as text, calls ReadDisplayShutters and then looks at the result, the kind, the
 * present flag and the mask. In these tests a result of 2 comes with a mask, and 1 with an image
 * left without a shutter. The last two tests need no dataset: they hold the polygon rasteriser and
 * the point test against each other, against a GDI region and against fixed pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dicomlib/ShutterKind.h"
#include "pixels/PixelState.h"
#include "pixels/ShutterPolygon.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/gdi/regions.h"
#include "tests/pixels/ImageDatasetFixture.h"
#include "tests/support/DcmDataTestAccess.h"

namespace {

using Elements = std::vector<std::pair<WORD, std::string>>; // (0018,eeee) and its text

// The helpers work on `data` and take the image size from its m_rows and m_columns, so a test
// calls Image before MaskAt or StoredFrames.
class DisplayShutterTest : public ImageDatasetTest {
protected:
    // Only the listed elements are written, so a case makes an incomplete shutter by leaving one
    // out. Values within one text are separated by a backslash.
    void Shutter(const Elements& elements) {
        for (const auto& [element, text] : elements)
            Text(0x0018, element, text);
    }
    // Mask of image column x, row y (row 0 at the top); the mask runs bottom-up like the stored frames.
    BYTE MaskAt(int x, int y) const {
        // The row is flipped, the column is not: in an image of 10 rows and 30 columns, row 0
        // starts at index 9 * 30 = 270 and row 9 at index 0.
        return PixelsOf(data).GetShutterMask().at(
            static_cast<std::size_t>(data.m_rows - 1 - y) * data.m_columns + x);
    }
    // Stored frames of 16-bit samples, every sample of frame f (from 1) holding f.
    void StoredFrames(int frames) {
        // Widened before multiplying, so the product is formed in 64 bits.
        const uint64_t pixels = uint64_t{data.m_rows} * data.m_columns;
        // Two bytes for each pixel's single 16-bit sample. The block size has to be known before
        // Reserve can make a block.
        PixelsOf(data).StoredFrames().SetBlockSize(static_cast<int64_t>(2 * pixels));
        for (int f = 1; f <= frames; ++f) {
            // Reserve counts positions from 0 while Sample and GetFrame count frames from 1, hence
            // f - 1. ASSERT_EQ also requires this helper to return void.
            ASSERT_EQ(PixelsOf(data).StoredFrames().Reserve(f - 1), 1);
            for (uint64_t i = 0; i < pixels; ++i)
                Sample(f, i) = static_cast<int16_t>(f);
        }
    }
    // The index counts samples in stored order, bottom row first. Nothing is flipped here, so a
    // caller starting from a top-down row must convert it.
    int16_t& Sample(int frame, uint64_t index) {
        return reinterpret_cast<int16_t*>(PixelsOf(data).StoredFrames().GetFrame(frame))[index];
    }
};

// Whether the pixel belongs to the GDI polygon region of the points under the WINDING fill mode.
bool InGdiWindingRegion(const POINT* points, int count, int x, int y) {
    // A region is made and deleted again for each pixel asked about. That is affordable for the
    // small 24 x 24 image that uses it.
    HRGN region = CreatePolygonRgn(points, count, WINDING);
    EXPECT_NE(region, nullptr);
    const bool inside = region && PtInRegion(region, x, y);
    DeleteObject(region);
    return inside;
}

// One image with a complete shutter, and the result expected from reading it.
struct MaskCase {
    const char* name;
    WORD rows, columns;
    Elements elements;
    // A single kind is expected even when the shape element lists two: rectangle and circle
    // together give the circle.
    BYTE kind;
    // States the expected shape by its own formula, with x the column and y the row from the top.
    // Rectangle bounds are inclusive at both ends: columns 10 to 20 and rows 5 to 8 show 11 * 4 =
    // 44 pixels.
    std::function<bool(int64_t x, int64_t y)> visible;
};

// Each shape, and shapes running past the image edges. Circle centres and polygon vertices are
// (row, column) pairs.
const MaskCase kMaskCases[] = {
    {"rectangle",
     10,
     30,
     {{0x1600, "RECTANGULAR"}, {0x1602, "10"}, {0x1604, "20"}, {0x1606, "5"}, {0x1608, "8"}},
     SHUTTER_RECTANGULAR,
     [](int64_t x, int64_t y) { return x >= 10 && x <= 20 && y >= 5 && y <= 8; }},
    {"rectangle past every edge",
     6,
     7,
     {{0x1600, "RECTANGULAR"}, {0x1602, "-5"}, {0x1604, "300"}, {0x1606, "-1"}, {0x1608, "6"}},
     SHUTTER_RECTANGULAR,
     [](int64_t, int64_t) { return true; }},
    {"circle, row 40 column 50",
     90,
     110,
     {{0x1600, "CIRCULAR"}, {0x1610, "40\\50"}, {0x1612, "10"}},
     SHUTTER_CIRCULAR,
     [](int64_t x, int64_t y) { return (x - 50) * (x - 50) + (y - 40) * (y - 40) <= 100; }},
    {"circle centred on the top left pixel",
     8,
     12,
     {{0x1600, "CIRCULAR"}, {0x1610, "0\\0"}, {0x1612, "5"}},
     SHUTTER_CIRCULAR,
     [](int64_t x, int64_t y) { return x * x + y * y <= 25; }},
    {"rectangle and circle keep the circle",
     20,
     20,
     {{0x1600, "RECTANGULAR\\CIRCULAR"},
      {0x1602, "0"},
      {0x1604, "1"},
      {0x1606, "0"},
      {0x1608, "1"},
      {0x1610, "10\\10"},
      {0x1612, "3"}},
     SHUTTER_CIRCULAR,
     [](int64_t x, int64_t y) { return (x - 10) * (x - 10) + (y - 10) * (y - 10) <= 9; }},
    // Polygon pixels are in when their centre (x + 1/2, y + 1/2) is: on the left edge in, on the right out.
    {"triangle (0,0) (100,0) (50,80) as column, row",
     90,
     110,
     {{0x1600, "POLYGONAL"}, {0x1620, "0\\0\\0\\100\\80\\50"}},
     SHUTTER_POLYGONAL,
     [](int64_t x, int64_t y) {
         // The left edge is x = 5y/8 and the right one x = 100 - 5y/8. Putting in the pixel centre
         // and multiplying by 16 keeps everything in whole numbers. In row 0 this gives 16x + 8 >=
         // 5 and 16x + 8 < 1595, so columns 0 to 99 are in.
         return y >= 0 && y < 80 && 16 * x + 8 >= 5 * (2 * y + 1) && 16 * x + 8 < 1600 - 5 * (2 * y + 1);
     }},
    {"polygon (2,1) (7,1) (7,5) (2,5) hides its right column and bottom row",
     8,
     10,
     {{0x1600, "POLYGONAL"}, {0x1620, "1\\2\\1\\7\\5\\7\\5\\2"}},
     SHUTTER_POLYGONAL,
     [](int64_t x, int64_t y) { return x >= 2 && x < 7 && y >= 1 && y < 5; }},
    // Self-crossing: its middle is wound twice, so it is in under the winding rule.
    {"pentagram as a GDI winding region",
     24,
     24,
     {{0x1600, "POLYGONAL"}, {0x1620, "1\\12\\22\\19\\8\\1\\8\\23\\22\\5"}},
     SHUTTER_POLYGONAL,
     [](int64_t x, int64_t y) {
         // The same vertices in the same order as the element, but with each pair turned round,
         // because POINT takes x first: 1\12 becomes {12, 1}.
         const POINT star[] = {{12, 1}, {19, 22}, {1, 8}, {23, 8}, {5, 22}};
         return InGdiWindingRegion(star, 5, static_cast<int>(x), static_cast<int>(y));
     }},
    {"polygon far around the image",
     5,
     5,
     {{0x1600, "POLYGONAL"}, {0x1620, "-2147483648\\-2147483648\\-2147483648\\2147483647\\2147483647\\0"}},
     SHUTTER_POLYGONAL,
     [](int64_t, int64_t) { return true; }},
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

// A class of its own, so that the table tests get a parameter while the TEST_F tests on the base
// class need none.
class MaskTable : public DisplayShutterTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTable, MaskMatchesTheShape) {
    const MaskCase& c = GetParam();
    Image(c.rows, c.columns);
    Shutter(c.elements);
    EXPECT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
    EXPECT_EQ(PixelsOf(data).GetShutterKind(), c.kind);
    EXPECT_EQ(PixelsOf(data).GetShutterPresent(), 1);
    // Checked with ASSERT before the loop, since MaskAt computes its index from the image size and
    // needs a mask of exactly that size.
    ASSERT_EQ(PixelsOf(data).GetShutterMask().size(), std::size_t{c.rows} * c.columns);
    for (int y = 0; y < c.rows; ++y)
        for (int x = 0; x < c.columns; ++x)
            ASSERT_EQ(MaskAt(x, y), c.visible(x, y) ? 255 : 0) << "column " << x << " row " << y;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique.
// Spaces and punctuation are dropped, so two case names must differ in more than those.
INSTANTIATE_TEST_SUITE_P(Shapes, MaskTable, ::testing::ValuesIn(kMaskCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

TEST_F(DisplayShutterTest, CircleCentreIsRowThenColumnAndItsRimStaysVisible) {
    Image(100, 100);
    // Row and column of the centre differ, so swapping them would fail the checks below.
    Shutter({{0x1600, "CIRCULAR"}, {0x1610, "40\\50"}, {0x1612, "10"}});
    ASSERT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
    EXPECT_EQ(PixelsOf(data).GetShutterCenterY(), 40);
    EXPECT_EQ(PixelsOf(data).GetShutterCenterX(), 50);
    // Ten columns from the centre gives 100 <= 100, on the rim and visible; column 61 gives 121
    // and is hidden. The next pair repeats this going up the rows.
    EXPECT_EQ(MaskAt(60, 40), 255);
    EXPECT_EQ(MaskAt(61, 40), 0);
    EXPECT_EQ(MaskAt(50, 30), 255);
    EXPECT_EQ(MaskAt(50, 29), 0);
}

TEST_F(DisplayShutterTest, PolygonVerticesAreRowColumnPairsAndAnOddValueIsDropped) {
    Image(10, 10);
    // Seven values: three whole pairs; the last value has no partner.
    Shutter({{0x1600, "POLYGONAL"}, {0x1620, "0\\0\\0\\9\\9\\0\\9"}});
    ASSERT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
    ASSERT_EQ(PixelsOf(data).GetShutterPolygon().size(), 3u);
    // The text holds row before column, so its second pair 0\9 is expected as column 9, row 0.
    const std::pair<int, int> columnRow[] = {{0, 0}, {9, 0}, {0, 9}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(PixelsOf(data).GetShutterPolygon()[i].x, columnRow[i].first);
        EXPECT_EQ(PixelsOf(data).GetShutterPolygon()[i].y, columnRow[i].second);
    }
    // The pixels whose centres lie on the long edge, the triangle's right edge, are out.
    EXPECT_EQ(MaskAt(7, 0), 255);
    // The long edge is the line column + row = 9. The centre of this pixel is (8.5, 0.5), which
    // adds up to exactly 9 and is out; that of column 7 adds up to 8 and is in.
    EXPECT_EQ(MaskAt(8, 0), 0);
    EXPECT_EQ(MaskAt(0, 7), 255);
    EXPECT_EQ(MaskAt(0, 8), 0);
    EXPECT_EQ(MaskAt(9, 9), 0);
}

TEST_F(DisplayShutterTest, HiddenPixelsOfFrameOneGetTheFillOfTheirPhotometric) {
    // The fill depends on the photometric because MONOCHROME1 shows high values dark and
    // MONOCHROME2 shows low values dark.
    const std::pair<const char*, int16_t> cases[] = {{"MONOCHROME1", 32000}, {"MONOCHROME2", -10000}};
    for (const auto& [photometric, fill] : cases) {
        SCOPED_TRACE(photometric);
        Image(4, 3, photometric);
        Shutter({{0x1600, "RECTANGULAR"}, {0x1602, "1"}, {0x1604, "2"}, {0x1606, "0"}, {0x1608, "2"}});
        // The frames must exist before the shutters are read, because the reading itself writes
        // the fill into frame 1.
        StoredFrames(2);
        ASSERT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 3; ++x) {
                // Stored rows run bottom-up: column 1 of the top row is sample 3 * 3 + 1 = 10.
                const uint64_t stored = uint64_t(3 - y) * 3 + x;
                // The rectangle spans columns 1 to 2 and rows 0 to 2, which hides column 0 and the
                // bottom row, 6 of the 12 pixels.
                const bool visible = x >= 1 && y <= 2;
                EXPECT_EQ(Sample(1, stored), visible ? 1 : fill) << x << "," << y;
                EXPECT_EQ(Sample(2, stored), 2) << "frame 2 relies on the mask alone";
            }
    }
}

struct NoMaskCase {
    const char* name;
    const char* photometric;
    Elements elements;
    // The kind may name a shape although no mask is made: a circle without a radius still reads as
    // SHUTTER_CIRCULAR. Code that needs to know whether a shutter applies must look at the present
    // flag, not the kind.
    BYTE kind;
};

// Shutters that are absent, not for this image, or incomplete: the image shows without a shutter.
const NoMaskCase kNoMaskCases[] = {
    {"no shape", "MONOCHROME2", {{0x1602, "1"}}, SHUTTER_NONE},
    {"colour image", "RGB", {{0x1600, "CIRCULAR"}, {0x1610, "2\\2"}, {0x1612, "1"}}, SHUTTER_NONE},
    {"unknown shape", "MONOCHROME2", {{0x1600, "BITMAP"}}, SHUTTER_NONE},
    {"circle without radius", "MONOCHROME2", {{0x1600, "CIRCULAR"}, {0x1610, "2\\2"}}, SHUTTER_CIRCULAR},
    {"circle centre of one value",
     "MONOCHROME2",
     {{0x1600, "CIRCULAR"}, {0x1610, "2"}, {0x1612, "1"}},
     SHUTTER_CIRCULAR},
    {"rectangle without lower edge",
     "MONOCHROME1",
     {{0x1600, "RECTANGULAR"}, {0x1602, "0"}, {0x1604, "1"}, {0x1606, "0"}},
     SHUTTER_RECTANGULAR},
    {"polygon without vertices", "MONOCHROME2", {{0x1600, "POLYGONAL"}}, SHUTTER_POLYGONAL},
    {"polygon of two vertices",
     "MONOCHROME2",
     {{0x1600, "POLYGONAL"}, {0x1620, "0\\0\\3\\3"}},
     SHUTTER_POLYGONAL},
};

void PrintTo(const NoMaskCase& c, std::ostream* os) {
    *os << c.name;
}

class NoMaskTable : public DisplayShutterTest, public ::testing::WithParamInterface<NoMaskCase> {};

TEST_P(NoMaskTable, ImageKeepsNoShutter) {
    const NoMaskCase& c = GetParam();
    Image(4, 4, c.photometric);
    // Sixteen zeros fit the 4 x 4 image exactly, so if the reading left them in place they would
    // pass for a valid mask that hides everything.
    DcmDataTestAccess::ShutterMask(data).assign(16, 0); // a mask left from an earlier call
    Shutter(c.elements);
    EXPECT_EQ(PixelsOf(data).ReadDisplayShutters(), 1);
    EXPECT_EQ(PixelsOf(data).GetShutterKind(), c.kind);
    EXPECT_EQ(PixelsOf(data).GetShutterPresent(), 0);
    EXPECT_TRUE(PixelsOf(data).GetShutterMask().empty());
}

// Same naming rule as for the shapes: letters and digits only, and unique once the rest is
// dropped.
INSTANTIATE_TEST_SUITE_P(Cases, NoMaskTable, ::testing::ValuesIn(kNoMaskCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

// For the centre at -2147483648 on both axes, pixel (0,0) lies 2^31 away in each direction. The
// squares add up to 2^62 + 2^62 = 2^63, one more than a signed 64-bit integer holds, so a plain
// signed sum would overflow.
TEST_F(DisplayShutterTest, CircleArithmeticHoldsAtThe32BitLimits) {
    struct {
        const char* centre;
        const char* radius;
        bool allVisible;
    } const cases[] = {
        {"0\\0", "2147483647", true},             // radius squared needs 62 bits
        {"0\\0", "99999999999", true},            // saturates at the 32-bit maximum
        {"-2147483648\\-2147483648", "5", false}, // distances squared near 2^63
        {"2147483647\\-2147483648", "2147483647", false},
    };
    // In the last case column 0 is already 2^31 columns from the centre, one more than the radius,
    // so every pixel is out by its column alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.centre) + " r " + c.radius);
        Image(3, 3);
        Shutter({{0x1600, "CIRCULAR"}, {0x1610, c.centre}, {0x1612, c.radius}});
        ASSERT_EQ(PixelsOf(data).ReadDisplayShutters(), 2);
        for (BYTE m : PixelsOf(data).GetShutterMask())
            EXPECT_EQ(m, c.allVisible ? 255 : 0);
    }
}

TEST_F(DisplayShutterTest, ZigzagPolygonTooCostlyToTraceIsRefused) {
    // 4000 edges each spanning 10000 rows: hundreds of times the work of the image itself.
    std::string vertices;
    // Vertices alternate between row 0 and row 9999, starting 0\0\9999\1\0\2. The count is even,
    // so the closing edge spans the full height as well.
    for (int i = 0; i < 4000; ++i)
        vertices += std::string(i ? "\\" : "") + (i % 2 ? "9999" : "0") + "\\" + std::to_string(i % 7);
    // One column wide, so the image has just 10000 pixels and the cost comes from the edges.
    Image(10000, 1);
    Shutter({{0x1600, "POLYGONAL"}, {0x1620, vertices}});
    // A refused polygon ends like an incomplete shutter: result 1, not present, no mask.
    EXPECT_EQ(PixelsOf(data).ReadDisplayShutters(), 1);
    EXPECT_EQ(PixelsOf(data).GetShutterPresent(), 0);
    EXPECT_TRUE(PixelsOf(data).GetShutterMask().empty());
}

// The row rasteriser, the point test and the GDI region agree on every pixel, edges included.
struct PolygonCase {
    const char* name;
    std::vector<DcmData::ShutterVertex> vertices; // (column, row)
    bool gdi;                                     // within the coordinates a GDI region takes
};

// The test at the end picks the pentagram and the doubly wound square by their positions, 0 and 5,
// so new polygons belong at the end. In the cancelling case the second loop runs against the
// first, its winding sums to zero, and nothing is inside.
const PolygonCase kPolygons[] = {
    {"pentagram", {{12, 1}, {19, 22}, {1, 8}, {23, 8}, {5, 22}}, true},
    {"clockwise square", {{3, 3}, {3, 15}, {15, 15}, {15, 3}}, true},
    {"collinear and horizontal edges", {{2, 2}, {8, 2}, {14, 2}, {14, 9}, {14, 18}, {2, 18}, {2, 10}}, true},
    {"thin sliver", {{0, 0}, {23, 1}, {0, 2}}, true},
    {"bow tie", {{2, 2}, {20, 20}, {20, 2}, {2, 20}}, true},
    {"doubly wound square", {{4, 4}, {16, 4}, {16, 16}, {4, 16}, {4, 4}, {16, 4}, {16, 16}, {4, 16}}, true},
    {"opposite windings cancelling",
     {{2, 2}, {14, 2}, {14, 14}, {2, 14}, {2, 2}, {2, 14}, {14, 14}, {14, 2}},
     true},
    {"edges through pixel centres", {{1, 1}, {4, 10}, {13, 7}, {22, 22}, {0, 19}}, true},
    {"vertices off the image", {{-30, 5}, {40, 0}, {12, 60}}, true},
    {"extreme vertices", {{INT32_MIN, 11}, {INT32_MAX, 3}, {7, INT32_MAX}, {INT32_MIN, INT32_MIN}}, false},
};

TEST(ShutterPolygon, RasterAgreesWithThePointTestAndTheGdiRegion) {
    constexpr uint32_t kRows = 24, kColumns = 24;
    for (const PolygonCase& c : kPolygons) {
        SCOPED_TRACE(c.name);
        ShutterPolygonRaster raster;
        ASSERT_TRUE(raster.Init(c.vertices.data(), c.vertices.size(), kRows, kColumns));
        std::vector<POINT> points;
        for (const DcmData::ShutterVertex& v : c.vertices)
            points.push_back({v.x, v.y});
        // The extreme polygon gets no region; for it only the rasteriser and the point test are
        // compared.
        HRGN region =
            c.gdi ? CreatePolygonRgn(points.data(), static_cast<int>(points.size()), WINDING) : nullptr;
        // A region must be missing exactly when the case says so. Otherwise a failed creation
        // would silently skip the GDI comparison below.
        ASSERT_EQ(region != nullptr, c.gdi);
        uint8_t row[kColumns];
        for (uint32_t y = 0; y < kRows; ++y) {
            // Fills the whole row buffer, one byte per column, which is reused for the next row.
            raster.Row(y, row);
            for (uint32_t x = 0; x < kColumns; ++x) {
                // Any nonzero byte counts as inside, so both sides are compared as truth values.
                ASSERT_EQ(row[x] != 0, PointInShutterPolygon(c.vertices.data(), c.vertices.size(), x, y))
                    << "column " << x << " row " << y;
                if (region) {
                    ASSERT_EQ(row[x] != 0, PtInRegion(region, static_cast<int>(x), static_cast<int>(y)) != 0)
                        << "column " << x << " row " << y;
                }
            }
        }
        DeleteObject(region);
    }
}

// Pixel (12,1) has its centre at (12.5, 1.5), where the edge from (12,1) to (19,22) has only
// reached x = 12.17, so it is out. Two rows down the edge is at x = 12.83 and the centre 12.5 is
// in.
TEST(ShutterPolygon, WindingRuleWithTheRegionsRightAndBottomEdgesOut) {
    const auto& star = kPolygons[0].vertices;
    const auto& square = kPolygons[5].vertices;
    const struct {
        // A reference is enough here, because the vectors live in kPolygons and outlast the table.
        const std::vector<DcmData::ShutterVertex>& polygon;
        int x, y;
        bool inside;
    } cases[] = {
        {star, 12, 12, true},   // wound twice: the winding rule keeps it, the alternate rule would not
        {star, 12, 3, true},    // in the top point
        {star, 12, 1, false},   // the top vertex's pixel: its centre lies right of the point
        {star, 12, 0, false},   // above it
        {star, 2, 20, false},   // between the lower points
        {square, 10, 10, true}, // wound twice
        {square, 4, 4, true},   // the top left corner
        {square, 4, 15, true},  // the left column
        {square, 15, 9, true},  // the last column in
        {square, 16, 9, false}, // the right edge's column
        {square, 4, 16, false}, // the bottom edge's row
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInShutterPolygon(c.polygon.data(), c.polygon.size(), c.x, c.y), c.inside)
            << c.x << "," << c.y;
}

} // namespace
