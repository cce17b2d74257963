#pragma once
// The JPEG spectral selection process.
#include "pixels/DJCodecDecoder.h"

namespace jcodec {

// JPEG spectral selection, non-hierarchical (processes 6 and 8): 8- or 12-bit.
class DJDecoderSpectralSelection : public DJCodecDecoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.53"; }
    std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter*,
                                                     const DJCodecParameter* codecParameter, int precision,
                                                     bool isYBR) const override {
        return CreateInstance(*codecParameter, precision < 9 ? 8 : 12, isYBR);
    }
};

} // namespace jcodec
