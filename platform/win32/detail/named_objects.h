#pragma once
// Names of kernel objects, and the part of a named mutex that the user's other processes see.
#include <memory>
#include <string>

#include "platform/win32/wintypes.h"

namespace winkernel {

// The key of a Win32 object name in the user's namespace: "L:name" for "name" and "Local\name",
// "G:name" for "Global\name". False with the error for a name Windows refuses (too long, a '\' after the
// prefix, nothing after the prefix).
bool ObjectNameKey(LPCSTR name, std::string& key, DWORD& error);

// One process's hold on a named mutex shared with other processes: a lock file in the user's runtime folder
// (see named_objects.cpp for the scheme). Not thread-safe: its mutex serialises the calls.
class CrossProcessLock {
public:
    // Joins the holders of the name. heldElsewhere tells whether another process held it at that moment.
    // With create false, a name no other process holds fails with ERROR_FILE_NOT_FOUND.
    static std::unique_ptr<CrossProcessLock> Open(const std::string& key, bool create, bool& heldElsewhere,
                                                  DWORD& error);
    ~CrossProcessLock();
    CrossProcessLock(const CrossProcessLock&) = delete;
    CrossProcessLock& operator=(const CrossProcessLock&) = delete;

    // Takes the ownership for this process without blocking; false while another process owns it.
    bool TryOwn();
    void Disown();

private:
    explicit CrossProcessLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace winkernel
