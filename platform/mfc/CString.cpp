/*
 * Builds, compares, searches, edits and formats narrow strings held in one std::string, so a NUL
 * inside the text counts as a character like the others. Members that take a C string through View
 * treat null as empty text. Counts and indexes are clamped or refused before they reach the
 * std::string, whose substr and insert throw on a start past the end. Case folding works byte by
 * byte in Windows-1252 and so keeps the length. GetBuffer lends the storage to C-style writers and
 * ReleaseBuffer must follow to settle the length, while Tokenize keeps its place in the caller's
 * iStart.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win32/codepage.h"

namespace {

// Copies nothing, so the view is good only as long as the caller's text. The null test is needed
// because building a string_view from a null pointer is undefined.
std::string_view View(const char* psz) {
    return psz ? std::string_view(psz) : std::string_view();
}

// Inverse of Cp1252ToUpper; _stricmp folds to lower case, which orders '_' and the like before letters.
unsigned char Cp1252ToLower(unsigned char b) {
    if (b >= 'A' && b <= 'Z')
        return static_cast<unsigned char>(b + 32);
    // These capitals sit 32 below their small forms: 0xC9 (É) becomes 0xE9 (é). 0xD7 is the
    // multiplication sign; folding it would give 0xF7, the division sign.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<unsigned char>(b + 32);
    // These four lie outside the regular block, where adding 32 would give the wrong byte.
    switch (b) {
    case 0x8A:
        return 0x9A; // Š
    case 0x8C:
        return 0x9C; // Œ
    case 0x8E:
        return 0x9E; // Ž
    case 0x9F:
        return 0xFF; // Ÿ
    default:
        return b;
    }
}

// Brings a difference of whatever size down to -1, 0 or 1: v = -7 gives 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Bytes compare as unsigned even where char is signed, so 0xE9 sorts after 'z'.
int CompareBytes(std::string_view a, std::string_view b) {
    return Sign(a.compare(b));
}

// The first folded difference decides; without one the shorter text is the smaller. "abc" against
// "ABCD" agrees over n = 3, then 3 < 4 gives -1.
int CompareBytesNoCase(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int ca = Cp1252ToLower(static_cast<unsigned char>(a[i]));
        int cb = Cp1252ToLower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// A fixed list does not depend on the locale, as isspace would, and takes negative char values.
// The no-break space 0xA0 is not in it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Formats into out after its current content, whatever the length of the result.
void AppendV(std::string& out, const char* format, va_list args) {
    if (!format)
        return;
    char small[256];
    va_list copy;
    // vsnprintf uses up the list it is given, so the first pass works on a copy and args stays
    // fresh for the second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    // n leaves out the terminator, so 255 characters still fit here; with 256 the last one was cut
    // off and the second pass is needed.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::size_t old = out.size();
    out.resize(old + static_cast<std::size_t>(n));
    // The string keeps room for its own terminator, so n + 1 bytes may be written.
    std::vsnprintf(out.data() + old, static_cast<std::size_t>(n) + 1, format, args);
}

} // namespace

CString::CString(const char* psz) : m_str(View(psz)) {}

// Copies nLength bytes without stopping at a NUL, so that many must be readable at pch. A null
// pointer or a length of 0 or less gives an empty string.
CString::CString(const char* pch, int nLength) {
    if (pch && nLength > 0)
        m_str.assign(pch, static_cast<std::size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0)
        m_str.assign(static_cast<std::size_t>(nRepeat), ch);
}

CString::CString(std::string_view text) : m_str(text) {}

CString& CString::operator=(const char* psz) {
    m_str.assign(View(psz));
    return *this;
}

CString& CString::operator=(char ch) {
    m_str.assign(1, ch);
    return *this;
}

CString& CString::operator=(std::string_view text) {
    m_str.assign(text);
    return *this;
}

// Grows the text but does not shorten it. The padding is NULs, so ReleaseBuffer(-1) finds the real
// end: "abc" after GetBuffer(10) has size 10, and releasing it untouched cuts it back to 3.
LPTSTR CString::GetBuffer(int nMinBufferLength) {
    if (nMinBufferLength > 0 && static_cast<std::size_t>(nMinBufferLength) > m_str.size())
        m_str.resize(static_cast<std::size_t>(nMinBufferLength), '\0');
    return m_str.data();
}

// Unlike GetBuffer this also shortens the text, and a length of 0 or less empties it.
LPTSTR CString::GetBufferSetLength(int nNewLength) {
    m_str.resize(nNewLength > 0 ? static_cast<std::size_t>(nNewLength) : 0, '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // The bound keeps the search inside the buffer: one filled completely, without a NUL, keeps
    // its full size.
    std::size_t len = nNewLength < 0 ? strnlen(m_str.data(), m_str.size())
                                     : std::min(static_cast<std::size_t>(nNewLength), m_str.size());
    m_str.resize(len);
}

void CString::Format(LPCTSTR pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR pszFormat, va_list args) {
    // Formatting into a fresh string lets an argument be this string's own text.
    std::string out;
    // With a null format or a formatting error out stays empty, and so does the text after the
    // move.
    AppendV(out, pszFormat, args);
    m_str = std::move(out);
}

void CString::AppendFormat(LPCTSTR pszFormat, ...) {
    std::string out;
    va_list args;
    va_start(args, pszFormat);
    // Formatted aside first, because growing m_str could move the text an argument points to. A
    // null format or a formatting error adds nothing.
    AppendV(out, pszFormat, args);
    va_end(args);
    m_str += out;
}

CString& CString::operator+=(const CString& other) {
    m_str += other.m_str;
    return *this;
}

CString& CString::operator+=(const char* psz) {
    m_str += View(psz);
    return *this;
}

CString& CString::operator+=(char ch) {
    m_str += ch;
    return *this;
}

CString& CString::operator+=(std::string_view text) {
    m_str += text;
    return *this;
}

int CString::Compare(LPCTSTR psz) const noexcept {
    return CompareBytes(m_str, View(psz));
}

int CString::Compare(const CString& other) const noexcept {
    return CompareBytes(m_str, other.m_str);
}

int CString::CompareNoCase(LPCTSTR psz) const noexcept {
    return CompareBytesNoCase(m_str, View(psz));
}

int CString::CompareNoCase(const CString& other) const noexcept {
    return CompareBytesNoCase(m_str, other.m_str);
}

CString CString::Left(int nCount) const {
    std::size_t n = nCount > 0 ? std::min(static_cast<std::size_t>(nCount), m_str.size()) : 0;
    return CString(std::string_view(m_str).substr(0, n));
}

CString CString::Right(int nCount) const {
    // Capping n at the size keeps the subtraction below from wrapping: Right(3) of "abcd" starts
    // at 1, Right(9) has n = 4 and starts at 0.
    std::size_t n = nCount > 0 ? std::min(static_cast<std::size_t>(nCount), m_str.size()) : 0;
    return CString(std::string_view(m_str).substr(m_str.size() - n));
}

CString CString::Mid(int iFirst) const {
    // The full length is enough for any tail, as the two-argument form stops at the end of the
    // text.
    return Mid(iFirst, GetLength());
}

// A negative iFirst becomes 0 without shortening nCount: Mid(-2, 3) of "abcdef" is "abc".
CString CString::Mid(int iFirst, int nCount) const {
    std::size_t first = iFirst > 0 ? std::min(static_cast<std::size_t>(iFirst), m_str.size()) : 0;
    std::size_t count = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    return CString(std::string_view(m_str).substr(first, count));
}

int CString::Find(char ch, int iStart) const noexcept {
    if (iStart < 0 || static_cast<std::size_t>(iStart) >= m_str.size())
        return -1;
    std::size_t pos = m_str.find(ch, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCTSTR pszSub, int iStart) const noexcept {
    // A start equal to the length is allowed here, unlike in the search for a char, so an empty
    // pszSub can be found at the very end: "abc" searched from 3 gives 3.
    if (!pszSub || iStart < 0 || static_cast<std::size_t>(iStart) > m_str.size())
        return -1;
    std::size_t pos = m_str.find(pszSub, static_cast<std::size_t>(iStart));
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const noexcept {
    std::size_t pos = m_str.rfind(ch);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCTSTR pszCharSet) const noexcept {
    std::string_view set = View(pszCharSet);
    if (set.empty())
        return -1;
    std::size_t pos = m_str.find_first_of(set);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeUpper() noexcept {
    for (char& c : m_str)
        c = Cp1252ToUpper(c);
    return *this;
}

CString& CString::MakeLower() noexcept {
    for (char& c : m_str)
        c = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(c)));
    return *this;
}

CString& CString::MakeReverse() noexcept {
    std::reverse(m_str.begin(), m_str.end());
    return *this;
}

CString& CString::Trim() {
    // With the right end cut first, the erase at the front has fewer bytes to move.
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}
CString& CString::Trim(LPCTSTR pszTargets) {
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

CString& CString::TrimLeft() {
    auto it = std::find_if_not(m_str.begin(), m_str.end(), IsBlank);
    m_str.erase(m_str.begin(), it);
    return *this;
}

CString& CString::TrimLeft(char chTarget) {
    // If the text holds nothing but chTarget the search gives npos, which min turns into the size,
    // so everything goes.
    m_str.erase(0, std::min(m_str.find_first_not_of(chTarget), m_str.size()));
    return *this;
}

CString& CString::TrimLeft(LPCTSTR pszTargets) {
    std::string_view set = View(pszTargets);
    if (!set.empty())
        m_str.erase(0, std::min(m_str.find_first_not_of(set), m_str.size()));
    return *this;
}

CString& CString::TrimRight() {
    auto it = std::find_if_not(m_str.rbegin(), m_str.rend(), IsBlank);
    // base() is the position just after the character found, so the last non-blank stays. In an
    // all-blank text it is begin() and nothing remains.
    m_str.erase(it.base(), m_str.end());
    return *this;
}

CString& CString::TrimRight(char chTarget) {
    std::size_t pos = m_str.find_last_not_of(chTarget);
    m_str.resize(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

CString& CString::TrimRight(LPCTSTR pszTargets) {
    std::string_view set = View(pszTargets);
    if (set.empty())
        return *this;
    std::size_t pos = m_str.find_last_not_of(set);
    m_str.resize(pos == std::string::npos ? 0 : pos + 1);
    return *this;
}

int CString::Replace(char chOld, char chNew) noexcept {
    int count = 0;
    for (char& c : m_str) {
        if (c == chOld) {
            c = chNew;
            ++count;
        }
    }
    return count;
}

// m_str stays untouched until the end, so pszOld may point into it too. The search resumes behind
// each match and does not look at inserted text: "aa" to "b" in "aaa" gives "ba" and a count of 1.
int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew) {
    std::string_view from = View(pszOld);
    if (from.empty())
        return 0;
    // Copy the replacement first: it may point into this string.
    std::string to(View(pszNew));
    std::string out;
    int count = 0;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = m_str.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        if (count == 0)
            out.reserve(m_str.size());
        out.append(m_str, pos, hit - pos);
        out += to;
        ++count;
    }
    if (count > 0) {
        out.append(m_str, pos, std::string::npos);
        m_str = std::move(out);
    }
    return count;
}

int CString::Remove(char chRemove) {
    auto it = std::remove(m_str.begin(), m_str.end(), chRemove);
    // std::remove packs the kept characters at the front; the length of the tail is the count and
    // has to be taken before the erase.
    int count = static_cast<int>(m_str.end() - it);
    m_str.erase(it, m_str.end());
    return count;
}

int CString::Insert(int iIndex, char ch) {
    // An index below 0 inserts at the front and one past the end appends.
    std::size_t at = iIndex > 0 ? std::min(static_cast<std::size_t>(iIndex), m_str.size()) : 0;
    m_str.insert(at, 1, ch);
    return GetLength();
}

int CString::Insert(int iIndex, LPCTSTR psz) {
    std::size_t at = iIndex > 0 ? std::min(static_cast<std::size_t>(iIndex), m_str.size()) : 0;
    std::string text(View(psz)); // psz may point into this string
    m_str.insert(at, text);
    return GetLength();
}

int CString::Delete(int iIndex, int nCount) {
    // A negative index becomes 0 with nCount unchanged. A count reaching past the end is cut by
    // erase itself.
    std::size_t at = iIndex > 0 ? static_cast<std::size_t>(iIndex) : 0;
    if (nCount > 0 && at < m_str.size())
        m_str.erase(at, static_cast<std::size_t>(nCount));
    return GetLength();
}

// Start with iStart = 0 and call until it is -1. For "a,,b" and ",", the first call returns "a"
// and sets 2, the second skips the comma there, returns "b" and sets 5, and the third finds 5 past
// the length of 4 and ends the walk.
CString CString::Tokenize(LPCTSTR pszTokens, int& iStart) const {
    if (iStart >= 0 && static_cast<std::size_t>(iStart) < m_str.size()) {
        std::string_view set = View(pszTokens);
        std::size_t from = static_cast<std::size_t>(iStart);
        if (set.empty()) {
            // No delimiters: the rest is one token, and the next call ends the walk.
            iStart = GetLength();
            return CString(std::string_view(m_str).substr(from));
        }
        std::size_t begin = m_str.find_first_not_of(set, from);
        if (begin != std::string::npos) {
            std::size_t end = std::min(m_str.find_first_of(set, begin), m_str.size());
            iStart = static_cast<int>(end) + 1;
            return CString(std::string_view(m_str).substr(begin, end - begin));
        }
    }
    iStart = -1;
    return CString();
}

CString CString::SpanIncluding(LPCTSTR pszCharSet) const {
    std::string_view set = View(pszCharSet);
    std::size_t n = set.empty() ? 0 : std::min(m_str.find_first_not_of(set), m_str.size());
    return CString(std::string_view(m_str).substr(0, n));
}

CString CString::SpanExcluding(LPCTSTR pszCharSet) const {
    std::string_view set = View(pszCharSet);
    // An empty set stops nothing, so the whole text is returned, whereas in SpanIncluding it
    // admits nothing and the result is empty.
    std::size_t n = set.empty() ? m_str.size() : std::min(m_str.find_first_of(set), m_str.size());
    return CString(std::string_view(m_str).substr(0, n));
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const char* a, const CString& b) {
    // Converting the left operand first makes a null pointer count as empty text.
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(char a, const CString& b) {
    // Picks the explicit char constructor with its default repeat of 1, so r starts as a
    // one-character string.
    CString r(a);
    r += b;
    return r;
}
