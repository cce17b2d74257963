/*
 * Binds syntax 1.2.840.10008.1.2.4.55 to a decompressor whose depth is rounded to 8 or 12.
 */
#pragma once
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG full progression, non-hierarchical (processes 10 and 12): 8- or 12-bit.
class DJDecoderProgressive : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.55"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter, int precision,
                                                     bool isYBR) const override {
        // The limit lies between 8 and 9: precision 8 asks for 8, precision 9 already needs the
        // 12-bit decompressor.
        return CreateInstance(*codecParameter, precision < 9 ? 8 : 12, isYBR);
    }
};

} // namespace jcodec
