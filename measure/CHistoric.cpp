/*
 * Fills and tests the fields of an image record; a text that is null, too long or out of memory to
 * store leaves its field as it was.
 */
#include "measure/CHistoric.h"

#include <cstring>
#include <new>

template <std::size_t Size> bool RecordText<Size>::Set(const char* text) {
    if (!text)
        return false;
    const std::size_t length = strnlen(text, Size);
    // No terminator turned up within Size characters, so a 65-character field takes 64 at most.
    if (length >= Size)
        return false;
    try {
        m_text.assign(text, length);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

template class RecordText<CHistoric::kKeySize>;
template class RecordText<CHistoric::kUidSize>;

bool CHistoric::SetKey(const char* text) {
    return m_szKey.Set(text);
}

bool CHistoric::SetSeriesUid(const char* text) {
    return m_szSeriesUid.Set(text);
}

// The copy takes five bytes, so the terminator goes along with the code.
void CHistoric::SetOrientation(const char* code) {
    // A code is four letters; anything else keeps the field as it is.
    if (code && strnlen(code, sizeof m_szOrientation) == 4)
        std::memcpy(m_szOrientation, code, sizeof m_szOrientation);
}

bool CHistoric::IsPrintRecord() const {
    return std::strncmp(m_szKey, "WINPRINT", 8) == 0;
}
