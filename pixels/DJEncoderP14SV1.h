/*
 * Supplies the base class with the syntax, lossless flag, compressor and derivation text of JPEG
 * process 14 tied to predictor 1.
 */
#pragma once
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG lossless, non-hierarchical, first-order prediction (process 14, selection value 1).
class DJEncoderP14SV1 : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.70"; }
    bool isLosslessProcess() const override { return true; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD /*bits*/,
                                            double ratio) const override {
        // The 1 must match the one in createEncoderInstance.
        return LosslessDerivation(1, PointTransform(parameter), ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD bits) const override {
        // The syntax permits only selection value 1, so a parameter's own prediction is ignored;
        // its point transform still counts.
        return CreateLosslessInstance(*codecParameter, 1, PointTransform(parameter), bits);
    }
};

} // namespace jcodec
