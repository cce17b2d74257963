// The toolbar behind its messages and the class library's bar: a resource toolbar loaded with its strip,
// injected clicks turned into commands (check buttons toggled before the command, disabled buttons silent),
// tooltips asked for with TTN_NEEDTEXT and answered from string resources or by a derived bar, buttons
// kept up to date by a frame's update handlers, the bar laid out by the frame, and the painted bar.
#include <QToolTip>

#include <string>
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CToolBar.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/toolbar.h"
#include "tests/platform/ui/resources/ui_test_ids.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// A command as the parent saw it, with the checked state of the button at that moment.
struct Command {
    UINT id;
    bool checkedThen;
    bool operator==(const Command&) const = default;
};

class UiToolBar : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_parent = Keep(MakeTop(40, 40, 300, 120, WS_OVERLAPPED | WS_VISIBLE));
        Handlers::Get().On(m_parent, WM_COMMAND, [this](HWND, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (reinterpret_cast<HWND>(lParam) == m_bar.m_hWnd && HIWORD(wParam) == BN_CLICKED)
                m_commands.push_back(
                    {LOWORD(wParam), m_bar.GetToolBarCtrl().IsButtonChecked(LOWORD(wParam)) != FALSE});
            return 0;
        });
        ASSERT_TRUE(m_bar.CreateEx(CWnd::FromHandle(m_parent), TBSTYLE_FLAT,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY));
        ASSERT_TRUE(m_bar.LoadToolBarFrom(UiBarResources(), IDR_UI_TOOLBAR));
        m_bar.MoveWindow(0, 0, 300, 30);
        PumpPending();
    }
    void TearDown() override {
        QToolTip::hideText();
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        UiTest::TearDown();
    }
    POINT Centre(int index) {
        RECT r{};
        m_bar.GetItemRect(index, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::vector<Command> Take() {
        PumpPending();
        std::vector<Command> out;
        out.swap(m_commands);
        return out;
    }
    std::string TipOver(int index) {
        MouseMove(m_bar, POINT{Centre(index).x, 1}); // the top margin: no button
        MouseMove(m_bar, Centre(index));
        PumpPending();
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    }

    HWND m_parent = nullptr;
    CToolBar m_bar;
    std::vector<Command> m_commands;
};

TEST_F(UiToolBar, TheResourceGivesButtonsSeparatorsAndTheirPlaces) {
    CToolBarCtrl& ctrl = m_bar.GetToolBarCtrl();
    ASSERT_EQ(ctrl.GetButtonCount(), 4);
    EXPECT_EQ(m_bar.GetItemID(0), static_cast<UINT>(ID_UI_COPY));
    EXPECT_EQ(m_bar.GetItemID(1), static_cast<UINT>(ID_SEPARATOR));
    EXPECT_EQ(m_bar.CommandToIndex(ID_UI_PLAY), 3);
    EXPECT_EQ(m_bar.CommandToIndex(999), -1);
    // 16 x 16 pictures in 23 x 23 buttons, the separator 8 wide, below a margin of 2.
    struct Row {
        int index;
        RECT rect;
    } const rows[] = {{0, {0, 2, 23, 25}}, {1, {23, 2, 31, 25}}, {2, {31, 2, 54, 25}}, {3, {54, 2, 77, 25}}};
    for (const Row& row : rows) {
        RECT r{};
        m_bar.GetItemRect(row.index, &r);
        EXPECT_TRUE(EqualRect(&r, &row.rect)) << row.index << ": " << r.left << "," << r.top << "," << r.right << ","
                                              << r.bottom;
    }
    // A hidden button gives its place to the next.
    ctrl.HideButton(ID_UI_ZOOM);
    RECT r{};
    m_bar.GetItemRect(3, &r);
    EXPECT_EQ(r.left, 31);
    EXPECT_EQ(m_bar.CalcFixedLayout(FALSE, TRUE), CSize(54, 27));
    EXPECT_EQ(m_bar.CalcFixedLayout(TRUE, TRUE), CSize(32767, 27));
}

TEST_F(UiToolBar, ClicksCommandAndCheckButtonsToggleFirst) {
    m_bar.SetButtonStyle(2, TBBS_CHECKBOX);
    MouseClick(m_bar, Centre(0));
    MouseClick(m_bar, Centre(2));
    MouseClick(m_bar, Centre(2));
    EXPECT_EQ(Take(), (std::vector<Command>{{ID_UI_COPY, false}, {ID_UI_ZOOM, true}, {ID_UI_ZOOM, false}}));
    // Released off the button, on a separator or on a disabled button: no command.
    MousePress(m_bar, Centre(0));
    MouseRelease(m_bar, Centre(3));
    MouseClick(m_bar, Centre(1));
    m_bar.GetToolBarCtrl().EnableButton(ID_UI_PLAY, FALSE);
    MouseClick(m_bar, Centre(3));
    EXPECT_EQ(Take(), (std::vector<Command>{}));
    EXPECT_FALSE(m_bar.GetToolBarCtrl().IsButtonPressed(ID_UI_COPY));
    EXPECT_EQ(m_bar.GetButtonStyle(3) & TBBS_DISABLED, static_cast<UINT>(TBBS_DISABLED));
}

// A flat bar lights the button under the mouse, and no button once the mouse has left it.
TEST_F(UiToolBar, TheHotButtonGoesOutWhenTheMouseLeavesTheBar) {
    CToolBarCtrl& ctrl = m_bar.GetToolBarCtrl();
    MouseMove(m_bar.m_hWnd, Centre(0));
    PumpPending();
    EXPECT_EQ(ctrl.GetHotItem(), 0);
    MouseLeave(m_bar.m_hWnd);
    PumpPending();
    EXPECT_EQ(ctrl.GetHotItem(), -1);
    // A leave nobody asked for is not told: the bar asks again each time a button lights.
    MouseMove(m_bar.m_hWnd, Centre(2));
    PumpPending();
    EXPECT_EQ(ctrl.GetHotItem(), 2);
    MouseLeave(m_bar.m_hWnd);
    PumpPending();
    EXPECT_EQ(ctrl.GetHotItem(), -1);

    TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), 0x1 /* hover: not offered */, m_bar.m_hWnd, 0};
    SetLastError(0xdead);
    EXPECT_FALSE(TrackMouseEvent(&hover));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST_F(UiToolBar, TooltipsComeFromTheCommandsStrings) {
    EXPECT_EQ(TipOver(0), "Copy");
    EXPECT_EQ(TipOver(2), "Zoom");
    TipOver(3); // a string without its tooltip part: the tip goes away
    EXPECT_TRUE(PumpUntil([] { return !QToolTip::isVisible(); }, 3000));
}

// A bar that answers the tooltip request itself, as a derived toolbar of the viewer does.
class OwnTipsBar : public CToolBar {
public:
    BOOL OnOwnTip(UINT nID, NMHDR* pNMHDR, LRESULT* pResult) {
        auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(pNMHDR);
        if (nID != ID_UI_PLAY)
            return FALSE; // the others as the base bar does
        std::snprintf(tip->szText, sizeof tip->szText, "Lecture %u", nID);
        *pResult = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(OwnTipsBar, CToolBar)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnOwnTip)
END_MESSAGE_MAP()

TEST_F(UiToolBar, ADerivedBarAnswersTooltipsFirst) {
    m_bar.DestroyWindow();
    OwnTipsBar own;
    ASSERT_TRUE(own.Create(CWnd::FromHandle(m_parent), WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(own.LoadToolBarFrom(UiBarResources(), IDR_UI_TOOLBAR));
    own.MoveWindow(0, 0, 300, 30);
    PumpPending();
    RECT r{};
    own.GetItemRect(3, &r);
    MouseMove(own, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    PumpPending();
    EXPECT_EQ(QToolTip::text().toStdString(), "Lecture 103");
    own.GetItemRect(0, &r);
    MouseMove(own, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    PumpPending();
    EXPECT_EQ(QToolTip::text().toStdString(), "Copy");
    own.DestroyWindow();
}

// A frame whose update handlers grey the zoom button and check the play button.
class ToolFrame : public CFrameWnd {
public:
    CToolBar m_bar;
    void OnCopy() {}
    void OnUpdateZoom(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    void OnUpdatePlay(CCmdUI* pCmdUI) { pCmdUI->SetCheck(1); }
    void PostNcDestroy() override {} // a member of the test
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ToolFrame, CFrameWnd)
ON_COMMAND(ID_UI_COPY, OnCopy)
ON_UPDATE_COMMAND_UI(ID_UI_ZOOM, OnUpdateZoom)
ON_UPDATE_COMMAND_UI(ID_UI_PLAY, OnUpdatePlay)
END_MESSAGE_MAP()

TEST_F(UiToolBar, AFrameLaysTheBarOutAndUpdatesItsButtons) {
    ToolFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 320, 220}));
    ASSERT_TRUE(frame.m_bar.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
    ASSERT_TRUE(frame.m_bar.LoadToolBarFrom(UiBarResources(), IDR_UI_TOOLBAR));
    frame.RecalcLayout();
    frame.OnIdleUpdateCmdUI();
    CToolBarCtrl& ctrl = frame.m_bar.GetToolBarCtrl();
    EXPECT_TRUE(ctrl.IsButtonEnabled(ID_UI_COPY));
    EXPECT_FALSE(ctrl.IsButtonEnabled(ID_UI_ZOOM));
    EXPECT_TRUE(ctrl.IsButtonChecked(ID_UI_PLAY));
    // Along the bottom of the client area, as high as a button and its margins.
    RECT client{}, bar{};
    frame.GetClientRect(&client);
    frame.m_bar.GetWindowRect(&bar);
    frame.ScreenToClient(&bar);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.bottom - bar.top, 27);
    EXPECT_EQ(bar.right - bar.left, client.right);
    frame.DestroyWindow();
}

TEST_F(UiToolBar, ThePaintedBarShowsItsPicturesAndTheCheckedButton) {
    m_bar.SetButtonStyle(3, TBBS_CHECKBOX | TBBS_CHECKED);
    m_bar.GetToolBarCtrl().EnableButton(ID_UI_ZOOM, FALSE);
    PumpPending();
    GrabToPng(m_bar, "toolbar");
    // The strip's red square, green disc and blue triangle in their buttons (4 + 3 from the button's corner).
    EXPECT_EQ(GrabPixel(m_bar, 4 + 3 + 5, 2 + 4 + 5), RGB(255, 0, 0));
    EXPECT_EQ(GrabPixel(m_bar, 31 + 4 + 8, 2 + 4 + 8), RGB(0, 160, 0));
    // The checked button is drawn pressed: its picture one pixel down and right, a dark top-left edge.
    EXPECT_EQ(GrabPixel(m_bar, 54 + 4 + 1 + 8, 2 + 4 + 1 + 9), RGB(0, 0, 255));
    EXPECT_EQ(GrabPixel(m_bar, 54, 10), GetSysColor(COLOR_BTNSHADOW));
    // The strip's grey became the button face; the separator's etched line sits in its middle.
    EXPECT_EQ(GrabPixel(m_bar, 1 + 1, 2 + 4 + 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GrabPixel(m_bar, 26, 12), GetSysColor(COLOR_BTNSHADOW));
}

} // namespace
} // namespace uitest
