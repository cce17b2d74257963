// The controls' events reach the image view through one sink per control.
#include "viewer/view/CImageView.h"

// Builds the event sink of one control and binds each event to a handler of this view. The sink is
// filled first, then connected to the control, and last handed to the CDicomView.
void CImageView::ConnectEvents(CDicomView& view) {
    CEventSink* sink = CEventSink::Create(DIID__DMorvaneEvents);
    using namespace MorvaneEvents;
    // The generic lambdas forward whatever arguments the event carries, so a handler's parameters
    // must accept them in the same order. They capture this, so the view must outlive the
    // connection.
    sink->On<SetEvenEff>([this](auto... a) { OnSetEvenEff(a...); });
    sink->On<SendEvenDep>([this](auto... a) { OnSendEvenDep(a...); });
    sink->On<SenEvenZoom>([this](auto... a) { OnSenEvenZoom(a...); });
    sink->On<SenEvenCont>([this](auto... a) { OnSenEvenCont(a...); });
    sink->On<MouseMove>([this](auto... a) { OnMouseMoveCtrl(a...); });
    sink->On<MouseDown>([this](auto... a) { OnMouseDownCtrl(a...); });
    sink->On<MouseUp>([this](auto... a) { OnMouseUpCtrl(a...); });
    // This event has no handler of its own and starts manual cine directly.
    sink->On<ActiveModSign>([this] { StartManualCine(); });
    sink->On<NewFocus>([this](auto... a) { OnNewFocus(a...); });
    sink->On<SendFixedParam>([this](auto... a) { OnSendFixedParam(a...); });
    sink->On<SendArrangement>([this](auto... a) { OnSendArrangement(a...); });
    sink->On<UpdateCheckedPoint>([this](auto... a) { OnUpdateCheckedPoint(a...); });
    sink->On<UndoZoomAndDep>([this](auto... a) { OnUndoZoomAndDep(a...); });
    sink->On<ImageCT>([this](auto... a) { OnImageCT(a...); });
    sink->On<CurWidthAndCenter>([this](auto... a) { OnCurWidthAndCenter(a...); });
    sink->On<DrawSurfaceInToolBar>([this](auto... a) { OnDrawSurface(a...); });
    sink->On<DrawDensityInToolBar>([this](auto... a) { OnDrawDensity(a...); });
    sink->On<UserDefinedContrast>([this](auto... a) { OnUserDefinedContrast(a...); });
    sink->On<UpdateCurContrastSelected>([this] { OnUpdateCurContrastSelected(); });
    sink->On<SelAnnotHasBeenDroped>([this] { OnSelAnnotDropped(); });
    // Connected only after all bindings are made, so the first event already finds its handler.
    sink->Connect(view.GetControlUnknown());
    view.SetEventSink(sink);
}
