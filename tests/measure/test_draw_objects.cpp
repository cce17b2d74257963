// Annotation objects drawn by their layer on an off-screen canvas: shadows, selection, arcs, texts and the
// placement of measurement labels, checked by pixels. Renders are kept under renders/ in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kWhite;

constexpr COLORREF kGrey = RGB(128, 128, 128);

// A layer with no window, drawing at zoom z onto a grey canvas.
struct Scene {
    Canvas canvas;
    CDrawManager layer;
    Scene(int width, int height, float zoom = 1.0f) : canvas(width, height, kGrey) {
        layer.SetViewTransform(CRect(0, 0, width, height), 0, 0, zoom);
    }
    void Draw(int width = 1) {
        CDC dc;
        dc.Attach(canvas.dc());
        layer.Draw(&dc, width);
        dc.Detach();
    }
    // Whether a pixel of the colour lies within one pixel of (x, y).
    bool Near(int x, int y, COLORREF colour) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (canvas.At(x + dx, y + dy) == colour)
                    return true;
        return false;
    }
    COLORREF At(int x, int y) const { return canvas.At(x, y); }
};

TEST(DrawObjects, SegmentShadowsSitBesideTheStroke) {
    struct Case {
        const char* name;
        CPoint a, b;
        CPoint shadowOfA; // where the shadow of the first point lands
    } cases[] = {
        {"down-right", {10, 10}, {40, 25}, {11, 9}},
        {"up-right", {10, 25}, {40, 10}, {11, 26}},
        {"horizontal", {10, 20}, {40, 20}, {11, 19}},
        {"down-left", {40, 10}, {10, 25}, {41, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(60, 40);
        scene.layer.AddLine(c.a, c.b, TRUE);
        scene.Draw();
        scene.canvas.Save(std::string("line_") + c.name);
        EXPECT_EQ(scene.At(c.a.x, c.a.y), kWhite) << "the stroke starts on its point";
        EXPECT_EQ(scene.At(c.shadowOfA.x, c.shadowOfA.y), kBlack) << "the shadow is displaced";
    }
    Scene flat(60, 40);
    flat.layer.AddLine(CPoint(10, 20), CPoint(40, 20), TRUE);
    flat.Draw();
    for (int x = 10; x < 40; ++x) {
        EXPECT_EQ(flat.At(x, 20), kWhite) << "a horizontal line keeps its row, x " << x;
        EXPECT_EQ(flat.At(x, 21), kGrey);
    }
}

TEST(DrawObjects, SelectedObjectHasNoShadowAndShowsItsHandles) {
    Scene scene(60, 40);
    CDrawObj* line = scene.layer.AddLine(CPoint(10, 20), CPoint(40, 20), TRUE);
    scene.layer.Select(line);
    scene.Draw();
    scene.canvas.Save("line_selected");
    const COLORREF select = RGB(0xF8, 0x8A, 0x16);
    EXPECT_EQ(scene.At(25, 20), select);
    EXPECT_EQ(scene.At(25, 19), kGrey) << "no shadow";
    EXPECT_TRUE(scene.Near(40 - 5, 20 - 5, select)) << "a handle square at the end";
}

// The print widths: every shadow moves by the width and every stroke is that wide.
TEST(DrawObjects, PrintWidthsMoveShadowsAndWidenStrokes) {
    for (int w : {1, 2, 4}) {
        SCOPED_TRACE(w);
        Scene scene(80, 80);
        scene.layer.AddRectangle(CRect(10, 10, 50, 50), TRUE);
        scene.Draw(w);
        scene.canvas.Save("rectangle_w" + std::to_string(w));
        for (int i = 0; i < w; ++i)
            EXPECT_EQ(scene.At(30, 10 + i), kWhite) << "the stroke inside the frame, row " << 10 + i;
        EXPECT_EQ(scene.At(30, 10 + w), kBlack) << "the shadow's top edge below the stroke";
        EXPECT_EQ(scene.At(30, 10 + 2 * w), kGrey) << "the hollow inside";
        EXPECT_EQ(scene.At(50 + w - 1, 30), kBlack) << "the shadow's right edge";
        EXPECT_EQ(scene.At(50 + w, 30), kGrey);
    }
}

// The arc of an angle sweeps counter-clockwise from the second arm to the first below 180 degrees and from
// the first to the second above.
TEST(DrawObjects, AngleArcDirection) {
    struct Case {
        float angle;
        bool betweenTheArms; // the quarter from east (first arm) up to north (second arm)
    } cases[] = {{120, false}, {200, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Scene scene(100, 100);
        CDrawObj* angle = scene.layer.AddAngle(CPoint(80, 50), CPoint(50, 50), CPoint(50, 20), TRUE);
        angle->m_fAngle = c.angle;
        scene.Draw();
        scene.canvas.Save("angle_arc_" + std::to_string(static_cast<int>(c.angle)));
        EXPECT_EQ(scene.Near(57, 43, kWhite), c.betweenTheArms) << "north-east";
        EXPECT_EQ(scene.Near(43, 57, kWhite), !c.betweenTheArms) << "south-west";
        EXPECT_EQ(scene.Near(40, 50, kWhite), !c.betweenTheArms) << "west";
    }
}

TEST(DrawObjects, EveryKindDrawsAtZoomOneAndTwo) {
    struct Case {
        const char* name;
        CDrawObj* (*add)(CDrawManager&);
        CPoint stroke; // an image point on the stroke
    } cases[] = {
        {"rectangle", [](CDrawManager& l) { return l.AddRectangle(CRect(5, 5, 30, 20), TRUE); }, {15, 5}},
        {"ellipse", [](CDrawManager& l) { return l.AddEllipse(CRect(5, 5, 31, 21), TRUE); }, {18, 5}},
        {"arrow",
         [](CDrawManager& l) { return l.AddArrow(CPoint(5, 20), CPoint(35, 20), "", 16, TRUE); },
         {10, 20}},
        {"cobb",
         [](CDrawManager& l) { return l.AddCobbAngle(CPoint(5, 5), CPoint(35, 5), CPoint(35, 25), CPoint(5, 25), TRUE); },
         {20, 25}},
        {"local zoom", [](CDrawManager& l) { return l.AddLocalZoom(CRect(5, 5, 30, 20), TRUE); }, {5, 12}},
    };
    for (float zoom : {1.0f, 2.0f})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
            Scene scene(100, 70, zoom);
            c.add(scene.layer);
            scene.Draw();
            scene.canvas.Save(std::string("kind_") + c.name + "_zoom" + std::to_string(static_cast<int>(zoom)));
            const int x = static_cast<int>(c.stroke.x * zoom), y = static_cast<int>(c.stroke.y * zoom);
            EXPECT_EQ(scene.At(x, y), kWhite);
            EXPECT_TRUE(scene.Near(x + 1, y + 1, kBlack) || scene.Near(x + 1, y - 1, kBlack)) << "its shadow";
        }
}

TEST(DrawObjects, ZeroLengthArrowDrawsNothing) {
    Scene scene(40, 40);
    scene.layer.AddArrow(CPoint(20, 20), CPoint(20, 20), "", 16, TRUE);
    scene.Draw();
    EXPECT_EQ(scene.canvas.Count(kGrey), 40 * 40);
}

TEST(DrawObjects, SelectedFreeTextShowsItsHeight) {
    int rightmost[2] = {0, 0};
    for (int selected : {0, 1}) {
        Scene scene(200, 60);
        CDrawObj* text = scene.layer.AddText(CPoint(10, 10), "Genou", 26, TRUE);
        if (selected)
            scene.layer.Select(text);
        scene.Draw();
        scene.canvas.Save(selected ? "text_selected" : "text");
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (scene.At(x, y) != kGrey && scene.At(x, y) != kBlack)
                    rightmost[selected] = std::max(rightmost[selected], x);
        EXPECT_LE(rightmost[0], text->m_rcText.right + 1) << "unselected: the text alone";
    }
    EXPECT_GT(rightmost[1], rightmost[0] + 20) << "selected: \"-26\" follows";
}

// Measurement labels: beside the right anchor, pulled inside the canvas at its right edge, never above its
// top, and 6 right of and 7 below a free-hand line's rightmost point.
TEST(DrawObjects, MeasurementLabelPlacement) {
    struct Case {
        const char* name;
        CPoint a, b;
        int left, top, right; // -1: not checked
    } cases[] = {
        {"right edge", {150, 50}, {195, 60}, -1, -1, 199},
        {"top", {10, 5}, {40, 2}, -1, 0, -1},
        {"beside", {10, 40}, {40, 60}, 43, 63, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(200, 100);
        CDrawObj* line = scene.layer.AddLine(c.a, c.b, TRUE);
        line->m_strMeasure = "12.3 mm";
        scene.Draw();
        scene.canvas.Save(std::string("label_") + c.name);
        const CRect r = line->m_pLabel->m_rcText;
        EXPECT_FALSE(r.IsRectEmpty());
        if (c.left >= 0) {
            EXPECT_EQ(r.left, c.left);
        }
        if (c.top >= 0) {
            EXPECT_EQ(r.top, c.top);
        }
        if (c.right >= 0) {
            EXPECT_EQ(r.right, c.right);
        }
        int inked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inked += scene.At(x, y) == kWhite;
        EXPECT_GT(inked, 20) << "the text is drawn there";
    }

    Scene scene(200, 100);
    const CPoint points[] = {{20, 50}, {60, 40}, {40, 70}};
    CDrawObj* freehand = scene.layer.AddFreehand(3, points, TRUE);
    freehand->m_strMeasure = "5.0 U";
    freehand->m_bShowMeasure = 1;
    scene.Draw();
    scene.canvas.Save("label_freehand");
    EXPECT_EQ(freehand->m_rcText.left, 66);
    EXPECT_EQ(freehand->m_rcText.bottom, 47);
}

// The view's own texts (window values, orientation letters) are drawn over the layer: a label that would
// fall on one of their boxes moves clear of them, up or down, and of the shape it measures, and stays on the
// canvas; a label clear of them stays where it was. An arrow's text too, kept on the canvas at its edge.
TEST(DrawObjects, MeasurementLabelsKeepClearOfTheViewTexts) {
    // Two stacked text lines in the bottom right corner and one in the top right corner of a 128 x 128 view.
    const std::vector<RECT> texts = {{70, 100, 128, 114}, {70, 113, 128, 127}, {60, 0, 128, 14}};
    struct Case {
        const char* name;
        int kind; // 0 line, 1 rectangle, 2 ellipse, 3 arrow from its tail a to its tip b
        CPoint a, b;
        bool moves;
    } cases[] = {
        {"ellipse by the bottom texts", 2, {94, 94}, {120, 120}, true},
        {"rectangle by the bottom texts", 1, {60, 70}, {100, 104}, true},
        {"line under the top text", 0, {20, 30}, {100, 12}, true},
        {"ellipse clear of the texts", 2, {20, 40}, {50, 60}, false},
        {"arrow's text by the bottom texts", 3, {110, 104}, {60, 90}, true},
        {"arrow's text at the right edge", 3, {124, 50}, {90, 40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto add = [&](Scene& scene, bool label = true) {
            if (c.kind == 3) {
                CDrawObj* arrow = scene.layer.AddArrow(c.a, c.b, label ? "lesion" : "", 16, TRUE);
                return label ? arrow->m_pLabel : arrow;
            }
            CDrawObj* object = c.kind == 0   ? scene.layer.AddLine(c.a, c.b, TRUE)
                               : c.kind == 1 ? scene.layer.AddRectangle(CRect(c.a, c.b), TRUE)
                                             : scene.layer.AddEllipse(CRect(c.a, c.b), TRUE);
            object->m_strMeasure = label ? "12.3 mm" : "";
            object->m_bShowMeasure = label;
            return object;
        };
        Scene bare(128, 128); // the shape without its label
        add(bare, false);
        bare.Draw();
        Scene free(128, 128);
        const CDrawObj* alone = add(free);
        free.Draw();
        Scene scene(128, 128);
        const CDrawObj* object = add(scene);
        scene.layer.SetKeepClear(texts);
        scene.Draw();
        scene.canvas.Save(std::string("label_clear_") + c.name);
        const CRect before = alone->m_rcText, r = object->m_rcText;
        ASSERT_FALSE(r.IsRectEmpty());
        EXPECT_EQ(r != before, c.moves);
        if ((c.kind == 1 || c.kind == 2) && c.moves) {
            // Moved, it keeps off the shape it measures as well.
            const CRect shape = CRect(c.a, c.b);
            EXPECT_FALSE(r.left < shape.right + 2 && shape.left - 1 < r.right + 1 &&
                         r.top < shape.bottom + 2 && shape.top - 1 < r.bottom + 1)
                << "label " << r.left << "," << r.top << " " << r.right << "," << r.bottom << " on its shape";
        }
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom + 1, 128);
        EXPECT_GE(r.left, 0);
        EXPECT_LE(r.right + 1, 128);
        for (const RECT& t : texts) {
            // The label with its shadow, one pixel right and down.
            EXPECT_FALSE(r.left < t.right && t.left < r.right + 1 && r.top < t.bottom && t.top < r.bottom + 1)
                << "label " << r.left << "," << r.top << " " << r.right << "," << r.bottom << " on a text box";
            int ink = 0;
            for (int y = t.top; y < t.bottom; ++y)
                for (int x = t.left; x < t.right; ++x)
                    ink += scene.At(x, y) == kWhite && bare.At(x, y) != kWhite;
            EXPECT_EQ(ink, 0) << "label ink in the text box at " << t.left << "," << t.top;
        }
        int inked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inked += scene.At(x, y) == kWhite;
        EXPECT_GT(inked, 20) << "the text is drawn there";
    }
}

TEST(DrawObjects, HiddenLabelsDrawNothing) {
    Scene scene(100, 60);
    CDrawObj* line = scene.layer.AddLine(CPoint(10, 10), CPoint(11, 10), TRUE);
    line->m_strMeasure = "12.3 mm";
    line->m_bTextVisible = 0;
    CDrawObj* text = scene.layer.AddText(CPoint(50, 30), "Genou", 26, TRUE);
    text->m_bTextVisible = 0;
    scene.Draw();
    int drawn = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 20; x < 100; ++x)
            drawn += scene.At(x, y) != kGrey;
    EXPECT_EQ(drawn, 0);
}

} // namespace
