#include "dicomlib/XferSyntax.h"

#include <cstring>

namespace {

const char kImplicitLittle[] = "1.2.840.10008.1.2";
const char kExplicitLittle[] = "1.2.840.10008.1.2.1";
const char kExplicitBig[] = "1.2.840.10008.1.2.2";
const char kRleLossless[] = "1.2.840.10008.1.2.5";

// Decimal number at the start of text; saturates instead of overflowing on a long run of digits.
unsigned ParseLeadingNumber(const char* text) {
    unsigned value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value > 100000000u)
            return value;
        value = value * 10 + static_cast<unsigned>(*text - '0');
    }
    return value;
}

} // namespace

void XferSyntax::SetFromUID(const char* text) {
    UIDString uid(text == nullptr ? "" : text);
    char given[UIDString::MaxLength + 1] = {};
    int length = uid.GetLength();
    std::memcpy(given, uid.GetText(), static_cast<std::size_t>(length));
    if (length > 0 && given[length - 1] == ' ')
        given[--length] = '\0';

    m_byteOrder = LittleEndian;
    m_vrMode = ExplicitVR;
    m_rle = 0;
    m_lossless = 0;
    m_lossy = 0;

    // Every UID of the family is "1.2.840.10008.1.2" followed by ".n" (and for JPEG ".4.n"): the character
    // after that root, then the number after ".4.", decide. The area is zero-filled, so indexes past the
    // text read zeros.
    if (length <= 17) {
        m_vrMode = ImplicitVR;
        m_uid.Set(kImplicitLittle);
        return;
    }
    switch (given[18]) {
    case '1':
        m_uid.Set(kExplicitLittle);
        return;
    case '2':
        m_byteOrder = BigEndian;
        m_uid.Set(kExplicitBig);
        return;
    case '5':
        m_rle = 1;
        m_uid.Set(kRleLossless);
        return;
    default:
        break;
    }
    switch (ParseLeadingNumber(given + 20)) {
    case 57:
    case 58:
    case 65:
    case 66:
    case 70:
    case 90:
        m_lossless = 1;
        break;
    default:
        m_lossy = 1;
        break;
    }
    m_uid.Set(given);
}

void XferSyntax::SetFromUIDString(const UIDString& uid) {
    SetFromUID(uid.GetText());
}
