#pragma once
// A local zoom window: a magnified part of one control's image, drawn from the control found under it in
// the viewer table. The module declares it with the fields the control sets; the window itself comes with the
// local zoom tool.
#include "platform/mfc/CRect.h"
#include "tools/CLoupeViewers.h"

class CDrawManager;

class PartZoomDlg {
public:
    PartZoomDlg();
    virtual ~PartZoomDlg();
    PartZoomDlg(const PartZoomDlg&) = delete;
    PartZoomDlg& operator=(const PartZoomDlg&) = delete;

    // Finds the control in the viewer table and makes it the window's source; -1 when absent.
    void SetViewer(const ViewerWindow* viewer);
    // The window's own handlers: nothing to follow or close until the window exists.
    void OnMouseMove(UINT flags, int x, int y);
    void OnCloseButton();
    void Close();

    CLoupeViewers& GetViewers() { return m_viewers; }

    float m_ownFactor = 2.0f;
    float m_layerZoom = 1.0f;
    float m_totalZoom = 1.0f;
    CDrawManager* m_layer = nullptr; // borrowed from the control's image
    CRect m_sourceRect;
    int m_viewerIndex = -1;
    int m_printFlag = 0;
    int m_frame = 0;
    CRect m_storedRect;

private:
    CLoupeViewers m_viewers;
};
