#pragma once
// Where the image preparation takes the native bytes of Pixel Data: encapsulated data is decoded here, by the
// transfer-syntax conversion (to explicit VR little endian, under the codec lock), the whole image or, on
// demand, the current frame's fragment (frames-on-demand state 1).
#include "dicomlib/DcmData.h"

// The store holding the dataset's native pixel bytes: the stored store of native data, the converted store
// of decoded data; null (logged) for a dataset without Pixel Data or whose compressed pixel data cannot be
// decoded. The store belongs to the Pixel Data element.
CMemory* TakeNativePixelData(DcmData& data);

// Bytes of that store that are pixels: for native data, no more than the element's header gave, since the
// reader pads an odd length with a byte of its own, which would otherwise stand as a frame's last sample.
uint64_t NativePixelBytes(const DcmData& data, const CMemory& native);
