#pragma once
// The main frame's tool rows (their button lists) and their pictures, in a resource module of their own.
#include "platform/ui/resource_module.h"

// The module that holds the rows and pictures, registered on first use.
HINSTANCE FrameBarModule();
// The language's pictures of the measures and zoom rows: normal, disabled, hot, checked, pressed.
struct BarPictureIds {
    UINT normal, disabled, hot, checked, pressed;
};
BarPictureIds MeasuresBarPictures(int language);
BarPictureIds ZoomBarPictures(int language);
