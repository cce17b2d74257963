/*
 * Runs the magnifier window: its zoom arithmetic, slider, dragging, painting and per-modality
 * settings. Open creates the window, loads the settings and applies or adds the modality's entry;
 * Close and OnClose save before destroying, and OnDestroy resets the state. The total zoom is the
 * relative zoom times the viewer's zoom, and the slider holds the relative one in hundredths.
 * Moving or resizing invalidates the window, so Paint fetches the image part anew. The slider
 * range is static and outlives each window.
 */
#include "tools/CLoupDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/mfc/CPaintDC.h"
#include "platform/ui/controls.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/window_paint.h"
#include "tools/ToolsResources.h"

int CLoupDlg::s_rangeMin = CLoupDlg::kRangeMin;
int CLoupDlg::s_rangeMax = CLoupDlg::kRangeMax;
BOOL CLoupDlg::s_mammoStyle = FALSE;

namespace {

constexpr COLORREF kBackground = RGB(0, 0, 0);

bool UsableZoom(float zoom) {
    return std::isfinite(zoom) && zoom > 0.0f;
}

// Centred on the parent's window, or on the screen without one.
void CentreOn(HWND window, HWND parent) {
    CRect own, area;
    ::GetWindowRect(window, own);
    if (parent)
        ::GetWindowRect(parent, area);
    else
        area.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ::SetWindowPos(window, nullptr, area.left + (area.Width() - own.Width()) / 2,
                   area.top + (area.Height() - own.Height()) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Drops the fraction, so 130.9 gives 130. NaN and infinity give 0, and the clamp keeps the rest
// inside int, since converting an out-of-range float to int is undefined.
int TruncateZoom(float value) {
    return std::isfinite(value) ? static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f)) : 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CLoupDlg, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_HSCROLL()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CLoupDlg::CLoupDlg() : CDialog(MAKEINTRESOURCE(IDD), nullptr, nullptr) {}

// The window goes while this object is still whole, so OnDestroy can be reached and can use
// m_viewers.
CLoupDlg::~CLoupDlg() {
    if (m_hWnd)
        DestroyWindow();
}

// ---- opening and closing

BOOL CLoupDlg::Open(ViewerWindow* viewer, CWnd* parent) {
    if (m_shown)
        return FALSE;
    if (m_hWnd) {
        m_shown = FALSE;
        DestroyWindow();
    }
    // Creating the window can send size and move messages; the flag keeps RecordPlacement from
    // storing those interim positions.
    m_creating = TRUE;
    const BOOL created = CreateFrom(ToolsDialogModule(), MAKEINTRESOURCE(IDD), parent);
    m_creating = FALSE;
    if (!created)
        return FALSE;
    SetViewer(viewer);
    const CString modality = viewer ? viewer->GetViewerModality() : CString();
    // Reloaded at each opening, because SaveSettings empties the list on closing. It follows the
    // creation, since the settings take the window handle.
    LoadSettings();
    if (s_mammoStyle) {
        ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
        if (CWnd* slider = GetDlgItem(IDC_ZOOM))
            slider->ShowWindow(SW_HIDE);
    }
    if (!modality.IsEmpty() && SelectSettings(modality)) {
        ApplySettings();
    } else {
        // An unknown or empty modality starts at total zoom 1. With a viewer zoom of 0.5 the
        // relative zoom is 2.0 and the slider goes to 200; with 4.0 it is 0.25, and the range is
        // first widened down to 25, because a trackbar limits the position to its range.
        m_totalZoom = 1.0f;
        m_relativeZoom = 1.0f / CurrentViewerZoom();
        const int position = TruncateZoom(m_relativeZoom * 100.0f);
        WidenZoomRange(position);
        SendDlgItemMessage(IDC_ZOOM, TBM_SETPOS, TRUE, position);
        UpdateZoomSlider();
        CentreOn(m_hWnd, ::GetParent(m_hWnd));
        ShowWindow(SW_SHOW);
        // Added after the window is centred and shown, so the new entry records that placement.
        if (!modality.IsEmpty())
            AddSettings(modality);
    }
    m_shown = TRUE;
    return TRUE;
}

void CLoupDlg::Close(ViewerWindow* viewer) {
    if (!m_shown || !m_hWnd)
        return;
    m_shown = FALSE;
    SaveSettings();
    DestroyWindow();
    if (viewer)
        viewer->NotifyLoupeClosed();
}

BOOL CLoupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_viewers.SetLensWindow(m_hWnd);
    SetSliderRange(FALSE);
    m_shown = FALSE;
    SendDlgItemMessage(IDC_ZOOM, TBM_SETPOS, TRUE, kSliderStart);
    GetClientRect(&m_clientRect);
    PlaceSlider();
    return TRUE;
}

void CLoupDlg::OnClose() {
    ShowWindow(SW_HIDE);
    SaveSettings();
    DestroyWindow();
}

// Each DestroyWindow of this class leads here, so the state is reset in this one place. m_viewers
// is notified while it still has the lens window; the handle is withdrawn afterwards.
void CLoupDlg::OnDestroy() {
    m_viewers.SetBufferedPaintAll();
    m_shown = FALSE;
    m_dragging = FALSE;
    m_viewers.NotifyLoupeClosed();
    m_viewers.SetLensWindow(nullptr);
    CDialog::OnDestroy();
}

// ---- the operations the controls call

BOOL CLoupDlg::IsOverViewer(const ViewerWindow* viewer) const {
    return m_viewers.IsLensOver(viewer);
}

void CLoupDlg::Refresh() {
    if (m_hWnd)
        Invalidate(TRUE);
}

int CLoupDlg::SetViewer(const ViewerWindow* viewer) {
    const int slot = GetViewerTable().Find(viewer);
    if (slot >= 0 && slot < ViewerTable::kSlotCount)
        m_viewerIndex = slot;
    return slot;
}

void CLoupDlg::SetZoom(float zoom, BOOL redraw) {
    if (!UsableZoom(zoom))
        return;
    m_relativeZoom = zoom;
    if (redraw && m_hWnd && IsWindowVisible())
        Invalidate(TRUE);
}

void CLoupDlg::SetQuality(int quality) {
    if (quality == m_quality)
        return;
    m_quality = quality;
    Refresh();
}

BOOL CLoupDlg::SetTotalZoom(float zoom) {
    if (!UsableZoom(zoom))
        return FALSE;
    m_totalZoom = zoom;
    return TRUE;
}

float CLoupDlg::CurrentViewerZoom() const {
    const float zoom = m_viewers.GetViewerZoom(m_viewerIndex);
    return UsableZoom(zoom) ? zoom : 1.0f;
}

// ---- settings

BOOL CLoupDlg::LoadSettings() {
    m_settings.SetOwner(m_hWnd);
    return m_settings.LoadAll();
}

BOOL CLoupDlg::SelectSettings(const char* modality) {
    return m_settings.Select(modality);
}

// A stored zoom of 5.0 is cut to 3.0; with a viewer zoom of 2.0 the relative zoom becomes 1.5 and
// the slider position 150, and a range starting at 100 is widened down to 50.
void CLoupDlg::ApplySettings() {
    m_totalZoom = std::min(m_settings.GetZoom(), kMaximumStoredZoom);
    m_quality = m_settings.GetQuality();
    m_viewers.FindViewer(m_viewerIndex);
    m_viewerZoom = CurrentViewerZoom();
    m_relativeZoom = m_totalZoom / m_viewerZoom;
    const int position = TruncateZoom(m_relativeZoom * 100.0f);
    FitSliderRange(m_viewerZoom, position);
    UpdateZoomSlider();
    if (!m_hWnd)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    m_settings.GetPlacement(placement);
    // An open loupe always shows, whatever state its window was recorded in.
    placement.showCmd = SW_SHOWNORMAL;
    if (m_settings.HasPlacement() && ::SetWindowPlacement(m_hWnd, &placement))
        return;
    // A stored place no display can show: the default place, recorded over the stored one.
    CentreOn(m_hWnd, ::GetParent(m_hWnd));
    ShowWindow(SW_SHOW);
    RecordPlacement();
}

void CLoupDlg::AddSettings(const char* modality) {
    m_settings.Add(modality, m_totalZoom, m_quality, m_hWnd);
    m_settings.Select(modality);
}

void CLoupDlg::ChangeModality(const char* modality) {
    if (SelectSettings(modality) && m_hWnd && IsWindowVisible())
        ApplySettings();
}

// The placement is not collected here: RecordPlacement keeps it up to date as the window moves and
// is resized.
void CLoupDlg::SaveSettings() {
    m_settings.SetZoom(m_totalZoom);
    m_settings.SetQuality(m_quality);
    m_settings.SaveAll(true);
}

// ---- slider

int CLoupDlg::GetSliderPos() const {
    return m_hWnd ? static_cast<int>(::SendDlgItemMessageA(m_hWnd, IDC_ZOOM, TBM_GETPOS, 0, 0)) : 0;
}

void CLoupDlg::SetSliderRange(BOOL redraw) {
    if (!m_hWnd)
        return;
    SendDlgItemMessage(IDC_ZOOM, TBM_SETRANGEMIN, FALSE, s_rangeMin);
    SendDlgItemMessage(IDC_ZOOM, TBM_SETRANGEMAX, redraw, s_rangeMax);
}

// With a range of 100 to 300, position 250 changes nothing and position 50 lowers the minimum to
// 50. The range is not narrowed here; Paint resets it when the viewer's zoom changes.
void CLoupDlg::WidenZoomRange(int position) {
    const int low = std::min(s_rangeMin, position), high = std::max(s_rangeMax, position);
    if (low == s_rangeMin && high == s_rangeMax)
        return;
    s_rangeMin = low;
    s_rangeMax = high;
    SetSliderRange(TRUE);
}

// For a viewer zoom of 0.5 and position 300 the limits are 200 and 600, so a range of 100 to 300
// becomes 100 to 600. The position is sent last, once the range can hold it.
void CLoupDlg::FitSliderRange(float viewerZoom, int position) {
    const int low = std::min(TruncateZoom(kRangeMin / viewerZoom), position);
    const int high = std::max(TruncateZoom(kRangeMax / viewerZoom), position);
    WidenZoomRange(low);
    WidenZoomRange(high);
    if (m_hWnd)
        SendDlgItemMessage(IDC_ZOOM, TBM_SETPOS, TRUE, position);
}

// Compares the zoom the slider stands for with m_totalZoom, which wins. With total zoom 1.5,
// viewer zoom 0.5 and the slider at 100, the slider stands for 0.5, so it is moved to 1.5 / 0.5 *
// 100 = 300.
void CLoupDlg::UpdateZoomSlider() {
    m_relativeZoom = static_cast<float>(GetSliderPos()) / 100.0f;
    m_viewerZoom = CurrentViewerZoom();
    if (m_totalZoom != m_relativeZoom * m_viewerZoom) {
        const int position = TruncateZoom(m_totalZoom / m_viewerZoom * 100.0f);
        FitSliderRange(m_viewerZoom, position);
    }
    ShowZoomCaption();
}

void CLoupDlg::ShowZoomCaption() {
    if (!m_hWnd)
        return;
    char caption[64];
    std::snprintf(caption, sizeof caption, "Zoom  %.2f", static_cast<double>(m_totalZoom));
    SetWindowText(caption);
}

void CLoupDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    const int position = GetSliderPos();
    // Position 0 would mean a zoom of 0; the range can reach it when the viewer's zoom is above
    // 100. Position 150 at a viewer zoom of 2.0 gives a total zoom of 3.0.
    if (position > 0) {
        m_relativeZoom = static_cast<float>(position) / 100.0f;
        m_viewerZoom = CurrentViewerZoom();
        m_totalZoom = m_relativeZoom * m_viewerZoom;
        ShowZoomCaption();
        Refresh();
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

// ---- window

void CLoupDlg::PlaceSlider() {
    CWnd* slider = GetDlgItem(IDC_ZOOM);
    if (!slider || !slider->IsWindowVisible())
        return;
    CRect client;
    GetClientRect(&client);
    slider->MoveWindow(0, client.bottom - kSliderHeight, client.Width(), kSliderHeight, TRUE);
}

void CLoupDlg::RecordPlacement() {
    if (!m_hWnd || m_creating)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (::GetWindowPlacement(m_hWnd, &placement))
        m_settings.SetPlacement(placement);
}

void CLoupDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    PlaceSlider();
    Invalidate(TRUE);
    RecordPlacement();
    GetClientRect(&m_clientRect);
}

void CLoupDlg::OnMove(int x, int y) {
    CDialog::OnMove(x, y);
    Invalidate(TRUE);
    RecordPlacement();
}

void CLoupDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialog::OnShowWindow(bShow, nStatus);
    PlaceSlider();
}

// The whole window drags by any point of its client area.
void CLoupDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect window;
    GetWindowRect(&window);
    // Both points are kept in screen coordinates, since client coordinates shift along with the
    // moving window. The capture keeps mouse messages coming when the pointer outruns the window.
    m_dragOrigin = window.TopLeft();
    m_dragPress = point;
    ClientToScreen(&m_dragPress);
    m_dragging = TRUE;
    SetCapture();
    CDialog::OnLButtonDown(nFlags, point);
}

void CLoupDlg::OnMouseMove(UINT nFlags, CPoint point) {
    if (m_dragging) {
        ClientToScreen(&point);
        // With the window at (100, 100), a press at (150, 120) and the pointer at (170, 125), the
        // new corner is (120, 105).
        SetWindowPos(nullptr, m_dragOrigin.x + point.x - m_dragPress.x,
                     m_dragOrigin.y + point.y - m_dragPress.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CLoupDlg::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_dragging) {
        m_dragging = FALSE;
        ReleaseCapture();
    }
    CDialog::OnLButtonUp(nFlags, point);
}

// ---- painting

BOOL CLoupDlg::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CLoupDlg::OnPaint() {
    CPaintDC dc(this);
    Paint(dc);
}

void CLoupDlg::Paint(CDC& dc) {
    if (m_viewerIndex == -1)
        return;
    CRect client;
    GetClientRect(&client);
    m_viewers.SetDirectPaintUnderLens();
    ViewerWindow* viewer = nullptr;
    if (m_viewers.FindViewer(m_viewerIndex))
        viewer = m_viewers.GetViewer(m_viewerIndex);
    if (viewer) {
        if (!viewer->IsImageLoaded()) {
            dc.FillSolidRect(&client, kBackground);
            return;
        }
        const CString modality = viewer->GetViewerModality();
        // The image under the lens has another modality: the zoom and quality in use are stored
        // under the old one, then the new entry's are taken, or kept as they are if it has none.
        // Unlike ApplySettings, this leaves the window where it is.
        if (std::strcmp(modality, m_settings.GetModality()) != 0) {
            m_settings.SetZoom(m_totalZoom);
            m_settings.SetQuality(m_quality);
            m_settings.StoreCurrent();
            if (m_settings.Select(modality)) {
                m_totalZoom = std::min(m_settings.GetZoom(), kMaximumStoredZoom);
                m_quality = m_settings.GetQuality();
            }
        }
    }
    CRect destination, source;
    if (!viewer ||
        !m_viewers.GetLensSourceRect(destination, source, m_relativeZoom, m_totalZoom, m_viewerIndex)) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    viewer = m_viewers.GetViewer(m_viewerIndex);
    if (!viewer) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    // Starts again from 100 to 300, because widening alone could only enlarge the range;
    // UpdateZoomSlider then refits it to the new viewer zoom.
    if (m_viewerZoom != viewer->GetZoomFactor()) {
        s_rangeMin = kRangeMin;
        s_rangeMax = kRangeMax;
        SetSliderRange(TRUE);
        UpdateZoomSlider();
    }
    const CRect image = viewer->GetImageRect();
    m_quality = image.Width() > kFastPathSize || image.Height() > kFastPathSize ? 0 : 1;
    // A control whose picture is gone (being emptied) gives the background, never stale pixels.
    if (!viewer->DrawImagePart(&dc, destination, source, m_quality)) {
        dc.FillSolidRect(&client, kBackground);
        return;
    }
    FillAroundDestination(dc, client, destination);
}
