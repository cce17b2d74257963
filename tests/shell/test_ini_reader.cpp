// The INI dialect: line parsing, presets and stored annotations, on small files written by the tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dicomlib/LogCapture.h"
#include "tests/support/TempDir.h"
#include "viewer/shell/CIniFileReader.h"

namespace {

using namespace std::string_literals;

// Writes small INI files into a temporary directory, reads them through one reader class and
// compares the results exactly. The parser tests walk a file in the order the reader needs: open,
// next section, then its keys, with the value taken right after its key. The preset tests cover
// the written bytes, the round trip, short or false counts and a failed save; the annotation tests
// cover layers, field limits and skipped records. Literals that contain a NUL carry the s suffix,
// because without it the text would end at the first NUL.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

// Every section and key line of the file, in reading order.
std::vector<Entry> ReadAll(const std::string& path) {
    std::vector<Entry> out;
    CIniFileReader reader;
    EXPECT_EQ(reader.Open(path.c_str(), 0, 1), 1);
    while (std::optional<std::string> section = reader.NextSection()) {
        // The section gets an entry of its own with empty key and value, so a section without keys
        // is still reported.
        out.push_back({*section, "", ""});
        // The keys run out at the end of the section, and the outer loop then moves on to the next
        // one. The value is dereferenced unchecked because a key has just been returned.
        while (std::optional<std::string> key = reader.NextKey())
            out.push_back({*section, *key, *reader.GetValue()});
    }
    return out;
}

TEST(IniLineParser, LinesReadAsTheDialectSays) {
    struct Case {
        const char* name;
        std::string body;                  // after the section "[S]"
        std::vector<std::string> expected; // key=value of each key line, then "|" and later sections
    };
    // Some results hang on small differences. Trailing blanks are trimmed from a value without '$'
    // but kept before one, and only the last '$' goes, so "v$$" reads as "v$". A line that starts
    // with '=' hides the rest of its section, while a line with no '=' at all becomes a value with
    // an empty key.
    const std::vector<Case> cases = {
        {"blanks around '=' kept", "\r\nk = v$\0"s, {"k = v"}},
        {"'=' ends the section's keys", "\r\na=1$\r\n=x\r\nb=2$"s, {"a=1"}},
        {"comments skipped", "\r\n;c=1$\r\n#c=2$\r\nk=3$"s, {"k=3"}},
        {"section inside a section", "\r\na=1$\r\n[T]\r\nb=2$"s, {"a=1", "|T", "b=2"}},
        {"line without '='", "\r\nloose text$"s, {"=loose text"}},
        {"one '$' removed", "\r\nk=v$$"s, {"k=v$"}},
        {"value without '$'", "\r\nk=v  "s, {"k=v"}},
        {"blanks before '$' kept", "\r\nk=v  $\0\r\n"s, {"k=v  "}},
        {"CR and NUL inside removed", "\r\nk=a\rb\0$\r\n"s, {"k=ab"}},
        {"empty lines skipped", "\r\n\r\n\n  \r\nk=1$"s, {"k=1"}},
        {"Latin-1 bytes kept", "\r\nCin\xe9=\xe9t\xe9$"s, {"Cin\xe9=\xe9t\xe9"}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text ahead of the first section must be ignored; it would otherwise appear in front
        // of "|S" in the result.
        dir.Write("t.ini", "text before\r\n[S]"s + c.body);
        std::vector<std::string> got;
        for (const Entry& e : ReadAll(dir / "t.ini")) {
            // Both fields empty marks a section entry. A line without '=' also has an empty key,
            // but its value is not empty.
            if (e.key.empty() && e.value.empty())
                got.push_back("|" + e.section);
            else
                got.push_back(e.key + "=" + e.value);
        }
        // Fatal, because front() and begin() below need at least one element.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), "|S");
        got.erase(got.begin());
        EXPECT_EQ(got, c.expected);
    }
}

TEST(IniPresets, WrittenBytesExactly) {
    TempDir dir;
    const WindowPreset presets[] = {{"Poumon", 1500, -600}, {"Os", 2000, 300}};
    CIniFileReader writer;
    ASSERT_EQ(writer.WritePresets(presets, 2, (dir / "Fenetrage.ini").c_str()), 1);
    // Each line starts with CR LF and ends with a NUL, section lines included, and a value has '$'
    // before that NUL. The suffix applies to both joined literals.
    EXPECT_EQ(dir.Read("Fenetrage.ini"), "\r\n[CountVal]\0\r\nCountVal=2$\0\r\n[Values]\0"
                                         "\r\nPoumon=1500|-600$\0\r\nOs=2000|300$\0"s);
}

TEST(IniPresets, NamesWithTheDialectsCharactersReadBackUnchanged) {
    TempDir dir;
    const std::string path = dir / "Fenetrage.ini";
    // Put first in a line, ';', '#', '=' and '[' would each change how the line is read, and '$'
    // ends a value, so plain writing would lose these names. A hex escape takes in all hex digits
    // that follow it; "\xe2n" works because n is not one.
    const std::vector<std::string> names = {";x=y#", "=first", "#c", "[S]", "a$", "100%", "Cr\xe2ne"};
    std::vector<WindowPreset> presets;
    // Width and centre differ for each name, so mixed-up records are noticed: the first gets 1 and
    // 0, the last 7 and -6.
    for (std::size_t i = 0; i < names.size(); ++i)
        presets.push_back({names[i], static_cast<int>(i) + 1, -static_cast<int>(i)});
    ASSERT_EQ(CIniFileReader().WritePresets(presets.data(), static_cast<int>(presets.size()), path.c_str()),
              1);
    int count = 0;
    CIniFileReader reader;
    auto read = reader.ReadPresets(&count, path.c_str(), 0, 1);
    ASSERT_TRUE(read);
    ASSERT_EQ(count, static_cast<int>(names.size()));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(read[i].name, names[i]);
        EXPECT_EQ(read[i].width, i + 1);
        EXPECT_EQ(read[i].centre, -i);
    }
}

TEST(IniPresets, ReadTable) {
    struct Case {
        const char* name;
        const char* file; // null: no file
        int count;        // -1: null result
        std::vector<WindowPreset> expected;
    };
    // The count decides the size of the result, not the number of values found: missing ones are
    // left as empty presets and surplus ones are ignored. A value without '|' is taken as the
    // width, with centre 0. Only a missing file, a wrong first section or a count of zero gives
    // null.
    const std::vector<Case> cases = {
        {"missing file", nullptr, -1, {}},
        {"first section not CountVal", "\r\n[Values]\r\nA=1|2$", -1, {}},
        {"count 0", "\r\n[CountVal]\r\nCountVal=0$", -1, {}},
        {"fewer values than the count",
         "\r\n[CountVal]\r\nCountVal=3$\r\n[Values]\r\nA=10|20$",
         3,
         {{"A", 10, 20}, {"", 0, 0}, {"", 0, 0}}},
        {"value without '|'", "\r\n[CountVal]\r\nCountVal=1$\r\n[Values]\r\nA=77$", 1, {{"A", 77, 0}}},
        {"no Values section", "\r\n[CountVal]\r\nCountVal=1$\r\n[Other]\r\nA=1|2$", 1, {{"", 0, 0}}},
        {"more values than the count",
         "\r\n[CountVal]\r\nCountVal=1$\r\n[Values]\r\nA=1|2$\r\nB=3|4$",
         1,
         {{"A", 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case, so the missing-file case cannot find a file left by
        // another.
        TempDir dir;
        if (c.file)
            dir.Write("F.ini", c.file);
        // A value no read would produce, so the zero expected after a null result must have been
        // written by the call.
        int count = -7;
        CIniFileReader reader;
        auto read = reader.ReadPresets(&count, (dir / "F.ini").c_str(), 0, 1);
        if (c.count < 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_TRUE(read);
        // Fatal, because the loop below indexes both the result and the expected list up to this
        // count.
        ASSERT_EQ(count, c.count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(read[i].name, c.expected[i].name);
            EXPECT_EQ(read[i].width, c.expected[i].width);
            EXPECT_EQ(read[i].centre, c.expected[i].centre);
        }
    }
}

TEST(IniPresets, HugeCountIsCappedByTheFile) {
    TempDir dir;
    dir.Write("F.ini", "\r\n[CountVal]\r\nCountVal=2000000000$\r\n[Values]\r\nA=1|2$");
    int count = 0;
    CIniFileReader reader;
    auto read = reader.ReadPresets(&count, (dir / "F.ini").c_str(), 0, 1);
    ASSERT_TRUE(read);
    EXPECT_GT(count, 0);
    // The file is 52 bytes long, so a count bounded by its size stays under 60 however large the
    // number written in it.
    EXPECT_LE(count, 60);
    EXPECT_EQ(read[0].name, "A");
}

// Fails the rename that would put the new content in place.
class FailingRewrite : public FileRewrite {
protected:
    // Touches neither path, so the old file can only be changed by the steps before this one.
    bool Replace(const char*, const char*) override { return false; }
};

TEST(IniPresets, FailedSaveLeavesTheOldFileWhole) {
    TempDir dir;
    const std::string old = "\r\n[CountVal]\0\r\nCountVal=1$\0\r\n[Values]\0\r\nA=1|2$\0"s;
    dir.Write("Fenetrage.ini", old);
    const WindowPreset presets[] = {{"B", 3, 4}};
    CIniFileReader writer;
    // The writer gets its rewrite object from this factory, which lets the test fail the last step
    // while the earlier ones run as usual.
    writer.SetRewriteFactory([] { return std::make_unique<FailingRewrite>(); });
    EXPECT_EQ(writer.WritePresets(presets, 1, (dir / "Fenetrage.ini").c_str()), 0);
    EXPECT_EQ(dir.Read("Fenetrage.ini"), old);
}

TEST(IniAnnotations, LayersAndBoundedFields) {
    TempDir dir;
    // Must stay longer than the text limit, as the test expects the text to be cut there. Text is
    // shortened, whereas other fields that are too long cause the record to be refused.
    const std::string longText(600, 'T');
    dir.Write("Annot.ini", "\r\n[img1]\0\r\n0=1@10,20;30,40@label@12@255@2@0$\0"
                           "\r\n[img2]\0\r\n0=4@5,6;@"s +
                               longText + "@1@2@3@4$\0\r\n1=few@fields$\0\r\n[img1]\0"s);
    int count = 0;
    CIniFileReader reader;
    std::vector<StoredAnnotationLayer> layers = reader.ReadAnnotations(&count, (dir / "Annot.ini").c_str());
    // The third section has no records but still counts as a layer.
    ASSERT_EQ(count, 3);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].key, "img1");
    EXPECT_EQ(layers[2].key, "img1"); // same names are not merged
    ASSERT_EQ(layers[0].annotations.size(), 1u);
    const StoredAnnotation& a = layers[0].annotations[0];
    EXPECT_EQ(std::vector<std::string>({a.type, a.points, a.text, a.height, a.colour, a.width, a.frame}),
              std::vector<std::string>({"1", "10,20;30,40", "label", "12", "255", "2", "0"}));
    ASSERT_EQ(layers[1].annotations.size(), 1u) << "a value of fewer than seven fields is no record";
    EXPECT_EQ(layers[1].annotations[0].points, "5,6"); // a text annotation's last point character dropped
    EXPECT_EQ(layers[1].annotations[0].text, std::string(StoredAnnotation::kTextChars, 'T'));
    FreeAnnotationArray(layers, 1);
    EXPECT_TRUE(layers.empty());
}

// A malformed record is skipped with a log line naming it; the records after it are still read.
TEST(IniAnnotations, MalformedRecordsAreSkippedWithALogLine) {
    // The limit lies between these two lengths: 199 characters are read, 200 are refused. For a
    // text annotation with 200 characters and a '|', dropping the last character still leaves 200,
    // so it is refused as well.
    const std::string f199(199, '1'), f200(200, '1');
    const struct {
        const char* name;
        std::string value;
        const char* logged; // null: read
    } cases[] = {
        {"seven fields", "0@10|20|110|20@@12@255@1@1", nullptr},
        {"an '@' beyond the six goes to the text", "0@1|2|3|4@@12@255@1@1@2", nullptr},
        {"empty fields", "1@@@@@@", nullptr},
        {"six fields", "0@10|20|110|20@@12@255@1", "fewer than seven fields"},
        {"one field", "0", "fewer than seven fields"},
        {"fields at their limit", "6@" + f199 + "@@" + f199 + "@" + f199 + "@" + f199 + "@" + f199, nullptr},
        {"points of 200 characters", "6@" + f200 + "@@0@0@1@1", "field too long"},
        {"text points of 200 and their '|'", "4@" + f200 + "|@t@0@0@1@1", "field too long"},
        {"frame of 300 characters", "0@1|2|3|4@@0@0@1@" + std::string(300, '7'), "field too long"},
        {"type of 200 characters", std::string(200, '0') + "@1|2|3|4@@0@0@1@1", "field too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TempDir dir;
        // The record under test comes first and a good one follows, so each case also shows
        // whether reading goes on after a skip.
        dir.Write("Annot.ini",
                  "\r\n[P|1|2|3]\0\r\nbad="s + c.value + "$\0\r\nnext=4@5|5|@ok@14@65280@1@1$\0"s);
        int count = 0;
        CIniFileReader reader;
        const std::vector<StoredAnnotationLayer> layers =
            reader.ReadAnnotations(&count, (dir / "Annot.ini").c_str());
        ASSERT_EQ(layers.size(), 1u);
        const auto& read = layers[0].annotations;
        // One record remains when the first was refused, two when it was read; the last is the
        // good one either way.
        ASSERT_EQ(read.size(), c.logged ? 1u : 2u);
        EXPECT_EQ(read.back().text, "ok");
        std::vector<std::string> skips;
        // Other log lines are ignored, so only messages about skipped records are compared.
        for (const std::string& line : log.Lines())
            if (line.find(" skipped") != std::string::npos)
                skips.push_back(line);
        // The message gives the file name without its directory, the section, and the record's
        // position counted from 1, not its key "bad".
        EXPECT_EQ(skips, c.logged
                             ? std::vector<std::string>{"Annot.ini [P|1|2|3] record 1 skipped: "s + c.logged}
                             : std::vector<std::string>{});
    }
}

TEST(IniAnnotations, MissingOrEmptyFileGivesNothing) {
    TempDir dir;
    dir.Write("Empty.ini", "no section here\r\n");
    for (const char* name : {"Missing.ini", "Empty.ini"}) {
        // Starts at -1 so that the zero checked below must come from the call.
        int count = -1;
        CIniFileReader reader;
        EXPECT_TRUE(reader.ReadAnnotations(&count, (dir / name).c_str()).empty());
        EXPECT_EQ(count, 0);
    }
}

} // namespace
