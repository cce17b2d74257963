#pragma once
// What the image preparation does with every colour frame it stores.
#include "dicomlib/DcmData.h"

// Records that colour stored frame n (from 1) of the dataset is in file order and, for a frame other than
// frame 1 (which the display bitmap turns when a view attaches the dataset), hands it to the module's
// preparation bitmap (CDIBWrapper::PrepareColourFrame), which puts it in bitmap order when its rule applies
// and records that it did, so no frame is turned twice.
void ColourFramePrepared(DcmData& data, int frameNumber);
