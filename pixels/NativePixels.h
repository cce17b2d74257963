#pragma once
// Where the image preparation takes the native bytes of Pixel Data: encapsulated data is decoded here, by the
// transfer-syntax conversion (to explicit VR little endian, under the codec lock), the whole image or, on
// demand, the current frame's fragment (frames-on-demand state 1).
#include "dicomlib/DcmData.h"

// The store holding the dataset's native pixel bytes: the stored store of native data, the converted store
// of decoded data; null (logged) for a dataset without Pixel Data or whose compressed pixel data cannot be
// decoded. The store belongs to the Pixel Data element.
CMemory* TakeNativePixelData(DcmData& data);
