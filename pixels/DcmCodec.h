#pragma once
// The base of the JPEG codec classes. They carry the toolkit's class names but are the system's own and work
// on a DcmData, so they live in their own namespace: the toolkit's libraries export classes of the same
// names. The IJG wrappers, their parameters and OFCondition come from the toolkit.
#include "dcmtk/config/osconfig.h" // first, as every toolkit header expects

#include "dcmtk/dcmdata/dcpixel.h" // DcmRepresentationParameter
#include "dcmtk/dcmjpeg/djcparam.h"
#include "dcmtk/ofstd/ofcond.h"

#include "dicomlib/DcmData.h"
#include "dicomlib/XferSyntax.h"

namespace jcodec {

class DcmCodec {
public:
    DcmCodec() = default;
    virtual ~DcmCodec() = default;
    DcmCodec(const DcmCodec&) = delete;
    DcmCodec& operator=(const DcmCodec&) = delete;

    // Encapsulated pixel data of the dataset into native bytes in its converted store.
    virtual OFCondition decode(const DcmRepresentationParameter* parameter,
                               const DJCodecParameter* codecParameter, DcmData* data) const = 0;
    // Native pixel data of the dataset into fragments of the destination syntax in its converted store.
    virtual OFCondition encode(const DcmRepresentationParameter* parameter,
                               const DJCodecParameter* codecParameter, DcmData* data) const = 0;
    virtual bool canChangeCoding(const XferSyntax& from, const XferSyntax& to) const = 0;
    virtual const char* supportedTransferSyntax() const = 0;
};

} // namespace jcodec
