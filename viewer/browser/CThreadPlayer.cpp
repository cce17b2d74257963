/*
 * Runs a worker thread that posts one step message at a time to the tree's window, waits until
 * StepDone reports it handled, then pauses for the cine interval. Start, Stop, StepDone and the
 * worker share three flags under m_lock, and m_changed wakes the worker early.
 */
#include "viewer/browser/CThreadPlayer.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/ui/winuser.h"
#include "viewer/shell/ViewerSettingsValues.h"

CThreadPlayer* gCinePlayer = nullptr;

int IsCineRunning() {
    return gCinePlayer && gCinePlayer->IsRunning() ? TRUE : FALSE;
}

CThreadPlayer::CThreadPlayer(HWND tree, int direction) : m_tree(tree), m_direction(direction) {}

CThreadPlayer::~CThreadPlayer() {
    Stop();
}

int CThreadPlayer::Start() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running)
        return TRUE;
    if (m_thread.joinable())
        m_thread.join(); // ended by itself: nothing to wait for
    m_stop = false;
    m_stepPending = false;
    try {
        m_thread = std::thread(&CThreadPlayer::Run, this);
    } catch (const std::system_error&) {
        return FALSE;
    }
    m_running = true;
    return TRUE;
}

int CThreadPlayer::Stop() {
    {
        // Set under the lock, so the worker cannot miss the wake between testing m_stop and going
        // to sleep.
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // Joined with the lock released, since the worker needs it to finish; a thread cannot join
    // itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = false;
    return TRUE;
}

bool CThreadPlayer::IsRunning() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running && !m_stop;
}

void CThreadPlayer::StepDone() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stepPending = false;
    }
    m_changed.notify_all();
}

void CThreadPlayer::Run() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stop) {
        if (m_direction != 0 && m_direction != 1) {
            m_changed.wait(hold, [this] { return m_stop; });
            break;
        }
        // Raised before posting, so a quick StepDone cannot be overwritten.
        m_stepPending = true;
        hold.unlock();
        ::PostMessageA(m_tree, kStepMessage, static_cast<WPARAM>(m_direction), 0);
        hold.lock();
        // The step is shown before the pause starts, so a slow image slows the cine instead of piling up.
        m_changed.wait(hold, [this] { return m_stop || !m_stepPending; });
        // Read anew for each step; a speed of 25 pauses 40 ms.
        const int speed = std::clamp(gCineSpeed.load(), kCineSpeedMin, kCineSpeedMax);
        m_changed.wait_for(hold, std::chrono::milliseconds(1000 / speed), [this] { return m_stop; });
    }
}
