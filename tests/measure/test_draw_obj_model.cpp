// The annotation object's constructors, copies and colours.
#include <gtest/gtest.h>

#include <memory>

#include "measure/AnnotTextSizes.h"
#include "measure/CDrawObj.h"
#include "platform/gdi/fonts.h"

namespace {

// Checks the state CDrawObj objects hold after construction, after CopyFrom and after points are
// appended, by reading their public fields back. Construction is driven by a table of factories;
// most copy tests fill a source with values unlike the defaults, copy it into a
// default-constructed object and compare. CopyFrom hands a new label back as a raw pointer in
// m_pLabel, so tests that expect one take it into a unique_ptr. The text sizes are state shared by
// the whole process, so the test that changes them must put them back.
struct ConstructorCase {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing. The
    // object is built only when the loop reaches its row.
    std::unique_ptr<CDrawObj> (*make)();
    int kind;
    BOOL showMeasure, showDensity;
    const char* unit;
    const char* densityUnit;
    // Height inside the LOGFONT of m_pFont, not the m_nFontHeight field, which is expected to be
    // 26 whichever constructor ran.
    int fontHeight;
    int fontWeight;
};

TEST(DrawObjModel, ConstructorsSetKindFlagsUnitsAndFont) {
    const char degree[] = "\xB0";
    // The arguments select the kind: none or one point gives text, two points a line, three an
    // angle and four a Cobb angle. Only the line has a density unit, and only the one-point text
    // starts with a 26-high bold font.
    const ConstructorCase cases[] = {
        {"default", [] { return std::make_unique<CDrawObj>(); }, KindText, 1, 1, "", "", 16, FW_NORMAL},
        {"text at point", [] { return std::make_unique<CDrawObj>(3, 4); }, KindText, 0, 0, "", "", 26,
         FW_BOLD},
        {"line", [] { return std::make_unique<CDrawObj>(1, 2, 3, 4); }, KindLine, 1, 1, "U", "HU", 16,
         FW_NORMAL},
        {"angle", [] { return std::make_unique<CDrawObj>(1, 2, 3, 4, 5, 6); }, KindAngle, 1, 0, degree, "",
         16, FW_NORMAL},
        {"cobb", [] { return std::make_unique<CDrawObj>(1, 2, 3, 4, 5, 6, 7, 8); }, KindCobbAngle, 1, 0,
         degree, "", 16, FW_NORMAL},
    };
    for (const ConstructorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto obj = c.make();
        EXPECT_EQ(obj->m_nKind, c.kind);
        EXPECT_EQ(obj->m_bShowMeasure, c.showMeasure);
        EXPECT_EQ(obj->m_bShowDensity, c.showDensity);
        EXPECT_STREQ(obj->m_strUnit, c.unit);
        EXPECT_STREQ(obj->m_strDensityUnit, c.densityUnit);
        EXPECT_EQ(obj->m_nFontHeight, 26);
        LOGFONT font{};
        // Stops the test here on failure, since the checks below would otherwise read a LOGFONT
        // that was never filled.
        ASSERT_TRUE(obj->m_pFont && obj->m_pFont->GetLogFont(&font));
        EXPECT_EQ(font.lfHeight, c.fontHeight);
        EXPECT_EQ(font.lfWeight, c.fontWeight);
        EXPECT_STREQ(font.lfFaceName, "Arial");
        EXPECT_EQ(obj->m_pLabel, nullptr);
        EXPECT_EQ(obj->m_fZoom, 1.0f);
        EXPECT_EQ(obj->GetColor(), 0xFFFFFFu);
        EXPECT_EQ(obj->GetSelectColor(), 0x168AF8u);
    }
    const CDrawObj cobb(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(cobb.m_pt4, CDoublePoint(7, 8));
}

TEST(DrawObjModel, FontsFollowTheSharedTextSizes) {
    AnnotTextSizes& sizes = GetAnnotTextSizes();
    sizes.measure = 20;
    sizes.text = 30;
    // Both objects must be built while the changed sizes are in force. The defaults return before
    // the first check, yet the fonts still report 20 and 30, which shows that the size is read at
    // construction.
    const CDrawObj line(0, 0, 1, 1), text(0, 0);
    sizes.measure = AnnotTextSizes::kDefaultMeasure;
    sizes.text = AnnotTextSizes::kDefaultText;
    LOGFONT font{};
    line.m_pFont->GetLogFont(&font);
    EXPECT_EQ(font.lfHeight, 20);
    text.m_pFont->GetLogFont(&font);
    EXPECT_EQ(font.lfHeight, 30);
}

// Builds the source of a copy: every kind with some geometry, a zoom and an offset.
std::unique_ptr<CDrawObj> Source(int kind) {
    auto s = std::make_unique<CDrawObj>(10, 20, 30, 40);
    // The kind is replaced after the line constructor has run, so units, flags and font are those
    // of a line whatever kind is asked for.
    s->m_nKind = static_cast<DrawObjKind>(kind);
    s->m_rect = CDoubleRect(1, 2, 3, 4);
    s->m_strText = "note";
    s->m_nFontHeight = 33;
    // Zoom, offset and carry differ from the 1, (0, 0) and 0 expected in a copy, so a copy that
    // took them over would fail.
    s->m_fZoom = 2.5f;
    s->m_ptOffset = CPoint(7, 9);
    s->m_fCarryX = 0.5f;
    s->m_nFrame = 3;
    // Point i is (i, 2i), so the last of the four is (3, 6).
    for (int i = 0; i < 4; ++i)
        s->AddPoint(CPoint(i, 2 * i), nullptr);
    return s;
}

TEST(DrawObjModel, CopyBuildsTheLabelTheKindWants) {
    struct Case {
        int kind;
        bool label;
    } const cases[] = {{KindLine, true},           {KindRectangle, true},
                       {KindEllipse, true},        {KindAngle, true},
                       {KindText, false},          {KindArrow, true},
                       {KindFreehand, true},       {KindSelectRect, false},
                       {KindVerticalRuler, false}, {KindHorizontalRuler, false},
                       {KindLocalZoom, false},     {KindCobbAngle, true},
                       {KindParallelLines, true},  {KindGonometry, true},
                       {KindCoxometry, true},      {KindContour, true},
                       {KindStitchPoints, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto source = Source(c.kind);
        CDrawObj copy;
        ASSERT_EQ(copy.CopyFrom(source.get()), 1);
        // Declared after the copy, so the label is destroyed first, while its m_pOwner still
        // points to a live object.
        std::unique_ptr<CDrawObj> label(copy.m_pLabel); // the layer would own it
        EXPECT_EQ(copy.m_nKind, c.kind);
        EXPECT_EQ(copy.m_pt2, CDoublePoint(30, 40));
        EXPECT_EQ(copy.m_rect, CDoubleRect(1, 2, 3, 4));
        EXPECT_EQ(copy.m_nFrame, 3);
        // The copy takes the view state of its new layer at the next drawing.
        EXPECT_EQ(copy.m_fZoom, 1.0f);
        EXPECT_EQ(copy.m_ptOffset, CPoint(0, 0));
        EXPECT_EQ(copy.m_fCarryX, 0.0f);
        ASSERT_EQ(label != nullptr, c.label);
        if (!label)
            continue;
        EXPECT_EQ(label->m_nKind, KindText);
        EXPECT_EQ(label->m_pOwner, &copy);
        // Only an arrow's label shows text: it takes over the source's "note" and height 33.
        // Labels of the other kinds start hidden and empty at height 26.
        EXPECT_EQ(label->m_bTextVisible, c.kind == KindArrow);
        EXPECT_STREQ(label->m_strText, c.kind == KindArrow ? "note" : "");
        EXPECT_EQ(label->m_nFontHeight, c.kind == KindArrow ? 33 : 26);
    }
}

TEST(DrawObjModel, CopiedPointListsAreTheirOwn) {
    for (int kind : {KindFreehand, KindContour}) {
        const auto source = Source(kind);
        CDrawObj copy;
        copy.CopyFrom(source.get());
        std::unique_ptr<CDrawObj> label(copy.m_pLabel);
        ASSERT_EQ(copy.m_nPoints, 4);
        EXPECT_NE(copy.m_pPoints.get(), source->m_pPoints.get());
        EXPECT_EQ(copy.m_pPoints[3], CPoint(3, 6));
        // Changing the source after the copy reveals a shared buffer even if the pointer check
        // were dropped.
        source->m_pPoints[3] = CPoint(99, 99);
        EXPECT_EQ(copy.m_pPoints[3], CPoint(3, 6));
    }
}

TEST(DrawObjModel, CopiedConstructionsKeepTheirPlacedCount) {
    struct Case {
        int kind;
        int placed;
    } const cases[] = {{KindGonometry, 11}, {KindGonometry, 7}, {KindCoxometry, 6}, {KindCoxometry, 3}};
    // Both arrays are filled and compared whichever kind is set, and beyond the placed count: with
    // 7 placed, slot 10 must still arrive as (110, 190).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " with " << c.placed);
        CDrawObj source;
        source.m_nKind = static_cast<DrawObjKind>(c.kind);
        for (int i = 0; i < CDrawObj::kGonoPoints; ++i)
            source.m_ptGono[i] = CPoint(100 + i, 200 - i);
        for (int i = 0; i < CDrawObj::kCoxoPoints; ++i)
            source.m_ptCoxo[i] = CPoint(50 + i, 60 + i);
        source.m_nPoints = c.placed;
        CDrawObj copy;
        copy.CopyFrom(&source);
        std::unique_ptr<CDrawObj> label(copy.m_pLabel);
        EXPECT_EQ(copy.m_nPoints, c.placed);
        EXPECT_EQ(copy.m_ptGono[10], CPoint(110, 190));
        EXPECT_EQ(copy.m_ptCoxo[9], CPoint(59, 69));
    }
}

TEST(DrawObjModel, CopyOfALocalZoomKeepsTheWindowHandleButNotTheLink) {
    CDrawObj source;
    source.m_nKind = KindLocalZoom;
    source.m_zoomWndLinked = true;
    // An arbitrary number that the test only compares, not the handle of a window it created.
    source.m_nZoomWndId = reinterpret_cast<HWND>(0x2000);
    source.m_fZoomFactor3 = 3.0f;
    CDrawObj copy;
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.m_pLabel, nullptr);
    EXPECT_FALSE(copy.m_zoomWndLinked);
    EXPECT_EQ(copy.m_nZoomWndId, source.m_nZoomWndId);
    EXPECT_EQ(copy.m_fZoomFactor3, 3.0f);
}

TEST(DrawObjModel, CopyFromNothingOnlyForgetsTheUnits) {
    CDrawObj obj(1, 2, 3, 4);
    // Set beforehand so that the reset is visible; a null source returns 0 but still clears this
    // flag, leaving kind and geometry alone.
    obj.m_bUnitsResolved = 1;
    EXPECT_EQ(obj.CopyFrom(nullptr), 0);
    EXPECT_EQ(obj.m_bUnitsResolved, 0);
    EXPECT_EQ(obj.m_nKind, KindLine);
    EXPECT_EQ(obj.m_pt2, CDoublePoint(3, 4));
}

TEST(DrawObjModel, GonometryAppendsStayInsideTheirSlots) {
    CDrawObj obj;
    obj.m_nKind = KindGonometry;
    // The first append fills slots 0 to 4 with the same point. The loop then continues at slot 5,
    // so i = 6 lands in slot 11, and the surplus appends must neither overwrite it nor spill into
    // m_ptCoxo.
    obj.AddGonometryPoint(CPoint(100, 200), nullptr);
    EXPECT_EQ(obj.m_nPoints, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(obj.m_ptGono[i], CPoint(100, 200));
    for (int i = 0; i < 20; ++i)
        obj.AddGonometryPoint(CPoint(i, i), nullptr);
    EXPECT_EQ(obj.m_nPoints, CDrawObj::kGonoSlots);
    EXPECT_EQ(obj.m_ptGono[11], CPoint(6, 6));
    EXPECT_EQ(obj.m_ptCoxo[0], CPoint(0, 0));

    // The kind stays at the default here. Unlike gonometry, the first append takes one slot, so
    // point i lands in slot i and slot 9 keeps (9, 9) after 15 appends.
    CDrawObj coxo;
    for (int i = 0; i < 15; ++i)
        coxo.AddCoxometryPoint(CPoint(i, i), nullptr);
    EXPECT_EQ(coxo.m_nPoints, CDrawObj::kCoxoPoints);
    EXPECT_EQ(coxo.m_ptCoxo[9], CPoint(9, 9));
}

} // namespace
