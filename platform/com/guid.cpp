/*
 * Converts GUIDs to and from the braced 38-character text form. The com functions work on narrow
 * strings and hold the format rules; CLSIDFromString and StringFromGUID2 wrap them for wide text,
 * adding null and buffer-size checks. A failed parse leaves GUID_NULL in the output, not a partly
 * filled id.
 */
#include <cstdio>

#include "platform/com/comtypes.h"
#include "platform/hex.h"

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace com {

namespace {

constexpr std::size_t kGuidChars = 38;

using platform::HexValue;

// Reads `digits` hexadecimal characters at `at`; false on any other character.
bool ReadHex(std::string_view text, std::size_t at, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(text[at + static_cast<std::size_t>(i)]);
        if (v < 0)
            return false;
        // Earlier digits move up four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | static_cast<std::uint64_t>(v);
    }
    return true;
}

} // namespace

bool GuidFromString(std::string_view text, GUID& guid) {
    guid = GUID_NULL;
    // The length is tested first, so front, back and the fixed indexes are not evaluated on
    // shorter text.
    if (text.size() != kGuidChars || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    GUID out{};
    std::uint64_t v = 0;
    if (!ReadHex(text, 1, 8, v))
        return false;
    out.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(text, 10, 4, v))
        return false;
    out.Data2 = static_cast<WORD>(v);
    if (!ReadHex(text, 15, 4, v))
        return false;
    out.Data3 = static_cast<WORD>(v);
    // The fourth group holds two bytes, the fifth six.
    static constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        // Index 24 is the last dash, so the offsets step from 22 to 25.
        if (!ReadHex(text, kByteAt[i], 2, v))
            return false;
        out.Data4[i] = static_cast<BYTE>(v);
    }
    guid = out;
    return true;
}

std::string GuidToString(REFGUID g) {
    char text[kGuidChars + 1];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

} // namespace com

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
    if (!clsid)
        return E_INVALIDARG;
    *clsid = GUID_NULL;
    if (!text)
        return CO_E_CLASSSTRING;
    std::string narrow;
    // Stops after 39 characters: one more than a valid text is enough to fail the length check,
    // however long the input.
    for (std::size_t i = 0; text[i] && i <= com::kGuidChars; ++i) {
        if (text[i] > 0x7F)
            return CO_E_CLASSSTRING;
        narrow.push_back(static_cast<char>(text[i]));
    }
    return com::GuidFromString(narrow, *clsid) ? S_OK : CO_E_CLASSSTRING;
}

int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax) {
    // Room for 39 characters is needed, the final NUL included; the returned count includes it
    // too.
    if (!text || cchMax < static_cast<int>(com::kGuidChars) + 1)
        return 0;
    const std::string narrow = com::GuidToString(guid);
    for (std::size_t i = 0; i < narrow.size(); ++i)
        text[i] = static_cast<OLECHAR>(narrow[i]);
    text[narrow.size()] = 0;
    return static_cast<int>(narrow.size()) + 1;
}
