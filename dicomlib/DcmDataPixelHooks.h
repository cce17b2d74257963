#pragma once
// The dataset library's only way into the pixel pipeline, which links this library and never the other way
// round. The pipeline installs its table as its module starts (pixels/DcmDataPixelHooks.cpp), before any
// dataset is read or written. A program that links this library alone has no table: the header reader then
// skips the pipeline's steps, and only native pixels are written, in a native syntax.
#include <memory>

#include "dicomlib/DatasetPixels.h"
#include "dicomlib/OrientationState.h"
#include "platform/win32/wintypes.h"

class Buffer;
class DcmData;
class IOD;

struct DcmDataPixelHooks {
    // The header reader's steps after the elements: overlay texts, image plane, mask subtraction table,
    // display shutters. False fails the read.
    bool (*readOverlayTexts)(DcmData& data);
    bool (*readImagePlane)(DcmData& data);
    bool (*readMaskSubtraction)(DcmData& data);
    bool (*readDisplayShutters)(DcmData& data);
    // The writer's: ChangeTransferSyntax, PrepareNativePixels, CompressPixelData and
    // DecompressPixelData.
    bool (*changeTransferSyntax)(DcmData& data, const char* uid);
    int (*prepareNativePixels)(DcmData& data, IOD* element);
    int (*compressPixelData)(DcmData& data, Buffer& buffer, IOD* element);
    int (*decompressPixelData)(DcmData& data, Buffer& buffer, IOD* element);
    // The rewrites': MapPointToOrientation and MapRectToOrientation.
    ImagePoint (*mapPointToOrientation)(const DcmData& data, LONG x, LONG y, const char* orientation);
    ImageRect (*mapRectToOrientation)(const DcmData& data, const ImageRect& rect, const char* orientation);
    // The pixel state of a new dataset, which keeps the dataset for its reads (the dataset owns it).
    std::unique_ptr<DatasetPixels> (*makePixelState)(const DcmData& data);
};

// Installs the table of this module; every entry must be set. The table lives as long as the module.
void SetDcmDataPixelHooks(const DcmDataPixelHooks& hooks);
// The table installed, or null when the pixel pipeline is not linked.
const DcmDataPixelHooks* GetDcmDataPixelHooks();
