// The class library's synchronisation objects: CCriticalSection, CMutex, CEvent and CSingleLock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/TempDir.h"
#include "platform/mfc/afxmt.h"
#include "sync_test_support.h"

namespace {

// Whether another thread can take the object right now (and gives it back at once).
BOOL OtherThreadCanLock(CSyncObject& object) {
    // It has to be another thread: these objects are recursive, so the thread that already holds
    // one would get it again.
    TestThread other([&]() -> DWORD {
        CSingleLock lock(&object);
        return lock.Lock(0);
    });
    // The BOOL travels back as the thread's exit code.
    return BOOL(other.Join());
}

TEST(Afxmt, SingleLockHoldsForItsScope) {
    CCriticalSection section;
    CMutex mutex;
    // The casts give both pointers one type, without which the braced list has no type to deduce.
    for (CSyncObject* object : {static_cast<CSyncObject*>(&section), static_cast<CSyncObject*>(&mutex)}) {
        {
            CSingleLock lock(object, TRUE);
            EXPECT_TRUE(lock.IsLocked());
            EXPECT_TRUE(lock.Lock()); // one CSingleLock holds one level
            EXPECT_FALSE(OtherThreadCanLock(*object));
        }
        // Leaving the scope released the object completely, although Lock had been called on top
        // of the constructor's lock.
        EXPECT_TRUE(OtherThreadCanLock(*object));
        CSingleLock lock(object);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(lock.Lock(0));
        EXPECT_TRUE(lock.Unlock());
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(OtherThreadCanLock(*object));
    }
    // Without an object to lock, Lock answers FALSE.
    CSingleLock nothing(nullptr);
    EXPECT_FALSE(nothing.Lock(0));
}

TEST(Afxmt, CriticalSectionIsRecursiveWithoutHandle) {
    CCriticalSection section;
    EXPECT_EQ(section.m_hObject, nullptr);
    EXPECT_TRUE(section.Lock());
    EXPECT_TRUE(section.Lock(0));
    EXPECT_TRUE(section.Unlock());
    // Two locks and one unlock leave one level held.
    EXPECT_FALSE(OtherThreadCanLock(section));
    EXPECT_TRUE(section.Unlock());
    EXPECT_TRUE(OtherThreadCanLock(section));
}

TEST(Afxmt, MutexInitiallyOwnedAndUsableAsHandle) {
    CMutex mutex(TRUE);
    ASSERT_NE(static_cast<HANDLE>(mutex), nullptr);
    EXPECT_FALSE(OtherThreadCanLock(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // a second level, through operator HANDLE
    EXPECT_TRUE(mutex.Unlock());
    // One Unlock for the constructor's ownership, one for the wait; the third, below, has nothing
    // left to release.
    EXPECT_TRUE(mutex.Unlock());
    SetLastError(kSentinelError);
    EXPECT_FALSE(mutex.Unlock());
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST(Afxmt, EventKinds) {
    // The first argument is the initial state, the second asks for manual reset.
    CEvent autoEvent(TRUE);
    EXPECT_TRUE(autoEvent.Lock(0));
    // The successful wait before this one reset the event.
    EXPECT_FALSE(autoEvent.Lock(0));
    EXPECT_TRUE(autoEvent.SetEvent());
    EXPECT_TRUE(autoEvent.Lock(0));
    // An event has no owner, so Unlock succeeds and gives nothing back.
    EXPECT_TRUE(autoEvent.Unlock());

    CEvent manualEvent(FALSE, TRUE);
    EXPECT_FALSE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.SetEvent());
    EXPECT_TRUE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.Lock(0));
    // With no thread waiting, the pulse releases nobody and leaves the event reset.
    EXPECT_TRUE(manualEvent.PulseEvent());
    EXPECT_FALSE(manualEvent.Lock(0));
    EXPECT_TRUE(manualEvent.SetEvent());
    EXPECT_TRUE(manualEvent.ResetEvent());
    EXPECT_FALSE(manualEvent.Lock(0));
}

TEST(Afxmt, NamedMutexesAreOneObjectAndBadNamesThrow) {
    TempDir temp;
    // Set before the first named object is made and removed only after the inner block has
    // destroyed them all.
    setenv("PLATFORM_RUNTIME_DIR", (temp / "runtime").c_str(), 1);
    {
        CMutex first(FALSE, "Local/Local_log_file");
        CMutex second(FALSE, "Local/Local_log_file");
        CSingleLock lock(&first, TRUE);
        EXPECT_FALSE(OtherThreadCanLock(second));
        lock.Unlock();
        EXPECT_TRUE(OtherThreadCanLock(second));
        EXPECT_THROW(CMutex(FALSE, "no\\such\\folder"), CResourceException);
        // This needs the mutexes above still alive, as they are what keeps the name taken.
        EXPECT_THROW(CEvent(FALSE, FALSE, "Local/Local_log_file"), CResourceException); // a mutex's name
    }
    unsetenv("PLATFORM_RUNTIME_DIR");
}

} // namespace
