#pragma once
// The annotation layer of one image, as far as its objects call back into it: repaint requests and the
// recompute requests that the control serves after the mouse button is released.
class CDrawObj;

class CDrawManager {
public:
    CDrawManager() = default;
    CDrawManager(const CDrawManager&) = delete;
    CDrawManager& operator=(const CDrawManager&) = delete;

    // Marks the area of the object (null: the whole view) for repainting.
    void InvalidateObject(CDrawObj* object);

    int m_bRecomputeStenosis = 0;  // a stenosis outline was edited
    int m_bRecomputeVentricle = 0; // a ventricle contour was edited
    int m_nInvalidations = 0;      // repaint requests made so far
    int m_nRenderMode = 0;         // 0 unset, 1 screen, 2 print or export rendering
    float m_fSavedZoom = 0;        // the zoom in force when a print rendering began
};
