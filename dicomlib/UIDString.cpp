/*
 * Stores short text in a fixed, zero-padded area, with every setter ending in the bounded Set.
 */
#include "dicomlib/UIDString.h"

#include <cstring>

UIDString::UIDString(const char* text) {
    Set(text);
}

void UIDString::Set(const char* text) {
    if (text == nullptr)
        return;
    Set(text, MaxLength);
}

void UIDString::Set(const char* text, std::size_t n) {
    if (text == nullptr)
        return;
    // Clearing all 70 bytes first leaves a terminator after 64 characters, which operator== relies
    // on. So text must not point into m_text itself.
    std::memset(m_text, 0, sizeof m_text);
    std::size_t length = 0;
    const std::size_t limit = n < static_cast<std::size_t>(MaxLength) ? n : MaxLength;
    while (length < limit && text[length] != '\0') {
        m_text[length] = text[length];
        ++length;
    }
    m_length = static_cast<int>(length);
}

bool UIDString::operator==(const UIDString& other) const {
    return std::strcmp(m_text, other.m_text) == 0;
}
