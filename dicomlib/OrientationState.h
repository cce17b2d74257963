#pragma once
// The orientation of a view as the four letters of the image edges now at its left, top, right and bottom
// ("LTRB" unturned, "BLTR" after a quarter turn right, "RTLB" mirrored left to right...), and the point and
// rectangle of image coordinates that the view mappings give back.
#include <cstring>

#include "platform/win32/wintypes.h"

class OrientationState {
public:
    static constexpr int kLength = 4;

    OrientationState() { Set("LTRB"); }
    explicit OrientationState(const char* letters) { Set(letters); }

    // At most four letters are kept; a null text is an empty state, which no mapping knows.
    void Set(const char* letters) {
        std::memset(m_letters, 0, sizeof m_letters);
        for (int i = 0; letters && i < kLength && letters[i]; ++i)
            m_letters[i] = letters[i];
    }
    const char* GetText() const { return m_letters; }
    operator const char*() const { return m_letters; }
    bool operator==(const OrientationState& other) const {
        return std::strcmp(m_letters, other.m_letters) == 0;
    }

private:
    char m_letters[kLength + 1];
};

// A pixel of the image as stored: column x, row y (row 0 at the top). Laid out as a Windows POINT.
struct ImagePoint {
    LONG x = 0;
    LONG y = 0;
    bool operator==(const ImagePoint&) const = default;
};

// Edges in image columns and rows, laid out as a Windows RECT.
struct ImageRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    bool operator==(const ImageRect&) const = default;
};
