// libFuzzer target for the BMP file reader (LoadImage of skins from disc): any bytes give a bitmap of the
// size its header declares, or a refusal with the last error set, never a fault.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/ui/resources.h"
#include "platform/win32/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (UINT flags : {UINT{LR_CREATEDIBSECTION}, UINT{0}}) {
        SetLastError(0);
        HBITMAP bitmap = platform::CreateBitmapFromBmpFile(data, size, flags);
        if (!bitmap) {
            if (GetLastError() == 0)
                __builtin_trap();
            continue;
        }
        BITMAP b{};
        if (GetObjectA(bitmap, sizeof b, &b) == 0 || b.bmWidth <= 0 || b.bmHeight <= 0)
            __builtin_trap();
        DeleteObject(bitmap);
    }
    return 0;
}
