#pragma once
// The base of the JPEG encoders: native frames of the dataset's stored store become one fragment each in its
// converted store, and the image attributes follow the compressed form (bits, photometric interpretation,
// Image Type, lossy ratio, Derivation Description). Each kind names its syntax, its IJG process and its
// derivation text.
#include <memory>
#include <string>

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmjpeg/djencabs.h"

#include "pixels/DcmCodec.h"

namespace jcodec {

class DJCodecEncoder : public DcmCodec {
public:
    // Refused: an encoder only encodes.
    OFCondition decode(const DcmRepresentationParameter* parameter, const DJCodecParameter* codecParameter,
                       DcmData* data) const override;
    OFCondition encode(const DcmRepresentationParameter* parameter, const DJCodecParameter* codecParameter,
                       DcmData* data) const override;
    // The destination is this encoder's syntax and the source is native.
    bool canChangeCoding(const XferSyntax& from, const XferSyntax& to) const override;

    // Colour frames (three samples) compressed as RGB, or as YCbCr when isYBR; ratio receives uncompressed
    // size / compressed size.
    OFCondition encodeColorImage(bool isYBR, DcmData* data, const DcmRepresentationParameter* parameter,
                                 const DJCodecParameter* codecParameter, double& ratio) const;
    OFCondition encodeMonochromeImage(DcmData* data, const DcmRepresentationParameter* parameter,
                                      const DJCodecParameter* codecParameter, double& ratio) const;

    // Image Type becomes "DERIVED\SECONDARY" followed by its values from the third on.
    static void updateImageType(DcmData* data);
    // Lossy Image Compression "01"; the ratio appended to Lossy Image Compression Ratio.
    static void updateLossyCompressionRatio(DcmData* data, double ratio);
    // The kind's text, followed by the former Derivation Description in brackets.
    void updateDerivationDescription(DcmData* data, const DcmRepresentationParameter* parameter,
                                     const DJCodecParameter* codecParameter, WORD bits, double ratio) const;

    virtual bool isLosslessProcess() const = 0;
    virtual std::string createDerivationDescription(const DcmRepresentationParameter* parameter,
                                                    const DJCodecParameter* codecParameter, WORD bits,
                                                    double ratio) const = 0;
    // Null when the toolkit cannot make one for these bits.
    virtual std::unique_ptr<DJEncoder> createEncoderInstance(const DcmRepresentationParameter* parameter,
                                                             const DJCodecParameter* codecParameter,
                                                             WORD bits) const = 0;

protected:
    // The quality of a lossy parameter (90 without one) and the prediction and point transform of a lossless
    // one (1 and 0 without one).
    static int Quality(const DcmRepresentationParameter* parameter);
    static int Prediction(const DcmRepresentationParameter* parameter);
    static int PointTransform(const DcmRepresentationParameter* parameter);
    // Lossy kinds: the 8-bit compressor below 9 bits, else the 12-bit one.
    static std::unique_ptr<DJEncoder> CreateLossyInstance(const DJCodecParameter& codecParameter,
                                                          EJ_Mode mode, int quality, WORD bits);
    // Lossless kinds: the 8-, 12- or 16-bit compressor (below 9, 9 to 12, from 13 bits).
    static std::unique_ptr<DJEncoder> CreateLosslessInstance(const DJCodecParameter& codecParameter,
                                                             int prediction, int pointTransform, WORD bits);
    // "<process>[ 8 bit| 12 bit], IJG quality factor <q>, compression ratio <r>".
    static std::string LossyDerivation(const char* process, bool withBits, int quality, WORD bits,
                                       double ratio);
    // "Lossless JPEG compression, selection value <p>, point transform <t>, compression ratio <r>".
    static std::string LosslessDerivation(int prediction, int pointTransform, double ratio);

private:
    // The frame loop shared by both paths: every frame compressed, then stored as fragments.
    OFCondition EncodeFrames(DcmData* data, DJEncoder& instance, EP_Interpretation interpretation,
                             WORD samples, bool interleave, double& ratio) const;
};

} // namespace jcodec
