// The display controls' events in the image view: focus and the frame's readouts, paging by dragging in
// manual cine, changes queued for the other viewports, window readback and pins.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dicomlib/DcmData.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadPlayer.h"
#include "viewer/browser/DragPaging.h"
#include "viewer/shell/ViewerSettingsValues.h"
#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewFrame.h"

namespace {

// Answers the events of the viewport controls by updating the frame's readouts, paging the series
// and queuing changes for the other viewports. A viewport index from an event is turned into a
// control through ControlOf, which gives null for an index out of range or a control without a
// window. Press, move and release share m_nDragPos and m_nDragDist, and the press stops the
// synchronisation thread that the release starts again. gSyncRecords and the pin records are
// written here under SyncLock.
CDicomView* ControlOf(const CImageView& view, int viewport) {
    if (viewport < 0 || viewport >= view.GetViewportCount())
        return nullptr;
    CDicomView* v = view.GetViewport(viewport);
    return v && v->m_bCreated && v->m_hWnd ? v : nullptr;
}

// Indices passed to the call may have gaps, because cells without a live control are skipped.
template <class Call> void ForEachControl(const CImageView& view, Call call) {
    for (int j = 0; j < view.GetViewportCount(); ++j)
        if (CDicomView* control = ControlOf(view, j))
            call(j, *control);
}

// The window preset that new and unpinned viewports are brought to.
void SetAccumulatorPreset(int preset) {
    SyncLock lock;
    gSyncRecords[kSyncAccumulator].preset = preset;
}

// The control's further windows (after its own), read from its arrays of count - 1 doubles; the address
// is pointer-sized, so nothing is cut on a 64-bit build. 0 leaves the entries as they are.
void CopyControlArray(LONGLONG address, double* into, int count) {
    if (address && count > 0)
        std::memcpy(into, reinterpret_cast<const double*>(static_cast<intptr_t>(address)),
                    static_cast<std::size_t>(count) * sizeof(double));
}

} // namespace

void CImageView::OnNewFocus(short viewport) {
    if (viewport < 0 || viewport >= GetViewportCount())
        return;
    // Set before the readback, which takes its control from m_nFocused.
    m_nFocused = viewport;
    ReadBackFocused();
    // The other cells get their white frames back, so the cell that had the focus keeps no red frame.
    PaintFrames(FALSE);
}

void CImageView::ReadBackFocused() {
    // Counted before the early returns: Showing in the loader port compares this number to learn
    // whether a readback took place, even one that found no control.
    ++m_nFocusReadbacks;
    CDicomView* control = ControlOf(*this, m_nFocused);
    IImageViewFrame* frame = gImageViewFrame;
    if (!control || !frame)
        return;
    frame->SetMultiFrameFlag(control->IsMultiFrame() ? 1 : 0);
    // During auto cine only the multi-frame flag follows the focus; the other readouts stay as
    // they are.
    if (frame->IsAutoCineActive())
        return;
    const BOOL ct = control->IsImageCT();
    frame->ShowPresetControls(ct ? 1 : 0);
    const short type = control->CurAnnType();
    if (ct)
        frame->ShowDensity(type, control->CurAnnDens());
    else
        frame->ShowDensity(255, 0.0);
    frame->ShowSurface(type, control->CurAnnSurf());
    // The window presets and values below are filled in for CT images only.
    if (!ct)
        return;
    // The clamp bounds both the vectors and the copies. With a size of 3, entry 0 comes from
    // GetOrgWidth and GetOrgCenter and entries 1 and 2 from the arrays; a size of 0 or less sends
    // no image presets, but the selection below still runs.
    const int count = std::clamp<int>(control->GetSize(), 0, DcmData::kMaxWindows);
    if (count > 0) {
        std::vector<double> widths(count, 0.0), centres(count, 0.0);
        widths[0] = control->GetOrgWidth();
        centres[0] = control->GetOrgCenter();
        if (count > 1) {
            CopyControlArray(control->GetOrgWidths(), widths.data() + 1, count - 1);
            CopyControlArray(control->GetOrgCenters(), centres.data() + 1, count - 1);
        }
        frame->SetImagePresets(widths.data(), centres.data(), count, ct);
    }
    // With 10 presets in the frame, -1 or 10 shows the control's current values as the user's
    // window, 0 the image's original window, and 4 selects preset 4. The user case is tested
    // first, so with no presets at all a 0 also lands there.
    const int preset = control->GetCurContrastSelected();
    if (preset == -1 || preset == frame->GetPresetCount())
        frame->ShowUserContrast(control->GetCurWidth(), control->GetCurCenter());
    else if (preset == 0)
        frame->SetOriginContrast(control->GetOrgWidth(), control->GetOrgCenter());
    else
        frame->SelectContrastPreset(preset);
}

void CImageView::OnMouseDownCtrl(short, short index, LONG x, LONG y) {
    // The leading colons choose the free function, not the view's member of the same name.
    if (::IsCineRunning())
        return;
    // Stopped for the length of the drag; OnMouseUpCtrl starts it again.
    if (m_pSyncThread)
        m_pSyncThread->Stop();
    // The press comes in the control's client coordinates and the moves in screen coordinates: the drag
    // position is kept on the screen so that both compare.
    POINT at{x, y};
    if (CDicomView* control = ControlOf(*this, index))
        control->ClientToScreen(&at);
    m_nDragPos = at.y;
    m_nDragDist = 0;
}

void CImageView::OnMouseMoveCtrl(short button, short, LONG, LONG y) {
    // Button value 2 only starts the synchronisation thread and leaves the drag position alone.
    if (button == 2) {
        if (m_pSyncThread)
            m_pSyncThread->Start();
        return;
    }
    if (button != 1 || y == m_nDragPos)
        return;
    const DragMove move = DragThroughSeries(m_nDragPos, y, gCineSpeed.load());
    m_nDragDist = move.distance;
    // The next move is measured from the position DragThroughSeries returns, not from y. It is
    // stored before the tree is checked, so the drag is followed even without a tree.
    m_nDragPos = move.dragPosition;
    if (!gListTree)
        return;
    for (int i = 0; i < move.previous; ++i)
        gListTree->SelectPreviousImage();
    for (int i = 0; i < move.next; ++i)
        gListTree->SelectNextImage();
}

void CImageView::OnMouseUpCtrl(short, short, LONG, LONG) {
    if (::IsCineRunning())
        return;
    m_nDragPos = 0;
    m_nDragDist = 0;
    if (m_pSyncThread)
        m_pSyncThread->Start();
    // The argument 1 spares the focused viewport, so its selection outlives the release.
    CancelSelectedOnAll(1);
}

void CImageView::OnSendEvenDep(short viewport, short dx, short dy) {
    QueuePan(dx, dy, viewport);
}

void CImageView::OnSenEvenZoom(short viewport, short step) {
    QueueZoom(step, viewport);
    // The step is queued first, then the thread is stopped and started, so the new run begins with
    // the step already in the queue.
    if (m_pSyncThread) {
        m_pSyncThread->Stop();
        m_pSyncThread->Start();
    }
}

void CImageView::OnSenEvenCont(short viewport, LONG centre, LONG width) {
    QueueWindow(centre, width, viewport);
}

void CImageView::OnSetEvenEff(short viewport, short effect, LPCSTR) {
    // An effect code outside this range is neither queued nor does it start the thread.
    if (effect < kEffectTurnRight || effect > kEffectMirrorTB)
        return;
    QueueEffect(effect, viewport);
    if (m_pSyncThread)
        m_pSyncThread->Start();
}

void CImageView::OnUndoZoomAndDep(short viewport, short, short) {
    {
        // Pending zoom is dropped from all records, even outside multi-mode. The block ends before
        // any control is called, so the lock is not held during those calls.
        SyncLock lock;
        for (ViewportSyncRecord& record : gSyncRecords)
            record.zoom = 0;
    }
    // A pinned viewport keeps its undo to itself, and below the sender and the other pinned
    // viewports are passed over.
    if (!gMultiMode || IsPinned(viewport))
        return;
    ForEachControl(*this, [&](int j, CDicomView& control) {
        if (j != viewport && !IsPinned(j))
            control.UndoZoomAndDeplacement(2);
    });
}

void CImageView::OnSendArrangement(short, short, short) {
    // Unlike the zoom undo, this reaches every live control, the sender and pinned ones included.
    ResetSync(0);
    ForEachControl(*this, [](int, CDicomView& control) { control.UndoAllTransformations(); });
}

void CImageView::OnCurWidthAndCenter(LONG width, LONG centre) {
    if (gImageViewFrame)
        gImageViewFrame->SetCurrentWindowValues(width, centre);
}

void CImageView::OnUserDefinedContrast(LONG width, LONG centre) {
    if (gImageViewFrame)
        gImageViewFrame->ShowUserContrast(width, centre);
    CDicomView* focused = ControlOf(*this, m_nFocused);
    if (focused && !focused->GetLockingStat() && gMultiMode) {
        // -1 is the value ReadBackFocused reads as a user-defined window, not a preset of the
        // list.
        SetAccumulatorPreset(-1);
    }
}

void CImageView::OnUpdateCurContrastSelected() {
    if (!gImageViewFrame || !gImageViewFrame->IsPresetPanelActive())
        return;
    const short preset = static_cast<short>(gImageViewFrame->GetSelectedPreset());
    CDicomView* focused = ControlOf(*this, m_nFocused);
    // In multi-mode with an unlocked focus, the preset goes to every unlocked control and into the
    // accumulator. If the focused control is locked or multi-mode is off, it goes to the focused
    // control alone.
    if (focused && !focused->GetLockingStat() && gMultiMode) {
        ForEachControl(*this, [preset](int, CDicomView& control) {
            if (!control.GetLockingStat())
                control.SetCurContrastSelected(preset);
        });
        SetAccumulatorPreset(preset);
    } else if (focused) {
        focused->SetCurContrastSelected(preset);
    }
}

void CImageView::OnImageCT(BOOL isCT) {
    if (gImageViewFrame)
        gImageViewFrame->ShowPresetControls(isCT ? 1 : 0);
}

void CImageView::OnDrawSurface(short kind, double value) {
    if (gImageViewFrame)
        gImageViewFrame->ShowSurface(kind, value);
}

void CImageView::OnDrawDensity(short kind, double value) {
    if (gImageViewFrame)
        gImageViewFrame->ShowDensity(kind, value);
}

void CImageView::OnUpdateCheckedPoint(short, short group) {
    if (group != -1 && gImageViewFrame)
        gImageViewFrame->ReleaseToolButtons(group);
}

void CImageView::OnSelAnnotDropped() {
    ForEachControl(*this, [](int, CDicomView& control) { control.SupAnnotation(FALSE); });
}

void CImageView::OnSendFixedParam(short viewport, short controlState, LPCSTR name, short action) {
    // Runs before the index check, so even an event with a bad viewport stops the cine thread.
    StopCineThread();
    if (viewport < 0 || viewport >= GetViewportCount())
        return;
    switch (action) {
    case 0:
        PinViewport(viewport, controlState, name ? name : "");
        break;
    case 1:
        // The test keeps the count from dropping below zero when nothing is pinned.
        if (gPinnedCount.load() > 0)
            --gPinnedCount;
        // UnpinViewport takes the control state first and the viewport second, the reverse of
        // PinViewport; both are integers, so a swap would compile unnoticed.
        UnpinViewport(controlState, viewport);
        PlaceControl(viewport, TRUE);
        break;
    case 3: {
        {
            SyncLock lock;
            // Here the record is cleared and the control placed before UnpinViewport runs, whereas
            // action 1 unpins first and places afterwards.
            gPinRecords[viewport].Clear();
            if (gPinnedCount.load() > 0)
                --gPinnedCount;
        }
        PlaceControl(viewport, TRUE);
        UnpinViewport(controlState, viewport);
        break;
    }
    default:
        break;
    }
}
