/*
 * Checks how spacing, physical size, slice position, orientation letters, view mappings and the
 * image plane are derived from DICOM elements. The fixture puts element text into its shared
 * dataset `data`, and the functions under test then read that dataset, so the elements have to be
 * in place before the call. Spacing and letters run from tables of cases, while the view mappings
 * are compared with a small picture that is really turned and mirrored pixel by pixel. The last
 * tests need no dataset: they cover the number reader and the widening of grey bytes to RGB.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dicomlib/NumberText.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/GrayToRgb24.h"
#include "tests/pixels/ImageDatasetFixture.h"

namespace {

const char kVlPhotographic[] = "1.2.840.10008.5.1.4.1.1.77.1.4";
const char kVideoPhotographic[] = "1.2.840.10008.5.1.4.1.1.77.1.4.1";
const char kRtImage[] = "1.2.840.10008.5.1.4.1.1.481.1";
const char kCtImage[] = "1.2.840.10008.5.1.4.1.1.2";

using Elements = std::vector<std::pair<std::pair<WORD, WORD>, std::string>>;

} // namespace

// gtest finds PrintTo by argument-dependent lookup, so this overload and the next stand at global
// scope beside the types they print. Inside the unnamed namespace they would not be found, and a
// failure would not show the coordinates in this form.
void PrintTo(const ImagePoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const ImageRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

class ImageGeometryTest : public ImageDatasetTest {
protected:
    void Set(const Elements& elements) {
        for (const auto& [tag, text] : elements)
            Text(tag.first, tag.second, text);
    }
    // An acquisition context item as the reader keeps it (code value lower-cased).
    void Context(const char* codeValue, const char* textValue) {
        // The new item goes either to the dataset's head pointer or to the end of its chain, so
        // nothing is deleted here.
        auto* item = new AcquisitionContext;
        // strncpy fills the rest of the array with zeros after a short code. A longer code is cut,
        // with one byte left over for the terminator.
        std::strncpy(item->m_codeValue, codeValue, sizeof item->m_codeValue - 1);
        // With a null text the item keeps its code and has no text value at all, which differs
        // from an empty text.
        if (textValue) {
            item->m_textValue.reset(new char[std::strlen(textValue) + 1]);
            std::strcpy(item->m_textValue.get(), textValue);
        }
        if (!data.m_acquisitionContext) {
            data.m_acquisitionContext.reset(item);
            return;
        }
        // Items are appended at the tail, so the chain keeps the order of the calls. The "first
        // item wins" check in the spacing test depends on that order.
        AcquisitionContext* last = data.m_acquisitionContext.get();
        while (last->m_next)
            last = last->m_next;
        last->m_next = item;
    }
};

// ---- pixel spacing

struct SpacingCase {
    const char* name;
    const char* sopClass;
    Elements elements;
    bool withContext;
    double row, column;
    // Expected answer of HasPixelSpacing, which is separate from the spacings themselves. A single
    // value 0.7 gives row spacing 0.7 but `false`, while "0\-0.5" gives `true` although both
    // spacings fall back to 1.0.
    bool has;
};

const SpacingCase kSpacingCases[] = {
    {"two values and a blank", kCtImage, {{{0x0028, 0x0030}, "0.5\\0.25 "}}, false, 0.5, 0.25, true},
    {"single value", kCtImage, {{{0x0028, 0x0030}, "0.7"}}, false, 0.7, 1.0, false},
    {"none", kCtImage, {}, false, 1.0, 1.0, false},
    {"RT image plane spacing", kRtImage, {{{0x3002, 0x0011}, "0.4\\0.4"}}, false, 0.4, 0.4, false},
    {"image plane spacing outside RT", kCtImage, {{{0x3002, 0x0011}, "0.4\\0.4"}}, false, 1.0, 1.0, false},
    {"RT image prefers pixel spacing",
     kRtImage,
     {{{0x0028, 0x0030}, "0.3\\0.2"}, {{0x3002, 0x0011}, "0.4\\0.4"}},
     false,
     0.3,
     0.2,
     true},
    {"magnification 2",
     kCtImage,
     {{{0x0028, 0x0030}, "0.5\\0.25"}, {{0x0033, 0x8034}, "2"}},
     false,
     0.25,
     0.125,
     true},
    {"magnification 0 is not applied",
     kCtImage,
     {{{0x0028, 0x0030}, "0.5\\0.25"}, {{0x0033, 0x8034}, "0"}},
     false,
     0.5,
     0.25,
     true},
    {"unreadable magnification",
     kCtImage,
     {{{0x0028, 0x0030}, "0.5\\0.25"}, {{0x0033, 0x8034}, "x"}},
     false,
     0.5,
     0.25,
     true},
    {"zero spacing reads as none", kCtImage, {{{0x0028, 0x0030}, "0\\-0.5"}}, false, 1.0, 1.0, true},
    {"unreadable first value", kCtImage, {{{0x0028, 0x0030}, "abc\\0.3"}}, false, 1.0, 0.3, true},
    {"acquisition context", kVlPhotographic, {{{0x0033, 0x8034}, "2"}}, true, 0.2, 0.3, true},
    {"video photographic reads the context too",
     kVideoPhotographic,
     {{{0x0028, 0x0030}, "0.5\\0.25"}},
     true,
     0.2,
     0.3,
     true},
    {"VL photographic ignores pixel spacing",
     kVlPhotographic,
     {{{0x0028, 0x0030}, "0.5\\0.25"}},
     false,
     1.0,
     1.0,
     false},
};

void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

// Joining the fixture with WithParamInterface gives the TEST_P body both the dataset and
// GetParam().
class SpacingTable : public ImageGeometryTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(SpacingTable, RowAndColumnSpacing) {
    const SpacingCase& c = GetParam();
    Text(0x0008, 0x0016, c.sopClass);
    Set(c.elements);
    if (c.withContext) {
        // An item of another kind comes first, so the lookup has to walk past it instead of taking
        // the head of the chain.
        Context("lens focal", "7");
        Context("pixel height", "0.2");
        Context("pixel width", "0.3");
        Context("pixel width", "0.9"); // the first item wins
    }
    // Index 0 asks for the row spacing, the distance between rows, and index 1 for the column
    // spacing. This is the order in which the element text gives them.
    EXPECT_DOUBLE_EQ(GetPixelSpacing(data, 0), c.row);
    EXPECT_DOUBLE_EQ(GetPixelSpacing(data, 1), c.column);
    EXPECT_EQ(HasPixelSpacing(data), c.has);
}

// gtest accepts only letters, digits and underscores in a parameterised test name, and the names
// must be unique. "magnification 2" becomes "magnification2", so two cases that differ only in
// blanks or punctuation would collide.
std::string CaseName(const char* text) {
    std::string name;
    // The cast matters because std::isalnum is undefined for a negative char.
    for (const char* p = text; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Sources, SpacingTable, ::testing::ValuesIn(kSpacingCases),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(ImageGeometryTest, PhysicalSizeAndScaleBarSteps) {
    Image(512, 256);
    Text(0x0028, 0x0030, "0.5\\0.25");
    // Width is columns times column spacing, 256 x 0.25 = 64, and height is rows times row
    // spacing, 512 x 0.5 = 256. The image size and the spacings are all unequal, so swapping the
    // two directions would show.
    EXPECT_DOUBLE_EQ(GetPhysicalWidth(data), 64.0);
    EXPECT_DOUBLE_EQ(GetPhysicalHeight(data), 256.0);
    EXPECT_EQ(GetScaleBarStepHorizontal(data), 30);
    EXPECT_EQ(GetScaleBarStepVertical(data), 100);

    // The extent, spacing times pixels, selects the step, and the limits belong to the smaller
    // step: 30 still gives 10 while 30.01 gives 20, 60 gives 20 while 61 gives 30, and 150 gives
    // 50 while 151 gives 100.
    const struct {
        const char* spacing;
        WORD pixels;
        int step;
    } steps[] = {{"1", 30, 10},  {"0.3001", 100, 20}, {"1", 60, 20},  {"1", 61, 30},
                 {"1", 100, 30}, {"1", 150, 50},      {"1", 151, 100}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.spacing) + " x " + std::to_string(s.pixels));
        // A square image with equal spacings has the same extent both ways, so one expected step
        // serves both directions.
        Image(s.pixels, s.pixels);
        Text(0x0028, 0x0030, std::string(s.spacing) + "\\" + s.spacing);
        EXPECT_EQ(GetScaleBarStepHorizontal(data), s.step);
        EXPECT_EQ(GetScaleBarStepVertical(data), s.step);
    }
}

TEST_F(ImageGeometryTest, SliceLocationAndThickness) {
    // Starting from -1 shows that the call resets both outputs to 0 even when it returns false.
    float location = -1, thickness = -1;
    EXPECT_FALSE(GetSliceLocationAndThickness(data, location, thickness));
    EXPECT_EQ(location, 0.0f);
    EXPECT_EQ(thickness, 0.0f);
    // Thickness alone is delivered but does not make the call succeed; the result turns true once
    // the slice location is there as well.
    Text(0x0018, 0x0050, "2.5");
    EXPECT_FALSE(GetSliceLocationAndThickness(data, location, thickness));
    EXPECT_EQ(thickness, 2.5f);
    Text(0x0020, 0x1041, "-12.75");
    EXPECT_TRUE(GetSliceLocationAndThickness(data, location, thickness));
    EXPECT_EQ(location, -12.75f);
}

TEST_F(ImageGeometryTest, ImagePositionNeedsThreeReadableValues) {
    // The outputs are written all together or not at all. A refused text leaves the 7s in place,
    // even for "1\2\nan", where two values could be read before the bad one. Blanks around a
    // number, a plus sign and an exponent are accepted.
    const struct {
        const char* text;
        int result;
        double x, y, z;
    } cases[] = {
        {"-125.5\\-130\\42", 1, -125.5, -130, 42},
        {" +1e2 \\ 2 \\ 3", 1, 100, 2, 3},
        {"1\\2", 0, 7, 7, 7},
        {"1", 0, 7, 7, 7},
        {"1\\\\3", 0, 7, 7, 7},
        {"1\\2\\nan", 0, 7, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text(0x0020, 0x0032, c.text);
        double x = 7, y = 7, z = 7;
        EXPECT_EQ(GetImagePosition(data, x, y, z), c.result);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
    }
}

TEST_F(ImageGeometryTest, ImageOrientationNeedsSixValues) {
    double row[3], column[3];
    EXPECT_EQ(GetImageOrientation(data, row, column), 0);
    Text(0x0020, 0x0037, "1\\0\\0\\0\\1");
    EXPECT_EQ(GetImageOrientation(data, row, column), 0);
    Text(0x0020, 0x0037, "0.5\\0\\-0.5\\0\\1\\0.25");
    // ASSERT rather than EXPECT, because the arrays are uninitialised and must not be read below
    // if the call refused. The first three values are the row direction, the last three the column
    // direction.
    ASSERT_EQ(GetImageOrientation(data, row, column), 1);
    EXPECT_EQ((std::array<double, 6>{row[0], row[1], row[2], column[0], column[1], column[2]}),
              (std::array<double, 6>{0.5, 0, -0.5, 0, 1, 0.25}));
}

// ---- orientation letters

struct LabelCase {
    const char* orientation;
    const char *left, *right, *top, *bottom;
};

// The right and bottom letters name where the row and column directions point, and the left and
// top letters are their opposites. DICOM axes run towards the patient's left, back and head, so a
// row of 0.6, 0.5, 0.6 puts [LPH] at the right and [RAF] at the left. Letters come in x, y, z
// order, not by size.
const LabelCase kLabelCases[] = {
    {"1\\0\\0\\0\\1\\0", "[R]", "[L]", "[A]", "[P]"},                  // axial
    {"0\\1\\0\\0\\0\\-1", "[A]", "[P]", "[H]", "[F]"},                 // sagittal
    {"-1\\0\\0\\0\\0\\-1", "[L]", "[R]", "[H]", "[F]"},                // coronal seen from behind
    {"0.999\\0.02\\0\\0\\0\\-1", "", "", "[H]", "[F]"},                // an axis beside a tilt: no letter
    {"0.995\\0\\0.005\\0\\-0.99\\0", "[R]", "[L]", "[P]", "[A]"},      // snapped to the axes
    {"0.6\\0.5\\0.6\\0\\0.7\\-0.7", "[RAF]", "[LPH]", "[AH]", "[PF]"}, // oblique
    {"-0.6\\0.5\\-0.6\\0.5\\0.5\\0.5", "[LAH]", "[RPF]", "[RAF]", "[LPH]"},
    {"0\\0\\0\\0\\0\\0", "", "", "", ""},
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.orientation;
}

class LabelTable : public ImageGeometryTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTable, LettersOfTheFourEdges) {
    const LabelCase& c = GetParam();
    Text(0x0020, 0x0037, c.orientation);
    // The result is 1 even for the all-zero orientation, whose letters stay empty, so it does not
    // tell whether any letters were found.
    EXPECT_EQ(BuildOrientationLabels(data), 1);
    EXPECT_STREQ(data.m_labelLeft, c.left);
    EXPECT_STREQ(data.m_labelRight, c.right);
    EXPECT_STREQ(data.m_labelTop, c.top);
    EXPECT_STREQ(data.m_labelBottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Planes, LabelTable, ::testing::ValuesIn(kLabelCases));

TEST_F(ImageGeometryTest, UnreadableOrientationLeavesTheLetters) {
    // A letter set beforehand shows that an orientation with too few values neither clears nor
    // rewrites the labels, although the call still returns 1.
    std::strcpy(data.m_labelLeft, "[R]");
    Text(0x0020, 0x0037, "1\\0\\0");
    EXPECT_EQ(BuildOrientationLabels(data), 1);
    EXPECT_STREQ(data.m_labelLeft, "[R]");
    EXPECT_STREQ(data.m_labelTop, "");
}

// ---- view mappings

// A picture turned and mirrored the way the display bitmap does it, each pixel holding the index of the
// image pixel it shows, with the letters of the image edges now at its left, top, right and bottom.
struct View {
    int width, height;
    std::vector<int> pixels;
    std::string letters;

    // Row by row storage with no bounds check; the callers below keep x and y inside width and
    // height.
    int At(int x, int y) const { return pixels[y * width + x]; }
    // The left and right letters trade places with the pixels, while top and bottom stay. The
    // first row 0 1 2 3 4 becomes 4 3 2 1 0.
    View FlipHorizontal() const {
        View v{width, height, pixels, letters};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                v.pixels[y * width + x] = At(width - 1 - x, y);
        std::swap(v.letters[0], v.letters[2]);
        return v;
    }
    View FlipVertical() const {
        View v{width, height, pixels, letters};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                v.pixels[y * width + x] = At(x, height - 1 - y);
        std::swap(v.letters[1], v.letters[3]);
        return v;
    }
    // A quarter turn clockwise: what was at the left comes to the top.
    View RotateRight() const {
        // Width and height trade places. For the 5 x 3 image the new top left pixel is At(0, 2),
        // which is 10, the old bottom left, and the letters "LTRB" become "BLTR".
        View v{height, width, pixels, letters};
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                v.pixels[y * v.width + x] = At(y, height - 1 - x);
        for (int i = 0; i < 4; ++i)
            v.letters[i] = letters[(i + 3) % 4];
        return v;
    }
    // The opposite quarter turn: the old top right pixel, 4 in the 5 x 3 image, comes to the top
    // left, and "LTRB" becomes "TRBL".
    View RotateLeft() const {
        View v{height, width, pixels, letters};
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x)
                v.pixels[y * v.width + x] = At(width - 1 - y, x);
        for (int i = 0; i < 4; ++i)
            v.letters[i] = letters[(i + 1) % 4];
        return v;
    }
};

// Every view reachable by turns and mirrors of a 5 x 3 (columns x rows) image, by its letters.
std::map<std::string, View> AllViews() {
    View image{5, 3, {}, "LTRB"};
    for (int i = 0; i < 15; ++i)
        image.pixels.push_back(i);
    std::map<std::string, View> views{{image.letters, image}};
    std::vector<View> todo{image};
    // A search over a work list: emplace reports whether the letters are new, and only new views
    // are queued, so the loop ends once turns and mirrors lead to nothing unseen.
    while (!todo.empty()) {
        View v = todo.back();
        todo.pop_back();
        for (const View& next : {v.FlipHorizontal(), v.FlipVertical(), v.RotateRight(), v.RotateLeft()})
            if (views.emplace(next.letters, next).second)
                todo.push_back(next);
    }
    return views;
}

TEST_F(ImageGeometryTest, EightViewsMapBackToTheImagePixelTheyShow) {
    const auto views = AllViews();
    // Four quarter turns, each plain or mirrored, make eight.
    ASSERT_EQ(views.size(), 8u);
    for (const auto& [letters, view] : views) {
        SCOPED_TRACE(letters);
        // The bitmap's rows and columns follow the view.
        data.m_rows = static_cast<WORD>(view.height);
        data.m_columns = static_cast<WORD>(view.width);
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x) {
                const ImagePoint p = MapPointToOrientation(data, x, y, letters.c_str());
                // The factor is 5, the width of the unturned image, even where the view is 3 wide,
                // because the mapped point is in image coordinates.
                EXPECT_EQ(p.y * 5 + p.x, view.At(x, y)) << "view " << x << "," << y;
            }
        // A rectangle maps to the box of its mapped corners, whichever corners it is given by.
        const ImageRect rect =
            MapRectToOrientation(data, {view.width - 1, 0, 1, view.height - 1}, letters.c_str());
        // These are the two opposite corners of the rectangle above, which was given with left and
        // right exchanged. For "LTRB" {4, 0, 1, 2} has to come out as {1, 0, 4, 2}. Starting at x
        // = 1 keeps the box off centre, so a forgotten mirror would show.
        const ImagePoint a = MapPointToOrientation(data, 1, 0, letters.c_str());
        const ImagePoint b = MapPointToOrientation(data, view.width - 1, view.height - 1, letters.c_str());
        EXPECT_EQ(rect, (ImageRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                   std::max(a.y, b.y)}));
    }
}

TEST_F(ImageGeometryTest, MapPointHoldsThePointInTheImage) {
    data.m_rows = 100;
    data.m_columns = 200;
    EXPECT_EQ(MapPointToOrientation(data, -5, 10, "LTRB"), (ImagePoint{0, 10}));
    // Half a turn reverses both axes: x is held at 0 and becomes 199 - 0, y becomes 99 - 10 = 89.
    EXPECT_EQ(MapPointToOrientation(data, -5, 10, "RBLT"), (ImagePoint{199, 89}));
    EXPECT_EQ(MapPointToOrientation(data, INT32_MAX, INT32_MIN, "LTRB"), (ImagePoint{199, 0}));
    // Without a known view: the image centre, column then row.
    EXPECT_EQ(MapPointToOrientation(data, 3, 4, "XXXX"), (ImagePoint{99, 49}));
    EXPECT_EQ(MapPointToOrientation(data, 3, 4, nullptr), (ImagePoint{99, 49}));
    // A default OrientationState counts as the unturned view and leaves the point alone, unlike
    // null or unknown letters, which give the centre.
    EXPECT_EQ(MapPointToOrientation(data, 3, 4, OrientationState()), (ImagePoint{3, 4}));
}

TEST_F(ImageGeometryTest, MapRectIsNotClampedButNeverWraps) {
    data.m_rows = 10;
    data.m_columns = 20;
    // The edges are put in order, -4 above 30, but stay outside the 20 x 10 image. Unknown letters
    // give the same ordered rectangle, not a centre as for points.
    EXPECT_EQ(MapRectToOrientation(data, {-10, 30, 5, -4}, "LTRB"), (ImageRect{-10, -4, 5, 30}));
    EXPECT_EQ(MapRectToOrientation(data, {-10, 30, 5, -4}, "XXXX"), (ImageRect{-10, -4, 5, 30}));
    // Half a turn maps x to 19 - x, and 19 - INT32_MIN does not fit, so it stops at INT32_MAX. 9 -
    // INT32_MAX does fit and is kept exactly.
    EXPECT_EQ(MapRectToOrientation(data, {INT32_MIN, 0, 0, INT32_MAX}, "RBLT"),
              (ImageRect{19, 9 - INT32_MAX, INT32_MAX, 9}));
}

// ---- image plane

TEST_F(ImageGeometryTest, AxialPlane) {
    Image(512, 256);
    Set({{{0x0020, 0x0052}, "1.2.826.0.1.3680043.2.1125.1"},
         {{0x0028, 0x0030}, "0.5\\0.25"},
         {{0x0020, 0x0032}, "-100\\-120\\50"},
         {{0x0020, 0x0037}, "1\\0\\0\\0\\1\\0"}});
    CImageOrientation& plane = data.m_imagePlane;
    ASSERT_EQ(SetPlaneFromDataset(plane, &data), 1);
    EXPECT_EQ(plane.m_valid, 1);
    EXPECT_STREQ(plane.m_frameOfReference, "1.2.826.0.1.3680043.2.1125.1");
    EXPECT_DOUBLE_EQ(plane.m_width, 64);
    EXPECT_DOUBLE_EQ(plane.m_height, 256);
    EXPECT_EQ(plane.m_columnSpacing, 0.25);
    EXPECT_EQ(plane.m_rowSpacing, 0.5);
    // Copying into std::array makes EXPECT_EQ compare the three numbers; plain arrays would be
    // compared by address.
    auto vec = [](const double* v) { return std::array<double, 3>{v[0], v[1], v[2]}; };
    // The corners start from the image position: 64 along the row gives x = -100 + 64 = -36, and
    // 256 down the column gives y = -120 + 256 = 136. The far corner has both steps.
    EXPECT_EQ(vec(plane.m_rowCorner), (std::array<double, 3>{-36, -120, 50}));
    EXPECT_EQ(vec(plane.m_columnCorner), (std::array<double, 3>{-100, 136, 50}));
    EXPECT_EQ(vec(plane.m_farCorner), (std::array<double, 3>{-36, 136, 50}));
    EXPECT_EQ(vec(plane.m_normal), (std::array<double, 3>{0, 0, 1}));
    // The constant is minus the dot product of normal and position, here -(1 x 50), so that points
    // of the plane give zero.
    EXPECT_EQ(plane.m_planeConstant, -50);
}

TEST_F(ImageGeometryTest, PlaneRefusedWithoutItsParts) {
    const struct {
        const char* name;
        Elements elements;
    } cases[] = {
        {"no frame of reference", {{{0x0020, 0x0032}, "0\\0\\0"}, {{0x0020, 0x0037}, "1\\0\\0\\0\\1\\0"}}},
        {"no position", {{{0x0020, 0x0052}, "1.2.3"}, {{0x0020, 0x0037}, "1\\0\\0\\0\\1\\0"}}},
        {"zero directions",
         {{{0x0020, 0x0052}, "1.2.3"},
          {{0x0020, 0x0032}, "0\\0\\0"},
          {{0x0020, 0x0037}, "0\\0\\0\\0\\0\\0"}}},
        {"collinear directions",
         {{{0x0020, 0x0052}, "1.2.3"},
          {{0x0020, 0x0032}, "0\\0\\0"},
          {{0x0020, 0x0037}, "0\\1\\0\\0\\-1\\0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dataset for each case, so that no element of an earlier case can supply the part
        // that should be missing.
        DcmData fresh;
        for (const auto& [tag, text] : c.elements)
            ASSERT_TRUE(fresh.SetDataOfTag(text.c_str(), tag.first, tag.second, DcmData::kTextLength));
        fresh.m_rows = fresh.m_columns = 8;
        CImageOrientation plane;
        EXPECT_EQ(SetPlaneFromDataset(plane, &fresh), 0);
        EXPECT_EQ(plane.m_valid, 0);
        for (double n : plane.m_normal)
            EXPECT_EQ(n, 0.0);
        // Computing on a refused plane must also return 0. Dividing the zero normal by its zero
        // length would give NaN, which the next check rules out.
        EXPECT_EQ(plane.ComputePlane(), 0);
        EXPECT_FALSE(std::isnan(plane.m_planeConstant));
    }
}

// ---- helpers

TEST(NumberText, ReadsAsTheCLocaleWithoutOverflow) {
    // Reading stops at the first character that cannot continue the number, so "0,5" reads as 0
    // and "-0.25\3" as -0.25. A failed read leaves the output alone, which the -7 shows.
    const struct {
        const char* text;
        bool ok;
        double value;
    } doubles[] = {
        {"0.5", true, 0.5}, {" +1.5e2", true, 150}, {"-0.25\\3", true, -0.25}, {".5", true, 0.5},
        {"0,5", true, 0},   {"", false, 0},         {"abc", false, 0},         {"nan", false, 0},
        {"inf", false, 0},  {"1e999", false, 0},    {"+-1", false, 0},
    };
    for (const auto& c : doubles) {
        double v = -7;
        EXPECT_EQ(numtext::ReadDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
    // ToInt has no failure flag: unreadable text gives 0, and values out of range stop at the
    // limits of 32 bits.
    const std::pair<const char*, int32_t> ints[] = {
        {"  -12abc", -12},           {"+7", 7}, {"", 0}, {"x1", 0}, {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& [text, value] : ints)
        EXPECT_EQ(numtext::ToInt(text), value) << text;
}

TEST(GrayToRgb24, EachGreyByteBecomesThreeEqualSamples) {
    const BYTE gray[] = {0, 7, 255};
    std::unique_ptr<BYTE[]> rgb = GrayToRgb24(gray, 3);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(std::vector<BYTE>(rgb.get(), rgb.get() + 9),
              (std::vector<BYTE>{0, 0, 0, 7, 7, 7, 255, 255, 255}));
    // A null source or a count of zero gives a null result instead of an empty buffer.
    EXPECT_FALSE(GrayToRgb24(nullptr, 3));
    EXPECT_FALSE(GrayToRgb24(gray, 0));
}

TEST(GrayToRgb24, WholeRowsAndTheirTailsIntoABufferOfExactlyTheirSize) {
    // Lengths below, at and past the sixteen bytes the vector loop takes, each into a buffer of exactly
    // three bytes a pixel (so a write past it is caught under the sanitizer).
    for (const std::size_t n : {1u, 15u, 16u, 17u, 47u, 48u, 300u}) {
        // 47 is two blocks of sixteen and a tail of 15, 48 is exactly three blocks, and 300 is
        // eighteen blocks and a tail of 12.
        std::vector<BYTE> gray(n);
        for (std::size_t i = 0; i < n; ++i)
            gray[i] = static_cast<BYTE>(i * 37 + 11);
        std::vector<BYTE> rgb(3 * n, 0xA5);
        GrayToRgb24(gray.data(), n, rgb.data());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[3 * i + c], gray[i]) << "length " << n << ", pixel " << i << ", sample " << c;
    }
}

} // namespace
