// The controls' events in the image view over recording controls: the drag pages in one coordinate system
// wherever the control sits, the focus reads the image's windows into the frame, and the automatic cine
// shrinks the grid to one viewport and gives it back.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "tests/view/DiscTreeFixture.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/view/ImageViewFrame.h"

namespace viewtest {
namespace {

class PresetFrame : public IImageViewFrame {
public:
    void ShowDensity(int kind, double value) override { density = {kind, value}; }
    void ShowSurface(int, double) override {}
    int GetPresetCount() override { return 5; }
    void SelectContrastPreset(int index) override { selected = index; }
    void ShowUserContrast(int width, int centre) override { user = {width, centre}; }
    void LoadAnnotationLevel() override {}
    int IsAutoCineActive() override { return autoCine; }
    void ShowPresetControls(int flag) override { presetControls = flag; }
    void SetImagePresets(const double* w, const double* c, int count, int) override {
        widths.assign(w, w + count);
        centres.assign(c, c + count);
    }

    std::pair<int, double> density{-1, -1.0};
    std::pair<int, int> user{0, 0};
    std::vector<double> widths, centres;
    int selected = -1, presetControls = -1, autoCine = 0;
};

using ViewEvents = ViewFixture;

TEST_F(ViewEvents, DragComparesScreenWithScreenWhereverTheControlIs) {
    Grid(4);
    for (short viewport : {0, 3}) {
        CDicomView* control = m_view->GetViewport(viewport);
        POINT top{0, 0};
        control->ClientToScreen(&top);
        m_view->OnMouseDownCtrl(1, viewport, 5, 10);
        // 60 pixels further down, reported in screen coordinates as the control reports moves.
        m_view->OnMouseMoveCtrl(1, 0, top.x + 5, top.y + 70);
        EXPECT_EQ(m_view->m_nDragDist, -60) << "viewport " << viewport << " at screen y " << top.y;
        EXPECT_EQ(m_view->m_nDragPos, top.y + 70);
        m_view->OnMouseUpCtrl(1, viewport, 5, 70);
        EXPECT_EQ(m_view->m_nDragPos, 0);
    }
}

TEST_F(ViewEvents, NewFocusReadsTheImageWindowsIntoTheFrame) {
    Grid(4);
    PresetFrame frame;
    gImageViewFrame = &frame;
    // The control's own arrays of further windows, read by address in the same process.
    const double moreWidths[] = {1500.0, 80.0}, moreCentres[] = {-600.0, 35.0};
    Answer("1:IsImageCT", "1");
    Answer("1:GetSize", "3");
    Answer("1:GetOrgWidth", "400");
    Answer("1:GetOrgCenter", "40");
    Answer("1:GetOrgWidths", std::to_string(reinterpret_cast<std::intptr_t>(moreWidths)));
    Answer("1:GetOrgCenters", std::to_string(reinterpret_cast<std::intptr_t>(moreCentres)));
    Answer("1:CurAnnType", "2");
    Answer("1:CurAnnDens", "12.5");
    Answer("1:GetCurContrastSelected", "2");
    m_view->OnNewFocus(1);
    EXPECT_EQ(m_view->m_nFocused, 1);
    EXPECT_EQ(frame.presetControls, 1);
    EXPECT_EQ(frame.density, (std::pair<int, double>{2, 12.5}));
    EXPECT_EQ(frame.widths, (std::vector<double>{400.0, 1500.0, 80.0}));
    EXPECT_EQ(frame.centres, (std::vector<double>{40.0, -600.0, 35.0}));
    EXPECT_EQ(frame.selected, 2);

    // Not a CT: no presets, no density, no window read.
    Take();
    m_view->OnNewFocus(2);
    EXPECT_EQ(frame.presetControls, 0);
    EXPECT_EQ(frame.density, (std::pair<int, double>{255, 0.0}));
    const std::vector<std::string> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "2:GetSize()"), 0);

    // While the automatic cine runs, only the multi-frame flag is read.
    frame.autoCine = 1;
    m_view->OnNewFocus(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"1:IsMultiFrame()"}));
    gImageViewFrame = nullptr;
}

TEST_F(ViewEvents, AutomaticCineRunsOnOneViewportAndGivesTheGridBack) {
    Grid(4);
    auto* tree = new CListTree;
    ASSERT_TRUE(
        tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), m_window, 901, nullptr));
    m_view->StartAutoCine();
    EXPECT_EQ(m_view->GetViewportCount(), 1);
    EXPECT_TRUE(m_view->IsCineRunning());
    const std::vector<std::string> calls = Take();
    for (const char* expected :
         {"0:SetEtatCour(1,\"LTRB\",0,TRUE)", "0:CancelSelected()", "0:LockingStat=FALSE", "0:SetModPlay(3)"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), expected), calls.end()) << expected;
    CThreadPlayer* player = gCinePlayer;
    m_view->StartAutoCine(); // a second start makes no second player
    EXPECT_EQ(gCinePlayer, player);
    m_view->EndAutoCine(0);
    EXPECT_FALSE(m_view->IsCineRunning());
    EXPECT_EQ(gCinePlayer, nullptr);
    EXPECT_EQ(m_view->GetViewportCount(), 4);
    EXPECT_EQ(m_view->m_nSavedViewportCount, -1);
    tree->DestroyWindow();
}

// The view taken down while its automatic cine runs takes the cine with it: no player stepping a tree into
// viewports that are gone.
TEST_F(ViewEvents, TheCineEndsWithTheView) {
    Grid(4);
    auto* tree = new CListTree;
    ASSERT_TRUE(
        tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 100, 100), m_window, 901, nullptr));
    m_view->StartAutoCine();
    ASSERT_TRUE(m_view->IsCineRunning());
    m_view->DestroyWindow(); // the pane goes, and with it the view
    m_view = nullptr;
    EXPECT_EQ(gCinePlayer, nullptr);
    EXPECT_FALSE(IsCineRunning());
    delete std::exchange(gCinePlayer, nullptr); // before the mend the player outlived the view
    tree->DestroyWindow();
}

// The main road on the sample disc: the series tree's choice of the small CT series fills four real
// controls through the loader, and each shows its slice at the file window (water grey, bone white).
using MainRoad = DiscTreeFixture;

TEST_F(MainRoad, ChoosingTheCtSeriesShowsItsSlicesInFourViewports) {
    Grid(4);
    const DirSeriesRecord* ct = Load("CT");
    ASSERT_NE(ct, nullptr);
    ASSERT_EQ(browser::CountImages(*ct), 4);
    for (int i = 0; i < 4; ++i) {
        CDicomView* v = m_view->GetViewport(i);
        ASSERT_NE(v->m_pDataset, nullptr) << i;
        EXPECT_EQ(std::string(v->m_szPath), "..\\DICOM\\P1\\ST1\\SE1\\IM" + std::to_string(i + 1));
    }
    m_view->Invalidate();
    ASSERT_FALSE(uitest::GrabToPng(m_view->m_hWnd, "main_road_ct_4").empty());
    // Each slice fitted and centred in its control: water (0 HU) at window 40/400 is about 102, bone
    // white, and the slice marker (100 HU per slice number) tells the slices apart: 166, 229, then white.
    const int marker[] = {166, 229, 255, 255};
    for (int i = 0; i < 4; ++i) {
        const HWND control = m_view->GetViewport(i)->m_hWnd;
        RECT client{};
        ::GetClientRect(control, &client);
        POINT origin{0, 0};
        ::ClientToScreen(control, &origin);
        ::ScreenToClient(m_view->m_hWnd, &origin);
        const double scale = std::min(client.right / 128.0, client.bottom / 128.0);
        const double left = origin.x + (client.right - 128 * scale) / 2,
                     top = origin.y + (client.bottom - 128 * scale) / 2;
        const auto grey = [&](int x, int y) {
            return int(GetRValue(uitest::GrabPixel(m_view->m_hWnd, int(left + (x + 0.5) * scale),
                                                   int(top + (y + 0.5) * scale))));
        };
        EXPECT_NEAR(grey(64, 64), 102, 4) << "viewport " << i;
        EXPECT_GE(grey(88, 64), 250) << "viewport " << i;
        EXPECT_NEAR(grey(40, 64), marker[i], 4) << "viewport " << i;
    }
}

} // namespace
} // namespace viewtest
