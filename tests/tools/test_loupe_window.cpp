// The loupe window over controls that fill what it magnifies with their own colour: opening, the slider,
// settings kept per modality, what it paints from which control, and dragging it by its client area.
//
// The host window sits at screen (100, 100); control A (red, CT) is its child at (0, 0) and control B (blue,
// MR) at (300, 0), both 300 x 300, each showing a 300 x 300 image at (0, 0) with zoom 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dicomlib/CMyRegKey.h"
#include "platform/ui/controls.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "tests/tools/FakeViewer.h"
#include "tools/CLoupDlg.h"

namespace {

constexpr const char* kWindowClass = "LoupeWindowTestWindow";
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class LoupeWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);
    }

    void SetUp() override {
        m_temp.RelocatePlatformFolders();
        CLoupDlg::s_rangeMin = CLoupDlg::kRangeMin;
        CLoupDlg::s_rangeMax = CLoupDlg::kRangeMax;
        m_host = CreateWindowExA(0, kWindowClass, "host", WS_POPUP | WS_VISIBLE, 100, 100, 600, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        a = std::make_unique<FakeViewer>(Child(0), CRect(0, 0, 300, 300), 1.0f);
        b = std::make_unique<FakeViewer>(Child(300), CRect(0, 0, 300, 300), 1.0f);
        a->m_modality = "CT";
        b->m_modality = "MR";
        b->m_colour = kBlue;
        ASSERT_EQ(RegisterViewer(a.get()), 0);
        ASSERT_EQ(RegisterViewer(b.get()), 1);
    }
    void TearDown() override {
        m_loupe.reset();
        UnregisterViewer(a.get());
        UnregisterViewer(b.get());
        if (IsWindow(m_host))
            DestroyWindow(m_host);
    }

    HWND Child(int x) {
        return CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE, x, 0, 300, 300, m_host, nullptr,
                               nullptr, nullptr);
    }
    CLoupDlg& Loupe() { return *m_loupe; }
    HWND Lens() const { return m_loupe->m_hWnd; }
    void Open(FakeViewer& viewer) {
        ASSERT_TRUE(Loupe().Open(&viewer, nullptr));
        uitest::PumpPending();
    }
    // The loupe's window with its client area of the size given, its centre at a screen point.
    void PlaceClient(int centreX, int centreY, int width = 100, int height = 100) {
        uitest::PlaceClientArea(Lens(), POINT{centreX, centreY}, SIZE{width, height});
    }
    // A pixel of the loupe's client area, as painted.
    COLORREF ClientPixel(int x, int y) { return uitest::GrabClientPixel(Lens(), x, y); }
    std::string Caption() {
        char text[64] = {};
        GetWindowTextA(Lens(), text, sizeof text);
        return text;
    }
    // The one modality of the stored list, with its placement and zoom.
    static void StoreSettings(const char* modality, const char* placement, const char* zoom) {
        CMyRegKey reg;
        reg.SetStringValue(HKEY_LOCAL_MACHINE, CLoupeSettings::BaseKeyPath().c_str(), "loup Modalities",
                           modality);
        const std::string key = CLoupeSettings::ModalityKeyPath(modality);
        reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), "loup dimension", placement);
        reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), "loup Zoom", zoom);
        reg.SetStringValue(HKEY_LOCAL_MACHINE, key.c_str(), "loup Modality", modality);
    }
    static std::string Stored(const char* modality, const char* value) {
        CMyRegKey reg;
        const auto text =
            reg.ReadValue(HKEY_LOCAL_MACHINE, CLoupeSettings::ModalityKeyPath(modality).c_str(), value);
        return text ? text.get() : "(none)";
    }

    TempDir m_temp;
    std::unique_ptr<CLoupDlg> m_loupe = std::make_unique<CLoupDlg>();
    HWND m_host = nullptr;
    std::unique_ptr<FakeViewer> a, b;
};

TEST_F(LoupeWindowTest, OpeningWithoutSettingsFollowsTheControlsZoom) {
    a->m_zoom = 2.0f;
    a->m_modality = "";
    Open(*a);
    ASSERT_NE(Lens(), nullptr);
    EXPECT_TRUE(Loupe().m_shown);
    EXPECT_TRUE(IsWindowVisible(Lens()));
    EXPECT_FLOAT_EQ(Loupe().GetZoom(), 0.5f);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.0f);
    EXPECT_EQ(Loupe().GetSliderPos(), 50);
    EXPECT_EQ(CLoupDlg::s_rangeMin, 50) << "the range widened to the position";
    EXPECT_EQ(Caption(), "Zoom  1.00");
    EXPECT_FALSE(Loupe().Open(a.get(), nullptr)) << "a shown loupe is not opened again";
}

// The slider range fitted to a stored zoom: [min(100 / z, p), max(300 / z, p)], never narrowed.
TEST_F(LoupeWindowTest, StoredZoomFitsTheSliderRange) {
    struct Row {
        float viewerZoom;
        const char* stored;
        float total;
        int position;
        int low, high;
    };
    const Row rows[] = {
        {1.0f, "1.500000", 1.5f, 150, 100, 300}, {0.5f, "1.000000", 1.0f, 200, 100, 600},
        {2.0f, "3.000000", 3.0f, 150, 50, 300},  {1.0f, "4.000000", 3.0f, 300, 100, 300},
        {4.0f, "0.200000", 0.2f, 5, 5, 300},
    };
    for (const Row& r : rows) {
        CLoupDlg::s_rangeMin = CLoupDlg::kRangeMin;
        CLoupDlg::s_rangeMax = CLoupDlg::kRangeMax;
        StoreSettings("CT", "44|0|1|-1|-1|-1|-1|150|150|280|280", r.stored);
        a->m_zoom = r.viewerZoom;
        m_loupe = std::make_unique<CLoupDlg>();
        Open(*a);
        EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), r.total) << r.stored;
        EXPECT_EQ(Loupe().GetSliderPos(), r.position) << r.stored;
        EXPECT_EQ(CLoupDlg::s_rangeMin, r.low) << r.stored;
        EXPECT_EQ(CLoupDlg::s_rangeMax, r.high) << r.stored;
        CRect window;
        GetWindowRect(Lens(), window);
        EXPECT_EQ(window, CRect(150, 150, 280, 280)) << "the stored placement";
    }
}

// A stored place no display can show opens the loupe at its default place, and closing stores that place
// over the bad one, so the next loupe on that modality is mended too.
TEST_F(LoupeWindowTest, AStoredPlaceNoDisplayCanShowGivesTheDefaultPlace) {
    a->m_modality = "";
    Open(*a);
    CRect defaultPlace;
    GetWindowRect(Lens(), defaultPlace);
    Loupe().Close(a.get());
    a->m_modality = "CT";
    for (const char* stored :
         {"44|0|1|-1|-1|-1|-1|0|0|100000|100000", "44|0|1|-1|-1|-1|-1|300|100|100|200",
          "44|0|1|-1|-1|-1|-1|-2147483648|0|2147483647|10", "44|0|1|-1|-1|-1|-1|-5000|-5000|-4900|-4900",
          "44|0|1|-1|-1|-1|-1|100|100|101|101", "44|0|1|-1|-1|-1|-1|100|100|102|102"}) {
        StoreSettings("CT", stored, "1.500000");
        m_loupe = std::make_unique<CLoupDlg>();
        Open(*a);
        CRect window;
        GetWindowRect(Lens(), window);
        EXPECT_EQ(window, defaultPlace) << stored;
        EXPECT_TRUE(IsWindowVisible(Lens())) << stored;
        EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.5f) << stored << ": the rest of the entry is kept";
        Loupe().Close(a.get());
        const std::string expected = "44|0|1|-1|-1|-1|-1|" + std::to_string(defaultPlace.left) + "|" +
                                     std::to_string(defaultPlace.top) + "|" +
                                     std::to_string(defaultPlace.right) + "|" +
                                     std::to_string(defaultPlace.bottom);
        EXPECT_EQ(Stored("CT", "loup dimension"), expected) << stored;
    }
}

TEST_F(LoupeWindowTest, SettingsOfAModalityOutliveClosing) {
    Open(*a);
    PlaceClient(250, 250);
    CRect placed;
    GetWindowRect(Lens(), placed);
    // The person moves the slider two steps to the right: 1.00 -> 1.02.
    HWND slider = GetDlgItem(Lens(), CLoupDlg::IDC_ZOOM);
    uitest::KeyClick(slider, VK_RIGHT);
    uitest::KeyClick(slider, VK_RIGHT);
    uitest::PumpPending();
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.02f);
    EXPECT_EQ(Caption(), "Zoom  1.02");
    Loupe().Close(a.get());
    EXPECT_EQ(Lens(), nullptr);
    EXPECT_EQ(a->m_closedNotices, 2) << "the closing control, then slot 0 at the window's end";
    EXPECT_EQ(Stored("CT", "loup Zoom"), "1.020000");

    m_loupe = std::make_unique<CLoupDlg>();
    Open(*a);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.02f);
    CRect reopened;
    GetWindowRect(Lens(), reopened);
    EXPECT_EQ(reopened, placed);
}

// The lens over A: the part of the image under it, drawn at the total zoom and centred on where it lies: at 1
// it fills the client area, at 0.5 it sits in the middle with black around it, at 2 it overflows.
TEST_F(LoupeWindowTest, PaintsTheControlUnderTheLensAtEachMagnification) {
    Open(*a);
    PlaceClient(250, 250);
    struct Row {
        float total;
        CRect source;
        COLORREF corner;
    };
    // The lens client (100 x 100) widened by 2 on both sides lies over A's client (98..202, 100..200).
    const Row rows[] = {{1.0f, CRect(98, 100, 202, 200), kRed},
                        {0.5f, CRect(98, 100, 202, 200), kBlack},
                        {2.0f, CRect(98, 100, 202, 200), kRed}};
    for (const Row& r : rows) {
        ASSERT_TRUE(Loupe().SetTotalZoom(r.total));
        a->m_draws.clear();
        Loupe().Refresh();
        EXPECT_EQ(ClientPixel(50, 50), kRed) << r.total;
        EXPECT_EQ(ClientPixel(1, 1), r.corner) << r.total;
        ASSERT_FALSE(a->m_draws.empty());
        const CRect& s = a->m_draws.back().source;
        EXPECT_EQ(s, r.source) << r.total << ": " << s.left << "," << s.top << "," << s.right << ","
                               << s.bottom;
        EXPECT_EQ(a->m_draws.back().destination.Width(), static_cast<int>(104 * r.total)) << r.total;
        EXPECT_TRUE(b->m_draws.empty());
    }
    uitest::GrabToPng(Lens(), "loupe_over_red_control");
}

TEST_F(LoupeWindowTest, OverTheBorderTheControlUnderTheCentreIsDrawn) {
    Open(*a);
    // Screen x 400 is the border; the lens spans both controls.
    PlaceClient(420, 200);
    EXPECT_EQ(ClientPixel(50, 50), kBlue);
    EXPECT_EQ(Loupe().GetViewerIndex(), 1);
    PlaceClient(380, 200);
    EXPECT_EQ(ClientPixel(50, 50), kRed);
    EXPECT_EQ(Loupe().GetViewerIndex(), 0);
}

TEST_F(LoupeWindowTest, BesideTheImagesLeftEdgeTheUncoveredPartIsBlack) {
    a->m_image = CRect(100, 0, 300, 300); // A's image starts 100 pixels into its window
    Open(*a);
    PlaceClient(200, 250); // lens client over A's client x 50..150
    EXPECT_EQ(ClientPixel(10, 50), kBlack);
    EXPECT_EQ(ClientPixel(80, 50), kRed);
}

TEST_F(LoupeWindowTest, AControlWithoutPictureGivesTheBackground) {
    Open(*a);
    PlaceClient(250, 250);
    EXPECT_EQ(ClientPixel(50, 50), kRed);
    a->m_drawable = FALSE; // being emptied: its picture is gone
    Loupe().Refresh();
    EXPECT_EQ(ClientPixel(50, 50), kBlack);
    a->m_drawable = TRUE;
    a->m_loaded = FALSE;
    Loupe().Refresh();
    EXPECT_EQ(ClientPixel(50, 50), kBlack);
}

TEST_F(LoupeWindowTest, LargeImagesAlwaysTakeTheFastPath) {
    Open(*a);
    PlaceClient(250, 250);
    struct Row {
        CRect image;
        int quality;
    };
    const Row rows[] = {
        {CRect(0, 0, 3000, 2000), 0}, {CRect(0, 0, 2000, 2401), 0}, {CRect(0, 0, 2400, 2400), 1}};
    for (const Row& r : rows) {
        a->m_image = r.image;
        Loupe().SetQuality(1);
        a->m_draws.clear();
        Loupe().Refresh();
        uitest::PumpPending();
        uitest::GrabPixel(Lens(), 0, 0);
        ASSERT_FALSE(a->m_draws.empty());
        EXPECT_EQ(a->m_draws.back().quality, r.quality) << r.image.Width() << " x " << r.image.Height();
    }
}

TEST_F(LoupeWindowTest, MovingToAnotherModalitySwapsSettingsWithoutMovingTheWindow) {
    StoreSettings("MR", "44|0|1|-1|-1|-1|-1|0|0|50|50", "2.500000");
    Open(*a);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.0f) << "CT has no settings";
    PlaceClient(450, 200);
    CRect before;
    GetWindowRect(Lens(), before);
    EXPECT_EQ(ClientPixel(50, 50), kBlue);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 2.5f);
    CRect after;
    GetWindowRect(Lens(), after);
    EXPECT_EQ(after, before);
    // Back over the CT: the CT values were kept in the list.
    PlaceClient(250, 200);
    EXPECT_EQ(ClientPixel(50, 50), kRed);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.0f);
}

TEST_F(LoupeWindowTest, DragsByItsClientArea) {
    Open(*a);
    PlaceClient(250, 250);
    CRect before;
    GetWindowRect(Lens(), before);
    uitest::MousePress(Lens(), {50, 50});
    uitest::MouseMove(Lens(), {80, 40}, MK_LBUTTON);
    uitest::MouseRelease(Lens(), {80, 40});
    uitest::PumpPending();
    CRect after;
    GetWindowRect(Lens(), after);
    EXPECT_EQ(after, CRect(before.left + 30, before.top - 10, before.right + 30, before.bottom - 10));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(LoupeWindowTest, ZoomsNotAboveZeroAreRefused) {
    Open(*a);
    for (float zoom : {0.0f, -1.0f}) {
        Loupe().SetZoom(zoom, TRUE);
        EXPECT_FALSE(Loupe().SetTotalZoom(zoom));
    }
    EXPECT_FLOAT_EQ(Loupe().GetZoom(), 1.0f);
    EXPECT_FLOAT_EQ(Loupe().GetTotalZoom(), 1.0f);
}

TEST_F(LoupeWindowTest, TheCloseBoxSavesAndTellsTheFirstControl) {
    Open(*a);
    uitest::PressCloseBox(Lens());
    uitest::PumpPending();
    EXPECT_EQ(Lens(), nullptr);
    EXPECT_FALSE(Loupe().m_shown);
    EXPECT_EQ(a->m_closedNotices, 1);
    EXPECT_EQ(Stored("CT", "loup Zoom"), "1.000000");
}

} // namespace
