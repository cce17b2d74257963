// The event handlers, the cine modes and the series loader's operations in their inert form: the grid
// calls them, and each does nothing until the series loader gives it its work.
#include "viewer/view/CImageView.h"

// Gives the view's event handlers, cine controls and loading methods empty bodies, so that code
// calling them links and runs without effect. The handlers and loading methods have the same
// signatures as those in CImageViewEventHandlers.cpp and CImageViewLoad.cpp, so a program can link
// only one definition of each. A signature changed there has to be changed here too.
void CImageView::OnSetEvenEff(short, short, LPCSTR) {}
void CImageView::OnSendEvenDep(short, short, short) {}
void CImageView::OnSenEvenZoom(short, short) {}
void CImageView::OnSenEvenCont(short, LONG, LONG) {}
void CImageView::OnMouseMoveCtrl(short, short, LONG, LONG) {}
void CImageView::OnMouseDownCtrl(short, short, LONG, LONG) {}
void CImageView::OnMouseUpCtrl(short, short, LONG, LONG) {}
void CImageView::OnNewFocus(short) {}
void CImageView::OnSendFixedParam(short, short, LPCSTR, short) {}
void CImageView::OnSendArrangement(short, short, short) {}
void CImageView::OnUpdateCheckedPoint(short, short) {}
void CImageView::OnUndoZoomAndDep(short, short, short) {}
void CImageView::OnImageCT(BOOL) {}
void CImageView::OnCurWidthAndCenter(LONG, LONG) {}
void CImageView::OnDrawSurface(short, double) {}
void CImageView::OnDrawDensity(short, double) {}
void CImageView::OnUserDefinedContrast(LONG, LONG) {}
void CImageView::OnUpdateCurContrastSelected() {}
void CImageView::OnSelAnnotDropped() {}

void CImageView::StartAutoCine() {}
void CImageView::EndAutoCine(int) {}
void CImageView::StopCineThread() {}
void CImageView::StartManualCine() {}
void CImageView::EndManualCine(int) {}
void CImageView::EndCineModes() {}
// Always FALSE, so callers that hold back during a cine carry on as if none were running.
BOOL CImageView::IsCineRunning() {
    return FALSE;
}
void CImageView::StopPrefetch() {}
void CImageView::ShowInViewport(DcmData*, int, int, HTREEITEM) {}
void CImageView::ShowFileOrClear(int, int) {}
void CImageView::ShowNonDicomOrClear(int, int) {}
int CImageView::IsNonDicomSeries() {
    return 0;
}
// Null is also what the loader's form returns when no path has been shown, so callers already have
// to handle it.
const char* CImageView::FirstShownPath() {
    return nullptr;
}
