/*
 * Binds syntax 1.2.840.10008.1.2.4.50 to its decompressor: the depth passed to the base class is
 * fixed at 8, and the precision argument is ignored, since baseline JPEG has only 8-bit samples.
 */
#pragma once
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG baseline (process 1): always the 8-bit decompressor.
class DJDecoderBaseline : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.50"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter,
                                                     int /*precision*/, bool isYBR) const override {
        return CreateInstance(*codecParameter, 8, isYBR);
    }
};

} // namespace jcodec
