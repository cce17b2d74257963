// The annotation tool commands: the tool the host or the context menu arms, the overlay texts hidden and
// shown, the layer's upkeep, and the stored layers handed over by the host.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/CKXEdit.h"
#include "measure/MouseToolState.h"
#include "pixels/CMultiFrameLoader.h"
#include "platform/win32/msgbox.h"
#include "tests/control/CommandFixture.h"

namespace commandtest {
namespace {

using Strings = std::vector<std::string>;
constexpr unsigned kL = MK_LBUTTON;

struct MorvaneAnnot : CommandFixture {
    void SetUp() override {
        CommandFixture::SetUp();
        SetToolState(ToolState::Select);
    }
    void TearDown() override {
        SetToolState(ToolState::Select);
        CommandFixture::TearDown();
    }
    void Click() {
        uitest::MouseClick(Hwnd(), {100, 100});
        PumpPending();
    }
    void Drag() {
        uitest::MousePress(Hwnd(), {100, 100});
        uitest::MouseMove(Hwnd(), {110, 104}, kL);
        uitest::MouseMove(Hwnd(), {120, 108}, kL);
        uitest::MouseRelease(Hwnd(), {120, 108});
        PumpPending();
    }
};

// HideShowText: 1 hides the overlay texts and 0 shows them, in the disc viewer as with any other host, and
// a click or a drag afterwards keeps what the host chose. In a print cell the value is the level itself.
TEST_F(MorvaneAnnot, HideShowTextHoldsThroughAClickAndADrag) {
    enum Host { kPrintCell, kDiscViewer, kOtherHost };
    struct Case {
        Host host;
        LONG value;
        LONG level; // after the set, after a click, after a drag
    } cases[] = {
        {kPrintCell, 1, 1},  {kPrintCell, 0, 0}, {kDiscViewer, 1, 0},
        {kDiscViewer, 0, 1}, {kOtherHost, 1, 0}, {kOtherHost, 0, 1},
    };
    const std::string image = PutImage("texts.dcm", "CT", "40", "400");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "host " << c.host << " value " << c.value);
        m_ctrl->SetPrintWindowMode(FALSE);
        Shared().m_textsHidden = false;
        Show(image);
        m_ctrl->SetBaseAnnotKey(c.host == kDiscViewer ? CMorvaneCtrl::kDiscViewerKey : "SOFTWARE\\Other");
        m_ctrl->SetPrintWindowMode(c.host == kPrintCell);
        m_ctrl->SetHideShowText(c.value);
        EXPECT_EQ(m_ctrl->GetHideShowText(), c.level) << "set";
        Click();
        EXPECT_EQ(m_ctrl->GetHideShowText(), c.level) << "after a click";
        Drag();
        EXPECT_EQ(m_ctrl->GetHideShowText(), c.level) << "after a drag";
    }
    m_ctrl->SetPrintWindowMode(FALSE);
    Shared().m_textsHidden = false;
}

// The 30 overlay fields take the first 30 characters of the text; a shorter text keeps the rest.
TEST_F(MorvaneAnnot, AnnotateLevelChangesItsThirtyFieldsOnly) {
    Show(PutImage("level.dcm", "CT", "40", "400"));
    m_ctrl->SetAnnotateLevel((std::string(30, '0') + std::string(10, '1')).c_str());
    EXPECT_EQ(Taken(m_ctrl->GetAnnotateLevel()), std::string(30, '0'));
    m_ctrl->SetAnnotateLevel("1");
    EXPECT_EQ(Taken(m_ctrl->GetAnnotateLevel()), "1" + std::string(29, '0'));
    EXPECT_TRUE(Engine().GetTexts().IsTextVisible(0)) << "the text manager follows at once";
    EXPECT_FALSE(Engine().GetTexts().IsTextVisible(1));
}

// The tool commands of the menu arm their tool at once in the disc viewer; any other host is asked.
TEST_F(MorvaneAnnot, ToolCommandsArmOrAskTheHost) {
    const struct {
        UINT id;
        int annotType;
        int toolState;
    } tools[] = {{32782, 4, 5}, {32790, 6, 6}, {32775, 1, 0},   {32780, 2, 1},   {32784, 3, 2},
                 {32800, 8, 3}, {32781, 5, 7}, {32836, 10, 14}, {32837, 11, 15}, {32845, 12, 16}};
    for (const bool disc : {true, false}) {
        m_ctrl->SetBaseAnnotKey(disc ? "SOFTWARE\\Q7M\\PELLIX1.0" : "SOFTWARE\\Q7M\\PELLIX1.1");
        for (const auto& t : tools) {
            SCOPED_TRACE(testing::Message() << t.id << (disc ? " disc viewer" : " other host"));
            SetToolState(ToolState::Select);
            Command(t.id);
            EXPECT_EQ(static_cast<int>(GetToolState()), disc ? t.toolState : 13);
            EXPECT_EQ(Events(),
                      disc ? Strings{} : Strings{"CheckBottonToolBar " + std::to_string(t.annotType) + " 1"});
        }
    }
}

// "Volume 3D...": a CT goes to the host's 3D view; a CR says it is for CT and MR only and fires nothing.
TEST_F(MorvaneAnnot, Volume3DForSectionalImagesOnly) {
    static Strings boxes;
    boxes.clear();
    const platform::MessageBoxPresenter previous =
        platform::SetMessageBoxPresenter([](HWND, LPCSTR text, LPCSTR, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    Show(PutImage("ct.dcm", "CT", "40", "400"));
    Command(CMorvaneCtrl::kCmdVolume3D);
    EXPECT_EQ(Events(), Strings{"Start3D " + std::string(m_ctrl->GetState().m_seriesUid)});
    Show(PutImage("cr.dcm", "CR", "40", "400"));
    Command(CMorvaneCtrl::kCmdVolume3D);
    EXPECT_EQ(Events(), Strings{});
    platform::SetMessageBoxPresenter(previous);
    EXPECT_EQ(boxes, Strings{gLangFile.GetText("MsgZT_LocalData_JustForCTMR").GetString()});
}

// A layer whose destruction is counted.
struct CountingLayer : CDrawManager {
    explicit CountingLayer(CWnd* owner, int& destroyed) : CDrawManager(owner), m_destroyed(destroyed) {}
    ~CountingLayer() override { ++m_destroyed; }
    int& m_destroyed;
};

struct StoredLayers : MorvaneAnnot {
    void SetUp() override {
        MorvaneAnnot::SetUp();
        m_ctrl->SetLayerMaker([this](CWnd* owner) {
            ++m_made;
            return std::make_unique<CountingLayer>(owner, m_destroyed);
        });
    }
    // A host layer of the key holding `lines` lines.
    CDrawManager& HostLayer(const std::string& key, int lines) {
        auto& layer = m_host.emplace_back(std::make_unique<CDrawManager>());
        layer->m_strKey = key.c_str();
        for (int i = 0; i < lines; ++i)
            layer->AddLine(CPoint(i, 0), CPoint(i, 20), FALSE);
        return *layer;
    }
    void Load(std::vector<CDrawManager*> layers) {
        m_ctrl->LoadAllHistoAnn(reinterpret_cast<LONGLONG>(layers.data()), static_cast<LONG>(layers.size()));
    }

    std::vector<std::unique_ptr<CDrawManager>> m_host;
    int m_made = 0;
    int m_destroyed = 0;
};

constexpr char kKey[] = "DOE^JANE|1.2|1.2.3|1.2.3.4";

// The same key twice: the second layer is kept, the first copy freed; the host's layers are not touched.
TEST_F(StoredLayers, TheLaterLayerOfAKeyReplacesTheEarlier) {
    CDrawManager& first = HostLayer(kKey, 1);
    CDrawManager& second = HostLayer(kKey, 2);
    const std::size_t firstObjects = first.GetObjects().size();
    ASSERT_NE(firstObjects, second.GetObjects().size());
    Load({&first, &second});
    EXPECT_EQ(m_made, 2);
    EXPECT_EQ(m_destroyed, 1);
    ASSERT_EQ(Store().GetCount(), 1u);
    CHistoric* record = Store().Find(kKey);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_pLayer->GetObjects().size(), second.GetObjects().size());
    EXPECT_EQ(record->m_pLayer->m_pOwner, m_ctrl);
    EXPECT_STREQ(record->m_szSeriesUid, "1.2.3");
    EXPECT_EQ(record->m_nWindowCentre, CHistoric::kUnsetWindow);
    EXPECT_EQ(record->m_nPreset, -1);
    EXPECT_STREQ(record->m_szOrientation, "LTRB");
    EXPECT_EQ(first.m_pOwner, nullptr) << "the host's layer keeps its owner";
    EXPECT_EQ(first.GetObjects().size(), firstObjects);
    m_ctrl->RemoveAllHistoAnn();
    EXPECT_EQ(m_destroyed, 2);
}

// A stored measurement keeps its colour on its label in the store's copy.
TEST_F(StoredLayers, AStoredLabelKeepsItsColour) {
    CDrawManager& host = HostLayer(kKey, 0);
    ASSERT_EQ(host.AddFromRecord("0", "10|20|110|20", "", "12", "255", "1", "1", "", "1"), 1);
    Load({&host});
    const CDrawObj* line = nullptr;
    for (const CDrawObj* o : Store().Find(kKey)->m_pLayer->GetObjects())
        if (o->m_nKind == KindLine)
            line = o;
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->m_pLabel, nullptr);
    EXPECT_EQ(line->m_crColor, 255u);
    EXPECT_EQ(line->m_pLabel->m_crColor, 255u);
}

// In a print cell a key the store holds stops the load: that copy and no later one stays.
TEST_F(StoredLayers, APrintCellStopsAtAKnownKey) {
    Load({&HostLayer(kKey, 1)});
    const std::size_t kept = Store().Find(kKey)->m_pLayer->GetObjects().size();
    m_ctrl->SetPrintWindowMode(TRUE);
    Load({&HostLayer(kKey, 2), &HostLayer("DOE^JANE|1.2|1.2.3|1.2.3.5", 1)});
    m_ctrl->SetPrintWindowMode(FALSE);
    EXPECT_EQ(m_made, 2);
    EXPECT_EQ(m_destroyed, 1) << "the stopped copy is freed";
    EXPECT_EQ(Store().GetCount(), 1u);
    EXPECT_EQ(Store().Find(kKey)->m_pLayer->GetObjects().size(), kept);
}

// Nothing for a null array, a count of 0 or a null entry; every layer is kept under its whole key, its series
// being the key's third field cut to 64 characters (a field the key lacks is empty).
TEST_F(StoredLayers, NothingForNoLayerAndEveryKeyKept) {
    m_ctrl->LoadAllHistoAnn(0, 3);
    CDrawManager* none = nullptr;
    m_ctrl->LoadAllHistoAnn(reinterpret_cast<LONGLONG>(&none), 0);
    m_ctrl->LoadAllHistoAnn(reinterpret_cast<LONGLONG>(&none), 1);
    EXPECT_EQ(m_made, 0);
    const std::string f64(64, 'a'), f255(255, 'b');
    const struct {
        std::string key, series;
    } keys[] = {
        {"a|b|c", "c"},
        {"", ""},
        {"a|b", ""},
        {f64 + "a|b|c|d", "c"},
        {"a|b|" + f64 + "c|d", f64},
        {"a|b|c|" + f255 + "d", "c"},
        {"a|b|c|d|e", "c"},
        {f64 + "|" + f64 + "|" + f64 + "|" + f255, f64},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key.size());
        m_ctrl->RemoveAllHistoAnn();
        Load({&HostLayer(k.key, 1)});
        ASSERT_EQ(Store().GetCount(), 1u);
        const CHistoric* record = Store().Find(k.key.c_str());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(std::string(record->m_szSeriesUid), k.series);
    }
    m_ctrl->RemoveAllHistoAnn();
    EXPECT_EQ(m_destroyed, m_made) << "every copy is freed with its record";
}

// The store's layers go while an image is shown: the control draws and clicks on no freed layer, and a
// replaced layer is the one it shows afterwards.
TEST_F(StoredLayers, TheShownImageFollowsItsStoredLayer) {
    Show(PutImage("shown.dcm", "CT", "40", "400"));
    ASSERT_NE(Engine().GetLayer(), nullptr);
    const std::string key = m_ctrl->GetState().m_imageStateKey;
    CDrawManager& stored = HostLayer(key, 3);
    Load({&stored});
    ASSERT_NE(Engine().GetLayer(), nullptr);
    EXPECT_EQ(Engine().GetLayer(), Record()->m_pLayer.get());
    EXPECT_EQ(Engine().GetLayer()->GetObjects().size(), stored.GetObjects().size());
    m_ctrl->UpdateHistoAnnot(key.c_str(), 1);
    EXPECT_NE(Record(), nullptr) << "a locked image state stays";
    m_ctrl->UpdateHistoAnnot(key.c_str(), 0);
    EXPECT_EQ(Record(), nullptr);
    EXPECT_EQ(Engine().GetLayer(), nullptr);
    Click();
    m_ctrl->Refresh();
    Load({&HostLayer(key, 1)});
    m_ctrl->RemoveAllHistoAnn();
    EXPECT_EQ(Store().GetCount(), 0u);
    EXPECT_EQ(Engine().GetLayer(), nullptr);
    Drag();
    EXPECT_EQ(m_ctrl->GetHistoAnn(), reinterpret_cast<LONGLONG>(&Store()));
}

// RefreshAnnot recomputes each object's measure and gives both its flags back.
TEST_F(MorvaneAnnot, RefreshAnnotRestoresBothFlags) {
    Show(PutImage("refresh.dcm", "CT", "40", "400"));
    CDrawManager* layer = Engine().GetLayer();
    ASSERT_NE(layer, nullptr);
    CDrawObj* line = layer->AddLine(CPoint(0, 0), CPoint(30, 40), FALSE);
    ASSERT_NE(line, nullptr);
    for (const BOOL units : {FALSE, TRUE}) {
        for (const BOOL visible : {FALSE, TRUE}) {
            line->m_bUnitsResolved = units;
            line->m_bTextVisible = visible;
            line->m_strMeasure = "";
            m_ctrl->RefreshAnnot();
            EXPECT_EQ(line->m_bUnitsResolved, units);
            EXPECT_EQ(line->m_bTextVisible, visible);
            EXPECT_FALSE(line->m_strMeasure.IsEmpty()) << units << visible;
        }
    }
}

// The guided tools' prompt and state, kept when the layer goes; no selection rectangle without a layer.
TEST_F(MorvaneAnnot, LayerReadouts) {
    const VARIANT rect = m_ctrl->GetSelectedRect();
    const std::string bytes(reinterpret_cast<const char*>(&rect), 16);
    EXPECT_EQ(bytes, std::string(16, '\0'));
    EXPECT_EQ(m_ctrl->GetDemarCoxoGono(), -1);
    Show(PutImage("guided.dcm", "CT", "40", "400"));
    Engine().GetLayer()->m_strGuidedPrompt = "Point 2";
    Engine().GetLayer()->m_nGuidedStatus = 1;
    EXPECT_EQ(Taken(m_ctrl->GetMessageCoxoGono()), "Point 2");
    EXPECT_EQ(m_ctrl->GetDemarCoxoGono(), 1);
    m_ctrl->ClearBitmap();
    EXPECT_EQ(Taken(m_ctrl->GetMessageCoxoGono()), "Point 2");
    EXPECT_EQ(m_ctrl->GetDemarCoxoGono(), 1);
}

// The selection rectangle: armed, switched off, cleared; and the tool cancelled.
TEST_F(MorvaneAnnot, SelectionRectangleCommands) {
    m_ctrl->SetbSelect();
    EXPECT_FALSE(Engine().IsSelectionArmed()) << "nothing without an image";
    Show(PutImage("select.dcm", "CT", "40", "400"));
    m_ctrl->SetbSelect();
    EXPECT_TRUE(Engine().IsSelectionArmed());
    m_ctrl->CancelSelected();
    EXPECT_FALSE(Engine().IsSelectionArmed());
    Engine().SetSelectionArmed(TRUE);
    Command(CMorvaneCtrl::kCmdDeleteAnnotation);
    EXPECT_FALSE(Engine().IsSelectionArmed());
    EXPECT_FALSE(Engine().IsSelectionOn());
    SetToolState(ToolState::Text);
    m_ctrl->CancelAnnotate();
    EXPECT_EQ(GetToolState(), ToolState::Select);
}

// The host's undo takes back the last annotation: a selection rectangle drawn after it goes as well, it does
// not stand in for the annotation.
TEST_F(MorvaneAnnot, UndoTakesBackTheLastAnnotationPastASelectionRectangle) {
    Show(PutImage("undo.dcm", "CT", "40", "400"));
    CDrawManager* layer = Engine().GetLayer();
    ASSERT_NE(layer, nullptr);
    const auto view = [layer](int x, int y) {
        return POINT{layer->m_nOffsetX + static_cast<int>(x * layer->m_fZoom),
                     layer->m_nOffsetY + static_cast<int>(y * layer->m_fZoom)};
    };
    const auto clicks = [this](POINT from, POINT to) {
        uitest::MouseClick(Hwnd(), from);
        uitest::MouseMove(Hwnd(), to);
        uitest::MouseClick(Hwnd(), to);
        PumpPending();
    };
    m_ctrl->SetAnnotType(1);
    clicks(view(4, 40), view(28, 40));
    m_ctrl->SetAnnotType(7);
    clicks(view(36, 8), view(60, 24));
    const auto count = [layer](DrawObjKind kind) {
        int n = 0;
        for (const CDrawObj* o : layer->GetObjects())
            n += o->m_nKind == kind;
        return n;
    };
    ASSERT_EQ(count(KindLine), 1);
    ASSERT_EQ(count(KindSelectRect), 1);
    const POINT middle = view(16, 40);
    m_ctrl->Refresh();
    PumpPending();
    ASSERT_EQ(uitest::GrabClientPixel(Hwnd(), middle.x, middle.y), RGB(255, 255, 255)) << "the line is drawn";

    m_ctrl->UndoLastAnnotate();
    m_ctrl->Refresh();
    PumpPending();
    uitest::GrabToPng(Hwnd(), "undo_past_selection");
    EXPECT_TRUE(layer->GetObjects().empty()) << "the line, its label and the selection went";
    EXPECT_NE(uitest::GrabClientPixel(Hwnd(), middle.x, middle.y), RGB(255, 255, 255));
    EXPECT_EQ(GetToolState(), ToolState::Select);
}

// The overlay texts over the white half of an image: each letter over its shadow, drawn in black one pixel
// right and one down, the white of the image still meeting the letters on their left and top.
TEST_F(MorvaneAnnot, TextsAreDrawnOverTheirShadowOnePixelRightAndDown) {
    // A window of width 1 around 127 shows the left half (50) black and the right half (200) white.
    Show(PutImage("shadow.dcm", "CT", "127", "1"));
    m_ctrl->SetBaseAnnotKey(CMorvaneCtrl::kDiscViewerKey);
    m_ctrl->Refresh();
    PumpPending();
    CRect client;
    GetClientRect(Hwnd(), client);
    // The right half's top corner: the patient's name and the lines below it.
    const RECT area{client.Width() / 2, 0, client.right, client.Height() / 3};
    const int width = area.right - area.left;
    const std::vector<DWORD> pixels = uitest::GrabPixels(Hwnd(), area);
    uitest::GrabToPng(Hwnd(), "overlay_texts_shadow");
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    // The letters' colour, RGB(255, 192, 0), and its smoothed edges.
    const auto inked = [&](int x, int y) {
        const DWORD c = at(x, y);
        return GetRValue(c) > 200 && GetGValue(c) > 120 && GetBValue(c) < 100;
    };
    const DWORD white = RGB(255, 255, 255);
    int letters = 0, whiteBelowRight = 0, whiteLeftOrAbove = 0;
    for (int y = 1; y + 1 < area.bottom; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            if (!inked(x, y))
                continue;
            ++letters;
            whiteBelowRight += at(x + 1, y + 1) == white;
            whiteLeftOrAbove += (at(x - 1, y) == white) + (at(x, y - 1) == white);
        }
    EXPECT_GT(letters, 20) << "the name is drawn over the white half";
    EXPECT_EQ(whiteBelowRight, 0);
    EXPECT_GT(whiteLeftOrAbove, 10);
}

// The VIP-viewing right: with it (a host that never sets it) the name shows whole, without it cut to its
// initials, on the shown dataset at once.
TEST_F(MorvaneAnnot, TheVipRightShowsTheNameWholeOrCut) {
    Show(PutImage("vip.dcm", "CT"));
    const auto name = [&] { return std::string(Engine().GetTexts().GetText(CTextManager::SLOT_PATIENT_NAME)); };
    EXPECT_EQ(name(), "DOE JANE");
    m_ctrl->SetDroitVoirVIP(FALSE);
    EXPECT_EQ(name(), "D. J.");
    ASSERT_NE(Engine().GetDataset(), nullptr);
    EXPECT_EQ(Engine().GetDataset()->m_vipRight, 0);
    m_ctrl->SetDroitVoirVIP(TRUE);
    EXPECT_EQ(name(), "DOE JANE");
}

// In dependent mode an image shown again in the orientation its series was turned to meanwhile brings its
// measurements turned with it, by a file and by the host's dataset: a line drawn across the lower left of the
// CT (zoom 2), after a right turn, stands upright near the left edge.
TEST_F(MorvaneAnnot, MeasurementsComeBackTurnedWithTheirImage) {
    const std::string a = DiscImage("DICOM/P1/ST1/SE1/IM1"), b = DiscImage("DICOM/P1/ST1/SE1/IM2");
    CMultiFrameLoader hosts[2];
    ASSERT_TRUE(hosts[0].LoadFile(a.c_str()));
    ASSERT_TRUE(hosts[1].LoadFile(b.c_str()));
    const auto white = [this](int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x)
            if (uitest::GrabPixel(Hwnd(), x, y) == RGB(255, 255, 255))
                return true;
        return false;
    };
    m_ctrl->SetMultiMod(1);
    for (const bool file : {true, false}) {
        SCOPED_TRACE(file ? "a file" : "the host's dataset");
        const auto show = [&](int i) {
            if (file) {
                Show(i ? b : a);
            } else {
                m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hosts[i].GetDataset()), 0,
                                               (i ? b : a).c_str());
                m_ctrl->Refresh(); // as the viewer does after handing a dataset over
            }
            PumpPending();
        };
        m_ctrl->ClearBitmap();
        Store().RemoveAll();
        show(0);
        m_ctrl->SetAnnotType(1);
        uitest::MousePress(Hwnd(), {40, 200});
        uitest::MouseMove(Hwnd(), {80, 200}, kL);
        uitest::MouseMove(Hwnd(), {120, 200}, kL);
        uitest::MouseRelease(Hwnd(), {120, 200});
        PumpPending();
        SetToolState(ToolState::Select);
        show(1);
        SysFreeString(m_ctrl->ApplyOrientation(3));
        show(0);
        ASSERT_STREQ(Engine().GetDib().GetOrientation(), "BLTR") << "the series' turn";
        for (const int y : {60, 80, 100})
            EXPECT_TRUE(white(50, 58, y)) << "upright at " << y;
        EXPECT_FALSE(white(45, 100, 200)) << "no longer across";
        uitest::GrabToPng(Hwnd(), file ? "measure_turned_file" : "measure_turned_dataset");
    }
    m_ctrl->ClearBitmap();
    Store().RemoveAll();
}

// A text being typed on an image is kept in it when the control shows another image, by a file or by the
// host's dataset, or is emptied: the editor goes with its image and leaves nothing over the next one.
TEST_F(MorvaneAnnot, ATextBeingTypedIsKeptWhenTheImageGoes) {
    const std::string a = PutImage("a.dcm", "CT"), b = PutImage("b.dcm", "CT");
    CMultiFrameLoader host;
    ASSERT_TRUE(host.LoadFile(b.c_str()));
    const struct {
        const char* name;
        std::function<void()> leave;
    } roads[] = {
        {"a file",
         [&] { ASSERT_EQ(m_ctrl->BuildBitmapFromFile(b.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown); }},
        {"the host's dataset",
         [&] {
             m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(host.GetDataset()), 0, b.c_str());
         }},
        {"emptied", [&] { m_ctrl->ClearBitmap(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        Store().RemoveAll();
        Show(a);
        m_ctrl->SetAnnotType(4);
        uitest::MouseClick(Hwnd(), {100, 100});
        PumpPending();
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_TRUE(layer && layer->GetEditor());
        const HWND editor = layer->GetEditor()->m_hWnd;
        uitest::KeyClick(editor, 'A', 'A');
        uitest::KeyClick(editor, 'B', 'B');
        PumpPending();
        road.leave();
        PumpPending();
        EXPECT_FALSE(::IsWindow(editor)) << "the editor goes with its image";
        bool kept = false;
        for (const CDrawObj* o : layer->GetObjects())
            kept = kept || (o->m_nKind == KindText && o->m_strText == "AB");
        EXPECT_TRUE(kept) << "the text typed stays on its image";
        SetToolState(ToolState::Select);
    }
    m_ctrl->ClearBitmap();
    Store().RemoveAll();
}

} // namespace
} // namespace commandtest
