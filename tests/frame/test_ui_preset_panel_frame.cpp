// The window preset panel in the real main frame, where it lies on the navigation row: a preset chosen in
// its list, a width and a centre typed, Save and Remove clicked, each reaching the viewports as a window.
#include "tests/frame/FrameFixture.h"

#include <string>

#include "tests/support/dialog_test_support.h"
#include "viewer/shell/SettingsDialogResources.h"

namespace frametest {
namespace {

class PresetPanelInFrame : public MainFrame {
protected:
    void SetUp() override {
        MainFrame::SetUp();
        ASSERT_NE(m_frame, nullptr);
        m_frame->ToggleViewerLayout();
        // What the image view tells the frame when a CT image takes the focus.
        m_frame->ShowPresetControls(1);
        const double widths[] = {400, 1500}, centres[] = {40, -600};
        ASSERT_EQ(m_frame->SetImagePresets(widths, centres, 2, 1), 1);
        ASSERT_EQ(m_frame->SetOriginContrast(400, 40), 1);
        uitest::PumpPending();
        m_grid.calls.clear();
    }

    CPreContrast& Panel() { return m_frame->PresetPanel(); }

    static void ClickCentre(CWnd& wnd) {
        RECT r{};
        wnd.GetClientRect(&r);
        uitest::MouseClick(wnd.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    // The edit's text replaced as a person does it: its end, the old text rubbed out, the new one typed.
    static void Retype(CEdit& edit, const std::string& text) {
        ClickCentre(edit);
        uitest::PumpPending();
        uitest::KeyClick(edit.m_hWnd, VK_END);
        for (int i = 0; i < 8; ++i)
            uitest::KeyClick(edit.m_hWnd, VK_BACK, '\b');
        for (char c : text)
            uitest::KeyClick(edit.m_hWnd, 0, c);
        uitest::PumpPending();
    }
    std::string LastCall() const { return m_grid.calls.empty() ? "" : m_grid.calls.back(); }
};

TEST_F(PresetPanelInFrame, ChoosingTypingSavingAndRemovingReachTheViewports) {
    ASSERT_TRUE(Panel().List().IsWindowVisible());
    // A preset chosen in the list: the second image preset.
    ::SetFocus(Panel().List().m_hWnd);
    uitest::KeyClick(Panel().List().m_hWnd, VK_DOWN);
    uitest::PumpPending();
    ASSERT_EQ(Panel().GetCurSel(), 1);
    EXPECT_EQ(LastCall(), "ApplyContrast(1500,-600,1)");

    // A width and a centre typed: the user's window, applied as typed.
    Retype(Panel().WidthEdit(), "250");
    EXPECT_EQ(LastCall(), "ApplyContrast(250,-600,-1)");
    Retype(Panel().CentreEdit(), "60");
    EXPECT_EQ(LastCall(), "ApplyContrast(250,60,-1)");
    EXPECT_EQ(Panel().GetCurSel(), Panel().GetPresetCount()) << "the user entry is chosen";
    ASSERT_TRUE(Panel().SaveButton().IsWindowVisible());
    uitest::GrabToPng(m_frame->m_hWnd, "frame_preset_panel_typed");

    // Save, named in its dialog: the new preset is chosen and applied.
    m_grid.calls.clear();
    uitest::RunModal(
        [&] {
            ClickCentre(Panel().SaveButton());
            uitest::PumpPending();
            return 0;
        },
        {[](HWND hDlg) {
             const HWND name = GetDlgItem(hDlg, IDC_PRESET_NAME);
             SetFocus(name);
             for (char c : std::string("Mine"))
                 uitest::KeyClick(name, 0, c);
         },
         [](HWND hDlg) { uitest::PressKey(hDlg, VK_RETURN); }});
    uitest::PumpPending();
    const int saved = Panel().GetCurSel();
    ASSERT_GE(saved, Panel().GetImagePresetCount());
    EXPECT_EQ(Panel().GetPreset(saved).name, "Mine");
    EXPECT_EQ(LastCall(), "ApplyContrast(250,60," + std::to_string(saved) + ")");

    // Remove, confirmed: the preset goes and the one chosen after it is applied.
    ASSERT_TRUE(Panel().RemoveButton().IsWindowVisible());
    const int before = Panel().GetPresetCount();
    m_grid.calls.clear();
    uitest::RunModal(
        [&] {
            ClickCentre(Panel().RemoveButton());
            uitest::PumpPending();
            return 0;
        },
        {[](HWND hDlg) { uitest::ClickDlgItem(hDlg, IDYES); }});
    uitest::PumpPending();
    EXPECT_EQ(Panel().GetPresetCount(), before - 1);
    ASSERT_EQ(m_grid.calls.size(), 1u);
    EXPECT_EQ(m_grid.calls[0].rfind("ApplyContrast(", 0), 0u) << m_grid.calls[0];
}

} // namespace
} // namespace frametest
