/*
 * Binds syntax 1.2.840.10008.1.2.4.70 to a decompressor requested with the precision as received.
 */
#pragma once
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG lossless, first-order prediction (process 14, selection value 1): 8-, 12- or 16-bit.
class DJDecoderP14SV1 : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.70"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter, int precision,
                                                     bool isYBR) const override {
        // The selection value is not passed on: a lossless JPEG stream names its predictor in its
        // own scan header.
        return CreateInstance(*codecParameter, precision, isYBR);
    }
};

} // namespace jcodec
