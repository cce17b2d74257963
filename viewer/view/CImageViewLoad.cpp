// The image view's side of the series loader: the viewports as the loader sees them, and putting one file
// of the series into one viewport.
#include "dicomlib/DcmData.h"
#include "platform/ui/input.h"
#include "platform/ui/resources.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/CThreadReader.h"
#include "viewer/browser/SeriesCache.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/SeriesViewports.h"
#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewFrame.h"

namespace {

// The viewports of the image view as the series loader sees them; a viewport without a control answers
// as empty.
class ImageViewSeriesPort : public ISeriesView {
public:
    // Lets the series loader work on the image view through the ISeriesView interface, and gives
    // the view its loading methods. Those methods hand gPort to the series functions, which reach
    // the viewports through its overrides. View reads gImageView at each call, so the single port
    // follows the current view and gives neutral answers when there is none. Overrides that show
    // or clear an image go through Showing, which keeps the frame's readouts in step with the
    // focused viewport.
    CImageView* View() const { return gImageView; }
    // Gives the viewport object even when its control has no window; Control is the stricter
    // lookup for calls that need a live control.
    CDicomView* At(int j) const { return View() ? View()->GetViewport(j) : nullptr; }
    CDicomView* Control(int j) const {
        CDicomView* v = At(j);
        return v && v->m_bCreated && v->m_hWnd ? v : nullptr;
    }

    int GetViewportCount() override { return View() ? View()->GetViewportCount() : 0; }
    int GetFocusedViewport() override { return View() ? View()->m_nFocused : 0; }
    int HasViewport(int j) override { return Control(j) ? 1 : 0; }
    int IsViewportPinned(int j) override { return View() && View()->IsPinned(j) ? 1 : 0; }
    int GetIndexDcmdataCour(int j) override { return Control(j) ? Control(j)->GetIndexDcmdataCour() : -1; }
    void SetIndexDcmdataCour(int j, int index) override {
        if (CDicomView* v = Control(j))
            v->SetIndexDcmdataCour(static_cast<SHORT>(index));
    }
    void SetIndexCxImage(int j, int index) override {
        if (CDicomView* v = Control(j))
            v->SetIndexCxImage(static_cast<SHORT>(index));
    }
    void ShowDataset(int j, DcmData* data, int file, const char* path, HTREEITEM item) override {
        if (CDicomView* v = Control(j))
            Showing(j, [&] { v->ShowDataset(data, file, path, item); });
    }
    void RefreshViewport(int j) override {
        if (Control(j))
            View()->RefreshViewport(j);
    }
    void ShowFile(int j, const char* patientName, const char* studyUid, const char* path, int file,
                  HTREEITEM item) override {
        if (CDicomView* v = Control(j))
            Showing(j, [&] { v->ShowFile(patientName, studyUid, path, file, item); });
    }
    void ShowUnshownFile(int j, int file, const char* path, HTREEITEM item, int fault) override {
        if (CDicomView* v = Control(j))
            Showing(j, [&] { v->ShowUnshownFile(file, path, item, fault); });
    }
    void ShowSeriesWithoutImage(int j, const char* label) override {
        if (CDicomView* v = Control(j))
            Showing(j, [&] { v->ShowSeriesWithoutImage(label); });
    }
    // Uses At, not Control, so a viewport without a window also lets go of its image.
    void ClearViewport(int j) override {
        if (CDicomView* v = At(j))
            Showing(j, [&] { v->ClearImage(); });
    }
    // The dataset and tree item are fields of the viewport object, so they can be read without a
    // live control.
    DcmData* GetViewportDataset(int j) override { return At(j) ? At(j)->m_pDataset : nullptr; }
    HTREEITEM GetViewportItem(int j) override { return At(j) ? At(j)->m_hTreeItem : nullptr; }
    int GetLockingStat(int j) override { return Control(j) ? Control(j)->GetLockingStat() : 0; }
    void SetLockingStat(int j, int locked) override {
        if (CDicomView* v = Control(j))
            v->SetLockingStat(locked ? TRUE : FALSE);
    }
    // Without a control the state reads as 1, not 0 as for the locking state.
    int GetControlStat(int j) override { return Control(j) ? Control(j)->GetControlStat() : 1; }
    void SetControlStat(int j, int state) override {
        if (View())
            View()->SetControlStat(j, state);
    }
    void OnNewFocus(int j) override {
        if (View())
            View()->OnNewFocus(static_cast<short>(j));
    }
    void ResetDensityDisplay() override {
        if (gImageViewFrame) {
            // The same pair, 255 and 0.0, that ReadBackFocused sends for an image that is not CT.
            gImageViewFrame->ShowDensity(255, 0.0);
            gImageViewFrame->ShowPresetControls(0);
        }
    }
    void SetLastShownFile(int file) override {
        if (View())
            View()->m_nLastShownFile = file;
    }
    void UpdateViewport(int j) override {
        if (View())
            View()->UpdateViewport(j);
    }
    void UndoZoom() override {
        if (View())
            View()->UndoZoom();
    }
    void ResetSync(int from) override {
        if (View())
            View()->ResetSync(from);
    }
    void EndCineModes() override {
        if (View())
            View()->EndCineModes();
    }
    int IsMultiFramePlaying() override { return View() ? View()->IsMultiFramePlaying() : 0; }
    void StopMultiFramePlay() override {
        // Only viewport 0 is told to stop; the others are not asked.
        if (CDicomView* first = Control(0))
            first->StopPlayImageMultiframe();
    }
    void CloseLoupeOnAll() override {
        if (View())
            View()->CloseLoupeOnAll();
    }
    void ClearPins() override {
        SyncLock lock;
        for (ViewportPinRecord& record : gPinRecords)
            record.Clear();
        // Reset within the same lock as the records, so no other holder of the lock sees cleared
        // records beside the old count.
        gPinnedCount = 0;
    }
    void BeginWait() override {
        if (View()) {
            // The former cursor is kept for EndWait. The two calls must pair and not nest: a
            // second BeginWait would store the wait cursor as the one to restore.
            m_cursor = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
            // Mouse input goes to the view while the load runs, not to the controls under the
            // pointer.
            View()->SetCapture();
        }
    }
    void EndWait() override {
        if (View()) {
            ::ReleaseCapture();
            ::SetCursor(m_cursor);
        }
    }

private:
    // Shows something new in viewport j. Its control announces the image only while it holds the
    // controls' own focus, which the view's own moves of the focus do not carry: when j has the view's
    // focus and nothing was read back meanwhile, the frame's window bar and readouts follow it here.
    template <class Show> void Showing(int j, Show show) {
        // Not null here, since callers come with a viewport that was found through this same view.
        CImageView* view = View();
        const unsigned readbacks = view->m_nFocusReadbacks;
        show();
        // If the count was 7 and the control announced its focus during show, OnNewFocus has made
        // it 8 and a second readback is skipped. If it is still 7 and j has the focus, the frame
        // is refreshed here.
        if (j == view->m_nFocused && view->m_nFocusReadbacks == readbacks)
            view->ReadBackFocused();
    }

    HCURSOR m_cursor = nullptr;
};

// Holds no view pointer, only the saved cursor, so it can exist before the view and after it.
ImageViewSeriesPort gPort;

} // namespace

// The port is a static object: callers borrow the pointer and must not delete it.
ISeriesView* ImageViewSeriesLoaderPort() {
    return &gPort;
}

void CImageView::StopPrefetch() {
    if (gThreadReader)
        gThreadReader->Stop(0);
}

// This and the two methods below pass gPort and not this, so the work lands on the view in
// gImageView.
void CImageView::ShowInViewport(DcmData* dataset, int viewport, int fileIndex, HTREEITEM item) {
    series::ShowInViewport(gPort, dataset, viewport, fileIndex, item);
}

void CImageView::ShowFileOrClear(int fileIndex, int viewport) {
    series::ShowFileOrClear(gPort, fileIndex, viewport);
}

void CImageView::ShowNonDicomOrClear(int viewport, int fileIndex) {
    series::ShowNonDicomOrClear(gPort, viewport, fileIndex);
}

int CImageView::IsNonDicomSeries() {
    return gNonDicomMode;
}

// Null stands both for no tree and for an empty path, so callers need a single test.
const char* CImageView::FirstShownPath() {
    return gListTree && !gListTree->GetFirstShownPath().empty() ? gListTree->GetFirstShownPath().c_str()
                                                                : nullptr;
}
