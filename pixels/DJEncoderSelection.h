/*
 * Supplies the base class with the syntax, lossy flag, compressor and derivation text of spectral
 * selection JPEG.
 */
#pragma once
// The JPEG spectral selection process.
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG spectral selection, non-hierarchical (processes 6 and 8): 8- or 12-bit samples, lossy.
class DJEncoderSpectralSelection : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.53"; }
    bool isLosslessProcess() const override { return false; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD bits, double ratio) const override {
        // With 12 bits the process name is followed by the depth, then by the quality factor and
        // the ratio.
        return LossyDerivation("Lossy compression with JPEG spectral selection", true, Quality(parameter),
                               bits, ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD bits) const override {
        // The mode must belong to the syntax above, because the fragments are labelled with that
        // syntax and not with the mode.
        return CreateLossyInstance(*codecParameter, EJM_spectralSelection, Quality(parameter), bits);
    }
};

} // namespace jcodec
