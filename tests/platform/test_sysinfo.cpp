// System values: the classic colours and their stock brushes, metrics consistent with the screens and with
// the device capabilities, dialog units, and the monitors of the desktop.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/CMonitors.h"
#include "platform/ui/monitors.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/errors.h"
#include "tests/platform/last_error.h"

namespace {

using platformtest::kSentinel;

// The tests read system colours, metrics, monitors and dialog units and compare them with fixed
// values or with a second source for the same fact. Colours and dialog units are tested on their
// own, while the metric and monitor tests share the Screens fixture. One test there installs its
// own screen rectangles, and metrics, monitor lookup and enumeration must then all follow that
// layout. The fixture hands the layout back afterwards, so the order of the tests does not matter.
TEST(SysColors, ClassicValuesAndUndeletableBrushes) {
    struct Row {
        int index;
        COLORREF colour;
    };
    // Some rows name one index twice, as COLOR_BTNFACE and COLOR_3DFACE do. RGB puts red in the
    // lowest byte, so RGB(10, 36, 106) is 0x6A240A.
    const Row rows[] = {
        {COLOR_BTNFACE, RGB(212, 208, 200)},  {COLOR_3DFACE, RGB(212, 208, 200)},
        {COLOR_BTNTEXT, RGB(0, 0, 0)},        {COLOR_3DLIGHT, RGB(212, 208, 200)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_3DDKSHADOW, RGB(64, 64, 64)},  {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},     {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)}, {COLOR_INFOBK, RGB(255, 255, 225)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetSysColor(row.index), row.colour) << row.index;
        const HBRUSH brush = GetSysColorBrush(row.index);
        ASSERT_NE(brush, nullptr) << row.index;
        // Asking again must give the same handle: the brush is shared, and callers do not own it.
        EXPECT_EQ(GetSysColorBrush(row.index), brush);
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
        EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
        EXPECT_EQ(lb.lbColor, row.colour);
        EXPECT_TRUE(DeleteObject(brush)); // a stock object: nothing happens
        // DeleteObject reported success, so only this check shows that the brush survived.
        EXPECT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
    }
    // These lie below the range, in the gap after COLOR_INFOBK, and above the range. A colour of 0
    // is also a valid black, so only the null brush tells a bad index from a black one.
    for (int bad : {-1, 25, 31, 1000}) {
        EXPECT_EQ(GetSysColor(bad), 0u) << bad;
        EXPECT_EQ(GetSysColorBrush(bad), nullptr) << bad;
    }
}

// The reset is in the destructor so that it also runs when a failed ASSERT leaves the test body
// early. A layout left in place would change the screens seen by later tests.
class Screens : public ::testing::Test {
protected:
    ~Screens() override { platform::SetScreensForTesting(nullptr, 0); }
};

TEST_F(Screens, MetricsAgreeWithTheScreenAndTheDeviceCapabilities) {
    // A memory DC made from null is compatible with the screen, so its capabilities describe the
    // screen.
    const HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), GetDeviceCaps(dc, HORZRES));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), GetDeviceCaps(dc, VERTRES));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96); // the metrics below are at 96 pixels per inch
    DeleteDC(dc);
    EXPECT_GE(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(CMonitors::GetMonitorCount(), GetSystemMetrics(SM_CMONITORS));
    struct Row {
        int index;
        int value;
    };
    // The last row is an index that names no metric, for which the answer is 0.
    const Row fixed[] = {{SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXBORDER, 1}, {SM_CXEDGE, 2},
                         {SM_CXICON, 32},    {SM_CXCURSOR, 32},  {SM_CXSMICON, 16}, {SM_CXDOUBLECLK, 4},
                         {SM_CYCAPTION, 19}, {SM_CYMENU, 19},    {SM_SWAPBUTTON, 0}, {12345, 0}};
    for (const Row& row : fixed)
        EXPECT_EQ(GetSystemMetrics(row.index), row.value) << row.index;
}

TEST_F(Screens, TwoScreensMakeAVirtualDesktopOfTwoMonitors) {
    // Right and bottom edges are exclusive. The second screen is 1920 by 1080, since 3200 - 1280 =
    // 1920 and 880 + 200 = 1080, and it starts 200 pixels above the first.
    const RECT screens[] = {{0, 0, 1280, 1024}, {1280, -200, 3200, 880}};
    platform::SetScreensForTesting(screens, 2);
    EXPECT_EQ(CMonitors::GetMonitorCount(), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), -200);
    // The virtual desktop is the box around both screens: x from 0 to 3200, y from -200 to 1024.
    // Its height is 1024 + 200 = 1224, although neither screen is that tall.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1224);

    const HMONITOR first = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    const HMONITOR second = MonitorFromPoint(POINT{1280, 0}, MONITOR_DEFAULTTONULL); // left edge belongs
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    struct Row {
        POINT point;
        DWORD flags;
        HMONITOR expected;
    };
    // The first row is the last pixel inside the first screen. The others lie on no screen, so the
    // flag decides: null, the primary monitor or the nearest one. For x = 5000 the second screen
    // ends at 3200 and is nearer than the first, which ends at 1280.
    const Row rows[] = {
        {{1279, 1023}, MONITOR_DEFAULTTONULL, first},
        {{1280, 1000}, MONITOR_DEFAULTTONULL, nullptr}, // below the second, right of the first
        {{1280, 1000}, MONITOR_DEFAULTTOPRIMARY, first},
        {{5000, 0}, MONITOR_DEFAULTTONEAREST, second},
        {{-50, 500}, MONITOR_DEFAULTTONEAREST, first},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MonitorFromPoint(row.point, row.flags), row.expected) << row.point.x << "," << row.point.y;
    const RECT straddling{1200, 0, 1500, 100}; // more on the second
    // The larger overlap wins: 80 x 100 pixels lie on the first screen and 220 x 100 on the
    // second.
    EXPECT_EQ(MonitorFromRect(&straddling, MONITOR_DEFAULTTONULL), second);

    MONITORINFOEXA info{};
    // The size tells the call which structure it was given. Only the larger one has room for
    // szDevice.
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoA(second, reinterpret_cast<LPMONITORINFO>(&info)));
    EXPECT_STREQ(info.szDevice, "test2");
    EXPECT_EQ(info.rcMonitor.left, 1280);
    EXPECT_EQ(info.rcMonitor.top, -200);
    EXPECT_EQ(info.dwFlags, 0u);
    MONITORINFO primary{};
    primary.cbSize = sizeof primary;
    ASSERT_TRUE(GetMonitorInfoA(first, &primary));
    EXPECT_EQ(primary.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));

    std::vector<RECT> parts;
    // The clip runs from x = 1000 to 2000 and so touches both screens, which meet at 1280. The
    // vector travels through the LPARAM because a lambda used as a callback pointer cannot
    // capture.
    const RECT clip{1000, 0, 2000, 10};
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, &clip, [](HMONITOR, HDC, LPRECT part, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<RECT>*>(data)->push_back(*part);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&parts)));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].right, 1280);
    EXPECT_EQ(parts[1].left, 1280);
    // A callback that returns FALSE ends the enumeration and makes the whole call return FALSE.
    EXPECT_FALSE(EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM) -> BOOL { return FALSE; }, 0));

    // Back to one screen: the second monitor's handle no longer names a monitor.
    platform::SetScreensForTesting(screens, 1);
    SetLastError(kSentinel);
    EXPECT_FALSE(GetMonitorInfoA(second, &primary));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MONITOR_HANDLE));
    SetLastError(kSentinel);
    // 12 is less than the 40 bytes of a MONITORINFO. The handle is still good here, so the error
    // must be about the parameter and not about the monitor.
    primary.cbSize = 12;
    EXPECT_FALSE(GetMonitorInfoA(first, &primary));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(DialogUnits, FromTheDialogFontsAverageWidthAndHeight) {
    const LONG units = GetDialogBaseUnits();
    // The average width is in the low word and the height in the high word. Ranges are checked
    // instead of exact values because both depend on the font found.
    const int width = units & 0xFFFF, height = (units >> 16) & 0xFFFF;
    EXPECT_GE(width, 5);
    EXPECT_LE(width, 10);
    EXPECT_GE(height, 12);
    EXPECT_LE(height, 20);

    SIZE small{}, large{};
    ASSERT_TRUE(platform::DialogFontBaseUnits("MS Shell Dlg", 8, small));
    ASSERT_TRUE(platform::DialogFontBaseUnits("MS Shell Dlg", 16, large));
    EXPECT_GT(large.cx, small.cx);
    EXPECT_GT(large.cy, small.cy);
    EXPECT_FALSE(platform::DialogFontBaseUnits("MS Shell Dlg", 0, small));

    // 4 horizontal units are one average character, 8 vertical ones a character's height.
    RECT r{4, 8, 8, 16};
    // With a base of 6 by 13, x becomes x * 6 / 4 and y becomes y * 13 / 8: left 4 gives 6, right
    // 8 gives 12, top 8 gives 13 and bottom 16 gives 26.
    platform::MapDialogUnits(SIZE{6, 13}, r);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 26);
    RECT rounded{1, 1, 0, 0};
    platform::MapDialogUnits(SIZE{6, 13}, rounded);
    EXPECT_EQ(rounded.left, 2); // 1.5 rounds up, as MulDiv does
    EXPECT_EQ(rounded.top, 2);  // 1.625
}

} // namespace
