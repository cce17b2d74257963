#pragma once
// Base of the class library's exceptions. They are thrown by value and caught by reference here, so no
// exception object can leak; Delete() stays for code written in the pointer style and does nothing.
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

class PLATFORM_API CException {
public:
    virtual ~CException();
    void Delete() {}
    // Writes a short description into the buffer (always terminated when size > 0).
    virtual BOOL GetErrorMessage(LPSTR buffer, UINT size, UINT* helpContext = nullptr) const;
};

class PLATFORM_API CMemoryException : public CException {};

// Thrown when a system resource (a synchronisation object, say) cannot be made.
class PLATFORM_API CResourceException : public CException {};
