/*
 * Runs Win32 threads as detached pthreads. CreateThread makes a reference-counted ThreadObject,
 * enters it in the handle table and starts ThreadMain, which reports its id, waits out a suspended
 * start, runs the routine and then marks the object finished for waiters. The start, suspend and
 * exit fields are shared under SyncMutex, while priorities are only stored. Calls taking a thread
 * handle go through ResolveThread and treat the calling thread's pseudo handle as a case of its
 * own.
 */
#include "platform/win32/threads.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <string>

#include "platform/win32/detail/waitable.h"
#include "platform/win32/errors.h"

namespace winkernel {
namespace {

// ThreadMain holds its own reference, so the object outlives the last CloseHandle for as long as
// the thread runs.
class ThreadObject final : public Waitable {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : Waitable(ObjectType::Thread), m_start(start), m_parameter(parameter),
          m_suspendCount(suspended ? 1 : 0) {}

    // Acquiring changes nothing: a finished thread stays signalled, and every later wait on it
    // succeeds too.
    Acquire TryAcquire(DWORD, bool&) override { return m_finished ? Acquire::Yes : Acquire::No; }

    const LPTHREAD_START_ROUTINE m_start;
    const LPVOID m_parameter;
    // Atomic because the priority calls read and write it without taking SyncMutex.
    std::atomic<int> m_priority{THREAD_PRIORITY_NORMAL};
    // SyncMutex guards the rest.
    std::condition_variable m_startChanged;
    DWORD m_threadId = 0; // 0 until the thread runs
    DWORD m_suspendCount;
    bool m_finished = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

// A plain pointer is enough: ThreadMain's reference keeps the object alive and the pointer is
// cleared before that reference goes.
thread_local ThreadObject* tCurrentThread = nullptr; // the object of a thread made by CreateThread
thread_local int tForeignThreadPriority = THREAD_PRIORITY_NORMAL; // for the other threads
// Cached kernel id; 0 means it has not been asked for yet.
thread_local DWORD tThreadId = 0;

// The child of fork() is a new thread with the parent's thread-local values.
void ForgetThreadIdAfterFork() {
    // Back to 0, so the child's next GetCurrentThreadId asks the kernel instead of repeating the
    // parent's id.
    tThreadId = 0;
}
// Initialising this constant is what registers the handler; the third argument is the one run in
// the child.
const int kAtForkRegistered = pthread_atfork(nullptr, nullptr, ForgetThreadIdAfterFork);

void* ThreadMain(void* argument) {
    std::shared_ptr<ThreadObject> self;
    {
        // The heap-allocated pointer carries one reference through the void* argument. Once the
        // thread has started, it is freed here and nowhere else.
        auto* passed = static_cast<std::shared_ptr<ThreadObject>*>(argument);
        self = std::move(*passed);
        delete passed;
    }
    tCurrentThread = self.get();
    const DWORD threadId = GetCurrentThreadId();
    {
        std::unique_lock<std::mutex> held(SyncMutex());
        // The id is published before the suspension wait; otherwise CreateThread would block on a
        // thread created suspended.
        self->m_threadId = threadId;
        self->m_startChanged.notify_all();
        self->m_startChanged.wait(held, [&] { return self->m_suspendCount == 0; });
    }
    // Called without SyncMutex, so the routine can itself wait, create threads or resume others.
    const DWORD exitCode = self->m_start(self->m_parameter);
    // As on Windows, the mutexes the thread still owns are abandoned before its handle is signalled.
    AbandonMutexesOf(threadId);
    {
        std::lock_guard<std::mutex> held(SyncMutex());
        // Code and flag change under one lock, so GetExitCodeThread never sees a finished thread
        // without its exit code.
        self->m_exitCode = exitCode;
        self->m_finished = true;
        self->WakeWaiters();
    }
    tCurrentThread = nullptr;
    return nullptr;
}

// The thread object of a handle, nullptr with ERROR_INVALID_HANDLE. The pseudo handle of the current thread
// gives its object when CreateThread made it, else nullptr without error (isCurrent set).
std::shared_ptr<ThreadObject> ResolveThread(HANDLE handle, bool& isCurrent) {
    isCurrent = handle == CurrentThreadPseudoHandle();
    // A null result with isCurrent set is no failure: the callers test the flag and answer for the
    // calling thread themselves.
    if (isCurrent)
        return nullptr;
    return KernelHandles().ResolveAs<ThreadObject>(handle, ObjectType::Thread);
}

// Values between the named levels are refused, for example 3 or -5.
bool IsValidPriority(int priority) {
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return true;
    default:
        return false;
    }
}

} // namespace
} // namespace winkernel

using namespace winkernel;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<ThreadObject> thread;
    std::shared_ptr<ThreadObject>* passed = nullptr;
    try {
        thread = std::make_shared<ThreadObject>(start, parameter, (creationFlags & CREATE_SUSPENDED) != 0);
        passed = new std::shared_ptr<ThreadObject>(thread);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The handle is made before the thread, so a failure here leaves no running thread to undo.
    HANDLE handle = KernelHandles().Insert(thread);
    if (!handle) {
        delete passed;
        return nullptr;
    }
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nobody joins these threads; their end is seen through the ThreadObject, so pthreads may free
    // its own resources at once.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0) {
        const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
        const SIZE_T minimum = static_cast<SIZE_T>(PTHREAD_STACK_MIN);
        SIZE_T size = stackSize < minimum ? minimum : stackSize;
        // Rounds up to whole pages: with 4096-byte pages 100000 becomes 102400. The test keeps the
        // addition from wrapping for sizes near the maximum.
        if (size <= ~SIZE_T{0} - page)
            size = (size + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, size); // a size the system refuses leaves the default
    }
    pthread_t native;
    const int error = pthread_create(&native, &attributes, ThreadMain, passed);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // ThreadMain never ran, so the reference meant for it is still owned here.
        delete passed;
        CloseHandle(handle);
        SetLastError(error == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ErrnoToWin32Error(error));
        return nullptr;
    }
    DWORD id;
    {
        // Windows hands the id back at once; here the thread tells its kernel id as it starts.
        std::unique_lock<std::mutex> held(SyncMutex());
        // The predicate also covers a thread that reported its id before this wait began.
        thread->m_startChanged.wait(held, [&] { return thread->m_threadId != 0; });
        id = thread->m_threadId;
    }
    if (threadId)
        *threadId = id;
    return handle;
}

// For a thread created suspended the first call returns 1 and lets it start; the next returns 0.
// The count stops at 0 and never wraps.
DWORD ResumeThread(HANDLE handle) {
    bool isCurrent = false;
    std::shared_ptr<ThreadObject> thread = ResolveThread(handle, isCurrent);
    if (isCurrent)
        return 0; // the calling thread runs
    if (!thread)
        return static_cast<DWORD>(-1);
    std::lock_guard<std::mutex> held(SyncMutex());
    const DWORD previous = thread->m_suspendCount;
    if (previous != 0 && --thread->m_suspendCount == 0)
        thread->m_startChanged.notify_all();
    return previous;
}

// A routine that itself returns 259 looks the same as a running thread; waiting on the handle
// tells them apart.
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool isCurrent = false;
    std::shared_ptr<ThreadObject> thread = ResolveThread(handle, isCurrent);
    if (isCurrent) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    if (!thread)
        return FALSE;
    std::lock_guard<std::mutex> held(SyncMutex());
    *exitCode = thread->m_finished ? thread->m_exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId() {
    if (tThreadId == 0)
        tThreadId = static_cast<DWORD>(syscall(SYS_gettid));
    return tThreadId;
}

HANDLE GetCurrentThread() {
    return CurrentThreadPseudoHandle();
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    bool isCurrent = false;
    std::shared_ptr<ThreadObject> thread = ResolveThread(handle, isCurrent);
    if (!thread && !isCurrent)
        return FALSE;
    // Checked after the handle, so when both are bad the handle's error is the one reported.
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread)
        thread->m_priority = priority;
    else if (tCurrentThread)
        tCurrentThread->m_priority = priority;
    else
        tForeignThreadPriority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    bool isCurrent = false;
    std::shared_ptr<ThreadObject> thread = ResolveThread(handle, isCurrent);
    if (thread)
        return thread->m_priority;
    // The error value lies outside the accepted priorities, so it cannot be mistaken for one.
    if (!isCurrent)
        return THREAD_PRIORITY_ERROR_RETURN;
    return tCurrentThread ? tCurrentThread->m_priority.load() : tForeignThreadPriority;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause() returns after each handled signal, hence the loop.
        for (;;)
            pause();
    }
    // 2500 ms becomes 2 s and 500000000 ns, keeping the nanoseconds below one second as nanosleep
    // requires.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left, so a signal does not restart the whole sleep.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

BOOL SwitchToThread() {
    return sched_yield() == 0 ? TRUE : FALSE;
}

BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) {
    // An id above INT_MAX would not fit a positive pid_t.
    if (!sessionId || processId == 0 || processId > static_cast<DWORD>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string base = "/proc/" + std::to_string(processId);
    if (access(base.c_str(), F_OK) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The file holds a decimal number; anything else counts as no session.
    DWORD session = 1;
    const int fd = open((base + "/sessionid").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[24];
        const ssize_t length = read(fd, text, sizeof text);
        close(fd);
        unsigned long long value = 0;
        ssize_t digits = 0;
        // A failed read gives length -1 and skips the loop. Stopping once the value exceeds 32
        // bits keeps the 64-bit sum from overflowing, however many digits follow.
        while (digits < length && text[digits] >= '0' && text[digits] <= '9' && value <= 0xFFFFFFFFull) {
            value = value * 10 + static_cast<unsigned>(text[digits] - '0');
            ++digits;
        }
        // "3" gives session 3; 0 and 4294967295, the kernel's mark for an unset session, keep the
        // 1.
        if (digits > 0 && value != 0 && value < 0xFFFFFFFFull)
            session = static_cast<DWORD>(value);
    }
    *sessionId = session;
    return TRUE;
}
