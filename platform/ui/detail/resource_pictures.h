#pragma once
// Resource names, pictures and cursors.
#include <cstdint>
#include <vector>

#include "platform/gdi/gdi_types.h"
#include "platform/platform_api.h"
#include "platform/ui/ui_types.h"

namespace winui {

// The number a resource name stands for: MAKEINTRESOURCE(n) or "#n". False for other names.
bool ResourceId(LPCSTR name, UINT& id);
// As above, with ERROR_RESOURCE_NAME_NOT_FOUND and a log line for a name that is not a number.
bool NamedResourceId(LPCSTR name, UINT& id, const char* call);

// Frees the module's shared cursors and icons when its table leaves.
void ReleaseModulePictures(HINSTANCE module);

// What the window layer shows for a cursor: one of the system's (systemId is its IDC_ number) or a picture
// of width x height ARGB pixels, top row first, with its hot spot.
struct CursorPicture {
    UINT systemId = 0;
    int width = 0;
    int height = 0;
    POINT hotSpot{0, 0};
    std::vector<std::uint32_t> argb;
};
// False with ERROR_INVALID_CURSOR_HANDLE for a bad handle.
PLATFORM_API bool GetCursorPicture(HCURSOR cursor, CursorPicture& out);

} // namespace winui
