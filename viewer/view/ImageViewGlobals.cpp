/*
 * Defines the global pointer to the image view, null at start.
 */
#include "viewer/view/CImageView.h"

CImageView* gImageView = nullptr;
