#pragma once
// The class library's owner of one GDI object handle: the object is deleted with its owner unless it was
// detached first.
#include "platform/gdi/gdi_handles.h"
#include "platform/platform_api.h"

class PLATFORM_API CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject(); // deletes an attached object
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // Takes ownership of the handle. FALSE for a null handle, and FALSE with nothing changed when an object
    // is already attached: the class library never replaced one silently.
    BOOL Attach(HGDIOBJ hObject);
    // Gives the handle back to the caller, who deletes it; the owner is left empty.
    HGDIOBJ Detach();
    // Deletes the attached object; FALSE when there is none or the handle was no longer valid. The owner is
    // empty afterwards either way.
    BOOL DeleteObject();
    // Attaches a stock object (GetStockObject); FALSE when the index is unknown or an object is attached.
    BOOL CreateStockObject(int index);
    int GetObject(int size, LPVOID buffer) const;
    UINT GetObjectType() const;

    // A temporary owner of a handle, of the class its type calls for (CPen for a pen...), which never
    // deletes it. Temporary owners belong to the calling thread and live until DeleteTempMap (the message
    // loop's idle time) or the thread's end; past 4096 of them, those whose handle is gone are dropped.
    // nullptr for a null handle.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    static void DeleteTempMap();

    HGDIOBJ m_hObject = nullptr;
};
