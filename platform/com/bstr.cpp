// BSTR strings: a 32-bit byte count, the characters, a NUL character.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/oleauto.h"
#include "platform/mfc/CString.h"
#include "platform/win32/codepage.h"

namespace {

constexpr std::size_t kPrefix = sizeof(DWORD);
static_assert(alignof(OLECHAR) <= kPrefix, "the characters after the prefix stay aligned");

DWORD* PrefixOf(BSTR bstr) {
    return reinterpret_cast<DWORD*>(reinterpret_cast<char*>(bstr) - kPrefix);
}

std::size_t Length(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Decodes UTF-8 (as the code page conversion produces it) into code points.
std::wstring WideFromUtf8(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= utf8.size())) {
            out.push_back(L'?');
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(static_cast<wchar_t>(cp));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string Utf8FromWide(const OLECHAR* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        auto cp = static_cast<char32_t>(text[i]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = U'?';
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(length) * sizeof(OLECHAR);
    if (bytes > std::numeric_limits<DWORD>::max() - kPrefix - sizeof(OLECHAR))
        return nullptr;
    auto* block =
        static_cast<char*>(std::malloc(kPrefix + static_cast<std::size_t>(bytes) + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const auto byteCount = static_cast<DWORD>(bytes);
    std::memcpy(block, &byteCount, kPrefix);
    auto* chars = reinterpret_cast<OLECHAR*>(block + kPrefix);
    if (text)
        std::memcpy(chars, text, static_cast<std::size_t>(bytes));
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text)
        return nullptr;
    const std::size_t n = Length(text);
    return n > std::numeric_limits<UINT>::max() ? nullptr : SysAllocStringLen(text, static_cast<UINT>(n));
}

BOOL SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length) {
    if (!bstr)
        return FALSE;
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy)
        return FALSE;
    SysFreeString(*bstr);
    *bstr = copy;
    return TRUE;
}

BOOL SysReAllocString(BSTR* bstr, const OLECHAR* text) {
    if (!text)
        return SysReAllocStringLen(bstr, nullptr, 0);
    const std::size_t n = Length(text);
    return n > std::numeric_limits<UINT>::max() ? FALSE
                                                : SysReAllocStringLen(bstr, text, static_cast<UINT>(n));
}

void SysFreeString(BSTR bstr) {
    if (bstr)
        std::free(PrefixOf(bstr));
}

UINT SysStringByteLen(BSTR bstr) {
    if (!bstr)
        return 0;
    DWORD bytes;
    std::memcpy(&bytes, PrefixOf(bstr), kPrefix);
    return bytes;
}

UINT SysStringLen(BSTR bstr) {
    return SysStringByteLen(bstr) / sizeof(OLECHAR);
}

namespace com {

BSTR BstrFromCp1252(const char* text, std::size_t length) {
    const std::wstring wide =
        WideFromUtf8(Cp1252ToUtf8(std::string_view(text ? text : "", text ? length : 0)));
    if (wide.size() > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Cp1252FromBstr(BSTR bstr) {
    return bstr ? Utf8ToCp1252(Utf8FromWide(bstr, SysStringLen(bstr))) : std::string();
}

} // namespace com

BSTR CString::AllocSysString() const {
    return com::BstrFromCp1252(m_str.data(), m_str.size());
}
