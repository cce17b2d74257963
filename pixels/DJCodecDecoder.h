#pragma once
// The base of the JPEG decoders: the fragments of the dataset's encapsulated Pixel Data are fed frame by
// frame to a toolkit decompressor, the native frames go to its converted store, and the image attributes
// follow what was decoded (photometric interpretation, samples, bits). Colour comes out pixel-interleaved.
#include <cstddef>
#include <memory>

#include "dcmtk/config/osconfig.h"

#include "dcmtk/dcmjpeg/djdecabs.h"

#include "pixels/DcmCodec.h"

namespace jcodec {

// What a JPEG start-of-frame marker segment declares.
struct StartOfFrame {
    int precision = 0;
    WORD rows = 0;
    WORD columns = 0;
    int components = 0;
};

class DJCodecDecoder : public DcmCodec {
public:
    OFCondition decode(const DcmRepresentationParameter* parameter, const DJCodecParameter* codecParameter,
                       DcmData* data) const override;
    // Refused: a decoder only decodes.
    OFCondition encode(const DcmRepresentationParameter* parameter, const DJCodecParameter* codecParameter,
                       DcmData* data) const override;
    // The source is this decoder's syntax and the destination is native.
    bool canChangeCoding(const XferSyntax& from, const XferSyntax& to) const override;

    // Null when the toolkit cannot make one for this sample precision.
    virtual std::unique_ptr<DJDecoder> createDecoderInstance(const DcmRepresentationParameter* parameter,
                                                             const DJCodecParameter* codecParameter,
                                                             int precision, bool isYBR) const = 0;

    // The first start-of-frame marker of a code stream, found by walking its markers from the start; false
    // when the walk meets anything else first or the segment is cut short.
    static bool ScanStartOfFrame(const BYTE* bytes, std::size_t length, StartOfFrame& frame);

protected:
    // The 8-bit decompressor for precisions below 9, the 12-bit one to 12, the 16-bit one above.
    static std::unique_ptr<DJDecoder> CreateInstance(const DJCodecParameter& codecParameter, int precision,
                                                     bool isYBR);
};

} // namespace jcodec
