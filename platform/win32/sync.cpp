#include "platform/win32/sync.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <unordered_map>

#include "platform/win32/detail/named_objects.h"
#include "platform/win32/detail/waitable.h"
#include "platform/win32/errors.h"
#include "platform/win32/threads.h"

namespace winkernel {
namespace {

class MutexObject;

struct SyncState {
    std::mutex lock;
    MutexObject* ownedHead = nullptr; // mutexes that have an owner thread, to abandon them when it ends
};

SyncState& State() {
    // Never destroyed: threads ending during process exit still abandon their mutexes through it.
    static SyncState* state = new SyncState;
    return *state;
}

// Names of the process's events and mutexes. The entry of a dying object stays until its destructor has let
// go of the name (and of its lock file), so a new object of that name never meets a stale one.
class ObjectNamespace {
public:
    std::mutex lock;

    // Namespace lock held: the live object of that name, or nullptr once there is none.
    std::shared_ptr<KernelObject> Find(std::unique_lock<std::mutex>& held, const std::string& key) {
        for (;;) {
            const auto it = m_entries.find(key);
            if (it == m_entries.end())
                return nullptr;
            if (std::shared_ptr<KernelObject> object = it->second.ref.lock())
                return object;
            m_changed.wait(held);
        }
    }
    // Namespace lock held. May throw std::bad_alloc.
    void Add(const std::string& key, const std::shared_ptr<KernelObject>& object) {
        m_entries[key] = Entry{object, object.get()};
    }
    // Namespace lock held.
    void Erase(const std::string& key, const KernelObject* object) {
        const auto it = m_entries.find(key);
        if (it != m_entries.end() && it->second.raw == object) {
            m_entries.erase(it);
            m_changed.notify_all();
        }
    }

private:
    struct Entry {
        std::weak_ptr<KernelObject> ref;
        const KernelObject* raw;
    };
    std::unordered_map<std::string, Entry> m_entries;
    std::condition_variable m_changed;
};

ObjectNamespace& Names() {
    static ObjectNamespace* names = new ObjectNamespace;
    return *names;
}

class EventObject final : public Waitable {
public:
    EventObject(bool manualReset, bool signalled, std::string key)
        : Waitable(ObjectType::Event), m_manualReset(manualReset), m_signalled(signalled),
          m_key(std::move(key)) {}
    ~EventObject() override {
        if (!m_key.empty()) {
            std::lock_guard<std::mutex> names(Names().lock);
            Names().Erase(m_key, this);
        }
    }

    Acquire TryAcquire(DWORD, bool&) override {
        if (!m_signalled)
            return Acquire::No;
        if (!m_manualReset)
            m_signalled = false;
        return Acquire::Yes;
    }
    void UndoAcquire(DWORD, Acquire) override {
        if (!m_manualReset)
            m_signalled = true;
    }

    // SyncMutex held, as for the ones below.
    void Set() {
        m_signalled = true;
        WakeWaiters();
    }
    void Reset() { m_signalled = false; }
    void Pulse() {
        for (Waiter* waiter : m_waiters) {
            if (waiter->waitAll || waiter->pulsedIndex >= 0)
                continue;
            const std::vector<Waitable*>& objects = *waiter->objects;
            waiter->pulsedIndex =
                static_cast<int>(std::find(objects.begin(), objects.end(), this) - objects.begin());
            waiter->wake.notify_one();
            if (!m_manualReset)
                break;
        }
        m_signalled = false;
    }

private:
    const bool m_manualReset;
    bool m_signalled; // SyncMutex
    const std::string m_key;
};

void EnsureThreadExitHook(DWORD threadId);

class MutexObject final : public Waitable {
public:
    MutexObject(std::string key, std::unique_ptr<CrossProcessLock> shared)
        : Waitable(ObjectType::Mutex), m_key(std::move(key)), m_shared(std::move(shared)) {}
    ~MutexObject() override {
        std::unique_lock<std::mutex> names;
        if (!m_key.empty())
            names = std::unique_lock<std::mutex>(Names().lock);
        {
            std::lock_guard<std::mutex> held(SyncMutex());
            if (m_count != 0)
                UnlinkOwned();
        }
        m_shared.reset(); // closing the lock file gives up the name, and the ownership, to other processes
        if (!m_key.empty())
            Names().Erase(m_key, this);
    }

    Acquire TryAcquire(DWORD threadId, bool& pollAgain) override {
        if (m_count != 0) {
            if (m_owner != threadId || m_count == kMaxRecursion)
                return Acquire::No;
            ++m_count;
            return Acquire::Yes;
        }
        if (m_shared && !m_shared->TryOwn()) {
            pollAgain = true;
            return Acquire::No;
        }
        EnsureThreadExitHook(threadId);
        m_owner = threadId;
        m_count = 1;
        LinkOwned();
        const Acquire how = m_abandoned ? Acquire::Abandoned : Acquire::Yes;
        m_abandoned = false;
        return how;
    }
    void UndoAcquire(DWORD, Acquire how) override {
        if (--m_count == 0) {
            Free();
            m_abandoned = how == Acquire::Abandoned;
        }
    }

    // SyncMutex held, as for the ones below.
    bool Release(DWORD threadId) {
        if (m_count == 0 || m_owner != threadId)
            return false;
        if (--m_count == 0) {
            Free();
            WakeWaiters();
        }
        return true;
    }
    void Abandon() {
        m_count = 0;
        Free();
        m_abandoned = true;
        WakeWaiters();
    }
    DWORD Owner() const { return m_count != 0 ? m_owner : 0; }
    MutexObject* NextOwned() const { return m_nextOwned; }

private:
    static constexpr DWORD kMaxRecursion = 0x7FFFFFFF;

    void Free() {
        m_owner = 0;
        UnlinkOwned();
        if (m_shared)
            m_shared->Disown();
    }
    void LinkOwned() {
        SyncState& state = State();
        m_prevOwned = nullptr;
        m_nextOwned = state.ownedHead;
        if (m_nextOwned)
            m_nextOwned->m_prevOwned = this;
        state.ownedHead = this;
    }
    void UnlinkOwned() {
        SyncState& state = State();
        if (m_prevOwned)
            m_prevOwned->m_nextOwned = m_nextOwned;
        else if (state.ownedHead == this)
            state.ownedHead = m_nextOwned;
        if (m_nextOwned)
            m_nextOwned->m_prevOwned = m_prevOwned;
        m_prevOwned = m_nextOwned = nullptr;
    }

    const std::string m_key;
    std::unique_ptr<CrossProcessLock> m_shared; // named mutexes only
    // SyncMutex guards the rest.
    DWORD m_owner = 0;
    DWORD m_count = 0;
    bool m_abandoned = false;
    MutexObject* m_prevOwned = nullptr;
    MutexObject* m_nextOwned = nullptr;
};

// Abandons the mutexes a thread still owns when it ends, whoever created the thread.
struct ThreadExitHook {
    DWORD threadId;
    ~ThreadExitHook() { AbandonMutexesOf(threadId); }
};

void EnsureThreadExitHook(DWORD threadId) {
    thread_local ThreadExitHook hook{threadId};
    (void)hook;
}

// Unregisters a waiter from every object it was added to, on every way out of a wait. SyncMutex held.
class Registration {
public:
    explicit Registration(Waiter& waiter) : m_waiter(waiter) {}
    ~Registration() {
        for (std::size_t i = 0; i < m_added; ++i)
            (*m_waiter.objects)[i]->RemoveWaiter(&m_waiter);
    }
    void AddAll() {
        for (; m_added < m_waiter.objects->size(); ++m_added)
            (*m_waiter.objects)[m_added]->AddWaiter(&m_waiter);
    }
    bool Done() const { return m_added != 0; }

private:
    Waiter& m_waiter;
    std::size_t m_added = 0;
};

// Takes what the wait asks for, if it is there now. SyncMutex held.
bool TryTake(const std::vector<Waitable*>& objects, bool waitAll, DWORD self, bool& pollAgain,
             DWORD& result) {
    if (!waitAll) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const Acquire how = objects[i]->TryAcquire(self, pollAgain);
            if (how != Acquire::No) {
                result = (how == Acquire::Abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + DWORD(i);
                return true;
            }
        }
        return false;
    }
    Acquire taken[MAXIMUM_WAIT_OBJECTS];
    std::size_t count = 0;
    std::size_t abandonedAt = objects.size();
    for (; count < objects.size(); ++count) {
        taken[count] = objects[count]->TryAcquire(self, pollAgain);
        if (taken[count] == Acquire::No)
            break;
        if (taken[count] == Acquire::Abandoned && abandonedAt == objects.size())
            abandonedAt = count;
    }
    if (count == objects.size()) {
        result = abandonedAt != objects.size() ? WAIT_ABANDONED_0 + DWORD(abandonedAt) : WAIT_OBJECT_0;
        return true;
    }
    while (count-- > 0)
        objects[count]->UndoAcquire(self, taken[count]);
    return false;
}

} // namespace

std::mutex& SyncMutex() {
    return State().lock;
}

void Waitable::RemoveWaiter(Waiter* waiter) {
    const auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end())
        m_waiters.erase(it);
}

void Waitable::WakeWaiters() {
    for (Waiter* waiter : m_waiters)
        waiter->wake.notify_one();
}

DWORD WaitForObjects(const std::vector<Waitable*>& objects, bool waitAll, DWORD milliseconds) {
    using Clock = std::chrono::steady_clock;
    const DWORD self = GetCurrentThreadId();
    const Clock::time_point deadline = milliseconds == INFINITE
                                           ? Clock::time_point::max()
                                           : Clock::now() + std::chrono::milliseconds(milliseconds);
    // A lock held by another process sends no notification: look again after a delay that grows to a few ms.
    Clock::duration pollDelay = std::chrono::milliseconds(1);
    const Clock::duration maxPollDelay = std::chrono::milliseconds(8);

    Waiter waiter;
    waiter.waitAll = waitAll;
    waiter.objects = &objects;
    std::unique_lock<std::mutex> held(SyncMutex());
    Registration registration(waiter);
    for (;;) {
        if (waiter.pulsedIndex >= 0)
            return WAIT_OBJECT_0 + DWORD(waiter.pulsedIndex);
        bool pollAgain = false;
        DWORD result = WAIT_TIMEOUT;
        if (TryTake(objects, waitAll, self, pollAgain, result))
            return result;
        if (milliseconds == 0)
            return WAIT_TIMEOUT;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        if (!registration.Done())
            registration.AddAll();
        if (pollAgain) {
            waiter.wake.wait_for(held, std::min(pollDelay, deadline - now));
            pollDelay = std::min(pollDelay * 2, maxPollDelay);
        } else if (milliseconds == INFINITE) {
            waiter.wake.wait(held);
        } else {
            waiter.wake.wait_until(held, deadline);
        }
    }
}

void AbandonMutexesOf(DWORD threadId) {
    std::lock_guard<std::mutex> held(SyncMutex());
    for (MutexObject* mutex = State().ownedHead; mutex;) {
        MutexObject* next = mutex->NextOwned();
        if (mutex->Owner() == threadId)
            mutex->Abandon();
        mutex = next;
    }
}

} // namespace winkernel

using namespace winkernel;

// ---- critical sections ----

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Opaque) && alignof(pthread_mutex_t) <= 8);

static pthread_mutex_t* NativeSection(LPCRITICAL_SECTION section) {
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->Opaque));
}

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    if (!section)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (section->Opaque) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
    InitializeCriticalSection(section);
    return section ? TRUE : FALSE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    if (section)
        pthread_mutex_lock(NativeSection(section));
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    return section && pthread_mutex_trylock(NativeSection(section)) == 0 ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (section)
        pthread_mutex_unlock(NativeSection(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (section)
        pthread_mutex_destroy(NativeSection(section));
}

// ---- named objects ----

namespace {

enum class NameUse { Create, Open };

// A handle to a new unnamed object; the last error is ERROR_SUCCESS on success, as Create* leaves it.
HANDLE InsertNew(const std::shared_ptr<KernelObject>& object) {
    HANDLE handle = KernelHandles().Insert(object);
    if (handle)
        SetLastError(ERROR_SUCCESS);
    return handle;
}

// Creates or opens a named object of the type: a new handle to the live object of that name, else to the
// one make(key, heldElsewhere, error) returns (nullptr with error set when it cannot be made; heldElsewhere
// set when another process holds the name). The last error ends as Windows leaves it: ERROR_ALREADY_EXISTS
// when Create found the name taken, ERROR_SUCCESS when Create made it, unchanged by a successful Open. object
// keeps the reference, so that the caller drops it only after the namespace lock. May throw std::bad_alloc.
template <class Make>
HANDLE InsertNamed(LPCSTR name, ObjectType type, NameUse use, std::shared_ptr<KernelObject>& object,
                   Make&& make) {
    std::string key;
    DWORD error = ERROR_SUCCESS;
    if (!ObjectNameKey(name, key, error)) {
        SetLastError(error);
        return nullptr;
    }
    HANDLE handle = nullptr;
    {
        std::unique_lock<std::mutex> names(Names().lock);
        object = Names().Find(names, key);
        bool exists = object != nullptr;
        if (!object) {
            object = make(key, exists, error);
            if (!object) {
                SetLastError(error);
                return nullptr;
            }
            Names().Add(key, object);
        }
        if (object->Type() != type) {
            error = ERROR_INVALID_HANDLE;
        } else {
            handle = KernelHandles().Insert(object);
            if (handle && use == NameUse::Create)
                error = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
            else
                error = GetLastError(); // Open leaves the caller's last error on success
        }
    }
    SetLastError(error);
    return handle;
}

} // namespace

// ---- events ----

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    std::shared_ptr<KernelObject> object; // dropped only after the namespace lock
    try {
        if (!name || !*name)
            return InsertNew(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE, ""));
        const auto make = [&](const std::string& key, bool&, DWORD&) {
            return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE, key);
        };
        return InsertNamed(name, ObjectType::Event, NameUse::Create, object, make);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

namespace {

// Changes an event's state under the wait lock.
BOOL ChangeEvent(HANDLE handle, void (EventObject::*change)()) {
    std::shared_ptr<EventObject> event = KernelHandles().ResolveAs<EventObject>(handle, ObjectType::Event);
    if (!event)
        return FALSE;
    std::lock_guard<std::mutex> held(SyncMutex());
    ((*event).*change)();
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE handle) {
    return ChangeEvent(handle, &EventObject::Set);
}

BOOL ResetEvent(HANDLE handle) {
    return ChangeEvent(handle, &EventObject::Reset);
}

BOOL PulseEvent(HANDLE handle) {
    return ChangeEvent(handle, &EventObject::Pulse);
}

// ---- mutexes ----

namespace {

// Takes a new mutex for the calling thread. False when a foreign program holds its lock file.
bool TakeInitialOwnership(MutexObject& mutex) {
    std::lock_guard<std::mutex> held(SyncMutex());
    bool pollAgain = false;
    return mutex.TryAcquire(GetCurrentThreadId(), pollAgain) != Acquire::No;
}

// Creates or opens a named mutex. Namespace lock, then SyncMutex for the initial ownership.
HANDLE NamedMutex(LPCSTR name, NameUse use, bool initialOwner) {
    std::shared_ptr<KernelObject> object; // dropped only after the namespace lock
    try {
        bool ownerStillToWait = false;
        const auto make = [&](const std::string& key, bool& heldElsewhere, DWORD& error) {
            std::unique_ptr<CrossProcessLock> shared =
                CrossProcessLock::Open(key, use == NameUse::Create, heldElsewhere, error);
            if (!shared)
                return std::shared_ptr<MutexObject>();
            auto mutex = std::make_shared<MutexObject>(key, std::move(shared));
            if (initialOwner && !heldElsewhere)
                ownerStillToWait = !TakeInitialOwnership(*mutex);
            return mutex;
        };
        HANDLE handle = InsertNamed(name, ObjectType::Mutex, use, object, make);
        // With the lock order of named_objects.cpp no process can own a name that none holds; a foreign
        // program locking the file is waited out rather than ignored.
        if (handle && ownerStillToWait) {
            const DWORD error = GetLastError();
            WaitForSingleObject(handle, INFINITE);
            SetLastError(error);
        }
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    if (name && *name)
        return NamedMutex(name, NameUse::Create, initialOwner != FALSE);
    try {
        auto mutex = std::make_shared<MutexObject>(std::string(), nullptr);
        if (initialOwner)
            TakeInitialOwnership(*mutex);
        return InsertNew(mutex);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!*name) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return NamedMutex(name, NameUse::Open, false);
}

BOOL ReleaseMutex(HANDLE handle) {
    std::shared_ptr<MutexObject> mutex = KernelHandles().ResolveAs<MutexObject>(handle, ObjectType::Mutex);
    if (!mutex)
        return FALSE;
    std::lock_guard<std::mutex> held(SyncMutex());
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// ---- waits ----

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    try {
        // The references keep every object alive for the whole wait, even if a handle is closed meanwhile.
        std::vector<std::shared_ptr<KernelObject>> references;
        std::vector<Waitable*> objects;
        references.reserve(count);
        objects.reserve(count);
        for (DWORD i = 0; i < count; ++i) {
            references.push_back(KernelHandles().Resolve(handles[i]));
            Waitable* waitable = references.back() ? references.back()->AsWaitable() : nullptr;
            if (!waitable) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if (waitAll && std::find(objects.begin(), objects.end(), waitable) != objects.end()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return WAIT_FAILED;
            }
            objects.push_back(waitable);
        }
        return WaitForObjects(objects, waitAll != FALSE, milliseconds);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
}
