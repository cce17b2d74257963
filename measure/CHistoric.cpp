#include "measure/CHistoric.h"

#include <cstring>

namespace {

template <std::size_t N> bool CopyField(char (&field)[N], const char* text) {
    if (!text)
        return false;
    const std::size_t length = strnlen(text, N);
    if (length >= N)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, text, length);
    return true;
}

} // namespace

bool CHistoric::SetKey(const char* text) {
    return CopyField(m_szKey, text);
}

bool CHistoric::SetSeriesUid(const char* text) {
    return CopyField(m_szSeriesUid, text);
}

void CHistoric::SetOrientation(const char* code) {
    // A code is four letters; anything else keeps the field as it is.
    if (code && strnlen(code, sizeof m_szOrientation) == 4)
        CopyField(m_szOrientation, code);
}

bool CHistoric::IsPrintRecord() const {
    return std::strncmp(m_szKey, "WINPRINT", 8) == 0;
}
