// The control's own pictures: its cursors, the background of an empty control and the loading spinner, and
// the version its properties are exchanged with. Sheets and renders go to the window tests' artifact
// folder (ui_renders) for a person to look at.
#include <set>
#include <utility>
#include <vector>

#include "control/resources/resource_ids.h"
#include "platform/mfc/CClientDC.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/ui/resources.h"
#include "tests/control/PlayFixture.h"

namespace {

using MorvanePictures = MorvaneCtrlFixture;

// A bitmap of the control module in a memory DC, read pixel by pixel.
class ModulePicture {
public:
    // m_info stays zero unless both the bitmap and the memory DC are made; Loaded, Width and
    // Height rely on that. The bitmap has to be selected into the DC before At can read a pixel of
    // it.
    explicit ModulePicture(UINT id) {
        m_bitmap.Attach(LoadBitmapA(MorvaneResourceHandle(), MAKEINTRESOURCE(id)));
        if (m_bitmap.GetSafeHandle() && m_dc.CreateCompatibleDC(nullptr)) {
            m_dc.SelectObject(&m_bitmap);
            m_bitmap.GetBitmap(&m_info);
        }
    }
    bool Loaded() const { return m_dc.GetSafeHdc() && m_info.bmWidth > 0; }
    int Width() const { return m_info.bmWidth; }
    int Height() const { return m_info.bmHeight; }
    COLORREF At(int x, int y) const { return m_dc.GetPixel(x, y); }
    CDC* Dc() { return &m_dc; }
    // The picture equals the DC's pixels at (x, y).
    bool Matches(const CDC& dc, int x, int y) const {
        // The comparison is exact, with no tolerance, and ends at the first pixel that differs.
        for (int row = 0; row < Height(); ++row)
            for (int column = 0; column < Width(); ++column)
                if (dc.GetPixel(x + column, y + row) != At(column, row))
                    return false;
        // A picture of size 0 has no pixel to compare, so it matches any DC; Loaded tells whether
        // there is a picture at all.
        return true;
    }

private:
    // Declared before m_dc so that it is destroyed after it: the DC that has the bitmap selected
    // goes first.
    CBitmap m_bitmap;
    CDC m_dc;
    BITMAP m_info{};
};

// Row by row from the top, without the width, so that pictures can be compared or kept in a set.
// Two pictures of different shape but the same run of pixels would be equal; the spinner test
// checks the sizes separately.
std::vector<COLORREF> Pixels(const ModulePicture& picture) {
    std::vector<COLORREF> pixels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            pixels.push_back(picture.At(x, y));
    return pixels;
}

// A plain window whose surface a test draws on, then saves.
class Sheet {
public:
    // A popup without border or caption, so width and height are also the size of the drawing
    // surface. The messages of its creation are handled here, before a test draws, rather than
    // after the drawing.
    Sheet(int width, int height) {
        m_wnd.CreateEx(0, AfxRegisterWndClass(0), "sheet", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                       nullptr, nullptr);
        uitest::PumpPending();
    }
    ~Sheet() { m_wnd.DestroyWindow(); }
    HWND Hwnd() const { return m_wnd.m_hWnd; }
    CWnd* Wnd() { return &m_wnd; }

private:
    CWnd m_wnd;
};

// A control of the test program; its window, in a host window of its own, made by Create.
class HostedControl {
public:
    HostedControl() : m_ctrl(new CMorvaneCtrl) {}
    // The order matters: the control's window goes while the control object is still held, then
    // the reference held since new is dropped, and the host goes last because destroying a parent
    // window destroys its children too.
    ~HostedControl() {
        m_ctrl->DestroyControlWindow();
        m_ctrl->Release();
        m_host.DestroyWindow();
    }
    // The control's window is tried only once its host exists. The host's size is the outer one,
    // frame included, hence the 20 extra pixels each way. False means that one of the two windows
    // was not made.
    bool Create(int width, int height) {
        const RECT rect{0, 0, width, height};
        HWND hwnd = nullptr;
        return m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                               width + 20, height + 20, nullptr, nullptr) &&
               m_ctrl->CreateControlWindow(m_host.m_hWnd, &rect, 1, WS_VISIBLE, &hwnd) == S_OK;
    }
    CMorvaneCtrl* operator->() const { return m_ctrl; }
    HWND Hwnd() const { return m_ctrl->m_hWnd; }

private:
    CWnd m_host;
    CMorvaneCtrl* m_ctrl;
};

TEST_F(MorvanePictures, EveryCursorLoadsAndGoesWithTheModule) {
    MorvaneModuleStart();
    // No window is created for this control: its cursors have to be available without one.
    CMorvaneCtrl* ctrl = new CMorvaneCtrl;
    // Keyed by the pixels, so two cursors that look alike fall together and the set ends up
    // smaller than the list of ids.
    std::set<std::vector<std::uint32_t>> shapes;
    std::vector<winui::CursorPicture> pictures;
    for (UINT id : CMorvaneCtrl::kCursorIds) {
        const HCURSOR cursor = ctrl->GetControlCursor(id);
        ASSERT_NE(cursor, nullptr) << id;
        winui::CursorPicture picture;
        ASSERT_TRUE(winui::GetCursorPicture(cursor, picture)) << id;
        EXPECT_EQ(picture.width, 32) << id;
        EXPECT_EQ(picture.height, 32) << id;
        shapes.insert(picture.argb);
        pictures.push_back(picture);
    }
    EXPECT_EQ(shapes.size(), CMorvaneCtrl::kCursorIds.size()) << "every cursor looks different";
    // An id that is not one of the control's cursors gives null, not some default cursor.
    EXPECT_EQ(ctrl->GetControlCursor(1), nullptr);

    // The sheet: the cursors side by side, twice their size, on a light and on a dark ground; hot spots red.
    constexpr int kScale = 2, kCell = 32 * kScale + 12, kWidth = 13 * kCell + 12;
    const COLORREF grounds[] = {RGB(200, 200, 200), RGB(20, 24, 30)};
    // A cell is 32 * 2 + 12 = 76 pixels, so the sheet is 13 * 76 + 12 = 1000 wide and 152 high.
    // The width has room for 13 cursors; a longer list of ids needs a larger kWidth.
    Sheet sheet(kWidth, 2 * kCell);
    {
        // The block ends the DC's life before the window is grabbed.
        CClientDC dc(sheet.Wnd());
        for (int ground = 0; ground < 2; ++ground) {
            const COLORREF under = grounds[ground];
            dc.FillSolidRect(0, ground * kCell, kWidth, kCell, under);
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                // The third cursor (i = 2) on the dark ground starts at left 12 + 2 * 76 = 164 and
                // top 6 + 76 = 82. Its 64 rows leave 6 pixels free above and below in the cell.
                const int left = 12 + static_cast<int>(i) * kCell, top = 6 + ground * kCell;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x) {
                        const std::uint32_t p = pictures[i].argb[static_cast<std::size_t>(y * 32 + x)];
                        const unsigned a = p >> 24;
                        // Blends one channel by the pixel's alpha: 0 leaves the ground, 255 gives
                        // the cursor's own colour. With a = 128, 255 over 20 gives (255 * 128 + 20
                        // * 127) / 255 = 137.
                        const auto mix = [a](unsigned fg, unsigned bg) {
                            return (fg * a + bg * (255 - a)) / 255;
                        };
                        COLORREF c =
                            RGB(mix((p >> 16) & 0xFF, GetRValue(under)),
                                mix((p >> 8) & 0xFF, GetGValue(under)), mix(p & 0xFF, GetBValue(under)));
                        // Set after the blending, so the hot spot shows even where the cursor is
                        // transparent.
                        if (x == pictures[i].hotSpot.x && y == pictures[i].hotSpot.y)
                            c = RGB(255, 0, 0);
                        dc.FillSolidRect(left + x * kScale, top + y * kScale, kScale, kScale, c);
                    }
            }
        }
    }
    EXPECT_FALSE(uitest::GrabToPng(sheet.Hwnd(), "morvane_cursors").empty());

    // Only the handle is kept. It is read once after the control is released and once after the
    // module ends, which shows that the module owns the cursor, not the control.
    const HCURSOR arrow = ctrl->GetControlCursor(IDC_MORVANE_ARROW);
    ctrl->Release();
    winui::CursorPicture picture;
    EXPECT_TRUE(winui::GetCursorPicture(arrow, picture)) << "a shared cursor outlives the control";
    MorvaneModuleEnd();
    EXPECT_FALSE(winui::GetCursorPicture(arrow, picture)) << "the module's cursors go with it";
}

TEST_F(MorvanePictures, TheSpinnerPhaseFollowsThePercentage) {
    MorvaneModuleStart();
    // Held by pointer so that each picture, and the DC whose address the context receives below,
    // stays in place while the vector grows.
    std::vector<std::unique_ptr<ModulePicture>> phases;
    std::set<std::vector<COLORREF>> distinct;
    for (int i = 0; i < CMorvaneCtrl::kSpinnerSteps; ++i) {
        phases.push_back(std::make_unique<ModulePicture>(IDB_MORVANE_SPINNER_FIRST + i));
        ASSERT_TRUE(phases.back()->Loaded()) << i;
        EXPECT_EQ(phases.back()->Width(), 49);
        EXPECT_EQ(phases.back()->Height(), 49);
        distinct.insert(Pixels(*phases.back()));
    }
    // The rows below identify a phase by its pixels alone, which proves nothing if two phases are
    // alike, so the test stops here.
    ASSERT_EQ(distinct.size(), phases.size()) << "each phase looks different";

    // A white canvas; the spinner's rectangle starts below its top, so its middle is not the canvas's.
    CDC canvas;
    CBitmap surface;
    ASSERT_TRUE(canvas.CreateCompatibleDC(nullptr));
    // The 32-bit depth is given outright because a new memory DC holds a monochrome bitmap, and
    // the pixels are compared as exact colours.
    ASSERT_TRUE(surface.CreateBitmap(200, 140, 1, 32, nullptr));
    canvas.SelectObject(&surface);
    CMorvaneCtrl::SpinnerContext context;
    context.pDC = &canvas;
    context.rect = CRect(0, 20, 180, 120);
    for (int i = 0; i < CMorvaneCtrl::kSpinnerSteps; ++i)
        context.spinners[static_cast<std::size_t>(i)] = phases[static_cast<std::size_t>(i)]->Dc();
    // The rectangle is 180 by 100 from y = 20, so its centre is (90, 70). Half of 49, rounded
    // down, is 24, which puts the picture at (66, 46).
    const int left = 180 / 2 - 24, top = 20 + 50 - 24;
    // The first and last percentage of each phase. The ranges are not equal: phase 2 has 12
    // values, phase 4 has 14. Dividing by 12.5 would not give them, since it puts 64 in phase 5
    // instead of 4.
    const std::pair<int, int> rows[] = {{0, 0},  {12, 0}, {13, 1}, {25, 1}, {26, 2}, {37, 2},
                                        {38, 3}, {50, 3}, {51, 4}, {64, 4}, {65, 5}, {75, 5},
                                        {76, 6}, {88, 6}, {89, 7}, {100, 7}};
    for (const auto& [percent, phase] : rows) {
        // White again for each row, so that nothing left by the previous percentage can satisfy
        // the checks.
        canvas.FillSolidRect(0, 0, 200, 140, RGB(255, 255, 255));
        EXPECT_EQ(CMorvaneCtrl::LoaderProgressSpinner(percent, &context), 1);
        EXPECT_TRUE(phases[static_cast<std::size_t>(phase)]->Matches(canvas, left, top))
            << percent << " % should show phase " << phase;
        EXPECT_EQ(canvas.GetPixel(0, 20), RGB(0, 0, 0)) << "the rectangle is black";
        // The right and bottom edges are exclusive: (179, 119) is the last pixel inside, and x =
        // 180 is already outside.
        EXPECT_EQ(canvas.GetPixel(179, 119), RGB(0, 0, 0));
        EXPECT_EQ(canvas.GetPixel(0, 19), RGB(255, 255, 255)) << "nothing outside it";
        EXPECT_EQ(canvas.GetPixel(180, 60), RGB(255, 255, 255));
    }
}

TEST_F(MorvanePictures, AnEmptyControlShowsItsBackgroundOverTheWholeViewport) {
    MorvaneModuleStart();
    ModulePicture background(IDB_MORVANE_BACKGROUND);
    ASSERT_TRUE(background.Loaded());
    HostedControl ctrl;
    ASSERT_TRUE(ctrl.Create(400, 240));
    const HWND hwnd = ctrl.Hwnd();
    ctrl->Invalidate();
    ASSERT_FALSE(uitest::GrabToPng(hwnd, "morvane_empty").empty());
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const std::vector<DWORD> pixels = uitest::GrabPixels(hwnd, client);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(client.right * client.bottom));
    // Black stands for a pixel left unpainted, so the check needs a picture that has no pure black
    // of its own once stretched.
    std::size_t black = 0;
    for (DWORD p : pixels)
        black += p == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_EQ(black, 0u) << "the picture covers every pixel of the viewport";
    // Stretched: the picture's corners and centre at the viewport's.
    const int w = background.Width(), h = background.Height();
    // The colours must be equal, so a stretch that blends these three pixels with their neighbours
    // fails.
    EXPECT_EQ(uitest::GrabPixel(hwnd, 0, 0), background.At(0, 0));
    EXPECT_EQ(uitest::GrabPixel(hwnd, client.right - 1, client.bottom - 1), background.At(w - 1, h - 1));
    EXPECT_EQ(uitest::GrabPixel(hwnd, client.right / 2, client.bottom / 2), background.At(w / 2, h / 2));
}

TEST_F(MorvanePictures, ThePropertiesAreExchangedAtVersionOneWithNoOtherProperty) {
    MorvaneModuleStart();
    HostedControl ctrl;
    // Nothing is loaded until the window is created; creation then resets the properties and sets
    // the current version.
    EXPECT_EQ(ctrl->GetVersionLoaded(), 0u);
    ASSERT_TRUE(ctrl.Create(80, 80));
    EXPECT_EQ(ctrl->GetVersionLoaded(), CMorvaneCtrl::kPropertyVersion) << "a new control starts reset";
    EXPECT_EQ(CMorvaneCtrl::kPropertyVersion, 0x00010000u) << "1.0";

    // The high word is the major version and the low word the minor, so this is 2.3. It differs
    // from the control's 1.0 so that the save below can show which of the two is written.
    CPropExchange loading(0x00020003);
    ctrl->DoPropExchange(&loading);
    EXPECT_EQ(ctrl->GetVersionLoaded(), 0x00020003u) << "what the store held";
    CPropExchange saving;
    ctrl->DoPropExchange(&saving);
    EXPECT_EQ(saving.GetVersion(), CMorvaneCtrl::kPropertyVersion) << "saved in the current form";
    ctrl->OnResetState();
    EXPECT_EQ(ctrl->GetVersionLoaded(), CMorvaneCtrl::kPropertyVersion);
}

} // namespace

namespace playtest {
namespace {

using MorvaneSpinner = PlayFixture;

// SetAll of the disc's XA run: while the file opens, the spinner turns in the middle of a black viewport;
// once it is read, the image replaces it.
TEST_F(MorvaneSpinner, TurnsWhileSetAllOpensAFileThenTheImageReplacesIt) {
    std::vector<std::unique_ptr<ModulePicture>> phases;
    for (int i = 0; i < CMorvaneCtrl::kSpinnerSteps; ++i)
        phases.push_back(std::make_unique<ModulePicture>(IDB_MORVANE_SPINNER_FIRST + i));
    // What the viewport showed at each step: the percentage and the phase found in its middle (-1: none).
    struct Watch {
        CMorvaneCtrl* ctrl;
        std::vector<std::unique_ptr<ModulePicture>>* phases;
        std::vector<std::pair<int, int>> steps;
        bool blackAround = true;
        Sheet* copy;
    };
    // Keeps a copy of the viewport as it was during the load, since the image has replaced the
    // spinner by the time SetAll returns.
    Sheet midLoad(256, 256);
    Watch watch{m_ctrl, &phases, {}, true, &midLoad};
    // The lambda captures nothing, so it can serve as a plain function pointer; all it needs comes
    // through datum. Watch points to locals of this test, so the observer is removed right after
    // SetAll.
    m_ctrl->SetLoadProgressObserver(
        [](int percent, void* datum) {
            Watch& w = *static_cast<Watch*>(datum);
            // Reads what is on the control's window at the moment of the call, so the spinner must
            // be painted before the observer is told.
            CClientDC dc(w.ctrl);
            CRect client;
            w.ctrl->GetClientRect(&client);
            const int left = client.right / 2 - 24, top = client.Height() / 2 - 24;
            int found = -1;
            for (std::size_t i = 0; i < w.phases->size(); ++i)
                if ((*w.phases)[i]->Matches(dc, left, top))
                    found = static_cast<int>(i);
            w.steps.emplace_back(percent, found);
            // Once false it stays false, so a single step with a lit corner is enough to fail the
            // test.
            w.blackAround = w.blackAround && dc.GetPixel(2, 2) == RGB(0, 0, 0) &&
                            dc.GetPixel(client.right - 3, client.bottom - 3) == RGB(0, 0, 0);
            CClientDC out(w.copy->Wnd());
            out.BitBlt(0, 0, client.Width(), client.Height(), &dc, 0, 0, SRCCOPY);
            return 1;
        },
        &watch);
    m_ctrl->SetAll(SampleXa().c_str(), "", "", LONG(0), TRUE, LONG(0), LONG(0), LONG(0), LONG(0), "",
                   LONG(0));
    m_ctrl->SetLoadProgressObserver(nullptr, nullptr);
    EXPECT_FALSE(uitest::GrabToPng(midLoad.Hwnd(), "morvane_loading_spinner").empty());
    // The file's header is read in two steps: a tenth, then half of the way.
    EXPECT_EQ(watch.steps, (std::vector<std::pair<int, int>>{{10, 0}, {50, 3}}));
    EXPECT_TRUE(watch.blackAround);

    ASSERT_TRUE(m_ctrl->IsImageLoaded());
    const std::vector<FrameEvent> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    // rfind from position 0 is a test for a prefix; the total number of frames is left open.
    EXPECT_EQ(events.back().text.rfind("Frame courant : 1/", 0), 0u) << events.back();
    m_ctrl->Invalidate();
    ASSERT_FALSE(uitest::GrabToPng(m_ctrl->m_hWnd, "morvane_after_spinner").empty());
    CRect client;
    m_ctrl->GetClientRect(&client);
    CClientDC dc(m_ctrl);
    for (const auto& phase : phases)
        EXPECT_FALSE(phase->Matches(dc, client.right / 2 - 24, client.Height() / 2 - 24))
            << "the spinner is gone";
    // One pixel in 8 is sampled each way, which makes 32 * 32 = 1024 samples in a viewport of 256
    // by 256. A viewport left black would count none.
    int lit = 0;
    for (int y = 0; y < client.bottom; y += 8)
        for (int x = 0; x < client.right; x += 8)
            lit += GetRValue(dc.GetPixel(x, y)) > 40 ? 1 : 0;
    EXPECT_GT(lit, 40) << "the XA image is shown";
}

} // namespace
} // namespace playtest
