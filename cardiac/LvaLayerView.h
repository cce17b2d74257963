#pragma once
// The annotation layer pointed at a dataset and frame with the view of the full image at zoom 1, for
// drawing contours into a picture of image size, and put back on the view it showed at the end of the
// scope, so the control's display is not left drawing its annotations at zoom 1.
#include "measure/CDrawManager.h"

class LvaLayerView {
public:
    LvaLayerView(CDrawManager& layer, DcmData* data, int frame, int width, int height)
        : m_layer(layer), m_saved(layer.SnapshotView()) {
        layer.SetDataset(data);
        layer.SetShownFrame(frame);
        layer.SetViewTransform(CRect(0, 0, width, height), 0, 0, 1.0f);
    }
    ~LvaLayerView() { m_layer.RestoreView(m_saved); }
    LvaLayerView(const LvaLayerView&) = delete;
    LvaLayerView& operator=(const LvaLayerView&) = delete;

private:
    CDrawManager& m_layer;
    const CDrawManager::ViewSnapshot m_saved;
};
