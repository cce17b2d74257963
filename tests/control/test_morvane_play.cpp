// Real-time playback in a control, with a fake clock and wait so every run is the same: play once and in a
// loop, the frame delay against the read time, the speeds, manual steps, the frame scroll bar, and the
// sample disc's XA run shown frame by frame in order.
#include <algorithm>

#include "dicomlib/CLangFile.h"
#include "platform/ui/winuser.h"
#include "platform/win32/msgbox.h"
#include "platform/win32/threads.h"
#include "tests/control/PlayFixture.h"

namespace playtest {
namespace {

using MorvanePlay = PlayFixture;

// The control shows the frame (already shown: nothing to do).
#define GoTo(frame) ASSERT_TRUE(m_ctrl->GetShownFrame() == (frame) || m_ctrl->ShowFrame(frame))

FrameEvent Shown(int frame, int total = 5) {
    return {"Frame courant : " + std::to_string(frame) + "/" + std::to_string(total), 0, frame};
}

TEST_F(MorvanePlay, PlayOnceShowsEveryFrameThenEndsOnTheLastWithFlagOne) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    EXPECT_EQ(m_ctrl->GetFrameDelay(), 40u);
    TakeEvents();
    UseFakeTiming([](DWORD) { return false; });
    m_ctrl->SetPlayKind(1);
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    EXPECT_EQ(m_ctrl->IsPlayMFrameActive(), TRUE);
    ASSERT_TRUE(PumpUntilStopped());
    EXPECT_EQ(TakeEvents(), (std::vector<FrameEvent>{Shown(2), Shown(3), Shown(4), Shown(5), {" ", 1, 5}}));
    EXPECT_EQ(m_ctrl->IsPlayMFrameActive(), FALSE) << "a run that ended by itself leaves the play mode";
    EXPECT_EQ(m_ctrl->GetEngine().GetDrawMode(), CMorvane::DRAW_OFFSCREEN);
    EXPECT_EQ(::GetScrollPos(m_ctrl->m_hWnd, SB_VERT), 5);
}

TEST_F(MorvanePlay, PlayInALoopFollowsTheLastFrameWithTheFirst) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    TakeEvents();
    std::atomic<int> waits{0};
    // The seventh wait asks the loop to stop: six frames shown.
    UseFakeTiming([&waits](DWORD) { return ++waits == 7; });
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    EXPECT_EQ(m_ctrl->PlayRealTimeXA(), 1) << "already playing";
    ASSERT_TRUE(PumpUntil([this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events.size() == 6;
    }));
    m_ctrl->StopPlayImageMultiframe();
    EXPECT_FALSE(m_ctrl->IsPlaying());
    EXPECT_EQ(TakeEvents(),
              (std::vector<FrameEvent>{Shown(2), Shown(3), Shown(4), Shown(5), Shown(1), Shown(2)}));
    EXPECT_EQ(m_ctrl->IsPlayMFrameActive(), FALSE);
}

// The time a read takes counts against the delay; a read past the delay shows the frame at once and polls
// the stop for 1 ms; a delay of 0 or less is 1 ms.
TEST_F(MorvanePlay, TheWaitIsTheDelayLessTheReadTime) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    const struct {
        LONG delay;
        DWORD readCost;
        DWORD wait;
    } rows[] = {{40, 0, 40}, {40, 10, 30}, {40, 40, 0}, {40, 55, 1}, {0, 0, 1}, {-7, 0, 1}, {0, 3, 1}};
    for (const auto& r : rows) {
        m_ctrl->SetXASpeed(r.delay);
        std::vector<DWORD> waits;
        std::mutex lock;
        UseFakeTiming(
            [&](DWORD ms) {
                std::lock_guard<std::mutex> guard(lock);
                waits.push_back(ms);
                return true;
            },
            r.readCost);
        ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
        ASSERT_TRUE(PumpUntil([&] { return !m_ctrl->GetDisplayThread().IsRunning(0); }));
        m_ctrl->StopPlayImageMultiframe();
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_EQ(waits.size(), 1u) << r.delay << " " << r.readCost;
        EXPECT_EQ(waits[0], r.wait) << r.delay << " " << r.readCost;
    }
}

TEST_F(MorvanePlay, SpeedIsAThousandOverTheDelayAndNeverDividesByZero) {
    const struct {
        LONG set;
        LONG speed;
    } rows[] = {{40, 25}, {33, 30}, {1, 1000}, {0, 1000}, {-5, 1000}, {1000, 1}, {2000, 0}};
    for (const auto& r : rows) {
        m_ctrl->SetXASpeed(r.set);
        EXPECT_EQ(m_ctrl->GetXACurrentSpeed(), r.speed) << r.set;
    }
    EXPECT_EQ(m_ctrl->GetXASpeed(), 25) << "no file: the loader's default rate";
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
    EXPECT_EQ(m_ctrl->GetXASpeed(), 14) << "Frame Time 66.667";
    EXPECT_EQ(m_ctrl->GetXACurrentSpeed(), 14) << "the load sets the delay from the rate (1000 / 14)";
}

TEST_F(MorvanePlay, ManualStepsWithAndWithoutWrap) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    const struct {
        int from;
        bool next;
        BOOL wrap;
        LONG result;
        int shown;
    } rows[] = {
        {2, true, FALSE, 1, 3},  {5, true, FALSE, 0, 5},  {5, true, TRUE, 1, 1},
        {3, false, FALSE, 1, 2}, {1, false, FALSE, 0, 1}, {1, false, TRUE, 1, 5},
    };
    for (const auto& r : rows) {
        GoTo(r.from);
        PumpPending();
        TakeEvents();
        const LONG result = r.next ? m_ctrl->NextXAFrame(r.wrap) : m_ctrl->PreviousXAFrame(r.wrap);
        const std::string what =
            std::to_string(r.from) + (r.next ? " next" : " previous") + (r.wrap ? " wrap" : "");
        EXPECT_EQ(result, r.result) << what;
        EXPECT_EQ(m_ctrl->GetShownFrame(), r.shown) << what;
        EXPECT_EQ(::GetScrollPos(m_ctrl->m_hWnd, SB_VERT), r.shown) << what;
        EXPECT_EQ(TakeEvents(),
                  r.result ? std::vector<FrameEvent>{Shown(r.shown)} : std::vector<FrameEvent>{})
            << what;
    }
}

TEST_F(MorvanePlay, StepsAreRefusedWhilePlaying) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    std::atomic<bool> release{false};
    // The loop waits until the test lets it go: it is playing all along.
    UseFakeTiming([&release](DWORD) {
        while (!release)
            ::Sleep(1);
        return true;
    });
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    EXPECT_EQ(m_ctrl->NextXAFrame(TRUE), 0);
    EXPECT_EQ(m_ctrl->PreviousXAFrame(TRUE), 0);
    release = true;
    m_ctrl->StopPlayImageMultiframe();
    EXPECT_EQ(m_ctrl->GetShownFrame(), 1);
    EXPECT_EQ(m_ctrl->NextXAFrame(FALSE), 1) << "stopped again";
}

// The scroll bar's codes as the bar sends them: a thumb drag to 0 shows frame 1, a line down on the last
// frame changes nothing, a thumb position never moves.
TEST_F(MorvanePlay, ScrollCodesMoveThroughTheFrames) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("run.dcm", 5).c_str(), TRUE, 0, FALSE), 0);
    const struct {
        int from;
        UINT code;
        int position;
        int shown;
    } rows[] = {
        {3, SB_THUMBTRACK, 0, 1}, {3, SB_THUMBTRACK, 9, 5},    {3, SB_THUMBTRACK, 4, 4},
        {5, SB_LINEDOWN, 0, 5},   {3, SB_LINEDOWN, 0, 4},      {3, SB_PAGEUP, 0, 2},
        {1, SB_LINEUP, 0, 1},     {3, SB_THUMBPOSITION, 1, 3},
    };
    for (const auto& r : rows) {
        GoTo(r.from);
        PumpPending();
        TakeEvents();
        ::SendMessageA(m_ctrl->m_hWnd, WM_VSCROLL, MAKEWPARAM(r.code, r.position), 0);
        PumpPending();
        const std::string what = std::to_string(r.from) + " code " + std::to_string(r.code);
        EXPECT_EQ(m_ctrl->GetShownFrame(), r.shown) << what;
        EXPECT_EQ(::GetScrollPos(m_ctrl->m_hWnd, SB_VERT), r.shown) << what;
        EXPECT_EQ(TakeEvents(),
                  r.shown != r.from ? std::vector<FrameEvent>{Shown(r.shown)} : std::vector<FrameEvent>{})
            << what;
    }
}

// A drag during a run hides the overlay texts, and its release leaves them hidden while the run goes on.
// Whatever stops the run (the host, the end of a run played once, a load) brings them back, unless the host
// hid them.
TEST_F(MorvanePlay, WhateverStopsARunBringsBackTheTextsADragHid) {
    const std::string run = PutRun("run.dcm", 5), other = PutRun("other.dcm", 3);
    enum Stop { kHost, kRunEnd, kLoad };
    const char* names[] = {"the host's stop", "the end of a run played once", "a load"};
    for (const Stop stop : {kHost, kRunEnd, kLoad})
        for (const bool hidden : {false, true}) {
            SCOPED_TRACE(testing::Message() << names[stop] << (hidden ? ", texts hidden by the host" : ""));
            m_ctrl->ClearBitmap();
            ASSERT_EQ(m_ctrl->BuildBitmapFromFile(run.c_str(), TRUE, 0, FALSE), 0);
            m_ctrl->SetHideShowText(hidden ? 1 : 0);
            ASSERT_EQ(m_ctrl->GetHideShowText(), hidden ? 0 : 1);
            std::atomic<bool> release{false};
            UseFakeTiming([&release](DWORD) {
                while (!release)
                    ::Sleep(1);
                return false;
            });
            m_ctrl->SetPlayKind(stop == kRunEnd ? 1 : 0);
            ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
            const HWND hwnd = m_ctrl->m_hWnd;
            uitest::MousePress(hwnd, {100, 100});
            uitest::MouseMove(hwnd, {110, 104}, MK_LBUTTON);
            uitest::MouseMove(hwnd, {120, 108}, MK_LBUTTON);
            uitest::MouseRelease(hwnd, {120, 108});
            PumpPending();
            EXPECT_EQ(m_ctrl->GetHideShowText(), 0) << "hidden while the run goes on";
            release = true;
            switch (stop) {
            case kHost:
                m_ctrl->StopPlayImageMultiframe();
                break;
            case kRunEnd:
                ASSERT_TRUE(PumpUntilStopped());
                break;
            case kLoad:
                ASSERT_EQ(m_ctrl->BuildBitmapFromFile(other.c_str(), TRUE, 0, FALSE), 0);
                break;
            }
            EXPECT_FALSE(m_ctrl->IsPlaying());
            EXPECT_EQ(m_ctrl->GetHideShowText(), hidden ? 0 : 1);
        }
    m_ctrl->SetHideShowText(0);
    m_ctrl->ClearBitmap();
}

TEST_F(MorvanePlay, ASingleFramePlaysOnlyWhenThePlayKindIsNotZero) {
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 0) << "no image";
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(PutRun("one.dcm", 1).c_str(), TRUE, 0, FALSE), 0);
    EXPECT_EQ(m_ctrl->IsMultiFrame(), FALSE);
    EXPECT_EQ(m_ctrl->PlayRealTimeXA(), 0);
    TakeEvents();
    UseFakeTiming([](DWORD) { return false; });
    m_ctrl->SetPlayKind(1);
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    ASSERT_TRUE(PumpUntilStopped());
    EXPECT_EQ(TakeEvents(), (std::vector<FrameEvent>{{" ", 1, 1}}));
}

// The mark of each frame of the sample run: the x of the moving disc's bright pixels, in the control.
double DiscCentreX(HWND hwnd, const RECT& image) {
    const std::vector<DWORD> pixels = uitest::GrabPixels(hwnd, image);
    const int width = image.right - image.left;
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.bottom - image.top; ++y)
        for (int x = 0; x < width; ++x)
            if (GetRValue(pixels[static_cast<std::size_t>(y) * width + x]) > 180) {
                sum += x;
                ++count;
            }
    return count ? sum / count : -1;
}

TEST_F(MorvanePlay, TheSampleXaRunShowsEveryFrameInOrder) {
    ASSERT_EQ(m_ctrl->BuildBitmapFromFile(SampleXa().c_str(), TRUE, 0, FALSE), 0);
    PumpPending();
    TakeEvents();
    const RECT image = m_ctrl->GetEngine().GetImageRect();
    std::vector<double> marks;
    std::atomic<int> told{0};
    std::atomic<int> waits{0};
    // Each wait holds the loop until the previous frame was seen, so the picture probed is the one told.
    UseFakeTiming([&](DWORD) {
        const int k = waits++;
        while (told < k)
            ::Sleep(1);
        return false;
    });
    m_onFrame = [&](long flag, long) {
        if (flag == 0) {
            marks.push_back(DiscCentreX(m_ctrl->m_hWnd, image));
            ++told;
        }
    };
    m_ctrl->SetPlayKind(1);
    ASSERT_EQ(m_ctrl->PlayRealTimeXA(), 1);
    ASSERT_TRUE(PumpUntilStopped());
    m_onFrame = nullptr;
    std::vector<FrameEvent> expected;
    for (int f = 2; f <= 8; ++f)
        expected.push_back(Shown(f, 8));
    expected.push_back({" ", 1, 8});
    EXPECT_EQ(TakeEvents(), expected);
    ASSERT_EQ(marks.size(), 7u);
    EXPECT_GT(marks[0], 0) << "the disc of frame 2 is seen";
    for (std::size_t i = 1; i < marks.size(); ++i)
        EXPECT_GT(marks[i], marks[i - 1] + 1.0) << "frame " << i + 2;
    uitest::GrabToPng(m_ctrl->m_hWnd, "morvane_play_xa_last_frame");
}

} // namespace
} // namespace playtest
