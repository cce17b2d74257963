// The engine's calls into the annotation layer of the shown image and into the per-image state store.
#include "control/CMorvane.h"
#include "measure/CDrawManager.h"

// The layer's view operations come with the whole annotation layer; until then the engine's views carry
// no annotations.
void CMorvane::LayerImageRect() {}

void CMorvane::LayerTransform(int /*labelTransform*/, int /*width*/, int /*height*/) {}

void CMorvane::LayerChangeOrientation(const char* /*from*/, const char* /*to*/) {}

void CMorvane::LayerDraw(CDC* /*dc*/, int /*quality*/, CPoint /*origin*/, float /*zoom*/, bool /*print*/) {}

void CMorvane::LayerHalfResolution(BOOL /*on*/) {}

AnnotationLayerTransforms* CMorvane::LayerTransforms() {
    return nullptr;
}

void CMorvane::StoreForgetView() {}

void CMorvane::DeleteSelectedObject() {}

void CMorvane::DeleteArrowText() {}

void CMorvane::EditArrowText() {}
