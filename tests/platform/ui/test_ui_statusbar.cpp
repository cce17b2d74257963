// The status bar behind the class library's bar: panes from indicator ids and their strings, texts set
// and read back, widths set by SetPaneInfo with the stretching pane taking the rest, the bar laid out by a
// frame along its bottom, and the painted panes.
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/resources/ui_test_ids.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

class StatusFrame : public CFrameWnd {
public:
    CStatusBar m_status;
    void PostNcDestroy() override {} // a member of the test
};

class UiStatusBar : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(m_frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 420, 220}));
        ASSERT_TRUE(m_frame.m_status.Create(&m_frame));
        static const UINT kIndicators[] = {ID_SEPARATOR, ID_UI_PANE_MODE, ID_UI_PANE_ZOOM};
        ASSERT_TRUE(m_frame.m_status.SetIndicatorsFrom(UiBarResources(), kIndicators, 3));
        m_frame.RecalcLayout();
        PumpPending();
    }
    void TearDown() override {
        if (m_frame.m_hWnd)
            m_frame.DestroyWindow();
        UiTest::TearDown();
    }
    // The right edges the control holds.
    std::vector<int> Rights() {
        std::vector<int> rights(8, 0);
        const auto n = static_cast<std::size_t>(
            m_frame.m_status.SendMessage(SB_GETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data())));
        rights.resize(n);
        return rights;
    }
    std::string ControlText(int pane) {
        const LRESULT length = m_frame.m_status.SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(pane), 0);
        std::string text(static_cast<std::size_t>(LOWORD(length)) + 1, '\0');
        m_frame.m_status.SendMessage(SB_GETTEXTA, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text.data()));
        text.resize(LOWORD(length));
        return text;
    }

    StatusFrame m_frame;
};

TEST_F(UiStatusBar, PanesShowTheirIndicatorStringsAndNewTexts) {
    CStatusBar& bar = m_frame.m_status;
    EXPECT_EQ(bar.CommandToIndex(ID_UI_PANE_ZOOM), 2);
    EXPECT_EQ(bar.GetItemID(1), static_cast<UINT>(ID_UI_PANE_MODE));
    EXPECT_EQ(ControlText(1), "Lecture");
    EXPECT_EQ(ControlText(0), "");
    EXPECT_TRUE(bar.SetPaneText(0, "Ready"));
    EXPECT_EQ(ControlText(0), "Ready");
    EXPECT_STREQ(static_cast<LPCSTR>(bar.GetPaneText(0)), "Ready");
    EXPECT_FALSE(bar.SetPaneText(3, "none"));
    // A missing string leaves its pane empty and says so.
    static const UINT kMissing[] = {ID_UI_PANE_MODE, 9999};
    EXPECT_FALSE(bar.SetIndicatorsFrom(UiBarResources(), kMissing, 2));
    EXPECT_EQ(ControlText(1), "");
}

TEST_F(UiStatusBar, WidthsComeFromPaneInfoAndTheStretchingPaneTakesTheRest) {
    CStatusBar& bar = m_frame.m_status;
    bar.SetPaneInfo(1, ID_UI_PANE_MODE, SBPS_NORMAL, 60);
    bar.SetPaneInfo(2, ID_UI_PANE_ZOOM, SBPS_NORMAL, 100);
    RECT client{};
    bar.GetClientRect(&client);
    // Pane widths plus 6 for frame and margins, 2 between panes; the last pane runs to the end.
    const int first = client.right - (60 + 6 + 2) - (100 + 6 + 2) - 2;
    EXPECT_EQ(Rights(), (std::vector<int>{first, first + 2 + 66, -1}));
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(id, static_cast<UINT>(ID_UI_PANE_ZOOM));
    // The frame keeps it along its bottom, one line of text high.
    RECT frameClient{}, placed{};
    m_frame.GetClientRect(&frameClient);
    bar.GetWindowRect(&placed);
    m_frame.ScreenToClient(&placed);
    EXPECT_EQ(placed.bottom, frameClient.bottom);
    EXPECT_GE(placed.bottom - placed.top, 16);
    EXPECT_EQ(placed.right - placed.left, frameClient.right);
}

TEST_F(UiStatusBar, ThePaintedPanesShowFramesAndText) {
    CStatusBar& bar = m_frame.m_status;
    bar.SetPaneText(0, "Ready");
    PumpPending();
    GrabToPng(bar, "statusbar");
    RECT pane{};
    bar.GetItemRect(1, &pane);
    // A sunken frame: dark top edge, light bottom edge.
    EXPECT_EQ(GrabPixel(bar, pane.left + 5, pane.top), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GrabPixel(bar, pane.left + 5, pane.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    int ink = 0;
    for (int x = pane.left + 2; x < pane.right - 2; ++x)
        for (int y = pane.top + 2; y < pane.bottom - 2; ++y)
            ink += GrabPixel(bar, x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_GT(ink, 20);
}

} // namespace
} // namespace uitest
