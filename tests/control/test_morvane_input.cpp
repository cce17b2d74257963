// The viewport in a person's hand: presses, moves and releases with keys held and modes set, injected
// through Qt's input path into a control in a window; the events its host receives and the view it ends in.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "dicomlib/DcmData.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/CKXEdit.h"
#include "measure/DrawObjKind.h"
#include "measure/MouseToolState.h"
#include "pixels/PixelState.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "tests/control/EventRecordingFixture.h"

namespace playtest {
namespace {

using uitest::Button;

// Every event of the control as "Name arg arg ...".
class MorvaneInput : public EventRecordingFixture {
protected:
    void SetUp() override {
        EventRecordingFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetToolState(ToolState::Select);
        SetLastKey(0);
    }
    void TearDown() override {
        SetLastKey(0);
        EventRecordingFixture::TearDown();
    }

    HWND Hwnd() const { return m_ctrl->m_hWnd; }
    CMorvane& Engine() { return m_ctrl->GetEngine(); }
    static std::string SampleCt() {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM1");
    }
    // The sample disc's CT shown, focused, its loading events dropped.
    void ShowCt() { Show(SampleCt()); }
    void Show(const std::string& path) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        ::SetFocus(Hwnd());
        PumpPending();
        m_texts.clear();
    }
    std::vector<std::string> Events() { return CountedEvents(); }
};

using Strings = std::vector<std::string>;
constexpr unsigned kL = MK_LBUTTON;
constexpr unsigned kR = MK_RBUTTON;

// Gestures on the sample CT: what the host hears and where the view ends.
struct Gesture {
    const char* name;
    std::function<void(CMorvaneCtrl&)> setup;
    std::function<void(HWND)> act;
    Strings events;
    CPoint pan; // the engine's pan afterwards
};

TEST_F(MorvaneInput, GesturesFireTheirEventsAndMoveTheView) {
    const auto none = [](CMorvaneCtrl&) {};
    const Gesture gestures[] = {
        {"left drag pans, one SendEvenDep per step",
         none,
         [](HWND h) {
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 105}, kL);
             uitest::MouseMove(h, {120, 125}, kL);
             uitest::MouseRelease(h, {120, 125});
         },
         {"DesactiveMiniview 0", "MouseDown 1 0 100 100", "SendEvenDep 0 10 5", "SendEvenDep 0 10 20",
          "UpdateCheckedPoint 0 2", "MouseUp 1 0 120 125"},
         {20, 25}},
        {"a pinned image pans without telling the host",
         [](CMorvaneCtrl& c) { c.SetLockingStat(TRUE); },
         [](HWND h) {
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 105}, kL);
             uitest::MouseRelease(h, {110, 105});
         },
         {"DesactiveMiniview 0", "UpdateCheckedPoint 0 2"},
         {10, 5}},
        {"after DisActiveMousMove the first step only arms the drag",
         [](CMorvaneCtrl& c) { c.DisActiveMousMove(); },
         [](HWND h) {
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 100}, kL);
             uitest::MouseMove(h, {115, 100}, kL);
             uitest::MouseRelease(h, {115, 100});
         },
         {"DesactiveMiniview 0", "MouseDown 1 0 100 100", "SendEvenDep 0 5 0", "UpdateCheckedPoint 0 2",
          "MouseUp 1 0 115 100"},
         {5, 0}},
        {"DisableEvenAndEffet (0) blocks one step",
         [](CMorvaneCtrl& c) { c.DisableEvenAndEffet(0); },
         [](HWND h) {
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 100}, kL);
             uitest::MouseMove(h, {115, 100}, kL);
             uitest::MouseRelease(h, {115, 100});
         },
         {"DesactiveMiniview 0", "MouseDown 1 0 100 100", "SendEvenDep 0 5 0", "UpdateCheckedPoint 0 2",
          "MouseUp 1 0 115 100"},
         {5, 0}},
        {"a pan that would push the image out of sight is refused",
         none,
         [](HWND h) {
             uitest::MousePress(h, {10, 10});
             uitest::MouseMove(h, {30, 30}, kL);
             uitest::MouseMove(h, {1000, 1000}, kL);
             uitest::MouseRelease(h, {1000, 1000});
         },
         {"DesactiveMiniview 0", "MouseDown 1 0 10 10", "SendEvenDep 0 20 20", "UpdateCheckedPoint 0 2",
          "MouseUp 1 0 1000 1000"},
         {20, 20}},
        {"space held: the drag pans and the release goes to the layer alone",
         none,
         [](HWND h) {
             uitest::KeyPress(h, VK_SPACE, ' ');
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {90, 95}, kL);
             uitest::MouseRelease(h, {90, 95});
             uitest::KeyRelease(h, VK_SPACE);
         },
         {"KeyDownInOcx 32 1 0", "DesactiveMiniview 0", "MouseDown 1 0 100 100", "SendEvenDep 0 -10 -5"},
         {-10, -5}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        ShowCt();
        g.setup(*m_ctrl);
        const CPoint origin = Engine().GetOrigin();
        const CPoint pan = Engine().GetPan();
        g.act(Hwnd());
        EXPECT_EQ(Events(), g.events);
        EXPECT_EQ(Engine().GetPan(), pan + g.pan);
        EXPECT_EQ(Engine().GetOrigin(), origin + g.pan);
        EXPECT_EQ(::GetCapture(), nullptr) << "the control gave the mouse back";
        m_ctrl->SetLockingStat(FALSE);
        m_ctrl->ClearBitmap();
    }
}

// The space-bar pan is kept for the image like any other pan.
TEST_F(MorvaneInput, ASpaceBarPanIsStoredForTheImage) {
    ShowCt();
    Shared().m_dependentMode = 0;
    uitest::KeyPress(Hwnd(), VK_SPACE, ' ');
    uitest::MousePress(Hwnd(), {100, 100});
    uitest::MouseMove(Hwnd(), {130, 120}, kL);
    uitest::MouseRelease(Hwnd(), {130, 120});
    uitest::KeyRelease(Hwnd(), VK_SPACE);
    PumpPending();
    int x = 0, y = 0;
    ASSERT_TRUE(GetMorvaneModule()->m_annotManager.GetPan(m_ctrl->GetState().m_imageStateKey, x, y));
    EXPECT_EQ(CPoint(x, y), CPoint(30, 20));
    Shared().m_dependentMode = 1;
}

TEST_F(MorvaneInput, FocusLostInTheMiddleOfADragFreesTheMouse) {
    ShowCt();
    uitest::MousePress(Hwnd(), {100, 100});
    PumpPending();
    EXPECT_EQ(::GetCapture(), Hwnd());
    ::SetFocus(m_host.m_hWnd);
    PumpPending();
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Events(), (Strings{"DesactiveMiniview 0", "MouseDown 1 0 100 100", "OnKillFocus 0"}));
}

// A right press while the left button is held zooms by vertical moves: up zooms in, down never to 0.01.
TEST_F(MorvaneInput, BothButtonsZoomByVerticalMoves) {
    ShowCt();
    const float start = Engine().GetZoom();
    uitest::MousePress(Hwnd(), {100, 150});
    uitest::MousePress(Hwnd(), {100, 150}, Button::Right, kL);
    uitest::MouseMove(Hwnd(), {100, 100}, kL | kR);
    PumpPending();
    EXPECT_NEAR(Engine().GetZoom(), start + 0.5f, 0.001f);
    EXPECT_EQ(Events(), (Strings{"DesactiveMiniview 0", "MouseDown 1 0 100 150", "IsTwoBtnZoomType",
                                 "SenEvenZoomScroll 0 1 x50"}));
    uitest::MouseMove(Hwnd(), {100, 2000}, kL | kR);
    PumpPending();
    EXPECT_NEAR(Engine().GetZoom(), start + 0.5f, 0.001f) << "a move that would reach 0.01 does nothing";
    for (int y = 100; y < 400; y += 20)
        uitest::MouseMove(Hwnd(), {100, y}, kL | kR);
    PumpPending();
    EXPECT_GT(Engine().GetZoom(), 0.01f + 0.001f);
    Events();
    uitest::MouseRelease(Hwnd(), {100, 400}, Button::Right, kL);
    uitest::MouseRelease(Hwnd(), {100, 400});
    EXPECT_EQ(Events(), (Strings{"UpdateCheckedPoint 0 2", "MouseUp 1 0 100 400"}))
        << "no window drag, no menu";
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A right drag changes the window by the initial width / 1000 per pixel: down raises the centre, right
// widens; the host hears each step and the end.
TEST_F(MorvaneInput, ARightDragChangesTheWindow) {
    ShowCt();
    const PixelState& pixels = PixelsOf(*Engine().GetDataset());
    const int centre = pixels.GetDisplayCenter();
    const int width = pixels.GetDisplayWidth();
    const int step = std::max(1, width / 1000);
    uitest::MousePress(Hwnd(), {100, 100}, Button::Right);
    uitest::MouseMove(Hwnd(), {100, 101}, kR); // the drag's start
    uitest::MouseMove(Hwnd(), {100, 111}, kR);
    uitest::MouseMove(Hwnd(), {110, 111}, kR);
    uitest::MouseRelease(Hwnd(), {110, 111}, Button::Right);
    const int c1 = centre + 10 * step, w2 = width + 10 * step;
    EXPECT_EQ(Events(), (Strings{"UserDefinedContrast " + std::to_string(width) + " " + std::to_string(c1),
                                 "SenEvenCont 0 " + std::to_string(c1) + " " + std::to_string(width),
                                 "UpdateCurContrastSelected",
                                 "SenEvenCont 0 " + std::to_string(c1) + " " + std::to_string(w2),
                                 "UpdateCurContrastSelected",
                                 "CurWidthAndCenter " + std::to_string(w2) + " " + std::to_string(c1),
                                 "MouseUp 2 0 110 111"}));
    EXPECT_EQ(pixels.GetDisplayCenter(), c1);
    EXPECT_EQ(pixels.GetDisplayWidth(), w2);
    EXPECT_EQ(::GetCapture(), nullptr);
}

// With the texts hidden, the window texts a drag forced go one second after it (timer 1).
TEST_F(MorvaneInput, TheWindowTextsOfADragGoASecondLater) {
    ShowCt();
    Shared().m_textsHidden = true;
    uitest::MousePress(Hwnd(), {100, 100}, Button::Right);
    uitest::MouseMove(Hwnd(), {100, 101}, kR);
    uitest::MouseMove(Hwnd(), {100, 121}, kR);
    uitest::MouseRelease(Hwnd(), {100, 121}, Button::Right);
    PumpPending();
    EXPECT_EQ(Engine().GetTextLevel(), 0);
    EXPECT_EQ(Engine().GetTextDrawState(), 1) << "the drag forced the window texts";
    EXPECT_TRUE(PumpUntil([&] { return Engine().GetTextDrawState() == 2; }, 3000));
    Shared().m_textsHidden = false;
}

TEST_F(MorvaneInput, ADoubleClickPinsAndASecondUnpins) {
    ShowCt();
    m_ctrl->SetControlStat(3);
    uitest::MouseDoubleClick(Hwnd(), {50, 60});
    PumpPending();
    EXPECT_TRUE(Engine().IsPinned());
    const std::string fixed = "SendFixedParam 0 3 " + SampleCt();
    EXPECT_EQ(Events(), (Strings{"DesactiveMiniview 0", "MouseDown 1 0 50 60", "UpdateCheckedPoint 0 2",
                                 "MouseUp 1 0 50 60", fixed + " 0", "UpdateCheckedPoint 0 2"}))
        << "the press after the pin is the host's no more";
    uitest::MouseDoubleClick(Hwnd(), {50, 60});
    PumpPending();
    EXPECT_FALSE(Engine().IsPinned());
    EXPECT_EQ(Events(), (Strings{"DesactiveMiniview 0", "UpdateCheckedPoint 0 2", fixed + " 1",
                                 "UpdateCheckedPoint 0 2", "MouseUp 1 0 50 60"}))
        << "the last release comes after the unpin";
}

// Unpinned in dependent mode, the view goes back to the series': zoom steps folded, no pan, fitted, the
// window unset, and an inversion made while pinned not carried to the next image shown here.
TEST_F(MorvaneInput, UnpinningResetsTheViewAndForgetsTheInversion) {
    ASSERT_EQ(Shared().m_dependentMode.load(), 1);
    ShowCt();
    const float fitted = Engine().GetZoom();
    const CPoint origin = Engine().GetOrigin();
    uitest::MouseDoubleClick(Hwnd(), {50, 60});
    PumpPending();
    ASSERT_TRUE(Engine().IsPinned());
    uitest::KeyClick(Hwnd(), VK_ADD);
    uitest::KeyClick(Hwnd(), VK_ADD);
    uitest::MousePress(Hwnd(), {100, 100});
    uitest::MouseMove(Hwnd(), {112, 109}, kL);
    uitest::MouseRelease(Hwnd(), {112, 109});
    uitest::MousePress(Hwnd(), {100, 100}, Button::Right);
    uitest::MouseMove(Hwnd(), {100, 101}, kR);
    uitest::MouseMove(Hwnd(), {120, 121}, kR);
    uitest::MouseRelease(Hwnd(), {120, 121}, Button::Right);
    m_ctrl->InverserImage(0);
    PumpPending();
    ASSERT_GT(Engine().GetZoom(), fitted);
    ASSERT_NE(Engine().GetPan(), CPoint(0, 0));
    ASSERT_NE(Engine().GetCachedWidth(), CMorvane::kNoWindow);
    ASSERT_TRUE(m_ctrl->GetInvers());

    uitest::MouseDoubleClick(Hwnd(), {50, 60});
    PumpPending();
    EXPECT_FALSE(Engine().IsPinned());
    EXPECT_NEAR(Engine().GetZoom(), fitted, 0.001f);
    EXPECT_EQ(Engine().GetCoarseSteps(), 0);
    EXPECT_EQ(Engine().GetFineSteps(), 0);
    EXPECT_EQ(Engine().GetPan(), CPoint(0, 0));
    // Fitted again: the folded zoom may differ from the first fit in its last bits, a pixel at most.
    EXPECT_LE(std::abs(Engine().GetOrigin().x - origin.x), 1);
    EXPECT_LE(std::abs(Engine().GetOrigin().y - origin.y), 1);
    EXPECT_EQ(Engine().GetCachedWidth(), CMorvane::kNoWindow);
    EXPECT_EQ(Engine().GetCachedCentre(), CMorvane::kNoWindow);
    EXPECT_FALSE(Engine().GetDib().GetInvertState());

    Show(winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM2"));
    EXPECT_FALSE(m_ctrl->GetInvers()) << "the next image is shown as it is";
}

// Two viewports share an image's layer. The one that painted last goes away: the layer forgets it, and a move
// in the other makes the layer follow the viewport in use.
TEST_F(MorvaneInput, ASharedLayerNeverKeepsADestroyedViewport) {
    ShowCt();
    CDrawManager* layer = Engine().GetLayer();
    ASSERT_NE(layer, nullptr);
    auto* other = new CMorvaneCtrl;
    const RECT rect{0, 0, 128, 128};
    HWND hwnd = nullptr;
    ASSERT_EQ(other->CreateControlWindow(m_host.m_hWnd, &rect, 1, WS_VISIBLE, &hwnd), S_OK);
    ASSERT_EQ(other->BuildBitmapFromFile(SampleCt().c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    ASSERT_EQ(other->GetEngine().GetLayer(), layer) << "one layer per image";
    ::UpdateWindow(hwnd);
    PumpPending();
    ASSERT_EQ(layer->m_pOwner, static_cast<CWnd*>(other));
    other->DestroyControlWindow();
    other->Release();
    EXPECT_EQ(layer->m_pOwner, nullptr);
    uitest::MouseMove(Hwnd(), {40, 40}, 0);
    PumpPending();
    EXPECT_EQ(layer->m_pOwner, static_cast<CWnd*>(m_ctrl));
}

// The overlay texts go while the image is dragged and come back, drawn, at the release.
TEST_F(MorvaneInput, TheTextsComeBackWhenALeftDragEnds) {
    ShowCt();
    const RECT texts{0, 0, 60, 30}; // the top-left overlay lines
    const auto lit = [&] {
        int count = 0;
        for (DWORD p : uitest::GrabPixels(Hwnd(), texts))
            count += (p & 0xFFFFFF) != 0;
        return count;
    };
    ASSERT_GT(lit(), 0) << "the CT shows its texts";
    uitest::MousePress(Hwnd(), {100, 100});
    uitest::MouseMove(Hwnd(), {110, 105}, kL);
    PumpPending();
    uitest::MouseRelease(Hwnd(), {110, 105});
    PumpPending();
    EXPECT_GT(lit(), 0) << "the texts are drawn again after the drag";
}

// The image's layer outlives the control's showing of it: a row starts from an empty one.
void ClearLayer(CDrawManager& layer) {
    while (!layer.GetObjects().empty())
        layer.RemoveObject(layer.GetObjects().front());
}

// A measurement is finished when the person sees it finished: a press dragged more than a few pixels ends
// at its release, a click without movement keeps the two-click protocol; once finished, the mouse moves on
// without changing it.
TEST_F(MorvaneInput, ADraggedOrTwoClickMeasurementStaysAsFinished) {
    struct Tool {
        const char* name;
        SHORT annotType;
        int kind;
    };
    const Tool tools[] = {{"line", 1, KindLine},          {"rectangle", 2, KindRectangle},
                          {"ellipse", 3, KindEllipse},    {"arrow", 6, KindArrow},
                          {"selection", 7, KindSelectRect}};
    const auto geometry = [](const CDrawObj& o) {
        return std::to_string(o.m_pt1.x) + "," + std::to_string(o.m_pt1.y) + " " + std::to_string(o.m_pt2.x) +
               "," + std::to_string(o.m_pt2.y) + " " + std::to_string(o.m_rect.left) + "," +
               std::to_string(o.m_rect.top) + "," + std::to_string(o.m_rect.right) + "," +
               std::to_string(o.m_rect.bottom);
    };
    for (const bool drag : {true, false}) {
        for (const Tool& t : tools) {
            SCOPED_TRACE(std::string(t.name) + (drag ? " dragged" : " two clicks"));
            ShowCt();
            m_ctrl->SetAnnotType(t.annotType);
            CDrawManager* layer = Engine().GetLayer();
            ASSERT_NE(layer, nullptr);
            ClearLayer(*layer);
            const LONG x = 100, y = 100;
            uitest::MousePress(Hwnd(), {x, y});
            if (drag) {
                uitest::MouseMove(Hwnd(), {x + 20, y + 15}, kL);
                uitest::MouseMove(Hwnd(), {x + 40, y + 30}, kL);
                uitest::MouseRelease(Hwnd(), {x + 40, y + 30});
            } else {
                // A hand that shakes a little during the click still clicks.
                uitest::MouseRelease(Hwnd(), {x + 2, y + 1});
                PumpPending();
                EXPECT_TRUE(layer->m_bCreating) << "a click without movement waits for the second click";
                uitest::MouseMove(Hwnd(), {x + 40, y + 30});
                uitest::MousePress(Hwnd(), {x + 40, y + 30});
                uitest::MouseRelease(Hwnd(), {x + 40, y + 30});
            }
            PumpPending();
            EXPECT_FALSE(layer->m_bCreating);
            const Strings events = Events();
            EXPECT_NE(std::find(events.begin(), events.end(), "UpdateCheckedPoint 0 2"), events.end())
                << "the host hears that the tool is finished";
            EXPECT_EQ(GetToolState(), ToolState::Select);
            CDrawObj* made = nullptr;
            for (CDrawObj* o : layer->GetObjects())
                if (o->m_nKind == t.kind)
                    made = o;
            ASSERT_NE(made, nullptr);
            const std::string finished = geometry(*made);
            uitest::MouseMove(Hwnd(), {180, 170});
            uitest::MouseMove(Hwnd(), {60, 200});
            PumpPending();
            const std::vector<CDrawObj*> after = layer->GetObjects();
            ASSERT_NE(std::find(after.begin(), after.end(), made), after.end());
            EXPECT_EQ(geometry(*made), finished) << "it does not follow the mouse once finished";
            m_ctrl->ClearBitmap();
        }
    }
}

// A box drawn from its bottom-right corner to its top-left one keeps its corners as drawn, and reads as the
// same box drawn the other way: its measure, density and label, its pixels and its hit test. A press on its
// corner puts the corners in order for the drag.
TEST_F(MorvaneInput, ABoxDrawnEitherWayReadsTheSame) {
    for (const SHORT tool : {SHORT(2), SHORT(3)}) {
        SCOPED_TRACE(tool == 2 ? "rectangle" : "ellipse");
        struct Drawn {
            CDoubleRect rect;
            std::string measure, density;
            CRect label;
            std::vector<DWORD> pixels;
        };
        const POINT topLeft{80, 90}, bottomRight{150, 140};
        const auto draw = [&](POINT from, POINT to) {
            m_ctrl->ClearBitmap();
            ShowCt();
            m_ctrl->SetAnnotType(tool);
            CDrawManager* layer = Engine().GetLayer();
            ClearLayer(*layer);
            uitest::MousePress(Hwnd(), from);
            uitest::MouseMove(Hwnd(), {(from.x + to.x) / 2, (from.y + to.y) / 2}, kL);
            uitest::MouseMove(Hwnd(), to, kL);
            uitest::MouseRelease(Hwnd(), to);
            uitest::MouseMove(Hwnd(), {20, 240});
            PumpPending();
            Drawn d;
            CDrawObj* box = nullptr;
            for (CDrawObj* o : layer->GetObjects())
                if (o->m_nKind == (tool == 2 ? KindRectangle : KindEllipse))
                    box = o;
            EXPECT_NE(box, nullptr);
            if (!box)
                return d;
            d.pixels = uitest::GrabPixels(Hwnd(), RECT{0, 0, 256, 256});
            d.rect = box->m_rect;
            d.measure = box->m_strMeasure.GetString();
            d.density = box->m_strDensity.GetString();
            d.label = box->m_pLabel ? box->m_pLabel->m_rcText : CRect();
            return d;
        };
        const Drawn forward = draw(topLeft, bottomRight);
        const Drawn backward = draw(bottomRight, topLeft);
        CDrawManager* layer = Engine().GetLayer();
        EXPECT_EQ(backward.rect.left > backward.rect.right, forward.rect.left < forward.rect.right)
            << "one of the two is kept as drawn, its corners the other way round";
        EXPECT_EQ(backward.rect.Normalized(), forward.rect.Normalized());
        EXPECT_FALSE(forward.measure.empty());
        EXPECT_EQ(backward.measure, forward.measure);
        EXPECT_FALSE(forward.density.empty()) << "a CT box shows its density";
        EXPECT_EQ(backward.density, forward.density);
        EXPECT_EQ(backward.label, forward.label);
        EXPECT_TRUE(backward.pixels == forward.pixels) << "the same pixels";
        uitest::GrabToPng(Hwnd(), tool == 2 ? "rectangle_drawn_backward" : "ellipse_drawn_backward");
        // The box drawn last, with its corners as drawn: hovered at the middle of an edge, it is hit.
        CDrawObj* box = nullptr;
        for (CDrawObj* o : layer->GetObjects())
            if (o->m_nKind == (tool == 2 ? KindRectangle : KindEllipse))
                box = o;
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->m_rect, backward.rect);
        const LONG midX = (topLeft.x + bottomRight.x) / 2;
        uitest::MouseMove(Hwnd(), {midX, topLeft.y});
        PumpPending();
        EXPECT_EQ(layer->GetSelected(), box) << "its top edge is hit";
        // Its right edge, a pixel inside, where the box is drawn.
        const CDoubleRect r = backward.rect.Normalized();
        const auto view = [&](double v, int offset) { return LONG(TruncInt(v * layer->m_fZoom) + offset); };
        uitest::MouseMove(Hwnd(), {view(r.right, layer->m_nOffsetX) - 1,
                                   (view(r.top, layer->m_nOffsetY) + view(r.bottom, layer->m_nOffsetY)) / 2});
        PumpPending();
        EXPECT_EQ(layer->GetSelected(), box) << "its right edge is hit";
        uitest::MouseMove(Hwnd(), {20, 240});
        PumpPending();
        EXPECT_EQ(layer->GetSelected(), nullptr);
        // A press on its top-left corner, released where it was.
        uitest::MouseMove(Hwnd(), topLeft);
        uitest::MousePress(Hwnd(), topLeft);
        uitest::MouseRelease(Hwnd(), topLeft);
        PumpPending();
        EXPECT_EQ(box->m_rect, forward.rect.Normalized()) << "put in order by the press on its handle";
        SetToolState(ToolState::Select);
        m_ctrl->ClearBitmap();
    }
}

// A new arrow opens the editor of its text at its release, its own text hidden and its other flags as
// drawn; a click without movement gives it a length first. The text typed becomes its label.
TEST_F(MorvaneInput, ANewArrowOpensItsTextEditorAtItsRelease) {
    for (const bool dragged : {true, false}) {
        SCOPED_TRACE(dragged ? "dragged" : "clicked twice at one point");
        ShowCt();
        m_ctrl->SetAnnotType(6);
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        ClearLayer(*layer);
        if (dragged) {
            uitest::MousePress(Hwnd(), {100, 100});
            uitest::MouseMove(Hwnd(), {120, 115}, kL);
            uitest::MouseMove(Hwnd(), {140, 130}, kL);
            uitest::MouseRelease(Hwnd(), {140, 130});
        } else {
            uitest::MouseClick(Hwnd(), {140, 130});
            PumpPending();
            uitest::MouseClick(Hwnd(), {140, 130});
        }
        PumpPending();
        ASSERT_EQ(layer->GetObjects().size(), 1u);
        CDrawObj* arrow = layer->GetObjects().front();
        ASSERT_EQ(arrow->m_nKind, KindArrow);
        ASSERT_NE(layer->GetEditor(), nullptr) << "the editor opens at the release";
        EXPECT_EQ(arrow->m_bArrowHasLabel, 1);
        EXPECT_EQ(arrow->m_bTextVisible, 0) << "its own text stays hidden";
        EXPECT_EQ(arrow->m_bLabelsOn, 1);
        EXPECT_EQ(arrow->m_nPage, layer->m_nPage);
        EXPECT_EQ(arrow->m_nIndex, layer->m_nIndex);
        if (!dragged) {
            EXPECT_EQ(arrow->m_pt2, CDoublePoint(arrow->m_pt1.x - 50, arrow->m_pt1.y - 50));
        }
        const HWND editor = layer->GetEditor()->m_hWnd;
        uitest::KeyClick(editor, 'A', 'A');
        uitest::KeyClick(editor, 'B', 'B');
        uitest::KeyClick(editor, VK_RETURN, '\r');
        PumpPending();
        EXPECT_EQ(layer->GetEditor(), nullptr);
        ASSERT_NE(arrow->m_pLabel, nullptr);
        EXPECT_EQ(arrow->m_pLabel->m_strText, CString("AB"));
        EXPECT_EQ(arrow->m_bTextVisible, 0);
        uitest::GrabToPng(Hwnd(), dragged ? "arrow_labelled_dragged" : "arrow_labelled_clicked");
        SetToolState(ToolState::Select);
        m_ctrl->ClearBitmap();
    }
}

// Escape, or another tool chosen, drops a measurement whose last point was never placed, with its label: a
// line after its first press, a freehand line after three; the host hears that the tool is done, and a later
// press does not move the dropped object's end there.
TEST_F(MorvaneInput, EscapeOrAnotherToolDropsAPendingMeasurement) {
    const struct {
        bool escape, freehand;
    } cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& [escape, freehand] : cases) {
        SCOPED_TRACE(escape ? "escape" : "another tool");
        SCOPED_TRACE(freehand ? "freehand" : "line");
        ShowCt();
        m_ctrl->SetAnnotType(freehand ? 5 : 1);
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        ClearLayer(*layer);
        const auto added = [&](int kind) {
            int count = 0;
            for (CDrawObj* o : layer->GetObjects())
                count += o->m_nKind == kind;
            return count;
        };
        uitest::MouseClick(Hwnd(), {100, 100});
        uitest::MouseMove(Hwnd(), {130, 120});
        if (freehand) {
            uitest::MouseClick(Hwnd(), {130, 120});
            uitest::MouseClick(Hwnd(), {110, 140});
            uitest::MouseMove(Hwnd(), {90, 130});
        }
        PumpPending();
        ASSERT_EQ(layer->m_bCreating, freehand ? 0 : 1);
        ASSERT_EQ(layer->GetObjects().size(), 2u) << "the object and its label";
        Events();
        if (escape) {
            uitest::KeyClick(Hwnd(), VK_ESCAPE);
            EXPECT_EQ(Events(), (Strings{"UpdateCheckedPoint 0 2"}));
            EXPECT_EQ(GetToolState(), ToolState::Select);
        } else {
            m_ctrl->SetAnnotType(2); // rectangle
            uitest::MousePress(Hwnd(), {150, 150});
            uitest::MouseMove(Hwnd(), {190, 180}, kL);
            uitest::MouseRelease(Hwnd(), {190, 180});
            PumpPending();
        }
        EXPECT_FALSE(layer->m_bCreating);
        EXPECT_EQ(added(freehand ? KindFreehand : KindLine), 0) << "the object was never finished";
        EXPECT_EQ(added(KindText), escape ? 0 : 1) << "no label left but the new object's";
        if (!escape) {
            EXPECT_EQ(added(KindRectangle), 1) << "the new tool's object is drawn as usual";
        }
        m_ctrl->ClearBitmap();
    }
}

// A stored ellipse by the bottom-right corner has its label moved clear of the view's texts there. While a
// new rectangle or ellipse waits for its second point nearby, the view is drawn again around it: the stored
// label stays where it was, and nothing of it is drawn a second time over those texts.
TEST_F(MorvaneInput, APendingMeasurementLeavesTheStoredLabelsWhereTheyAre) {
    for (const SHORT tool : {SHORT(2), SHORT(3)}) {
        SCOPED_TRACE(tool == 2 ? "rectangle pending" : "ellipse pending");
        ShowCt();
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        ClearLayer(*layer);
        m_ctrl->SetAnnotType(3); // the stored ellipse, dragged
        uitest::MousePress(Hwnd(), {150, 160});
        uitest::MouseMove(Hwnd(), {165, 172}, kL);
        uitest::MouseMove(Hwnd(), {180, 185}, kL);
        uitest::MouseRelease(Hwnd(), {180, 185});
        PumpPending();
        uitest::MouseMove(Hwnd(), {20, 20});
        PumpPending();
        ASSERT_EQ(layer->GetObjects().size(), 2u) << "the ellipse and its label";
        const RECT corner{120, 206, 256, 256}; // the bottom-right texts
        uitest::GrabToPng(Hwnd(), std::string("pending_before_") + (tool == 2 ? "rectangle" : "ellipse"));
        const std::vector<DWORD> before = uitest::GrabPixels(Hwnd(), corner);

        // One click of the tool, then the pointer moves: the new object waits for its second point.
        m_ctrl->SetAnnotType(tool);
        uitest::MouseClick(Hwnd(), {40, 150});
        uitest::MouseMove(Hwnd(), {65, 170});
        uitest::MouseMove(Hwnd(), {90, 185});
        PumpPending();
        ASSERT_TRUE(layer->m_bCreating);
        uitest::GrabToPng(Hwnd(), std::string("pending_during_") + (tool == 2 ? "rectangle" : "ellipse"));
        const std::vector<DWORD> during = uitest::GrabPixels(Hwnd(), corner);
        int changed = 0;
        for (std::size_t i = 0; i < before.size() && i < during.size(); ++i)
            changed += before[i] != during[i];
        EXPECT_EQ(changed, 0) << "pixels of the corner changed while the new object waited";
        uitest::KeyClick(Hwnd(), VK_ESCAPE);
        m_ctrl->ClearBitmap();
    }
}

// Every gesture ends with the whole view and its texts drawn, whichever button or key is let go first, and
// the button left held neither opens the menu nor changes the window.
int gMenusOpened = 0;
UINT CountMenu(HMENU, UINT, int, int, HWND) {
    ++gMenusOpened;
    return 0;
}

TEST_F(MorvaneInput, TheTextsComeBackWhateverIsReleasedFirst) {
    struct Ending {
        const char* name;
        std::function<void(HWND)> act;
    };
    const Ending endings[] = {
        {"two buttons, right released first",
         [](HWND h) {
             uitest::MousePress(h, {100, 150});
             uitest::MouseMove(h, {102, 150}, kL);
             uitest::MousePress(h, {102, 150}, Button::Right, kL);
             uitest::MouseMove(h, {102, 120}, kL | kR);
             uitest::MouseRelease(h, {102, 120}, Button::Right, kL);
             uitest::MouseRelease(h, {102, 120});
         }},
        {"two buttons, left released first",
         [](HWND h) {
             uitest::MousePress(h, {100, 150});
             uitest::MouseMove(h, {102, 150}, kL);
             uitest::MousePress(h, {102, 150}, Button::Right, kL);
             uitest::MouseMove(h, {102, 120}, kL | kR);
             uitest::MouseRelease(h, {102, 120}, Button::Left, kR);
             uitest::MouseMove(h, {110, 110}, kR);
             uitest::MouseRelease(h, {110, 110}, Button::Right);
         }},
        {"space pan, button released first",
         [](HWND h) {
             uitest::KeyPress(h, VK_SPACE, ' ');
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 105}, kL);
             uitest::MouseRelease(h, {110, 105});
             uitest::KeyRelease(h, VK_SPACE);
         }},
        {"space pan, space released first",
         [](HWND h) {
             uitest::KeyPress(h, VK_SPACE, ' ');
             uitest::MousePress(h, {100, 100});
             uitest::MouseMove(h, {110, 105}, kL);
             uitest::KeyRelease(h, VK_SPACE);
             uitest::MouseRelease(h, {110, 105});
         }},
    };
    const RECT texts{0, 0, 60, 30}; // the top-left overlay lines
    const auto lit = [&] {
        int count = 0;
        for (DWORD p : uitest::GrabPixels(Hwnd(), texts))
            count += (p & 0xFFFFFF) != 0;
        return count;
    };
    const platform::PopupMenuChooser previous = platform::SetPopupMenuChooser(&CountMenu);
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        ShowCt();
        ASSERT_GT(lit(), 0) << "the CT shows its texts";
        const PixelState& pixels = PixelsOf(*Engine().GetDataset());
        const int width = pixels.GetDisplayWidth();
        gMenusOpened = 0;
        e.act(Hwnd());
        PumpPending();
        EXPECT_TRUE(Engine().IsFullDrawing());
        EXPECT_EQ(Engine().GetTextLevel(), 1);
        EXPECT_GT(lit(), 0) << "the texts are drawn again";
        EXPECT_EQ(gMenusOpened, 0);
        EXPECT_EQ(pixels.GetDisplayWidth(), width) << "the button left held did not change the window";
        EXPECT_EQ(::GetCapture(), nullptr);
        m_ctrl->ClearBitmap();
    }
    platform::SetPopupMenuChooser(previous);
}

// Keys: what the host hears and what the layer gets. The ruler needs a positive row spacing.
TEST_F(MorvaneInput, KeysFireTheirEventsAndRulersNeedAPositiveSpacing) {
    struct KeyCase {
        const char* spacing; // null: no Pixel Spacing element
        int key;
        Strings events;
        std::size_t objects; // the layer's objects afterwards
    };
    const KeyCase cases[] = {
        {"0.5\\0.5", VK_F5, {"KeyDownInOcx 116 1 0"}, 1},
        {"0.5\\0.5", VK_F11, {"KeyDownInOcx 122 1 0"}, 1},
        {nullptr, VK_F5, {"KeyDownInOcx 116 1 0"}, 0},
        {"0\\0", VK_F5, {"KeyDownInOcx 116 1 0"}, 0},
        {"0\\0.5", VK_F11, {"KeyDownInOcx 122 1 0"}, 0},
        {"0.5\\0.5", 'A', {"KeyDownInOcx 65 1 0"}, 0},
        {"0.5\\0.5", VK_ESCAPE, {}, 0},
        {"0.5\\0.5", VK_ADD, {"ClickPlusMoins 1", "SenEvenZoom 0 1"}, 0},
        {"0.5\\0.5", VK_SUBTRACT, {"ClickPlusMoins 1", "SenEvenZoom 0 -1"}, 0},
    };
    int n = 0;
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(std::string(k.spacing ? k.spacing : "none") + " key " + std::to_string(k.key));
        Show(PutSpacedImage("spaced" + std::to_string(n), k.spacing, n));
        ++n;
        ASSERT_NE(Engine().GetLayer(), nullptr);
        uitest::KeyClick(Hwnd(), k.key);
        EXPECT_EQ(Events(), k.events);
        EXPECT_EQ(Engine().GetLayer()->GetObjects().size(), k.objects);
        EXPECT_EQ(GetLastKey(), k.key);
        m_ctrl->ClearBitmap();
    }
}

// The plus and minus keys of the number pad run the menu's zoom commands: nothing zooms without an image,
// and a pinned image zooms without telling the host.
TEST_F(MorvaneInput, TheNumberPadKeysRunTheMenusZoomCommands) {
    ::SetFocus(Hwnd()); // the keys go to the focused control
    uitest::PumpPending();
    Events();
    const float empty = Engine().GetZoom();
    uitest::KeyClick(Hwnd(), VK_ADD);
    EXPECT_EQ(Events(), (Strings{"ClickPlusMoins 1"}));
    EXPECT_FLOAT_EQ(Engine().GetZoom(), empty) << "no image";
    ShowCt();
    m_ctrl->SetLockingStat(TRUE);
    Events();
    const float zoom = Engine().GetZoom();
    uitest::KeyClick(Hwnd(), VK_ADD);
    EXPECT_EQ(Events(), (Strings{"ClickPlusMoins 1"}));
    EXPECT_FLOAT_EQ(Engine().GetZoom(), zoom + 0.1f);
    uitest::KeyClick(Hwnd(), VK_SUBTRACT);
    EXPECT_EQ(Events(), (Strings{"ClickPlusMoins 1"}));
    EXPECT_FLOAT_EQ(Engine().GetZoom(), zoom);
    m_ctrl->SetLockingStat(FALSE);
}

// With the context menu switched off (EnableEffet 0) an empty viewport still offers its menu; a right click on
// an image opens none and, in a print cell, ends without RButtonUp.
TEST_F(MorvaneInput, TheMenuSwitchedOffLeavesTheEmptyViewportsMenu) {
    m_ctrl->EnableEffet(0, 0);
    const auto empty = uitest::ChooseFromNextMenu({});
    uitest::MouseClick(Hwnd(), {50, 50}, uitest::Button::Right);
    PumpPending();
    EXPECT_TRUE(empty->opened) << "the empty viewport's menu";
    ShowCt();
    m_ctrl->SetWinPrint(TRUE);
    Events();
    const auto none = uitest::ChooseFromNextMenu({}, 500);
    uitest::MouseClick(Hwnd(), {50, 50}, uitest::Button::Right);
    PumpPending();
    EXPECT_FALSE(none->opened);
    for (const std::string& e : Events())
        EXPECT_EQ(e.find("RButtonUp"), std::string::npos) << e;
    m_ctrl->SetWinPrint(FALSE);
    m_ctrl->EnableEffet(1, 0);
}

// A ruler shown by its key is as long as the scale-bar step of the image's height, across as well as down: on
// 64 x 64 pixels of 1 mm rows and 0.5 mm columns, 30 mm (the width alone would give 20 mm).
TEST_F(MorvaneInput, KeyRulersTakeTheStepOfTheImagesHeight) {
    for (const int key : {VK_F5, VK_F11}) {
        SCOPED_TRACE(key);
        Show(PutSpacedImage("ruler" + std::to_string(key), "1\\0.5", key));
        uitest::KeyClick(Hwnd(), key);
        m_ctrl->Refresh();
        PumpPending();
        ASSERT_EQ(Engine().GetLayer()->GetObjects().size(), 1u);
        const CDrawObj* ruler = Engine().GetLayer()->GetObjects().front();
        EXPECT_EQ(ruler->m_nKind, key == VK_F5 ? KindHorizontalRuler : KindVerticalRuler);
        EXPECT_EQ(ruler->m_nRulerLength, 30);
        // Drawn: its far end 30 mm from its start, in the spacing of its own axis.
        const double mm =
            key == VK_F5 ? (ruler->m_pt2.x - ruler->m_pt1.x) * 0.5 : ruler->m_pt2.y - ruler->m_pt1.y;
        EXPECT_NEAR(mm, 30, 1);
        m_ctrl->ClearBitmap();
    }
}

TEST_F(MorvaneInput, EscWithoutALayerIsHeardByNoOne) {
    ::SetFocus(Hwnd()); // the keys go to the focused control
    uitest::PumpPending();
    Events();
    uitest::KeyClick(Hwnd(), VK_ESCAPE);
    uitest::MouseClick(Hwnd(), {20, 20});
    EXPECT_EQ(Events(), (Strings{"MouseUp 1 0 20 20"}));
}

// The wheel is not the control's: it goes on to the window holding it.
TEST_F(MorvaneInput, TheWheelReachesTheHost) {
    ShowCt();
    uitest::MessageRecorder recorder;
    recorder.Watch(m_host.m_hWnd);
    uitest::MouseWheel(Hwnd(), {50, 50}, 120);
    PumpPending();
    bool hostSawIt = false;
    for (const platform::MessageRecord& r : recorder.Take())
        hostSawIt = hostSawIt || (r.hwnd == m_host.m_hWnd && r.message == WM_MOUSEWHEEL);
    EXPECT_TRUE(hostSawIt);
    EXPECT_EQ(Events(), Strings{});
}

// What the host calls to carry another viewport's pan, zoom and window over to this one.
TEST_F(MorvaneInput, TheHostCarriesPanZoomAndWindowOver) {
    ShowCt();
    const CPoint pan = Engine().GetPan();
    const CPoint origin = Engine().GetOrigin();
    EXPECT_EQ(m_ctrl->MovImage(5, -6, 1), 1);
    EXPECT_EQ(Engine().GetPan(), pan + CPoint(5, -6));
    EXPECT_EQ(Engine().GetOrigin(), origin + CPoint(5, -6));
    const float zoom = Engine().GetZoom();
    EXPECT_EQ(m_ctrl->ZoomImage(2, 0), 1);
    EXPECT_NEAR(Engine().GetZoom(), zoom + 0.2f, 0.001f);
    EXPECT_EQ(m_ctrl->ZoomImage(-2, 0), 1);
    EXPECT_NEAR(Engine().GetZoom(), zoom, 0.001f);
    EXPECT_TRUE(m_ctrl->AppliContrast(300, 1500, 0, 1));
    const PixelState& pixels = PixelsOf(*Engine().GetDataset());
    EXPECT_EQ(pixels.GetDisplayCenter(), 300);
    EXPECT_EQ(pixels.GetDisplayWidth(), 1500);
    EXPECT_EQ(Events(), Strings{}) << "a view carried over is not told back";
}

} // namespace
} // namespace playtest
