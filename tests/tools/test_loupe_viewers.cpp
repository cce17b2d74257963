// The lens windows' view of the viewer table over real windows: which control is under a lens, and the
// rectangles magnified from it.
//
// The host window sits at screen (100, 100); control A is its child at (0, 0) and control B at (300, 0), both
// 300 x 300. A shows an image of 200 x 150 pixels at client (20, 30) with zoom 1.5, so its displayed image
// covers client (20, 30)-(320, 255); B shows 200 x 200 pixels at (0, 0) with zoom 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/tools/FakeViewer.h"
#include "tools/CLoupeViewers.h"

namespace {

constexpr const char* kClass = "LoupeTestWindow";

class LoupeViewersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }

    void SetUp() override {
        m_host = CreateWindowExA(0, kClass, "host", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        a = std::make_unique<FakeViewer>(Child(0), CRect(20, 30, 220, 180), 1.5f);
        b = std::make_unique<FakeViewer>(Child(300), CRect(0, 0, 200, 200), 1.0f);
        m_lens = CreateWindowExA(0, kClass, "lens", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                 nullptr, nullptr);
        m_viewers.SetLensWindow(m_lens);
        ASSERT_EQ(RegisterViewer(a.get()), 0);
        ASSERT_EQ(RegisterViewer(b.get()), 1);
        CRect r;
        GetWindowRect(a->m_hwnd, r);
        ASSERT_EQ(r, CRect(100, 100, 400, 400)) << "the window layout these tests are worked out for";
    }
    void TearDown() override {
        UnregisterViewer(a.get());
        UnregisterViewer(b.get());
        for (HWND hwnd : {m_lens, m_host})
            if (IsWindow(hwnd))
                DestroyWindow(hwnd);
    }

    HWND Child(int x) {
        return CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, x, 0, 300, 300, m_host, nullptr, nullptr,
                               nullptr);
    }
    // The lens window at a screen position.
    void LensAt(int x, int y, int size = 40) { MoveWindow(m_lens, x, y, size, size, FALSE); }

    CLoupeViewers m_viewers; // the process's first: it empties the table before the controls register
    HWND m_host = nullptr;
    HWND m_lens = nullptr;
    std::unique_ptr<FakeViewer> a, b;
};

// The lens centre against A's window (screen 100..400) grown by 2 pixels.
TEST_F(LoupeViewersTest, LensIsOverWithinTwoPixels) {
    struct Row {
        int centreX, centreY;
        BOOL overA;
    };
    const Row rows[] = {{250, 250, TRUE},  {98, 250, TRUE},  {97, 250, FALSE}, {250, 401, TRUE},
                        {250, 402, FALSE}, {401, 250, TRUE}, {402, 250, FALSE}};
    for (const Row& r : rows) {
        LensAt(r.centreX - 20, r.centreY - 20);
        EXPECT_EQ(m_viewers.IsLensOver(a.get()), r.overA) << r.centreX << "," << r.centreY;
    }
    EXPECT_FALSE(m_viewers.IsLensOver(nullptr));
}

TEST_F(LoupeViewersTest, FindViewerKeepsTheCurrentSlotWhileTheLensIsOverIt) {
    struct Row {
        int lensX;
        int slotBefore;
        BOOL found;
        int slotAfter;
    };
    const Row rows[] = {
        {380, 1, TRUE, 1},  // centre x 400: over both, the current one stays
        {380, -1, TRUE, 0}, // no current one: the lowest slot
        {380, 49, TRUE, 0}, // outside the table: no current one
        {500, 0, TRUE, 1},  // over B only
        {800, 0, FALSE, 0}, // over none
    };
    for (const Row& r : rows) {
        LensAt(r.lensX, 150);
        int slot = r.slotBefore;
        EXPECT_EQ(m_viewers.FindViewer(slot), r.found) << r.lensX << " from " << r.slotBefore;
        EXPECT_EQ(slot, r.slotAfter) << r.lensX << " from " << r.slotBefore;
    }
}

// Lens at screen (380, 150): its centre lies over both controls and both displayed images overlap it.
TEST_F(LoupeViewersTest, UnderTheLensTheCurrentSlotWinsWhileItsImageOverlaps) {
    const CRect imageA = a->m_image, imageB = b->m_image, away(100, 0, 150, 50);
    struct Row {
        const char* what;
        int slotBefore;
        CRect imageA, imageB;
        BOOL found;
        int slotAfter;
    };
    const Row rows[] = {
        {"current B overlaps", 1, imageA, imageB, TRUE, 1},
        {"no current one", -1, imageA, imageB, TRUE, 0},
        {"current B's image moved away", 1, imageA, away, TRUE, 0},
        {"current A's image moved away", 0, away, imageB, TRUE, 1},
        {"both moved away", 0, away, away, FALSE, 1},
    };
    LensAt(380, 150);
    for (const Row& r : rows) {
        a->m_image = r.imageA;
        b->m_image = r.imageB;
        int slot = r.slotBefore;
        CRect image, lens;
        float zoom = 0;
        EXPECT_EQ(m_viewers.FindViewerUnderLens(slot, image, lens, zoom), r.found) << r.what;
        EXPECT_EQ(slot, r.slotAfter) << r.what;
    }
    // The outputs for A: the widened lens (378..422, 150..190 on screen) in A's client coordinates.
    a->m_image = imageA;
    int slot = 0;
    CRect image, lens;
    float zoom = 0;
    ASSERT_TRUE(m_viewers.FindViewerUnderLens(slot, image, lens, zoom));
    EXPECT_EQ(lens, CRect(278, 50, 322, 90));
    EXPECT_EQ(image, a->m_image);
    EXPECT_FLOAT_EQ(zoom, 1.5f);
}

TEST_F(LoupeViewersTest, ALensOverAControlButNotItsImageFindsNothing) {
    LensAt(350, 360); // centre (370, 380) over A; A's image ends at client y 255, screen 355
    int slot = 0;
    CRect image, lens, destination, source;
    float zoom = 0;
    EXPECT_FALSE(m_viewers.FindViewerUnderLens(slot, image, lens, zoom));
    EXPECT_FALSE(m_viewers.GetLensSourceRect(destination, source, 1.0f, 3.0f, slot));
}

// Lens at screen (110, 150), 40 x 40, over A's left image edge (client x 20, screen 120). The widened lens
// in A's client coordinates is (8, 50)-(52, 90); relative to the image (-12, 20)-(32, 60); divided by 1.5:
// (-8, 13)-(21, 40), clamped to (0, 13)-(21, 40). At total zoom 3 the destination (0, 0)-(63, 81) is
// centred on the footprint (0, 0)-(31, 40) and moved right by the 12 pixels from the widened lens's left
// edge (-2) to the image origin (lens client x 10).
TEST_F(LoupeViewersTest, LensOverTheImagesLeftEdgeStartsAtColumnZero) {
    LensAt(110, 150);
    int slot = -1;
    CRect destination, source;
    ASSERT_TRUE(m_viewers.GetLensSourceRect(destination, source, 99.0f, 3.0f, slot));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(source, CRect(0, 13, 21, 40));
    EXPECT_EQ(destination, CRect(-16 + 12, -20, 47 + 12, 61));
}

TEST_F(LoupeViewersTest, LensOverTheImagesTopEdgeMovesTheDestinationDown) {
    LensAt(200, 110); // image top at screen 130: lens client y 20
    int slot = 0;
    CRect destination, source;
    ASSERT_TRUE(m_viewers.GetLensSourceRect(destination, source, 1.0f, 1.5f, slot));
    // Widened lens in A's client (98, 10)-(142, 50), relative (78, -20)-(122, 20), / 1.5: (52, -13)-(81, 13).
    EXPECT_EQ(source, CRect(52, 0, 81, 13));
    // W 29, H 13: footprint and destination (0, 0)-(43, 19) coincide; then 20 pixels down.
    EXPECT_EQ(destination, CRect(0, 20, 43, 39));
}

TEST_F(LoupeViewersTest, RectangleGeometryNeitherCentresNorClampsLeftAndTop) {
    int slot = 0;
    CRect destination, source;
    // In A's client: relative to the image (-10, 10)-(30, 70), / 1.5: (-6, 6)-(20, 46).
    ASSERT_TRUE(m_viewers.GetRectSourceRect(destination, source, 1.0f, 2.0f, slot, 10, 40, 50, 100));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(source, CRect(-6, 6, 20, 46));
    EXPECT_EQ(destination, CRect(0, 0, 52, 80));
    // Right and bottom are held at the image's size.
    ASSERT_TRUE(m_viewers.GetRectSourceRect(destination, source, 1.0f, 1.0f, slot, 200, 200, 400, 400));
    EXPECT_EQ(source, CRect(120, 113, 200, 150));
}

// A rectangle is first taken as it is in the current control's client coordinates, whether or not the lens
// is over that control; when it misses that image, it is taken in the lens's client coordinates.
TEST_F(LoupeViewersTest, ARectangleOffTheCurrentImageIsLookedForUnderTheLens) {
    LensAt(500, 150); // over B only
    int slot = 0;
    CRect image, rect;
    float zoom = 0;
    ASSERT_TRUE(m_viewers.FindViewerUnderRect(slot, image, rect, zoom, 100, 100, 120, 120));
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(rect, CRect(100, 100, 120, 120));

    // (10, 10)-(30, 30) misses A's image, which starts at client y 30. In the lens's client coordinates it
    // is screen (510, 160)-(530, 180), B's client (110, 60)-(130, 80).
    ASSERT_TRUE(m_viewers.FindViewerUnderRect(slot, image, rect, zoom, 10, 10, 30, 30));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(rect, CRect(110, 60, 130, 80));
    EXPECT_EQ(image, b->m_image);
    EXPECT_FLOAT_EQ(zoom, 1.0f);
}

TEST_F(LoupeViewersTest, LookUpsFailWithoutLensImageOrControl) {
    LensAt(110, 150);
    int slot = 0;
    CRect destination, source;
    a->m_loaded = FALSE;
    EXPECT_FALSE(m_viewers.GetLensSourceRect(destination, source, 1.0f, 2.0f, slot));
    EXPECT_FALSE(m_viewers.GetRectSourceRect(destination, source, 1.0f, 2.0f, slot, 10, 40, 50, 100));
    a->m_loaded = TRUE;
    CLoupeViewers unset;
    EXPECT_FALSE(unset.GetLensSourceRect(destination, source, 1.0f, 2.0f, slot));
    EXPECT_FALSE(unset.FindViewer(slot));
    EXPECT_EQ(m_viewers.GetViewer(2), nullptr);
    EXPECT_FLOAT_EQ(m_viewers.GetViewerZoom(2), 0.0f);
    EXPECT_FLOAT_EQ(m_viewers.GetViewerZoom(0), 1.5f);
}

TEST_F(LoupeViewersTest, PaintModesFollowTheLens) {
    LensAt(200, 150); // overlaps A's window only
    m_viewers.SetDirectPaintUnderLens();
    EXPECT_EQ(a->m_mode, ViewerWindow::kPaintDirect);
    EXPECT_EQ(b->m_mode, ViewerWindow::kPaintBuffered);
    m_viewers.SetDirectPaintUnderLens(); // already direct: no second refresh
    EXPECT_EQ(a->m_refreshes, 1);
    EXPECT_EQ(b->m_refreshes, 0);
    m_viewers.SetBufferedPaintAll();
    EXPECT_EQ(a->m_mode, ViewerWindow::kPaintBuffered);
    EXPECT_EQ(a->m_refreshes, 2);
    EXPECT_EQ(b->m_refreshes, 0);
}

TEST_F(LoupeViewersTest, LoupeClosedGoesToSlotZerosLiveControlOnly) {
    m_viewers.NotifyLoupeClosed();
    EXPECT_EQ(a->m_closedNotices, 1);
    EXPECT_EQ(b->m_closedNotices, 0);
    DestroyWindow(a->m_hwnd);
    m_viewers.NotifyLoupeClosed();
    EXPECT_EQ(a->m_closedNotices, 1);
}

} // namespace
