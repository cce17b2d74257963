// The whole viewer on the sample disc: the annotations stored on the CT phantom as a person sees them while
// the image is mirrored and while a new object waits for its second point.
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "measure/DrawObjKind.h"
#include "platform/ui/input.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

constexpr int kPhantomSize = 128; // the CT phantom's columns and rows
constexpr DWORD kWhite = RGB(255, 255, 255);

class ViewerAnnotations : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR, 1));
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << s_started.message();
        ASSERT_TRUE(ChooseGrid(1));
        ASSERT_TRUE(OpenSeries(1, 1, 1));
    }

    // The viewport menu's "Miroir horizontal", opened by a right click on the phantom's centre.
    static ::testing::AssertionResult MirrorFromTheMenu() {
        const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
        const auto mirror = uitest::ChooseFromNextMenu({"&Miroir", "Miroir horizontal"});
        uitest::MouseClick(Viewport(0)->m_hWnd, mapping.At(64, 64), uitest::Button::Right);
        if (!PumpUntil([&] { return mirror->chosen; }))
            return ::testing::AssertionFailure() << "the viewport menu offers no mirror";
        Pump();
        return ::testing::AssertionSuccess();
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

int Differing(const Picture& a, const Picture& b, int fromRow) {
    int differing = 0;
    for (int y = fromRow; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.At(x, y) != b.At(x, y);
    return differing;
}

// The phantom's white text "Phantom" lies at its top-left corner, in the image's first rows. Mirrored, it
// sits at the top-right corner, whole and on the image, instead of running off the image's right edge;
// mirrored again, the viewport is as it was.
TEST_F(ViewerAnnotations, AMirroredTextStaysWholeOnTheImage) {
    const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
    const int top = mapping.At(0, 0).y, bottom = mapping.At(0, 20).y;
    const int imageLeft = static_cast<int>(mapping.left);
    const int imageRight = static_cast<int>(mapping.left + kPhantomSize * mapping.scale);
    // The text's white ink in its rows: how much there is, and how far it reaches left and right.
    struct Ink {
        int count = 0, left = INT_MAX, right = -1;
    };
    const auto inkOf = [&](const Picture& picture) {
        Ink ink;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y) == kWhite) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        return ink;
    };
    const Picture before = Grab(0, "whole_viewer_text_before_mirror");
    const Ink shown = inkOf(before);
    ASSERT_GT(shown.count, 200) << "the text shows";
    ASSERT_LT(shown.right, before.width / 2) << "the text starts at the top-left";

    ASSERT_TRUE(MirrorFromTheMenu());
    const Picture mirrored = Grab(0, "whole_viewer_text_mirrored");
    const Ink moved = inkOf(mirrored);
    EXPECT_EQ(moved.count, shown.count) << "the whole text shows";
    EXPECT_GT(moved.left, mirrored.width / 2) << "the text is at the top-right";
    EXPECT_GE(moved.left, imageLeft);
    EXPECT_LT(moved.right, std::min(imageRight, mirrored.width)) << "the text ends on the image";

    ASSERT_TRUE(MirrorFromTheMenu());
    const Picture back = Grab(0, "whole_viewer_text_mirrored_back");
    ASSERT_EQ(back.pixels.size(), before.pixels.size());
    EXPECT_EQ(Differing(back, before, 0), 0) << "mirrored twice, the viewport is as it was";
}

// In a viewport the size of a person's screen the phantom is shown near zoom 7, its ellipse's green label
// moved up clear of the window values ("Zoom", "WW", "WC") in the bottom-right corner. While a rectangle
// waits for its second point, no green is drawn below that label, over those values.
TEST_F(ViewerAnnotations, AWaitingRectangleDrawsNoLabelOverTheWindowValues) {
    RECT frame{};
    ::GetWindowRect(Frame()->m_hWnd, &frame);
    ::MoveWindow(Frame()->m_hWnd, 0, 0, 1205, 1008, TRUE);
    Pump();
    HWND control = Viewport(0)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    ASSERT_GT(client.bottom, 800) << "a tall viewport";
    const POINT first{client.right / 3, client.bottom / 3};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(0, "whole_viewer_zoom7_before_rectangle");
    const auto green = [](DWORD c) {
        return GetGValue(c) > 100 && GetGValue(c) > 2 * GetRValue(c) && GetGValue(c) > 2 * GetBValue(c);
    };
    // The corner's columns and the rows below the lowest green there: the window values' place.
    const int left = before.width * 3 / 4;
    int below = 0;
    for (int y = before.height / 2; y < before.height; ++y)
        for (int x = left; x < before.width; ++x)
            if (green(before.At(x, y)))
                below = y + 1;
    ASSERT_GT(below, before.height * 3 / 4) << "the label lies above the window values";
    ASSERT_LT(below, before.height - 30) << "the window values have room below the label";
    const auto greenBelow = [&](const Picture& picture) {
        int count = 0;
        for (int y = below; y < picture.height; ++y)
            for (int x = left; x < picture.width; ++x)
                count += green(picture.At(x, y));
        return count;
    };

    ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolRectangle);
    uitest::MouseClick(control, first);
    uitest::MouseMove(control, {first.x + 30, first.y + 30});
    Pump();
    EXPECT_EQ(greenBelow(Grab(0, "whole_viewer_zoom7_rectangle_waiting")), 0);

    uitest::KeyClick(control, VK_ESCAPE);
    Pump();
    CToolBarCtrl& bar = Frame()->MeasuresBar().GetToolBarCtrl();
    if (bar.IsButtonChecked(int(frame_ids::kCmdToolRectangle)))
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolRectangle);
    ::MoveWindow(Frame()->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    Pump();
}

// How a person draws with one tool: how it is armed, the presses that leave the object waiting for its
// next one, and the presses or keys that finish it.
struct ToolGesture {
    const char* name;
    UINT button;        // its button on the measures row; 0 for a tool the host arms
    DrawObjKind kind;   // what the tool draws
    int waitingPresses; // presses placed before the object waits (each followed by moves)
    enum class End { Press, DoubleClick, Typing } end;

    // Armed as a person does (the button), or as the host does (the annotation type).
    void Arm() const {
        if (button)
            ViewerSuite::ClickButton(ViewerSuite::Frame()->MeasuresBar(), button);
        else
            ViewerSuite::Viewport(0)->SetAnnotType(TraitsOf(kind)->annotType);
    }
};

// Every drawing tool of the viewport: the measures row's, and the host's local zoom and stitch pair.
std::vector<ToolGesture> DrawingTools() {
    using End = ToolGesture::End;
    return {
        {"line", frame_ids::kCmdToolDistance, KindLine, 1, End::Press},
        {"rectangle", frame_ids::kCmdToolRectangle, KindRectangle, 1, End::Press},
        {"ellipse", frame_ids::kCmdToolEllipse, KindEllipse, 1, End::Press},
        {"arrow", frame_ids::kCmdToolArrow, KindArrow, 1, End::Press},
        {"angle", frame_ids::kCmdToolAngle, KindAngle, 2, End::Press},
        {"cobb", frame_ids::kCmdToolCobbAngle, KindCobbAngle, 3, End::Press},
        {"parallel_lines", frame_ids::kCmdToolDistanceLines, KindParallelLines, 2, End::Press},
        {"freehand", frame_ids::kCmdToolFreehand, KindFreehand, 3, End::DoubleClick},
        {"selection", frame_ids::kCmdToolSelectPart, KindSelectRect, 1, End::Press},
        {"text", frame_ids::kCmdToolText, KindText, 1, End::Typing},
        {"local_zoom", 0, KindLocalZoom, 1, End::Press},
        {"stitch_pair", 0, KindStitchPoints, 1, End::Press},
    };
}

// The presses that leave the tool's object waiting for its next one, from the first point on, each followed
// by moves painted one at a time as a person's are; where the pointer ends.
POINT PlaceUntilItWaits(HWND control, const ToolGesture& tool, POINT first) {
    const POINT steps[] = {{40, 32}, {30, -20}, {-10, 40}};
    POINT at = first;
    for (int press = 0; press < tool.waitingPresses; ++press) {
        uitest::MouseClick(control, at);
        ViewerSuite::Pump();
        if (tool.end == ToolGesture::End::Typing)
            continue;
        for (int step = 0; step < 2; ++step) {
            at = POINT{at.x + steps[press].x / 2, at.y + steps[press].y / 2};
            uitest::MouseMove(control, at);
            ViewerSuite::Pump();
        }
    }
    return at;
}

// Types into the focused window (the text editor) as a person does, Enter last when asked.
void TypeIntoFocus(const char* text, bool enter) {
    for (const char* c = text; *c; ++c)
        if (const HWND focus = ::GetFocus())
            uitest::KeyClick(focus, std::toupper(static_cast<unsigned char>(*c)), *c);
    if (enter)
        if (const HWND focus = ::GetFocus())
            uitest::KeyClick(focus, VK_RETURN, '\r');
    ViewerSuite::Pump();
}

// The control's child windows (a local zoom's window) in the control's coordinates.
std::vector<RECT> ChildWindows(HWND control) {
    std::vector<RECT> windows;
    for (HWND child = ::GetWindow(control, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (::IsWindowVisible(child))
            windows.push_back(uitest::RectInParent(child));
    return windows;
}

// While any drawing tool's object waits for its next press (or its text for Enter), the view's texts stay
// as they were, pixel for pixel: the corner's name, exam and image lines and the orientation letters were
// cut where the waiting object's surroundings were painted again, the quick way without texts. Finished,
// the view's texts are whole (where no window of the object covers them); Delete removes the object and the
// viewport is as it was. In one viewport and in a grid of six on a person's screen, the object drawn below
// the top-left texts.
TEST_F(ViewerAnnotations, AWaitingObjectLeavesTheViewsTextsAsTheyWere) {
    const auto overlayInk = [](DWORD c) {
        return GetRValue(c) > 220 && GetGValue(c) > 150 && GetGValue(c) + 25 < GetRValue(c) &&
               GetBValue(c) < 60;
    };
    RECT frame{};
    ::GetWindowRect(Frame()->m_hWnd, &frame);
    ::MoveWindow(Frame()->m_hWnd, 0, 0, 1600, 1000, TRUE);
    Pump();
    for (const int grid : {1, 6}) {
        SCOPED_TRACE(grid);
        ASSERT_TRUE(ChooseGrid(grid));
        ASSERT_TRUE(OpenSeries(1, 1, 1));
        HWND control = Viewport(0)->m_hWnd;
        RECT client{};
        ::GetClientRect(control, &client);
        const POINT first{client.right / 4, client.bottom / 4};
        uitest::MouseMove(control, first);
        Pump();
        const Picture before = Grab(0, "whole_viewer_texts_before_" + std::to_string(grid));
        // The overlay's text pixels of the picture before that another picture has not, outside the windows.
        const auto textsLost = [&](const Picture& picture, const std::vector<RECT>& windows = {}) {
            int lost = 0, texts = 0;
            for (int y = 0; y < before.height; ++y)
                for (int x = 0; x < before.width; ++x)
                    if (overlayInk(before.At(x, y)) &&
                        std::none_of(windows.begin(), windows.end(), [&](const RECT& w) {
                            return x >= w.left && x < w.right && y >= w.top && y < w.bottom;
                        })) {
                        ++texts;
                        lost += picture.At(x, y) != before.At(x, y);
                    }
            EXPECT_GT(texts, 300) << "the view shows its texts";
            return lost;
        };
        for (const ToolGesture& tool : DrawingTools()) {
            SCOPED_TRACE(tool.name);
            const std::string name = std::to_string(grid) + "_" + tool.name;
            tool.Arm();
            const POINT at = PlaceUntilItWaits(control, tool, first);
            if (tool.end == ToolGesture::End::Typing)
                TypeIntoFocus("Genou", false);
            EXPECT_EQ(textsLost(Grab(0, "whole_viewer_waiting_" + name)), 0) << "while it waits";
            switch (tool.end) {
            case ToolGesture::End::Press:
                uitest::MouseClick(control, at);
                break;
            case ToolGesture::End::DoubleClick:
                uitest::MouseClick(control, at);
                uitest::MouseDoubleClick(control, at);
                break;
            case ToolGesture::End::Typing:
                TypeIntoFocus("", true);
                break;
            }
            Pump();
            // A finished arrow asks for its text: none is typed.
            if (tool.kind == KindArrow)
                TypeIntoFocus("", true);
            // The pointer back on the object's first point selects it, for its menu's "Supprimer". (A stitch
            // cross is found within its square, which at a high zoom stops short of its own pixel's lower
            // right.)
            const int pixel = static_cast<int>(MappingOf(0, kPhantomSize, kPhantomSize).scale);
            const bool stitch = tool.kind == KindStitchPoints;
            const POINT on = stitch ? POINT{first.x - pixel, first.y - pixel} : first;
            uitest::MouseMove(control, on);
            Pump();
            EXPECT_EQ(textsLost(Grab(0), ChildWindows(control)), 0) << "finished";
            EXPECT_TRUE(DeleteFromItsMenu(control, on));
            EXPECT_EQ(Differing(Grab(0), before, 0), 0) << "deleted, the viewport is as it was";
        }
    }
    ::MoveWindow(Frame()->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    ASSERT_TRUE(ChooseGrid(1));
}

// Escape drops the object waiting for its next press whatever the tool: a freehand line after three clicked
// points as a line after one, an angle after two, a Cobb angle after three. The viewport comes back as it
// was before the first press, no point, stroke or label left; a move and a click afterwards bring nothing
// back; the tool's button is released. (The text tool's object waits in its editor, which takes the keys.)
TEST_F(ViewerAnnotations, EscapeDropsTheWholeWaitingObjectWhateverTheTool) {
    HWND control = Viewport(0)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    const POINT first{client.right / 3, client.bottom / 3};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(0);
    CToolBarCtrl& bar = Frame()->MeasuresBar().GetToolBarCtrl();
    for (const ToolGesture& tool : DrawingTools()) {
        if (tool.end == ToolGesture::End::Typing)
            continue;
        SCOPED_TRACE(tool.name);
        tool.Arm();
        const POINT at = PlaceUntilItWaits(control, tool, first);
        uitest::KeyClick(control, VK_ESCAPE);
        Pump();
        EXPECT_EQ(Differing(Grab(0, std::string("whole_viewer_escaped_") + tool.name), before, 0), 0)
            << "dropped, the viewport is as it was";
        const POINT elsewhere{at.x + 30, at.y + 30};
        uitest::MouseMove(control, elsewhere);
        Pump();
        uitest::MouseClick(control, elsewhere);
        Pump();
        uitest::MouseMove(control, first);
        Pump();
        EXPECT_EQ(Differing(Grab(0), before, 0), 0) << "nothing follows the pointer or comes back";
        if (tool.button) {
            EXPECT_FALSE(bar.IsButtonChecked(int(tool.button))) << "the tool's button released";
        }
    }
}

// An angle waiting for its second point draws its arc round the pointer. In a grid of six on a person's
// screen the large CT is shown below zoom 1; the pointer led from the first point up to the top-left corner
// texts and back out to the right (the path of a person's run), the arc goes with it: the arc's rim reached
// past the part painted again at each move, and pieces of it stayed over the image until the angle was done.
TEST_F(ViewerAnnotations, AWaitingAngleLeavesNoArcWhereThePointerWas) {
    RECT frame{};
    ::GetWindowRect(Frame()->m_hWnd, &frame);
    ::MoveWindow(Frame()->m_hWnd, 0, 0, 1600, 1000, TRUE);
    Pump();
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(6));
    HWND control = Viewport(0)->m_hWnd;
    ASSERT_LT(MappingOf(0, 512, 512).scale, 1) << "the CT shown below zoom 1";
    const POINT first{196, 265};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(0);

    ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolAngle);
    uitest::MouseClick(control, first);
    Pump();
    const POINT path[] = {{138, 150}, {81, 92}, {35, 46}, {23, 23}, {81, 46}, {311, 69}};
    for (const POINT at : path) {
        uitest::MouseMove(control, at);
        Pump();
    }
    // The waiting angle now lies right of the first point: left of it and above, nothing has changed.
    const Picture waiting = Grab(0, "whole_viewer_angle_waiting_moved_away");
    int changed = 0;
    for (int y = 0; y < first.y - 15; ++y)
        for (int x = 0; x < first.x - 15; ++x)
            changed += waiting.At(x, y) != before.At(x, y);
    EXPECT_EQ(changed, 0) << "pixels left where the pointer was";

    uitest::KeyClick(control, VK_ESCAPE);
    Pump();
    EXPECT_EQ(Differing(Grab(0), before, 0), 0) << "dropped, the viewport is as it was";
    ::MoveWindow(Frame()->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    ASSERT_TRUE(ChooseGrid(1));
}

// Another tool's button drops a freehand line still taking points, in whichever viewport it is drawn: in a
// grid of two, drawn in the second viewport after the first was told of the new tool, it goes too, and the
// second viewport is as it was before its first point.
TEST_F(ViewerAnnotations, AnotherToolDropsAFreehandLineInAnyViewport) {
    ASSERT_TRUE(ChooseGrid(2));
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    HWND control = Viewport(1)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    const POINT first{client.right / 3, client.bottom / 3};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(1);
    const ToolGesture freehand{"freehand", frame_ids::kCmdToolFreehand, KindFreehand, 3,
                               ToolGesture::End::DoubleClick};
    freehand.Arm();
    PlaceUntilItWaits(control, freehand, first);
    ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolDistance);
    Pump();
    EXPECT_EQ(Differing(Grab(1, "whole_viewer_freehand_dropped_by_a_tool"), before, 0), 0);
    if (Frame()->MeasuresBar().GetToolBarCtrl().IsButtonChecked(int(frame_ids::kCmdToolDistance)))
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolDistance);
    Pump();
    ASSERT_TRUE(ChooseGrid(1));
}

// An arrow's text follows the labels' rule: drawn with its tail in the viewport's bottom-right corner, beside
// "WC 40", and "lesion" typed, the text stays whole on the viewport and leaves the window values' pixels as
// they were, where it ran off the viewport over "WC 40" before; the same text at the view's middle shows as
// many pixels. The arrow is drawn as a person draws it: the tool's button, a press at its tip, a move, a
// press at its tail, the text typed and Enter.
TEST_F(ViewerAnnotations, AnArrowsTextStaysWholeOnTheViewportClearOfItsTexts) {
    HWND control = Viewport(0)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    uitest::MouseMove(control, {client.right / 2, 40});
    Pump();
    const Picture before = Grab(0, "whole_viewer_arrow_before");
    const auto overlayInk = [](DWORD c) {
        return GetRValue(c) > 220 && GetGValue(c) > 150 && GetGValue(c) + 25 < GetRValue(c) &&
               GetBValue(c) < 60;
    };
    // The text's white pixels: white where the view before had none.
    const auto textInk = [&](const Picture& picture) {
        int ink = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                ink += picture.At(x, y) == kWhite && before.At(x, y) != kWhite;
        return ink;
    };
    // An arrow with its text, pointing from its tail left to its tip.
    const auto drawArrow = [&](POINT tail) {
        const POINT tip{tail.x - 160, tail.y};
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolArrow);
        uitest::MouseClick(control, tip);
        uitest::MouseMove(control, {tip.x + 80, tip.y});
        uitest::MouseMove(control, tail);
        uitest::MouseClick(control, tail);
        Pump();
        TypeIntoFocus("lesion", true);
    };
    const auto deleteArrow = [&](POINT tail) {
        uitest::MouseMove(control, {tail.x - 80, tail.y});
        Pump();
        EXPECT_TRUE(DeleteFromItsMenu(control, {tail.x - 80, tail.y}));
        EXPECT_EQ(Differing(Grab(0), before, 0), 0) << "deleted, the viewport is as it was";
    };

    const POINT middle{client.right / 2, client.bottom / 2};
    drawArrow(middle);
    const int whole = textInk(Grab(0, "whole_viewer_arrow_middle"));
    EXPECT_GT(whole, 60) << "the text shows";
    deleteArrow(middle);

    // The tail just above and left of the corner's last text, "WC 40": its rows from the bottom up to the
    // first row without ink, its left from those rows.
    const auto inkInRow = [&](int y, int& left) {
        bool any = false;
        for (int x = before.width * 3 / 4; x < before.width; ++x)
            if (overlayInk(before.At(x, y))) {
                left = std::min(left, x);
                any = true;
            }
        return any;
    };
    int y = before.height - 1, left = before.width;
    while (y > 0 && !inkInRow(y, left))
        --y;
    while (y > 0 && inkInRow(y, left))
        --y;
    ASSERT_GT(left, before.width * 3 / 4) << "the window values in the corner";
    const POINT corner{left - 6, y - 1};
    drawArrow(corner);
    const Picture shown = Grab(0, "whole_viewer_arrow_corner");
    EXPECT_EQ(textInk(shown), whole) << "the whole text on the viewport";
    // A text's edge pixel drawn again over itself comes out a few levels brighter; covered is what the
    // label or the arrow changed beyond that.
    const auto changed = [](DWORD a, DWORD b) {
        return std::abs(int(GetRValue(a)) - int(GetRValue(b))) > 24 ||
               std::abs(int(GetGValue(a)) - int(GetGValue(b))) > 24 ||
               std::abs(int(GetBValue(a)) - int(GetBValue(b))) > 24;
    };
    int covered = 0;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x)
            covered += overlayInk(before.At(x, y)) && changed(shown.At(x, y), before.At(x, y));
    EXPECT_EQ(covered, 0) << "the window values as they were";
    deleteArrow(corner);
}

// In a grid of six the phantom's stored annotations stay apart from what they share the viewport with: the
// ellipse's label, pulled back into the viewport at its right edge, does not sit across the ellipse. The
// 20 mm line is drawn where it lies, through the corner's text ("kV 120") too: no part of a measurement
// is hidden.
TEST_F(ViewerAnnotations, InASmallViewportLabelsAndLinesLeaveTheTextsReadable) {
    const DWORD green = RGB(0, 255, 0), yellow = RGB(255, 255, 0);
    // The overlay's orange, apart from the line's yellow.
    const auto overlayInk = [](DWORD c) {
        return GetRValue(c) > 220 && GetGValue(c) > 150 && GetGValue(c) + 25 < GetRValue(c) &&
               GetBValue(c) < 60;
    };
    // The frame on a screen of 1600 x 1000, as a person's run met it.
    RECT frame{};
    ::GetWindowRect(Frame()->m_hWnd, &frame);
    ::MoveWindow(Frame()->m_hWnd, 0, 0, 1600, 1000, TRUE);
    Pump();
    ASSERT_TRUE(ChooseGrid(6));
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    const Picture view = Grab(0, "whole_viewer_grid6_phantom");
    const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
    // The ellipse (94, 94)-(120, 120) and its outline's pixels, its label's green ink outside it.
    const POINT e0 = mapping.At(94, 94), e1 = mapping.At(120, 120);
    const RECT ellipse{e0.x - 3, e0.y - 3, e1.x + 3, e1.y + 3};
    int outside = 0, crossed = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            const bool in = x >= ellipse.left && x < ellipse.right && y >= ellipse.top && y < ellipse.bottom;
            if (view.At(x, y) != green)
                continue;
            outside += !in;
            // Label ink is text: green with green beside it on its row within the ellipse's box but away
            // from its outline's ring.
            if (in) {
                const double cx = (e0.x + e1.x) / 2.0, cy = (e0.y + e1.y) / 2.0;
                const double r = (e1.x - e0.x) / 2.0;
                const double d = std::hypot(x - cx, y - cy);
                crossed += d > 6 && std::fabs(d - r) > 5; // neither the centre's cross nor the outline
            }
        }
    EXPECT_GT(outside, 50) << "the label shows";
    EXPECT_EQ(crossed, 0) << "label ink inside the ellipse's box, off its outline";
    // The line's row and the corner text it reaches: the line's yellow inside the text's ink box too.
    const POINT l0 = mapping.At(8, 120), l1 = mapping.At(48, 120);
    RECT text{INT_MAX, INT_MAX, -1, -1};
    for (int y = l0.y - 8; y <= l0.y + 8; ++y)
        for (int x = 0; x <= l1.x; ++x)
            if (overlayInk(view.At(x, y))) {
                text.left = std::min<LONG>(text.left, x);
                text.top = std::min<LONG>(text.top, y);
                text.right = std::max<LONG>(text.right, x + 1);
                text.bottom = std::max<LONG>(text.bottom, y + 1);
            }
    ASSERT_LT(text.left, text.right) << "a corner text lies on the line's rows";
    int through = 0, line = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            if (view.At(x, y) == yellow) {
                ++line;
                through += x >= text.left && x < text.right && y >= text.top && y < text.bottom;
            }
    EXPECT_GT(line, 20) << "the line shows";
    EXPECT_GT(through, 0) << "the line is cut at the text at " << text.left << "," << text.top;
    ::MoveWindow(Frame()->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    ASSERT_TRUE(ChooseGrid(1));
}

// The chest radiograph's stored local zoom carries no place: its window opens where it hides none of the
// viewport's texts (the corner's name, identifier and date among them), in one viewport and in four.
TEST_F(ViewerAnnotations, AStoredLocalZoomHidesNoTextOfTheViewport) {
    // The overlay's texts in their orange, as the window leaves them when it hides.
    const auto overlayInk = [](DWORD c) {
        return GetRValue(c) > 220 && GetGValue(c) > 150 && GetGValue(c) + 25 < GetRValue(c) &&
               GetBValue(c) < 60;
    };
    for (const int grid : {1, 4}) {
        SCOPED_TRACE(grid);
        ASSERT_TRUE(ChooseGrid(grid));
        ASSERT_TRUE(OpenSeries(3, 3, 1));
        const HWND control = Viewport(0)->m_hWnd;
        HWND window = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            for (HWND child = ::GetWindow(control, GW_CHILD); child && !window;
                 child = ::GetWindow(child, GW_HWNDNEXT))
                if (::IsWindowVisible(child) && ::GetDlgItem(child, 63))
                    window = child;
            return window != nullptr;
        })) << "the local zoom window";
        Pump();
        Grab(0, "whole_viewer_local_zoom_" + std::to_string(grid));
        RECT place{};
        ::GetWindowRect(window, &place);
        ::MapWindowPoints(nullptr, control, reinterpret_cast<POINT*>(&place), 2);
        ::ShowWindow(window, SW_HIDE);
        Pump();
        const Picture under = Grab(0, "whole_viewer_local_zoom_under_" + std::to_string(grid));
        ::ShowWindow(window, SW_SHOW);
        Pump();
        int ink = 0, shown = 0;
        for (int y = 0; y < under.height; ++y)
            for (int x = 0; x < under.width; ++x)
                if (overlayInk(under.At(x, y))) {
                    ++shown;
                    ink += x >= place.left && x < place.right && y >= place.top && y < place.bottom;
                }
        EXPECT_GT(shown, 100) << "the viewport shows its texts";
        EXPECT_EQ(ink, 0) << "text under the window at " << place.left << "," << place.top << " "
                          << place.right << "," << place.bottom;
    }
    ASSERT_TRUE(ChooseGrid(1));
}

// The sample disc with an "Annot.ini" of its own holding kStoredLines line records on the CT phantom, in red:
// the first one across the image's lower part, the last one across its middle, all the others one short line
// at its top-left corner. Each record gives a line and its label: more objects than the drawing layer has
// handles for when each holds a font of its own.
class ManyStoredLines : public ViewerSuite {
protected:
    static constexpr int kStoredLines = 70000;
    static constexpr int kFirstY = 100, kLastY = 64;

    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        s_disc = new TempDir;
        const fs::path disc = s_disc->path(), sample = GALDRIC_DISC_DIR;
        fs::create_directories(disc / "PELLIX");
        // The images inside the disc (a link out of it is refused), linked or else copied.
        for (const auto& entry : fs::recursive_directory_iterator(sample / "DICOM")) {
            const fs::path to = disc / fs::relative(entry.path(), sample);
            std::error_code ec;
            if (entry.is_directory())
                fs::create_directories(to);
            else if (fs::create_hard_link(entry.path(), to, ec); ec)
                fs::copy_file(entry.path(), to);
        }
        fs::copy_file(sample / "DICOMDIR", disc / "DICOMDIR");
        for (const auto& entry : fs::directory_iterator(sample / "PELLIX"))
            if (entry.path().filename() != "Annot.ini")
                fs::create_symlink(entry.path(), disc / "PELLIX" / entry.path().filename());
        std::ofstream annot(disc / "PELLIX" / "Annot.ini", std::ios::binary);
        annot << "[DOE^JOHN|1.2.826.0.1.3680043.10.5417.1.1.1|1.2.826.0.1.3680043.10.5417.2.1.1.1|"
                 "1.2.826.0.1.3680043.10.5417.3.1.1.1.1]\r\n";
        for (int i = 0; i < kStoredLines; ++i) {
            const int y = i == 0 ? kFirstY : i == kStoredLines - 1 ? kLastY : 4;
            const int right = i == 0 || i == kStoredLines - 1 ? 120 : 12;
            annot << i << "=0@8|" << y << "|" << right << "|" << y << "@@12@255@1@1$\r\n";
        }
        annot.close();
        s_started = StartViewer(StartOptions::OnDisc(disc.string()));
    }
    static void TearDownTestSuite() {
        StopViewer();
        delete s_disc;
        s_disc = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    static inline TempDir* s_disc = nullptr;
    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

// Every stored line shows, the first and the last one among them, in their colour, along their whole length.
TEST_F(ManyStoredLines, EveryStoredLineShows) {
    ASSERT_TRUE(ChooseGrid(1));
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    const Picture picture = Grab(0, "whole_viewer_many_stored_lines");
    const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
    // Columns along the image row where the line shows red, within a pixel of the row's place.
    const auto redAlong = [&](int y) {
        int red = 0;
        for (int x = 20; x <= 110; x += 10) {
            const POINT at = mapping.At(x, y);
            bool found = false;
            for (int dy = -static_cast<int>(mapping.scale) - 2; dy <= 2 && !found; ++dy) {
                const DWORD c = picture.At(at.x, at.y + dy);
                found = GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80;
            }
            red += found;
        }
        return red;
    };
    EXPECT_EQ(redAlong(kFirstY), 10) << "the first record";
    EXPECT_EQ(redAlong(kLastY), 10) << "the last record";
}

} // namespace
} // namespace wholeviewer
