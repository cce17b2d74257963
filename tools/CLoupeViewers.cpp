/*
 * Finds the control whose image lies under a lens window and works out which image pixels to
 * magnify and where to draw them. A look-up tries the caller's slot first and otherwise walks the
 * viewer table, moving the slot to the control it finds. The rectangle members then divide by the
 * control's own zoom to get source pixels and multiply by the total zoom to get the destination.
 * Coordinates pass from the lens's client area to the screen and on to the control's client area,
 * where the image rectangle is given. The last members switch the controls' paint mode around a
 * lens and report its closing.
 */
#include "tools/CLoupeViewers.h"

#include <algorithm>

#include "platform/mfc/CDC.h"

namespace {

constexpr int kLensMargin = 2;

CRect WindowRectOf(HWND hwnd) {
    CRect r;
    ::GetWindowRect(hwnd, r);
    r.NormalizeRect();
    return r;
}

CRect ClientToScreenRect(HWND hwnd, CRect r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ClientToScreen(hwnd, &a);
    ::ClientToScreen(hwnd, &b);
    return CRect(a, b);
}

CRect ScreenToClientRect(HWND hwnd, CRect r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(hwnd, &a);
    ::ScreenToClient(hwnd, &b);
    return CRect(a, b);
}

// The value must fit an int. The rectangle members refuse a zoom of 0 before anything is divided
// by it.
int Truncate(float v) {
    return static_cast<int>(v);
}

// The source rectangle in image pixels: the client rectangle made relative to the image origin and divided
// by the zoom, truncated toward zero.
CRect SourceInImage(const CRect& client, const CRect& image, float zoom) {
    // With the image's left edge at 10 and a zoom of 2, a client x of 110 becomes image column 50.
    // An x of 7 gives -1.5, which becomes -1.
    CRect r = client - image.TopLeft();
    return CRect(Truncate(r.left / zoom), Truncate(r.top / zoom), Truncate(r.right / zoom),
                 Truncate(r.bottom / zoom));
}

} // namespace

// The picture itself is not painted over, so it does not flicker. A client of 0,0,100,80 and a
// destination of 10,20,60,90 give a top band 20 high, an empty bottom band, a left band 10 wide
// and a right band 40 wide.
void FillAroundDestination(CDC& dc, const CRect& client, const CRect& destination) {
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    CRect inner;
    // Without a common area there is no inner rectangle to build bands around, so the whole client
    // area turns black.
    if (!inner.IntersectRect(client, destination)) {
        dc.FillSolidRect(&client, kBlack);
        return;
    }
    const CRect bands[] = {{client.left, client.top, client.right, inner.top},
                           {client.left, inner.bottom, client.right, client.bottom},
                           {client.left, inner.top, inner.left, inner.bottom},
                           {inner.right, inner.top, client.right, inner.bottom}};
    for (const CRect& band : bands)
        if (!band.IsRectEmpty())
            dc.FillSolidRect(&band, kBlack);
}

CLoupeViewers::CLoupeViewers() {
    GetViewerTable().ClearOnce();
}

CLoupeViewers::~CLoupeViewers() = default;

ViewerWindow* CLoupeViewers::GetViewer(int slot) const {
    return GetViewerTable().At(slot);
}

float CLoupeViewers::GetViewerZoom(int slot) const {
    ViewerWindow* viewer = GetViewer(slot);
    return viewer ? viewer->GetZoomFactor() : 0.0f;
}

BOOL CLoupeViewers::IsLensOver(const ViewerWindow* viewer) const {
    if (!m_hLens || !viewer)
        return FALSE;
    CRect area = WindowRectOf(viewer->GetViewerHwnd());
    // PtInRect leaves out the right and bottom edges: for a control from x 0 to 500, centres from
    // -2 to 501 count.
    area.InflateRect(kLensMargin, kLensMargin);
    return area.PtInRect(WindowRectOf(m_hLens).CenterPoint());
}

BOOL CLoupeViewers::FindViewer(int& slot) const {
    // The grown rectangles of neighbouring controls can overlap. Trying the current one first
    // keeps the lens from jumping between them. On failure the slot is left as it was.
    if (IsLensOver(GetViewer(slot)))
        return TRUE;
    int found = FirstViewerUnderLens(-1);
    if (found < 0)
        return FALSE;
    slot = found;
    return TRUE;
}

int CLoupeViewers::FirstViewerUnderLens(int current) const {
    ViewerTable::Slots slots = GetViewerTable().Snapshot();
    // The walk ends at the first empty slot, so it counts on the occupied slots standing together
    // from slot 0.
    for (int i = 0; i < ViewerTable::kSlotCount && slots[i]; ++i)
        if (i != current && IsLensOver(slots[i]))
            return i;
    return -1;
}

BOOL CLoupeViewers::Overlaps(const ViewerWindow* viewer, const CRect& clientRect, CRect& imageRect,
                             float& zoom) {
    imageRect = viewer->GetImageRect();
    zoom = viewer->GetZoomFactor();
    // The image rectangle has its origin in client coordinates but its size in image pixels, so
    // the size must be scaled before it is compared. An image of 512 by 512 at 10,20 with a zoom
    // of 1.5 covers 10,20 to 778,788. The rectangle and zoom are handed out even when nothing
    // overlaps.
    CRect shown(imageRect.left, imageRect.top, imageRect.left + Truncate(imageRect.Width() * zoom),
                imageRect.top + Truncate(imageRect.Height() * zoom));
    CRect overlap;
    return overlap.IntersectRect(clientRect, shown);
}

BOOL CLoupeViewers::OverlapInClient(const ViewerWindow* viewer, const CRect& screenRect, CRect& imageRect,
                                    CRect& clientRect, float& zoom) {
    clientRect = ScreenToClientRect(viewer->GetViewerHwnd(), screenRect);
    return Overlaps(viewer, clientRect, imageRect, zoom);
}

BOOL CLoupeViewers::FindViewerUnderLens(int& slot, CRect& imageRect, CRect& lensRect, float& zoom) const {
    if (!m_hLens)
        return FALSE;
    CRect lens;
    ::GetClientRect(m_hLens, lens);
    lens.InflateRect(kLensMargin, 0);
    const CRect lensOnScreen = ClientToScreenRect(m_hLens, lens);

    ViewerWindow* current = GetViewer(slot);
    // Both must hold: the lens centre over the control and the lens over its displayed image. A
    // current control that fails either is left out of the search that follows.
    if (IsLensOver(current) && OverlapInClient(current, lensOnScreen, imageRect, lensRect, zoom))
        return TRUE;
    return SwitchToViewerUnderLens(slot, current != nullptr, lensOnScreen, imageRect, lensRect, zoom);
}

BOOL CLoupeViewers::FindViewerUnderRect(int& slot, CRect& imageRect, CRect& rect, float& zoom, int left,
                                        int top, int right, int bottom) const {
    if (!m_hLens)
        return FALSE;
    const CRect given(left, top, right, bottom);
    ViewerWindow* current = GetViewer(slot);
    if (current) {
        rect = given;
        // Here the lens position is not asked for: the rectangle is already in the current
        // control's coordinates, so the overlap alone decides.
        if (Overlaps(current, rect, imageRect, zoom))
            return TRUE;
    }
    return SwitchToViewerUnderLens(slot, current != nullptr, ClientToScreenRect(m_hLens, given), imageRect,
                                   rect, zoom);
}

BOOL CLoupeViewers::SwitchToViewerUnderLens(int& slot, bool skipCurrent, const CRect& screenRect,
                                            CRect& imageRect, CRect& clientRect, float& zoom) const {
    int found = FirstViewerUnderLens(skipCurrent ? slot : -1);
    if (found < 0)
        return FALSE;
    // The slot moves before the overlap is tested, so it can have changed even when the result is
    // FALSE. A caller that must keep its slot on failure passes a copy.
    slot = found;
    ViewerWindow* viewer = GetViewer(found);
    return viewer && OverlapInClient(viewer, screenRect, imageRect, clientRect, zoom);
}

BOOL CLoupeViewers::GetLensSourceRect(CRect& destination, CRect& source, float /*relativeZoom*/,
                                      float totalZoom, int& slot) const {
    CRect image, lens;
    float zoom = 0;
    if (!FindViewerUnderLens(slot, image, lens, zoom))
        return FALSE;
    ViewerWindow* viewer = GetViewer(slot);
    if (!viewer || !viewer->IsImageLoaded() || zoom == 0.0f)
        return FALSE;

    source = SourceInImage(lens, image, zoom);
    // Cutting the source to the image comes before the destination is sized, so the scale stays
    // the total zoom. If less than one image pixel overlaps, the source can be empty and the
    // result still TRUE.
    source.left = std::max(source.left, LONG{0});
    source.top = std::max(source.top, LONG{0});
    source.right = std::min(source.right, static_cast<LONG>(image.Width()));
    source.bottom = std::min(source.bottom, static_cast<LONG>(image.Height()));

    const int w = source.Width(), h = source.Height();
    // The footprint is the area the source takes up in the control. A source of 100 by 80 at zoom
    // 1 and total zoom 2 gives a destination of 200 by 160, moved by -50,-40 so that both centres
    // meet.
    const CRect footprint(0, 0, Truncate(w * zoom), Truncate(h * zoom));
    destination.SetRect(0, 0, Truncate(w * totalZoom), Truncate(h * totalZoom));
    if (!footprint.IsRectEmpty() && !destination.IsRectEmpty()) {
        const CPoint a = footprint.CenterPoint(), b = destination.CenterPoint();
        destination.OffsetRect(a.x - b.x, a.y - b.y);
    }

    // The image origin in the lens's client coordinates, against the widened lens rectangle (left -2, top 0):
    // beside the image's left or top edge the destination moves so that it starts where the image does.
    POINT origin{image.left, image.top};
    ::ClientToScreen(viewer->GetViewerHwnd(), &origin);
    ::ScreenToClient(m_hLens, &origin);
    // An image starting 30 pixels into the lens moves the destination by 32, because the lens
    // rectangle began at -2. The height was not widened, so no margin is added below.
    if (origin.x > -kLensMargin)
        destination.OffsetRect(origin.x + kLensMargin, 0);
    if (origin.y > 0)
        destination.OffsetRect(0, origin.y);
    return TRUE;
}

BOOL CLoupeViewers::GetRectSourceRect(CRect& destination, CRect& source, float /*relativeZoom*/,
                                      float totalZoom, int& slot, int left, int top, int right,
                                      int bottom) const {
    CRect image, rect;
    float zoom = 0;
    if (!FindViewerUnderRect(slot, image, rect, zoom, left, top, right, bottom))
        return FALSE;
    ViewerWindow* viewer = GetViewer(slot);
    if (!viewer || !viewer->IsImageLoaded() || zoom == 0.0f)
        return FALSE;

    source = SourceInImage(rect, image, zoom);
    // A negative left or top is kept, so that the caller can tell how much of the rectangle lies
    // outside the image and leave that part black.
    source.right = std::min(source.right, static_cast<LONG>(image.Width()));
    source.bottom = std::min(source.bottom, static_cast<LONG>(image.Height()));
    destination.SetRect(0, 0, Truncate(source.Width() * totalZoom), Truncate(source.Height() * totalZoom));
    return TRUE;
}

void CLoupeViewers::SetDirectPaintUnderLens() const {
    if (!m_hLens)
        return;
    const CRect lens = WindowRectOf(m_hLens);
    ViewerTable::Slots slots = GetViewerTable().Snapshot();
    for (int i = 0; i < ViewerTable::kSlotCount && slots[i]; ++i) {
        CRect overlap;
        // Any overlap of the window rectangles counts here, not the lens centre, so several
        // controls can switch at once. One already in direct mode is not refreshed again.
        if (overlap.IntersectRect(lens, WindowRectOf(slots[i]->GetViewerHwnd())) &&
            slots[i]->GetPaintMode() != ViewerWindow::kPaintDirect) {
            slots[i]->SetPaintMode(ViewerWindow::kPaintDirect);
            slots[i]->RefreshLoupeState();
        }
    }
}

void CLoupeViewers::SetBufferedPaintAll() const {
    // The lens position plays no part, so controls it has since left are switched back too.
    ViewerTable::Slots slots = GetViewerTable().Snapshot();
    for (int i = 0; i < ViewerTable::kSlotCount && slots[i]; ++i) {
        if (slots[i]->GetPaintMode() != ViewerWindow::kPaintBuffered) {
            slots[i]->SetPaintMode(ViewerWindow::kPaintBuffered);
            slots[i]->RefreshLoupeState();
        }
    }
}

void CLoupeViewers::NotifyLoupeClosed() const {
    ViewerWindow* first = GetViewer(0);
    // The window may be gone before its table entry, but the entry's object must still exist, as
    // its handle is read from it.
    if (first && ::IsWindow(first->GetViewerHwnd()))
        first->NotifyLoupeClosed();
}
