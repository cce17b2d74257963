// The loupe opened from a control showing a 64 x 64 image (left half 50, right half 200) fitted into its
// 256 x 256 client area: what it magnifies at two zooms, what it does when the control is emptied, the
// members that tune it and the events the control fires.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pixels/CMultiFrameLoader.h"
#include "platform/ui/controls.h"
#include "tests/control/CommandFixture.h"
#include "tests/support/ui_test_support.h"

namespace commandtest {
namespace {

class MorvaneLoupe : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        if (HasFatalFailure())
            return;
        Show(PutImage("halves.dcm", "CT"));
        m_dark = uitest::GrabPixel(Hwnd(), 60, 128);
        m_bright = uitest::GrabPixel(Hwnd(), 200, 128);
        ASSERT_NE(m_dark, m_bright) << "the control shows both halves";
    }
    void TearDown() override {
        m_ctrl->CloseLope();
        CLoupDlg::s_mammoStyle = FALSE;
        CommandFixture::TearDown();
    }
    static CLoupDlg& Loupe() { return GetMorvaneModule()->m_loupe; }
    static HWND Lens() { return Loupe().m_hWnd; }
    // The loupe's client area, 40 x 60 (the slider takes its bottom 20 pixels), centred on a client point of
    // the control.
    void PlaceOver(int x, int y) {
        POINT centre{x, y};
        ClientToScreen(Hwnd(), &centre);
        uitest::PlaceClientArea(Lens(), centre, SIZE{40, 60});
    }
    COLORREF LensPixel(int x, int y) { return uitest::GrabClientPixel(Lens(), x, y); }

    COLORREF m_dark = 0;
    COLORREF m_bright = 0;
};

TEST_F(MorvaneLoupe, OpensFromTheControlAndMagnifiesWhatLiesUnderIt) {
    m_ctrl->ShowGlass(1);
    ASSERT_NE(Lens(), nullptr);
    EXPECT_TRUE(Loupe().m_shown);
    EXPECT_EQ(Events(), (std::vector<std::string>{"LoupFromMenuContext 1"}));
    EXPECT_FLOAT_EQ(Loupe().GetZoom(), 0.25f) << "1 / the control's zoom of 4";
    // Over the border of the halves, at the control's own scale and twice it: dark left, bright right.
    PlaceOver(128, 128);
    for (float zoom : {4.0f, 8.0f}) {
        m_ctrl->SetLoupZoom(zoom);
        Loupe().Refresh();
        EXPECT_EQ(LensPixel(4, 15), m_dark) << zoom;
        EXPECT_EQ(LensPixel(36, 15), m_bright) << zoom;
    }
    uitest::GrabToPng(Lens(), "loupe_over_control");
    // Smaller than the control's scale: the part sits in the middle, black around it.
    m_ctrl->SetLoupZoom(1.0f);
    Loupe().Refresh();
    EXPECT_EQ(LensPixel(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(LensPixel(17, 28), m_dark);
    EXPECT_EQ(LensPixel(23, 28), m_bright);
}

TEST_F(MorvaneLoupe, AnEmptiedControlShowsTheBackground) {
    m_ctrl->ShowGlass(1);
    PlaceOver(60, 128);
    EXPECT_EQ(LensPixel(20, 15), m_dark);
    m_ctrl->ClearBitmap();
    Loupe().Refresh();
    EXPECT_EQ(LensPixel(20, 15), RGB(0, 0, 0));
}

TEST_F(MorvaneLoupe, ClosingTellsTheHostAndKeepsTheModalitysZoom) {
    m_ctrl->SetGlasse();
    ASSERT_TRUE(Loupe().m_shown);
    m_ctrl->SetLoupZoom(2.5f);
    Events();
    m_ctrl->SetGlasse();
    EXPECT_EQ(Lens(), nullptr);
    EXPECT_FALSE(Loupe().m_shown);
    EXPECT_EQ(Events(), (std::vector<std::string>{"UpdateCheckedPoint 0 1", "UpdateCheckedPoint 0 1"}));
    m_ctrl->ShowGlass(0);
    EXPECT_FLOAT_EQ(m_ctrl->GetLoupZoom(), 2.5f) << "the CT's stored zoom";
}

TEST_F(MorvaneLoupe, TheMammographyStyleReopensTheLoupeOnce) {
    m_ctrl->ShowGlass(1);
    Events();
    EXPECT_EQ(m_ctrl->SetLoupMamoStyle(), 0);
    ASSERT_TRUE(Loupe().m_shown);
    EXPECT_EQ(GetWindowLongA(Lens(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(Lens(), CLoupDlg::IDC_ZOOM)));
    EXPECT_EQ(Events(), (std::vector<std::string>{"UpdateCheckedPoint 0 1", "UpdateCheckedPoint 0 1",
                                                  "LoupFromMenuContext 1"}));
    EXPECT_EQ(m_ctrl->SetLoupMamoStyle(), 0);
    EXPECT_TRUE(Events().empty()) << "the second call does nothing";
}

TEST_F(MorvaneLoupe, MembersForwardToTheLoupeAndRefuseZoomsNotAboveZero) {
    EXPECT_EQ(m_ctrl->GetLoupeQuality(), 1);
    m_ctrl->SetLoupeQuality(0);
    EXPECT_EQ(m_ctrl->GetLoupeQuality(), 0);
    m_ctrl->SetLoupeQuality(1);
    m_ctrl->ShowGlass(1);
    for (double zoom : {0.0, -1.5}) {
        m_ctrl->SetLoopZoom(zoom);
        m_ctrl->SetLoupZoom(static_cast<float>(zoom));
    }
    EXPECT_FLOAT_EQ(Loupe().GetZoom(), 0.25f);
    EXPECT_FLOAT_EQ(m_ctrl->GetLoupZoom(), 1.0f);
    m_ctrl->SetLoopZoom(0.5);
    EXPECT_FLOAT_EQ(Loupe().GetZoom(), 0.5f);
    EXPECT_EQ(m_ctrl->GetCurrentModLoupSetting("CT"), 0);
}

// The loupe is painted again when the control takes a new image, read from a file or handed over by the
// host, and when the control's image is fitted to a new size: it shows what lies under it.
TEST_F(MorvaneLoupe, TheLoupeIsPaintedAgainForANewImageAndANewSize) {
    const std::string halves = m_ctrl->GetState().m_path;
    const std::string checker = PutChecker("checker.dcm");
    CMultiFrameLoader hostLoader;
    ASSERT_TRUE(hostLoader.LoadFile(halves.c_str()));
    m_ctrl->ShowGlass(1);
    PlaceOver(60, 128);
    PumpPending();
    const struct {
        const char* name;
        std::function<void()> change;
    } rows[] = {
        {"a file", [&] { m_ctrl->BuildBitmapFromFile(checker.c_str(), TRUE, 0, FALSE); }},
        {"the host's dataset",
         [&] {
             m_ctrl->BuildBitmapFromDcmData(reinterpret_cast<LONGLONG>(hostLoader.GetDataset()), 0,
                                            halves.c_str());
         }},
        {"a new size",
         [&] {
             ::SetWindowPos(Hwnd(), nullptr, 0, 0, 256, 128, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
         }},
    };
    for (const auto& row : rows) {
        uitest::MessageRecorder recorder;
        recorder.Watch(Lens());
        row.change();
        PumpPending();
        int paints = 0;
        for (const platform::MessageRecord& r : recorder.Take())
            paints += r.hwnd == Lens() && r.message == WM_PAINT;
        EXPECT_GT(paints, 0) << row.name;
    }
    m_ctrl->ClearBitmap();
}

} // namespace
} // namespace commandtest
