#pragma once
// The browser's frame as the benchmarks of the series tree need it: the viewer layout on screen with a grid
// of a fixed count of viewports, none pinned, no synchronisation running, and the tree loading what is asked.
#include "platform/mfc/CFrameWnd.h"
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

// The series tree in a window of its own on screen, as the browser shows it; the window is returned.
inline CFrameWnd* OpenTreeWindow(CListTree*& tree) {
    auto* window = new CFrameWnd;
    window->Create(nullptr, "tree", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 700));
    tree = new CListTree;
    tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW | TVS_HASLINES | TVS_HASBUTTONS, CRect(0, 0, 300, 660),
                 window, 900, nullptr);
    return window;
}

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
