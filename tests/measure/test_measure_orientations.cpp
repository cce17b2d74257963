// Measurements made through the layer on an image whose pixels are not square (rows 0.5 mm apart, columns
// 0.8 mm apart): each value is the analytic one, before and after each of the eight orientations, when the
// image is shown again, on the half-size companion, for new objects on a turned image, after a handle drag,
// and on the rulers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CDC.h"
#include "tests/pixels/ImageDatasetFixture.h"
#include "tests/platform/gdi_test_support.h"

namespace {

const std::string kMm = "mm", kMm2 = "mm\xB2", kDeg = "\xB0";
constexpr const char* kCodes[] = {"LTRB", "TRBL", "BLTR", "RBLT", "LBRT", "RTLB", "TLBR", "BRTL"};

struct TableCase {
    const char* name;
    int kind;
    std::vector<CPoint> points; // the defining points in order; a box gives its two corners
    double expected;            // on the full image, 0.8 mm across and 0.5 mm down
    double expectedHalf;        // on the half-size companion: an odd coordinate loses its last bit
    std::string unit;
};

// Full image 300 x 200 pixels; every value below is worked out in millimetres from the pixel steps.
const TableCase kCases[] = {
    {"line across", KindLine, {{10, 20}, {110, 20}}, 80.0, 80.0, kMm},
    {"line down", KindLine, {{10, 20}, {10, 120}}, 50.0, 50.0, kMm},
    {"line back across", KindLine, {{250, 150}, {150, 150}}, 80.0, 80.0, kMm},
    {"line down right", KindLine, {{10, 20}, {70, 100}}, 62.482, 62.482, kMm},             // hypot(48, 40)
    {"line up right", KindLine, {{20, 180}, {140, 100}}, 104.0, 104.0, kMm},               // hypot(96, 40)
    {"line shallow", KindLine, {{0, 0}, {200, 10}}, 160.078, 160.078, kMm},                // hypot(160, 5)
    {"angle near 0", KindAngle, {{200, 100}, {100, 100}, {200, 104}}, 1.432, 1.432, kDeg}, // atan(2 / 80)
    // Arms (80, 0) and (40, 40) mm: 45 degrees, 58 in pixels.
    {"angle 45", KindAngle, {{200, 100}, {100, 100}, {150, 180}}, 45.0, 45.0, kDeg},
    // Arms (40, 40) and (40, -40) mm: a right angle, 116 degrees in pixels.
    {"angle 90", KindAngle, {{150, 180}, {100, 100}, {150, 20}}, 90.0, 90.0, kDeg},
    {"angle 135", KindAngle, {{200, 100}, {100, 100}, {50, 180}}, 135.0, 135.0, kDeg},
    {"angle near 180", KindAngle, {{200, 100}, {100, 100}, {0, 104}}, 178.568, 178.568, kDeg},
    // A horizontal first line, the second rising (68.8, 40) mm: atan(40 / 68.8).
    {"cobb 30", KindCobbAngle, {{20, 50}, {120, 50}, {130, 60}, {216, 140}}, 30.174, 30.174, kDeg},
    // Lines along (80, 30) and (16, 40) mm.
    {"cobb 48", KindCobbAngle, {{20, 40}, {120, 100}, {140, 120}, {160, 200}}, 47.643, 47.643, kDeg},
    {"parallel lines", KindParallelLines, {{10, 20}, {110, 20}, {10, 60}, {110, 60}}, 20.0, 20.0, kMm},
    {"rectangle", KindRectangle, {{10, 20}, {110, 80}}, 2400.0, 2400.0, kMm2},      // 80 x 30
    {"ellipse even", KindEllipse, {{10, 20}, {110, 80}}, 1884.956, 1884.956, kMm2}, // pi 40 15
    {"ellipse odd", KindEllipse, {{10, 20}, {111, 81}}, 1935.535, 1884.956, kMm2},  // pi 40.4 15.25
    {"ellipse small odd", KindEllipse, {{10, 20}, {21, 27}}, 24.190, 18.850, kMm2}, // pi 4.4 1.75
    {"freehand triangle", KindFreehand, {{10, 10}, {110, 10}, {10, 90}}, 1600.0, 1600.0, kMm2}, // 80 x 40 / 2
    // A 100 x 80 pixel box less a notch of 100 x 50 / 2 from its bottom side.
    {"freehand concave",
     KindFreehand,
     {{20, 20}, {120, 20}, {120, 100}, {70, 50}, {20, 100}},
     2200,
     2200,
     kMm2},
};

// Builds the object through the layer, as the stored records and the tools do.
CDrawObj* Build(CDrawManager& layer, int kind, const std::vector<CPoint>& p) {
    switch (kind) {
    case KindLine:
        return layer.AddLine(p[0], p[1], TRUE);
    case KindAngle:
        return layer.AddAngle(p[0], p[1], p[2], TRUE);
    case KindCobbAngle:
        return layer.AddCobbAngle(p[0], p[1], p[2], p[3], TRUE);
    case KindParallelLines:
        return layer.AddParallelLines(p[0], p[1], p[2], p[3], TRUE);
    case KindRectangle:
        return layer.AddRectangle(CRect(p[0].x, p[0].y, p[1].x, p[1].y), TRUE);
    case KindEllipse:
        return layer.AddEllipse(CRect(p[0].x, p[0].y, p[1].x, p[1].y), TRUE);
    case KindFreehand:
        return layer.AddFreehand(static_cast<int>(p.size()), p.data(), TRUE);
    default:
        return nullptr;
    }
}

// The defining points of an object as it now lies.
std::vector<CPoint> PointsOf(const CDrawObj& o) {
    auto at = [](const CDoublePoint& d) { return CPoint(static_cast<int>(d.x), static_cast<int>(d.y)); };
    switch (o.m_nKind) {
    case KindLine:
        return {at(o.m_pt1), at(o.m_pt2)};
    case KindAngle:
        return {at(o.m_pt1), at(o.m_pt2), at(o.m_pt3)};
    case KindCobbAngle:
    case KindParallelLines:
        return {at(o.m_pt1), at(o.m_pt2), at(o.m_pt3), at(o.m_pt4)};
    case KindRectangle:
    case KindEllipse:
        return {at(CDoublePoint(o.m_rect.left, o.m_rect.top)),
                at(CDoublePoint(o.m_rect.right, o.m_rect.bottom))};
    case KindFreehand:
        return std::vector<CPoint>(o.m_pPoints.get(), o.m_pPoints.get() + o.m_nPoints);
    default:
        return {};
    }
}

// "%.1f unit": the number within the rounding of one decimal, and the unit.
void ExpectValue(const CString& text, double expected, const std::string& unit) {
    const std::string s = text.GetString();
    const std::size_t blank = s.find(' ');
    ASSERT_NE(blank, std::string::npos) << "'" << s << "'";
    EXPECT_NEAR(std::strtod(s.substr(0, blank).c_str(), nullptr), expected, 0.051) << s;
    EXPECT_EQ(s.substr(blank + 1), unit) << s;
}

bool Transposed(const char* code) {
    return code[0] == 'T' || code[0] == 'B';
}

class NonSquareImage : public ImageDatasetTest {
protected:
    NonSquareImage() {
        Fill(data, 200, 300, "0.5\\0.8");
        // The ".std" companion: half the pixels each way, each twice the size.
        Fill(companion, 100, 150, "1.0\\1.6");
        companion.m_reducedCompanion = 1;
    }
    void Fill(DcmData& d, WORD rows, WORD columns, const char* spacing) {
        const BYTE r[2] = {static_cast<BYTE>(rows & 0xFF), static_cast<BYTE>(rows >> 8)};
        const BYTE c[2] = {static_cast<BYTE>(columns & 0xFF), static_cast<BYTE>(columns >> 8)};
        ASSERT_TRUE(d.SetDataOfTag(r, 0x0028, 0x0010, 2));
        ASSERT_TRUE(d.SetDataOfTag(c, 0x0028, 0x0011, 2));
        ASSERT_TRUE(d.SetDataOfTag("MONOCHROME2", 0x0028, 0x0004, DcmData::kTextLength));
        ASSERT_TRUE(d.SetDataOfTag(spacing, 0x0028, 0x0030, DcmData::kTextLength));
    }
    // The picture's own turns leave the dataset in the code, its extent swapped by a quarter turn.
    static void TurnWithThePicture(DcmData& d, const char* code) {
        if (Transposed(code) != Transposed(PixelsOf(d).GetOrientation()))
            std::swap(d.m_columns, d.m_rows);
        PixelsOf(d).SetOrientation(code);
    }

    DcmData companion;
};

class MeasureTable : public NonSquareImage, public ::testing::WithParamInterface<TableCase> {};

TEST_P(MeasureTable, AnalyticValueInEveryOrientation) {
    const TableCase& c = GetParam();
    for (bool half : {false, true}) {
        for (const char* code : kCodes) {
            SCOPED_TRACE(std::string(half ? "half size, " : "full size, ") + code);
            DcmData& image = half ? companion : data;
            const double expected = half ? c.expectedHalf : c.expected;
            PixelsOf(data).SetOrientation("LTRB");
            PixelsOf(companion).SetOrientation("LTRB");
            data.m_columns = 300, data.m_rows = 200;
            companion.m_columns = 150, companion.m_rows = 100;

            CDrawManager layer;
            layer.m_pDataset = &data;
            CDrawObj* o = Build(layer, c.kind, c.points);
            ASSERT_NE(o, nullptr);
            if (c.kind != KindFreehand) { // its text is made before its points, at the next recompute
                SCOPED_TRACE("as made");
                ExpectValue(o->m_strMeasure, c.expected, c.unit);
            }
            layer.UpdateAllMeasures();
            ExpectValue(o->m_strMeasure, c.expected, c.unit);
            if (half) {
                // The image shown again from its companion.
                layer.SetHalfResolution(TRUE);
                layer.m_pDataset = &companion;
                layer.UpdateAllMeasures();
                ExpectValue(o->m_strMeasure, expected, c.unit);
            }

            ASSERT_EQ(layer.ChangeOrientation("LTRB", code, 1.0f), 1);
            TurnWithThePicture(image, code);
            {
                SCOPED_TRACE("turned with the picture");
                layer.UpdateAllMeasures();
                ExpectValue(o->m_strMeasure, expected, c.unit);
            }
            {
                // Shown again: a dataset fresh from its file, the layer kept turned.
                SCOPED_TRACE("shown again");
                TurnWithThePicture(image, "LTRB");
                layer.UpdateAllMeasures();
                ExpectValue(o->m_strMeasure, expected, c.unit);
                TurnWithThePicture(image, code);
            }
            {
                SCOPED_TRACE("made on the turned image");
                CDrawObj* again = Build(layer, c.kind, PointsOf(*o));
                ASSERT_NE(again, nullptr);
                if (c.kind != KindFreehand)
                    ExpectValue(again->m_strMeasure, expected, c.unit);
                layer.UpdateAllMeasures();
                ExpectValue(again->m_strMeasure, expected, c.unit);
            }
            // Back to the stored orientation: every object where it was (at full size; the companion's
            // return is checked on its own below).
            TurnWithThePicture(image, "LTRB");
            ASSERT_EQ(layer.ChangeOrientation(code, "LTRB", 1.0f), 1);
            if (!half) {
                EXPECT_EQ(PointsOf(*o), c.points);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeasureTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

// A 100-column line reads 80 mm, and still 80 mm once the image is turned and its columns run down.
TEST_F(NonSquareImage, HandleDragAfterAQuarterTurn) {
    CDrawManager layer;
    layer.m_pDataset = &data;
    CDrawObj* line = layer.AddLine(CPoint(10, 20), CPoint(110, 20), TRUE);
    EXPECT_EQ(line->m_strMeasure, "80.0 mm");
    layer.ChangeOrientation("LTRB", "TRBL", 1.0f);
    layer.SetViewTransform(CRect(0, 0, 200, 300), 0, 0, 1.0f);
    ASSERT_EQ(line->m_pt2, CDoublePoint(20, 189));
    // Ten more stored columns, dragged upward on the screen.
    ASSERT_EQ(line->MoveHandle(2, 0, -10, &layer, FALSE), 1);
    EXPECT_EQ(line->m_pt2, CDoublePoint(20, 179));
    EXPECT_EQ(line->m_strMeasure, "88.0 mm");
}

// A horizontal ruler measures across the screen: the column spacing, the row spacing once turned.
TEST_F(NonSquareImage, RulersFollowTheTurn) {
    gditest::Canvas canvas(200, 200);
    CDC dc;
    dc.Attach(canvas.dc());
    CDrawManager layer;
    layer.m_pDataset = &data;
    layer.SetViewTransform(CRect(0, 0, 300, 200), 0, 0, 1.0f);
    CDrawObj* across = layer.ShowRuler(10, 10, TRUE, 1);
    CDrawObj* down = layer.ShowRuler(150, 20, TRUE, 0);
    ASSERT_NE(across, nullptr);
    ASSERT_NE(down, nullptr);
    across->m_nRulerLength = 20;
    down->m_nRulerLength = 20;
    layer.Draw(&dc, 1);
    canvas.Save("rulers_non_square");
    EXPECT_EQ(across->m_pt2.x, 10 + 25 + 1) << "20 mm of 0.8 mm columns";
    EXPECT_EQ(down->m_pt2.y, 20 + 40 + 1) << "20 mm of 0.5 mm rows";
    EXPECT_EQ(canvas.At(34, 10), gditest::kWhite);
    EXPECT_EQ(canvas.At(45, 10), gditest::kBlack);
    EXPECT_EQ(canvas.At(150, 58), gditest::kWhite);
    layer.ChangeOrientation("LTRB", "BLTR", 1.0f);
    layer.SetViewTransform(CRect(0, 0, 200, 300), 0, 0, 1.0f);
    canvas.Fill(gditest::kBlack);
    layer.Draw(&dc, 1);
    canvas.Save("rulers_non_square_turned");
    EXPECT_EQ(across->m_pt2.x, 10 + 40 + 1) << "the stored rows run across";
    EXPECT_EQ(down->m_pt2.y, 20 + 25 + 1) << "the stored columns run down";
    EXPECT_EQ(canvas.At(45, 10), gditest::kWhite);
    EXPECT_EQ(canvas.At(150, 58), gditest::kBlack);
    dc.Detach();
}

// The companion's layer holds its objects at half scale on the companion's own extent: a turn of the
// picture (150 x 100 pixels) undone through the orientation codes brings every object back.
TEST_F(NonSquareImage, CompanionTurnsUseItsRealSizeOnce) {
    for (const char* code : {"TRBL", "BLTR", "TLBR", "BRTL"}) {
        SCOPED_TRACE(code);
        companion.m_columns = 150, companion.m_rows = 100;
        PixelsOf(companion).SetOrientation("LTRB");
        CDrawManager layer;
        layer.SetHalfResolution(TRUE);
        layer.m_pDataset = &companion;
        CDrawObj* line = layer.AddLine(CPoint(140, 90), CPoint(5, 7), TRUE);
        // The picture turns as the control turns it: its own extent.
        layer.ChangeOrientation("LTRB", code, 1.0f);
        EXPECT_GE(line->m_pt1.x, 0);
        EXPECT_GE(line->m_pt1.y, 0);
        EXPECT_LT(line->m_pt1.x, Transposed(code) ? 100 : 150);
        EXPECT_LT(line->m_pt1.y, Transposed(code) ? 150 : 100);
        // Undoing all transformations resets the picture first, then brings the objects back.
        layer.ChangeOrientation(code, "LTRB", 1.0f);
        EXPECT_EQ(line->m_pt1, CDoublePoint(140, 90));
        EXPECT_EQ(line->m_pt2, CDoublePoint(5, 7));
    }
    // The control's own step from the picture's extent, then the undo.
    CDrawManager layer;
    layer.SetHalfResolution(TRUE);
    layer.m_pDataset = &companion;
    companion.m_columns = 150, companion.m_rows = 100;
    CDrawObj* line = layer.AddLine(CPoint(140, 90), CPoint(5, 7), TRUE);
    layer.RotateLeft(149, 99);
    EXPECT_EQ(line->m_pt1, CDoublePoint(90, 9));
    layer.ChangeOrientation("TRBL", "LTRB", 1.0f);
    EXPECT_EQ(line->m_pt1, CDoublePoint(140, 90));
}

// A flip or a turn moves the outline's points, never its area.
TEST_F(NonSquareImage, FreehandAreaKeepsUnderFlipsAndTurns) {
    const CPoint triangle[] = {{13, 7}, {71, 29}, {30, 66}};
    CDrawManager layer;
    layer.m_pDataset = &data;
    CDrawObj* o = layer.AddFreehand(3, triangle, TRUE);
    layer.UpdateAllMeasures();
    const CString before = o->m_strMeasure;
    // Half the cross product of the sides (58, 22) and (17, 59): 1524 square pixels of 0.4 mm2.
    EXPECT_EQ(before, CString("609.6 mm\xB2"));
    for (const char* code : kCodes) {
        SCOPED_TRACE(code);
        layer.ChangeOrientation(layer.m_szOrientation, code, 1.0f);
        layer.UpdateAllMeasures();
        EXPECT_EQ(o->m_strMeasure, before);
    }
}

} // namespace
