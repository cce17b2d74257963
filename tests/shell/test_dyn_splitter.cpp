// The main frame's splitter: several views in one pane switched by view id, one row and one column hidden
// and shown again (the panes keep being named by where they are shown), and live or outlined resizing.
#include <map>
#include <utility>

#include "CDynSplitterWnd.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/ui/sysinfo.h"
#include "tests/support/ui_test_support.h"

namespace {

using uitest::PumpPending;

class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)

public:
    void OnDraw(CDC* pDC) override {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, RGB(255, 255, 255));
    }
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// A view class that cannot be made from its run-time class.
class CFixedView : public CView {
    DECLARE_DYNAMIC(CFixedView)

public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNAMIC(CFixedView, CView)

CRect RectInParent(HWND hwnd) {
    CRect r;
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<LPPOINT>(static_cast<RECT*>(&r)), 2);
    return r;
}

class DynSplitter : public ::testing::Test {
protected:
    void SetUp() override {
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->Create(nullptr, "splitter", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        m_frameHwnd = m_frame->GetSafeHwnd();
    }
    void TearDown() override {
        if (IsWindow(m_frameHwnd))
            m_frame->DestroyWindow(); // the frame deletes itself
        PumpPending();
    }
    // A grid of views, each remembered by the pane it was made in.
    void MakeGrid(int rows, int cols) {
        ASSERT_TRUE(m_split.CreateStatic(m_frame, rows, cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                ASSERT_TRUE(m_split.CreateView(r, c, RUNTIME_CLASS(CPaneView), CSize(60, 40), nullptr));
                m_made[{r, c}] = m_split.GetPane(r, c)->GetSafeHwnd();
            }
        m_frame->RecalcLayout();
    }
    HWND Made(int r, int c) { return m_made[{r, c}]; }
    HWND Pane(int r, int c) {
        CWnd* pane = m_split.GetPane(r, c);
        return pane ? pane->GetSafeHwnd() : nullptr;
    }

    CFrameWnd* m_frame = nullptr;
    HWND m_frameHwnd = nullptr;
    CDynSplitterWnd m_split;
    std::map<std::pair<int, int>, HWND> m_made;
};

TEST_F(DynSplitter, TwoViewsInOnePaneAreSwitchedById) {
    ASSERT_TRUE(m_split.CreateStatic(m_frame, 2, 1));
    ASSERT_TRUE(m_split.CreateView(1, 0, RUNTIME_CLASS(CPaneView), CSize(60, 40), nullptr));
    EXPECT_EQ(m_split.AddView(0, 0, RUNTIME_CLASS(CPaneView), nullptr), 1);
    EXPECT_EQ(m_split.AddView(0, 0, RUNTIME_CLASS(CPaneView), nullptr), 2);
    CWnd* first = m_split.GetView(1);
    CWnd* second = m_split.GetView(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_split.GetView(3), nullptr);
    struct Expect {
        CWnd* shown;
        CWnd* hidden;
    };
    // The last added is shown; switching swaps which one holds the pane id.
    for (const Expect& e : {Expect{second, first}, Expect{first, second}, Expect{first, second}}) {
        EXPECT_EQ(m_split.GetPane(0, 0), e.shown);
        EXPECT_EQ(e.shown->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
        EXPECT_TRUE(e.shown->GetStyle() & WS_VISIBLE);
        EXPECT_EQ(e.hidden->GetDlgCtrlID(), 0);
        EXPECT_FALSE(e.hidden->GetStyle() & WS_VISIBLE);
        m_split.SwitchToView(1); // the second round switches to the one shown: nothing changes
    }
    // An unknown id changes nothing.
    m_split.SwitchToView(7);
    EXPECT_EQ(m_split.GetPane(0, 0), first);
    // The shown view takes the pane's place, its row as high as a new view is made (10).
    m_frame->RecalcLayout();
    EXPECT_EQ(RectInParent(first->GetSafeHwnd()), CRect(0, 0, 300, 10));
}

TEST_F(DynSplitter, AViewThatCannotBeMadeLeavesThePreviousOneShown) {
    ASSERT_TRUE(m_split.CreateStatic(m_frame, 1, 1));
    ASSERT_EQ(m_split.AddView(0, 0, RUNTIME_CLASS(CPaneView), nullptr), 1);
    EXPECT_EQ(m_split.AddView(0, 0, RUNTIME_CLASS(CFixedView), nullptr), -1);
    EXPECT_EQ(m_split.AddView(3, 0, RUNTIME_CLASS(CPaneView), nullptr), -1);
    EXPECT_EQ(m_split.GetPane(0, 0), m_split.GetView(1));
    EXPECT_EQ(m_split.GetView(1)->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(m_split.GetView(1)->GetStyle() & WS_VISIBLE);
    CFixedView fixed;
    EXPECT_TRUE(fixed.IsKindOf(RUNTIME_CLASS(CView)));
    // The failed one took no id.
    EXPECT_EQ(m_split.AddView(0, 0, RUNTIME_CLASS(CPaneView), nullptr), 2);
}

struct HideCase {
    int rows, cols, hidden;
};

class DynSplitterRows : public DynSplitter, public ::testing::WithParamInterface<HideCase> {};

TEST_P(DynSplitterRows, HiddenRowIsParkedAndTheRestMoveUpThenAllComeBack) {
    const HideCase hc = GetParam();
    MakeGrid(hc.rows, hc.cols);
    m_split.HideRow(hc.hidden);
    EXPECT_EQ(m_split.GetRowCount(), hc.rows - 1);
    for (int r = 0; r < hc.rows - 1; ++r)
        for (int c = 0; c < hc.cols; ++c)
            EXPECT_EQ(Pane(r, c), Made(r < hc.hidden ? r : r + 1, c)) << r << "," << c;
    for (int c = 0; c < hc.cols; ++c) {
        // Parked past the grid, each at its own id, hidden.
        const HWND parked = GetDlgItem(m_split.GetSafeHwnd(), AFX_IDW_PANE_FIRST + 16 * hc.rows + c);
        EXPECT_EQ(parked, Made(hc.hidden, c));
        EXPECT_FALSE(IsWindowVisible(parked));
    }
    // The rows left share the splitter.
    CRect client;
    m_split.GetClientRect(&client);
    EXPECT_EQ(RectInParent(Pane(hc.rows - 2, 0)).bottom, client.bottom);

    // A second row is not hidden while one is.
    m_split.HideRow(0);
    EXPECT_EQ(m_split.GetRowCount(), hc.rows - 1);
    EXPECT_EQ(m_split.GetHiddenRow(), hc.hidden);

    m_split.ShowRow();
    EXPECT_EQ(m_split.GetRowCount(), hc.rows);
    for (int r = 0; r < hc.rows; ++r)
        for (int c = 0; c < hc.cols; ++c) {
            EXPECT_EQ(Pane(r, c), Made(r, c)) << r << "," << c;
            EXPECT_TRUE(GetWindowLongA(Made(r, c), GWL_STYLE) & WS_VISIBLE);
        }
    // Showing when nothing is hidden does nothing.
    m_split.ShowRow();
    EXPECT_EQ(m_split.GetRowCount(), hc.rows);
}

INSTANTIATE_TEST_SUITE_P(Grids, DynSplitterRows,
                         ::testing::Values(HideCase{2, 1, 0}, HideCase{2, 3, 1}, HideCase{3, 2, 1}));

TEST_F(DynSplitter, HiddenColumnIsParkedAndComesBack) {
    MakeGrid(2, 3);
    m_split.HideColumn(1);
    EXPECT_EQ(m_split.GetColumnCount(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(Pane(r, 0), Made(r, 0));
        EXPECT_EQ(Pane(r, 1), Made(r, 2));
        EXPECT_EQ(GetDlgItem(m_split.GetSafeHwnd(), AFX_IDW_PANE_FIRST + 16 * r + 3), Made(r, 1));
    }
    m_split.HideColumn(0);
    EXPECT_EQ(m_split.GetColumnCount(), 2);
    m_split.ShowColumn();
    EXPECT_EQ(m_split.GetColumnCount(), 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Pane(r, c), Made(r, c));
    // A row and a column may be hidden at once.
    m_split.HideRow(0);
    m_split.HideColumn(2);
    EXPECT_EQ(Pane(0, 1), Made(1, 1));
    EXPECT_EQ(m_split.GetRowCount(), 1);
    EXPECT_EQ(m_split.GetColumnCount(), 2);
}

struct DragCase {
    BOOL live;
    int leftWhileDragging; // where the second pane starts before the release
    bool outline;
};

class DynSplitterDrag : public DynSplitter, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DynSplitterDrag, LiveResizeMovesPanesWhileOutlineWaitsForRelease) {
    const DragCase dc = GetParam();
    MakeGrid(1, 2); // column 0 is 60 wide, its bar from 60 to 67
    m_split.SetLiveResize(dc.live);
    m_frame->ShowWindow(SW_SHOW);
    PumpPending();
    const HWND split = m_split.GetSafeHwnd();
    uitest::MousePress(split, POINT{63, 50});
    PumpPending();
    uitest::MouseMove(split, POINT{103, 50}, MK_LBUTTON);
    PumpPending();
    EXPECT_EQ(RectInParent(Pane(0, 1)).left, dc.leftWhileDragging);
    const HWND tracker = GetDlgItem(split, AFX_IDW_PANE_SAVE);
    EXPECT_EQ(tracker != nullptr && IsWindowVisible(tracker), dc.outline);
    uitest::MouseRelease(split, POINT{103, 50});
    PumpPending();
    EXPECT_EQ(RectInParent(Pane(0, 0)), CRect(0, 0, 100, 200));
    EXPECT_EQ(RectInParent(Pane(0, 1)).left, 107);
    EXPECT_EQ(GetCapture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Modes, DynSplitterDrag,
                         ::testing::Values(DragCase{TRUE, 107, false}, DragCase{FALSE, 67, true}));

TEST_F(DynSplitter, RowAndColumnInfoHaveNoMinimum) {
    MakeGrid(2, 2);
    m_split.SetRowInfo(0, 30);
    m_split.SetColumnInfo(0, 200);
    m_split.RecalcLayout();
    int cur = 0, min = -1;
    m_split.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, 30);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(RectInParent(Pane(1, 1)), CRect(207, 37, 300, 200));
    m_frame->ShowWindow(SW_SHOW);
    const std::string png = uitest::GrabToPng(m_frameHwnd, "dyn_splitter_2x2");
    EXPECT_FALSE(png.empty());
    // Views white, the bars between them the button face.
    EXPECT_EQ(uitest::GrabPixel(m_frameHwnd, 250, 100), RGB(255, 255, 255));
    EXPECT_EQ(uitest::GrabPixel(m_frameHwnd, 203, 100), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(uitest::GrabPixel(m_frameHwnd, 100, 33), GetSysColor(COLOR_BTNFACE));
}

} // namespace
