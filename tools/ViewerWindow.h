#pragma once
// A display control as the viewer table and the lens windows see it: its window and what they read of its
// displayed image. The control implements it; the table holds borrowed pointers (the control enters at
// window creation and leaves at window destruction).
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/ui/winuser.h"

class CDC;

class ViewerWindow {
public:
    // Paint modes of the control's engine: the display bitmap straight onto the window, or composed with
    // its overlays off screen first (the engine's default).
    static constexpr short kPaintDirect = 0;
    static constexpr short kPaintBuffered = 2;

    virtual ~ViewerWindow() = default;

    virtual HWND GetViewerHwnd() const = 0;
    // The display bitmap's size at zoom 1, placed at the image origin, in client coordinates.
    virtual CRect GetImageRect() const = 0;
    // 1.0 shows one image pixel per screen pixel.
    virtual float GetZoomFactor() const = 0;
    virtual BOOL IsImageLoaded() const = 0;
    virtual short GetPaintMode() const = 0;
    virtual void SetPaintMode(short mode) = 0;
    virtual void RefreshLoupeState() = 0;
    // Fires the control's checked-point event: the loupe was closed.
    virtual void NotifyLoupeClosed() = 0;
    // The DICOM modality of the image shown; empty without one.
    virtual CString GetViewerModality() const { return CString(); }
    // Draws the source rectangle of the display bitmap (image pixels) into the destination (the DC's
    // coordinates): quality 1 through GDI+, 0 the fast path under the engine's lock. FALSE when the control
    // has no picture to draw from (being emptied, or never loaded).
    virtual BOOL DrawImagePart(CDC* /*dc*/, const CRect& /*destination*/, const CRect& /*source*/,
                               int /*quality*/) {
        return FALSE;
    }
};
