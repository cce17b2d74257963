#pragma once
// A UID or another short DICOM text (at most 64 characters) kept with its length in a fixed area, so a
// dataset can hold it by value.
#include <cstddef>

class UIDString {
public:
    static constexpr int MaxLength = 64;

    UIDString() = default;
    explicit UIDString(const char* text);

    // Zero-fills the area, then copies at most MaxLength characters. A null text leaves the value unchanged.
    void Set(const char* text);
    // Same, for a value that need not be zero-terminated (element bytes): stops at n bytes or at a zero byte.
    void Set(const char* text, std::size_t n);

    int GetLength() const { return m_length; }
    const char* GetText() const { return m_text; }

    // Compared by text only, as the stored length always matches the text.
    bool operator==(const UIDString& other) const;

private:
    int m_length = 0;
    char m_text[70] = {};
};
