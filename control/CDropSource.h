#pragma once
// The drag of a print-window viewport's image: its payload text in a block of the private clipboard format
// 128, offered to copy or move. The print layout program takes it; the viewports themselves do not.
#include "platform/mfc/COleDataSource.h"
#include "platform/mfc/CString.h"

class CDropSource : public COleDataSource {
public:
    static constexpr CLIPFORMAT kPayloadFormat = 128;
    static constexpr SIZE_T kBlockBytes = 1024;

    // Drags the text (cut to the block) from the start rectangle; afterwards the window that had the button
    // down (the active window when none is named) hears its release at the pointer, which the drag took.
    // The effect of the drop.
    DROPEFFECT StartDrag(const CString& text, const RECT& start, POINT pointer, HWND pressed = nullptr);

protected:
    // Runs when the drop moved the image; nothing to do here.
    virtual void CompleteMove() {}
};
