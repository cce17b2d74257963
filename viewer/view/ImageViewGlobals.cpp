#include "viewer/view/CImageView.h"
#include "viewer/view/ImageViewFrame.h"

CImageView* gImageView = nullptr;
IImageViewFrame* gImageViewFrame = nullptr;
