#pragma once
// The base of the control module's worker threads. A subclass supplies the body (Run); the base starts the
// thread and stops it by signalling an auto-reset stop event, which the body polls with IsStopRequested,
// and waiting for the body to return.
//
// Rules for subclasses and owners:
// - A subclass calls Stop() first thing in its own destructor. The base destructor stops the thread too, but
//   by then the subclass's members are gone while its Run may still be using them.
// - The body returns as soon as IsStopRequested answers true: the answer consumes the signal, so a body that
//   goes on polling elsewhere would miss it and Stop would wait forever.
// - The body never waits for the thread that stops it (Stop blocks that thread until the body returns):
//   it posts to its window rather than sending.
// - Init, Start, Stop and IsRunning belong to the owner's thread; the body calls IsStopRequested only.
#include <atomic>

#include "platform/win32/wintypes.h"

class CMyThread {
public:
    CMyThread();
    virtual ~CMyThread();
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    // Stores the owner (the subclass's window or control) and creates the stop event, unsignalled. A
    // thread still running from an earlier Init is stopped first.
    HANDLE Init(LPVOID owner);
    // 1 when the thread was started or already runs; 0 before Init or when the thread cannot be made.
    int Start();
    // Waits that long for the thread's end: true while it still runs.
    bool IsRunning(DWORD milliseconds);
    // Waits that long for the stop signal: true once per signal.
    bool IsStopRequested(DWORD milliseconds);
    // Signals the body and waits for its end without a time limit; 1 also when nothing ran.
    int Stop();

protected:
    // The thread body; its result is the thread's exit code.
    virtual DWORD Run();

    LPVOID m_owner = nullptr;

private:
    static DWORD ThreadEntry(LPVOID self);
    void CloseHandles();

    static constexpr DWORD kNoThread = static_cast<DWORD>(-1);

    std::atomic<DWORD> m_threadId{kNoThread}; // the body may read it, e.g. for its log lines
    HANDLE m_thread = nullptr;
    HANDLE m_stopEvent = nullptr;
};
