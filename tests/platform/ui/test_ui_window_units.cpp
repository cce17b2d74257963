// A window's dialog units and its monitor.
#include <cstring>

#include "platform/gdi/fonts.h"
#include "platform/ui/monitors.h"
#include "platform/ui/sysinfo.h"
#include "tests/platform/ui/ui_fixture.h"

namespace uitest {
namespace {

// Checks how dialog units become pixels for a window and which monitor a window belongs to. The
// mapping test compares a window without a font of its own against the system base units, and one
// that answers WM_GETFONT against that font's units. The monitor test replaces the real screens
// with a made-up layout, which the teardown drops even when an assertion ends the test early.
class UiWindowUnits : public UiTest {
protected:
    void TearDown() override {
        platform::SetScreensForTesting(nullptr, 0);
        UiTest::TearDown();
    }
};

TEST_F(UiWindowUnits, MapDialogRectUsesTheWindowsFontOrTheSystemsUnits) {
    HWND plain = Keep(MakeTop(0, 0, 100, 100));
    const LONG system = GetDialogBaseUnits();
    // Four horizontal or eight vertical dialog units make one base unit, so 40 across gives 10
    // base widths and 16 down gives 2 base heights.
    RECT r{4, 8, 40, 16};
    ASSERT_TRUE(MapDialogRect(plain, &r));
    EXPECT_EQ(r.left, LOWORD(system));
    EXPECT_EQ(r.top, HIWORD(system));
    EXPECT_EQ(r.right, 10 * LOWORD(system));
    EXPECT_EQ(r.bottom, 2 * HIWORD(system));

    // A window with a font of its own maps with that font's units, as its dialog template was laid out.
    HWND withFont = Keep(MakeTop(0, 0, 100, 100));
    LOGFONTA lf{};
    lf.lfHeight = -32; // 24 points at 96 pixels per inch
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    // MapDialogRect learns the font through this reply, so the font must live until the mapping
    // below is done.
    Handlers::Get().On(withFont, WM_GETFONT, [font](HWND, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(font); });
    SIZE big{};
    ASSERT_TRUE(platform::DialogFontBaseUnits("Arial", 24, big));
    RECT f{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(withFont, &f));
    EXPECT_EQ(f.right, big.cx);
    EXPECT_EQ(f.bottom, big.cy);
    DeleteObject(font);

    SetLastError(kSentinel);
    HWND stale = MakeTop(0, 0, 10, 10);
    DestroyWindow(stale);
    EXPECT_FALSE(MapDialogRect(stale, &r));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(MapDialogRect(plain, nullptr));
}

TEST_F(UiWindowUnits, MonitorFromWindowTakesTheMonitorWithMostOfIt) {
    const RECT screens[] = {{0, 0, 1000, 800}, {1000, 0, 2000, 800}};
    platform::SetScreensForTesting(screens, 2);
    const HMONITOR first = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL);
    const HMONITOR second = MonitorFromPoint(POINT{1500, 10}, MONITOR_DEFAULTTONULL);
    // It spans x 900 to 1200: its left corner lies on the first screen, yet the larger share
    // decides.
    HWND left = Keep(MakeTop(900, 100, 300, 100));  // 100 on the first, 200 on the second
    HWND right = Keep(MakeTop(300, 100, 300, 100)); // all on the first
    HWND stale = MakeTop(0, 0, 10, 10);
    DestroyWindow(stale);
    struct Row {
        HWND hwnd;
        DWORD flags;
        HMONITOR expected;
    };
    // A destroyed window overlaps no monitor, so the flag alone picks the answer: null, or the
    // primary at the origin.
    const Row rows[] = {
        {left, MONITOR_DEFAULTTONULL, second},
        {right, MONITOR_DEFAULTTONULL, first},
        {stale, MONITOR_DEFAULTTONULL, nullptr},
        {stale, MONITOR_DEFAULTTOPRIMARY, first},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MonitorFromWindow(row.hwnd, row.flags), row.expected);
}

} // namespace
} // namespace uitest
