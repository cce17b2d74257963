// The grid of real display controls: made and taken down through the control container as the count
// changes, each control numbered by its cell, frames painted around the cells, the sample disc's images
// shown in four viewports.
#include "dicomlib/DcmData.h"
#include "platform/win32/paths.h"
#include "tests/support/MorvaneTestHost.h"
#include "tests/view/ViewFixture.h"
#include "tests/support/BuildPath.h"

namespace viewtest {
namespace {

class GridOfControls : public ViewFixture {
protected:
    std::string ModulePath() const override { return morvanetest::MorvaneTestHost::ModulePath(); }

    // The host windows of the viewports the view holds, in slot order.
    int Hosts() const {
        int hosts = 0;
        for (int i = 0; i < kMaxViewports; ++i)
            hosts += m_view->m_pViewports[i] != nullptr;
        return hosts;
    }
};

TEST_F(GridOfControls, GrowsAndShrinksThroughEveryGridAndBack) {
    for (int count : {1, 4, 9, 20, 1}) {
        ASSERT_EQ(m_view->SetViewportCount(count), 1) << count;
        m_view->OnSize(0, 800, 600);
        EXPECT_EQ(Hosts(), count);
        for (int i = 0; i < count; ++i) {
            CDicomView* view = m_view->GetViewport(i);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->GetIndexCurrent(), i) << "control " << i << " of " << count;
            EXPECT_EQ(view->GetDlgCtrlID(), 5000);
            CRect cell = m_view->GetCellRect(i);
            cell.DeflateRect(2, 2);
            EXPECT_EQ(CRect(uitest::RectInParent(view->m_hWnd)), cell) << count << " cells, cell " << i;
        }
    }
    EXPECT_EQ(m_view->SetViewportCount(1), 0) << "the same count changes nothing";
}

TEST_F(GridOfControls, ShrinkingMovesTheFocusRemovesPinsAndFreesWhatAControlOwns) {
    ASSERT_EQ(m_view->SetViewportCount(9), 1);
    m_view->m_nFocused = 8;
    m_view->PinViewport(6, 0, "pinned");
    m_view->PinViewport(1, 1, "kept");
    // Viewport 6 owns its dataset (state 0); viewport 5 borrows one of the series cache.
    DcmData cached;
    m_view->GetViewport(6)->SetControlStat(0);
    m_view->GetViewport(6)->m_pDataset = new DcmData;
    m_view->GetViewport(5)->m_pDataset = &cached;
    m_view->m_nLastShownFile = 9;
    ASSERT_EQ(m_view->SetViewportCount(4), 1);
    EXPECT_EQ(m_view->m_nFocused, 3);
    EXPECT_EQ(m_view->GetPinnedCount(), 1);
    EXPECT_EQ(gPinRecords[6].viewport, -1);
    EXPECT_EQ(m_view->m_nLastShownFile, 8) << "one borrowed image left the screen";
    EXPECT_EQ(Hosts(), 4);
}

TEST_F(GridOfControls, FourViewportsShowTheSampleDisc) {
    ASSERT_EQ(m_view->SetViewportCount(4), 1);
    m_view->OnSize(0, 800, 600);
    const char* images[] = {"DICOM/P1/ST1/SE1/IM1", "DICOM/P1/ST1/SE1/IM2", "DICOM/P1/ST2/SE1/IM1",
                            "DICOM/P2/ST1/SE1/IM1"};
    for (int i = 0; i < 4; ++i) {
        const std::string path = winpath::FromNative(std::string(GALDRIC_DISC_DIR) + "/" + images[i]);
        EXPECT_EQ(m_view->GetViewport(i)->BuildBitmapFromFile(path.c_str(), TRUE, LONG(0), FALSE), 0) << path;
    }
    m_view->m_nFocused = 3;
    m_view->Invalidate();
    ASSERT_FALSE(uitest::GrabToPng(m_view->m_hWnd, "view_grid_4").empty());
    // The white frame of cell 0 on its top edge, the red focus frame inside cell 3's edge.
    const CRect cell0 = m_view->GetCellRect(0), cell3 = m_view->GetCellRect(3);
    EXPECT_EQ(uitest::GrabPixel(m_view->m_hWnd, cell0.left + 100, cell0.top), RGB(255, 255, 255));
    EXPECT_EQ(uitest::GrabPixel(m_view->m_hWnd, cell3.left + 100, cell3.top + 1), RGB(255, 0, 0));
}

// Red pixels of the view's picture outside its controls and outside the band of the focused cell's frame:
// what is left of a focus frame drawn before.
int StrayRed(CImageView& view) {
    uitest::PumpPending();
    CRect client;
    view.GetClientRect(&client);
    const std::vector<DWORD> pixels = uitest::GrabPixels(view.m_hWnd, client);
    std::vector<CRect> controls;
    for (int i = 0; i < view.GetViewportCount(); ++i)
        if (CDicomView* control = view.GetViewport(i))
            controls.emplace_back(uitest::RectInParent(control->m_hWnd));
    CRect outer = view.GetCellRect(view.m_nFocused), inner = outer;
    outer.InflateRect(1, 1);
    inner.DeflateRect(4, 4);
    int stray = 0;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) {
            const DWORD c =
                pixels[static_cast<std::size_t>(y - client.top) * client.Width() + (x - client.left)];
            if (c == CLR_INVALID || GetRValue(c) < 200 || GetGValue(c) > 60 || GetBValue(c) > 60)
                continue;
            const CPoint p(x, y);
            bool covered = outer.PtInRect(p) && !inner.PtInRect(p);
            for (const CRect& r : controls)
                covered = covered || r.PtInRect(p);
            stray += covered ? 0 : 1;
        }
    return stray;
}

// The focus moving from control to control, and the grid changing under it: the red frame is drawn around
// the focused cell only, and nothing of an earlier one stays on screen.
TEST_F(GridOfControls, TheFocusFrameFollowsTheFocusAndLeavesNothingBehind) {
    ASSERT_EQ(m_view->SetViewportCount(4), 1);
    m_view->OnSize(0, 800, 600);
    for (int focus : {0, 3, 1}) {
        ::SetFocus(m_view->GetViewport(focus)->m_hWnd); // the control tells the view (NewFocus)
        uitest::PumpPending();
        ASSERT_EQ(m_view->m_nFocused, focus);
        EXPECT_EQ(StrayRed(*m_view), 0) << "focus on " << focus;
    }
    const CRect cell1 = m_view->GetCellRect(1);
    EXPECT_EQ(uitest::GrabPixel(m_view->m_hWnd, cell1.left + 100, cell1.top + 1), RGB(255, 0, 0));
    // The grid as the frame changes it (the count, then the layout), the focus on its last viewport before,
    // then on the first one after, as a series loaded into the new grid gives it.
    for (int count : {9, 2, 6, 1, 4, 12, 16, 20, 1}) {
        ::SetFocus(m_view->GetViewport(m_view->GetViewportCount() - 1)->m_hWnd);
        uitest::PumpPending();
        ASSERT_EQ(m_view->SetViewportCount(count), 1);
        m_view->OnSize(4, 0, 0);
        EXPECT_EQ(StrayRed(*m_view), 0) << count << " viewports";
        ::SetFocus(m_view->GetViewport(0)->m_hWnd);
        uitest::PumpPending();
        EXPECT_EQ(StrayRed(*m_view), 0) << count << " viewports, focus on the first";
        ASSERT_FALSE(uitest::GrabToPng(m_view->m_hWnd, "view_focus_" + std::to_string(count)).empty());
    }
}

class GridWithoutControl : public ViewFixture {
protected:
    std::string ModulePath() const override {
        return morvanetest::MorvaneTestHost::ModulePath() + ".missing";
    }
};

TEST_F(GridWithoutControl, AControlThatCannotBeMadeLeavesTheGridAsItWas) {
    EXPECT_EQ(m_view->SetViewportCount(4), 0);
    EXPECT_EQ(m_view->GetViewportCount(), 0);
    for (int i = 0; i < kMaxViewports; ++i)
        EXPECT_EQ(m_view->m_pViewports[i], nullptr) << i;
}

} // namespace
} // namespace viewtest
