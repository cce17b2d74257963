/*
 * Carries a string literal through the compiler as a template argument and gives back a pointer to
 * its converted bytes. The literal operator receives a Utf8Literal, Convert decodes it, and
 * Storage keeps the result.
 */
#pragma once
// Source files are UTF-8 but the system's texts are Windows-1252 bytes (logs, messages, registry names).
// "Répertoire introuvable"_cp1252 is the Windows-1252 form of the literal, converted at compile time.
#include <cstddef>

namespace cp1252_detail {

// The array is public because a type used as a template argument must have only public members. N
// counts the closing NUL.
template <std::size_t N> struct Utf8Literal {
    char text[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

// Same values as the table in codepage.cpp; change both together, or literals and run-time
// conversions will disagree.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

template <std::size_t N> struct Converted {
    char text[N]{};
};

// Each character shrinks to one byte, so the result fits in N and the zeroed rest ends it.
// Example: C3 A9 decodes to 0xE9, one byte; E2 80 A6 decodes to 0x2026, found at index 5, byte
// 0x85.
template <std::size_t N> consteval Converted<N> Convert(const Utf8Literal<N>& in) {
    Converted<N> out;
    std::size_t o = 0;
    for (std::size_t i = 0; i < N && in.text[i];) {
        auto b = static_cast<unsigned char>(in.text[i]);
        unsigned cp = b;
        std::size_t len = 1;
        if (b >= 0xE0) {
            cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(in.text[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(in.text[i + 2]) & 0x3Fu);
            len = 3;
        } else if (b >= 0xC0) {
            cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(in.text[i + 1]) & 0x3Fu);
            len = 2;
        }
        char c = '?';
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            c = static_cast<char>(cp);
        } else {
            for (unsigned k = 0; k < 32; ++k)
                if (kHigh[k] == cp && cp != 0)
                    c = static_cast<char>(0x80 + k);
            // A real question mark took the branch above, so '?' here means that the search found
            // nothing.
            if (c == '?')
                throw "character outside Windows-1252"; // fails the build, never runs
        }
        out.text[o++] = c;
        i += len;
    }
    return out;
}

// The static member outlives every call, which keeps the pointer from the operator valid.
template <Utf8Literal S> struct Storage {
    static constexpr Converted<sizeof(S.text)> value = Convert(S);
};

} // namespace cp1252_detail

template <cp1252_detail::Utf8Literal S> constexpr const char* operator""_cp1252() {
    return cp1252_detail::Storage<S>::value.text;
}
