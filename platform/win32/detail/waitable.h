#pragma once
// The wait machinery behind WaitForSingleObject/WaitForMultipleObjects.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/win32/detail/kernel_object.h"

namespace winkernel {

// One lock guards the state of every waitable object, so that a wait for several objects sees and takes
// them all at one instant, as WaitForMultipleObjects(waitAll) must. Lock order: the object namespace lock,
// then this one, then the handle table's. Never drop an object's last reference while holding it.
std::mutex& SyncMutex();

class Waitable;

// A thread blocked in a wait; registered with each object it waits for.
struct Waiter {
    std::condition_variable wake;
    bool waitAll = false;
    const std::vector<Waitable*>* objects = nullptr;
    int pulsedIndex = -1; // set by PulseEvent, which releases a waiter without leaving the event signalled
};

enum class Acquire { No, Yes, Abandoned };

class Waitable : public KernelObject {
public:
    using KernelObject::KernelObject;
    Waitable* AsWaitable() override { return this; }

    // SyncMutex held. Takes the object for the thread if it is signalled: consumes an auto-reset event,
    // owns a mutex. Sets pollAgain when the object can turn signalled without a notification (a lock held
    // by another process), so the waiter must look again after a short while.
    virtual Acquire TryAcquire(DWORD threadId, bool& pollAgain) = 0;
    // SyncMutex held. Gives back what TryAcquire took, when a wait for all objects cannot take them all.
    virtual void UndoAcquire(DWORD /*threadId*/, Acquire /*how*/) {}

    // SyncMutex held.
    void AddWaiter(Waiter* waiter) { m_waiters.push_back(waiter); }
    void RemoveWaiter(Waiter* waiter);
    void WakeWaiters();

protected:
    std::vector<Waiter*> m_waiters; // guarded by SyncMutex
};

// Waits as WaitForMultipleObjects does: the objects are already resolved and stay referenced by the caller.
DWORD WaitForObjects(const std::vector<Waitable*>& objects, bool waitAll, DWORD milliseconds);

// Called as a thread ends: its mutexes become abandoned and free.
void AbandonMutexesOf(DWORD threadId);

} // namespace winkernel
