#pragma once
// What the dataset library asks of a dataset's pixel state, which the pixel pipeline defines (PixelState in
// pixels/PixelState.h) and makes for every dataset through its hook table. The dataset library names only
// this interface, so it links without the pipeline; a program without the pipeline has no pixel state.
#include <cstdint>
#include <vector>

#include "dicomlib/ShutterKind.h"

class DatasetPixels {
public:
    DatasetPixels() = default;
    virtual ~DatasetPixels() = default;
    DatasetPixels(const DatasetPixels&) = delete;
    DatasetPixels& operator=(const DatasetPixels&) = delete;

    // Everything the last image left: frames, buffers, shutter, orientations; the display state as new.
    virtual void Clear() = 0;
    // The block size of the stored frames, from the image attributes just read.
    virtual void SizeStoredFrames(int64_t blockSize) = 0;
    // The shutter set in memory by a rewrite, in image columns and rows. DropShutter leaves no shape (with
    // withGeometry also no mask and no vertices); the others set the shape they name.
    virtual void DropShutter(bool withGeometry) = 0;
    virtual void SetRectangularShutter(int32_t left, int32_t right, int32_t top, int32_t bottom) = 0;
    virtual void SetCircularShutter(int32_t centreX, int32_t centreY, int32_t radius) = 0;
    virtual void SetPolygonalShutter(std::vector<ShutterVertex> vertices) = 0;
    // The view state of another dataset's pixels (DcmData::CopyViewStateFrom).
    virtual void CopyViewStateFrom(const DatasetPixels& from, bool withFirstFrame) = 0;
};
