#include "dicomlib/XferSyntax.h"

#include <cstring>

namespace {

const char kImplicitLittle[] = "1.2.840.10008.1.2";

enum Kind { Native, Rle, Lossless, Lossy };

struct KnownSyntax {
    const char* uid;
    BYTE byteOrder;
    BYTE vrMode;
    Kind kind;
    bool supported; // the system decodes its pixel data
};

// Every syntax is recognised by its whole UID: a syntax the system cannot decode (deflate, JPEG-LS, MPEG,
// HTJ2K...) is named as such so that readers refuse it, instead of parsing its bytes as something else.
const KnownSyntax kSyntaxes[] = {
    {"1.2.840.10008.1.2", XferSyntax::LittleEndian, XferSyntax::ImplicitVR, Native, true},
    {"1.2.840.10008.1.2.1", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Native, true},
    {"1.2.840.10008.1.2.1.99", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Native, false},
    {"1.2.840.10008.1.2.2", XferSyntax::BigEndian, XferSyntax::ExplicitVR, Native, true},
    {"1.2.840.10008.1.2.5", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Rle, true},
    {"1.2.840.10008.1.2.4.50", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, true},
    {"1.2.840.10008.1.2.4.51", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, true},
    {"1.2.840.10008.1.2.4.53", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, true},
    {"1.2.840.10008.1.2.4.55", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, true},
    {"1.2.840.10008.1.2.4.57", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.58", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.65", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.66", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.70", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.80", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, false},
    {"1.2.840.10008.1.2.4.81", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, false},
    {"1.2.840.10008.1.2.4.90", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossless, true},
    {"1.2.840.10008.1.2.4.91", XferSyntax::LittleEndian, XferSyntax::ExplicitVR, Lossy, true},
};

} // namespace

void XferSyntax::SetFromUID(const char* text) {
    UIDString uid(text == nullptr ? "" : text);
    char given[UIDString::MaxLength + 1] = {};
    int length = uid.GetLength();
    std::memcpy(given, uid.GetText(), static_cast<std::size_t>(length));
    while (length > 0 && (given[length - 1] == ' ' || given[length - 1] == '\0'))
        given[--length] = '\0';

    m_rle = 0;
    m_lossless = 0;
    m_lossy = 0;
    m_supported = 1;
    if (length == 0) { // no transfer syntax given: the default of DICOM
        m_byteOrder = LittleEndian;
        m_vrMode = ImplicitVR;
        m_uid.Set(kImplicitLittle);
        return;
    }
    for (const KnownSyntax& known : kSyntaxes) {
        if (std::strcmp(known.uid, given) != 0)
            continue;
        m_byteOrder = known.byteOrder;
        m_vrMode = known.vrMode;
        m_rle = known.kind == Rle;
        m_lossless = known.kind == Lossless;
        m_lossy = known.kind == Lossy;
        m_supported = known.supported;
        m_uid.Set(known.uid);
        return;
    }
    // Any other UID (other JPEG processes, MPEG, HTJ2K, private syntaxes): encapsulated data that no codec
    // here reads. Explicit little endian is what such files share.
    m_byteOrder = LittleEndian;
    m_vrMode = ExplicitVR;
    m_lossy = 1;
    m_supported = 0;
    m_uid.Set(given);
}

void XferSyntax::SetFromUIDString(const UIDString& uid) {
    SetFromUID(uid.GetText());
}
