#include "tools/PartZoomDlg.h"

PartZoomDlg::PartZoomDlg() = default;

PartZoomDlg::~PartZoomDlg() = default;

void PartZoomDlg::SetViewer(const ViewerWindow* viewer) {
    m_viewerIndex = GetViewerTable().Find(viewer);
}

void PartZoomDlg::OnMouseMove(UINT, int, int) {}

void PartZoomDlg::OnCloseButton() {
    Close();
}

void PartZoomDlg::Close() {}
