// The mouse tools of the annotation layer driven as the control drives them: presses, moves and releases in
// window pixels (the control holding the mouse capture from each press to its release), with Ctrl and the
// space bar injected into the platform's live key state. Each gesture is checked for the object it leaves,
// its defining points, the tool state, the tool-finished flag and the guided prompts; the tools' measured
// values are checked against the geometry before and after a move, a resize by a handle and an undo.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "measure/AnnotTextSizes.h"
#include "measure/CDrawManager.h"
#include "measure/CKXEdit.h"
#include "measure/MouseToolState.h"
#include "pixels/PixelState.h"
#include "platform/mfc/CDC.h"
#include "tests/pixels/ImageDatasetFixture.h"
#include "tests/support/ui_test_support.h"

namespace uitest {
namespace {

// The SOP class UID of CT Image Storage. CtImage() puts it on the dataset, and the density texts
// expected afterwards are in HU.
const char kCtImage[] = "1.2.840.10008.5.1.4.1.1.2";

// Every prompt key reads as its last word, so the sequence is legible.
const char kPrompts[] = "MsgZT_MiniViewFrame_CentreFemoral#CentreFemoral\n"
                        "MsgZT_MiniViewFrame_Pointtibiale#Pointtibiale\n"
                        "MsgZT_MiniViewFrame_2Pointtibiale#2Pointtibiale\n"
                        "MsgZT_MiniViewFrame_1PointCondyles#1PointCondyles\n"
                        "MsgZT_MiniViewFrame_2PointCondyles#2PointCondyles\n"
                        "MsgZT_MiniViewFrame_1PointMalleole#1PointMalleole\n"
                        "MsgZT_MiniViewFrame_2PointMalleole#2PointMalleole\n"
                        "MsgZT_MiniViewFrame_BordInferoD#BordInferoD\n"
                        "MsgZT_MiniViewFrame_BordInferoG#BordInferoG\n"
                        "MsgZT_MiniViewFrame_PointExternD#PointExternD\n"
                        "MsgZT_MiniViewFrame_PointExternG#PointExternG\n"
                        "MsgZT_MiniViewFrame_ExtremSupD#ExtremSupD\n"
                        "MsgZT_MiniViewFrame_ExtremSupGt#ExtremSupGt\n";

// One input of a gesture: p press, r release, m move (with the left button while it is down), d double
// click, e Escape, c / C Ctrl down / up, s / S the space bar down / up.
struct Step {
    char what;
    // Window pixels. Escape and the key steps ignore them, so a step such as {'e'} can leave them
    // at 0.
    int x = 0, y = 0;
    unsigned keys = 0; // MK_SHIFT / MK_CONTROL in the message's flags
};

Step P(int x, int y, unsigned keys = 0) {
    return Step{'p', x, y, keys};
}
Step R(int x, int y, unsigned keys = 0) {
    return Step{'r', x, y, keys};
}
Step M(int x, int y, unsigned keys = 0) {
    return Step{'m', x, y, keys};
}
// A click where the mouse already is, then a move to the next point.
std::vector<Step> ClickThenMove(std::vector<CPoint> points) {
    // {A, B} becomes P(A) R(A) M(B) P(B) R(B). No move comes before the first press, so the guided
    // rows of kGestures put an M in front, which brings up the first prompt before anything is
    // placed.
    std::vector<Step> steps;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            steps.push_back(M(points[i].x, points[i].y));
        steps.push_back(P(points[i].x, points[i].y));
        steps.push_back(R(points[i].x, points[i].y));
    }
    return steps;
}
// Joins gestures in order. A braced list cannot be an operand of +, so loose steps have to be
// wrapped in std::vector<Step>{...} by the caller.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Puts a CDrawManager on a real parent window, with Run taking the control's part between the two.
// The prompts, the finished flag and the cancel result add up over several Run calls within one
// test; they need no reset in SetUp because gtest builds a new fixture object for each test.
class MouseToolsTest : public ImageDatasetTest {
protected:
    void SetUp() override {
        // The language table is global and outlives a test, so the prompts are loaded only when an
        // earlier test has not already done it. The size passed leaves out the terminating null.
        if (gLangFile.GetText("MsgZT_MiniViewFrame_CentreFemoral") != "CentreFemoral")
            gLangFile.LoadFromMemory(kPrompts, sizeof kPrompts - 1);
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "image", WS_OVERLAPPED | WS_VISIBLE, 20, 20, 600, 420,
                                      nullptr, nullptr));
        m_layer = std::make_unique<CDrawManager>(&m_parent);
        CRect client;
        m_parent.GetClientRect(&client);
        // With no offset and a zoom of 1, window pixels and the objects' coordinates are the same
        // numbers, so expected points can be written as the mouse positions that made them.
        m_layer->SetViewTransform(client, 0, 0, 1.0f);
        m_layer->m_pDataset = &data;
        // Tool state, last key and grabbed handle are shared by the whole process rather than held
        // by the layer; without these resets a test would start with what the previous one left.
        SetToolState(ToolState::Select);
        SetLastKey(0);
        SetToolHandle(0);
    }
    void TearDown() override {
        // The layer was built on m_parent, so it goes while that window still exists.
        m_layer.reset();
        m_parent.DestroyWindow();
        PumpPending();
        SetToolState(ToolState::Select);
        SetLastKey(0);
    }
    void Key(int virtualKey, bool down) {
        if (down)
            KeyPress(m_parent, virtualKey, 0, virtualKey == VK_CONTROL ? MK_CONTROL : 0);
        else
            KeyRelease(m_parent, virtualKey);
        // GetKeyState follows the messages the thread has already handled, so the injected key
        // must be pumped through before Run checks it.
        PumpPending();
    }
    // Drives the layer as the control does, recording the prompts it would send and the tool-finished
    // flags it would report.
    void Run(const std::vector<Step>& steps) {
        // Known only within one call: a drag split over two Run calls would send its later moves
        // without MK_LBUTTON. Keep a press, its moves and its release in the same list.
        bool down = false;
        for (const Step& s : steps) {
            const CPoint p(s.x, s.y);
            switch (s.what) {
            case 'p':
                m_parent.SetCapture();
                down = true;
                m_layer->OnLButtonDown(MK_LBUTTON | s.keys, p);
                break;
            case 'r': {
                down = false;
                int labelSize = 0;
                m_layer->OnLButtonUp(s.keys, p, labelSize);
                // Given up only after the layer has handled the release, so OnLButtonUp still runs
                // with the capture held.
                ReleaseCapture();
                break;
            }
            case 'm':
                m_layer->OnMouseMove((down ? MK_LBUTTON : 0) | s.keys, p);
                break;
            case 'd':
                // A double click holds the button and the capture as a press does, so a release
                // step has to follow it, as in the freehand row.
                m_parent.SetCapture();
                down = true;
                m_layer->OnLButtonDblClk(MK_LBUTTON | s.keys, p);
                break;
            case 'e':
                m_cancelled = m_layer->CancelGuidedTool();
                break;
            case 'c':
            case 'C':
                Key(VK_CONTROL, s.what == 'c');
                // GetKeyState sets the top bit of its short result while the key is down, hence
                // the test for a negative value. A failure here returns from Run, not from the
                // test that called it.
                ASSERT_EQ(GetKeyState(VK_CONTROL) < 0, s.what == 'c');
                break;
            case 's':
            case 'S':
                Key(VK_SPACE, s.what == 's');
                // The space bar is kept in two places, the live key state and the last key
                // recorded for the tools, and both have to agree.
                SetLastKey(s.what == 's' ? MouseTool::kSpaceKey : 0);
                break;
            }
            const std::string prompt = m_layer->m_strGuidedPrompt.GetString();
            // Looked at after each step, so a prompt that stays up over a press, a release and a
            // move is recorded once. Only a repeat of the latest entry is dropped; a prompt that
            // came back later would be listed again.
            if (m_layer->m_nGuidedStatus == 1 && (m_prompts.empty() || m_prompts.back() != prompt))
                m_prompts.push_back(prompt);
            // Status 0 is recorded as "Fin" and then overwritten with -1. Left at 0, it would add
            // another "Fin" on each step that follows, such as the extra press after the end in
            // the gonometry row.
            if (m_layer->m_nGuidedStatus == 0) {
                m_prompts.push_back("Fin");
                m_layer->m_nGuidedStatus = -1;
            }
            // The layer's flag is cleared once read, as a one-time report, while m_finished
            // remembers it until the test ends.
            if (m_layer->m_bToolFinished) {
                m_finished = true;
                m_layer->m_bToolFinished = 0;
            }
        }
    }
    // Lays the texts out as a paint does.
    void Paint() {
        // A memory DC is enough: the drawing is discarded, and what matters is the layout that
        // GetViewBounds is asked for afterwards.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        m_layer->Draw(&dc, 1);
    }
    // The annotation the gestures left (labels aside).
    std::vector<CDrawObj*> Annotations() const {
        std::vector<CDrawObj*> found;
        // The creation order also holds the measure labels, which are texts with an owner. A free
        // text has no owner and is therefore kept.
        for (CDrawObj* o : m_layer->GetCreationOrder())
            if (!(o->m_nKind == KindText && o->m_pOwner))
                found.push_back(o);
        return found;
    }
    CDrawObj* Only() const {
        const std::vector<CDrawObj*> found = Annotations();
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        // With no annotation the result is null, so callers check it before use; with several, the
        // failure is recorded and the first is returned.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }
    // A 256 x 256 CT at 0.5 mm: the left half reads 100, the right half -40.
    void CtImage() {
        data.m_sopClassUID.Set(kCtImage);
        // Pixel Spacing, in millimetres. The tests' lengths and areas rest on it: 200 pixels are
        // 100 mm, and one pixel covers 0.25 mm2.
        Text(0x0028, 0x0030, "0.5\\0.5");
        data.m_columns = 256;
        data.m_rows = 256;
        // One block is one frame of 16-bit pixels: 2 * 256 * 256 = 131072 bytes, the same count
        // that CopyBlocks is given below.
        PixelsOf(data).StoredFrames().SetBlockSize(2 * 256 * 256);
        std::vector<int16_t> block(256 * 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                block[static_cast<std::size_t>(y) * 256 + x] = x < 128 ? 100 : -40;
        PixelsOf(data).StoredFrames().CopyBlocks(block.data(), block.size() * 2, 0);
    }

    CWnd m_parent;
    std::unique_ptr<CDrawManager> m_layer;
    std::vector<std::string> m_prompts;
    bool m_finished = false;
    // -1 until an Escape step has run; then the result of the latest CancelGuidedTool, 1 or 0 in
    // the tests below.
    int m_cancelled = -1;
};

// Reduces an object to the points a gesture row can state, in the object's own storage order,
// which need not be the order of the clicks. The Cobb row clicks (20,20), (120,20), (30,80),
// (130,90) and gets back (130,90), (30,80), (20,20), (120,20).
std::vector<CPoint> DefiningPoints(const CDrawObj& o) {
    // The cast drops the fraction, so 20.4 compares equal to 20.
    auto pt = [](const CDoublePoint& p) { return CPoint(static_cast<int>(p.x), static_cast<int>(p.y)); };
    switch (o.m_nKind) {
    case KindLine:
    case KindStitchPoints:
        return {pt(o.m_pt1), pt(o.m_pt2)};
    case KindRectangle:
    case KindEllipse: {
        // Normalized, so the corners come out as top-left and bottom-right whichever way the box
        // was dragged.
        const CDoubleRect r = o.m_rect.Normalized();
        return {CPoint(static_cast<int>(r.left), static_cast<int>(r.top)),
                CPoint(static_cast<int>(r.right), static_cast<int>(r.bottom))};
    }
    case KindAngle:
        return {pt(o.m_pt1), pt(o.m_pt2), pt(o.m_pt3)};
    case KindCobbAngle:
    case KindParallelLines:
        return {pt(o.m_pt1), pt(o.m_pt2), pt(o.m_pt3), pt(o.m_pt4)};
    case KindFreehand:
        return std::vector<CPoint>(o.m_pPoints.get(), o.m_pPoints.get() + o.m_nPoints);
    // Points 1 to 4 are left out, as they are not among the clicked ones. With 11 points this
    // gives point 0 and points 5 to 10, seven in all, to match the seven clicks of kGono.
    case KindGonometry: {
        std::vector<CPoint> points{o.m_ptGono[0]};
        for (int i = 5; i < o.m_nPoints; ++i)
            points.push_back(o.m_ptGono[i]);
        return points;
    }
    case KindCoxometry:
        return std::vector<CPoint>(o.m_ptCoxo, o.m_ptCoxo + o.m_nPoints);
    // A kind not listed gives an empty list, which fails against a row that expects points.
    default:
        return {};
    }
}

// One row of the gesture table. The tool is given as a Kind constant and cast to ToolState, so the
// table relies on the two sharing their numbers.
struct GestureCase {
    const char* name;
    int tool;
    std::vector<Step> steps;
    int kind; // -1: no annotation left
    std::vector<CPoint> points;
    int state;
    bool finished;
    std::vector<std::string> prompts;
    int measureShown = -1; // the object's m_bShowMeasure and m_bLabelsOn, -1 not checked
};

const CPoint A(100, 100), B(50, 100), C(50, 50);
const std::vector<CPoint> kGono = {{300, 40},  {280, 200}, {320, 200}, {270, 220},
                                   {330, 224}, {290, 380}, {310, 380}};
// The last two clicks lie 230 pixels either side of x = 250, the middle of the first two points.
// The points expected, 40 and 460, lie 210 either side of it: still symmetric, but not where the
// mouse was.
const std::vector<CPoint> kCoxo = {{100, 300}, {400, 300}, {60, 250}, {440, 250}, {20, 200}, {480, 200}};
const std::vector<std::string> kGonoPrompts = {
    "CentreFemoral",  "Pointtibiale",   "2Pointtibiale",  "1PointCondyles",
    "2PointCondyles", "1PointMalleole", "2PointMalleole", "Fin"};

// Copies the point and prompt lists above when it is initialised, so they must stay defined before
// it. In the Shift rows the shorter side decides: from (10,10) to (40,20) the sides are 30 and 10,
// so the square ends at (20,20). In the parallel row the third click is the end of the second
// line, whose start (30,60) is the first line's start shifted by the same (10,40).
const GestureCase kGestures[] = {
    // A line keeps its first press as its second point; the first point follows the mouse.
    {"line press move press",
     KindLine,
     ClickThenMove({{10, 10}, {60, 10}}),
     KindLine,
     {{60, 10}, {10, 10}},
     13,
     true,
     {}},
    {"line drag release press",
     KindLine,
     {P(10, 10), M(30, 10), M(60, 10), R(60, 10), P(60, 10), R(60, 10)},
     KindLine,
     {{60, 10}, {10, 10}},
     13,
     true,
     {}},
    {"angle", KindAngle, ClickThenMove({A, B, C}), KindAngle, {A, B, C}, 13, true, {}},
    {"cobb",
     KindCobbAngle,
     ClickThenMove({{20, 20}, {120, 20}, {30, 80}, {130, 90}}),
     KindCobbAngle,
     {{130, 90}, {30, 80}, {20, 20}, {120, 20}},
     13,
     true,
     {}},
    {"parallel",
     KindParallelLines,
     ClickThenMove({{20, 20}, {120, 20}, {130, 60}}),
     KindParallelLines,
     {{20, 20}, {120, 20}, {30, 60}, {130, 60}},
     13,
     true,
     {}},
    // The second point is the one that followed the mouse from A + (1, 1).
    {"freehand",
     KindFreehand,
     ClickThenMove({{20, 20}, {80, 30}, {60, 90}}) + std::vector<Step>{{'d', 60, 90}, R(60, 90)},
     KindFreehand,
     {{20, 20}, {81, 31}, {60, 90}},
     13,
     false,
     {}},
    // The seventh press ends it with 11 points; a press after the end adds nothing.
    {"gonometry", KindGonometry,
     std::vector<Step>{M(300, 40)} + ClickThenMove(kGono) +
         std::vector<Step>{M(200, 200), P(200, 200), R(200, 200)},
     KindGonometry, kGono, 13, true, kGonoPrompts},
    // The upper extremity points go on their side lines: (40, 200) and its mirror (460, 200).
    {"coxometry",
     KindCoxometry,
     std::vector<Step>{M(100, 300)} + ClickThenMove(kCoxo),
     KindCoxometry,
     {{100, 300}, {400, 300}, {60, 250}, {440, 250}, {40, 200}, {460, 200}},
     13,
     true,
     {"BordInferoD", "BordInferoG", "PointExternD", "PointExternG", "ExtremSupD", "ExtremSupGt", "Fin"}},
    {"escape during gonometry",
     KindGonometry,
     std::vector<Step>{M(300, 40)} + ClickThenMove({kGono[0], kGono[1]}) + std::vector<Step>{{'e'}},
     -1,
     {},
     13,
     false,
     {"CentreFemoral", "Pointtibiale", "2Pointtibiale"}},
    {"shift square wide",
     KindRectangle,
     ClickThenMove({{10, 10}, {60, 60}}) +
         std::vector<Step>{P(60, 60), M(40, 20, MK_SHIFT), R(40, 20, MK_SHIFT)},
     KindRectangle,
     {{10, 10}, {20, 20}},
     13,
     true,
     {}},
    {"shift square tall",
     KindRectangle,
     ClickThenMove({{10, 10}, {60, 60}}) +
         std::vector<Step>{P(60, 60), M(20, 40, MK_SHIFT), R(20, 40, MK_SHIFT)},
     KindRectangle,
     {{10, 10}, {20, 20}},
     13,
     true,
     {}},
    // Nearly horizontal, then its end dragged with Shift: horizontal, and it stays so.
    {"shift horizontal line",
     KindLine,
     ClickThenMove({{10, 10}, {100, 14}}) +
         std::vector<Step>{P(100, 14), M(110, 16, MK_SHIFT), M(120, 30, MK_SHIFT), R(120, 30, MK_SHIFT)},
     KindLine,
     {{120, 10}, {10, 10}},
     13,
     true,
     {}},
    {"ctrl hides a rectangle's measure",
     KindRectangle,
     std::vector<Step>{{'c'}} + ClickThenMove({{10, 10}, {60, 40}}) + std::vector<Step>{{'C'}},
     KindRectangle,
     {{10, 10}, {60, 40}},
     13,
     true,
     {},
     0},
    {"rectangle shows its measure",
     KindRectangle,
     ClickThenMove({{10, 10}, {60, 40}}),
     KindRectangle,
     {{10, 10}, {60, 40}},
     13,
     true,
     {},
     1},
    // The space bar pans: the armed tool waits.
    {"press with space held",
     KindLine,
     std::vector<Step>{{'s'}} + ClickThenMove({{10, 10}}) + std::vector<Step>{{'S'}},
     -1,
     {},
     KindLine,
     false,
     {}},
};

class Gestures : public MouseToolsTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(Gestures, LeaveTheObjectStateAndPrompts) {
    const GestureCase& c = GetParam();
    SetToolState(static_cast<ToolState>(c.tool));
    Run(c.steps);
    const std::vector<CDrawObj*> left = Annotations();
    // A negative kind means that the gesture must leave nothing behind. The state, flag and
    // prompts are still compared below.
    if (c.kind < 0) {
        EXPECT_TRUE(left.empty());
    } else {
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0]->m_nKind, c.kind);
        EXPECT_EQ(DefiningPoints(*left[0]), c.points);
        if (c.measureShown >= 0) {
            EXPECT_EQ(left[0]->m_bShowMeasure, c.measureShown);
            EXPECT_EQ(left[0]->m_bLabelsOn, c.measureShown);
        }
    }
    EXPECT_EQ(static_cast<int>(GetToolState()), c.state);
    EXPECT_EQ(m_finished, c.finished);
    EXPECT_EQ(m_prompts, c.prompts);
}

// gtest accepts only letters, digits and underscores in these names, so "rectangle's measure"
// becomes "rectangle_s_measure". Two rows whose names differ only in punctuation would clash. The
// cast to unsigned char is needed because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Tools, Gestures, ::testing::ValuesIn(kGestures), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST_F(MouseToolsTest, EscapeRemovesTheUnfinishedConstructionOnlyWhileItIsPlaced) {
    SetToolState(ToolState::Gonometry);
    Run(ClickThenMove({kGono[0], kGono[1]}) + std::vector<Step>{{'e'}});
    EXPECT_EQ(m_cancelled, 1);
    // Asks the layer directly instead of through Annotations(), which skips owned labels and would
    // not show one left behind.
    EXPECT_TRUE(m_layer->GetCreationOrder().empty()) << "the construction and its label";
    Run({{'e'}});
    EXPECT_EQ(m_cancelled, 0) << "nothing to cancel";
}

TEST_F(MouseToolsTest, AClickWithoutMovementEditsAFreeTextNotAMeasureLabel) {
    CDrawObj* text = m_layer->AddText(CPoint(200, 200), "Genou", 16, TRUE);
    m_layer->Select(text);
    // The text needs a layout before its bounds can be used to aim the click; the label below is
    // painted first for the same reason.
    Paint();
    CRect bounds;
    text->GetViewBounds(bounds);
    const CPoint inside = bounds.CenterPoint();
    Run({P(inside.x, inside.y), R(inside.x, inside.y)});
    ASSERT_NE(m_layer->GetEditor(), nullptr);
    EXPECT_EQ(m_layer->GetEditor()->m_pObject, text);
    // Closes the editor, so that the null check at the end speaks for the click on the label
    // alone.
    m_layer->EndTextEdit();

    CDrawObj* line = m_layer->AddLine(CPoint(20, 300), CPoint(120, 300), TRUE);
    CDrawObj* label = line->m_pLabel;
    ASSERT_NE(label, nullptr);
    // Placed 20 pixels below the line and given a text by hand, so the click at its centre falls
    // on the label and not on the line.
    label->m_pt1.Set(60, 320);
    label->m_strText = "100.0 mm";
    m_layer->Select(label);
    Paint();
    label->GetViewBounds(bounds);
    const CPoint onLabel = bounds.CenterPoint();
    Run({P(onLabel.x, onLabel.y), R(onLabel.x, onLabel.y)});
    EXPECT_EQ(m_layer->GetEditor(), nullptr);
}

TEST_F(MouseToolsTest, ATextPlacedBeforeTheViewHasAZoomKeepsItsHeight) {
    // The last argument is the zoom. At 0 there is no usable scale, and the new text is expected
    // to take the configured size unchanged.
    m_layer->SetViewTransform(CRect(0, 0, 600, 420), 0, 0, 0.0f);
    SetToolState(ToolState::Text);
    Run({P(50, 50), R(50, 50)});
    CDrawObj* text = Only();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_nFontHeight, GetAnnotTextSizes().text.load());
    EXPECT_EQ(text->m_pt1, CDoublePoint(50, 50));
    EXPECT_NE(m_layer->GetEditor(), nullptr);
    EXPECT_TRUE(m_finished);
}

TEST_F(MouseToolsTest, SpaceOverAHoveredObjectDoesNotMoveIt) {
    CDrawObj* line = m_layer->AddLine(CPoint(20, 100), CPoint(120, 100), TRUE);
    Run({M(70, 100)});
    ASSERT_EQ(m_layer->GetSelected(), line) << "hovering selects";
    Run({{'s'}, M(90, 120), M(110, 140)});
    EXPECT_EQ(line->m_pt1, CDoublePoint(20, 100));
    // FALSE tells the caller that the layer did not use the move, which leaves it to the control.
    EXPECT_EQ(m_layer->OnMouseMove(0, CPoint(120, 150)), FALSE) << "the control pans";
    // TearDown resets the last key but not the platform's live key state, so the space bar has to
    // be let go here or it would still be down in the next test.
    Run({{'S'}});
}

TEST_F(MouseToolsTest, MeasuredValuesFollowMovesResizesAndUndo) {
    // The spacing and pixels have to be in place before the first gesture, since the values are
    // read as soon as each object is finished.
    CtImage();
    // 200 pixels of 0.5 mm.
    SetToolState(ToolState::Line);
    Run(ClickThenMove({{20, 200}, {220, 200}}));
    CDrawObj* line = Only();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->m_strMeasure, "100.0 mm");
    // Each object is taken back before the next is drawn, because Only() expects exactly one
    // annotation.
    m_layer->UndoLast();
    EXPECT_TRUE(Annotations().empty()) << "undo takes the line back";

    SetToolState(ToolState::Angle);
    Run(ClickThenMove({{150, 20}, {100, 20}, {100, 120}}));
    CDrawObj* angle = Only();
    ASSERT_NE(angle, nullptr);
    // The measure texts are single-byte: \xB0 is the degree sign, and \xB2 below is the
    // superscript two.
    EXPECT_EQ(angle->m_strMeasure, "90.0 \xB0");
    m_layer->UndoLast();

    // 40 x 20 pixels of the left half: 200 mm2 at 100 HU.
    SetToolState(ToolState::Rectangle);
    Run(ClickThenMove({{20, 30}, {60, 50}}));
    CDrawObj* box = Only();
    ASSERT_NE(box, nullptr);
    // 40 x 20 pixels are 20 x 10 mm. The box lies wholly left of x = 128, so the three density
    // figures are all 100.
    EXPECT_EQ(box->m_strMeasure, "200.0 mm\xB2");
    EXPECT_EQ(box->m_strDensity, "100.0 HU  100.0/100.0");
    // Dragged by its left edge onto the right half.
    Run({M(20, 40), P(20, 40), M(120, 40), M(170, 40), R(170, 40)});
    // The edge went from x = 20 to 170, and the right side moved by the same 150, from 60 to 210:
    // an edge moves the box, while a corner resizes it. It now lies wholly in the half that reads
    // -40.
    EXPECT_EQ(DefiningPoints(*box), (std::vector<CPoint>{{170, 30}, {210, 50}}));
    EXPECT_EQ(box->m_strMeasure, "200.0 mm\xB2");
    EXPECT_EQ(box->m_strDensity, "-40.0 HU  -40.0/-40.0");
    // Its bottom-right corner pulled 20 right and 10 down.
    Run({P(210, 50), M(230, 60), R(230, 60)});
    EXPECT_EQ(DefiningPoints(*box), (std::vector<CPoint>{{170, 30}, {230, 60}}));
    // 60 x 30 pixels are 30 x 15 mm, which is 450 mm2.
    EXPECT_EQ(box->m_strMeasure, "450.0 mm\xB2");
    m_layer->UndoLast();
    // A single undo is expected to remove the box itself, although it was moved and resized after
    // it was drawn.
    EXPECT_TRUE(Annotations().empty());
}

} // namespace
} // namespace uitest
