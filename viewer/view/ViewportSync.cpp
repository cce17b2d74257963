// Synchronisation of the viewports in multi-mode: the queues, the pass, the accumulator and the pins.
#include "viewer/view/ViewportSync.h"

#include <cstring>

#include "platform/com/olectl.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/view/CImageView.h"

// Each viewport has a record of changes waiting for its control. The one at kSyncAccumulator
// gathers the same changes, for viewports that must catch up later. The queues write these on one
// thread and the pass empties them on another, so they are touched under SyncLock.
ViewportSyncRecord gSyncRecords[kSyncRecords];
// A record whose viewport is -1 stands for a viewport that is not pinned.
ViewportPinRecord gPinRecords[kPinRecords];
std::atomic<SHORT> gPinnedCount{0};

namespace {

// Ties the critical section's life to a static object, so the lock must not be taken before this
// file's statics are constructed or after they are destroyed.
struct SyncLockOwner {
    SyncLockOwner() { InitializeCriticalSection(&gSyncLock); }
    ~SyncLockOwner() { DeleteCriticalSection(&gSyncLock); }
};

// The orientation letters (a, b, c, d) after each effect; invert (2) leaves them.
OrientationState Turned(const OrientationState& state, int effect) {
    const char* s = state.GetText();
    // A text of any other length has no four letters to permute and is returned as it is. From
    // abcd, a right turn gives dabc, a left turn bcda, the left-right mirror cbad and the
    // top-bottom mirror adcb.
    if (std::strlen(s) != OrientationState::kLength)
        return state;
    char out[OrientationState::kLength + 1] = {};
    switch (effect) {
    case kEffectTurnRight:
        out[0] = s[3], out[1] = s[0], out[2] = s[1], out[3] = s[2];
        break;
    case kEffectTurnLeft:
        out[0] = s[1], out[1] = s[2], out[2] = s[3], out[3] = s[0];
        break;
    case kEffectMirrorLR:
        out[0] = s[2], out[1] = s[1], out[2] = s[0], out[3] = s[3];
        break;
    case kEffectMirrorTB:
        out[0] = s[0], out[1] = s[3], out[2] = s[2], out[3] = s[1];
        break;
    default:
        return state;
    }
    return OrientationState(out);
}

} // namespace

CRITICAL_SECTION gSyncLock;
static SyncLockOwner s_syncLockOwner;

// ---- workers ----

ThreadObject::ThreadObject() : m_hStopEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

// Waits for the thread to end but does not ask it to, so a derived class has to signal the stop in
// its own destructor.
ThreadObject::~ThreadObject() {
    CloseThread();
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
}

// A plain wait that serves no COM calls, so the thread that owns the controls should pass only
// short times here.
BOOL ThreadObject::IsRunning(DWORD milliseconds) {
    return m_hThread && WaitForSingleObject(m_hThread, milliseconds) == WAIT_TIMEOUT;
}

// The event is auto-reset: a wait that succeeds consumes the request, so the caller must act on
// the first TRUE, as a second call would return FALSE.
BOOL ThreadObject::IsStopRequested(DWORD milliseconds) {
    return m_hStopEvent && WaitForSingleObject(m_hStopEvent, milliseconds) == WAIT_OBJECT_0;
}

void ThreadObject::WaitForEnd() {
    if (!m_hThread)
        return;
    // The thread may be calling controls this thread owns: serve those calls while waiting.
    DWORD index = 0;
    CoWaitForMultipleHandles(COWAIT_DEFAULT, INFINITE, 1, &m_hThread, &index);
}

// Only S_OK means the thread has ended; a timeout, and equally a failed wait, counts as still
// running.
BOOL ThreadObject::IsRunningServing(DWORD milliseconds) {
    if (!m_hThread)
        return FALSE;
    DWORD index = 0;
    return CoWaitForMultipleHandles(COWAIT_DEFAULT, milliseconds, 1, &m_hThread, &index) != S_OK;
}

void ThreadObject::CloseThread() {
    if (m_hThread) {
        WaitForEnd();
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_threadId = static_cast<DWORD>(-1);
}

// Stops here rather than in the base destructor, while the AThread part that Run uses still
// exists.
AThread::~AThread() {
    Stop();
}

BOOL AThread::Start() {
    if (!gMultiMode)
        return FALSE;
    // A pass under way is left alone. A change queued for a viewport it has already gone by stays
    // in that viewport's record until the next pass.
    if (IsRunning(50))
        return TRUE;
    // The last pass has ended but its handle is still open, since Stop does not close it.
    CloseThread();
    ResetEvent(m_hStopEvent); // a stop meant for the previous pass is not this one's
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, &AThread::ThreadEntry, this, 0, &id);
    if (!m_hThread) {
        m_threadId = static_cast<DWORD>(-1);
        return FALSE;
    }
    m_threadId = id;
    return TRUE;
}

BOOL AThread::Stop() {
    if (!IsRunning(50))
        return TRUE;
    SetEvent(m_hStopEvent);
    SwitchToThread();
    // Run looks at the event only between viewports, so this lasts until the viewport in hand is
    // finished.
    WaitForEnd();
    m_threadId = static_cast<DWORD>(-1);
    return TRUE;
}

DWORD WINAPI AThread::ThreadEntry(LPVOID self) {
    static_cast<AThread*>(self)->Run();
    return 0;
}

void AThread::Run() {
    const int count = m_view->m_nViewportCount;
    for (int i = 0; i < count && i < kMaxViewports; ++i) {
        // The wait also paces the pass: 20 viewports take at least about 200 ms. Viewports not
        // reached when a stop comes keep their queued changes.
        if (IsStopRequested(10))
            return;
        m_view->ApplyPendingSync(i);
    }
}

int CImageView::IsSyncRunning() {
    // Callers poll this from the GUI thread while the pass waits for that thread to run its control calls.
    return m_pSyncThread->IsRunningServing(10);
}

// ---- the pass, one viewport ----

void CImageView::ApplyPendingSync(int viewport) {
    ViewportSyncRecord taken;
    bool pinned = false, turn = false;
    {
        // The record is copied and emptied under the lock, and the control is called only after
        // its release. A control call may need the GUI thread, and if that thread were blocked on
        // this lock in a queue method, neither could go on.
        SyncLock lock;
        ViewportSyncRecord& record = gSyncRecords[viewport];
        taken = record;
        record.panX = record.panY = 0;
        record.zoom = 0;
        record.windowCentre = record.windowWidth = 0;
        record.invert = 0;
        pinned = gPinRecords[viewport].viewport != -1;
        // Compares end states instead of counting turns: a right turn followed by a left one
        // before the pass leaves current equal to lastSent, and nothing is sent.
        turn = !(record.current == record.lastSent);
        record.lastSent = record.current; // a pinned viewport or one without control drops it too
    }
    CDicomView* control = m_pViewports[viewport];
    if (pinned || !control || !control->GetControlUnknown())
        return;
    bool sent = false;
    if (taken.panX || taken.panY) {
        control->MovImage(static_cast<short>(taken.panX), static_cast<short>(taken.panY), 0);
        sent = true;
    }
    if (taken.zoom) {
        control->ZoomImage(static_cast<short>(taken.zoom), 0);
        sent = true;
    }
    if (turn) {
        control->SetEtatCour(1, taken.current.GetText(), 0, TRUE);
        sent = true;
    }
    if (taken.invert) {
        control->SetEtatCour(0, "", 0, TRUE);
        sent = true;
    }
    // Both values at zero mean that no window is queued; a centre of 0 with a width of 400 is
    // still sent.
    if (taken.windowCentre || taken.windowWidth) {
        control->AppliContrast(taken.windowCentre, taken.windowWidth, 0, 0);
        sent = true;
        // The viewport may have taken the focus since the window was queued, and the frame read it back
        // before this window came: the frame's thread reads it again.
        if (m_hWnd)
            ::PostMessage(m_hWnd, kWindowSyncedMessage, static_cast<WPARAM>(viewport), 0);
    }
    if (sent)
        control->Refresh();
}

LRESULT CImageView::OnWindowSynced(WPARAM viewport, LPARAM) {
    // The focus may have moved on between the post and this call, so it is compared again.
    if (static_cast<int>(viewport) == m_nFocused)
        ReadBackFocused();
    return 0;
}

// ---- queues ----

void CImageView::QueuePan(int dx, int dy, int source) {
    SyncLock lock;
    // Steps add up until the pass takes them: two pans of 5 from viewport 2 leave 10 in the other
    // records and nothing new in record 2, whose control has already moved.
    for (int i = 0; i < kSyncRecords; ++i)
        if (i != source) {
            gSyncRecords[i].panX += dx;
            gSyncRecords[i].panY += dy;
        }
}

void CImageView::QueueZoom(int step, int source) {
    SyncLock lock;
    for (int i = 0; i < kSyncRecords; ++i)
        if (i != source)
            gSyncRecords[i].zoom += step;
}

void CImageView::QueueWindow(int centre, int width, int source) {
    SyncLock lock;
    for (int i = 0; i < kSyncRecords; ++i) {
        // A window is an absolute value, so the latest replaces the one before instead of adding
        // to it. The source's entry is zeroed, or an older window still waiting there would
        // override the one just set.
        gSyncRecords[i].windowCentre = i == source ? 0 : centre;
        gSyncRecords[i].windowWidth = i == source ? 0 : width;
    }
}

void CImageView::QueueEffect(int effect, int source) {
    SyncLock lock;
    for (int i = 0; i < kSyncRecords; ++i) {
        ViewportSyncRecord& record = gSyncRecords[i];
        if (effect == kEffectInvert) {
            // Invert is a toggle, so two of them before a pass cancel out.
            record.invert = i == source ? 0 : (record.invert ? 0 : 1);
            continue;
        }
        record.current = Turned(record.current, effect);
        if (i == source)
            record.lastSent = record.current; // its own control made the change
    }
}

void CImageView::ResetSync(int fromViewport) {
    // Pinned viewports keep their position, and a negative start counts as 0. The records below
    // are all reset, the accumulator included, whatever the start.
    for (int i = std::max(fromViewport, 0); i < m_nViewportCount && i < kMaxViewports; ++i)
        if (CDicomView* control = GetViewport(i); control && !IsPinned(i))
            control->SetInitPosition();
    SyncLock lock;
    for (ViewportSyncRecord& record : gSyncRecords) {
        // The preset is the one value that outlives the reset.
        const LONG preset = record.preset;
        record = ViewportSyncRecord();
        record.preset = preset;
    }
}

// ---- the accumulator ----

void CImageView::ApplyAccumulatedSync(int force, int viewport) {
    CDicomView* control = GetViewport(viewport);
    if (!control || viewport >= kSyncAccumulator)
        return;
    ViewportSyncRecord sum;
    bool turn = false;
    {
        SyncLock lock;
        // The accumulator is only read, so its total stays available for the next viewport that
        // has to catch up.
        sum = gSyncRecords[kSyncAccumulator];
        turn = !(sum.current == sum.lastSent) || force;
        ViewportSyncRecord& record = gSyncRecords[viewport];
        // The sum already contains the viewport's own waiting steps. With 6 in the sum and 3 still
        // queued, leaving the 3 would make the next pass zoom to 9.
        if (sum.zoom)
            record.zoom = 0;
        if (sum.panX || sum.panY)
            record.panX = record.panY = 0;
        record.invert = 0;
        // With both set to the orientation sent below, the next pass finds no turn left to send.
        if (turn)
            record.current = record.lastSent = sum.current;
    }
    const bool nonDicom = IsNonDicomSeries();
    bool sent = false;
    if (!m_bTextShown) {
        control->SetHideShowText(1);
        sent = true;
    }
    if (sum.zoom) {
        control->ZoomImage(static_cast<short>(sum.zoom), 0);
        sent = true;
    }
    if (sum.panX || sum.panY) {
        control->MovImage(static_cast<short>(sum.panX), static_cast<short>(sum.panY), 0);
        sent = true;
    }
    if (nonDicom) {
        if (sum.windowCentre || sum.windowWidth) {
            control->AppliContrast(sum.windowCentre, sum.windowWidth, 0, 0);
            sent = true;
        }
        if (sum.preset != kNoPreset) {
            control->SetCurContrastSelected(static_cast<short>(sum.preset));
            sent = true;
        }
    }
    if (sum.invert) {
        control->SetEtatCour(0, "", 0, TRUE);
        sent = true;
    }
    if (turn) {
        control->SetEtatCour(1, sum.current.GetText(), 0, TRUE);
        sent = true;
    }
    if (sent || nonDicom)
        control->Refresh();
}

void CImageView::ResyncUnpinnedViewport(int viewport) {
    // With the pass stopped, it cannot send this viewport's queued steps while the whole sum is
    // being applied.
    m_pSyncThread->Stop(); // waits for the pass to end, serving its control calls meanwhile
    CDicomView* control = GetViewport(viewport);
    if (!control || viewport >= kSyncAccumulator)
        return;
    ViewportSyncRecord sum;
    {
        SyncLock lock;
        sum = gSyncRecords[kSyncAccumulator];
    }
    if (sum.zoom)
        control->ZoomImage(static_cast<short>(sum.zoom), 0);
    if (sum.panX || sum.panY)
        control->MovImage(static_cast<short>(sum.panX), static_cast<short>(sum.panY), 0);
    if (!IsNonDicomSeries()) {
        if (sum.windowCentre || sum.windowWidth)
            control->AppliContrast(sum.windowCentre, sum.windowWidth, 0, 0);
        if (sum.preset != kNoPreset)
            control->SetCurContrastSelected(static_cast<short>(sum.preset));
        OnNewFocus(static_cast<short>(viewport));
    }
    if (sum.invert)
        control->SetEtatCour(0, "", 0, TRUE);
    control->SetEtatCour(1, sum.current.GetText(), 0, TRUE);
    {
        // What was queued here is part of the sum just applied, so it is dropped before the pass
        // starts again.
        SyncLock lock;
        ViewportSyncRecord& record = gSyncRecords[viewport];
        if (sum.zoom)
            record.zoom = 0;
        if (sum.panX || sum.panY)
            record.panX = record.panY = 0;
        record.windowCentre = record.windowWidth = 0;
        if (sum.invert)
            record.invert = 0;
        record.current = record.lastSent = sum.current;
    }
    control->Refresh();
    // Starts a new pass for the viewports that the stop above may have cut off.
    if (!m_pSyncThread->IsRunning(50))
        m_pSyncThread->Start();
}

// ---- pins ----

void CImageView::PinViewport(int viewport, int controlState, const char* name) {
    if (viewport < 0 || viewport >= kPinRecords)
        return;
    bool newPin = false;
    {
        SyncLock lock;
        ViewportPinRecord& pin = gPinRecords[viewport];
        newPin = pin.viewport == -1; // pinning twice counts once
        pin.controlState = static_cast<SHORT>(controlState);
        pin.viewport = static_cast<SHORT>(viewport);
        // strncpy writes no terminator when the name has kNameChars characters or more, hence the
        // explicit one after it.
        std::strncpy(pin.name, name ? name : "", ViewportPinRecord::kNameChars);
        pin.name[ViewportPinRecord::kNameChars] = '\0';
    }
    if (newPin)
        ++gPinnedCount;
    PlaceControl(viewport, TRUE);
    PaintFrames(TRUE);
}

void CImageView::UnpinViewport(int controlState, int viewport) {
    CDicomView* control = GetViewport(viewport);
    if (!control || viewport >= kPinRecords)
        return;
    // The dataset is deleted only when no other viewport's control points to it, as that control
    // would be left with a dangling pointer.
    if (controlState == 0 && control->m_pDataset) {
        bool shared = false;
        for (int i = 0; i < m_nViewportCount && i < kMaxViewports; ++i)
            if (i != viewport && m_pViewports[i] && m_pViewports[i]->m_pDataset == control->m_pDataset)
                shared = true;
        if (!shared)
            DeleteControlOwnedDataset(viewport);
    }
    SetControlStat(viewport, 1);
    {
        SyncLock lock;
        // The pin has to be cleared before the resync starts a pass, because ApplyPendingSync
        // discards the changes of a viewport that is still pinned.
        gPinRecords[viewport].Clear();
    }
    ShowSeriesAgain();
    if (gMultiMode)
        ResyncUnpinnedViewport(viewport);
}
