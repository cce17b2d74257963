// The annotation font as a font object: saved to its registry value and loaded back.
#include <gtest/gtest.h>

#include <cstring>

#include "dicomlib/AnnotFont.h"
#include "platform/mfc/CFont.h"
#include "tests/support/TempDir.h"

namespace {

// GoogleTest builds a new fixture for each test, so the relocation runs again before each body.
// The tests that expect no stored value depend on finding none left by an earlier save.
class AnnotFontTest : public ::testing::Test {
protected:
    AnnotFontTest() { dir.RelocatePlatformFolders(); }

    static LOGFONTA Font(LONG height, LONG weight, const char* face) {
        // Zeroing the record first also clears the bytes after the face name's terminator, which
        // the whole-record memcmp calls compare. The face must fit lfFaceName with its terminator,
        // since strcpy checks nothing.
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfCharSet = ANSI_CHARSET;
        lf.lfPitchAndFamily = FF_SWISS;
        std::strcpy(lf.lfFaceName, face);
        return lf;
    }

    TempDir dir;
};

TEST_F(AnnotFontTest, SavedFontLoadsBackTheSameRecord) {
    const LOGFONTA bold = Font(-13, FW_BOLD, "Arial");
    CFont saved;
    ASSERT_TRUE(saved.CreateFontIndirect(&bold));
    ASSERT_EQ(SaveAnnotFont(&saved), 1);

    CFont loaded;
    ASSERT_TRUE(LoadAnnotFont(&loaded));
    LOGFONTA back{};
    ASSERT_EQ(loaded.GetLogFont(&back), static_cast<int>(sizeof back));
    EXPECT_EQ(std::memcmp(&back, &bold, sizeof bold), 0);
    // Equal records under different handles: the load made a font object of its own instead of
    // sharing the saved one.
    EXPECT_NE(loaded.GetSafeHandle(), saved.GetSafeHandle());
}

TEST_F(AnnotFontTest, StoredFontReplacesTheCallersDefault) {
    const LOGFONTA stored = Font(-13, FW_BOLD, "Arial");
    CFont source;
    ASSERT_TRUE(source.CreateFontIndirect(&stored));
    ASSERT_EQ(SaveAnnotFont(&source), 1);

    // Differs from the stored font in both height and weight, so the checks at the end tell which
    // of the two survived.
    const LOGFONTA normal = Font(28, FW_NORMAL, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&normal));
    HGDIOBJ defaultHandle = font.GetSafeHandle();
    ASSERT_TRUE(LoadAnnotFont(&font));
    EXPECT_EQ(GetObjectType(defaultHandle), 0u); // the default is deleted, not leaked
    LOGFONTA back{};
    // 60 is the size of LOGFONTA: five 4-byte LONGs, eight single bytes and a 32-byte face name.
    ASSERT_EQ(font.GetLogFont(&back), 60);
    EXPECT_EQ(back.lfHeight, -13);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
}

TEST_F(AnnotFontTest, MissingValueLeavesTheCallersDefault) {
    const LOGFONTA normal = Font(28, FW_NORMAL, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&normal));
    HGDIOBJ defaultHandle = font.GetSafeHandle();
    EXPECT_FALSE(LoadAnnotFont(&font));
    // The same handle, not just an equal record: a failed load must not replace or recreate the
    // caller's font.
    EXPECT_EQ(font.GetSafeHandle(), defaultHandle);
    LOGFONTA back{};
    ASSERT_EQ(font.GetLogFont(&back), 60);
    EXPECT_EQ(std::memcmp(&back, &normal, sizeof normal), 0);

    EXPECT_FALSE(LoadAnnotFont(nullptr));
}

TEST_F(AnnotFontTest, NothingToSaveWritesNothing) {
    CFont empty;
    EXPECT_EQ(SaveAnnotFont(nullptr), 0);
    EXPECT_EQ(SaveAnnotFont(&empty), 0);
    // The 99 is a marker: it shows that a failed read leaves the caller's record alone.
    LOGFONTA untouched{};
    untouched.lfHeight = 99;
    EXPECT_FALSE(ReadAnnotFontValue(untouched)); // no value was written
    EXPECT_EQ(untouched.lfHeight, 99);
}

} // namespace
