#include "tools/CLoupDlg.h"

#include "platform/ui/window_paint.h"

CLoupDlg::CLoupDlg() = default;

CLoupDlg::~CLoupDlg() = default;

BOOL CLoupDlg::IsOverViewer(const ViewerWindow* viewer) const {
    return m_viewers.IsLensOver(viewer);
}

BOOL CLoupDlg::LoadSettings() {
    return FALSE;
}

BOOL CLoupDlg::SelectSettings(const char*) {
    return FALSE;
}

void CLoupDlg::ApplySettings() {}

void CLoupDlg::AddSettings(const char*) {}

void CLoupDlg::SaveSettings() {}

void CLoupDlg::Refresh() {
    if (HWND lens = m_viewers.GetLensWindow())
        ::InvalidateRect(lens, nullptr, FALSE);
}

void CLoupDlg::SetViewer(const ViewerWindow* viewer) {
    m_viewerIndex = GetViewerTable().Find(viewer);
}

void CLoupDlg::SetZoom(float zoom, BOOL redraw) {
    m_zoom = zoom;
    if (redraw)
        Refresh();
}

void CLoupDlg::ChangeModality(const char* modality) {
    m_modality = modality ? modality : "";
}

void CLoupDlg::WidenZoomRange(float maximum) {
    if (maximum > m_zoomMaximum)
        m_zoomMaximum = maximum;
}

void CLoupDlg::UpdateZoomSlider() {}
