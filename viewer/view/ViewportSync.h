#pragma once
// Synchronisation of the viewports in multi-mode: what one viewport did (pan, zoom, turns and mirrors,
// inversion, window) is queued for the others in one record per viewport and applied by one pass of a
// worker over the unpinned viewports. Record 20 accumulates everything since the last reset, to bring new
// and unpinned viewports in line. Pinned viewports keep their image and take no part.
#include <atomic>

#include "dicomlib/OrientationState.h"
#include "platform/win32/sync.h"
#include "platform/win32/threads.h"
#include "platform/win32/wintypes.h"

constexpr int kSyncRecords = 21;
constexpr int kSyncAccumulator = 20;
constexpr int kPinRecords = 20;
constexpr int kNoPreset = -2;

struct ViewportSyncRecord {
    LONG panX = 0, panY = 0;                // summed
    LONG windowCentre = 0, windowWidth = 0; // both 0: none
    LONG invert = 0;                        // nonzero: an inversion is pending
    LONG zoom = 0;                          // summed steps
    OrientationState current;               // LTRB at start
    OrientationState lastSent;              // as last sent to the viewport's control
    LONG preset = kNoPreset;                // -2 none, -1 user window; the accumulator's only
};

struct ViewportPinRecord {
    static constexpr int kNameChars = 64;
    SHORT controlState = -1; // the control's state reported with the pin, -1 free
    SHORT viewport = -1;     // -1 free
    char name[kNameChars + 1] = {};
    void Clear() {
        controlState = -1;
        viewport = -1;
        name[0] = '\0';
    }
};

// The records (21 and 20), the pinned count, and the lock guarding the sync records: held while they
// are read or written, never while a control is called.
extern ViewportSyncRecord gSyncRecords[kSyncRecords];
extern ViewportPinRecord gPinRecords[kPinRecords];
extern std::atomic<SHORT> gPinnedCount;
extern CRITICAL_SECTION gSyncLock;

// Holds gSyncLock for its scope: every read and write of the sync and pin records goes through one.
class SyncLock {
public:
    SyncLock() { EnterCriticalSection(&gSyncLock); }
    ~SyncLock() { LeaveCriticalSection(&gSyncLock); }
    SyncLock(const SyncLock&) = delete;
    SyncLock& operator=(const SyncLock&) = delete;
};

// The common layout of the viewer's workers: a thread, its id (-1 none) and an auto-reset stop event.
class ThreadObject {
public:
    ThreadObject();
    virtual ~ThreadObject();
    ThreadObject(const ThreadObject&) = delete;
    ThreadObject& operator=(const ThreadObject&) = delete;

    // TRUE when the thread still runs after waiting that long for it.
    BOOL IsRunning(DWORD milliseconds);
    // TRUE when the stop event is signalled within that time (the wait consumes the signal).
    BOOL IsStopRequested(DWORD milliseconds);
    // Waits for the thread to end; a GUI thread serves the control calls the thread makes meanwhile.
    void WaitForEnd();
    // As IsRunning, serving meanwhile the control calls the thread makes, so a caller polling from the
    // controls' own thread never holds the thread up.
    BOOL IsRunningServing(DWORD milliseconds);

protected:
    void CloseThread();

    std::atomic<DWORD> m_threadId{static_cast<DWORD>(-1)};
    HANDLE m_hThread = nullptr;
    HANDLE m_hStopEvent = nullptr;
};

class CImageView;

// The synchronisation pass: one run over the viewports per start.
class AThread : public ThreadObject {
public:
    explicit AThread(CImageView* view) : m_view(view) {}
    ~AThread() override;

    // TRUE when a pass runs after the call: FALSE in single mode or when no thread could be made.
    BOOL Start();
    // Ends a running pass and waits for it. TRUE.
    BOOL Stop();

private:
    static DWORD WINAPI ThreadEntry(LPVOID self);
    void Run();

    CImageView* m_view;
};
