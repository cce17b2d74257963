#pragma once
// What the main frame asks of the image view: the commands its menus, toolbars and preset panel send to
// the viewports, the grid size, and the state its commands are gated by. The image view implements it; the
// frame's tests put a recording stand-in in its place.
#include "platform/gdi/gdi_types.h"
#include "platform/win32/wintypes.h"

class CDC;
struct CPrintInfo;

// What the end of a cine does with the grid the cine shrank to one viewport.
enum CineEndGrid : int {
    kCineEndRestoreGrid = 0,     // the former viewport count back, laid out at once
    kCineEndRestoreCount = 1,    // the former count back, laid out by the caller
    kCineEndKeepOneViewport = 2, // one viewport stays: the other cine mode starts next
};
// The size kind with which the frame has the grid laid out again at the view's own size (the sizes given are
// not read).
constexpr UINT kRelayoutGrid = 4;

class IImageViewCommands {
public:
    virtual ~IImageViewCommands() = default;

    // Tools: each sets its tool code on every viewport.
    virtual void SetToolDistance() = 0;
    virtual void SetToolRectangle() = 0;
    virtual void SetToolEllipse() = 0;
    virtual void SetToolText() = 0;
    virtual void SetToolFreehand() = 0;
    virtual void SetToolArrow() = 0;
    virtual void SetToolSelectPart() = 0;
    virtual void SetToolAngle() = 0;
    virtual void SetToolMeasurePoint() = 0;
    virtual void SetToolCobbAngle() = 0;
    virtual void SetToolDistanceLines() = 0;
    virtual int GetAnnotType() = 0;
    virtual void CancelAnnotateOnAll() = 0;

    // Orientation, inversion and zoom of the focused viewport, repeated on the others in multi-mode.
    virtual void FlipHorizontal() = 0;
    virtual void FlipVertical() = 0;
    virtual void RotateRight() = 0;
    virtual void RotateLeft() = 0;
    virtual void InvertImage() = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void UndoZoom() = 0;
    virtual void UndoAllTransformationsOnAll() = 0;

    virtual void DeleteAnnotationsOnAll() = 0;
    virtual void UndoLastAnnotation() = 0;
    virtual void EnableSelectionOnAll() = 0;
    // skipFocused 1: every viewport but the focused one.
    virtual void CancelSelectedOnAll(int skipFocused = 0) = 0;
    // 1 when the focused viewport has a selection; the copy rectangle (screen coordinates, as the control
    // reported it) goes to rect when given.
    virtual int GetSelectionRect(RECT* rect = nullptr) = 0;
    virtual void DisableMouseMove() = 0;
    virtual void RefreshAll() = 0;
    virtual void ToggleTextOverlay() = 0;
    virtual void SetRulers(int vertical, int horizontal) = 0;
    virtual void ShowLoupe() = 0;
    virtual void CloseLoupeOnAll() = 0;
    virtual void EnableEffects(int flag) = 0;
    virtual void SetControlStat(int viewport, int value) = 0;
    virtual void SetCineModeFlag(int flag) = 0;
    virtual void ClearAnnotationHistory() = 0;
    virtual void CleanMultiFrame() = 0;
    virtual BOOL IsMultiFramePlaying() = 0;
    virtual BOOL LaunchMultiFrame() = 0;
    virtual void SetDisplaySetting(int mode) = 0;
    virtual void UpdateAnnotParamsOnAll(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                        LONG penWidth) = 0;
    virtual void UpdateAnnotParamsFirst(BOOL showInfo, LONGLONG font, LONG colour, LONG penStyle,
                                        LONG penWidth) = 0;
    virtual void ShowMeasureValues() = 0;
    virtual void ShowCurrentContrast() = 0;
    virtual void ApplyContrast(int width, int centre, int preset) = 0;
    virtual void ApplyAnnotateLevel(const char* level, const char* levelOff, int choice) = 0;
    virtual void ApplyMultiModeSetting() = 0;

    // The grid. SetViewportCount answers 1 when the grid changed; the frame then lays it out (OnSize).
    virtual int SetViewportCount(int count) = 0;
    virtual void OnSize(UINT nType, int cx, int cy) = 0;
    virtual int GetViewportCount() const = 0;
    virtual int GetPinnedCount() const = 0;
    virtual void DrawFocusFrame(int mode) = 0;
    virtual void CloseAllViewports() = 0;
    // A synchronisation pass runs now.
    virtual int IsSyncRunning() = 0;

    // Cine.
    virtual void StartAutoCine() = 0;
    virtual void EndAutoCine(int mode) = 0;
    virtual void StopCineThread() = 0;
    virtual void StartManualCine() = 0;
    virtual void EndManualCine(int mode) = 0;
    virtual void EndCineModes() = 0;
    virtual BOOL IsCineRunning() = 0;
    // 1 while manual cine is on in the view.
    virtual int IsManualCineActive() = 0;

    // Printing on a printer DC: before the page, the grid drawn in the info's drawing rectangle as the
    // screen shows it, after the page.
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo) = 0;
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) = 0;
};
