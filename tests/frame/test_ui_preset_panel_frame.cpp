// The window preset panel in the real main frame, where it lies on the navigation row: a preset chosen in
// its list, a width and a centre typed, Save and Remove clicked, each reaching the viewports as a window.
#include "tests/frame/FrameFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/win32/codepage.h"
#include "tests/support/OutputTargets.h"
#include "tests/support/dialog_test_support.h"
#include "tests/support/msgbox_test_support.h"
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
    // A width typed, then Save, the new preset named in its dialog.
    void SaveTypedAs(const std::string& width, const std::string& name) {
        Retype(Panel().WidthEdit(), width);
        uitest::RunModal(
            [&] {
                ClickCentre(Panel().SaveButton());
                uitest::PumpPending();
                return 0;
            },
            {[name](HWND hDlg) {
                 const HWND edit = GetDlgItem(hDlg, IDC_PRESET_NAME);
                 SetFocus(edit);
                 for (char c : name)
                     uitest::KeyClick(edit, 0, c);
             },
             [](HWND hDlg) { uitest::PressKey(hDlg, VK_RETURN); }});
        uitest::PumpPending();
    }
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

// Save onto a preset file that is no file (a FIFO, a socket, a device, a folder, a link to a FIFO): refused
// unopened and untouched, said with the file and the cause; a link to the preset file is written through,
// the link kept.
TEST_F(PresetPanelInFrame, SavingOntoAPresetFileThatIsNoFileIsRefusedAndALinkIsWrittenThrough) {
    const std::string windows = m_tmp / "windows";
    const std::string presets = windows + "/Fenetrage.ini";
    std::filesystem::remove(presets);
    const std::vector<outputtest::NoFile> kinds = outputtest::MakeNoFiles(windows, "kind", "");
    ASSERT_EQ(kinds.size(), 4u);
    std::vector<outputtest::NoFile> targets = kinds;
    targets.push_back({"link to a FIFO", kinds[0].path});
    outputtest::FifoGuard guard(kinds[0].path);
    int saved = 0;
    for (const outputtest::NoFile& target : targets) {
        SCOPED_TRACE(target.what);
        if (target.what == "link to a FIFO")
            ASSERT_EQ(::symlink(target.path.c_str(), presets.c_str()), 0);
        else
            std::filesystem::rename(target.path, presets);
        const outputtest::Node stood = outputtest::NodeAt(presets);
        uitest::MessageBoxAnswers boxes({"OK"});
        ++saved;
        SaveTypedAs(std::to_string(300 + saved), "Mine" + std::to_string(saved));
        ASSERT_EQ(boxes.Seen().size(), 1u);
        EXPECT_EQ(
            boxes.Seen()[0].text,
            Cp1252ToUtf8(static_cast<const char*>(gLangFile.GetText("MsgGaldricMainFram_ErrorSaveNewWind"))) +
                "\n" + presets + "\n" +
                Cp1252ToUtf8(static_cast<const char*>(gLangFile.GetText("MsgOutput_NotAFile"))));
        EXPECT_EQ(outputtest::NodeAt(presets), stood) << "what stood there is untouched";
        if (target.what == "link to a FIFO")
            std::filesystem::remove(presets);
        else
            std::filesystem::rename(presets, target.path);
    }
    EXPECT_FALSE(guard.Written());

    std::ofstream(windows + "/kept.ini") << "earlier presets";
    ASSERT_EQ(::symlink((windows + "/kept.ini").c_str(), presets.c_str()), 0);
    uitest::MessageBoxAnswers boxes({"OK"});
    SaveTypedAs("333", "Linked");
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(presets));
    std::ifstream in(windows + "/kept.ini", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(written.find("Linked=333|"), std::string::npos) << written;
}

} // namespace
} // namespace frametest
