#pragma once
// The annotation layer pointed at a dataset and frame with the view of the full image at zoom 1, for
// drawing contours into a picture of image size, and put back on the view it showed at the end of the
// scope, so the control's display is not left drawing its annotations at zoom 1.
#include "measure/CDrawManager.h"

class LvaLayerView {
public:
    LvaLayerView(CDrawManager& layer, DcmData* data, int frame, int width, int height)
        : m_layer(layer), m_data(layer.m_pDataset), m_frame(layer.m_nFrame), m_clip(layer.m_rcClip),
          m_offsetX(layer.m_nOffsetX), m_offsetY(layer.m_nOffsetY), m_zoom(layer.m_fZoom) {
        layer.m_pDataset = data;
        layer.m_nFrame = frame;
        layer.SetViewTransform(CRect(0, 0, width, height), 0, 0, 1.0f);
    }
    ~LvaLayerView() {
        // A layer that never had a view keeps its objects at zoom 1 rather than 0.
        if (m_zoom > 0)
            m_layer.SetViewTransform(m_clip, m_offsetX, m_offsetY, m_zoom);
        else
            m_layer.m_fZoom = m_zoom;
        m_layer.m_nFrame = m_frame;
        m_layer.m_pDataset = m_data;
    }
    LvaLayerView(const LvaLayerView&) = delete;
    LvaLayerView& operator=(const LvaLayerView&) = delete;

private:
    CDrawManager& m_layer;
    DcmData* m_data;
    int m_frame;
    CRect m_clip;
    int m_offsetX, m_offsetY;
    float m_zoom;
};
