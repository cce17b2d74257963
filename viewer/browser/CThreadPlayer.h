#pragma once
// The automatic cine: a worker that steps the series tree to the next (direction 0) or previous
// (direction 1) image at the cine speed until it is stopped, wrapping at either end. Each step is posted to
// the tree's window and done there by the user-interface thread, so the worker never waits for that thread
// without also watching its stop: stopping and joining from the user-interface thread cannot deadlock.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ui/ui_types.h"

class CThreadPlayer {
public:
    // The message the tree's window receives for one step; wParam is the direction.
    static constexpr UINT kStepMessage = 0x8000 + 0x43; // WM_APP range

    CThreadPlayer(HWND tree, int direction);
    ~CThreadPlayer();
    CThreadPlayer(const CThreadPlayer&) = delete;
    CThreadPlayer& operator=(const CThreadPlayer&) = delete;

    // TRUE when the cine runs after the call (also when it already ran).
    int Start();
    // Signals the worker and waits for it; it ends at its next test of the signal. TRUE.
    int Stop();
    bool IsRunning() const;
    // The tree's window has done the step the worker posted.
    void StepDone();

private:
    void Run();

    HWND m_tree;
    int m_direction;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::thread m_thread;
    bool m_stop = false, m_running = false, m_stepPending = false;
};

// The cine player while the automatic cine runs, null otherwise (user-interface thread only).
extern CThreadPlayer* gCinePlayer;
// TRUE when a cine player exists and runs.
int IsCineRunning();
