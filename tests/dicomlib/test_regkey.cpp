// Registry access of the dataset library over the platform's registry store: text values read into a
// bounded buffer, integers as decimal text, keys made by writes, and the annotation font value.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "dicomlib/AnnotFont.h"
#include "dicomlib/CKXRegKey.h"
#include "dicomlib/CMyRegKey.h"
#include "platform/win32/cp1252_literal.h"
#include "platform/win32/registry.h"
#include "tests/support/TempDir.h"

namespace {

// Tests text and integer registry values, and the font kept as one text value, through the
// library's wrappers and the raw registry calls side by side. A test plants a value with one path
// and checks it with the other, so a mistake shared by a wrapper's read and write still shows. The
// constructor relocates the platform folders into a temporary directory before the test body runs.
// The helpers work under HKEY_LOCAL_MACHINE, and gtest builds a new fixture for each test.
class RegKeyTest : public ::testing::Test {
protected:
    RegKeyTest() { dir.RelocatePlatformFolders(); }

    // Writes a value with the raw registry calls, making the key.
    static void Put(const std::string& subKey, const char* name, DWORD type, const std::string& data) {
        // ASSERT_EQ returns from this helper, not from the test that called it, and it compiles in
        // void functions only; that is why Put returns nothing. The size goes in as data.size(),
        // so a value is stored with a final zero only if the caller put one in data.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static void PutText(const std::string& subKey, const char* name, const std::string& text) {
        // The zero is part of the stored size: 499 characters make a value of 500 bytes.
        Put(subKey, name, REG_SZ, text + '\0');
    }
    // The type and bytes of a value as the raw calls see them; type REG_NONE when it cannot be read.
    static std::pair<DWORD, std::string> Get(const std::string& subKey, const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return {REG_NONE, ""};
        char data[2048];
        // On entry size is the room in the buffer, on return the bytes of the value. A value over
        // 2048 bytes fails the query and comes back as REG_NONE, like a missing one.
        DWORD type = REG_NONE, size = sizeof data;
        LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::make_pair(type, std::string(data, size))
                                   : std::make_pair(DWORD{REG_NONE}, std::string());
    }
    static bool KeyExists(const std::string& subKey) {
        HKEY key = nullptr;
        // The key is opened, never created, so asking does not change the answer of a later check.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Keeps a null result apart from an empty text, which a plain conversion could not do.
    static std::string Str(const std::unique_ptr<char[]>& p) { return p ? p.get() : "<null>"; }

    TempDir dir;
    const std::string kKey = kProductRegKey;
    // The literal gives the accented letters as single code page 1252 bytes, the form in which the
    // path goes to the "A" registry calls.
    const std::string kGenerale = std::string(kProductRegKey) + "\\" + "Générale"_cp1252;
};

TEST_F(RegKeyTest, ReadValueGivesTextOrNull) {
    // The lengths are explicit because a plain literal would end at its first zero. Read as
    // little-endian, 2A 00 00 00 is 42 and F9 FF FF FF is 0xFFFFFFF9, which is -7 as a signed
    // 32-bit integer.
    const std::string dword42("\x2A\0\0\0", 4), dwordMinus7("\xF9\xFF\xFF\xFF", 4);
    Put(kKey, "Text", REG_SZ, std::string("abc\0", 4));
    Put(kKey, "Bare", REG_SZ, std::string(500, 'b')); // stored without its zero: the store adds one
    PutText(kKey, "Fits", std::string(499, 'f'));     // 500 bytes with the zero
    PutText(kKey, "Long", std::string(500, 'l'));
    Put(kKey, "Dword", REG_DWORD, dword42);
    Put(kKey, "Negative", REG_DWORD, dwordMinus7);
    Put(kKey, "Binary", REG_BINARY, "12\0\0");
    // An empty name is the key's default value; the row with a null name reads the same one.
    PutText(kKey, "", "default");
    struct Case {
        const char* subKey;
        const char* name;
        std::string expected;
    } cases[] = {
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Text", "abc"},
        {"software\\q7m\\tarvino1.0", "TEXT", "abc"}, // names compare ignoring case
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Fits", std::string(499, 'f')},
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Long", "<null>"}, // beyond 500 bytes: absent
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Bare", "<null>"},
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Dword", "42"},
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Negative", "-7"},
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Binary", "<null>"},
        {"SOFTWARE\\Q7M\\TARVINO1.0", "Missing", "<null>"},
        {"SOFTWARE\\Q7M\\TARVINO1.0", nullptr, "default"},
        {"SOFTWARE\\Q7M\\Missing", "Text", "<null>"},
    };
    CMyRegKey reg;
    for (const auto& c : cases)
        EXPECT_EQ(Str(reg.ReadValue(HKEY_LOCAL_MACHINE, c.subKey, c.name)), c.expected)
            << c.subKey << " " << (c.name ? c.name : "(null)");
    EXPECT_EQ(reg.ReadValue(nullptr, kKey.c_str(), "Text"), nullptr);
}

TEST_F(RegKeyTest, WritingUnderAMissingKeyCreatesTheKey) {
    const std::string annot = kGenerale + "\\Annot";
    // Neither level of the path is there yet, so the write below has to make the parent key as
    // well as "Annot".
    ASSERT_FALSE(KeyExists(kGenerale));
    CMyRegKey reg;
    EXPECT_EQ(reg.SetStringValue(HKEY_LOCAL_MACHINE, annot.c_str(), "Nom", "Val\xE9ur"), 1);
    EXPECT_EQ(Get(annot, "Nom"), std::make_pair(DWORD{REG_SZ}, std::string("Val\xE9ur\0", 7)));
    EXPECT_EQ(Str(reg.ReadValue(HKEY_LOCAL_MACHINE, annot.c_str(), "nom")), "Val\xE9ur");

    // Rewriting replaces; a null text is refused and leaves the value.
    EXPECT_EQ(reg.SetStringValue(HKEY_LOCAL_MACHINE, annot.c_str(), "Nom", ""), 1);
    // An empty text is stored as its lone zero byte; it does not delete the value.
    EXPECT_EQ(Get(annot, "Nom").second, std::string(1, '\0'));
    EXPECT_EQ(reg.SetStringValue(HKEY_LOCAL_MACHINE, annot.c_str(), "Nom", nullptr), 0);
    EXPECT_EQ(Get(annot, "Nom").first, DWORD{REG_SZ});
    // The pending write stays and can be written again.
    EXPECT_EQ(reg.WriteValue(), 1);
    EXPECT_EQ(CMyRegKey().WriteValue(), 0); // nothing pending
}

TEST_F(RegKeyTest, IntegersAreDecimalTextAndBadTextsLeaveTheDefault) {
    struct Case {
        const char* text;
        int expected; // 12345 marks "default kept, 0 returned"
    } cases[] = {
        {"12abc", 12},
        {"  -5", -5},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", 12345},
        {"-2147483649", 12345},
        {"99999999999999999999999", 12345},
        {"abc", 12345},
        {"-", 12345},
        {"", 12345},
        {" 4 2", 4},
    };
    // Texts are read as a prefix: leading blanks, a sign, then digits up to the first other
    // character, so "12abc" gives 12 and " 4 2" gives 4. No digits, or a number one past either
    // end of int, returns 0. No row has 12345 as its true value, so the marker cannot be mistaken
    // for a result.
    CKXRegKey reg(kProductRegKey);
    for (const auto& c : cases) {
        PutText(kKey, "N", c.text);
        int out = 12345;
        EXPECT_EQ(reg.ReadInt("N", &out), c.expected == 12345 ? 0 : 1) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    int out = 12345;
    EXPECT_EQ(reg.ReadInt("Absent", &out), 0);
    EXPECT_EQ(out, 12345);
    // "N" still holds " 4 2" from the last row, a readable number, so the 0 comes from the null
    // pointer and not from the value.
    EXPECT_EQ(reg.ReadInt("N", nullptr), 0);

    EXPECT_EQ(reg.WriteInt("Written", -13), 1);
    EXPECT_EQ(Get(kKey, "Written"), std::make_pair(DWORD{REG_SZ}, std::string("-13\0", 4)));
    EXPECT_EQ(Str(reg.ReadString("written")), "-13");
    EXPECT_EQ(reg.ReadInt("Written", &out), 1);
    EXPECT_EQ(out, -13);
}

TEST_F(RegKeyTest, BoundKeyKeepsItsOwnCopyOfThePath) {
    auto reg = std::make_unique<CKXRegKey>((std::string(kProductRegKey) + "\\FujiCR").c_str());
    EXPECT_EQ(reg->WriteInt("Courbe", 3), 1); // the temporary string is gone by now
    int out = 0;
    EXPECT_EQ(reg->ReadInt("Courbe", &out), 1);
    EXPECT_EQ(out, 3);
    // Read back with the raw calls, since a write and a read through the same wrong path would
    // agree with each other.
    EXPECT_EQ(Get(kKey + "\\FujiCR", "Courbe").second, std::string("3\0", 2));
}

TEST_F(RegKeyTest, ValueWrittenByAnotherProcessIsRead) {
    // The child inherits the relocated folders, so both processes use the same store. It leaves by
    // _exit, which skips destructors: the temporary directory stays for the parent.
    pid_t pid = fork();
    if (pid == 0)
        _exit(CKXRegKey(kProductRegKey).WriteInt("FromChild", 77) == 1 ? 0 : 1);
    // Starting at -1 matters if fork fails: waitpid(-1) then also returns -1 and the first check
    // passes, but -1 does not count as a normal exit and the second one stops the test.
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int out = 0;
    EXPECT_EQ(CKXRegKey(kProductRegKey).ReadInt("FromChild", &out), 1);
    EXPECT_EQ(out, 77);
}

TEST_F(RegKeyTest, ViewerMembersDeleteWriteDwordsAndRename) {
    CMyRegKey reg;
    const char* key = kKey.c_str();
    EXPECT_EQ(reg.SetDWordValue(HKEY_LOCAL_MACHINE, key, "Count", -2), 1);
    EXPECT_EQ(Get(kKey, "Count"), std::make_pair(DWORD{REG_DWORD}, std::string("\xFE\xFF\xFF\xFF", 4)));
    int out = 0;
    // ReadInt takes a REG_DWORD as well as decimal text, with its sign kept.
    EXPECT_EQ(CKXRegKey(key).ReadInt("Count", &out), 1);
    EXPECT_EQ(out, -2);

    EXPECT_EQ(reg.DeleteValue(HKEY_LOCAL_MACHINE, key, "count"), 1);
    EXPECT_EQ(Get(kKey, "Count").first, DWORD{REG_NONE});
    EXPECT_EQ(reg.DeleteValue(HKEY_LOCAL_MACHINE, key, "Count"), 0);
    EXPECT_EQ(reg.DeleteValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", "Count"), 0);

    PutText(kKey, "Old", "preset");
    EXPECT_EQ(reg.RenameValue(HKEY_LOCAL_MACHINE, key, "Old", "New"), 1);
    EXPECT_EQ(Get(kKey, "Old").first, DWORD{REG_NONE});
    EXPECT_EQ(Get(kKey, "New"), std::make_pair(DWORD{REG_SZ}, std::string("preset\0", 7)));
    // Renaming to the same name in another case keeps the value.
    EXPECT_EQ(reg.RenameValue(HKEY_LOCAL_MACHINE, key, "New", "NEW"), 1);
    EXPECT_EQ(Get(kKey, "new").second, std::string("preset\0", 7));

    // A missing value or key: 0 and nothing written, no key made.
    EXPECT_EQ(reg.RenameValue(HKEY_LOCAL_MACHINE, key, "Gone", "Other"), 0);
    EXPECT_EQ(Get(kKey, "Other").first, DWORD{REG_NONE});
    EXPECT_EQ(reg.RenameValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere", "Gone", "Other"), 0);
    // Unlike SetStringValue, a rename must not create the key it is given.
    EXPECT_FALSE(KeyExists("SOFTWARE\\Nowhere"));
}

TEST_F(RegKeyTest, AnnotFontIsReadFromItsValue) {
    const std::string annot = kGenerale + "\\Annot";
    EXPECT_EQ(AnnotFontKeyPath(), annot);

    LOGFONTA font{};
    font.lfHeight = 99;
    EXPECT_FALSE(ReadAnnotFontValue(font)); // absent: untouched
    EXPECT_EQ(font.lfHeight, 99);

    // Fourteen pieces split by bars: thirteen numbers in the order of the LOGFONTA fields, then
    // the face name. The weight is the fifth.
    PutText(annot, "Font struct", "-13|0|0|0|700|0|0|0|0|0|0|0|0|Arial");
    ASSERT_TRUE(ReadAnnotFontValue(font));
    EXPECT_EQ(font.lfHeight, -13);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfItalic, 0);
}

TEST_F(RegKeyTest, AnnotFontTextsAreParsedPieceByPiece) {
    struct Case {
        const char* text;
        LONG height, width, escapement, weight;
        BYTE italic, charSet, pitch;
        const char* face;
    } cases[] = {
        {"-13|1|2|3|400|1|0|0|238|0|0|0|34|Arial Narrow", -13, 1, 2, 400, 1, 238, 34, "Arial Narrow"},
        {"-13|x|5", -13, 0, 5, 0, 0, 0, 0, ""}, // fields with no piece or no number give 0
        {"10|0|0|0|0|300|0|0|-1|0|0|0|0|A", 10, 0, 0, 0, 44, 255, 0, "A"}, // low byte kept
        {"99999999999|0|0|0|12abc|0", 0, 0, 0, 12, 0, 0, 0, ""},           // overflow gives 0
        {"|||||||||||||"
         "0123456789012345678901234567890123456789",
         0, 0, 0, 0, 0, 0, 0, "0123456789012345678901234567890"}, // 31 characters of face name at most
        {"1|2|3|4|5|6|7|8|9|10|11|12|13|Face|extra", 1, 2, 3, 5, 6, 9, 13, "Face"},
        {"", 0, 0, 0, 0, 0, 0, 0, ""},
    };
    // Numbers are cut to the width of their field: 300 is 256 + 44, so italic becomes 44, and -1
    // becomes 255. A number too large for a LONG gives 0 here, where ReadInt would keep the
    // default. A piece after the face name is ignored.
    for (const auto& c : cases) {
        LOGFONTA f;
        // A field the parser skipped would keep 0x5A bytes instead of the expected 0, so even the
        // empty text has to set the fields compared below.
        std::memset(static_cast<void*>(&f), 0x5A, sizeof f); // every field poisoned
        ParseAnnotFont(c.text, f);
        EXPECT_EQ(f.lfHeight, c.height) << c.text;
        EXPECT_EQ(f.lfWidth, c.width) << c.text;
        EXPECT_EQ(f.lfEscapement, c.escapement) << c.text;
        EXPECT_EQ(f.lfWeight, c.weight) << c.text;
        EXPECT_EQ(f.lfItalic, c.italic) << c.text;
        EXPECT_EQ(f.lfCharSet, c.charSet) << c.text;
        EXPECT_EQ(f.lfPitchAndFamily, c.pitch) << c.text;
        EXPECT_STREQ(f.lfFaceName, c.face) << c.text;
    }
}

TEST_F(RegKeyTest, AnnotFontSavedThenLoadedGivesItBack) {
    LOGFONTA font{};
    font.lfHeight = -13;
    font.lfWidth = 7;
    font.lfEscapement = 900;
    // Opposite in sign to the escapement, so swapping the two fields would show in the stored
    // text.
    font.lfOrientation = -900;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfUnderline = 1;
    font.lfStrikeOut = 0;
    font.lfCharSet = 255;
    font.lfOutPrecision = 3;
    font.lfClipPrecision = 2;
    font.lfQuality = 1;
    font.lfPitchAndFamily = 34;
    std::memset(font.lfFaceName, 'F', sizeof font.lfFaceName); // no terminator: 31 characters are kept
    EXPECT_EQ(WriteAnnotFontValue(nullptr), 0);
    ASSERT_EQ(WriteAnnotFontValue(&font), 1); // the keys "Générale" and "Annot" are made
    const std::string face(31, 'F');
    EXPECT_EQ(Get(AnnotFontKeyPath(), "Font struct"),
              std::make_pair(DWORD{REG_SZ}, "-13|7|900|-900|700|1|1|0|255|3|2|1|34|" + face + '\0'));

    LOGFONTA back{};
    ASSERT_TRUE(ReadAnnotFontValue(back));
    // The array was filled with 32 letters and 31 were stored. Ending the original the same way
    // makes the byte comparison fair; without it the last byte would differ.
    font.lfFaceName[31] = '\0';
    EXPECT_EQ(std::memcmp(&back, &font, sizeof font), 0);
}

} // namespace
