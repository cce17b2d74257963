/*
 * Binds syntax 1.2.840.10008.1.2.4.51 to a decompressor whose depth is rounded from the sample
 * precision.
 */
#pragma once
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG extended sequential (processes 2 and 4): 8- or 12-bit.
class DJDecoderExtended : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.51"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter, int precision,
                                                     bool isYBR) const override {
        // Precision 8 gives 8, while 9, 10 and 12 all give 12; no other depth is requested.
        return CreateInstance(*codecParameter, precision < 9 ? 8 : 12, isYBR);
    }
};

} // namespace jcodec
