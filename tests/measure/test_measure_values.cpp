// Measurement texts of shapes whose values follow from the geometry, at square and non-square pixel
// spacings; label placement, text resizing and rulers drawn on an off-screen canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "measure/AnnotTextSizes.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CRgn.h"
#include "tests/pixels/ImageDatasetFixture.h"
#include "tests/platform/gdi_test_support.h"
#include "tests/support/CommaLocale.h"

namespace {

const char kCtImage[] = "1.2.840.10008.5.1.4.1.1.2";
const char kRtImage[] = "1.2.840.10008.5.1.4.1.1.481.1";
const std::string kDeg = "\xB0", kSq = "\xB2";

struct Shape {
    int kind;
    // The defining points in order (a box: its two corners; gonometry: its 11 construction points and the
    // three of its angle; free-hand: its outline).
    std::vector<std::pair<double, double>> points;
};

struct ValueCase {
    const char* name;
    Shape shape;
    const char* spacing; // (0028,0030) row\column, or nullptr
    double expected;
    double tolerance;
    std::string unit;
};

const double kRt2 = std::sqrt(2.0);

std::string Str(const CString& s) {
    return s.GetString();
}

const ValueCase kValueCases[] = {
    {"line uncalibrated", {KindLine, {{0, 0}, {10, 0}}}, nullptr, 10.0, 0.05, "U"},
    {"line square", {KindLine, {{0, 0}, {10, 0}}}, "0.5\\0.5", 5.0, 0.05, "mm"},
    // Rows 0.5 mm apart, columns 0.25 mm apart: 30 columns across and 40 rows down.
    {"line non-square", {KindLine, {{0, 0}, {30, 40}}}, "0.5\\0.25", std::hypot(7.5, 20.0), 0.1, "mm"},
    {"line down non-square", {KindLine, {{5, 5}, {5, 25}}}, "0.5\\0.25", 10.0, 0.1, "mm"},
    {"rectangle truncated sides", {KindRectangle, {{0, 0}, {10.9, 5}}}, nullptr, 50.0, 0.05, "U" + kSq},
    {"rectangle non-square", {KindRectangle, {{2, 2}, {42, 22}}}, "0.5\\0.25", 10 * 10.0, 0.5, "mm" + kSq},
    // The exact half-axes 5.5 and 3.5, not whole pixels.
    {"ellipse exact half-axes", {KindEllipse, {{0, 0}, {11, 7}}}, nullptr, M_PI * 5.5 * 3.5, 0.0, "U" + kSq},
    {"ellipse odd", {KindEllipse, {{0, 0}, {101, 61}}}, "0.5\\0.5", M_PI * 25.25 * 15.25, 0.0, "mm" + kSq},
    {"ellipse non-square", {KindEllipse, {{0, 0}, {80, 40}}}, "0.5\\0.25", M_PI * 10 * 10, 0.0, "mm" + kSq},
    {"freehand uncalibrated", {KindFreehand, {{0, 0}, {10, 0}, {10, 5}}}, nullptr, 25.0, 0.0, "U" + kSq},
    {"freehand non-square", {KindFreehand, {{0, 0}, {40, 0}, {40, 20}, {0, 20}}}, "0.5\\0.25", 100.0, 0.0,
     "mm" + kSq},
    {"right angle", {KindAngle, {{10, 0}, {0, 0}, {0, 10}}}, nullptr, 90.0, 0.1, kDeg},
    {"right angle other turn", {KindAngle, {{0, 10}, {0, 0}, {10, 0}}}, nullptr, 90.0, 0.1, kDeg},
    {"angle 30 degrees", {KindAngle, {{100, 0}, {0, 0}, {87, 50}}}, "0.5\\0.5", 29.9, 0.1, kDeg},
    // Arms on one ray: the cosine rounds just above 1.
    {"collinear arms", {KindAngle, {{1, 5}, {0, 0}, {2, 10}}}, nullptr, 0.0, 0.0, kDeg},
    {"zero-length arm", {KindAngle, {{0, 0}, {0, 0}, {2, 10}}}, nullptr, 0.0, 0.0, kDeg},
    // The second line turns atan(142 / 25) = 80.015 degrees from the first: 99.985 degrees between them.
    {"cobb 100 degrees", {KindCobbAngle, {{0, 0}, {100, 0}, {120, 0}, {95, 142}}}, nullptr, 80.0, 0.1, kDeg},
    {"cobb parallel", {KindCobbAngle, {{0, 0}, {10, 0}, {20, 5}, {30, 5}}}, nullptr, 0.0, 0.0, kDeg},
    {"cobb parallel opposite", {KindCobbAngle, {{0, 0}, {10, 0}, {30, 5}, {20, 5}}}, nullptr, 0.0, 0.0, kDeg},
    // Horizontal lines are apart vertically: the row spacing applies.
    {"parallel horizontal", {KindParallelLines, {{0, 0}, {10, 0}, {0, 20}, {10, 20}}}, "0.5\\0.25", 10.0, 0.1,
     "mm"},
    {"parallel vertical", {KindParallelLines, {{0, 0}, {0, 10}, {30, 0}, {30, 10}}}, "0.5\\0.25", 7.5, 0.1, "mm"},
    {"parallel slanted square", {KindParallelLines, {{0, 0}, {10, 10}, {10, 0}, {20, 10}}}, "0.5\\0.5",
     10 / kRt2 * 0.5, 0.1, "mm"},
    {"parallel slanted non-square", {KindParallelLines, {{0, 0}, {10, 10}, {10, 0}, {20, 10}}}, "0.5\\0.25",
     12.5 / std::hypot(2.5, 5.0), 0.1, "mm"},
    // Not parallel (only a stored record can give this): the perpendicular through the first point meets
    // the vertical second line at (20, -20).
    {"parallel second line vertical", {KindParallelLines, {{0, 0}, {10, 10}, {20, 0}, {20, 10}}}, nullptr,
     20 * kRt2, 0.1, "U"},
    {"parallel second line a point", {KindParallelLines, {{0, 0}, {10, 10}, {20, 5}, {20, 5}}}, nullptr, 20.0, 0.1,
     "U"},
};

class MeasureValues : public ImageDatasetTest, public ::testing::WithParamInterface<ValueCase> {
protected:
    // The object built through the layer on the dataset, as the program builds it, then measured again as
    // the control does when it shows the image; the text it had when made is kept in made.
    CDrawObj& Measure(const Shape& shape) {
        layer = std::make_unique<CDrawManager>();
        layer->m_pDataset = &data;
        std::vector<CPoint> p;
        for (const auto& [x, y] : shape.points)
            p.emplace_back(static_cast<int>(x), static_cast<int>(y));
        CDrawObj* o = nullptr;
        switch (shape.kind) {
        case KindLine:
            o = layer->AddLine(p[0], p[1], TRUE);
            break;
        case KindRectangle:
        case KindEllipse: {
            const CRect box(p[0].x, p[0].y, p[1].x, p[1].y);
            o = shape.kind == KindRectangle ? layer->AddRectangle(box, TRUE) : layer->AddEllipse(box, TRUE);
            // A corner between pixels, as only a file's copy gives one.
            o->m_rect.Set(shape.points[0].first, shape.points[0].second, shape.points[1].first,
                          shape.points[1].second);
            break;
        }
        case KindAngle:
            o = layer->AddAngle(p[0], p[1], p[2], TRUE);
            break;
        case KindCobbAngle:
            o = layer->AddCobbAngle(p[0], p[1], p[2], p[3], TRUE);
            break;
        case KindParallelLines:
            o = layer->AddParallelLines(p[0], p[1], p[2], p[3], TRUE);
            break;
        case KindFreehand:
            o = layer->AddFreehand(static_cast<int>(p.size()), p.data(), TRUE);
            break;
        case KindGonometry:
            o = layer->AddGonometry(static_cast<int>(p.size()), p.data(), TRUE);
            break;
        default:
            break;
        }
        EXPECT_NE(o, nullptr);
        made = o->m_strMeasure;
        layer->UpdateAllMeasures();
        return *o;
    }
    std::unique_ptr<CDrawManager> layer;
    CString made;
};

// The number and the unit of "%.1f unit".
void ExpectValue(const CString& text, double expected, double tolerance, const std::string& unit) {
    const std::string s = text.GetString();
    const std::size_t blank = s.find(' ');
    ASSERT_NE(blank, std::string::npos) << s;
    EXPECT_EQ(s.find(','), std::string::npos) << s;
    EXPECT_NEAR(std::strtod(s.substr(0, blank).c_str(), nullptr), expected, tolerance + 0.05) << s;
    EXPECT_EQ(s.substr(blank + 1), unit) << s;
}

TEST_P(MeasureValues, TextShowsTheAnalyticValue) {
    const ValueCase& c = GetParam();
    if (c.spacing)
        Text(0x0028, 0x0030, c.spacing);
    const CDrawObj& o = Measure(c.shape);
    ExpectValue(o.m_strMeasure, c.expected, c.tolerance, c.unit);
    // Measured as made, but for the point lists, whose text waits for their points, and for a box moved off
    // the pixel grid after it was made.
    bool onGrid = true;
    for (const auto& [x, y] : c.shape.points)
        onGrid = onGrid && x == std::trunc(x) && y == std::trunc(y);
    if (c.shape.kind != KindFreehand && onGrid) {
        EXPECT_EQ(made, o.m_strMeasure);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeasureValues, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(MeasureValues, ExactFormats) {
    EXPECT_EQ(Measure({KindLine, {{0, 0}, {10, 0}}}).m_strMeasure, "10.0 U");
    EXPECT_EQ(Str(Measure({KindRectangle, {{0, 0}, {10.9, 5}}}).m_strMeasure), "50.0 U" + kSq);
    EXPECT_EQ(Str(Measure({KindAngle, {{1, 5}, {0, 0}, {2, 10}}}).m_strMeasure), "0.0 " + kDeg);
}

TEST_F(MeasureValues, DecimalPointWhateverTheLocale) {
    CommaLocale comma(dir.path());
    EXPECT_EQ(Measure({KindLine, {{0, 0}, {3, 0}}}).m_strMeasure, "3.0 U");
}

TEST_F(MeasureValues, RtImagePlaneSpacingIsCalibrated) {
    data.m_sopClassUID.Set(kRtImage);
    Text(0x3002, 0x0011, "0.5\\0.5");
    EXPECT_EQ(Measure({KindLine, {{0, 0}, {10, 0}}}).m_strMeasure, "5.0 mm");
}

TEST_F(MeasureValues, GonometryBeforeItsAngleIsPlaced) {
    // The femoral centre and eight points of its square and the condyles, the two malleoli (10, 30) and
    // (11, 30), then the three points of the angle.
    auto gonometry = [](std::vector<std::pair<double, double>> angle) {
        Shape shape{KindGonometry, {{10, 0}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}};
        shape.points.insert(shape.points.end(), {{10, 30}, {11, 30}});
        shape.points.insert(shape.points.end(), angle.begin(), angle.end());
        return shape;
    };
    const CDrawObj& o = Measure(gonometry({{5, 5}, {5, 5}, {5, 5}}));
    EXPECT_EQ(Str(o.m_strMeasure), " Longueur: 30.0 U, Angle: 0" + kDeg);
    EXPECT_FALSE(o.m_bShowDensity);
    // The knee bent by 45 degrees from a straight leg.
    EXPECT_EQ(Str(Measure(gonometry({{5, 0}, {5, 10}, {15, 20}})).m_strMeasure),
              " Longueur: 30.0 U, Angle: 45.0" + kDeg);
}

TEST_F(MeasureValues, CtRectangleGetsDensityOthersDoNot) {
    data.m_sopClassUID.Set(kCtImage);
    data.m_columns = 16;
    data.m_rows = 16;
    PixelsOf(data).StoredFrames().SetBlockSize(2 * 16 * 16);
    std::vector<int16_t> block(16 * 16, -40);
    block[0] = 200; // bottom-left pixel of the image: outside the rectangle
    PixelsOf(data).StoredFrames().CopyBlocks(block.data(), block.size() * 2, 0);
    EXPECT_EQ(Measure({KindRectangle, {{2, 2}, {6, 6}}}).m_strDensity, "-40.0 HU  -40.0/-40.0");
    EXPECT_EQ(Measure({KindEllipse, {{2, 2}, {8, 8}}}).m_strDensity, "-40.0 HU  -40.0/-40.0");
    EXPECT_EQ(Measure({KindFreehand, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}}).m_strDensity,
              "-40.0 HU  -40.0/-40.0");

    const CDrawObj& line = Measure({KindLine, {{0, 0}, {4, 0}}});
    EXPECT_FALSE(line.m_bShowDensity);
    EXPECT_TRUE(line.m_strDensity.IsEmpty());
}

TEST_F(MeasureValues, NoDatasetLeavesTheTexts) {
    CDrawManager empty;
    CDrawObj* line = empty.AddLine(CPoint(0, 0), CPoint(4, 0), TRUE);
    line->m_strMeasure = "kept";
    empty.UpdateAllMeasures();
    EXPECT_EQ(line->m_strMeasure, "kept");
}

using gditest::Canvas;

TEST(VertexLabel, FlushWithTheRightEdge) {
    Canvas canvas(200, 100);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawObj angle(100, 40, 195, 50, 100, 60);
    angle.m_strMeasure = "90.0 U";
    const CPoint at = angle.PlaceVertexLabel(CPoint(100, 40), CPoint(195, 50), CPoint(100, 60), &dc);
    const int w = angle.m_rcText.Width();
    EXPECT_GT(w, 10);
    EXPECT_EQ(at.x, 200 - w);
    EXPECT_EQ(at.y, 50 - angle.m_rcText.Height() / 2);
    // Vertex left of both arms near the top: pushed to 0.
    const CPoint left = angle.PlaceVertexLabel(CPoint(100, 10), CPoint(5, 2), CPoint(100, 30), &dc);
    EXPECT_EQ(left, CPoint(0, 0));
    dc.Detach();
}

TEST(TextResize, KeepsTheCentreAtZoomTwo) {
    Canvas canvas(400, 300);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawObj text(50, 40);
    text.m_strText = "Genou";
    text.m_bTextVisible = 1;
    text.m_fZoom = 2.0f;
    text.m_ptOffset = CPoint(10, 20);
    text.UpdateFont();
    text.DrawText(110, 100, &dc, FALSE); // the view point of (50, 40)
    const CRect before = text.m_rcText;
    const int height = text.m_nFontHeight;
    text.ResizeText(2, 10, &dc, nullptr);
    EXPECT_EQ(text.m_nFontHeight, height + 10);
    EXPECT_EQ(GetAnnotTextSizes().text.load(), (height + 10) * 2);
    EXPECT_GT(text.m_rcText.Width(), before.Width());
    EXPECT_NEAR(text.m_rcText.CenterPoint().x, before.CenterPoint().x, 2);
    EXPECT_NEAR(text.m_rcText.CenterPoint().y, before.CenterPoint().y, 2);
    // Shrinking stops at a readable height.
    text.ResizeText(1, 1000, &dc, nullptr);
    EXPECT_GT(text.m_nFontHeight, 0);
    GetAnnotTextSizes().text = AnnotTextSizes::kDefaultText;
    dc.Detach();
}

TEST(Ruler, TicksFollowTheSpacingAndBadSpacingEnds) {
    Canvas canvas(120, 60, gditest::kWhite);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawObj ruler(0, 0, 1, 1);
    ruler.m_nKind = KindHorizontalRuler;
    ruler.m_nRulerOrientation = 1;
    ruler.m_nRulerLength = 20;
    ruler.m_bUnitsResolved = 1;
    EXPECT_EQ(ruler.DrawRuler(10, 50, &dc), 1);
    canvas.Save("ruler_zoom1");
    EXPECT_EQ(canvas.At(30, 50), gditest::kBlack) << "axis";
    EXPECT_EQ(canvas.At(20, 36), gditest::kBlack) << "10 mm tick, 15 long";
    EXPECT_EQ(canvas.At(15, 41), gditest::kBlack) << "5 mm tick, 10 long";
    EXPECT_EQ(canvas.At(15, 39), gditest::kWhite);
    EXPECT_EQ(canvas.At(11, 47), gditest::kWhite) << "no 1 mm ticks at 1 pixel per mm";
    EXPECT_EQ(ruler.m_pt2.x, 31);

    for (double spacing : {0.0, 1e-300, -1.0, double(NAN), double(INFINITY)}) {
        ruler.m_dSpacingX = spacing;
        EXPECT_EQ(ruler.DrawRuler(10, 50, &dc), 1) << spacing;
    }
    ruler.m_bUnitsResolved = 0;
    EXPECT_EQ(ruler.DrawRuler(10, 50, &dc), 0);
    dc.Detach();
}

// A disc of radius 40 turned about its diameter is a sphere; the cross-sections end on the first pixel
// outside, so the sum runs a little above (4/3) pi R^3.
TEST(DiscVolume, CircleAboutItsDiameterIsASphere) {
    CRgn circle;
    ASSERT_TRUE(circle.CreateEllipticRgn(24, 24, 105, 105));
    CDrawObj contour(0, 0, 1, 1);
    contour.m_nKind = KindFreehand;
    const double sphere = 4.0 / 3.0 * M_PI * 40 * 40 * 40;
    for (const auto& [a, b] : {std::pair{CPoint(64, 24), CPoint(64, 104)}, {CPoint(24, 64), CPoint(104, 64)},
                               {CPoint(36, 36), CPoint(92, 92)}}) {
        const double volume = contour.ComputeDiscVolume(a.x, a.y, b.x, b.y, 128, 128, &circle);
        EXPECT_GT(volume, sphere * 0.97) << a.x << "," << a.y;
        EXPECT_LT(volume, sphere * 1.12) << a.x << "," << a.y;
    }
    EXPECT_EQ(contour.ComputeDiscVolume(64, 24, 64, 104, 128, 128, nullptr), 0.0f);
    EXPECT_EQ(contour.ComputeDiscVolume(64, 64, 64, 64, 128, 128, &circle), 0.0f);
    EXPECT_EQ(contour.ComputeDiscVolume(0, 0, INT32_MAX, INT32_MAX, 128, 128, &circle), 0.0f);
    contour.m_nKind = KindLine;
    EXPECT_EQ(contour.ComputeDiscVolume(64, 24, 64, 104, 128, 128, &circle), 0.0f);
}

} // namespace
