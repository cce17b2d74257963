/*
 * Binds syntax 1.2.840.10008.1.2.4.57 to a decompressor requested with the precision exactly as
 * received.
 */
#pragma once
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG lossless, non-hierarchical (process 14): 8-, 12- or 16-bit by the sample precision.
class DJDecoderLossless : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.57"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter, int precision,
                                                     bool isYBR) const override {
        // Nothing is rounded here, unlike in the extended decoder: 10 goes on as 10, and
        // CreateInstance has to deal with it.
        return CreateInstance(*codecParameter, precision, isYBR);
    }
};

} // namespace jcodec
