#pragma once
// One lens window's view of the viewer table (the loupe's, or a local zoom window's): which control lies
// under the lens, and the rectangles to magnify from it. A lens never keeps a pointer to its control; it
// finds it again at every paint, passing the slot it used last, which the look-ups keep while it still fits.
//
// A slot of -1, or outside 0 to 48, means no current viewer. Look-ups fail (0) without a lens window, with
// no control under the lens, with no overlap of the displayed image, and (the rectangle members) when the
// control found has no image loaded. Called on the user-interface thread, where the controls live.
#include "tools/ViewerTable.h"

class CDC;

// A lens window's client area outside the destination of its picture, black.
void FillAroundDestination(CDC& dc, const CRect& client, const CRect& destination);

class CLoupeViewers {
public:
    // The first construction in the process empties the table; later ones leave it alone.
    CLoupeViewers();
    virtual ~CLoupeViewers();
    CLoupeViewers(const CLoupeViewers&) = delete;
    CLoupeViewers& operator=(const CLoupeViewers&) = delete;

    void SetLensWindow(HWND hwnd) { m_hLens = hwnd; }
    HWND GetLensWindow() const { return m_hLens; }

    ViewerWindow* GetViewer(int slot) const;
    // 0 for an empty slot.
    float GetViewerZoom(int slot) const;
    // The centre of the lens window's screen rectangle lies inside the control's window rectangle grown by
    // 2 pixels on every side.
    BOOL IsLensOver(const ViewerWindow* viewer) const;
    // Keeps the current slot while its control is under the lens, else takes the first one that is.
    BOOL FindViewer(int& slot) const;
    // The control whose displayed image overlaps the lens client rectangle (widened by 2 pixels left and
    // right): its image rectangle, the lens rectangle in its client coordinates, and its zoom.
    BOOL FindViewerUnderLens(int& slot, CRect& imageRect, CRect& lensRect, float& zoom) const;
    // The same for a rectangle: in the current control's client coordinates as given, or in the lens
    // window's client coordinates when another control must be found.
    BOOL FindViewerUnderRect(int& slot, CRect& imageRect, CRect& rect, float& zoom, int left, int top,
                             int right, int bottom) const;
    // The loupe's geometry: the source in image pixels and the destination in lens client coordinates,
    // centred on the control's own footprint of the source and kept beside the image's edges. The relative
    // zoom is not used.
    BOOL GetLensSourceRect(CRect& destination, CRect& source, float relativeZoom, float totalZoom,
                           int& slot) const;
    // The local zoom window's geometry: as the loupe's, without centring or edge shift, and the source's
    // left and top not clamped. The relative zoom is not used.
    BOOL GetRectSourceRect(CRect& destination, CRect& source, float relativeZoom, float totalZoom, int& slot,
                           int left, int top, int right, int bottom) const;
    // Controls overlapping the lens paint straight onto their windows, so the lens magnifies the image alone.
    void SetDirectPaintUnderLens() const;
    void SetBufferedPaintAll() const;
    // Tells the control of slot 0, when its window still exists, that the loupe closed.
    void NotifyLoupeClosed() const;

private:
    // The lens rectangle in the viewer's client coordinates (from screen coordinates), the viewer's image
    // rectangle and zoom; whether the lens overlaps the displayed image.
    static BOOL OverlapInClient(const ViewerWindow* viewer, const CRect& screenRect, CRect& imageRect,
                                CRect& clientRect, float& zoom);
    static BOOL Overlaps(const ViewerWindow* viewer, const CRect& clientRect, CRect& imageRect, float& zoom);
    // The first occupied slot other than the current one whose control is under the lens; -1 when none.
    int FirstViewerUnderLens(int current) const;
    // That control becomes the current one; whether its displayed image overlaps the screen rectangle.
    BOOL SwitchToViewerUnderLens(int& slot, bool skipCurrent, const CRect& screenRect, CRect& imageRect,
                                 CRect& clientRect, float& zoom) const;

    HWND m_hLens = nullptr;
};
