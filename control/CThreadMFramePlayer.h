#pragma once
// The play loop of a multi-frame player window: one frame per interval, the time spent switching and
// painting counted against it. It stops only through its stop event and never waits for the window's
// thread, so the window can stop it synchronously from any of its handlers.
#include <atomic>

#include "dicomlib/CMyThread.h"

class CWndMPlayer;

class CThreadMFramePlayer : public CMyThread {
public:
    static constexpr int kIdle = -1;
    static constexpr int kPlaying = 1;

    ~CThreadMFramePlayer() override { Stop(); }
    // Borrowed: the window stops the thread before it goes.
    void SetWindow(CWndMPlayer* window) { m_window = window; }

    std::atomic<int> m_state{kIdle};

protected:
    DWORD Run() override;

private:
    CWndMPlayer* m_window = nullptr;
};
