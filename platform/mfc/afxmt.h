#pragma once
// The class library's synchronisation objects over the Win32 ones (platform/win32/sync.h).
#include "platform/mfc/CException.h"
#include "platform/platform_api.h"
#include "platform/win32/sync.h"

class PLATFORM_API CSyncObject {
public:
    explicit CSyncObject(LPCSTR name);
    virtual ~CSyncObject(); // closes m_hObject
    CSyncObject(const CSyncObject&) = delete;
    CSyncObject& operator=(const CSyncObject&) = delete;

    operator HANDLE() const { return m_hObject; }

    // TRUE when the object was taken within the timeout (an abandoned mutex is taken too).
    virtual BOOL Lock(DWORD timeout = INFINITE);
    virtual BOOL Unlock() = 0;

    HANDLE m_hObject;
};

// A recursive lock of the process; it has no handle. A timeout of 0 only tries; any other timeout waits
// as long as it takes, as the class library did.
class PLATFORM_API CCriticalSection : public CSyncObject {
public:
    CCriticalSection();
    ~CCriticalSection() override;

    operator CRITICAL_SECTION*() { return &m_sect; }

    BOOL Lock();
    BOOL Lock(DWORD timeout) override;
    BOOL Unlock() override;

    CRITICAL_SECTION m_sect;
};

// Throws CResourceException when the mutex cannot be made (a name Windows refuses, say).
class PLATFORM_API CMutex : public CSyncObject {
public:
    explicit CMutex(BOOL initiallyOwn = FALSE, LPCSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    ~CMutex() override;

    BOOL Unlock() override; // releases one level of ownership
};

// Throws CResourceException when the event cannot be made. The first argument is the initial state.
class PLATFORM_API CEvent : public CSyncObject {
public:
    explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCSTR name = nullptr,
                    LPSECURITY_ATTRIBUTES attributes = nullptr);
    ~CEvent() override;

    BOOL SetEvent();
    BOOL ResetEvent();
    BOOL PulseEvent();
    BOOL Unlock() override; // nothing to give back: TRUE
};

// Takes one object for a scope and gives it back on destruction if still held.
class PLATFORM_API CSingleLock {
public:
    explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE);
    ~CSingleLock();
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;

    // Locking again while locked does nothing and returns TRUE: one CSingleLock holds one level.
    BOOL Lock(DWORD timeout = INFINITE);
    // TRUE when the object is no longer held by this lock.
    BOOL Unlock();
    BOOL IsLocked() const { return m_bAcquired; }

protected:
    CSyncObject* m_pObject; // borrowed: the caller keeps the object alive longer than the lock
    HANDLE m_hObject;
    BOOL m_bAcquired;
};
