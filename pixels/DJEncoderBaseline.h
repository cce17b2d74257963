/*
 * Supplies the shared encoding path of the base class with what is particular to baseline JPEG:
 * its syntax, its lossy flag, its compressor and its derivation text.
 */
#pragma once
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG baseline (process 1): 8-bit samples, lossy.
class DJEncoderBaseline : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.50"; }
    bool isLosslessProcess() const override { return false; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD bits, double ratio) const override {
        // The false leaves the depth out of the text, as this process has just one.
        return LossyDerivation("Lossy compression with JPEG baseline", false, Quality(parameter), bits,
                               ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD /*bits*/) const override {
        // The 8 replaces the caller's bits, so the 12-bit compressor is never chosen here.
        return CreateLossyInstance(*codecParameter, EJM_baseline, Quality(parameter), 8);
    }
};

} // namespace jcodec
