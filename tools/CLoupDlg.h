#pragma once
// The process-wide loupe. The module builds it without a window; the window, its slider and its per-modality
// settings come with the loupe window itself. Until then the members that would need them do nothing and
// report that nothing was done.
#include "platform/mfc/CString.h"
#include "tools/CLoupeViewers.h"

class CLoupDlg {
public:
    static constexpr float kDefaultZoom = 1.3f;

    CLoupDlg();
    virtual ~CLoupDlg();
    CLoupDlg(const CLoupDlg&) = delete;
    CLoupDlg& operator=(const CLoupDlg&) = delete;

    // The loupe's centre lies within the control's window grown by 2 pixels; FALSE without a loupe window.
    BOOL IsOverViewer(const ViewerWindow* viewer) const;
    // FALSE: no settings were loaded or selected.
    BOOL LoadSettings();
    BOOL SelectSettings(const char* modality);
    void ApplySettings();
    void AddSettings(const char* modality);
    void SaveSettings();
    // Repaints the loupe window from the control under it (nothing without the window).
    void Refresh();
    // Makes the control, found in the viewer table, the loupe's source; -1 when it is not in the table.
    void SetViewer(const ViewerWindow* viewer);
    void SetZoom(float zoom, BOOL redraw);
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality) { m_quality = quality; }
    void ChangeModality(const char* modality);
    void WidenZoomRange(float maximum);
    void UpdateZoomSlider();

    HWND GetSafeHwnd() const { return m_viewers.GetLensWindow(); }
    CLoupeViewers& GetViewers() { return m_viewers; }
    float GetZoom() const { return m_zoom; }
    float GetZoomMaximum() const { return m_zoomMaximum; }
    int GetViewerIndex() const { return m_viewerIndex; }
    const CString& GetModality() const { return m_modality; }

    // Read and written by the controls.
    BOOL m_shown = FALSE;
    float m_relativeZoom = 1.0f;
    float m_viewerZoom = 1.0f;

private:
    CLoupeViewers m_viewers;
    float m_zoom = kDefaultZoom;
    float m_zoomMaximum = 0.0f;
    int m_viewerIndex = -1;
    int m_quality = 1;
    CString m_modality;
};
