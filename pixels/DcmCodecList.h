#pragma once
// The registry of the JPEG codecs: it finds the codec for a pair of transfer syntaxes. The registrations of
// JEncode and JDecode fill it for the length of one call, under the codec lock; a read/write lock guards the
// list itself. Each user of the codecs has its own (CodecCaller.h): the calls below use the current one.
#include <cstddef>
#include <shared_mutex>
#include <vector>

#include "pixels/DcmCodec.h"

namespace jcodec {

struct CodecEntry {
    const DcmCodec* codec;
    const DcmRepresentationParameter* defaultParameter;
    const DJCodecParameter* codecParameter;
};

struct CodecRegistry {
    std::shared_mutex lock;
    std::vector<CodecEntry> entries;
};

class DcmCodecList {
public:
    DcmCodecList() = delete;

    // Refuses a null codec or codec parameter and a codec already registered. Both stay the caller's.
    static OFCondition registerCodec(const DcmCodec* codec,
                                     const DcmRepresentationParameter* defaultParameter,
                                     const DJCodecParameter* codecParameter);
    // Removes the codec's entry; the codec stays the caller's.
    static OFCondition deregisterCodec(const DcmCodec* codec);
    // True when some registered codec can change the one syntax into the other.
    static bool canChangeCoding(const char* fromUid, const char* toUid);
    // The first codec that can change the source syntax into explicit VR little endian decodes the dataset.
    static OFCondition decode(const char* fromUid, const DcmRepresentationParameter* parameter,
                              DcmData* data);
    // The first codec that can change explicit VR little endian into the destination encodes the dataset; a
    // null parameter takes the entry's default.
    static OFCondition encode(const char* toUid, const DcmRepresentationParameter* parameter, DcmData* data);
    static std::size_t size();
};

} // namespace jcodec
