#pragma once
// Handles of GDI objects and the calls every object type shares. GDI handles live in their own checked
// table, apart from kernel handles: a kernel handle is never a valid GDI handle, nor the reverse.
#include "platform/platform_api.h"
#include "platform/win32/wintypes.h"

typedef void* HGDIOBJ;

// Object types, as GetObjectType returns them.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11

// Deletes the object; its handle is invalid from then on and its value is not handed out again soon.
// FALSE for a bad handle (ERROR_INVALID_HANDLE); a null handle gives FALSE and leaves the last error alone.
// A stock object is never deleted (TRUE, nothing happens). A pen, brush or font selected into a DC is
// deleted when the last DC lets it go (TRUE now; the handle stays valid until then). A bitmap selected into
// a DC is not deleted (FALSE, last error untouched). DCs go with DeleteDC (FALSE, ERROR_INVALID_HANDLE).
PLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Copies the object's description (LOGFONTA, LOGPEN, LOGBRUSH, BITMAP or DIBSECTION) into the buffer:
// min(size, description size) bytes, and returns that count. A null buffer returns the description's size.
// Regions and DCs have none (0). 0 for a bad handle (ERROR_INVALID_HANDLE) or a negative size
// (ERROR_INVALID_PARAMETER); a null handle gives 0 and leaves the last error alone.
PLATFORM_API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
inline int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
    return GetObjectA(object, size, buffer);
}

// An OBJ_* value, or 0 with ERROR_INVALID_HANDLE for a bad or null handle.
PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
