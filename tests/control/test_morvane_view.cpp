// The view commands of a control on the sample disc's CT: zoom in every form within the engine's range,
// turns and mirrors with their orientation letters, the undo commands, the rulers, and what each one leaves
// in the per-image state store and tells the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "measure/DrawObjKind.h"
#include "platform/mfc/CCmdUI.h"
#include "tests/control/EventRecordingFixture.h"

namespace playtest {
namespace {

using Strings = std::vector<std::string>;

// A control showing the disc's 128 x 128 CTs (fitted at zoom 2 into its 256 x 256 client area), every
// event it fires recorded as "Name arg arg ...".
class MorvaneView : public EventRecordingFixture {
protected:
    static std::string Ct(int image) {
        return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/DICOM/P1/ST1/SE1/IM" +
                                   std::to_string(image));
    }
    CMorvane& Engine() { return m_ctrl->GetEngine(); }
    void Show(const std::string& path) {
        ASSERT_EQ(m_ctrl->BuildBitmapFromFile(path.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        PumpPending();
        m_texts.clear();
    }
    // The zoom and both counters as given, the events so far dropped.
    void StartAt(float zoom) {
        Engine().SetZoom(zoom);
        Engine().SetZoomSteps(0, 0);
        Engine().UpdateImageRect();
        m_texts.clear();
    }
    Strings Events() { return CountedEvents(); }
    static CAnnotManager& Store() { return GetMorvaneModule()->m_annotManager; }
    static std::string Text(BSTR text) {
        std::string s = text ? com::Cp1252FromBstr(text) : std::string();
        SysFreeString(text);
        return s;
    }
};

struct ZoomCase {
    const char* name;
    float start;
    std::function<void(CMorvaneCtrl&)> act;
    float zoom;
    Strings events;
};

// Every zoom entry from a given zoom: where it ends and what the host hears. No step goes below 0.01 (one
// that would changes nothing and is not told); a step in always zooms, and ZoomIn always tells the host.
TEST_F(MorvaneView, ZoomEntriesStepWithinTheEngineRange) {
    const ZoomCase cases[] = {
        {"ZoomIn adds 0.1", 1.0f, [](CMorvaneCtrl& c) { c.ZoomIn(); }, 1.1f, {"SenEvenZoom 0 1"}},
        {"ZoomIn at 20 goes on", 20.0f, [](CMorvaneCtrl& c) { c.ZoomIn(); }, 20.1f, {"SenEvenZoom 0 1"}},
        {"ZoomOut at 0.15 gives 0.1",
         0.15f,
         [](CMorvaneCtrl& c) { c.ZoomOut(); },
         0.1f,
         {"SenEvenZoom 0 -1"}},
        {"ZoomOut at 0.1", 0.1f, [](CMorvaneCtrl& c) { c.ZoomOut(); }, 0.1f, {}},
        {"fine in", 1.0f, [](CMorvaneCtrl& c) { c.ZoomInSmallStep(); }, 1.01f, {"SenEvenZoom 0 1"}},
        {"fine in at 20", 20.0f, [](CMorvaneCtrl& c) { c.ZoomInSmallStep(); }, 20.01f, {"SenEvenZoom 0 1"}},
        {"fine out", 1.0f, [](CMorvaneCtrl& c) { c.ZoomOutSmallStep(); }, 0.99f, {"SenEvenZoom 0 -1"}},
        {"fine out at the minimum", 0.01f, [](CMorvaneCtrl& c) { c.ZoomOutSmallStep(); }, 0.01f, {}},
        {"slider 0x01FF is -1",
         1.0f,
         [](CMorvaneCtrl& c) { c.ZoomInSlider(0x01FF); },
         0.99f,
         {"SenEvenZoomSlider 0 -1"}},
        {"slider 0x0105 is 5",
         1.0f,
         [](CMorvaneCtrl& c) { c.ZoomOutSlider(0x0105); },
         1.05f,
         {"SenEvenZoomSlider 0 5"}},
        {"slider past 20",
         19.99f,
         [](CMorvaneCtrl& c) { c.ZoomInSlider(5); },
         20.04f,
         {"SenEvenZoomSlider 0 5"}},
        {"SetZoom 4 from 1 stops after 100 fine steps",
         1.0f,
         [](CMorvaneCtrl& c) { c.SetZoom(4.0); },
         2.0f,
         {"SenEvenZoomScroll 0 1 x100"}},
        {"SetZoom 25 from 19.9 stops after 100 fine steps",
         19.9f,
         [](CMorvaneCtrl& c) { c.SetZoom(25.0); },
         20.9f,
         {"SenEvenZoomScroll 0 1 x100"}},
        {"ZoomImage steps by 0.1", 1.0f, [](CMorvaneCtrl& c) { c.ZoomImage(3, 0); }, 1.3f, {}},
        {"ZoomImage after IsScrollZoom steps by 0.01",
         1.0f,
         [](CMorvaneCtrl& c) {
             c.IsScrollZoom();
             c.ZoomImage(3, 0);
         },
         1.03f,
         {}},
        {"the scroll-zoom flag lasts one ZoomImage",
         1.0f,
         [](CMorvaneCtrl& c) {
             c.IsScrollZoom();
             c.ZoomImage(1, 0);
             c.ZoomImage(1, 0);
         },
         1.11f,
         {}},
        {"ZoomImage past 20", 19.95f, [](CMorvaneCtrl& c) { c.ZoomImage(2, 0); }, 20.15f, {}},
        {"ZoomImageSlider to 10",
         1.0f,
         [](CMorvaneCtrl& c) { EXPECT_EQ(c.ZoomImageSlider(10, 1), 1); },
         1.1f,
         {}},
    };
    Show(Ct(1));
    for (const ZoomCase& z : cases) {
        SCOPED_TRACE(z.name);
        StartAt(z.start);
        z.act(*m_ctrl);
        EXPECT_NEAR(m_ctrl->GetZoom(), z.zoom, 0.001f);
        EXPECT_EQ(Events(), z.events);
    }
}

// The walk to a print percentage: to the zoom at which the image prints at that percentage of its size,
// never past a zoom of 20 however small the paper, and nowhere without a paper width.
TEST_F(MorvaneView, ZoomerWalksToThePrintPercentageWithinTheRange) {
    Show(Ct(1));
    struct WalkCase {
        float paperWidth;
        float zoom; // where the walk ends
        int steps;  // its fine steps, each told
        const char* event;
    };
    // Column spacing 0.5 mm, client right 256: 100 % of a 256 mm paper is zoom 0.5.
    const WalkCase cases[] = {
        {256.0f, 0.5f, 50, "SenEvenZoom 0 -1"},
        {0.0f, 1.0f, 0, nullptr},
        {1e-6f, 20.0f, 1900, "SenEvenZoom 0 1"},
    };
    for (const WalkCase& w : cases) {
        SCOPED_TRACE(w.paperWidth);
        Engine().SetPrintAreaMM(w.paperWidth, 100.0f, 0, 0, 256, 256);
        StartAt(1.0f);
        m_ctrl->Zoomer100pr100(100);
        EXPECT_NEAR(m_ctrl->GetZoom(), w.zoom, 0.006f);
        PumpPending();
        EXPECT_NEAR(static_cast<int>(m_texts.size()), w.steps, 1);
        for (const std::string& e : m_texts)
            ASSERT_EQ(e, w.event);
        m_texts.clear();
    }
}

// Where a view change is stored, by mode: two images of one series, the change made on the second. The
// series store writes every record of the series, the image store the image's own, a pinned view none.
TEST_F(MorvaneView, ZoomAndOrientationFollowTheStoreRule) {
    struct RuleCase {
        short dependent;
        short mammo;
        BOOL pinned;
        int firstCoarse; // the first image's stored coarse counter afterwards
        int secondCoarse;
        const char* firstState;
        const char* secondState;
    };
    const RuleCase cases[] = {
        {0, 0, FALSE, 0, 1, "LTRB", "BLTR"}, // independent: the image
        {1, 0, FALSE, 1, 1, "BLTR", "BLTR"}, // dependent: the series
        {1, 1, FALSE, 0, 1, "LTRB", "BLTR"}, // dependent, mammography layout: the image
        {0, 0, TRUE, 0, 0, "LTRB", "LTRB"},  // pinned: nowhere
        {1, 0, TRUE, 0, 0, "LTRB", "LTRB"},
    };
    for (const RuleCase& r : cases) {
        SCOPED_TRACE(testing::Message()
                     << "dependent " << r.dependent << " mammo " << r.mammo << " pinned " << r.pinned);
        Store().RemoveAll();
        m_ctrl->ClearBitmap();
        Shared().m_dependentMode = r.dependent;
        Show(Ct(1));
        const std::string first = m_ctrl->GetState().m_imageStateKey;
        Show(Ct(2));
        const std::string second = m_ctrl->GetState().m_imageStateKey;
        ASSERT_NE(first, second);
        m_ctrl->SetMammoOcxType(r.mammo, 0, 1);
        m_ctrl->SetLockingStat(r.pinned);
        m_ctrl->ZoomIn();
        EXPECT_EQ(Text(m_ctrl->ApplyOrientation(3)), "BLTR");
        int zoom[2] = {-1, -1};
        ASSERT_TRUE(Store().GetZoom(first.c_str(), zoom));
        EXPECT_EQ(zoom[0], r.firstCoarse);
        ASSERT_TRUE(Store().GetZoom(second.c_str(), zoom));
        EXPECT_EQ(zoom[0], r.secondCoarse);
        EXPECT_STREQ(Store().GetOrientation(first.c_str()), r.firstState);
        EXPECT_STREQ(Store().GetOrientation(second.c_str()), r.secondState);
        m_ctrl->SetLockingStat(FALSE);
        m_ctrl->SetMammoOcxType(0, 0, 0);
    }
}

// Each orientation type from the unturned view: the letters, the effect told to the host; 5 is no type.
TEST_F(MorvaneView, ApplyOrientationTurnsMirrorsAndTellsTheHost) {
    struct TurnCase {
        short type;
        const char* state;
        Strings events;
    };
    const TurnCase cases[] = {
        {1, "RTLB", {"SetEvenEff 0 3 RTLB"}},
        {2, "LBRT", {"SetEvenEff 0 4 LBRT"}},
        {3, "BLTR", {"SetEvenEff 0 0 BLTR"}},
        {4, "TRBL", {"SetEvenEff 0 1 TRBL"}},
        {5, "LTRB", {}},
    };
    Shared().m_dependentMode = 0;
    Show(Ct(1));
    for (const TurnCase& t : cases) {
        SCOPED_TRACE(t.type);
        EXPECT_EQ(Text(m_ctrl->ApplyOrientation(t.type)), t.state);
        EXPECT_EQ(Text(m_ctrl->GetEtat()), t.state);
        EXPECT_EQ(Events(), t.events);
        EXPECT_STREQ(Store().GetOrientation(m_ctrl->GetState().m_imageStateKey), t.state);
        m_ctrl->UndoAllTransformations();
        EXPECT_EQ(Text(m_ctrl->GetEtat()), "LTRB");
        Events();
    }
    m_ctrl->ClearBitmap();
    EXPECT_EQ(Text(m_ctrl->ApplyOrientation(1)), "");
    EXPECT_EQ(Events(), Strings{});
}

// SetEtatCour's arguments are (apply, state, draw, init), as the viewer calls it.
TEST_F(MorvaneView, SetEtatCourAppliesAStateOnceOrInverts) {
    Shared().m_dependentMode = 0;
    Show(Ct(1));
    const char* key = m_ctrl->GetState().m_imageStateKey;
    EXPECT_EQ(m_ctrl->SetEtatCour(1, "BLTR", 0, TRUE), 1);
    EXPECT_EQ(Text(m_ctrl->GetEtat()), "BLTR");
    EXPECT_STREQ(Store().GetOrientation(key), "BLTR");
    EXPECT_EQ(m_ctrl->SetEtatCour(1, "BLTR", 0, TRUE), 0) << "the state already shown";
    EXPECT_EQ(m_ctrl->SetEtatCour(1, "", 0, TRUE), 0);
    EXPECT_EQ(Text(m_ctrl->GetEtat()), "BLTR");
    const BOOL inverted = Engine().GetDib().GetInvertState();
    EXPECT_EQ(m_ctrl->SetEtatCour(0, "", 0, TRUE), 1);
    EXPECT_NE(Engine().GetDib().GetInvertState(), inverted);
    EXPECT_EQ(Events(), Strings{});
    // Without an image: the state waits for the next image, the inversion is remembered.
    m_ctrl->ClearBitmap();
    const BOOL remembered = Engine().GetDib().GetInvertState();
    EXPECT_EQ(m_ctrl->SetEtatCour(0, "", 0, TRUE), 0);
    EXPECT_NE(Engine().GetDib().GetInvertState(), remembered);
    EXPECT_EQ(m_ctrl->SetEtatCour(1, "TRBL", 0, TRUE), 0);
    EXPECT_STREQ(Engine().GetDib().GetPendingOrientation(), "TRBL");
}

// Outside dependent mode each image keeps its own zoom and orientation: left and shown again, by file and
// as the host's dataset, it comes back as it was left.
TEST_F(MorvaneView, AnImageShownAgainComesBackAsItWasLeft) {
    Shared().m_dependentMode = 0;
    CMultiFrameLoader loaders[2];
    ASSERT_TRUE(loaders[0].LoadFile(Ct(1).c_str()));
    ASSERT_TRUE(loaders[1].LoadFile(Ct(2).c_str()));
    const std::function<void(int)> byFile = [this](int image) { Show(Ct(image)); };
    const std::function<void(int)> byDataset = [&](int image) {
        m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(loaders[image - 1].GetDataset()), 0,
                                       Ct(image).c_str());
        PumpPending();
        m_texts.clear();
    };
    for (const auto& [name, show] : {std::pair{"file", byFile}, std::pair{"dataset", byDataset}}) {
        SCOPED_TRACE(name);
        Store().RemoveAll();
        m_ctrl->ClearBitmap();
        show(1);
        const float fitted = m_ctrl->GetZoom();
        m_ctrl->ZoomIn();
        m_ctrl->ZoomIn();
        Text(m_ctrl->ApplyOrientation(3));
        show(2);
        EXPECT_EQ(m_ctrl->GetNbZoom(), 0);
        EXPECT_EQ(Text(m_ctrl->GetEtat()), "LTRB");
        EXPECT_NEAR(m_ctrl->GetZoom(), fitted, 0.001f);
        show(1);
        EXPECT_EQ(m_ctrl->GetNbZoom(), 2);
        EXPECT_NEAR(m_ctrl->GetZoom(), fitted + 0.2f, 0.001f);
        EXPECT_EQ(Text(m_ctrl->GetEtat()), "BLTR");
    }
}

// The undo commands: the view fitted again, the counters 0 and stored, the host told only when it asks.
TEST_F(MorvaneView, UndoCommandsFitTheViewAgain) {
    Shared().m_dependentMode = 0;
    Show(Ct(1));
    const float fitted = m_ctrl->GetZoom();
    const char* key = m_ctrl->GetState().m_imageStateKey;
    const auto zoomAndPan = [this] {
        m_ctrl->ZoomIn();
        m_ctrl->MovImage(7, -3, 0);
        Events();
    };
    zoomAndPan();
    m_ctrl->UndoZoomAndDeplacement(1);
    EXPECT_NEAR(m_ctrl->GetZoom(), fitted, 0.001f);
    EXPECT_EQ(m_ctrl->DepX(), 0);
    EXPECT_EQ(m_ctrl->DepY(), 0);
    EXPECT_EQ(Events(), (Strings{"UndoZoomAndDep 0 2 1"}));
    int zoom[2] = {-1, -1};
    Store().GetZoom(key, zoom);
    EXPECT_EQ(zoom[0], 0);
    zoomAndPan();
    m_ctrl->UndoZoomAndDeplacement(2); // another viewport's undo carried over: not told back
    EXPECT_NEAR(m_ctrl->GetZoom(), fitted, 0.001f);
    EXPECT_EQ(Events(), Strings{});
    zoomAndPan();
    ::SendMessage(m_ctrl->m_hWnd, WM_COMMAND, CMorvaneCtrl::kCmdUndoZoom, 0);
    EXPECT_NEAR(m_ctrl->GetZoom(), fitted, 0.001f);
    EXPECT_EQ(Events(), (Strings{"UndoZoomAndDep 0 0 0"}));
    // UndoAllDep: zoom 1 unless the image does not fit, centred, nothing told.
    zoomAndPan();
    m_ctrl->UndoAllDep();
    EXPECT_FLOAT_EQ(m_ctrl->GetZoom(), 1.0f);
    EXPECT_EQ(m_ctrl->GetNbZoom(), 0);
    EXPECT_EQ(Engine().GetImageRect(), CRect(64, 64, 192, 192));
    EXPECT_EQ(m_ctrl->GetImageRect(), CRect(64, 64, 192, 192)) << "the bitmap's size, not the zoomed one";
    // SetInitPosition: the next image starts unturned at zoom 1 with its own window.
    Text(m_ctrl->ApplyOrientation(3));
    Events();
    EXPECT_TRUE(m_ctrl->SetInitPosition());
    EXPECT_FLOAT_EQ(m_ctrl->GetZoom(), 1.0f);
    EXPECT_STREQ(Engine().GetDib().GetPendingOrientation(), "LTRB");
    EXPECT_EQ(Engine().GetCachedWidth(), CMorvane::kNoWindow);
    EXPECT_TRUE(Engine().IsOwnWindow());
    EXPECT_EQ(Events(), Strings{});
}

// Another viewport's view applied: the counters' differences zoomed, the view fitted again with them, the
// pan difference moved; in dependent mode the series keeps the zoom; mode 1 stores the control's own
// counters for the series and changes nothing.
TEST_F(MorvaneView, SetZoomImgTakesAnotherViewportsView) {
    struct ImgCase {
        const char* name;
        short dependent;
        float coarse;
        short panX, panY, mode;
        float fine;
        int steps[2];     // the control's counters afterwards
        float zoomChange; // from the fit
        CPoint pan;
        int sibling[2]; // the counters stored for the series' other image
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ImgCase cases[] = {
        {"coarse differs", 0, 2.0f, 0, 0, 0, 0.0f, {2, 0}, 0.2f, {0, 0}, {0, 0}},
        {"coarse equal, fine differs", 0, 0.0f, 0, 0, 0, 5.0f, {0, 5}, 0.05f, {0, 0}, {0, 0}},
        {"pan only", 0, 0.0f, 10, -4, 0, 0.0f, {0, 0}, 0.0f, {10, -4}, {0, 0}},
        {"a value that is no number", 0, nan, 0, 0, 0, nan, {0, 0}, 0.0f, {0, 0}, {0, 0}},
        {"dependent: the series keeps it", 1, 3.0f, 0, 0, 0, 0.0f, {3, 0}, 0.3f, {0, 0}, {3, 0}},
        {"mode 1: the series stores the own counters", 0, 3.0f, 5, 5, 1, 0.0f, {1, 0}, 0.1f, {0, 0}, {1, 0}},
    };
    for (const ImgCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store().RemoveAll();
        m_ctrl->ClearBitmap();
        Shared().m_dependentMode = c.dependent;
        Show(Ct(1));
        const std::string sibling = m_ctrl->GetState().m_imageStateKey;
        Show(Ct(2));
        m_ctrl->UndoZoomAndDeplacement(2);
        const float fitted = m_ctrl->GetZoom();
        if (c.mode == 1) {
            m_ctrl->ZoomIn(); // stored for the image alone
            Events();
        }
        EXPECT_NE(m_ctrl->SetZoomImg(c.coarse, c.panX, c.panY, c.mode, c.fine), 0);
        EXPECT_EQ(m_ctrl->GetNbZoom(), c.steps[0]);
        EXPECT_EQ(m_ctrl->GetNbZoomSlider(), c.steps[1]);
        EXPECT_NEAR(m_ctrl->GetZoom(), fitted + c.zoomChange, 0.001f);
        EXPECT_EQ(CPoint(m_ctrl->DepX(), m_ctrl->DepY()), c.pan);
        int stored[2] = {-1, -1};
        ASSERT_TRUE(Store().GetZoom(sibling.c_str(), stored));
        EXPECT_EQ(stored[0], c.sibling[0]);
        EXPECT_EQ(stored[1], c.sibling[1]);
        EXPECT_EQ(Events(), Strings{});
    }
}

// The context menu's commands, sent as the menu sends them.
TEST_F(MorvaneView, MenuCommandsRunTheirStepAndTellTheHost) {
    struct MenuCase {
        UINT command;
        const char* state;
        Strings events;
    };
    const MenuCase cases[] = {
        {CMorvaneCtrl::kCmdZoomIn, "LTRB", {"SenEvenZoom 0 1"}},
        {CMorvaneCtrl::kCmdZoomOut, "LTRB", {"SenEvenZoom 0 -1"}},
        {CMorvaneCtrl::kCmdMirrorHorizontal, "RTLB", {"SetEvenEff 0 3 RTLB"}},
        {CMorvaneCtrl::kCmdMirrorVertical, "RBLT", {"SetEvenEff 0 4 RBLT"}},
        {CMorvaneCtrl::kCmdRotateRight, "TRBL", {"SetEvenEff 0 0 TRBL"}},
        {CMorvaneCtrl::kCmdRotateLeft, "RBLT", {"SetEvenEff 0 1 RBLT"}},
        {CMorvaneCtrl::kCmdRulerVertical, "RBLT", {"SetRegletteVertical"}},
        {CMorvaneCtrl::kCmdRulerHorizontal, "RBLT", {"SetRegletteHotizontal"}},
    };
    Show(Ct(1));
    for (const MenuCase& m : cases) {
        SCOPED_TRACE(m.command);
        ::SendMessage(m_ctrl->m_hWnd, WM_COMMAND, m.command, 0);
        EXPECT_EQ(Text(m_ctrl->GetEtat()), m.state);
        EXPECT_EQ(Events(), m.events);
    }
    // Pinned: the view changes, the host hears nothing.
    m_ctrl->SetLockingStat(TRUE);
    Events();
    ::SendMessage(m_ctrl->m_hWnd, WM_COMMAND, CMorvaneCtrl::kCmdRotateRight, 0);
    EXPECT_EQ(Text(m_ctrl->GetEtat()), "TRBL");
    EXPECT_EQ(Events(), Strings{});
}

// Records the check mark an update handler gives.
struct CheckRecorder : CCmdUI {
    int check = -1;
    void SetCheck(int nCheck) override { check = nCheck; }
};

int RulerCheck(CMorvaneCtrl& control, UINT command) {
    CheckRecorder ui;
    ui.m_nID = command;
    ui.DoUpdate(&control, FALSE);
    return ui.check;
}

// The rulers the host switches on and off: drawn on the layer, their state read back and checked in the
// menu. An image without a positive row spacing gets none, and its state stays.
TEST_F(MorvaneView, RulersNeedAPositiveSpacing) {
    struct RulerCase {
        const char* spacing; // null: no Pixel Spacing element
        const char* command;
        LONG horizontal;
        LONG vertical;
        Strings kinds; // the layer's rulers afterwards
    };
    const RulerCase cases[] = {
        {"0.5\\0.5", "H_Actif", 1, 0, {"horizontal"}},
        {"0.5\\0.5", "V_Actif", 0, 1, {"vertical"}},
        {"0.5\\0.5", "Autre", 0, 0, {}},
        {nullptr, "H_Actif", 0, 0, {}},
        {"0\\0", "H_Actif", 0, 0, {}},
        {"0\\0.5", "V_Actif", 0, 0, {}},
    };
    int n = 0;
    for (const RulerCase& r : cases) {
        SCOPED_TRACE(std::string(r.spacing ? r.spacing : "none") + " " + r.command);
        Show(PutSpacedImage("spaced" + std::to_string(n), r.spacing, n));
        ++n;
        m_ctrl->SetAffichReglette("H_Desatif");
        m_ctrl->SetAffichReglette("V_Desatif");
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        m_ctrl->SetAffichReglette(r.command);
        EXPECT_EQ(m_ctrl->GetAffichRegHori(), r.horizontal);
        EXPECT_EQ(m_ctrl->GetAffichRegVert(), r.vertical);
        EXPECT_EQ(RulerCheck(*m_ctrl, CMorvaneCtrl::kCmdRulerHorizontal), r.horizontal);
        EXPECT_EQ(RulerCheck(*m_ctrl, CMorvaneCtrl::kCmdRulerVertical), r.vertical);
        Strings kinds;
        for (CDrawObj* o : layer->GetObjects())
            if (o->m_nKind == KindHorizontalRuler || o->m_nKind == KindVerticalRuler)
                kinds.push_back(o->m_nKind == KindHorizontalRuler ? "horizontal" : "vertical");
        EXPECT_EQ(kinds, r.kinds);
    }
}

// The engine's pens are made by the control's first size and its first paint, and kept through later paints
// and a resize: their colours never change.
TEST_F(MorvaneView, ThePensAreMadeByTheFirstSizeAndTheFirstPaintOnly) {
    const HWND hwnd = m_ctrl->m_hWnd;
    ASSERT_NE(Engine().GetSelectionPen(), nullptr) << "made by the first size, before any paint";
    uitest::MessageRecorder recorder;
    recorder.Watch(hwnd);
    const auto paints = [&] {
        int count = 0;
        for (const platform::MessageRecord& r : recorder.Take())
            count += r.message == WM_PAINT;
        return count;
    };
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ASSERT_GT(paints(), 0);
    const HGDIOBJ pen = Engine().GetSelectionPen();
    ASSERT_NE(pen, nullptr) << "made by the first paint";
    Show(Ct(1));
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    ::MoveWindow(hwnd, 0, 0, 200, 180, TRUE);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
    PumpPending();
    EXPECT_GE(paints(), 2);
    EXPECT_EQ(Engine().GetSelectionPen(), pen) << "the same pen after later paints";
}

} // namespace
} // namespace playtest
