#pragma once
// What the series loader asks of the image view's viewports. The image view implements it and sets
// gSeriesView; tests stand a recording fake in. Viewport indices are grid positions 0 to 19.
#include "platform/ui/treeview.h"

class DcmData;

class ISeriesView {
public:
    virtual ~ISeriesView() = default;

    virtual int GetViewportCount() = 0;
    virtual int GetFocusedViewport() = 0;
    // 1 when viewport j exists and holds a control.
    virtual int HasViewport(int j) = 0;
    // 1 when viewport j's pin record is taken.
    virtual int IsViewportPinned(int j) = 0;

    // The control's file index (IndexDcmdataCour) and picture index (IndexCxImage).
    virtual int GetIndexDcmdataCour(int j) = 0;
    virtual void SetIndexDcmdataCour(int j, int index) = 0;
    virtual void SetIndexCxImage(int j, int index) = 0;

    // Viewport j shows a dataset the viewer owns (borrowed by the viewport), then repaints.
    virtual void ShowDataset(int j, DcmData* data, int file, const char* path, HTREEITEM item) = 0;
    virtual void RefreshViewport(int j) = 0;
    // Viewport j reads and shows a file itself (non-DICOM series).
    virtual void ShowFile(int j, const char* patientName, const char* studyUid, const char* path, int file,
                          HTREEITEM item) = 0;
    // Viewport j stands for file `file`, which cannot be shown: it shows no image and says why (fault: an
    // ImageFault of the pixel pipeline).
    virtual void ShowUnshownFile(int j, int file, const char* path, HTREEITEM item, int fault) = 0;
    // Viewport j stands for a series whose records hold no image (an RT dose, a report...): it shows no image
    // and says so, with the series' label.
    virtual void ShowSeriesWithoutImage(int j, const char* label) = 0;
    // Viewport j shows nothing and forgets its dataset.
    virtual void ClearViewport(int j) = 0;
    virtual DcmData* GetViewportDataset(int j) = 0;
    virtual HTREEITEM GetViewportItem(int j) = 0;

    // The control's lock (LockingStat) and whether it owns its dataset (control state 0).
    virtual int GetLockingStat(int j) = 0;
    virtual void SetLockingStat(int j, int locked) = 0;
    virtual int GetControlStat(int j) = 0;
    virtual void SetControlStat(int j, int state) = 0;

    virtual void OnNewFocus(int j) = 0;
    // The focused viewport shows a non-DICOM file: no density readout, no window presets.
    virtual void ResetDensityDisplay() = 0;
    virtual void SetLastShownFile(int file) = 0;
    virtual void UpdateViewport(int j) = 0;
    virtual void UndoZoom() = 0;
    virtual void ResetSync(int from) = 0;
    virtual void EndCineModes() = 0;
    // The first viewport's control plays a multi-frame image in real time, and the stop of that play.
    virtual int IsMultiFramePlaying() = 0;
    virtual void StopMultiFramePlay() = 0;
    virtual void CloseLoupeOnAll() = 0;
    // Every pin record emptied, the pinned count 0.
    virtual void ClearPins() = 0;
    // A wait cursor and the mouse captured while files are read, and the end of both.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
};

extern ISeriesView* gSeriesView;
