/*
 * Packs a text into a fixed 1,024-byte global block and runs a drag with it as the only format
 * offered. When the drag ends, it posts back the button release that the drag loop swallowed, then
 * empties the source so the same object can start another drag.
 */
#include "control/CDropSource.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/input.h"
#include "platform/ui/winuser.h"

DROPEFFECT CDropSource::StartDrag(const CString& text, const RECT& start, POINT pointer, HWND pressed) {
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBlockBytes);
    if (!block)
        return DROPEFFECT_NONE;
    // The block was allocated zeroed, so copying the characters alone still leaves a terminated
    // string.
    if (char* bytes = static_cast<char*>(::GlobalLock(block))) {
        // The block keeps its terminator: at most 1,023 characters of the text.
        std::memcpy(bytes, static_cast<const char*>(text),
                    std::min<std::size_t>(text.GetLength(), kBlockBytes - 1));
        ::GlobalUnlock(block);
    }
    CacheGlobalData(kPayloadFormat, block);
    const DROPEFFECT effect = DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, &start);
    if (effect & DROPEFFECT_MOVE)
        CompleteMove();
    if (const HWND released = pressed ? pressed : ::GetActiveWindow())
        ::SendMessageA(released, WM_LBUTTONUP, 0, MAKELPARAM(pointer.x, pointer.y));
    Empty();
    return effect;
}
