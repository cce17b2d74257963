#pragma once
// The image view of the viewer layout: a grid of 1 to 20 viewports, each a display control in its host
// window, with the cell frames, the focus frame and the strips of pinned viewports; the commands sent to
// the controls; and the synchronisation of the viewports in multi-mode.
#include <memory>
#include <string>

#include "platform/mfc/CBrush.h"
#include "platform/mfc/CPen.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CView.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/ImageViewCommands.h"
#include "viewer/view/ViewportNotice.h"
#include "viewer/view/ViewportSync.h"

class DcmData;

constexpr int kMaxViewports = 20;

// The tool codes the viewer writes to a control's annotation type.
enum AnnotTool : SHORT {
    kToolDistance = 1,
    kToolRectangle = 2,
    kToolEllipse = 3,
    kToolText = 4,
    kToolFreehand = 5,
    kToolArrow = 6,
    kToolSelectPart = 7,
    kToolAngle = 8,
    kToolMeasurePoint = 9,
    kToolCobbAngle = 11,
    kToolDistanceLines = 12,
};

// The effects a control reports and the sync queue repeats.
enum SyncEffect {
    kEffectTurnRight = 0,
    kEffectTurnLeft = 1,
    kEffectInvert = 2,
    kEffectMirrorLR = 3,
    kEffectMirrorTB = 4
};

class CImageView : public CView, public IImageViewCommands {
    DECLARE_DYNCREATE(CImageView)

public:
    CImageView();
    ~CImageView() override;

    // ---- the grid ----
    // Fills the cell rectangles for count viewports from a frame rectangle.
    void LayoutCells(int left, int top, int right, int bottom, int count);
    int SetViewportCount(int count) override;
    int GetViewportCount() const override { return m_nViewportCount; }
    int GetPinnedCount() const override { return gPinnedCount.load(); }
    void DrawCellFrame(int left, int top, int right, int bottom, CPen* pen);
    void DrawFocusFrame(int mode) override;
    void CloseAllViewports() override;
    void UpdateViewport(int viewport);
    // A viewport whose picture changed: painted now, or, while the grid changes, once by its own paint
    // when the change is over (the grid moves and resizes every control, which paints each again anyway).
    void RefreshViewport(int viewport);
    void BindControls();
    CDicomView* GetViewport(int viewport) const;
    // The tree item viewport i shows, or null.
    HTREEITEM GetViewportItem(int viewport) const;
    BOOL IsPinned(int viewport) const;
    const CRect& GetCellRect(int viewport) const { return m_rcCells[viewport]; }
    // What the grid says over its cells while it holds no control, empty otherwise.
    const std::string& GetNoticeText() const { return m_notice.GetText(); }

    // ---- commands to the controls ----
    void SetToolDistance() override;
    void SetToolRectangle() override;
    void SetToolEllipse() override;
    void SetToolText() override;
    void SetToolFreehand() override;
    void SetToolArrow() override;
    void SetToolSelectPart() override;
    void SetToolAngle() override;
    void SetToolMeasurePoint() override;
    void SetToolCobbAngle() override;
    void SetToolDistanceLines() override;
    int GetAnnotType() override;
    void CancelAnnotateOnAll() override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void RotateRight() override;
    void RotateLeft() override;
    void InvertImage() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void UndoZoom() override;
    void UndoAllTransformationsOnAll() override;
    void DeleteAnnotationsOnAll() override;
    void UndoLastAnnotation() override;
    void EnableSelectionOnAll() override;
    void CancelSelectedOnAll(int skipFocused = 0) override;
    int GetSelectionRect(RECT* rect = nullptr) override;
    void DisableMouseMove() override;
    void RefreshAll() override;
    void ToggleTextOverlay() override;
    void SetRulers(int vertical, int horizontal) override;
    void ShowLoupe() override;
    void CloseLoupeOnAll() override;
    void EnableEffects(int flag) override;
    void SetControlStat(int viewport, int value) override;
    void SetCineModeFlag(int flag) override;
    void ClearAnnotationHistory() override;
    void CleanMultiFrame() override;
    BOOL IsMultiFramePlaying() override;
    BOOL LaunchMultiFrame() override;
    void SetDisplaySetting(int mode) override;
    void UpdateAnnotParamsOnAll(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                LONG penWidth) override;
    void UpdateAnnotParamsFirst(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                LONG penWidth) override;
    void ShowMeasureValues() override;
    void ShowCurrentContrast() override;
    void ApplyContrast(int width, int centre, int preset) override;
    void ApplyAnnotateLevel(const char* level, const char* levelOff, int choice) override;
    void ApplyMultiModeSetting() override;

    // ---- synchronisation ----
    void QueuePan(int dx, int dy, int source);
    void QueueZoom(int step, int source);
    void QueueWindow(int centre, int width, int source);
    void QueueEffect(int effect, int source);
    void ResetSync(int fromViewport);
    void ApplyAccumulatedSync(int force, int viewport);
    void ResyncUnpinnedViewport(int viewport);
    void PinViewport(int viewport, int controlState, const char* name);
    void UnpinViewport(int controlState, int viewport);
    int IsSyncRunning() override;
    AThread* GetSyncThread() const { return m_pSyncThread.get(); }
    // One viewport's share of a pass: takes and clears its pending values and sends them to its control.
    void ApplyPendingSync(int viewport);

    // ---- events of the controls (one sink per control, control id 5000) ----
    void OnSetEvenEff(short viewport, short effect, LPCSTR orientation);
    void OnSendEvenDep(short viewport, short dx, short dy);
    void OnSenEvenZoom(short viewport, short step);
    void OnSenEvenCont(short viewport, LONG centre, LONG width);
    void OnMouseMoveCtrl(short button, short shift, LONG x, LONG y);
    void OnMouseDownCtrl(short button, short index, LONG x, LONG y);
    void OnMouseUpCtrl(short button, short index, LONG x, LONG y);
    void OnNewFocus(short viewport);
    // The frame's window bar and readouts read back from the focused viewport, the focus unchanged.
    void ReadBackFocused();
    void OnSendFixedParam(short viewport, short controlState, LPCSTR name, short action);
    void OnSendArrangement(short a, short b, short c);
    void OnUpdateCheckedPoint(short viewport, short group);
    void OnUndoZoomAndDep(short viewport, short a, short b);
    void OnImageCT(BOOL isCT);
    void OnCurWidthAndCenter(LONG width, LONG centre);
    void OnDrawSurface(short kind, double value);
    void OnDrawDensity(short kind, double value);
    void OnUserDefinedContrast(LONG width, LONG centre);
    void OnUpdateCurContrastSelected();
    void OnSelAnnotDropped();

    // ---- cine, prefetch and loading (the series loader's side) ----
    void StartAutoCine() override;
    void EndAutoCine(int mode) override;
    void StopCineThread() override;
    void StartManualCine() override;
    void EndManualCine(int mode) override;
    void EndCineModes() override;
    BOOL IsCineRunning() override;
    int IsManualCineActive() override { return m_bManualCine; }
    // Tells the prefetch worker to stop, without waiting for it.
    void StopPrefetch();
    void ShowInViewport(DcmData* dataset, int viewport, int fileIndex, HTREEITEM item);
    void ShowFileOrClear(int fileIndex, int viewport);
    void ShowNonDicomOrClear(int viewport, int fileIndex);
    // 1 while the series on screen is a non-DICOM series.
    static int IsNonDicomSeries();
    // The path of the first image the last load showed, or null.
    static const char* FirstShownPath();
    // Deletes a dataset whose ownership a pinned control took, after clearing every viewport showing it.
    void DeleteControlOwnedDataset(int viewport);

    // ---- message handlers ----
    afx_msg void OnSize(UINT nType, int cx, int cy) override;
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    // Posted by a synchronisation pass that has applied a window to a viewport (wParam).
    static constexpr UINT kWindowSyncedMessage = WM_APP + 0x45;
    afx_msg LRESULT OnWindowSynced(WPARAM viewport, LPARAM);
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    // ---- printing (CImageViewPrint.cpp) ----
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    // ---- state ----
    CDicomView** m_pViewports = nullptr; // 20 slots; the table owns its host windows
    int m_nViewportCount = 1;
    CRect m_rcCells[kMaxViewports];
    CPen m_penFrame;   // white, 4 pixels: cells without focus
    CPen m_penFocus;   // red, 2 pixels: the focused cell
    CBrush m_brushPin; // yellow: the strip of a pinned viewport
    SHORT m_nFocused = 0;
    // Counts the read-backs of the focused viewport, so that the view, having shown something in it, can
    // tell whether its control announced the change (it does so only while it holds the controls' own
    // focus, which the view's own moves of the focus do not carry).
    unsigned m_nFocusReadbacks = 0;
    int m_bTextShown = 1;
    int m_bManualCine = 0;
    int m_nSavedViewportCount = -1;
    int m_nLastShownFile = 0;
    int m_nPrevLastShownFile = 0;
    int m_nDragPos = 0;
    int m_nDragDist = 0;
    CRect m_rcClient;
    // The copy rectangle last read from the focused control (screen coordinates) and whether it holds a
    // selection.
    RECT m_rcCopy = {};
    int m_bHasSelection = 0;
    bool m_bChangingGrid = false; // SetViewportCount runs

protected:
    // Hooks the control's events to this view's handlers.
    void ConnectEvents(CDicomView& view);
    void PlaceControl(int viewport, BOOL repaint);
    // The white frames, the pin strips (when strips is set) and the focus frame on the view's window DC.
    void PaintFrames(BOOL strips);
    // The view's own surface around the controls cleared, so that no frame of a former layout stays where
    // the frames of this one do not fall (the view never erases its background).
    void ClearAroundControls();
    // A new viewport's host and control; FALSE (logged, slot empty) when the control cannot be made.
    BOOL CreateViewport(int viewport);
    // A control that cannot be made, said in the interface's language with the program file at fault: in a
    // box, and over the grid while it holds no control.
    void SayControlNotCreated();
    // The grid's notice laid out over the first cell.
    void PlaceGridNotice();
    // Takes a viewport out of the grid: its control-owned dataset freed, its pin removed, its host deleted.
    // Answers 1 when it showed an image that counts as shown from the series.
    int RemoveViewport(int viewport);
    void RemoveAllViewports();
    // Shows the series on screen again from the first image of the last load, when the tree has it.
    void ShowSeriesAgain();

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<AThread> m_pSyncThread;
    CViewportNotice m_notice; // why the grid shows no viewport
};

// The one image view, while it exists.
extern CImageView* gImageView;
