// The local zoom window of a control showing a 64 x 64 checkerboard of 8-pixel blocks fitted into its 256 x
// 256 client area (zoom 4): made by the local zoom tool of the menu, then dragged, sized and re-zoomed by a
// person, closed; every step checked by what the window shows against what the control shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "measure/CDrawManager.h"
#include "measure/MouseToolState.h"
#include "platform/ui/controls.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/threads.h"
#include "tests/control/CommandFixture.h"
#include "tests/support/ui_test_support.h"
#include "tools/PartZoomDlg.h"
#include "tools/ToolsResources.h"

namespace commandtest {
namespace {

constexpr int kBlock = 8;
constexpr float kControlZoom = 4.0f;
constexpr UINT kLocalZoomCommand = 32836;

class MorvaneLocalZoom : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        if (HasFatalFailure())
            return;
        Show(PutChecker("checker.dcm"));
        ASSERT_FLOAT_EQ(Engine().GetZoom(), kControlZoom);
        // The colour of each block kind, read from the control before any window covers it.
        for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx)
                m_colours[by][bx] = uitest::GrabPixel(Hwnd(), int((bx * kBlock + 4) * kControlZoom),
                                                      int((by * kBlock + 4) * kControlZoom));
        ASSERT_NE(m_colours[0][0], m_colours[0][1]);
        ASSERT_NE(m_colours[0][0], m_colours[1][0]);
        m_ctrl->SetBaseAnnotKey(CMorvaneCtrl::kDiscViewerKey);
    }
    void TearDown() override {
        SetToolState(ToolState::Select);
        CommandFixture::TearDown();
    }

    // The local zoom tool chosen from the menu, then the rectangle marked as a person marks it: a press,
    // a drag, and the click that ends it.
    void MarkLocalZoom(POINT from, POINT to) {
        Command(kLocalZoomCommand);
        // A press dragged to the far corner and released there marks it whole.
        uitest::MousePress(Hwnd(), from);
        uitest::MouseMove(Hwnd(), to, MK_LBUTTON);
        uitest::MouseRelease(Hwnd(), to);
        PumpPending();
    }
    CDrawObj* LocalZoom() {
        CDrawManager* layer = Engine().GetLayer();
        if (!layer)
            return nullptr;
        for (CDrawObj* o : layer->GetObjects())
            if (o->m_nKind == KindLocalZoom)
                return o;
        return nullptr;
    }
    PartZoomDlg* Window() { return m_ctrl->LocalZoomWindowOf(LocalZoom()); }
    HWND WindowHwnd() {
        PartZoomDlg* w = Window();
        return w ? w->m_hWnd : nullptr;
    }
    CRect MarkedRect() {
        CRect r(0, 0, 0, 0);
        if (CDrawObj* o = LocalZoom())
            o->GetLocalZoomRect(r);
        return r;
    }
    // The pointer, holding the left button, to a point of the screen (the window moves under it).
    void DragTo(HWND hwnd, POINT screen) {
        POINT client = screen;
        ScreenToClient(hwnd, &client);
        uitest::MouseMove(hwnd, client, MK_LBUTTON);
    }
    void ReleaseAt(HWND hwnd, POINT screen) {
        POINT client = screen;
        ScreenToClient(hwnd, &client);
        uitest::MouseRelease(hwnd, client);
        PumpPending();
    }
    // Every probe of the window's client area (away from the block edges) shows the colour of the image
    // block it magnifies: image point = marked rectangle's corner + window point / total zoom.
    void ExpectInsetShows(const char* step) {
        SCOPED_TRACE(step);
        PartZoomDlg* w = Window();
        ASSERT_NE(w, nullptr);
        const CRect r = MarkedRect();
        CRect client;
        GetClientRect(w->m_hWnd, client);
        const double total = w->m_totalZoom;
        int probes = 0;
        for (int y = 2; y < client.bottom; y += 5)
            for (int x = 2; x < client.right; x += 5) {
                const double ix = r.left + x / total, iy = r.top + y / total;
                const double fx = std::fmod(ix, kBlock), fy = std::fmod(iy, kBlock);
                if (fx < 0.6 || fx > kBlock - 0.6 || fy < 0.6 || fy > kBlock - 0.6 || ix >= r.right ||
                    iy >= r.bottom)
                    continue;
                const int bx = int(ix / kBlock) % 2, by = int(iy / kBlock) % 2;
                ASSERT_EQ(uitest::GrabClientPixel(w->m_hWnd, x, y), m_colours[by][bx]) << x << "," << y;
                ++probes;
            }
        EXPECT_GT(probes, 20);
    }

    DWORD m_colours[2][2] = {};
};

// The menu's tool marks the rectangle (10, 10)-(26, 18) of the image: a window shows it at twice the
// control's zoom, at the control's top-left corner.
TEST_F(MorvaneLocalZoom, TheMenusToolMakesAWindowShowingTheMarkedRectangle) {
    MarkLocalZoom({40, 40}, {104, 72});
    ASSERT_NE(LocalZoom(), nullptr);
    EXPECT_EQ(MarkedRect(), CRect(10, 10, 26, 18));
    ASSERT_NE(WindowHwnd(), nullptr);
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 1u);
    EXPECT_EQ(GetParent(WindowHwnd()), Hwnd());
    EXPECT_FLOAT_EQ(Window()->m_totalZoom, 2.0f * kControlZoom);
    EXPECT_EQ(Window()->GetRectInControl(), CRect(0, 0, 128, 64));
    ExpectInsetShows("made");
    uitest::GrabToPng(Hwnd(), "local_zoom_over_control");
    // A click on the object with the tool armed again re-binds its window, never makes a second one.
    Command(kLocalZoomCommand);
    uitest::MouseClick(Hwnd(), {104, 72});
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 1u);
}

// Dragged by its inside, the window moves with the pointer and shows the same part of the image; the place
// is recorded in the object; dragged almost out of the viewport to the left, 40 pixels of it stay inside.
TEST_F(MorvaneLocalZoom, DraggingMovesTheWindowAndKeepsWhatItShows) {
    MarkLocalZoom({40, 40}, {104, 72});
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    POINT press{30, 30};
    uitest::MousePress(w, press);
    ClientToScreen(w, &press);
    DragTo(w, {press.x + 60, press.y + 100});
    ReleaseAt(w, {press.x + 60, press.y + 100});
    EXPECT_EQ(Window()->GetRectInControl(), CRect(60, 100, 188, 164));
    ExpectInsetShows("dragged");
    EXPECT_FLOAT_EQ(LocalZoom()->m_fZoomFactor1, 256.0f / 60);
    EXPECT_FLOAT_EQ(LocalZoom()->m_fZoomFactor2, 256.0f / 100);

    POINT again{30, 30};
    uitest::MousePress(w, again);
    ClientToScreen(w, &again);
    DragTo(w, {again.x - 400, again.y});
    ReleaseAt(w, {again.x - 400, again.y});
    EXPECT_EQ(Window()->GetRectInControl().right, PartZoomDlg::kKeptVisible);
    // The place recorded is where the person left it; the control's refresh puts the window there and keeps
    // it inside again.
    EXPECT_FLOAT_EQ(LocalZoom()->m_fZoomFactor1, 256.0f / (60 - 400));
    const CRect kept = Window()->GetRectInControl();
    m_ctrl->Refresh();
    EXPECT_EQ(Window()->GetRectInControl().right, PartZoomDlg::kKeptVisible);
    EXPECT_EQ(Window()->GetRectInControl().top, kept.top);
    ExpectInsetShows("kept inside");
}

// Sized by its bottom-right edge, the window keeps the magnification: the marked rectangle grows with it, so
// the window's client area still shows rectangle x total zoom (within one image pixel).
TEST_F(MorvaneLocalZoom, SizingByTheEdgeGrowsTheMarkedRectangle) {
    MarkLocalZoom({40, 40}, {104, 72});
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    CRect client;
    GetClientRect(w, client);
    POINT grip{client.right - 2, client.bottom - 2};
    uitest::MousePress(w, grip);
    ClientToScreen(w, &grip);
    for (int step = 1; step <= 8; ++step)
        DragTo(w, {grip.x + 6 * step, grip.y + 3 * step});
    ReleaseAt(w, {grip.x + 48, grip.y + 24});
    GetClientRect(w, client);
    const CRect r = MarkedRect();
    const float total = Window()->m_totalZoom;
    EXPECT_FLOAT_EQ(total, 2.0f * kControlZoom) << "the magnification stays";
    EXPECT_NEAR(r.Width(), client.Width() / total, 1.0);
    EXPECT_NEAR(r.Height(), client.Height() / total, 1.0);
    EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
    ExpectInsetShows("sized");
}

// The slider, shown when the pointer reaches the bottom band, from 200 to 400 by a click on its thumb and the
// right arrow key: the total zoom doubles, the window keeps its size, the marked rectangle halves.
TEST_F(MorvaneLocalZoom, TheSliderDoublesTheZoomAndHalvesTheRectangle) {
    MarkLocalZoom({40, 40}, {104, 72});
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    const CRect before = Window()->GetRectInControl();
    CRect client;
    GetClientRect(w, client);
    uitest::MouseMove(w, {10, client.bottom - 10});
    PumpPending();
    HWND slider = GetDlgItem(w, PartZoomDlg::IDC_SLIDER);
    ASSERT_TRUE(IsWindowVisible(slider));
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 200);
    CRect thumb;
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&thumb)));
    uitest::MouseClick(slider, thumb.CenterPoint());
    PumpPending();
    for (int key = 0; key < 400 && SendMessageA(slider, TBM_GETPOS, 0, 0) < 400; ++key) {
        uitest::KeyClick(slider, VK_RIGHT);
        PumpPending();
    }
    EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 400);
    EXPECT_FLOAT_EQ(Window()->m_totalZoom, 4.0f * kControlZoom);
    EXPECT_FLOAT_EQ(LocalZoom()->m_fZoomFactor3, 4.0f);
    EXPECT_EQ(Window()->GetRectInControl(), before);
    const CRect r = MarkedRect();
    EXPECT_NEAR(r.Width(), 8, 1);
    EXPECT_NEAR(r.Height(), 4, 1);
    EXPECT_EQ(r.TopLeft(), CPoint(10, 10));
    // The slider hides again over the rest of the window once its delay ran out.
    uitest::MouseMove(w, {10, 10});
    uitest::PumpUntil([&] { return !IsWindowVisible(slider); }, 3000);
    EXPECT_FALSE(IsWindowVisible(slider));
    ExpectInsetShows("re-zoomed");
}

// A rectangle reaching left of and above the image shows black where there is no image.
TEST_F(MorvaneLocalZoom, AMarkedRectangleOutsideTheImageShowsBlack) {
    CDrawManager* layer = Engine().GetLayer();
    ASSERT_NE(layer, nullptr);
    CDrawObj* o = layer->AddLocalZoom(CRect(-4, -4, 12, 12), TRUE);
    ASSERT_NE(o, nullptr);
    m_ctrl->Refresh();
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    // 4 image pixels outside: 32 window pixels black on the left and at the top.
    EXPECT_EQ(uitest::GrabClientPixel(w, 10, 60), RGB(0, 0, 0));
    EXPECT_EQ(uitest::GrabClientPixel(w, 60, 10), RGB(0, 0, 0));
    EXPECT_EQ(uitest::GrabClientPixel(w, 40, 40), m_colours[0][0]);
    EXPECT_EQ(uitest::GrabClientPixel(w, 100, 100), m_colours[1][1]);
}

// A marked rectangle whose edges lie anywhere in int is placed without overflow (as the sanitizer build
// checks): one larger than the 64 x 64 image marks no part of it and gets no window, and a window never
// outgrows the viewport it sits over.
TEST_F(MorvaneLocalZoom, AnyMarkedRectangleGivesAWindowWithinTheViewport) {
    CRect viewport;
    GetClientRect(Hwnd(), viewport);
    for (const CRect& marked : {CRect(INT32_MIN, 0, 40, 40), CRect(0, 0, 2000000000, 2000000000),
                                CRect(0, 0, 65536, 100), CRect(-10, -10, 54, 54), CRect(10, 10, 26, 18)}) {
        SCOPED_TRACE(testing::Message()
                     << marked.left << "," << marked.top << "," << marked.right << "," << marked.bottom);
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        layer->RemoveAll();
        ASSERT_NE(layer->AddLocalZoom(marked, FALSE), nullptr);
        m_ctrl->Refresh();
        const bool withinImage =
            double(marked.right) - marked.left <= 64 && double(marked.bottom) - marked.top <= 64;
        ASSERT_EQ(Window() != nullptr, withinImage);
        if (!withinImage)
            continue;
        const CSize size = Window()->GetRectInControl().Size();
        EXPECT_GE(size.cx, 0);
        EXPECT_GE(size.cy, 0);
        EXPECT_LE(size.cx, viewport.Width());
        EXPECT_LE(size.cy, viewport.Height());
        m_ctrl->Refresh4LocalZoom(TRUE);
    }
}

// A stored record may mark any rectangle: one off the image or larger than it gets no window, and any other a
// window of at most half the viewport each way. The record carries no place: the window goes where it hides
// none of the overlay texts.
TEST_F(MorvaneLocalZoom, AStoredRecordNeverHidesTheImageOrItsTexts) {
    CRect viewport;
    GetClientRect(Hwnd(), viewport);
    const auto whole = [&] { return uitest::GrabPixels(Hwnd(), {0, 0, viewport.right, viewport.bottom}); };
    const std::vector<DWORD> before = whole();
    uitest::GrabToPng(Hwnd(), "local_zoom_record_before");
    const auto isImage = [&](DWORD c) {
        return c == m_colours[0][0] || c == m_colours[0][1] || c == m_colours[1][0] || c == m_colours[1][1];
    };
    // The overlay's text pixels: its orange and their black shadows, none of the image's greys.
    const auto isText = [](DWORD c) { return GetRValue(c) > 200 && GetBValue(c) < 60; };
    ASSERT_GT(std::count_if(before.begin(), before.end(), isText), 50) << "overlay texts drawn";
    ASSERT_GT(std::count_if(before.begin(), before.end(), isImage), 20000);
    struct Case {
        const char* points;
        bool window;
    };
    for (const Case& c :
         {Case{"-65535|-65535|65535|65535", false}, Case{"-65535|-65535|20|20", false},
          Case{"2|2|30|30", true}, Case{"100|100|200|200", false}, Case{"-300|10|-1|40", false}}) {
        SCOPED_TRACE(c.points);
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        layer->RemoveAll();
        ASSERT_EQ(layer->AddFromRecord("12", c.points, "", "12", "16777215", "1", "1", "", "1"), 1);
        m_ctrl->Refresh();
        PumpPending();
        EXPECT_EQ(Window() != nullptr, c.window);
        if (Window()) {
            const CSize size = Window()->GetRectInControl().Size();
            EXPECT_LE(size.cx, viewport.Width() / 2 + 3);
            EXPECT_LE(size.cy, viewport.Height() / 2 + 3);
        }
        const std::vector<DWORD> after = whole();
        ASSERT_EQ(after.size(), before.size());
        // What the window covers: the record's own outline is drawn where it lies, over a text too.
        const CRect covered = Window() ? Window()->GetRectInControl() : viewport;
        int hidden = 0;
        for (std::size_t i = 0; i < before.size(); ++i)
            hidden += isText(before[i]) && after[i] != before[i] &&
                      covered.PtInRect(CPoint(static_cast<int>(i % viewport.right),
                                              static_cast<int>(i / viewport.right)));
        EXPECT_EQ(hidden, 0) << "text pixels hidden";
        uitest::GrabToPng(Hwnd(), std::string("local_zoom_record_") + (c.window ? "shown" : "refused"));
        m_ctrl->Refresh4LocalZoom(TRUE);
    }
}

// A local zoom read from a record carries factors 0: the magnification is refused and the default taken,
// and the window is placed clear of the view's texts, never at an infinite place or with no size.
TEST_F(MorvaneLocalZoom, FactorsOfZeroOrBelowAreRefused) {
    for (const char* factors : {"0|0|0", "-2|-3|-1.5"}) {
        SCOPED_TRACE(factors);
        CDrawManager* layer = Engine().GetLayer();
        ASSERT_NE(layer, nullptr);
        layer->RemoveAll();
        ASSERT_EQ(layer->AddFromRecord("12", "10|10|26|18", "", "0", "16777215", "1", "1", factors, "1"), 1);
        m_ctrl->Refresh();
        ASSERT_NE(Window(), nullptr);
        EXPECT_FLOAT_EQ(LocalZoom()->m_fZoomFactor3, PartZoomDlg::kDefaultFactor);
        EXPECT_FLOAT_EQ(Window()->m_totalZoom, PartZoomDlg::kDefaultFactor * kControlZoom);
        EXPECT_EQ(Window()->GetRectInControl().Size(), CSize(128, 64));
        ExpectInsetShows("from a record");
        m_ctrl->Refresh4LocalZoom(TRUE);
    }
    EXPECT_EQ(PartZoomDlg::PlaceFromFactor(256, 0.0f), 0);
    EXPECT_EQ(PartZoomDlg::PlaceFromFactor(256, std::nanf("")), 0);
    EXPECT_EQ(PartZoomDlg::PlaceFromFactor(256, 256.0f / -20), -20);
    EXPECT_EQ(PartZoomDlg::FactorFromPlace(256, 0), 0.0f) << "never an infinite factor";
}

// A stored place beyond the viewport (factors below 1 put the window past the right and bottom edges) is
// kept inside as a drag is: 40 pixels of the window stay in sight.
TEST_F(MorvaneLocalZoom, AStoredPlaceBeyondTheViewportIsKeptInside) {
    CRect viewport;
    GetClientRect(Hwnd(), viewport);
    CDrawManager* layer = Engine().GetLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->AddFromRecord("12", "10|10|26|18", "", "0", "16777215", "1", "1", "0.5|0.25|2", "1"), 1);
    m_ctrl->Refresh();
    ASSERT_NE(Window(), nullptr);
    const CRect r = Window()->GetRectInControl();
    EXPECT_EQ(r.left, viewport.right - PartZoomDlg::kKeptVisible);
    EXPECT_EQ(r.top, viewport.bottom - PartZoomDlg::kKeptVisible);
    EXPECT_EQ(r.Size(), CSize(128, 64));
}

// A copy of the object carries the window's handle (the layer finds objects by it) but is never linked to
// the window: only the object it was made for reaches it.
TEST_F(MorvaneLocalZoom, ACopyOfTheObjectDoesNotReachItsWindow) {
    MarkLocalZoom({40, 40}, {104, 72});
    PartZoomDlg* window = Window();
    ASSERT_NE(window, nullptr);
    CDrawObj copy;
    copy.CopyFrom(LocalZoom());
    std::unique_ptr<CDrawObj> label(copy.m_pLabel);
    EXPECT_EQ(copy.m_nZoomWndId, window->m_hWnd);
    EXPECT_EQ(m_ctrl->LocalZoomWindowOf(&copy), nullptr);
    EXPECT_EQ(m_ctrl->LocalZoomWindowOf(LocalZoom()), window);
}

// Closing by the control (another image, or Refresh4LocalZoom (TRUE)) ends the window and keeps the object,
// whose window comes back at the next refresh; the window's own close button, shown near its top edge,
// removes the object with the window.
TEST_F(MorvaneLocalZoom, ClosingEndsTheWindowTheCloseButtonAlsoTheObject) {
    MarkLocalZoom({40, 40}, {104, 72});
    HWND first = WindowHwnd();
    ASSERT_NE(first, nullptr);
    m_ctrl->Refresh4LocalZoom(TRUE);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(LocalZoom(), nullptr) << "the object stays";
    EXPECT_FALSE(LocalZoom()->m_zoomWndLinked);
    m_ctrl->Refresh();
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    ExpectInsetShows("back");

    HWND close = GetDlgItem(w, PartZoomDlg::IDC_CLOSE);
    EXPECT_FALSE(IsWindowVisible(close));
    uitest::MouseMove(w, {40, 12});
    PumpPending();
    EXPECT_FALSE(IsWindowVisible(close)) << "10 pixels below the top is too far";
    uitest::MouseMove(w, {40, 5});
    PumpPending();
    ASSERT_TRUE(IsWindowVisible(close));
    uitest::MouseClick(close, {5, 5});
    PumpPending();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(LocalZoom(), nullptr) << "the close button removes the object";
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 0u);
}

// The close button shows its picture (bitmap 249 of the tools' resources) loaded with the 3-D colours mapped
// and its first pixel's colour transparent: its grey background becomes the button face, the cross stays.
// Once the pointer has left the top band, it hides on the window's timer, never before its 800 ms are up.
TEST_F(MorvaneLocalZoom, TheCloseButtonShowsItsPictureAndHides800MsAfterThePointerLeaves) {
    MarkLocalZoom({40, 40}, {104, 72});
    HWND w = WindowHwnd();
    ASSERT_NE(w, nullptr);
    HWND close = GetDlgItem(w, PartZoomDlg::IDC_CLOSE);
    uitest::MouseMove(w, {40, 5});
    PumpPending();
    ASSERT_TRUE(IsWindowVisible(close));
    // The picture as stored, 16 pixels square, centred in the 20-pixel button.
    const HBITMAP picture = LoadBitmapA(ToolsDialogModule(), MAKEINTRESOURCE(PartZoomDlg::kClosePicture));
    ASSERT_NE(picture, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(16 * 16);
    const HDC screen = GetDC(nullptr);
    ASSERT_EQ(GetDIBits(screen, picture, 0, 16, pixels.data(), &info, DIB_RGB_COLORS), 16);
    ReleaseDC(nullptr, screen);
    DeleteObject(picture);
    const uint32_t first = pixels[0] & 0xFFFFFF;
    const DWORD face = GetSysColor(COLOR_3DFACE);
    ASSERT_NE(RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF), face) << "a colour to map";
    int differ = 0, dark = 0, background = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = pixels[static_cast<std::size_t>(y * 16 + x)] & 0xFFFFFF;
            const DWORD stored = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            const DWORD want = p == first ? face : stored;
            differ += uitest::GrabClientPixel(close, x + 2, y + 2) != want;
            dark += GetRValue(want) < 100;
            background += p == first;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(dark, 10) << "a picture to see";
    EXPECT_GT(background, 100);
    uitest::GrabToPng(w, "local_zoom_close_button");

    uitest::MessageRecorder recorder;
    recorder.Watch(w);
    const auto left = std::chrono::steady_clock::now();
    uitest::MouseMove(w, {40, 40});
    PumpPending();
    EXPECT_TRUE(IsWindowVisible(close)) << "not at once";
    ASSERT_TRUE(uitest::PumpUntil([&] { return !IsWindowVisible(close); }));
    EXPECT_GE(std::chrono::steady_clock::now() - left, std::chrono::milliseconds(PartZoomDlg::kHideDelayMs));
    bool timer = false;
    for (const platform::MessageRecord& r : recorder.Take())
        timer = timer || (r.message == WM_TIMER && r.wParam == PartZoomDlg::kCloseButtonTimer);
    EXPECT_TRUE(timer);
}

// Another image in the control ends the window; the image shown again brings it back.
TEST_F(MorvaneLocalZoom, AnotherImageEndsTheWindowAndTheImageBackBringsItBack) {
    MarkLocalZoom({40, 40}, {104, 72});
    const std::string checker = m_ctrl->GetState().m_path;
    ASSERT_NE(WindowHwnd(), nullptr);
    Show(PutImage("other.dcm", "CT"));
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 0u);
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(checker.c_str(), TRUE, 0, FALSE), CMorvaneCtrl::kShown);
    PumpPending();
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 1u);
    ExpectInsetShows("shown again");
}

// A run that starts playing ends the windows of its image: its frames change under them.
TEST_F(MorvaneLocalZoom, ARunThatStartsPlayingEndsItsWindows) {
    // The checkerboard in three frames, of a patient's series, so that the run has its annotation layer.
    ImageShape s;
    s.rows = s.columns = 64;
    s.frames = 3;
    for (int f = 0; f < s.frames; ++f)
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                s.pixels += char(40 + 120 * ((x / kBlock) % 2) + 60 * ((y / kBlock) % 2));
    s.before = [](DicomBytes& d) {
        d.Text(0x0008, 0x0060, "CS", "XA");
        d.Text(0x0010, 0x0010, "PN", "DOE^JANE");
        d.Text(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.10.5417.96", '\0');
        d.Text(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.10.5417.96.1", '\0');
    };
    std::ofstream(m_temp / "run.dcm", std::ios::binary) << ImageFile(s);
    Show(winpath::FromNative(m_temp / "run.dcm"));
    MarkLocalZoom({40, 40}, {104, 72});
    const HWND window = WindowHwnd();
    ASSERT_NE(window, nullptr);
    std::atomic<bool> release{false};
    UseFakeTiming([&release](DWORD) {
        while (!release)
            ::Sleep(1);
        return true;
    });
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(m_ctrl->LocalZoomWindowCount(), 0u);
    release = true;
    m_ctrl->StopPlayImageMultiframe();
}

} // namespace
} // namespace commandtest
