// The progress window of long jobs: its percentage and caption, cancelling by Escape or by its button while
// the job pumps, the main window disabled while it is modal, and its position kept in the profile.
#include <string>

#include "platform/mfc/CRect.h"
#include "platform/mfc/CWinApp.h"
#include "platform/ui/input.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/registry.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"
#include "viewer/shell/CProgressWnd.h"

namespace {

using uitest::PumpPending;

// Gives each test a real, visible main window registered as the application's m_pMainWnd, because
// BeginModal disables that window and the tests read its enabled state. The position tests also
// depend on the registry path set up here.
class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir.RelocatePlatformFolders();
        // This key and the application name "Galdric" make up the path Software\Q7M\Galdric that
        // WriteProfile writes to; change one and the other must follow.
        m_app.SetRegistryKey("Q7M");
        const LPCSTR cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(m_main.CreateEx(0, cls, "main", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr));
        m_app.m_pMainWnd = &m_main;
    }
    void TearDown() override {
        // Detached before it is destroyed, since MFC posts a quit message when the window that
        // goes is still the main one.
        m_app.m_pMainWnd = nullptr;
        m_main.DestroyWindow();
        PumpPending();
    }

    static std::string Caption(const CWnd& wnd) {
        CString text;
        wnd.GetWindowText(text);
        return text.GetString();
    }
    // Stores a position as if an earlier window had saved it. Coordinates are DWORDs, so a
    // negative one is passed in its wrapped form. A failed ASSERT_EQ leaves only this helper, not
    // the calling test.
    static void WriteProfile(DWORD x, DWORD y) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Q7M\\Galdric\\Settings", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "X", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&x), sizeof x);
        RegSetValueExA(key, "Y", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&y), sizeof y);
        RegCloseKey(key);
    }

    // Members are destroyed in reverse order, so the folder outlives both the application and the
    // window.
    TempDir m_dir;
    CWinApp m_app{"Galdric"};
    CWnd m_main;
};

TEST(ProgressPercent, IsTheShareOfTheRangeOrZeroWithoutOne) {
    struct Case {
        int pos, min, max, percent;
    };
    // The share is measured from min and rounded down: 200 in 100..300 is 100 of 200, so 50, and
    // 199 of 200 is 99.5, so 99. An empty or reversed range gives 0. In the last case 50,000,000 *
    // 100 would overflow an int.
    const Case cases[] = {
        {0, 0, 0, 0},          {5, 0, 0, 0},         {100, 0, 200, 50},  {200, 100, 300, 50},
        {50, 100, 10, 0},      {300, 100, 300, 100}, {199, 0, 200, 99},
        {50'000'000, 0, 100'000'000, 50}, // beyond what 32-bit arithmetic holds
    };
    for (const Case& c : cases)
        EXPECT_EQ(CProgressWnd::Percent(c.pos, c.min, c.max), c.percent) << c.pos << " in " << c.min << ".." << c.max;
}

TEST_F(ProgressWindow, TheCaptionChangesOnlyWithThePercentage) {
    CProgressWnd progress;
    ASSERT_TRUE(progress.Create(nullptr, "Export JPEG"));
    EXPECT_EQ(Caption(progress), "Export JPEG");
    progress.SetRange(0, 200, 10);
    struct Step {
        int pos;
        const char* caption;
    };
    // The first change of the percentage replaces the title given by "Progress" and the percentage.
    const Step steps[] = {{1, "Export JPEG"}, {100, "Progress [50%]"}, {101, "Progress [50%]"},
                          {0, "Progress [0%]"}};
    for (const Step& s : steps) {
        progress.SetPos(s.pos);
        EXPECT_EQ(Caption(progress), s.caption) << s.pos;
    }
    // StepIt returns the position before the step. The step of 10 from SetRange moves it from 0 to
    // 10 of 200, which is 5%.
    EXPECT_EQ(progress.StepIt(), 0);
    EXPECT_EQ(Caption(progress), "Progress [5%]");
    progress.SetText("IMG00012.jpg");
    uitest::GrabToPng(progress.GetSafeHwnd(), "progress_window");
    // Text above, then the bar and the button on one row, every part inside the client area.
    CRect client, text, bar, button;
    // The client rectangle starts at the window's own origin while the other three are in screen
    // coordinates, so those are compared only with each other and the client only by its width.
    progress.GetClientRect(&client);
    GetWindowRect(GetDlgItem(progress.GetSafeHwnd(), CProgressWnd::kTextId), &text);
    GetWindowRect(GetDlgItem(progress.GetSafeHwnd(), CProgressWnd::kProgressId), &bar);
    GetWindowRect(GetDlgItem(progress.GetSafeHwnd(), CProgressWnd::kCancelId), &button);
    EXPECT_LT(text.bottom, button.top);
    EXPECT_LT(bar.right, button.left);
    EXPECT_EQ(client.Width(), 410);
}

TEST_F(ProgressWindow, EscapeCancelsOnlyWhenAllowedAndTheButtonAlways) {
    enum class Input { Escape, ClickCancel, ClickText };
    struct Case {
        bool modal;
        BOOL escapeAllowed;
        Input input;
        bool cancelled;
    };
    const Case cases[] = {
        {false, TRUE, Input::Escape, true},      {false, FALSE, Input::Escape, false},
        {true, TRUE, Input::Escape, true},       {true, FALSE, Input::Escape, false},
        {false, FALSE, Input::ClickCancel, true}, {true, FALSE, Input::ClickCancel, true},
        {true, TRUE, Input::ClickText, false},
    };
    for (const Case& c : cases) {
        CProgressWnd progress;
        ASSERT_TRUE(c.modal ? progress.BeginModal("Export") : progress.Create(nullptr, "Export"));
        EXPECT_EQ(IsWindowEnabled(m_main.GetSafeHwnd()), c.modal ? FALSE : TRUE);
        // Kept as a plain handle because a modal window is destroyed on cancelling, and IsWindow
        // below still needs the old value.
        const HWND hwnd = progress.GetSafeHwnd();
        const HWND cancel = GetDlgItem(hwnd, CProgressWnd::kCancelId);
        switch (c.input) {
        case Input::Escape:
            // GetFocus returns null when no window of this thread has the focus; the key then goes
            // to the progress window itself.
            uitest::KeyClick(GetFocus() ? GetFocus() : hwnd, VK_ESCAPE, 27);
            break;
        case Input::ClickCancel:
            uitest::MouseClick(cancel, POINT{5, 5});
            break;
        case Input::ClickText:
            uitest::MouseClick(GetDlgItem(hwnd, CProgressWnd::kTextId), POINT{5, 5});
            break;
        }
        // Whether Escape counts is decided by each pump call, not when the window is created.
        progress.PumpMessages(c.escapeAllowed);
        EXPECT_EQ(progress.m_bCancelled != 0, c.cancelled) << int(c.input) << " modal " << c.modal;
        if (c.cancelled && c.modal) {
            // Closed at once; the main window waits for the object to go.
            EXPECT_FALSE(IsWindow(hwnd));
            EXPECT_FALSE(IsWindowEnabled(m_main.GetSafeHwnd()));
            EXPECT_EQ(progress.SetPos(50), 0);
        }
        // After a modal cancel the window is already gone, yet this call is still what enables the
        // main window again.
        progress.DestroyWindow();
        EXPECT_TRUE(IsWindowEnabled(m_main.GetSafeHwnd()));
    }
}

// A main window whose posted work re-enters the progress window from inside its pump, as the export's
// other windows may while it runs; the third piece of work presses Escape.
class CBusyMain : public CWnd {
public:
    // Not owned. It must point to a living object for as long as a posted WM_APP can still arrive.
    CProgressWnd* m_pProgress = nullptr;
    int m_nCalls = 0;

protected:
    afx_msg LRESULT OnWork(WPARAM, LPARAM) {
        ++m_nCalls;
        m_pProgress->StepIt();
        m_pProgress->SetText("work");
        // This runs inside the job's own PumpMessages, so the window closes while that outer call
        // is still on the stack and has to return normally.
        if (m_nCalls == 3)
            uitest::KeyClick(::GetFocus() ? ::GetFocus() : m_pProgress->GetSafeHwnd(), VK_ESCAPE, 27);
        m_pProgress->PumpMessages(TRUE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBusyMain, CWnd)
ON_MESSAGE(WM_APP, OnWork)
END_MESSAGE_MAP()

TEST_F(ProgressWindow, AJobStopsWhenCancelledFromWorkItsPumpRuns) {
    CBusyMain busy;
    ASSERT_TRUE(busy.CreateEx(0, AfxRegisterWndClass(0), "busy", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr));
    m_app.m_pMainWnd = &busy;
    {
        // The inner scope ends the progress object before the check that busy is enabled again;
        // cancelling alone leaves it disabled.
        CProgressWnd progress;
        busy.m_pProgress = &progress;
        ASSERT_TRUE(progress.BeginModal("Export"));
        progress.SetRange(0, 10, 1);
        int steps = 0;
        // One message is posted per round, so the third round makes the third call, which cancels.
        // The increment still runs, giving 3 steps rather than 10.
        for (; steps < 10 && !progress.m_bCancelled; ++steps) {
            busy.PostMessage(WM_APP);
            progress.PumpMessages(TRUE);
        }
        EXPECT_EQ(busy.m_nCalls, 3);
        EXPECT_EQ(steps, 3);
        EXPECT_TRUE(progress.m_bCancelled);
        EXPECT_FALSE(busy.IsWindowEnabled());
    }
    EXPECT_TRUE(busy.IsWindowEnabled());
    // Moved off busy before that window is destroyed, for the same reason as in TearDown.
    m_app.m_pMainWnd = &m_main;
    busy.DestroyWindow();
}

TEST_F(ProgressWindow, ThePositionIsRestoredOnlyWhenItIsOnTheScreen) {
    const int screenCx = GetSystemMetrics(SM_CXSCREEN);
    const int screenCy = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        DWORD x, y;
        bool restored;
    };
    // Valid columns run from 0 to screenCx - 1, so screenCx is the first one outside. Either
    // coordinate being off the screen is enough to reject the pair.
    const Case cases[] = {
        {static_cast<DWORD>(-1), static_cast<DWORD>(-1), false},
        {static_cast<DWORD>(screenCx), 10, false},
        {10, static_cast<DWORD>(screenCy + 5), false},
        {40, 30, true},
    };
    for (const Case& c : cases) {
        // Written anew for each case, because a closing window saves its own position over these
        // values.
        WriteProfile(c.x, c.y);
        CProgressWnd progress;
        ASSERT_TRUE(progress.Create(&m_main, "Export"));
        CRect window, main;
        progress.GetWindowRect(&window);
        m_main.GetWindowRect(&main);
        if (c.restored) {
            EXPECT_EQ(window.TopLeft(), CPoint(static_cast<int>(c.x), static_cast<int>(c.y)));
        } else {
            // A rejected position centres the window on its parent. One pixel of difference is
            // allowed because halving an odd size rounds.
            EXPECT_LE(std::abs(window.CenterPoint().x - main.CenterPoint().x), 1) << c.x << "," << c.y;
            EXPECT_LE(std::abs(window.CenterPoint().y - main.CenterPoint().y), 1) << c.x << "," << c.y;
        }
    }
    // The last window saved where it was.
    CProgressWnd progress;
    ASSERT_TRUE(progress.Create(&m_main, "Export"));
    progress.SetWindowPos(nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Closed explicitly, since both objects live to the end of the test and the position must be
    // saved before the next Create reads it.
    progress.DestroyWindow();
    CProgressWnd again;
    ASSERT_TRUE(again.Create(&m_main, "Export"));
    CRect window;
    again.GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(70, 80));
}

} // namespace
