// The viewer layout's middle pane in the frame's tests: a plain view standing where the viewport grid goes,
// so the frame is tried without the display control.
#include "platform/mfc/CDC.h"
#include "platform/mfc/CView.h"
#include "viewer/frame/ImageViewPane.h"

namespace {

class CFakeGridPane : public CView {
    DECLARE_DYNCREATE(CFakeGridPane)

protected:
    void OnDraw(CDC* pDC) override {
        CRect r;
        GetClientRect(&r);
        pDC->FillSolidRect(&r, RGB(0, 0, 0));
    }
};

IMPLEMENT_DYNCREATE(CFakeGridPane, CView)

} // namespace

CRuntimeClass* ImageViewPaneClass() {
    return RUNTIME_CLASS(CFakeGridPane);
}

HTREEITEM ImageViewPaneItem(int) {
    return nullptr;
}
