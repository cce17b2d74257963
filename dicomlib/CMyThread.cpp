#include "dicomlib/CMyThread.h"

#include "dicomlib/CLogFile.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"

CMyThread::CMyThread() = default;

CMyThread::~CMyThread() {
    Stop();
    CloseHandles();
}

void CMyThread::CloseHandles() {
    if (m_stopEvent)
        CloseHandle(m_stopEvent);
    m_stopEvent = nullptr;
    if (m_thread)
        CloseHandle(m_thread);
    m_thread = nullptr;
    m_threadId = kNoThread;
}

HANDLE CMyThread::Init(LPVOID owner) {
    // The body of a running thread polls the old event: it must end before that event goes.
    Stop();
    CloseHandles();
    m_owner = owner;
    m_stopEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    return m_stopEvent;
}

DWORD CMyThread::ThreadEntry(LPVOID self) {
    try {
        return static_cast<CMyThread*>(self)->Run();
    } catch (...) {
        // An exception leaving a thread would end the whole viewer.
        gLogFile.LOG_fn_Write("Exeption catcher dans CMyThread::Run");
        return static_cast<DWORD>(-1);
    }
}

int CMyThread::Start() {
    if (IsRunning(50))
        return 1;
    if (!m_stopEvent)
        return 0;
    // A stop signalled just as the previous body ended by itself is still pending: it must not end this run.
    ResetEvent(m_stopEvent);
    if (m_thread)
        CloseHandle(m_thread);
    m_thread = nullptr;
    DWORD id = 0;
    m_thread = CreateThread(nullptr, 0, &CMyThread::ThreadEntry, this, 0, &id);
    if (!m_thread) {
        m_threadId = kNoThread;
        return 0;
    }
    m_threadId = id;
    return 1;
}

bool CMyThread::IsRunning(DWORD milliseconds) {
    if (!m_thread)
        return false;
    return WaitForSingleObject(m_thread, milliseconds) == WAIT_TIMEOUT;
}

bool CMyThread::IsStopRequested(DWORD milliseconds) {
    if (!m_stopEvent)
        return false;
    return WaitForSingleObject(m_stopEvent, milliseconds) == WAIT_OBJECT_0;
}

int CMyThread::Stop() {
    if (!IsRunning(50))
        return 1;
    if (!m_stopEvent || !SetEvent(m_stopEvent))
        return 0;
    Sleep(0);
    WaitForSingleObject(m_thread, INFINITE);
    m_threadId = kNoThread;
    CloseHandle(m_thread);
    m_thread = nullptr;
    return 1;
}

DWORD CMyThread::Run() {
    return 1;
}
