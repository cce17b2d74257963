/*
 * Wraps Win32 mutexes, events and critical sections behind one Lock and Unlock pair, which
 * CSingleLock drives for a scope. The base class waits on the handle and closes it.
 */
#include "platform/mfc/afxmt.h"

CSyncObject::CSyncObject(LPCSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
    // Null for a critical section, and when a derived constructor threw.
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
    const DWORD result = WaitForSingleObject(m_hObject, timeout);
    // An abandoned mutex is owned by the waiter now, so it must be released too.
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED ? TRUE : FALSE;
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr) {
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection() {
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock() {
    EnterCriticalSection(&m_sect);
    return TRUE;
}

BOOL CCriticalSection::Lock(DWORD timeout) {
    // Zero must not block, so this is the one timeout that can return FALSE.
    if (timeout == 0)
        return TryEnterCriticalSection(&m_sect);
    return Lock();
}

BOOL CCriticalSection::Unlock() {
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name) {
    m_hObject = CreateMutexA(attributes, initiallyOwn, name);
    if (!m_hObject)
        throw CResourceException();
}

CMutex::~CMutex() = default;

BOOL CMutex::Unlock() {
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name) {
    // The Win32 call takes manual reset before the initial state, the reverse of this constructor.
    m_hObject = CreateEventA(attributes, manualReset, initiallyOwn, name);
    if (!m_hObject)
        throw CResourceException();
}

CEvent::~CEvent() = default;

BOOL CEvent::SetEvent() {
    return ::SetEvent(m_hObject);
}

BOOL CEvent::ResetEvent() {
    return ::ResetEvent(m_hObject);
}

BOOL CEvent::PulseEvent() {
    return ::PulseEvent(m_hObject);
}

BOOL CEvent::Unlock() {
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock)
    : m_pObject(object), m_hObject(object ? object->m_hObject : nullptr), m_bAcquired(FALSE) {
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock() {
    Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout) {
    if (!m_pObject)
        return FALSE;
    // Skipping a second lock keeps the single Unlock in the destructor enough.
    if (!m_bAcquired)
        m_bAcquired = m_pObject->Lock(timeout);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
    // If the release fails, m_bAcquired stays TRUE.
    if (m_pObject && m_bAcquired)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}
