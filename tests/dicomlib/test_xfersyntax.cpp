/*
 * Checks how a transfer syntax UID is classified into byte order, VR mode, compression flags and
 * support. A table pairs each input text with the expected answers, and one helper compares an
 * object with a row. The table test feeds every row through both ways of setting a syntax, and the
 * remaining tests cover a new object, null text, overlong text and assignment.
 */
#include <gtest/gtest.h>

#include <string>

#include "dicomlib/XferSyntax.h"

namespace {

// One input with its expected result. The flags are compared as truth values, byteOrder and vrMode
// as exact codes. A UID that is not recognised is expected as lossy and unsupported, as in the
// "1.2.840.10008.1.2.1x" row.
struct SyntaxCase {
    const char* uid;
    // 1 for little endian, 2 for big endian.
    int byteOrder;
    // 1 for implicit VR, 2 for explicit VR.
    int vrMode;
    int rle;
    int lossless;
    int lossy;
    int supported;
    // The UID text the object should hold afterwards. It differs from uid where a trailing space
    // is dropped, or where empty text becomes the implicit little endian UID.
    const char* kept;
};

// Consecutive rows differ in every flag, so one object reused for the whole table shows stale flags.
const SyntaxCase kCases[] = {
    {"1.2.840.10008.1.2", 1, 1, 0, 0, 0, 1, "1.2.840.10008.1.2"},
    {"1.2.840.10008.1.2.5", 1, 2, 1, 0, 0, 1, "1.2.840.10008.1.2.5"},
    {"1.2.840.10008.1.2 ", 1, 1, 0, 0, 0, 1, "1.2.840.10008.1.2"},
    {"1.2.840.10008.1.2.4.50", 1, 2, 0, 0, 1, 1, "1.2.840.10008.1.2.4.50"},
    {"", 1, 1, 0, 0, 0, 1, "1.2.840.10008.1.2"},
    {"1.2.840.10008.1.2.4.57", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.57"},
    {"1.2.840.10008.1.2.2", 2, 2, 0, 0, 0, 1, "1.2.840.10008.1.2.2"},
    {"1.2.840.10008.1.2.4.51", 1, 2, 0, 0, 1, 1, "1.2.840.10008.1.2.4.51"},
    {"1.2.840.10008.1.2.1", 1, 2, 0, 0, 0, 1, "1.2.840.10008.1.2.1"},
    {"1.2.840.10008.1.2.4.58", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.58"},
    // Deflated data is not a plain element stream: recognised, never parsed as explicit little endian.
    {"1.2.840.10008.1.2.1.99", 1, 2, 0, 0, 0, 0, "1.2.840.10008.1.2.1.99"},
    {"1.2.840.10008.1.2.4.65", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.65"},
    {"1.2.840.10008.1.2.4.80", 1, 2, 0, 1, 0, 0, "1.2.840.10008.1.2.4.80"},
    {"1.2.840.10008.1.2.4.66", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.66"},
    {"1.2.840.10008.1.2.4.81", 1, 2, 0, 0, 1, 0, "1.2.840.10008.1.2.4.81"},
    {"1.2.840.10008.1.2.4.91", 1, 2, 0, 0, 1, 1, "1.2.840.10008.1.2.4.91"},
    {"1.2.840.10008.1.2.4.70 ", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.70"},
    {"1.2.840.10008.1.2.4.570", 1, 2, 0, 0, 1, 0, "1.2.840.10008.1.2.4.570"},
    {"1.2.840.10008.1.2.4.90", 1, 2, 0, 1, 0, 1, "1.2.840.10008.1.2.4.90"},
    {"1.2.840.10008.1.2.", 1, 2, 0, 0, 1, 0, "1.2.840.10008.1.2."},
    {"1.2.840.10008.1.2.4.100", 1, 2, 0, 0, 1, 0, "1.2.840.10008.1.2.4.100"}, // MPEG2
    {"1.2.840.10008.1.2.1x", 1, 2, 0, 0, 1, 0, "1.2.840.10008.1.2.1x"}, // never taken for its prefix
    {"1.2.3.4.5.6.7.8.9.10.11.12", 1, 2, 0, 0, 1, 0, "1.2.3.4.5.6.7.8.9.10.11.12"},
    {"1.2.840.10008.1.2.4.99999999999999999999999999999999999999999999", 1, 2, 0, 0, 1, 0,
     "1.2.840.10008.1.2.4.99999999999999999999999999999999999999999999"},
};

void ExpectSyntax(const XferSyntax& syntax, const SyntaxCase& c) {
    EXPECT_EQ(syntax.GetByteOrder(), c.byteOrder);
    EXPECT_EQ(syntax.GetVRMode(), c.vrMode);
    EXPECT_EQ(syntax.IsRLE() != 0, c.rle != 0);
    EXPECT_EQ(syntax.IsLossless() != 0, c.lossless != 0);
    EXPECT_EQ(syntax.IsLossy() != 0, c.lossy != 0);
    EXPECT_EQ(syntax.IsSupported() != 0, c.supported != 0);
    // Derived rather than tabled: RLE, lossless or lossy each imply encapsulation. The deflated
    // row has all three at 0, so it counts as not encapsulated.
    EXPECT_EQ(syntax.IsEncapsulated() != 0, (c.rle | c.lossless | c.lossy) != 0);
    EXPECT_STREQ(syntax.GetUID().GetText(), c.kept);
    // Checked apart from the text so that a counted pad would show: "1.2.840.10008.1.2 " has 18
    // characters, the kept UID 17.
    EXPECT_EQ(syntax.GetUID().GetLength(), static_cast<int>(std::string(c.kept).size()));
}

} // namespace

// A new object differs from one set with empty text, which takes the implicit little endian UID.
TEST(XferSyntax, NewSyntaxHasEmptyUidAndNoEncapsulation) {
    XferSyntax syntax;
    EXPECT_STREQ(syntax.GetUID().GetText(), "");
    EXPECT_EQ(syntax.IsEncapsulated(), 0);
}

TEST(XferSyntax, SetFromUIDClassifiesEveryKnownSyntax) {
    XferSyntax reused;
    for (const SyntaxCase& c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.uid + "\"");
        reused.SetFromUID(c.uid);
        ExpectSyntax(reused, c);

        // A fresh object for each row, so the UIDString route is judged without anything left from
        // earlier rows.
        XferSyntax fromString;
        fromString.SetFromUIDString(UIDString(c.uid));
        ExpectSyntax(fromString, c);
    }
}

TEST(XferSyntax, NullTextIsImplicitLittleEndian) {
    XferSyntax syntax;
    // Starts from a lossy, explicit VR syntax, so the null call has to reset both to match the
    // first row.
    syntax.SetFromUID("1.2.840.10008.1.2.4.50");
    syntax.SetFromUID(nullptr);
    ExpectSyntax(syntax, kCases[0]);
}

TEST(XferSyntax, OverlongUidIsCutTo64Characters) {
    // 23 characters plus 60 ones make 83, so the cut leaves the prefix and 41 ones. The text
    // begins with a supported UID, yet must not be taken for it.
    const std::string given = "1.2.840.10008.1.2.4.50." + std::string(60, '1');
    XferSyntax syntax;
    syntax.SetFromUID(given.c_str());
    EXPECT_EQ(syntax.IsSupported(), 0);
    EXPECT_EQ(syntax.GetUID().GetLength(), 64);
    EXPECT_EQ(std::string(syntax.GetUID().GetText()), given.substr(0, 64));
}

TEST(XferSyntax, AssignmentCopiesCodesFlagsAndUid) {
    XferSyntax source;
    source.SetFromUID("1.2.840.10008.1.2.4.91");
    XferSyntax target;
    // The target starts with the other byte order and no lossy flag, so a member missed by the
    // assignment would show.
    target.SetFromUID("1.2.840.10008.1.2.2");
    target = source;
    EXPECT_EQ(target.GetByteOrder(), 1);
    EXPECT_EQ(target.GetVRMode(), 2);
    EXPECT_EQ(target.IsRLE(), 0);
    EXPECT_EQ(target.IsLossless(), 0);
    EXPECT_NE(target.IsLossy(), 0);
    EXPECT_TRUE(target.GetUID() == source.GetUID());
    EXPECT_EQ(target.GetUID().GetLength(), source.GetUID().GetLength());
}
