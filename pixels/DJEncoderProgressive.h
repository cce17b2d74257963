/*
 * Supplies the base class with the syntax, lossy flag, compressor and derivation text of full
 * progression JPEG.
 */
#pragma once
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG full progression, non-hierarchical (processes 10 and 12): 8- or 12-bit samples, lossy.
class DJEncoderProgressive : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.55"; }
    bool isLosslessProcess() const override { return false; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD bits, double ratio) const override {
        // Quality is read by the same helper as for the compressor, so the factor in the text is
        // the one used.
        return LossyDerivation("Lossy compression with JPEG full progression", true, Quality(parameter), bits,
                               ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD bits) const override {
        // The mode alone sets this apart from the extended encoder's call; 8 bits and 12 bits give
        // different compressors.
        return CreateLossyInstance(*codecParameter, EJM_progressive, Quality(parameter), bits);
    }
};

} // namespace jcodec
