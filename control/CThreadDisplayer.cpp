/*
 * Plays frames in a loop that ends on m_notPlaying, on a wait that reports a stop, or after the
 * last frame when playing once. Run needs a control set beforehand and returns 0 without one; with
 * fewer than two playable frames it idles in 500 ms waits.
 */
#include "control/CThreadDisplayer.h"

#include "control/CMorvaneCtrl.h"

std::atomic<BYTE> gPlayKind{0};
std::atomic<BOOL> gPlayManualScroll{FALSE};

namespace {

constexpr DWORD kIdleWaitMs = 500;
constexpr DWORD kLatePollMs = 1;

} // namespace

CThreadDisplayer::CThreadDisplayer() = default;

CThreadDisplayer::~CThreadDisplayer() {
    // The thread must end here, while the members that Run uses still exist.
    m_notPlaying = 1;
    Stop();
}

void CThreadDisplayer::SetControl(CMorvaneCtrl* control) {
    if (control == m_control)
        return;
    m_notPlaying = 1;
    m_control = control;
    Init(control);
}

void CThreadDisplayer::SetTiming(CTimeCalculator::TickSource clock, Waiter wait) {
    m_stopwatch = CTimeCalculator(clock);
    m_wait = std::move(wait);
}

bool CThreadDisplayer::Wait(DWORD milliseconds) {
    return m_wait ? m_wait(milliseconds) : IsStopRequested(milliseconds);
}

bool CThreadDisplayer::PlayOnePeriod() {
    const BOOL wrap = gPlayKind == 0;
    m_stopwatch.Start();
    m_control->PrepareNextFrame();
    // The read counts against the delay: a slow read shortens the wait, a read past the delay shows at once.
    const long long remaining =
        static_cast<long long>(m_control->GetFrameDelay()) - static_cast<long long>(m_stopwatch.GetElapsed());
    // With a delay of 40 and a read of 15 the wait is 25; a read of 55 leaves -15, so the frame
    // shows at once and a 1 ms wait still notices a stop.
    if (remaining < 0) {
        if (m_notPlaying)
            return false;
        m_control->ShowNextFrame(TRUE, wrap);
        return !Wait(kLatePollMs);
    }
    if (Wait(static_cast<DWORD>(remaining)) || m_notPlaying)
        return false;
    m_control->ShowNextFrame(TRUE, wrap);
    return true;
}

DWORD CThreadDisplayer::Run() {
    if (!m_control)
        return 0;
    while (!m_notPlaying) {
        if (m_control->GetPlayableFrames() >= 2) {
            if (!PlayOnePeriod())
                break;
        } else if (Wait(kIdleWaitMs)) {
            break;
        }
        // Checked again so that a stop during the period does not post a play-once end.
        if (m_notPlaying)
            break;
        if (gPlayKind != 0 && m_control->IsAtLastFrame()) {
            m_control->PostPlayOnceEnded();
            break;
        }
    }
    return 1;
}
