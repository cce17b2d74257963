// Painting: update regions gathered from invalidation, one WM_PAINT for them, erasing, the DC clipped to
// the region, children painted on request, and the retained surface presented by Qt.
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

using UiPaint = UiTest;

// Fills what it is asked to paint with its colour, and remembers the rectangle.
struct Painter {
    COLORREF color;
    RECT last{};
    int count = 0;
    void Attach(HWND hwnd) {
        Handlers::Get().On(hwnd, WM_PAINT, [this](HWND h, WPARAM, LPARAM) -> LRESULT {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(h, &ps);
            RECT client;
            GetClientRect(h, &client);
            HBRUSH brush = CreateSolidBrush(color);
            FillRect(dc, &client, brush); // clipped to the update region
            DeleteObject(brush);
            last = ps.rcPaint;
            ++count;
            EndPaint(h, &ps);
            return 0;
        });
    }
};

TEST_F(UiPaint, TheBorderIsDrawnRoundTheClientAreaItsPaintFills) {
    const HWND parent = Keep(MakeTop(0, 0, 200, 120, WS_OVERLAPPED | WS_VISIBLE));
    const HWND sunken = CreateWindowExA(WS_EX_CLIENTEDGE, kTestClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 40,
                                        parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    const HWND lined = CreateWindowExA(0, kTestClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 100, 10, 60, 40, parent,
                                       reinterpret_cast<HMENU>(2), nullptr, nullptr);
    Painter red{RGB(255, 0, 0)}, green{RGB(0, 255, 0)};
    red.Attach(sunken);
    green.Attach(lined);
    GrabToPng(parent, "client_edges");
    // The sunken edge: shadow and dark shadow above and left, highlight and light below and right.
    EXPECT_EQ(GrabPixel(parent, 10, 20), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GrabPixel(parent, 11, 20), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GrabPixel(parent, 12, 20), RGB(255, 0, 0));
    EXPECT_EQ(GrabPixel(parent, 69, 49), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GrabPixel(parent, 68, 48), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GrabPixel(parent, 67, 47), RGB(255, 0, 0));
    EXPECT_EQ(red.last.right, 56); // the paint covers the client area only
    // The line, then the client area right inside it.
    for (POINT p : {POINT{100, 30}, POINT{159, 30}, POINT{130, 10}, POINT{130, 49}})
        EXPECT_EQ(GrabPixel(parent, p.x, p.y), GetSysColor(COLOR_WINDOWFRAME)) << p.x << "," << p.y;
    EXPECT_EQ(GrabPixel(parent, 101, 11), RGB(0, 255, 0));
    EXPECT_EQ(GrabPixel(parent, 158, 48), RGB(0, 255, 0));

    // A smaller window draws its border again at its new edges.
    SetWindowPos(lined, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(GrabPixel(parent, 139, 30), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GrabPixel(parent, 120, 39), GetSysColor(COLOR_WINDOWFRAME));
}

TEST_F(UiPaint, InvalidationsGatherIntoOnePaintOfTheirUnion) {
    const HWND hwnd = Keep(MakeTop(0, 0, 100, 80, WS_OVERLAPPED | WS_VISIBLE));
    Painter painter{RGB(0, 0, 255)};
    painter.Attach(hwnd);
    PumpPending();
    ASSERT_EQ(painter.count, 1); // the first paint after showing
    RECT a{10, 10, 20, 20}, b{40, 30, 50, 60};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    RECT box;
    EXPECT_TRUE(GetUpdateRect(hwnd, &box, FALSE));
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.bottom, 60);
    MessageRecorder rec;
    rec.Watch(hwnd);
    PumpPending();
    EXPECT_TRUE(rec.Matches({{hwnd, WM_PAINT, kPosted}})); // no erase asked for
    EXPECT_EQ(painter.count, 2);
    EXPECT_EQ(painter.last.left, 10);
    EXPECT_EQ(painter.last.top, 10);
    EXPECT_EQ(painter.last.right, 50);
    EXPECT_EQ(painter.last.bottom, 60);
    EXPECT_FALSE(GetUpdateRect(hwnd, &box, FALSE));

    // Validated before the loop looks: nothing to paint.
    InvalidateRect(hwnd, &a, TRUE);
    ValidateRect(hwnd, nullptr);
    PumpPending();
    EXPECT_TRUE(rec.Matches({}));
}

TEST_F(UiPaint, TheDcOfAPaintIsClippedToTheUpdateRegion) {
    const HWND hwnd = Keep(MakeTop(0, 0, 60, 40, WS_OVERLAPPED | WS_VISIBLE));
    Painter painter{RGB(255, 255, 255)};
    painter.Attach(hwnd);
    PumpPending();
    painter.color = RGB(255, 0, 0);
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    HRGN second = CreateRectRgn(50, 30, 60, 40);
    CombineRgn(region, region, second, RGN_OR);
    InvalidateRgn(hwnd, region, FALSE);
    DeleteObject(region);
    DeleteObject(second);
    EXPECT_TRUE(UpdateWindow(hwnd)); // paints now, by a sent WM_PAINT
    EXPECT_EQ(painter.count, 2);
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    const Probe probes[] = {
        {0, 0, RGB(255, 0, 0)},       {9, 9, RGB(255, 0, 0)},   {10, 10, RGB(255, 255, 255)},
        {30, 20, RGB(255, 255, 255)}, {55, 35, RGB(255, 0, 0)}, {49, 35, RGB(255, 255, 255)},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(GrabPixel(hwnd, p.x, p.y), p.expected) << p.x << "," << p.y;
}

TEST_F(UiPaint, EraseComesFromBeginPaintWithTheClassBrush) {
    const HWND hwnd = Keep(MakeTop(0, 0, 30, 30, WS_OVERLAPPED | WS_VISIBLE));
    PumpPending();
    // Dirty the surface outside of painting, then ask for an erased repaint of a part.
    HDC dc = GetDC(hwnd);
    RECT all{0, 0, 30, 30};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(dc, &all, black);
    ReleaseDC(hwnd, dc);
    RECT part{0, 0, 15, 30};
    InvalidateRect(hwnd, &part, TRUE);
    MessageRecorder rec;
    rec.Watch(hwnd);
    PumpPending();
    EXPECT_TRUE(rec.Matches({{hwnd, WM_PAINT, kPosted}, {hwnd, WM_ERASEBKGND, kSent}}));
    EXPECT_EQ(GrabPixel(hwnd, 5, 5), RGB(255, 255, 255)); // the class's white brush
    EXPECT_EQ(GrabPixel(hwnd, 20, 5), RGB(0, 0, 0));
}

TEST_F(UiPaint, HiddenWindowsPaintOnceShownAndChildrenOnRequest) {
    const HWND parent = Keep(MakeTop(0, 0, 120, 90));
    const HWND left = MakeChild(parent, 1, 10, 10, 40, 40);
    const HWND right = MakeChild(parent, 2, 60, 10, 40, 40);
    Painter p0{RGB(200, 200, 200)}, p1{RGB(255, 0, 0)}, p2{RGB(0, 128, 0)};
    p0.Attach(parent);
    p1.Attach(left);
    p2.Attach(right);
    PumpPending();
    EXPECT_EQ(p0.count + p1.count + p2.count, 0); // nothing visible yet
    ShowWindow(parent, SW_SHOW);
    PumpPending();
    EXPECT_EQ(p0.count, 1);
    EXPECT_EQ(p1.count, 1);
    EXPECT_EQ(p2.count, 1);
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(p0.count, 2);
    EXPECT_EQ(p1.count, 2);
    EXPECT_EQ(p2.count, 2);
    EXPECT_EQ(GrabPixel(parent, 5, 5), RGB(200, 200, 200));
    EXPECT_EQ(GrabPixel(parent, 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(GrabPixel(parent, 70, 20), RGB(0, 128, 0));
    EXPECT_FALSE(GrabToPng(parent, "window_with_children").empty());
}

// A parent's paint leaves alone what its visible children cover (nobody sees it: a window's full-size
// containers would otherwise write megabytes at every start), and paints it as soon as a child uncovers it,
// however the child leaves.
TEST_F(UiPaint, APaintSkipsWhatChildrenCoverAndPaintsItWhenUncovered) {
    struct Case {
        const char* name;
        void (*uncover)(HWND child);
        POINT probe; // in the parent's client area, under the child before
    };
    const Case cases[] = {
        {"hidden", [](HWND child) { ShowWindow(child, SW_HIDE); }, {30, 30}},
        {"moved", [](HWND child) { SetWindowPos(child, nullptr, 30, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, {15, 30}},
        {"shrunk", [](HWND child) { SetWindowPos(child, nullptr, 0, 0, 20, 40, SWP_NOMOVE | SWP_NOZORDER); }, {45, 30}},
        {"destroyed", [](HWND child) { DestroyWindow(child); }, {30, 30}},
        {"taken away", [](HWND child) { SetParent(child, nullptr); }, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND parent = Keep(MakeTop(0, 0, 120, 80, WS_OVERLAPPED | WS_VISIBLE));
        const HWND child = MakeChild(parent, 1, 10, 10, 40, 40);
        Painter outer{RGB(0, 0, 255)}, inner{RGB(255, 0, 0)};
        outer.Attach(parent);
        inner.Attach(child);
        PumpPending();
        ASSERT_EQ(outer.count, 1);
        EXPECT_EQ(GrabPixel(parent, c.probe.x, c.probe.y), RGB(255, 0, 0));
        HDC own = GetDC(parent); // the parent's own picture, under the child
        EXPECT_EQ(GetPixel(own, c.probe.x, c.probe.y), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(own, 5, 5), RGB(0, 0, 255));
        ReleaseDC(parent, own);

        c.uncover(child);
        PumpPending();
        EXPECT_EQ(outer.count, 2);
        EXPECT_EQ(GrabPixel(parent, c.probe.x, c.probe.y), RGB(0, 0, 255));
        if (IsWindow(child) && GetParent(child) == nullptr)
            DestroyWindow(child);
    }
}

class CCrossWnd : public CWnd {
protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 0);
        dc.LineTo(client.right, client.bottom);
        dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCrossWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(UiPaint, ClassLibraryPaintAndClientDcs) {
    CCrossWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, kTestClass, "x", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
    PumpPending();
    EXPECT_EQ(GrabPixel(wnd.m_hWnd, 10, 10), RGB(0, 0, 0));
    EXPECT_EQ(GrabPixel(wnd.m_hWnd, 30, 10), RGB(255, 255, 255));
    {
        CClientDC dc(&wnd);
        dc.SetPixel(30, 10, RGB(0, 0, 255));
    }
    EXPECT_EQ(GrabPixel(wnd.m_hWnd, 30, 10), RGB(0, 0, 255));
    // The screen's DC measures as a 96-dpi device.
    CClientDC screen(nullptr);
    EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
}

// The paint hook: one call for each window DC let go, a paint's and a client DC's alike, naming its window;
// none for a memory DC or for a DC of the screen, none once removed.
TEST_F(UiPaint, ThePaintHookCountsEachWindowDcLetGo) {
    const HWND top = Keep(MakeTop(0, 0, 100, 80, WS_OVERLAPPED | WS_VISIBLE));
    Painter blue{RGB(0, 0, 255)};
    blue.Attach(top);
    PumpPending();
    std::map<HWND, int> lets;
    const int id = platform::AddPaintHook(
        [](void* context, HWND hwnd) { ++(*static_cast<std::map<HWND, int>*>(context))[hwnd]; }, &lets);
    ASSERT_NE(id, 0);
    const int paints = blue.count;
    InvalidateRect(top, nullptr, FALSE);
    UpdateWindow(top);
    EXPECT_EQ(blue.count, paints + 1);
    EXPECT_EQ(lets[top], 1) << "the paint's DC";
    ReleaseDC(top, GetDC(top));
    EXPECT_EQ(lets[top], 2) << "a client DC";
    const HDC memory = CreateCompatibleDC(nullptr);
    DeleteDC(memory);
    ReleaseDC(nullptr, GetDC(nullptr));
    EXPECT_EQ(lets.size(), 1u) << "neither a memory DC nor the screen's";
    platform::RemovePaintHook(id);
    ReleaseDC(top, GetDC(top));
    EXPECT_EQ(lets[top], 2) << "removed";
}

} // namespace
} // namespace uitest
