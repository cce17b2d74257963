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

// A BSTR points at its characters. The block from malloc starts kPrefix bytes earlier, and that is
// the address to free.
DWORD* PrefixOf(BSTR bstr) {
    return reinterpret_cast<DWORD*>(reinterpret_cast<char*>(bstr) - kPrefix);
}

std::size_t Length(const OLECHAR* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Computed in 64 bits: with a four-byte OLECHAR, 0x40000000 characters would wrap to 0 bytes
    // in 32. The limit also leaves room for the prefix and the terminator.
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
    // Without text the characters stay uninitialised for the caller to fill; only the terminator
    // is set.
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
    // The copy is made before the old string is freed, so text may point into that string, and a
    // failure leaves it in place.
    BSTR copy = SysAllocStringLen(text, length);
    if (!copy)
        return FALSE;
    SysFreeString(*bstr);
    *bstr = copy;
    return TRUE;
}

// Null text gives an empty string here, where SysAllocString gives null.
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

// Reads the stored count instead of searching for the NUL, so embedded NUL characters are counted.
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

// Null text gives an empty BSTR. A null result means that the text was too long or the allocation
// failed.
BSTR BstrFromCp1252(const char* text, std::size_t length) {
    const std::wstring wide =
        Utf8ToWide(Cp1252ToUtf8(std::string_view(text ? text : "", text ? length : 0)));
    if (wide.size() > std::numeric_limits<UINT>::max())
        return nullptr;
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string Cp1252FromBstr(BSTR bstr) {
    return bstr ? Utf8ToCp1252(WideToUtf8(bstr, SysStringLen(bstr))) : std::string();
}

} // namespace com

// The caller owns the result and frees it with SysFreeString.
BSTR CString::AllocSysString() const {
    return com::BstrFromCp1252(m_str.data(), m_str.size());
}
