/*
 * Supplies the base class with the syntax, lossless flag, compressor and derivation text of JPEG
 * process 14 with a free choice of predictor.
 */
#pragma once
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG lossless, non-hierarchical (process 14): 8-, 12- or 16-bit samples, any selection value.
class DJEncoderLossless : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.57"; }
    bool isLosslessProcess() const override { return true; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD /*bits*/,
                                            double ratio) const override {
        // Without a lossless parameter the text reports selection value 1 and point transform 0.
        return LosslessDerivation(Prediction(parameter), PointTransform(parameter), ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD bits) const override {
        // Both values come from the same helpers as the derivation text, so the text stays true to
        // what the compressor was given.
        return CreateLosslessInstance(*codecParameter, Prediction(parameter), PointTransform(parameter),
                                      bits);
    }
};

} // namespace jcodec
