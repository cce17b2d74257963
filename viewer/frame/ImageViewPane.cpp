/*
 * Ties the frame to CImageView; without a grid the tree item is null.
 */
#include "ImageViewPane.h"

#include "viewer/view/CImageView.h"

CRuntimeClass* ImageViewPaneClass() {
    return RUNTIME_CLASS(CImageView);
}

HTREEITEM ImageViewPaneItem(int viewport) {
    return gImageView ? gImageView->GetViewportItem(viewport) : nullptr;
}
