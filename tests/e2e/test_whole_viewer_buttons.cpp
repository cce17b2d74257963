// The whole viewer on the sample disc as a person meets its tool buttons and windows: a button shows down
// exactly while what it switched on stays on, and the windows the viewer opens over itself leave its menu
// bar free.
#include "tests/e2e/WholeViewer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/mfc/CFrameMenuBar.h"
#include "platform/ui/controls.h"
#include "platform/ui/toolbar.h"
#include "tests/support/BuildPath.h"
#include "tests/support/dialog_test_support.h"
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

// The player opened as a person opens it, with "Lecture" of the viewport's menu (the viewport showing a
// run); nullptr when it does not show.
HWND OpenPlayer() {
    const auto menu = uitest::ChooseFromNextMenu({"&Lecture"});
    uitest::MouseClick(ViewerSuite::Viewport(0)->m_hWnd, {60, 60}, uitest::Button::Right);
    if (!ViewerSuite::PumpUntil([&] { return menu->chosen; }))
        return nullptr;
    HWND player = nullptr;
    ViewerSuite::PumpUntil([&] {
        player = ::FindWindowA(nullptr, "Contr\xF4le des images dynamiques");
        return player && ::IsWindowVisible(player);
    });
    return player && ::IsWindowVisible(player) ? player : nullptr;
}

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
    const HWND player = OpenPlayer();
    ASSERT_NE(player, nullptr);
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

// The player's speed scale: each of its labels, 1, 50 and 100, stands centred under the slider's thumb at
// that value, whatever the font's widths, as a person reads the scale.
TEST_F(WholeViewerButtons, ThePlayersScaleStandsUnderItsValues) {
    ASSERT_TRUE(OpenSeries(2, 1, 1));
    const HWND player = OpenPlayer();
    ASSERT_NE(player, nullptr);
    Pump();
    const HWND slider = ::GetDlgItem(player, 210);
    ASSERT_NE(slider, nullptr);
    RECT track{};
    ::GetWindowRect(slider, &track);
    // The band below the slider, in the grab's coordinates (the window's, from its top-left corner).
    RECT window{};
    ::GetWindowRect(player, &window);
    const RECT band{track.left - window.left - 12, track.bottom - window.top, track.right - window.left + 12,
                    track.bottom - window.top + 14};
    const std::vector<DWORD> pixels = uitest::GrabPixels(player, band);
    uitest::GrabToPng(player, "whole_viewer_player_scale");
    const int width = band.right - band.left;
    // The labels' ink, column by column, and its runs (a gap of 5 columns parts two labels).
    std::vector<int> ink(static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ink[i % width] += pixels[i] != CLR_INVALID && Grey(pixels[i]) < 100;
    std::vector<double> centres;
    for (int x = 0; x < width;) {
        if (!ink[x]) {
            ++x;
            continue;
        }
        int end = x, gap = 0;
        for (int at = x; at < width && gap < 5; ++at) {
            if (ink[at]) {
                end = at;
                gap = 0;
            } else {
                ++gap;
            }
        }
        centres.push_back((x + end) / 2.0 + band.left + window.left);
        x = end + 1;
    }
    ASSERT_EQ(centres.size(), 3u) << "three labels under the slider";
    const int values[] = {1, 50, 100};
    for (int i = 0; i < 3; ++i) {
        // Where the thumb stands at that value.
        ::SendMessageA(slider, TBM_SETPOS, TRUE, values[i]);
        RECT thumb{};
        ::SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        const double at = track.left + (thumb.left + thumb.right) / 2.0;
        EXPECT_NEAR(centres[static_cast<std::size_t>(i)], at, 3.0) << values[i];
    }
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

// Each window the viewer opens over itself takes the keyboard as it opens: the focus is inside it, so what
// the person types next goes there (without a window manager nothing else would send it there). A modal
// one closes with the Escape typed next; the focus then comes back where it was.
TEST_F(WholeViewerButtons, EachWindowTheViewerOpensTakesTheKeyboard) {
    const auto inside = [](HWND window) {
        const HWND focus = ::GetFocus();
        return focus && (focus == window || ::IsChild(window, focus));
    };
    auto* bar = static_cast<CFrameMenuBar*>(Frame()->GetControlBar(AFX_IDW_MENUBAR));
    ASSERT_NE(bar, nullptr);
    struct Modal {
        const char* what;
        std::function<void()> open;
    };
    const Modal modals[] = {
        {"the header dialog",
         [] {
             const auto choice = uitest::ChooseFromNextMenu({"Information Dicom de l'image"});
             uitest::MouseClick(Viewport(0)->m_hWnd, {60, 60}, uitest::Button::Right);
             PumpUntil([&] { return choice->chosen; });
         }},
        {"the about box",
         [bar] {
             const auto choice = uitest::ChooseFromNextMenu({"\xC3\x80 &propos de Tarvino..."});
             uitest::MouseClick(bar->m_hWnd, bar->GetItemRect(5).CenterPoint());
             PumpUntil([&] { return choice->chosen; });
         }},
    };
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    for (const Modal& m : modals) {
        SCOPED_TRACE(m.what);
        ::SetFocus(Viewport(0)->m_hWnd);
        const HWND before = ::GetFocus();
        bool focused = false;
        uitest::RunModal(
            [&] {
                m.open();
                return INT_PTR{0};
            },
            {[&](HWND hDlg) {
                focused = inside(hDlg);
                uitest::PressKey(hDlg, VK_ESCAPE);
            }});
        EXPECT_TRUE(focused);
        EXPECT_EQ(uitest::ActiveDialog(), nullptr) << "still open after Escape";
        EXPECT_EQ(::GetFocus(), before) << "the keyboard comes back";
    }
    // The modeless ones: the player from the run's menu, the loupe from its button.
    ASSERT_TRUE(OpenSeries(2, 1, 1));
    const HWND player = OpenPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(inside(player)) << "the player";
    ::SendMessageA(player, WM_CLOSE, 0, 0);
    Pump();
    ClickButton(Frame()->ZoomBar(), frame_ids::kLoupe);
    ASSERT_TRUE(PumpUntil([] { return OpenLoupe() != nullptr; }));
    EXPECT_TRUE(inside(OpenLoupe())) << "the loupe";
    ClickButton(Frame()->ZoomBar(), frame_ids::kLoupe);
    EXPECT_TRUE(PumpUntil([] { return OpenLoupe() == nullptr; }));
}

} // namespace
} // namespace wholeviewer
