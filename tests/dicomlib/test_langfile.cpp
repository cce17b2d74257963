#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dicomlib/CLangFile.h"
#include "platform/win32/paths.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kMissing = "Language File not found or not loaded";

// Sets or clears "KXCD" for one test and puts back what was there.
class KxcdGuard {
public:
    explicit KxcdGuard(const char* value) {
        if (const char* old = std::getenv("KXCD"))
            m_old = old, m_had = true;
        value ? setenv("KXCD", value, 1) : unsetenv("KXCD");
    }
    ~KxcdGuard() { m_had ? setenv("KXCD", m_old.c_str(), 1) : unsetenv("KXCD"); }

private:
    std::string m_old;
    bool m_had = false;
};

class CLangFileTest : public ::testing::Test {
protected:
    CLangFileTest() { dir.MakeCurrent(); }
    std::string Win(const std::string& name) const { return winpath::FromNative(dir / name); }
    TempDir dir;
};

TEST(CLangFileParse, EntriesFollowTheLinesOfTheFile) {
    // The same content with LF and with CR LF line ends, without a final line end.
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
        std::string file = std::string("a#1") + eol + "b#x#y" + eol + "nohash" + eol + eol + "A#upper" + eol +
                           "a#dup" + eol + "msg#line1\\nline2 \xe9t\xe9" + eol + "cr#a\rb" + eol + "#nokey" +
                           eol + "last#end";
        CLangFile t;
        EXPECT_FALSE(t.IsLoaded());
        ASSERT_EQ(t.LoadFromMemory(file.data(), file.size()), 1);
        EXPECT_TRUE(t.IsLoaded());
        ASSERT_EQ(t.GetCount(), 10u);
        struct Case {
            const char* key;
            const char* text;
        } cases[] = {
            {"a", "1"},                         // the first of two lines wins
            {"b", "x#y"},                       // only the first '#' separates
            {"A", "upper"},                     // keys are case-sensitive
            {"", "nohash"},                     // a line without '#' has an empty key
            {"msg", "line1\\nline2 \xe9t\xe9"}, // "\n" stays two characters; bytes kept
            {"cr", "a\rb"},                     // a lone carriage return is text
            {"last", "end"},                    // no final line end: nothing lost
            {"nohash", kMissing},
            {"a ", kMissing},
        };
        for (const auto& c : cases)
            EXPECT_EQ(t.GetText(c.key).view(), std::string_view(c.text)) << c.key;
        EXPECT_EQ(t.GetKeyAt(3).view(), "");
        EXPECT_EQ(t.GetTextAt(3).view(), ""); // the empty line
        EXPECT_EQ(t.GetKeyAt(8).view(), "");
        EXPECT_EQ(t.GetTextAt(8).view(), "nokey");
        EXPECT_EQ(t.GetKeyAt(10).view(), "");
        EXPECT_EQ(t.GetText(nullptr).view(), kMissing);
    }
}

TEST(CLangFileParse, LongLinesBinaryBytesAndBounds) {
    CLangFile t;
    // 1,200 characters: pieces of 499, 499 and 202, each an entry.
    std::string longLine = "k#" + std::string(1198, 'x') + "\n";
    std::string nul = std::string("z#ab\0cd\nnext#1", 14);
    ASSERT_EQ(t.LoadFromMemory(longLine.data(), longLine.size()), 1);
    ASSERT_EQ(t.LoadFromMemory(nul.data(), nul.size()), 1); // appended
    ASSERT_EQ(t.GetCount(), 5u);
    EXPECT_EQ(t.GetText("k").GetLength(), 497);
    EXPECT_EQ(t.GetTextAt(1).GetLength(), 499);
    EXPECT_EQ(t.GetTextAt(2).GetLength(), 202);
    EXPECT_EQ(t.GetText("z").view(), "ab"); // a piece ends at a NUL byte
    EXPECT_EQ(t.GetText("next").view(), "1");

    CLangFile empty;
    EXPECT_EQ(empty.GetText("").view(), kMissing);
    EXPECT_EQ(empty.LoadFromMemory(nullptr, 10), 1);
    EXPECT_EQ(empty.GetCount(), 0u);

    // A file of line ends alone stops at the entry bound instead of filling memory.
    std::string lines(CLangFile::kMaxEntries + 1000, '\n');
    CLangFile many;
    many.LoadFromMemory(lines.data(), lines.size());
    EXPECT_EQ(many.GetCount(), CLangFile::kMaxEntries);
}

TEST_F(CLangFileTest, FileIsLookedForInKxcdFirstThenInTheCurrentFolder) {
    dir.Write("disc/FrLang.lang", "k#from kxcd\n");
    dir.Write("FrLang.lang", "k#from current\r\n");
    dir.Write("other/.keep", "");
    struct Case {
        const char* kxcd;
        const char* text;
    } cases[] = {
        {nullptr, "from current"}, {"", "from current"},
        {"other", "from current"},                        // set, but the file is not there
        {"disc", "from kxcd"},     {"DISC", "from kxcd"}, // names resolve ignoring case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kxcd ? c.kxcd : "unset");
        std::string folder = c.kxcd && *c.kxcd ? Win(c.kxcd) : "";
        KxcdGuard env(c.kxcd ? folder.c_str() : nullptr);
        CLangFile t;
        ASSERT_EQ(t.Load("frlang.LANG"), 1);
        EXPECT_EQ(t.GetText("k").view(), c.text);
    }
    // A value longer than the original's 1000-byte buffer is ignored, not cut.
    KxcdGuard env((Win("disc") + std::string(1000, '\\')).c_str());
    CLangFile t;
    ASSERT_EQ(t.Load("FrLang.lang"), 1);
    EXPECT_EQ(t.GetText("k").view(), "from current");
}

TEST_F(CLangFileTest, MissingFileLeavesTheTableAsItWas) {
    KxcdGuard env(nullptr);
    CLangFile t;
    EXPECT_EQ(t.Load("EngLang.lang"), 0);
    EXPECT_FALSE(t.IsLoaded());
    EXPECT_EQ(t.Load(nullptr), 0);
    dir.Write("EngLang.lang/.keep", ""); // a folder is no language file
    EXPECT_EQ(t.Load("EngLang.lang"), 0);
    dir.Write("EspLang.lang", "k#v");
    ASSERT_EQ(t.Load("EspLang.lang"), 1);
    EXPECT_EQ(t.Load("EngLang.lang"), 0);
    EXPECT_EQ(t.GetCount(), 1u);
    EXPECT_TRUE(t.IsLoaded());
    EXPECT_EQ(t.GetText("k").view(), "v");
}

TEST_F(CLangFileTest, LanguageListSelectsTheFile) {
    struct Case {
        const char* content; // null: no file
        int code;
        const char* file;
    } cases[] = {
        {"FR", 1, "FrLang.lang"},          {"ENG", 2, "EngLang.lang"},
        {"ESP", 3, "EspLang.lang"},        {"ENG\n", 2, "EngLang.lang"},
        {"ESP\r\nENG", 3, "EspLang.lang"}, {"eng", 1, "FrLang.lang"},
        {"ENG ", 1, "FrLang.lang"},        {"", 1, "FrLang.lang"},
        {nullptr, 1, "FrLang.lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "no file");
        std::filesystem::remove(dir / "Language.lang");
        if (c.content)
            dir.Write("Language.lang", c.content);
        int code = ReadLanguageCode("language.LANG");
        EXPECT_EQ(code, c.code);
        EXPECT_STREQ(LanguageFileName(code), c.file);
    }
    EXPECT_EQ(ReadLanguageCode(nullptr), 1);
    EXPECT_STREQ(LanguageFileName(0), "FrLang.lang");
}

} // namespace
