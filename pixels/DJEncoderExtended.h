/*
 * Supplies the base class with the syntax, lossy flag, compressor and derivation text of extended
 * sequential JPEG.
 */
#pragma once
#include "pixels/DJCodecEncoder.h"

namespace jcodec {

// JPEG extended sequential (processes 2 and 4): 8- or 12-bit samples, lossy.
class DJEncoderExtended : public DJCodecEncoder {
public:
    const char* supportedTransferSyntax() const override { return "1.2.840.10008.1.2.4.51"; }
    bool isLosslessProcess() const override { return false; }
    std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                            const DJCodecParameter*, WORD bits, double ratio) const override {
        // The true puts the depth into the text, because this syntax covers two of them.
        return LossyDerivation("Lossy compression with JPEG extended sequential", true, Quality(parameter),
                               bits, ratio);
    }
    std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                     const DJCodecParameter* codecParameter,
                                                     WORD bits) const override {
        // With 8 bits this gives the 8-bit compressor, with 9 to 12 the 12-bit one; a missing
        // parameter means quality 90.
        return CreateLossyInstance(*codecParameter, EJM_sequential, Quality(parameter), bits);
    }
};

} // namespace jcodec
