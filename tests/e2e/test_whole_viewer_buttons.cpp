// The whole viewer on the sample disc as a person meets its tool buttons and windows: a button shows down
// exactly while what it switched on stays on, and the windows the viewer opens over itself leave its menu
// bar free.
#include "tests/e2e/WholeViewer.h"

#include <string>

#include "platform/mfc/CFrameMenuBar.h"
#include "platform/ui/toolbar.h"
#include "tests/support/BuildPath.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/shell/CImageToolBar.h"
#include "viewer/shell/ConfigDlg.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

class WholeViewerButtons : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR));
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << s_started.message();
        ASSERT_TRUE(ChooseGrid(1));
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

// The loupe's window as it opens without stored settings: its caption gives the total zoom.
HWND OpenLoupe() {
    HWND found = ::FindWindowA(nullptr, "Zoom  1.00");
    return found && ::IsWindowVisible(found) ? found : nullptr;
}

// The loupe opened from its button stays open when the rulers panel is answered OK, and its button stays
// down with it; the ruler button comes up. The loupe's own close then raises its button.
TEST_F(WholeViewerButtons, TheLoupeButtonStaysDownWhileTheLoupeStaysOpen) {
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    CToolBarCtrl& zoom = Frame()->ZoomBar().GetToolBarCtrl();
    ClickButton(Frame()->ZoomBar(), frame_ids::kLoupe);
    ASSERT_TRUE(PumpUntil([] { return OpenLoupe() != nullptr; }));
    ASSERT_TRUE(zoom.IsButtonChecked(frame_ids::kLoupe));
    {
        // The rulers panel has no caption; OK as a person clicks it.
        uitest::DialogAnswerer answer("", IDOK);
        ClickButton(Frame()->ZoomBar(), frame_ids::kRulers);
        Pump();
        EXPECT_EQ(answer.Take().size(), 1u) << "the rulers panel";
    }
    Pump();
    EXPECT_FALSE(zoom.IsButtonChecked(frame_ids::kRulers));
    ASSERT_NE(OpenLoupe(), nullptr) << "the loupe stays open";
    EXPECT_TRUE(zoom.IsButtonChecked(frame_ids::kLoupe)) << "so its button stays down";
    uitest::GrabToPng(Frame()->m_hWnd, "whole_viewer_loupe_after_rulers");
    ClickButton(Frame()->ZoomBar(), frame_ids::kLoupe);
    EXPECT_TRUE(PumpUntil([] { return OpenLoupe() == nullptr; }));
    EXPECT_FALSE(zoom.IsButtonChecked(frame_ids::kLoupe));
}

// The player opened from the viewport's menu on the angiographic run opens over the viewer's client area,
// below its menu bar, never at the screen's corner over it.
TEST_F(WholeViewerButtons, ThePlayerOpensBelowTheMenuBar) {
    ASSERT_TRUE(OpenSeries(2, 1, 1));
    HWND control = Viewport(0)->m_hWnd;
    const auto menu = uitest::ChooseFromNextMenu({"&Lecture"});
    uitest::MouseClick(control, {60, 60}, uitest::Button::Right);
    ASSERT_TRUE(PumpUntil([&] { return menu->chosen; }));
    HWND player = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        player = ::FindWindowA(nullptr, "Contr\xF4le des images dynamiques");
        return player && ::IsWindowVisible(player);
    }));
    Pump();
    RECT where{};
    ::GetWindowRect(player, &where);
    RECT bar{};
    ASSERT_TRUE(::GetWindowRect(::GetDlgItem(Frame()->m_hWnd, AFX_IDW_MENUBAR), &bar));
    RECT client{};
    ::GetClientRect(Frame()->m_hWnd, &client);
    ::MapWindowPoints(Frame()->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_GE(where.top, bar.bottom) << "the player's top " << where.top << ", the menu bar's bottom "
                                     << bar.bottom;
    EXPECT_GE(where.left, client.left);
    ::SendMessageA(player, WM_CLOSE, 0, 0);
    Pump();
}

// Configuration > Mode cine is there to choose in the viewer layout, as the cine buttons are, and shows the
// cine settings window.
TEST_F(WholeViewerButtons, TheCineModeItemShowsTheCineSettings) {
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    auto* bar = static_cast<CFrameMenuBar*>(Frame()->GetControlBar(AFX_IDW_MENUBAR));
    ASSERT_NE(bar, nullptr);
    const auto choice = uitest::ChooseFromNextMenu({"Mode &cin\xC3\xA9"});
    uitest::MouseClick(bar->m_hWnd, bar->GetItemRect(3).CenterPoint());
    ASSERT_TRUE(PumpUntil([&] { return choice->opened; }));
    Pump();
    std::string seen;
    for (const auto& menu : choice->seen)
        for (const std::string& caption : menu)
            seen += caption + "|";
    EXPECT_TRUE(choice->chosen) << "Mode cine is there to choose in " << seen;
    ASSERT_NE(gCineDialog, nullptr);
    EXPECT_TRUE(PumpUntil([] { return gCineDialog->m_hWnd && ::IsWindowVisible(gCineDialog->m_hWnd); }));
    if (gCineDialog->m_hWnd)
        gCineDialog->ShowWindow(SW_HIDE);
}

} // namespace
} // namespace wholeviewer
