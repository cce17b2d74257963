// The language files shipped with the program: every key in all three languages, once, in Windows-1252.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "dicomlib/CLangFile.h"
#include "tests/support/BuildPath.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(GALDRIC_SOURCE_DIR) / "resources";
const char* const kFiles[] = {"FrLang.lang", "EngLang.lang", "EspLang.lang"};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Well-formed: no UTF-8 (a BOM or an encoded accented letter), no byte Windows-1252 leaves undefined, and
// every line a "key#text" entry with a key of its own.
void CheckFile(const std::string& name, const std::string& bytes, std::set<std::string>& keys) {
    SCOPED_TRACE(name);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        EXPECT_TRUE(b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D && b != 0) << "byte " << i;
        if (b == 0xC3 && i + 1 < bytes.size()) {
            auto next = static_cast<unsigned char>(bytes[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0xBF) << "UTF-8 at byte " << i;
        }
    }
    CLangFile table;
    ASSERT_EQ(table.LoadFromMemory(bytes.data(), bytes.size()), 1);
    for (std::size_t i = 0; i < table.GetCount(); ++i) {
        std::string key(table.GetKeyAt(i).view());
        EXPECT_FALSE(key.empty()) << "entry " << i << " has no key";
        EXPECT_TRUE(keys.insert(key).second) << "key " << key << " twice";
        EXPECT_LT(table.GetKeyAt(i).GetLength() + table.GetTextAt(i).GetLength(), 499) << key;
    }
}

TEST(LanguageResources, EveryKeyExistsInAllThreeLanguages) {
    std::set<std::string> keys[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(std::filesystem::exists(kResources / kFiles[i])) << kFiles[i];
        CheckFile(kFiles[i], ReadAll(kResources / kFiles[i]), keys[i]);
    }
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (const auto& key : keys[a])
                EXPECT_TRUE(keys[b].count(key)) << key << " of " << kFiles[a] << " missing in " << kFiles[b];
}

// Every key the program's code asks for, in all three files: a missing one shows a person "Language File not
// found or not loaded", that is, a broken installation, instead of the message meant.
TEST(LanguageResources, EveryKeyTheCodeAsksForExists) {
    std::set<std::string> keys[3];
    for (int i = 0; i < 3; ++i)
        CheckFile(kFiles[i], ReadAll(kResources / kFiles[i]), keys[i]);
    const std::regex literal("\"((Msg|Tip)[A-Za-z0-9_]+)\"");
    std::size_t asked = 0;
    const std::filesystem::path source(GALDRIC_SOURCE_DIR);
    for (const char* folder :
         {"dicomlib", "pixels", "control", "measure", "tools", "cardiac", "viewer", "launcher"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / folder)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string text = ReadAll(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m) {
                ++asked;
                for (int i = 0; i < 3; ++i)
                    EXPECT_TRUE(keys[i].count((*m)[1].str()))
                        << (*m)[1].str() << " of " << entry.path().lexically_relative(source).string()
                        << " missing in " << kFiles[i];
            }
        }
    EXPECT_GT(asked, 100u);
}

TEST(LanguageResources, LanguageListSelectsFrench) {
    EXPECT_EQ(ReadLanguageCode((kResources / "Language.lang").string().c_str()), 1);
    EXPECT_EQ(ReadAll(kResources / "Language.lang"), "FR");
}

} // namespace
