#pragma once
// A local zoom window: the rectangle of one local-zoom object of a control's annotation layer, shown enlarged
// in a small captionless child window of that control. It can be dragged (and is kept partly inside the
// control), sized by its right and bottom edges (the marked rectangle grows or shrinks so that the
// magnification stays), and re-zoomed with the slider of its bottom edge (the rectangle changes, the window
// keeps its size). The close button of its top edge removes the object with the window.
//
// Like the loupe it keeps no pointer to its control: at every paint and every edit it finds the control again
// in the viewer table by its slot, and asks that control for its annotation layer. The control owns the
// window object and ends the window; the object of the layer only links to it.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CRect.h"
#include "tools/CLoupeViewers.h"

class CDrawManager;
class CDrawObj;

class PartZoomDlg : public CDialog {
public:
    enum : UINT { IDD = 246 };
    enum : int { IDC_CLOSE = 61, IDC_SLIDER = 63 };
    enum : UINT { kClosePicture = 249 }; // the close button's bitmap
    enum : UINT_PTR { kSliderTimer = 1, kCloseButtonTimer = 2, kSizingTimer = 3 };
    static constexpr UINT kHideDelayMs = 800;
    static constexpr float kDefaultFactor = 2.0f;
    static constexpr int kSliderMin = 50;
    static constexpr int kSliderMax = 500;
    static constexpr int kSliderHeight = 20;
    static constexpr int kCloseButtonSize = 20;
    // The part of the window that always stays inside the control, and the band of the right and bottom
    // edges that sizes the window (the platform gives a child window no sizing frame of its own).
    static constexpr int kKeptVisible = 40;
    static constexpr int kSizingBand = 5;

    PartZoomDlg();
    ~PartZoomDlg() override;

    // The window as a child of the control's window; FALSE when it cannot be made.
    BOOL CreateChild(CWnd* control);
    // Finds the control in the viewer table and makes it the window's source; -1 (slot kept) when absent.
    int SetViewer(const ViewerWindow* viewer);
    // The window ends (destroyed; a modeless window that only hid would keep its object's link alive).
    void Close();
    // The close button: the window's object leaves the layer, then the window ends.
    void OnCloseButton();
    // The control forwards its own moves while the layer's current object is linked to this window.
    void FollowControlMove(UINT flags, int x, int y);

    // A magnification that is not a finite value above 0 is refused: the default takes its place.
    static float UsableFactor(float factor);
    // Where a stored placement factor puts the window along a client side of `size` pixels: size / factor
    // rounded; 0 for a factor that is not a finite value above 0 (a window recorded at the edge).
    static int PlaceFromFactor(int size, float factor);
    // The factor recorded for a window at `position` along a side of `size`: size / position, 0 at the edge
    // or beyond it, never an infinite value.
    static float FactorFromPlace(int size, int position);

    float m_ownFactor = kDefaultFactor; // the slider zoom
    float m_layerZoom = 1.0f;           // the control's zoom when the window was made or re-bound
    float m_totalZoom = 1.0f;           // slider zoom x the control's zoom
    float m_relativeZoom = 1.0f;        // handed to the geometry, which does not use it
    CRect m_sourceRect;                 // the marked rectangle in the control's client coordinates
    int m_viewerIndex = -1;
    int m_printFlag = 0;
    int m_frame = 0;
    CRect m_storedRect; // the marked rectangle in image pixels

    CLoupeViewers& GetViewers() { return m_viewers; }
    // The marked rectangle placed over the control's image (client coordinates), as the last paint made it.
    const CRect& GetDisplayedRect() const { return m_sourceRect; }
    // The window's rectangle in its control's client coordinates; empty without a window.
    CRect GetRectInControl() const;
    // The window's client area (what it shows) in its control's client coordinates.
    CRect GetClientInControl() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnCloseClicked() { OnCloseButton(); }
    DECLARE_MESSAGE_MAP()

private:
    ViewerWindow* Viewer() const;
    CDrawManager* Layer() const;
    // The layer's local-zoom object of this window selected; FALSE when there is none (or the layer's
    // current object is of another kind, which is left alone: TRUE).
    BOOL SelectOwnObject();
    CDrawObj* OwnObject() const;
    // The marked rectangle's growth that makes it fill the client area at the total zoom, in control
    // pixels; FALSE when there is none.
    BOOL GrowthToFill(int& dx, int& dy) const;
    void Paint(CDC& dc);
    void PlaceSlider();
    void ShowSmallControls(CPoint point);
    void RecordPosition();
    void KeepInsideControl();
    // A step of sizing by the edge band, and its end.
    void OnSizing();
    void FinishSizing();
    void ControlPaintsDirect(BOOL direct);

    CLoupeViewers m_viewers;
    HBITMAP m_closePicture = nullptr; // the close button's picture, owned here: a button never frees one
    BOOL m_dragging = FALSE;
    BOOL m_sizing = FALSE;
    BOOL m_sliderInUse = FALSE;
    BOOL m_restartTimers = FALSE;
    BOOL m_keepSliderHidden = FALSE;
    BOOL m_sliderPainting = FALSE;
    CRect m_pressWindow; // screen coordinates at the last left press
    CPoint m_pressPoint;
    CRect m_clientRect;
};
