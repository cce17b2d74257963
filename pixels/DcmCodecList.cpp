/*
 * Keeps the list of codecs and picks one by asking the entries, in order of registration, whether
 * they can make a change of syntax. Operations work on the current caller's registry, holding its
 * lock exclusively to change the list and shared to read it. Explicit VR little endian stands for
 * the native side: decode goes to it, encode starts from it. Entries are plain pointers, so codecs
 * and parameters must outlive their registration.
 */
#include "pixels/DcmCodecList.h"

#include <algorithm>
#include <mutex>

#include "dcmtk/dcmdata/dcerror.h"
#include "pixels/CodecCaller.h"

namespace jcodec {

namespace {

using Entry = CodecEntry;
using Registry = CodecRegistry;

Registry& TheRegistry() {
    return CurrentCaller().registry;
}

const char kExplicitLittleEndian[] = "1.2.840.10008.1.2.1";

XferSyntax SyntaxOf(const char* uid) {
    XferSyntax syntax;
    syntax.SetFromUID(uid);
    return syntax;
}

} // namespace

OFCondition DcmCodecList::registerCodec(const DcmCodec* codec,
                                        const DcmRepresentationParameter* defaultParameter,
                                        const DJCodecParameter* codecParameter) {
    if (!codec || !codecParameter)
        return EC_IllegalParameter;
    Registry& r = TheRegistry();
    std::unique_lock lock(r.lock);
    // Entries are told apart by address: the same object is refused twice, but two objects of one
    // class both get in.
    if (std::any_of(r.entries.begin(), r.entries.end(), [codec](const Entry& e) { return e.codec == codec; }))
        return EC_IllegalCall;
    // Growing the vector may throw; the caller gets a condition instead, and the list stays as it
    // was.
    try {
        r.entries.push_back({codec, defaultParameter, codecParameter});
    } catch (...) {
        return EC_MemoryExhausted;
    }
    return EC_Normal;
}

OFCondition DcmCodecList::deregisterCodec(const DcmCodec* codec) {
    if (!codec)
        return EC_IllegalParameter;
    Registry& r = TheRegistry();
    std::unique_lock lock(r.lock);
    auto it = std::find_if(r.entries.begin(), r.entries.end(),
                           [codec](const Entry& e) { return e.codec == codec; });
    if (it == r.entries.end())
        return EC_IllegalCall;
    r.entries.erase(it);
    return EC_Normal;
}

bool DcmCodecList::canChangeCoding(const char* fromUid, const char* toUid) {
    const XferSyntax from = SyntaxOf(fromUid), to = SyntaxOf(toUid);
    Registry& r = TheRegistry();
    std::shared_lock lock(r.lock);
    return std::any_of(r.entries.begin(), r.entries.end(),
                       [&](const Entry& e) { return e.codec->canChangeCoding(from, to); });
}

OFCondition DcmCodecList::decode(const char* fromUid, const DcmRepresentationParameter* parameter,
                                 DcmData* data) {
    const XferSyntax from = SyntaxOf(fromUid), to = SyntaxOf(kExplicitLittleEndian);
    Registry& r = TheRegistry();
    // Held until the codec returns, so deregisterCodec waits for running calls; a codec must not
    // register or deregister from inside one.
    std::shared_lock lock(r.lock);
    for (const Entry& e : r.entries)
        if (e.codec->canChangeCoding(from, to))
            return e.codec->decode(parameter, e.codecParameter, data);
    return EC_CannotChangeRepresentation;
}

OFCondition DcmCodecList::encode(const char* toUid, const DcmRepresentationParameter* parameter,
                                 DcmData* data) {
    const XferSyntax from = SyntaxOf(kExplicitLittleEndian), to = SyntaxOf(toUid);
    Registry& r = TheRegistry();
    std::shared_lock lock(r.lock);
    // The default may itself be null, as registerCodec checks only the other two pointers.
    for (const Entry& e : r.entries)
        if (e.codec->canChangeCoding(from, to))
            return e.codec->encode(parameter ? parameter : e.defaultParameter, e.codecParameter, data);
    return EC_CannotChangeRepresentation;
}

std::size_t DcmCodecList::size() {
    Registry& r = TheRegistry();
    std::shared_lock lock(r.lock);
    return r.entries.size();
}

} // namespace jcodec
