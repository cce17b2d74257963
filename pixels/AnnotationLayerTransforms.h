#pragma once
// The annotation layer of an image as the display bitmap's view transforms move it. The layer (CDrawManager)
// belongs to the measurement engine, which not every program linking the pixel pipeline links; it derives
// from this class so that a turn or mirror of the picture carries the drawn objects along.
#include "platform/mfc/CRect.h"

class AnnotationLayerTransforms {
public:
    virtual ~AnnotationLayerTransforms() = default;

    // Mirrors about the middle of the image: half its width and half its height.
    virtual void FlipVertical(int halfWidth, int halfHeight) = 0;
    virtual void FlipHorizontal(int halfWidth, int halfHeight) = 0;
    // Quarter turns: the image width - 1 and height - 1.
    virtual void RotateLeft(int lastColumn, int lastRow) = 0;
    virtual void RotateRight(int lastColumn, int lastRow) = 0;
    // The rectangle of the image the layer's objects are laid out on.
    virtual CRect GetImageRect() const = 0;
    virtual void SetImageRect(const CRect& rect) = 0;
};
