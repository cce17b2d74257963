/*
 * Runs a small child window inside a viewer's control that shows a marked rectangle of the image
 * magnified. The rectangle belongs to an annotation object found by this window's handle; a copy
 * in m_storedRect, scaled by m_layerZoom, tells Paint what to fetch through m_viewers. Dragging
 * moves the window and records its place in the object. Sizing and the slider instead grow or
 * shrink the marked rectangle until it fills the window, then read it back. The control paints
 * directly during a drag or sizing and must be set back to buffered afterwards. Timers hide the
 * button and slider and end a sizing pause.
 */
#include "tools/PartZoomDlg.h"

#include <algorithm>
#include <cmath>

#include "measure/CDrawManager.h"
#include "measure/CDrawObj.h"
#include "measure/DrawObjKind.h"
#include "platform/mfc/CClientDC.h"
#include "platform/mfc/CPaintDC.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "tools/ToolsResources.h"

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);

// Converting a double outside the int range is undefined, so the value is clamped first. Infinite
// and not-a-number values give 0, and -2.7 gives -2.
int Truncate(double v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(v, -1.0e9, 1.0e9)) : 0;
}

CRect ClientOf(HWND hwnd) {
    CRect r(0, 0, 0, 0);
    if (hwnd)
        ::GetClientRect(hwnd, r);
    return r;
}

} // namespace

BEGIN_MESSAGE_MAP(PartZoomDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_HSCROLL()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_CLOSE, OnCloseClicked)
END_MESSAGE_MAP()

PartZoomDlg::PartZoomDlg() : CDialog(MAKEINTRESOURCE(IDD), nullptr, nullptr) {}

PartZoomDlg::~PartZoomDlg() {
    // The window goes first, while its button still has a valid picture and messages sent during
    // destruction still reach this class's handlers.
    if (m_hWnd)
        DestroyWindow();
    if (m_closePicture)
        DeleteObject(m_closePicture);
}

// ---- factors

float PartZoomDlg::UsableFactor(float factor) {
    // The comparison is also false for a negative factor, which would turn the picture over.
    return std::isfinite(factor) && factor > 0.0f ? factor : kDefaultFactor;
}

// Undoes FactorFromPlace: 0 gives 0, and a width of 800 with a factor of -4 gives -200. Without
// rounding, a stored 800/300 could come back as 299.
int PartZoomDlg::PlaceFromFactor(int size, float factor) {
    if (!std::isfinite(factor) || factor == 0.0f)
        return 0;
    // Rounded: the factor recorded for a place gives that place back.
    return Truncate(std::round(double(size) / factor));
}

float PartZoomDlg::FactorFromPlace(int size, int position) {
    return position == 0 ? 0.0f : static_cast<float>(double(size) / position);
}

// ---- creation and the control's calls

BOOL PartZoomDlg::CreateChild(CWnd* control) {
    // One object holds one window at a time; it can be created again after Close.
    if (!control || m_hWnd)
        return FALSE;
    return CreateFrom(ToolsDialogModule(), MAKEINTRESOURCE(IDD), control);
}

BOOL PartZoomDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* close = GetDlgItem(IDC_CLOSE)) {
        close->MoveWindow(0, 0, kCloseButtonSize, kCloseButtonSize, FALSE);
        close->ShowWindow(SW_HIDE);
        // The picture of an earlier window of this object went with its button.
        if (m_closePicture)
            DeleteObject(m_closePicture);
        // Its grey takes the button face, and so does its first pixel's colour.
        m_closePicture =
            static_cast<HBITMAP>(::LoadImageA(ToolsDialogModule(), MAKEINTRESOURCE(kClosePicture),
                                              IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
        // The button does not take ownership of the bitmap, so this object keeps the handle and
        // deletes it.
        close->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_closePicture));
    }
    // The look-ups fail without a lens window, and a window created again has a new handle.
    m_viewers.SetLensWindow(m_hWnd);
    if (CWnd* slider = GetDlgItem(IDC_SLIDER))
        slider->ShowWindow(SW_HIDE);
    SendDlgItemMessage(IDC_SLIDER, TBM_SETRANGEMIN, FALSE, kSliderMin);
    SendDlgItemMessage(IDC_SLIDER, TBM_SETRANGEMAX, FALSE, kSliderMax);
    // The slider works in percent: a factor of 1.5 stands at 150.
    SendDlgItemMessage(IDC_SLIDER, TBM_SETPOS, TRUE, Truncate(m_ownFactor * 100.0));
    GetClientRect(&m_clientRect);
    return TRUE;
}

int PartZoomDlg::SetViewer(const ViewerWindow* viewer) {
    // A viewer not in the table leaves the previous index in place; the caller learns of it from
    // the returned slot.
    const int slot = GetViewerTable().Find(viewer);
    if (slot >= 0 && slot < ViewerTable::kSlotCount)
        m_viewerIndex = slot;
    return slot;
}

void PartZoomDlg::Close() {
    // The flags outlive the window. One left set would keep the next window of this object from
    // painting or make its first mouse move a drag.
    m_dragging = m_sizing = FALSE;
    if (m_hWnd)
        DestroyWindow();
}

void PartZoomDlg::OnCloseButton() {
    CDrawManager* layer = Layer();
    if (layer && SelectOwnObject()) {
        if (CDrawObj* own = OwnObject()) {
            // The object is removed before the window is destroyed, because it is found by the
            // window's handle.
            layer->RemoveObject(own);
            if (ViewerWindow* viewer = Viewer())
                viewer->RedrawView();
        }
    }
    Close();
}

void PartZoomDlg::FollowControlMove(UINT flags, int x, int y) {
    m_dragging = FALSE;
    m_restartTimers = TRUE;
    // Holds for this one move: OnMouseMove clears it after the small controls have been handled.
    m_keepSliderHidden = TRUE;
    OnMouseMove(flags, CPoint(x, y));
}

ViewerWindow* PartZoomDlg::Viewer() const {
    return m_viewers.GetViewer(m_viewerIndex);
}

CDrawManager* PartZoomDlg::Layer() const {
    ViewerWindow* viewer = Viewer();
    return viewer ? viewer->GetAnnotationLayer() : nullptr;
}

CDrawObj* PartZoomDlg::OwnObject() const {
    CDrawManager* layer = Layer();
    return layer && m_hWnd ? layer->FindLocalZoom(m_hWnd) : nullptr;
}

BOOL PartZoomDlg::SelectOwnObject() {
    CDrawManager* layer = Layer();
    if (!layer)
        return FALSE;
    // An annotation of another kind stays selected and the result is still TRUE. TRUE therefore
    // means that the caller may go on, not that this window's object is selected, and callers
    // still check OwnObject for null.
    if (const CDrawObj* current = layer->GetSelected(); current && current->m_nKind != KindLocalZoom)
        return TRUE;
    CDrawObj* own = OwnObject();
    if (!own)
        return FALSE;
    if (!layer->IsSelected(own))
        layer->Select(own);
    own->SetTextVisible(FALSE);
    return TRUE;
}

namespace {

// A rectangle of the screen in the parent's client coordinates.
CRect InParent(HWND hwnd, CRect r) {
    // Without a parent the rectangle stays in screen coordinates.
    if (HWND parent = ::GetParent(hwnd)) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ::ScreenToClient(parent, &a);
        ::ScreenToClient(parent, &b);
        r.SetRect(a.x, a.y, b.x, b.y);
    }
    return r;
}

} // namespace

CRect PartZoomDlg::GetRectInControl() const {
    CRect r(0, 0, 0, 0);
    if (!m_hWnd)
        return r;
    ::GetWindowRect(m_hWnd, r);
    return InParent(m_hWnd, r);
}

// Leaves out the window's frame, which GetRectInControl includes.
CRect PartZoomDlg::GetClientInControl() const {
    CRect r(0, 0, 0, 0);
    if (!m_hWnd)
        return r;
    ::GetClientRect(m_hWnd, r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ClientToScreen(m_hWnd, &a);
    ::ClientToScreen(m_hWnd, &b);
    return InParent(m_hWnd, CRect(a, b));
}

void PartZoomDlg::ControlPaintsDirect(BOOL direct) {
    if (ViewerWindow* viewer = Viewer()) {
        viewer->SetPaintMode(direct ? ViewerWindow::kPaintDirect : ViewerWindow::kPaintBuffered);
        // The redraw renews the control's picture after the direct phase; switching to direct
        // paint needs none.
        if (!direct)
            viewer->RedrawView();
    }
}

// ---- painting

BOOL PartZoomDlg::OnEraseBkgnd(CDC*) {
    // Nonzero tells Windows that the background is done. Paint covers the client area itself, so
    // erasing first would only flicker.
    return TRUE;
}

void PartZoomDlg::OnPaint() {
    // Must be created even when nothing is drawn: it validates the update region, and without it
    // Windows would send WM_PAINT again and again.
    CPaintDC dc(this);
    if (m_dragging)
        return;
    Paint(dc);
}

void PartZoomDlg::Paint(CDC& dc) {
    CRect client;
    GetClientRect(&client);
    ViewerWindow* viewer = Viewer();
    // No control, or one without an image: black, never the pixels of an image gone.
    if (!viewer || !viewer->IsImageLoaded()) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    // From image units to control coordinates: with the image at 10,20 and a layer zoom of 1.5, a
    // stored 100,50,200,150 becomes 160,95,310,245. Normalising then orders the edges of a
    // rectangle stored backwards.
    const CPoint origin = viewer->GetImageRect().TopLeft();
    const double z = m_layerZoom;
    m_sourceRect.SetRect(
        origin.x + Truncate(m_storedRect.left * z), origin.y + Truncate(m_storedRect.top * z),
        origin.x + Truncate(m_storedRect.right * z), origin.y + Truncate(m_storedRect.bottom * z));
    m_sourceRect.NormalizeRect();
    CRect destination, source;
    // A copy, because the look-up can move the slot even when it fails.
    int slot = m_viewerIndex;
    if (!m_viewers.GetRectSourceRect(destination, source, m_relativeZoom, m_totalZoom, slot,
                                     m_sourceRect.left, m_sourceRect.top, m_sourceRect.right,
                                     m_sourceRect.bottom)) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    m_viewerIndex = slot;
    if (!m_sliderPainting)
        PlaceSlider();
    // Where the marked rectangle reaches left of or above the image there is nothing to show: those
    // columns and rows stay black, the rest keeps its place at the magnification.
    if (source.left < 0 || source.top < 0) {
        dc.FillSolidRect(&client, kBackground);
        if (source.left < 0) {
            // A source from -5 to 20 at a total zoom of 3 has a destination 75 wide. Its left
            // moves to 15, leaving 60 pixels for the 20 columns that exist.
            destination.left += Truncate(-source.left * double(m_totalZoom));
            source.left = 0;
        }
        if (source.top < 0) {
            destination.top += Truncate(-source.top * double(m_totalZoom));
            source.top = 0;
        }
    }
    // The look-up may have moved to another control, so the viewer is fetched again before it
    // draws.
    viewer = Viewer();
    if (!viewer || source.IsRectEmpty() || destination.IsRectEmpty() ||
        !viewer->DrawImagePart(&dc, destination, source, 1)) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    FillAroundDestination(dc, client, destination);
    // The slider lies over the picture's lower edge, so it is redrawn after the picture and at
    // once.
    if (m_sliderInUse)
        if (CWnd* slider = GetDlgItem(IDC_SLIDER))
            slider->RedrawWindow(nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

void PartZoomDlg::PlaceSlider() {
    CWnd* slider = GetDlgItem(IDC_SLIDER);
    if (!slider)
        return;
    CRect client;
    GetClientRect(&client);
    // No repaint is asked for, since this runs in the middle of Paint.
    slider->MoveWindow(client.left, client.bottom - kSliderHeight, client.Width(), kSliderHeight, FALSE);
}

void PartZoomDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    GetClientRect(&m_clientRect);
}

// Wherever the control puts the window (a stored place may lie beyond the viewport), part of it stays
// inside; a drag is kept inside once it ends.
void PartZoomDlg::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    if (!m_dragging)
        KeepInsideControl();
}

// ---- the close button and the slider shown on demand

void PartZoomDlg::ShowSmallControls(CPoint point) {
    const CRect& c = m_clientRect;
    if (point.y > c.top && point.y < c.top + 10) {
        // Stopping the timer keeps the button visible while the pointer rests in the top rows.
        KillTimer(kCloseButtonTimer);
        if (CWnd* close = GetDlgItem(IDC_CLOSE))
            close->ShowWindow(SW_SHOW);
        m_restartTimers = FALSE;
    } else {
        // Setting a timer that is already running starts it afresh, so the button goes once the
        // delay has passed since the last move outside those rows.
        SetTimer(kCloseButtonTimer, kHideDelayMs, nullptr);
    }
    // The last 25 columns are left out, so going to the lower right corner to size the window does
    // not bring up the slider.
    if (point.y > c.bottom - kSliderHeight && point.y < c.bottom && point.x < c.right - 25 &&
        !m_keepSliderHidden) {
        KillTimer(kSliderTimer);
        if (CWnd* slider = GetDlgItem(IDC_SLIDER))
            slider->ShowWindow(SW_SHOW);
        m_sliderInUse = TRUE;
        m_restartTimers = FALSE;
    } else {
        SetTimer(kSliderTimer, kHideDelayMs, nullptr);
    }
    if (m_restartTimers) {
        SetTimer(kSliderTimer, kHideDelayMs, nullptr);
        SetTimer(kCloseButtonTimer, kHideDelayMs, nullptr);
        m_restartTimers = FALSE;
    }
}

void PartZoomDlg::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case kSliderTimer:
        // Cleared before the repaint, so that Paint no longer draws the slider and the picture
        // takes its band back. Windows timers repeat, so each case also stops its own.
        m_sliderInUse = FALSE;
        Invalidate(FALSE);
        if (CWnd* slider = GetDlgItem(IDC_SLIDER))
            slider->ShowWindow(SW_HIDE);
        KillTimer(kSliderTimer);
        break;
    case kCloseButtonTimer:
        if (CWnd* close = GetDlgItem(IDC_CLOSE))
            close->ShowWindow(SW_HIDE);
        KillTimer(kCloseButtonTimer);
        break;
    case kSizingTimer:
        FinishSizing();
        break;
    default:
        CDialog::OnTimer(nIDEvent);
    }
}

// ---- dragging, and sizing by the edge band

void PartZoomDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    m_pressWindow = GetRectInControl();
    m_pressPoint = point;
    // Kept in screen coordinates because the window moves under the pointer; client coordinates
    // would shift along with it.
    ClientToScreen(&m_pressPoint);
    CRect client;
    GetClientRect(&client);
    if (point.x >= client.right - kSizingBand || point.y >= client.bottom - kSizingBand) {
        m_sizing = TRUE;
    } else {
        m_dragging = TRUE;
        ControlPaintsDirect(TRUE);
        Invalidate(FALSE);
    }
    // The capture brings moves and the button release here even when the pointer leaves the
    // window.
    SetCapture();
    CDialog::OnLButtonDown(nFlags, point);
}

void PartZoomDlg::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_dragging || m_sizing) {
        CPoint screen = point;
        ClientToScreen(&screen);
        // The distance is measured from the press, not from the last move, so rounding or missed
        // moves do not add up.
        const CSize d = screen - m_pressPoint;
        if (m_dragging) {
            MoveWindow(m_pressWindow.left + d.cx, m_pressWindow.top + d.cy, m_pressWindow.Width(),
                       m_pressWindow.Height(), TRUE);
        } else {
            // Dragging past the left or top edge would otherwise give a zero or negative size.
            const int minimum = 2 * kCloseButtonSize;
            MoveWindow(m_pressWindow.left, m_pressWindow.top,
                       std::max(minimum, int(m_pressWindow.Width() + d.cx)),
                       std::max(minimum, int(m_pressWindow.Height() + d.cy)), TRUE);
            OnSizing();
        }
        return;
    }
    ShowSmallControls(point);
    SelectOwnObject();
    m_keepSliderHidden = FALSE;
    CDialog::OnMouseMove(nFlags, point);
}

void PartZoomDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_sizing) {
        m_sizing = FALSE;
        ReleaseCapture();
        FinishSizing();
        return;
    }
    if (m_dragging) {
        // Cleared first: while it is set, OnPaint draws nothing and OnMove does not bring the
        // window back inside.
        m_dragging = FALSE;
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        // The place where the person left it; the control keeps it inside wherever it puts it again.
        RecordPosition();
        KeepInsideControl();
        Invalidate(FALSE);
        ControlPaintsDirect(FALSE);
        ReleaseCapture();
        return;
    }
    CDialog::OnLButtonUp(nFlags, point);
}

// The factors the control places the window from again: its client size over the window's place. A window
// at the left or top edge records 0 there, never an infinite factor, which a stored record could not hold.
void PartZoomDlg::RecordPosition() {
    CDrawObj* own = SelectOwnObject() ? OwnObject() : nullptr;
    ViewerWindow* viewer = Viewer();
    if (!own || !viewer)
        return;
    const CRect r = GetRectInControl();
    // With a control 800 wide and the window's left at 200, the recorded factor is 4.
    const CRect control = ClientOf(viewer->GetViewerHwnd());
    own->SetLocalZoomPlace(FactorFromPlace(control.Width(), r.left),
                           FactorFromPlace(control.Height(), r.top));
}

void PartZoomDlg::KeepInsideControl() {
    ViewerWindow* viewer = Viewer();
    if (!viewer || !m_hWnd)
        return;
    const CRect control = ClientOf(viewer->GetViewerHwnd());
    CRect r = GetRectInControl();
    // The move below sends WM_MOVE, and OnMove calls this again. The second pass arrives at the
    // same place and moves nothing, which ends the recursion. In a control too small for both
    // limits, the later tests win.
    const CRect before = r;
    if (r.right < kKeptVisible)
        r.OffsetRect(kKeptVisible - r.right, 0);
    if (r.bottom < kKeptVisible + 6)
        r.OffsetRect(0, kKeptVisible + 6 - r.bottom);
    if (r.top > control.bottom - kKeptVisible)
        r.OffsetRect(0, control.bottom - kKeptVisible - r.top);
    if (r.left > control.right - kKeptVisible)
        r.OffsetRect(control.right - kKeptVisible - r.left, 0);
    if (r != before)
        MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}

BOOL PartZoomDlg::GrowthToFill(int& dx, int& dy) const {
    CRect client;
    GetClientRect(&client);
    const double total = m_totalZoom;
    // Written this way round, the test refuses a not-a-number zoom as well as 0, and both
    // divisions below depend on it.
    if (!(total > 0))
        return FALSE;
    // How far the marked rectangle falls short of the window, in control pixels. A client width of
    // 300 at a total zoom of 3 shows 100 units; with 80 stored and a layer zoom of 1.5 the growth
    // is 30, and the handle moves 31. A stored 120 gives -30 and a move of -29, so the rectangle
    // shrinks.
    const double gx = (client.Width() / total - m_storedRect.Width()) * m_layerZoom;
    const double gy = (client.Height() / total - m_storedRect.Height()) * m_layerZoom;
    if (gx == 0 && gy == 0)
        return FALSE;
    // One pixel past the growth, as the handle has always been moved; the next step starts from where the
    // object then stands, so it never adds up.
    dx = Truncate(std::ceil(gx) + 1);
    dy = Truncate(std::ceil(gy) + 1);
    return TRUE;
}

// Each step grows the marked rectangle from where the object stands now (read before the move).
void PartZoomDlg::OnSizing() {
    if (!SelectOwnObject())
        return;
    CDrawObj* own = OwnObject();
    CDrawManager* layer = Layer();
    if (!own || !layer)
        return;
    KillTimer(kSizingTimer);
    own->GetLocalZoomRect(m_storedRect);
    int dx = 0, dy = 0;
    if (!GrowthToFill(dx, dy))
        return;
    ControlPaintsDirect(TRUE);
    own->MoveHandle(3, dx, dy, layer, TRUE);
    Invalidate(FALSE);
    // Runs out when the pointer rests, so the picture settles while the button is still down; the
    // next move carries on with the sizing.
    SetTimer(kSizingTimer, kHideDelayMs, nullptr);
}

void PartZoomDlg::FinishSizing() {
    // Reached from the timer and again from the button release, so it must bear running twice. The
    // rectangle is read back here because the last sizing step moved the handle after reading it.
    KillTimer(kSizingTimer);
    ControlPaintsDirect(FALSE);
    if (CDrawObj* own = OwnObject())
        own->GetLocalZoomRect(m_storedRect);
    Invalidate(FALSE);
}

// ---- the slider: the window keeps its size, the marked rectangle fills it at the new magnification

void PartZoomDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (!SelectOwnObject())
        return;
    CDrawObj* own = OwnObject();
    CDrawManager* layer = Layer();
    // Asked from the slider itself, as the message carries a position only for some scroll codes.
    const int position = static_cast<int>(SendDlgItemMessage(IDC_SLIDER, TBM_GETPOS, 0, 0));
    if (!own || !layer || position <= 0)
        return;
    KillTimer(kSliderTimer);
    // A position of 250 gives a factor of 2.5; with a layer zoom of 0.8 the total is 2. The total
    // and the stored rectangle must both be current before GrowthToFill reads them.
    m_ownFactor = static_cast<float>(position) / 100.0f;
    m_totalZoom = m_ownFactor * m_layerZoom;
    own->SetLocalZoomMagnification(m_ownFactor);
    own->GetLocalZoomRect(m_storedRect);
    m_sliderInUse = TRUE;
    int dx = 0, dy = 0;
    if (GrowthToFill(dx, dy)) {
        own->MoveHandle(3, dx, dy, layer, TRUE);
        own->GetLocalZoomRect(m_storedRect);
        if (ViewerWindow* viewer = Viewer())
            viewer->RedrawView();
        // Keeps Paint from moving the slider while it is being dragged. Drawing straight to the
        // client area shows the new magnification without waiting for WM_PAINT.
        m_sliderPainting = TRUE;
        CClientDC dc(this);
        Paint(dc);
        m_sliderPainting = FALSE;
    }
    // Starts the delay anew after each step, so the slider stays visible until it has been left
    // alone.
    SetTimer(kSliderTimer, kHideDelayMs, nullptr);
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}
