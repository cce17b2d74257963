// The per-image state of the shown image: what a control restores when an image comes back, which control
// gets the annotation layer of a pinned image, and events fired with the store free.
#include <thread>

#include "measure/CAnnotManager.h"
#include "measure/CDrawManager.h"
#include "control/CMorvane_Wrapper.h"
#include "platform/com/event_sink.h"
#include "platform/win32/paths.h"
#include "tests/control/MorvaneCtrlFixture.h"
#include "tests/support/BuildPath.h"

#include "pixels/CMultiFrameLoader.h"
#include "tools/CLoupeViewers.h"
#include "tools/ViewerTable.h"

namespace {

std::string DiscImage(const char* fileId) {
    return winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/" + fileId);
}

const std::string kCt = DiscImage("DICOM/P1/ST1/SE1/IM1");
const std::string kMr = DiscImage("DICOM/P1/ST2/SE1/IM1");
// A window the user chose for the CT, whose file says 40/400.
constexpr int kStoredCentre = 1000;
constexpr int kStoredWidth = 100;

// Controls of the started module, in windows of one host window; control i has index i.
class ImageStateFixture : public MorvaneCtrlFixture {
protected:
    void SetUp() override {
        MorvaneCtrlFixture::SetUp();
        MorvaneModuleStart();
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400,
                                    200, nullptr, nullptr));
    }
    void TearDown() override {
        for (CMorvaneCtrl* ctrl : m_controls) {
            ctrl->DestroyControlWindow();
            ctrl->Release();
        }
        m_host.DestroyWindow();
        MorvaneCtrlFixture::TearDown();
    }
    CMorvaneCtrl& Make() {
        auto* ctrl = new CMorvaneCtrl;
        const int i = static_cast<int>(m_controls.size());
        const RECT rect{i * 200, 0, i * 200 + 200, 200};
        HWND hwnd = nullptr;
        EXPECT_EQ(ctrl->CreateControlWindow(m_host.m_hWnd, &rect, 10 + i, WS_VISIBLE, &hwnd), S_OK);
        ctrl->SetIndexCurrent(static_cast<SHORT>(i));
        m_controls.push_back(ctrl);
        return *ctrl;
    }
    static CHistoric* Record(const CMorvaneCtrl& ctrl) {
        return GetMorvaneModule()->m_annotManager.Find(ctrl.GetState().m_imageStateKey);
    }

    CWnd m_host;
    std::vector<CMorvaneCtrl*> m_controls;
};

using MorvaneImageState = ImageStateFixture;

// Zoomed, turned and windowed, then another image, then the first again: its view comes back from its
// record, per image outside dependent mode and per series in it.
TEST_F(MorvaneImageState, ZoomTurnAndWindowComeBackWithTheImage) {
    for (const SHORT dependent : {SHORT(0), SHORT(1)}) {
        SCOPED_TRACE(dependent);
        GetMorvaneModule()->m_annotManager.RemoveAll();
        CMorvaneCtrl& c = Make();
        c.SetMultiMod(dependent);
        ASSERT_EQ(c.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        CHistoric* record = Record(c);
        ASSERT_NE(record, nullptr) << "a new image gets its record";
        EXPECT_EQ(record->m_nWindowCentre, CHistoric::kUnsetWindow);
        EXPECT_NE(c.GetEngine().GetLayer(), nullptr);
        EXPECT_EQ(record->m_pLayer.get(), c.GetEngine().GetLayer()) << "the record owns the control's layer";
        // What the view and windowing commands store for the image.
        CMorvane& e = c.GetEngine();
        e.RotateRight(nullptr);
        const std::string turned = e.GetDib().GetOrientation();
        ASSERT_NE(turned, "LTRB");
        record->SetOrientation(turned.c_str());
        record->m_nZoom[0] = 3;
        record->m_nZoom[1] = 2;
        // A window of the user's, not the file's own 40/400, so that only the stored one can give it.
        record->m_nWindowCentre = kStoredCentre;
        record->m_nWindowWidth = kStoredWidth;
        record->m_nPreset = 2;

        ASSERT_EQ(c.BuildBitmapFromFile(kMr.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        EXPECT_EQ(e.GetCoarseSteps(), 0) << "the other image has a view of its own";
        ASSERT_EQ(c.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        EXPECT_EQ(e.GetCoarseSteps(), 3);
        EXPECT_EQ(e.GetFineSteps(), 2);
        EXPECT_EQ(std::string(e.GetDib().GetOrientation()), turned);
        EXPECT_EQ(e.GetCachedCentre(), kStoredCentre);
        EXPECT_EQ(e.GetCachedWidth(), kStoredWidth);
        EXPECT_EQ(e.GetPresetIndex(), 2);
        EXPECT_FALSE(e.IsOwnWindow()) << "the stored window is shown, not the file's";
        EXPECT_EQ(e.GetDib().GetWindowCenter(), kStoredCentre);
        EXPECT_EQ(e.GetDib().GetWindowWidth(), kStoredWidth);
        EXPECT_EQ(e.GetLayer(), Record(c)->m_pLayer.get());
        EXPECT_EQ(GetMorvaneModule()->m_annotManager.GetCount(), 2u);
    }
}

// The CT's stored window comes back when the host hands the CT over as a dataset, as it does on the file
// road, in both modes: the view's reset before showing keeps the window the record gave.
TEST_F(MorvaneImageState, AStoredWindowComesBackOnTheHostsRoad) {
    CMultiFrameLoader hostCt;
    ASSERT_TRUE(hostCt.LoadFile(kCt.c_str()));
    for (const SHORT dependent : {SHORT(0), SHORT(1)}) {
        SCOPED_TRACE(dependent);
        GetMorvaneModule()->m_annotManager.RemoveAll();
        CMorvaneCtrl& c = Make();
        c.SetMultiMod(dependent);
        ASSERT_EQ(c.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        CHistoric* record = Record(c);
        ASSERT_NE(record, nullptr);
        record->m_nWindowCentre = kStoredCentre;
        record->m_nWindowWidth = kStoredWidth;
        record->m_nPreset = 1;
        ASSERT_EQ(c.BuildBitmapFromFile(kMr.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
        c.BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hostCt.GetDataset()), 0, kCt.c_str());
        ASSERT_EQ(c.GetDcmData(), reinterpret_cast<LONGLONG>(hostCt.GetDataset()));
        CMorvane& e = c.GetEngine();
        EXPECT_EQ(e.GetCachedCentre(), kStoredCentre);
        EXPECT_EQ(e.GetCachedWidth(), kStoredWidth);
        EXPECT_FALSE(e.IsOwnWindow());
        EXPECT_EQ(e.GetDib().GetWindowCenter(), kStoredCentre)
            << "the stored window is shown, not the file's";
        EXPECT_EQ(e.GetDib().GetWindowWidth(), kStoredWidth);
        c.ClearBitmap();
    }
}

// The loupe's viewer table tells the control under it that the loupe closed: UpdateCheckedPoint with the
// control's index and the loupe's button group, 1.
TEST_F(MorvaneImageState, TheLoupeClosingFiresUpdateCheckedPointWithOne) {
    CLoupeViewers viewers; // the first in the process empties the table: made before the controls join it
    CMorvaneCtrl& c = Make();
    Make();
    c.SetIndexCurrent(3);
    ASSERT_EQ(GetViewerTable().At(0), static_cast<ViewerWindow*>(&c));
    std::vector<std::pair<int, int>> fired;
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
    sink->On<MorvaneEvents::UpdateCheckedPoint>(
        [&](SHORT index, SHORT group) { fired.emplace_back(index, group); });
    ASSERT_EQ(sink->Connect(static_cast<IDispatch*>(&c)), S_OK);
    viewers.NotifyLoupeClosed();
    EXPECT_EQ(fired, (std::vector<std::pair<int, int>>{{3, 1}}));
    sink->Disconnect();
}

// An image pinned in one control keeps its annotations there: another control showing it gets no layer.
TEST_F(MorvaneImageState, PinnedInOneControlGivesNoLayerInAnother) {
    CMorvaneCtrl& first = Make();
    CMorvaneCtrl& second = Make();
    ASSERT_EQ(first.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    CDrawManager* layer = first.GetEngine().GetLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(second.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    EXPECT_EQ(second.GetEngine().GetLayer(), layer) << "unpinned, both controls draw the image's layer";
    EXPECT_FALSE(second.IsShownElsewhere(second.GetState().m_sopUid, 1));

    first.SetLockingStat(TRUE);
    EXPECT_TRUE(second.IsShownElsewhere(second.GetState().m_sopUid, 1));
    EXPECT_FALSE(second.IsShownElsewhere(second.GetState().m_sopUid, 0)) << "the pinning control is skipped";
    second.ClearBitmap();
    ASSERT_EQ(second.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    EXPECT_EQ(second.GetEngine().GetLayer(), nullptr);
    EXPECT_EQ(first.GetEngine().GetLayer(), layer);
    EXPECT_EQ(GetMorvaneModule()->m_annotManager.GetCount(), 1u) << "one image, one record";
}

// The host answers SetAutoContrastListe by handing its presets and may call any control from its handler,
// on this thread or another: the event fires with the store's lock free, and the presets it hands are used
// for the image.
TEST_F(MorvaneImageState, EventsFireWithTheStoreFreeAndAHandlerMayCallBack) {
    CMorvaneCtrl& c = Make();
    CMorvaneCtrl& other = Make();
    MorvaneModuleObjects* module = GetMorvaneModule();
    int fired = 0;
    bool storeFree = true;
    CComPtr<CEventSink> sink;
    sink.Attach(CEventSink::Create(DIID__DMorvaneEvents));
    sink->On<MorvaneEvents::SetAutoContrastListe>([&] {
        ++fired;
        bool locked = false;
        std::thread probe([&] {
            locked = module->m_storeLock.Lock(0) != FALSE;
            if (locked)
                module->m_storeLock.Unlock();
        });
        probe.join();
        storeFree = storeFree && locked;
        if (fired == 1) { // calls back into a control, which takes the store itself
            EXPECT_EQ(other.BuildBitmapFromFile(kMr.c_str(), FALSE, 0, FALSE), CMorvaneCtrl::kShown);
        }
        auto preset = std::make_unique<CAutoContrast>();
        preset->m_Enabled = 1;
        preset->m_TagGroup = 0x0008;
        preset->m_TagElement = 0x0060;
        std::strcpy(preset->m_Pattern, "CT");
        preset->m_Modality = "CT";
        preset->m_Value1 = 50;
        preset->m_Value2 = 350;
        module->m_autoPresets.push_back(std::move(preset));
    });
    ASSERT_EQ(sink->Connect(static_cast<IDispatch*>(&c)), S_OK);
    ASSERT_EQ(c.BuildBitmapFromFile(kCt.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    EXPECT_GE(fired, 1);
    EXPECT_TRUE(storeFree);
    EXPECT_TRUE(other.IsImageLoaded());
    EXPECT_EQ(c.GetEngine().GetCachedCentre(), 50) << "the presets handed in the handler give the window";
    EXPECT_EQ(c.GetEngine().GetCachedWidth(), 350);
    sink->Disconnect();
}

} // namespace
