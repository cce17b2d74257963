#pragma once
// What the ventricle analysis needs of the control that shows the analysed image: its annotation layer, the
// displayed frame and size, and its display bitmap under the lock of the frame switch. The control
// implements it; tests stand a picture of their own in.
#include <functional>

#include "platform/mfc/CSize.h"
#include "platform/win32/wintypes.h"

class CDIBWrapper;
class CDrawManager;

class LvaHost {
public:
    virtual ~LvaHost() = default;
    // The annotation layer of the displayed image (borrowed), null without one.
    virtual CDrawManager* GetLvaLayer() = 0;
    // The displayed frame (from 1).
    virtual int GetLvaDisplayedFrame() = 0;
    // The displayed image's width and height in image pixels.
    virtual CSize GetLvaImageSize() = 0;
    // Runs `work` on the display bitmap while holding the lock the display thread takes to switch and paint
    // frames (and the display's own lock after it), all released when it returns: a report that shows other
    // frames in turn never races a playing display. FALSE, `work` not run, without a display.
    virtual BOOL WithLvaDisplay(const std::function<void(CDIBWrapper& display)>& work) = 0;
};
