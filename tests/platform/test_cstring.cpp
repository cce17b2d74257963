// CString conformance: MFC's results, clamping and counts, Windows-1252 case rules, embedded NULs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

namespace {

// Checks the string class call by call against literal results, mostly from tables of inputs whose
// rows are traced by name on failure. Bytes copies the whole counted text into a std::string, so
// text with NULs inside is compared to its full length, where a comparison with a literal would
// end at the first NUL. Calls that change a string are checked twice, once for the value returned
// and once for the text left behind. Later checks in a test often start from the text an earlier
// one left, so their order matters.
std::string Bytes(const CString& s) {
    return std::string(s.view());
}

TEST(CString, ConstructorsAndConversion) {
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_STREQ(static_cast<LPCTSTR>(CString()), "");
    EXPECT_EQ(Bytes(CString("abc")), "abc");
    // The expected std::string needs its count too: built from the literal alone it would stop at
    // "a".
    EXPECT_EQ(Bytes(CString("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_TRUE(CString("abc", -1).IsEmpty());
    EXPECT_EQ(Bytes(CString('x', 3)), "xxx");
    EXPECT_EQ(Bytes(CString('x')), "x");
    EXPECT_TRUE(CString('x', 0).IsEmpty());
    EXPECT_EQ(Bytes(CString(std::string_view("view", 2))), "vi");
    EXPECT_EQ(CStringA("same"), CString("same"));

    CString a("moved");
    CString b(std::move(a));
    EXPECT_EQ(b, "moved");
    // The moved-from string is assigned to before it is read again, so nothing here depends on
    // what the move left in it.
    a = b;
    a = 'z';
    EXPECT_EQ(a, "z");
    a = static_cast<const char*>(nullptr);
    EXPECT_TRUE(a.IsEmpty());
    b.Empty();
    EXPECT_EQ(b.GetLength(), 0);
}

TEST(CString, IndexingOutsideTheTextGivesNul) {
    CString s("abc");
    EXPECT_EQ(s.GetAt(0), 'a');
    // The two index types pick different overloads: std::size_t here, int on the next line.
    EXPECT_EQ(s[std::size_t{2}], 'c');
    EXPECT_EQ(s[1], 'b');
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    // The index must not be narrowed on the way: cut to 32 bits, 1 << 40 becomes 0 and would give
    // 'a' instead of NUL.
    EXPECT_EQ(s[std::size_t{1} << 40], '\0');
    s.SetAt(1, 'X');
    // Writes outside the text are dropped. Index 3 is the terminator's place, so storing 'Y' there
    // would leave the text without its end.
    s.SetAt(3, 'Y');
    s.SetAt(-1, 'Y');
    EXPECT_EQ(s, "aXc");
}

TEST(CString, GetBufferAndReleaseBuffer) {
    CString s("old");
    char* p = s.GetBuffer(10);
    std::strcpy(p, "hi");
    // Without an argument the length is found again from the NUL that strcpy wrote, so "old" with
    // length 3 becomes "hi" with length 2.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s, "hi");

    // A buffer smaller than the text keeps the text.
    p = s.GetBuffer(0);
    EXPECT_EQ(std::string(p), "hi");
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hi");

    // Embedded NULs survive an explicit length, and the text stays NUL-terminated after them.
    p = s.GetBufferSetLength(5);
    // memcpy, because strcpy would stop after "a" and leave the other four bytes unset.
    std::memcpy(p, "a\0b\0c", 5);
    s.ReleaseBuffer(5);
    EXPECT_EQ(s.GetLength(), 5);
    EXPECT_EQ(Bytes(s), std::string("a\0b\0c", 5));
    EXPECT_EQ(static_cast<LPCTSTR>(s)[5], '\0');
    CString copy = s;
    EXPECT_EQ(copy.GetLength(), 5);
    EXPECT_EQ(copy, s);
    EXPECT_NE(s, "a"); // the whole text is compared, not the C string

    // -1 stops at the first NUL; a length beyond the buffer is clamped.
    s.GetBuffer(0);
    s.ReleaseBuffer(-1);
    EXPECT_EQ(s, "a");
    s.GetBufferSetLength(3);
    s.ReleaseBuffer(100);
    EXPECT_EQ(s.GetLength(), 3);
    // A negative length counts as zero, so the release finds an empty text.
    s.GetBufferSetLength(-4);
    s.ReleaseBuffer();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, FormatAnyLength) {
    CString s;
    // %05.1f rounds 3.14159 to "3.1" and pads it with zeros to five characters, "003.1".
    s.Format("%d|%s|%05.1f|%c", -42, "txt", 3.14159, 'z');
    EXPECT_EQ(s, "-42|txt|003.1|z");

    std::string big(5000, 'q');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    EXPECT_EQ(Bytes(s), "<" + big + ">");

    // The string's own text as an argument.
    s = "self";
    s.Format("%s-%s", s.GetString(), s.GetString());
    EXPECT_EQ(s, "self-self");
    s.AppendFormat("+%s", big.c_str());
    EXPECT_EQ(Bytes(s), "self-self+" + big);
    s.AppendFormat("%s", "");
    // "self-self+" is 10 characters and big is 5000; appending an empty result changes neither
    // text nor length.
    EXPECT_EQ(s.GetLength(), 10 + 5000);
}

TEST(CString, ConcatenationAndComparisonOperators) {
    CString a("ab");
    EXPECT_EQ(a + CString("cd"), "abcd");
    EXPECT_EQ(a + "cd", "abcd");
    EXPECT_EQ("cd" + a, "cdab");
    EXPECT_EQ(a + 'c', "abc");
    EXPECT_EQ('c' + a, "cab");
    a += "x";
    a += 'y';
    a += CString("z");
    // The source is the string being grown, so its old text must still be readable while the new
    // text is put together: "abxyz" doubles to 10 characters.
    a += a;
    EXPECT_EQ(a, "abxyzabxyz");

    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" == CString("a"));
    EXPECT_TRUE(CString("a") != "b");
    EXPECT_TRUE("b" != CString("a"));
    EXPECT_TRUE(CString("a") < "b");
    EXPECT_TRUE("a" < CString("b"));
    EXPECT_FALSE("b" < CString("a"));
    EXPECT_TRUE(CString("a") < CString("ab"));
    EXPECT_TRUE(CString("z") < CString("\xE9")); // bytes compare unsigned, as strcmp does
}

// Both results are expected as exactly -1, 0 or 1, not merely by their sign: compare for the plain
// bytes, compareNoCase after folding.
struct CompareCase {
    const char* a;
    const char* b;
    int compare;
    int compareNoCase;
};

// The underscore rows pin the direction of folding. '_' is 0x5F, between 'A' (0x41) and 'a'
// (0x61): plainly it sorts after 'A', giving 1, but once 'A' is folded to 'a' it sorts before,
// giving -1. Folding to capitals would give 1 in both columns.
TEST(CString, CompareAndCompareNoCase) {
    const std::vector<CompareCase> cases = {
        {"abc", "abc", 0, 0},
        {"abc", "ABC", 1, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"G\xE9n\xE9rale", "G\xC9N\xC9RALE", 1, 0}, // accented letters fold too
        {"\x9C\xFF\x9A", "\x8C\x9F\x8A", 1, 0},     // œ ÿ š against Œ Ÿ Š
        {"\xDF", "\xDF", 0, 0},                     // ß has no capital
        {"_", "a", -1, -1},                         // folded to lower case, as _stricmp does
        {"_", "A", 1, -1},
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        CString s(c.a);
        EXPECT_EQ(s.Compare(c.b), c.compare);
        EXPECT_EQ(s.CompareNoCase(c.b), c.compareNoCase);
        EXPECT_EQ(s.CompareNoCase(CString(c.b)), c.compareNoCase);
    }
    // A null pointer compares as empty text would, so "a" is the greater.
    EXPECT_EQ(CString("a").Compare(static_cast<const char*>(nullptr)), 1);
}

// The field b is read for 'm' alone; the other operations carry 0 there.
struct SliceCase {
    char op; // 'L'eft, 'R'ight, 'M'id(first), 'm'id(first, count)
    int a;
    int b;
    const char* expected;
};

// Positions and counts are clamped separately. Mid(-1, 2) moves the start to 0 and keeps the
// count, giving "ab", not "a". Mid(1, 0x7fffffff) would overflow an int if start and count were
// added, so the count has to be held against the 4 characters left, giving "bcde".
TEST(CString, LeftRightMidClamp) {
    const std::vector<SliceCase> cases = {
        {'L', 2, 0, "ab"},
        {'L', 0, 0, ""},
        {'L', -3, 0, ""},
        {'L', 99, 0, "abcde"},
        {'R', 2, 0, "de"},
        {'R', -1, 0, ""},
        {'R', 99, 0, "abcde"},
        {'M', 2, 0, "cde"},
        {'M', -5, 0, "abcde"},
        {'M', 5, 0, ""},
        {'M', 99, 0, ""},
        {'m', 1, 2, "bc"},
        {'m', -1, 2, "ab"},
        {'m', 3, 99, "de"},
        {'m', 2, -1, ""},
        {'m', 9, 2, ""},
        {'m', 1, 0x7fffffff, "bcde"},
    };
    const CString s("abcde");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(c.a) + " " + std::to_string(c.b));
        CString r = c.op == 'L'   ? s.Left(c.a)
                    : c.op == 'R' ? s.Right(c.a)
                    : c.op == 'M' ? s.Mid(c.a)
                                  : s.Mid(c.a, c.b);
        EXPECT_EQ(r, c.expected);
    }
}

TEST(CString, FindFamily) {
    // The positions are a 0, '.' 1, b 2, '.' 3, c 4, backslash 5, d 6, and the length is 7.
    const CString s("a.b.c\\d");
    EXPECT_EQ(s.Find('.'), 1);
    EXPECT_EQ(s.Find('.', 2), 3);
    EXPECT_EQ(s.Find('.', 4), -1);
    EXPECT_EQ(s.Find('a', -1), -1);
    EXPECT_EQ(s.Find('a', 99), -1);
    EXPECT_EQ(s.Find("b.c"), 2);
    EXPECT_EQ(s.Find("b.c", 3), -1);
    EXPECT_EQ(s.Find(""), 0);
    // Empty text is found at the start position itself, up to and including the end of the string
    // at 7; from 8 on there is no such position.
    EXPECT_EQ(s.Find("", 7), 7);
    EXPECT_EQ(s.Find("", 8), -1);
    EXPECT_EQ(s.Find(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(s.ReverseFind('.'), 3);
    EXPECT_EQ(s.ReverseFind('\\'), 5);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    // The place in the string decides, not the order in the set: 'c' at 4 comes before the
    // backslash at 5.
    EXPECT_EQ(s.FindOneOf("\\c"), 4);
    EXPECT_EQ(s.FindOneOf("xyz"), -1);
    EXPECT_EQ(s.FindOneOf(""), -1);
}

TEST(CString, CaseAndReverse) {
    // The '-' after \xDF also ends the hex escape, which would otherwise swallow any hex digit
    // that follows.
    CString s("ab\xE0\xE9\x9C\xFF\xDF-Z");
    // MakeUpper works in place, so a temporary copy takes the change and s serves again on the
    // next line. The byte 0xDF has no capital in this code page and stays as it is.
    EXPECT_EQ(CString(s).MakeUpper(), "AB\xC0\xC9\x8C\x9F\xDF-Z");
    EXPECT_EQ(CString(s).MakeUpper().MakeLower(), "ab\xE0\xE9\x9C\xFF\xDF-z");
    EXPECT_EQ(CString("abc").MakeReverse(), "cba");
}

struct TrimCase {
    const char* in;
    int which;           // 0 both, 1 left, 2 right
    const char* targets; // nullptr: white space; one char: Trim(char)
    const char* expected;
};

TEST(CString, TrimVariants) {
    const std::vector<TrimCase> cases = {
        {" \t\r\n a b \v\f", 0, nullptr, "a b"},
        {"  a  ", 1, nullptr, "a  "},
        {"  a  ", 2, nullptr, "  a"},
        {"    ", 0, nullptr, ""},
        {"xxaxx", 0, "x", "a"},
        {"xxaxx", 1, "x", "axx"},
        {"xxaxx", 2, "x", "xxa"},
        {"-+a+-", 0, "+-", "a"},
        {"-+a+-", 1, "+-", "a+-"},
        {"-+a+-", 2, "+-", "-+a"},
        {"+-+", 0, "+-", ""},
        {"ab", 0, "", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " " + std::to_string(c.which));
        CString s(c.in);
        // One target goes through the overloads taking a char, several through those taking a
        // string. The empty set has length 0, so it takes the string overloads and must trim
        // nothing, not fall back to white space.
        bool single = c.targets && std::strlen(c.targets) == 1;
        if (!c.targets)
            c.which == 0 ? s.Trim() : c.which == 1 ? s.TrimLeft() : s.TrimRight();
        else if (single)
            c.which == 0   ? s.Trim(c.targets[0])
            : c.which == 1 ? s.TrimLeft(c.targets[0])
                           : s.TrimRight(c.targets[0]);
        else
            c.which == 0 ? s.Trim(c.targets) : c.which == 1 ? s.TrimLeft(c.targets) : s.TrimRight(c.targets);
        EXPECT_EQ(s, c.expected);
    }
}

TEST(CString, ReplaceRemoveInsertDeleteCounts) {
    CString s("a-b-c");
    EXPECT_EQ(s.Replace('-', '+'), 2);
    EXPECT_EQ(s, "a+b+c");
    EXPECT_EQ(s.Replace("+", "<>"), 2);
    EXPECT_EQ(s, "a<>b<>c");
    EXPECT_EQ(s.Replace("<>", ""), 2);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.Replace("zz", "y"), 0);
    EXPECT_EQ(s.Replace("", "y"), 0);
    CString aaa("aaaa");
    EXPECT_EQ(aaa.Replace("aa", "a"), 2); // left to right, no overlap
    EXPECT_EQ(aaa, "aa");
    CString self("ab");
    // The replacement points into the very text being changed, so it must be read before that text
    // is overwritten: the "b" of "ab" gives way to "ab", making "aab".
    EXPECT_EQ(self.Replace("b", self.GetString()), 1); // replacement taken from the string itself
    EXPECT_EQ(self, "aab");

    CString r("banana");
    EXPECT_EQ(r.Remove('a'), 3);
    EXPECT_EQ(r, "bnn");
    EXPECT_EQ(r.Remove('x'), 0);

    CString i("ace");
    EXPECT_EQ(i.Insert(1, 'b'), 4);
    EXPECT_EQ(i.Insert(3, "d"), 5);
    EXPECT_EQ(i, "abcde");
    // Insert clamps its position, -3 to the front and 99 to the end, and returns the new length.
    EXPECT_EQ(i.Insert(-3, "<"), 6);
    EXPECT_EQ(i.Insert(99, ">"), 7);
    EXPECT_EQ(i, "<abcde>");
    // The inserted text is the string's own 7 characters, placed after the first "<": "<" +
    // "<abcde>" + "abcde>", 14 in all.
    EXPECT_EQ(i.Insert(1, i.GetString()), 14);
    EXPECT_EQ(i, "<<abcde>abcde>");

    CString d("abcdef");
    EXPECT_EQ(d.Delete(1), 5);
    EXPECT_EQ(d, "acdef");
    // Delete returns the length left. Only "ef" lies from index 3 on, so a count of 99 takes two
    // characters and leaves 3.
    EXPECT_EQ(d.Delete(3, 99), 3);
    EXPECT_EQ(d, "acd");
    // A negative start becomes 0 with the count kept, so 'a' goes. The last two calls, with a
    // start past the end and a negative count, remove nothing.
    EXPECT_EQ(d.Delete(-2, 1), 2);
    EXPECT_EQ(d, "cd");
    EXPECT_EQ(d.Delete(5, 1), 2);
    EXPECT_EQ(d.Delete(0, -1), 2);
}

struct TokenizeCase {
    const char* text;
    const char* tokens;
    std::vector<std::string> expected;
};

TEST(CString, TokenizeWalksToMinusOne) {
    const std::vector<TokenizeCase> cases = {
        {"a,b;c", ",;", {"a", "b", "c"}},
        {",,a,,b,,", ",", {"a", "b"}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"rest", "", {"rest"}},
        {"12|34|5|6|7|8|9|10|11|12|13|14|15|Arial",
         "|",
         {"12", "34", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "Arial"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString s(c.text);
        std::vector<std::string> got;
        int pos = 0;
        // The guard turns a walk that never reaches -1 into a failed check below instead of a
        // hang; the longest row needs 15 calls.
        for (int guard = 0; guard < 100; ++guard) {
            CString tok = s.Tokenize(c.tokens, pos);
            // The position turns to -1 only on the call after the last token, so a token that ends
            // the text is still collected: "abc" takes one call for the token and a second for the
            // end.
            if (pos == -1) {
                EXPECT_TRUE(tok.IsEmpty());
                break;
            }
            got.push_back(Bytes(tok));
        }
        EXPECT_EQ(pos, -1);
        EXPECT_EQ(got, c.expected);
    }
    int bad = -5;
    // A negative position from the caller is answered like a finished walk: empty token, position
    // -1.
    EXPECT_TRUE(CString("a").Tokenize(",", bad).IsEmpty());
    EXPECT_EQ(bad, -1);
}

TEST(CString, SpanIncludingExcluding) {
    const CString s("1234abc56");
    EXPECT_EQ(s.SpanIncluding("0123456789"), "1234");
    // Only a run at the very start counts, so "abc" further along gives nothing.
    EXPECT_EQ(s.SpanIncluding("abc"), "");
    EXPECT_EQ(s.SpanIncluding(""), "");
    EXPECT_EQ(s.SpanExcluding("abc"), "1234");
    EXPECT_EQ(s.SpanExcluding("xyz"), "1234abc56");
    EXPECT_EQ(s.SpanExcluding(""), "1234abc56");
}

} // namespace
