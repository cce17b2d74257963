#pragma once
// MFC's narrow CString: Windows-1252 bytes, always NUL-terminated when read through LPCTSTR, and able to hold
// embedded NULs set through GetBufferSetLength and ReleaseBuffer(len).
//
// Out-of-range indexes never touch memory outside the text: GetAt and operator[] give '\0', SetAt ignores
// the call; Left, Right, Mid, Insert and Delete clamp their arguments the way MFC does.
//
// A CString is not a plain pointer here, so it cannot go through "..." as it could with MFC: pass
// (LPCTSTR)s or s.GetString() to Format (the compiler checks the format arguments).
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/mfc/tchar.h"
#include "platform/platform_api.h"

class PLATFORM_API CString {
public:
    CString() noexcept = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    CString(const char* psz); // a null pointer gives an empty string
    CString(const char* pch, int nLength);
    explicit CString(char ch, int nRepeat = 1);
    explicit CString(std::string_view text);
    ~CString() = default;

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(const char* psz);
    CString& operator=(char ch);
    CString& operator=(std::string_view text);

    operator LPCTSTR() const noexcept { return m_str.c_str(); }
    LPCTSTR GetString() const noexcept { return m_str.c_str(); }
    // The whole text, embedded NULs included.
    std::string_view view() const noexcept { return m_str; }

    int GetLength() const noexcept { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const noexcept { return m_str.empty(); }
    void Empty() noexcept { m_str.clear(); }

    char GetAt(int nIndex) const noexcept {
        return InRange(nIndex) ? m_str[static_cast<std::size_t>(nIndex)] : '\0';
    }
    void SetAt(int nIndex, char ch) noexcept {
        if (InRange(nIndex))
            m_str[static_cast<std::size_t>(nIndex)] = ch;
    }
    // Any integer type, so s[i] with a size_t is not ambiguous with the built-in subscript of LPCTSTR.
    template <typename I>
    requires std::is_integral_v<I>
    char operator[](I nIndex) const noexcept {
        if constexpr (std::is_signed_v<I>) {
            if (nIndex < 0)
                return '\0';
        }
        auto i = static_cast<std::uint64_t>(nIndex);
        return i < m_str.size() ? m_str[static_cast<std::size_t>(i)] : '\0';
    }

    // Direct access for C-style writers. The buffer holds at least nMinBufferLength characters plus a NUL;
    // the text is undefined for other members until ReleaseBuffer.
    LPTSTR GetBuffer(int nMinBufferLength = 0);
    LPTSTR GetBufferSetLength(int nNewLength);
    // -1: the text ends at the first NUL of the buffer; otherwise its length (clamped to the buffer).
    void ReleaseBuffer(int nNewLength = -1);

    void Format(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR pszFormat, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormat(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));

    CString& operator+=(const CString& other);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);
    CString& operator+=(std::string_view text);

    // strcmp and _stricmp results (<0, 0, >0); the no-case form folds Windows-1252 letters.
    int Compare(LPCTSTR psz) const noexcept;
    int Compare(const CString& other) const noexcept;
    int CompareNoCase(LPCTSTR psz) const noexcept;
    int CompareNoCase(const CString& other) const noexcept;

    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int iFirst) const;
    CString Mid(int iFirst, int nCount) const;

    // -1 when not found or when the start lies outside the text.
    int Find(char ch, int iStart = 0) const noexcept;
    int Find(LPCTSTR pszSub, int iStart = 0) const noexcept;
    int ReverseFind(char ch) const noexcept;
    int FindOneOf(LPCTSTR pszCharSet) const noexcept;

    CString& MakeUpper() noexcept;
    CString& MakeLower() noexcept;
    CString& MakeReverse() noexcept;

    // Without argument: blanks, tabs, line ends, vertical tabs and form feeds.
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCTSTR pszTargets);
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCTSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCTSTR pszTargets);

    // These return the number of characters replaced or removed, or the new length.
    int Replace(char chOld, char chNew) noexcept;
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
    int Remove(char chRemove);
    int Insert(int iIndex, char ch);
    int Insert(int iIndex, LPCTSTR psz);
    int Delete(int iIndex, int nCount = 1);

    // The next token after iStart, delimited by any of pszTokens (runs of delimiters are skipped); iStart
    // moves past it. At the end: an empty string and iStart = -1.
    CString Tokenize(LPCTSTR pszTokens, int& iStart) const;

    // A new BSTR of the text, for a dispatch call; the receiver frees it (nullptr without memory).
    wchar_t* AllocSysString() const;

    CString SpanIncluding(LPCTSTR pszCharSet) const;
    CString SpanExcluding(LPCTSTR pszCharSet) const;

    friend PLATFORM_API CString operator+(const CString& a, const CString& b);
    friend PLATFORM_API CString operator+(const CString& a, const char* b);
    friend PLATFORM_API CString operator+(const char* a, const CString& b);
    friend PLATFORM_API CString operator+(const CString& a, char b);
    friend PLATFORM_API CString operator+(char a, const CString& b);

private:
    bool InRange(int i) const noexcept { return i >= 0 && static_cast<std::size_t>(i) < m_str.size(); }

    std::string m_str;
};

inline bool operator==(const CString& a, const CString& b) noexcept {
    return a.Compare(b) == 0;
}
inline bool operator==(const CString& a, const char* b) noexcept {
    return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CString& b) noexcept {
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) != 0;
}
inline bool operator!=(const CString& a, const char* b) noexcept {
    return a.Compare(b) != 0;
}
inline bool operator!=(const char* a, const CString& b) noexcept {
    return b.Compare(a) != 0;
}
inline bool operator<(const CString& a, const CString& b) noexcept {
    return a.Compare(b) < 0;
}
inline bool operator<(const CString& a, const char* b) noexcept {
    return a.Compare(b) < 0;
}
inline bool operator<(const char* a, const CString& b) noexcept {
    return b.Compare(a) > 0;
}
inline bool operator>(const CString& a, const CString& b) noexcept {
    return a.Compare(b) > 0;
}
inline bool operator>(const CString& a, const char* b) noexcept {
    return a.Compare(b) > 0;
}
inline bool operator>(const char* a, const CString& b) noexcept {
    return b.Compare(a) < 0;
}
inline bool operator<=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) <= 0;
}
inline bool operator<=(const CString& a, const char* b) noexcept {
    return a.Compare(b) <= 0;
}
inline bool operator<=(const char* a, const CString& b) noexcept {
    return b.Compare(a) >= 0;
}
inline bool operator>=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) >= 0;
}
inline bool operator>=(const CString& a, const char* b) noexcept {
    return a.Compare(b) >= 0;
}
inline bool operator>=(const char* a, const CString& b) noexcept {
    return b.Compare(a) <= 0;
}

typedef CString CStringA;
