#pragma once
// The display thread of a control: it steps through the control's multi-frame image in real time, reading
// each frame through the control's loader and showing it when the frame delay has passed. It never waits
// for the control's thread: it paints through a client DC and posts its news (kCmdFrameShown and
// kCmdPlayOnceEnded), so the owner can stop and join it from its own thread at any time.
#include <atomic>
#include <functional>

#include "dicomlib/CMyThread.h"
#include "dicomlib/CTimeCalculator.h"

class CMorvaneCtrl;

// The module's play kind: 0 plays in a loop; any other value plays once and stops at the last frame.
extern std::atomic<BYTE> gPlayKind;
// The module's manual-scroll flag, for the mouse input.
extern std::atomic<BOOL> gPlayManualScroll;

class CThreadDisplayer : public CMyThread {
public:
    // A wait of the loop on its stop event: true when the stop was asked. Tests give their own clock and
    // wait so that a run is the same every time.
    using Waiter = std::function<bool(DWORD milliseconds)>;

    CThreadDisplayer();
    ~CThreadDisplayer() override;

    // The control whose frames the loop shows (borrowed: the control joins the thread before it goes).
    // Prepares the stop event the first time.
    void SetControl(CMorvaneCtrl* control);
    // Null clock or empty wait: the tick count and the stop event.
    void SetTiming(CTimeCalculator::TickSource clock, Waiter wait);

    // 1 while stopped, 0 while playing; the loop leaves as soon as it reads 1.
    std::atomic<LONG> m_notPlaying{1};

protected:
    DWORD Run() override;

private:
    // One period: prepare the next frame, wait what remains of the delay, show it. False when the loop ends.
    bool PlayOnePeriod();
    bool Wait(DWORD milliseconds);

    CMorvaneCtrl* m_control = nullptr;
    CTimeCalculator m_stopwatch;
    Waiter m_wait;
};
