#pragma once
// The process-wide loupe: a floating magnifier that shows, enlarged, the part of the image under it, taken at
// every paint from whichever control lies under the lens. The module builds one object without a window;
// the controls open its window (with one of them as parent) and close it. Its zoom, quality and placement
// are remembered per modality.
//
// Zooms: the total zoom maps image pixels to loupe pixels (what the caption shows and what is stored); the
// relative zoom is the slider position / 100, the magnification against the control's own zoom.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "tools/CLoupeSettings.h"
#include "tools/CLoupeViewers.h"

class CLoupDlg : public CDialog {
public:
    enum : UINT { IDD = 199 };
    enum : int { IDC_ZOOM = 187 };
    static constexpr float kDefaultZoom = 1.3f;
    // A stored total zoom is applied at most at this value.
    static constexpr float kMaximumStoredZoom = 3.0f;
    // Images wider or higher than this are always drawn through the fast path.
    static constexpr int kFastPathSize = 2400;
    static constexpr int kSliderHeight = 20;
    static constexpr int kSliderStart = 130;
    static constexpr int kRangeMin = 100;
    static constexpr int kRangeMax = 300;

    CLoupDlg();
    ~CLoupDlg() override;

    // The window made with the control's window as parent, settings taken for the control's modality;
    // nothing when the loupe is shown. The control fires its own event first.
    BOOL Open(ViewerWindow* viewer, CWnd* parent);
    // Closes an open loupe: settings saved, window destroyed, the control told.
    void Close(ViewerWindow* viewer);

    // The loupe's centre lies within the control's window grown by 2 pixels; FALSE without a loupe window.
    BOOL IsOverViewer(const ViewerWindow* viewer) const;
    // Binds the settings to the window and reads every modality's entry. TRUE.
    BOOL LoadSettings();
    BOOL SelectSettings(const char* modality);
    // The selected entry: total zoom (at most 3), quality, slider and placement.
    void ApplySettings();
    // The current state stored as the modality's entry, which becomes the selected one.
    void AddSettings(const char* modality);
    // Selects the modality's entry and, with the window visible, applies it.
    void ChangeModality(const char* modality);
    // Current zoom and quality into the settings, every entry written, the list emptied.
    void SaveSettings();
    // Repaints the loupe window from the control under it (nothing without the window).
    void Refresh();
    // Makes the control, found in the viewer table, the loupe's source; -1 (slot kept) when absent.
    int SetViewer(const ViewerWindow* viewer);
    // The relative zoom; a zoom that is not above 0 is refused.
    void SetZoom(float zoom, BOOL redraw);
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality);
    float GetTotalZoom() const { return m_totalZoom; }
    // Stored without repainting; a zoom that is not above 0 is refused (FALSE).
    BOOL SetTotalZoom(float zoom);
    // The slider follows the total zoom; the caption shows it.
    void UpdateZoomSlider();
    // The process-wide slider range grows to include the position.
    void WidenZoomRange(int position);

    CLoupeViewers& GetViewers() { return m_viewers; }
    CLoupeSettings& GetSettings() { return m_settings; }
    float GetZoom() const { return m_relativeZoom; }
    float GetViewerZoom() const { return m_viewerZoom; }
    int GetViewerIndex() const { return m_viewerIndex; }
    int GetSliderPos() const;

    // Shared by every opening: the slider range, and the mammography style (no caption, no slider).
    static int s_rangeMin;
    static int s_rangeMax;
    static BOOL s_mammoStyle;

    // Read by the controls before every refresh.
    BOOL m_shown = FALSE;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { OnClose(); }
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // The zoom of the control in the current slot; 1 when there is none, so no zoom is ever divided by 0.
    float CurrentViewerZoom() const;
    // Widens the process-wide range to [min(100 / z, p), max(300 / z, p)]; the slider takes it with redraw
    // when it changed, then the position.
    void FitSliderRange(float viewerZoom, int position);
    void SetSliderRange(BOOL redraw);
    void PlaceSlider();
    void RecordPlacement();
    void ShowZoomCaption();
    void Paint(CDC& dc);

    CLoupeViewers m_viewers;
    CLoupeSettings m_settings;
    float m_relativeZoom = kDefaultZoom;
    float m_viewerZoom = 0.0f;
    float m_totalZoom = 1.0f;
    int m_viewerIndex = -1;
    int m_quality = 1;
    BOOL m_creating = FALSE;
    BOOL m_dragging = FALSE;
    CPoint m_dragPress;  // screen point of the press
    CPoint m_dragOrigin; // the window's top-left on the screen at the press
    CRect m_clientRect;
};
