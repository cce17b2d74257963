#pragma once
// The browser's frame as the benchmarks of the series tree need it: the viewer layout on screen with a grid
// of a fixed count of viewports, none pinned, no synchronisation running, and the tree loading what is asked.
#include "tests/support/ui_test_support.h"
#include "viewer/browser/BrowserFrame.h"
#include "viewer/browser/CListTree.h"
#include "viewer/browser/SeriesView.h"
#include "viewer/browser/cDCMDir.h"

namespace bench {

class BrowserFrameStandIn : public IBrowserFrame {
public:
    explicit BrowserFrameStandIn(int viewports) : m_viewports(viewports) {}
    int IsViewerLayoutActive() override { return 1; }
    void DisableMouseMove() override {}
    int GetViewportCount() override { return m_viewports; }
    int GetPinnedCount() override { return 0; }
    int IsSyncRunning() override { return 0; }
    void LoadItemIntoViewports(HTREEITEM item) override { gListTree->LoadItemIntoViewports(item); }
    HTREEITEM GetViewportItem(int j) override {
        return gSeriesView ? gSeriesView->GetViewportItem(j) : nullptr;
    }

private:
    int m_viewports;
};

// The tree's window closed and the browser's globals let go, as the viewer leaves them when its frame ends.
inline void CloseTreeWindow(CWnd* window) {
    if (::IsWindow(window->m_hWnd))
        window->DestroyWindow();
    uitest::PumpPending();
    gBrowserFrame = nullptr;
    gSeriesView = nullptr;
    gDicomDirPatients = nullptr;
}

} // namespace bench
