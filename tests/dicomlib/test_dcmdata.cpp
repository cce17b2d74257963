/*
 * Exercises DcmData, a dataset held as a doubly linked list of IOD elements, together with the
 * image attributes derived from those elements. Tests build elements with the fixture's Read,
 * Header, Item and Sequence helpers and hand them over through AppendElt, or write values through
 * SetDataOfTag. CacheImageAttributes then turns the elements into frame sizes, windows and frame
 * counts, so a test fills in the elements before calling it. The later tests cover group lengths,
 * encapsulated pixel data, the acquisition context, and the reset done by DeleteAllElts.
 * DcmDataTestAccess and PixelsOf reach state that the public members of the dataset do not give.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pixels/PixelState.h"
#include "tests/dicomlib/DatasetFixture.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/DcmDataTestAccess.h"

namespace {

using std::string_literals::operator""s;
using Tag = std::pair<WORD, WORD>;

class DcmDataTest : public DatasetTest {
protected:
    // Walks the list forwards and checks the back links on the way, so a comparison of the
    // returned tags also proves that the chain is whole. For an empty list, previous stays null
    // and GetLastElt has to be null too.
    static std::vector<Tag> Tags(const DcmData& data) {
        std::vector<Tag> tags;
        const IOD* previous = nullptr;
        for (const IOD* e = data.GetFirstElt(); e; previous = e, e = e->m_next) {
            EXPECT_EQ(e->m_prev, previous);
            tags.emplace_back(e->m_group, e->m_element);
        }
        EXPECT_EQ(data.GetLastElt(), previous);
        return tags;
    }
    // Elements are appended in the order listed, so callers give the tags in ascending order.
    // Header supplies a tag, a VR and a length but no value.
    static void Fill(DcmData& data, const std::vector<Tag>& tags) {
        for (auto [g, e] : tags)
            data.AppendElt(Header(g, e, VR_LO, 0));
    }
    // kTextLength stands in the place of a byte count for text. An ASSERT_TRUE that fails here
    // returns from the helper alone, and the test goes on without the element.
    static void SetText(DcmData& data, WORD g, WORD e, const char* text) {
        ASSERT_TRUE(data.SetDataOfTag(text, g, e, DcmData::kTextLength));
    }
    // The value is passed as its two bytes in memory, hence the fixed length of 2.
    static void SetWord(DcmData& data, WORD g, WORD e, WORD value) {
        ASSERT_TRUE(data.SetDataOfTag(&value, g, e, 2));
    }
    // The attributes a reader needs for an image of the given shape.
    static void Image(DcmData& data, const char* sopClass, WORD rows, WORD columns, WORD samples, WORD bits,
                      const char* photometric) {
        SetText(data, 0x0008, 0x0016, sopClass);
        SetText(data, 0x0008, 0x0018, "1.2.3.4");
        SetWord(data, 0x0028, 0x0002, samples);
        SetText(data, 0x0028, 0x0004, photometric);
        SetWord(data, 0x0028, 0x0010, rows);
        SetWord(data, 0x0028, 0x0011, columns);
        // SetDataOfTag refuses a Bits Allocated above 16, so a case that needs 32 bits cannot use
        // this helper and has to append the element itself.
        SetWord(data, 0x0028, 0x0100, bits);
    }
};

// Storage class UIDs of the DICOM standard. The choice matters to the tests: reading accepts 32
// allocated bits for kRtDose but not for kCT, and kVlPhoto is the one that brings in the
// acquisition context.
const char kCT[] = "1.2.840.10008.5.1.4.1.1.2";
const char kRtDose[] = "1.2.840.10008.5.1.4.1.1.481.2";
const char kVlPhoto[] = "1.2.840.10008.5.1.4.1.1.77.1.4";

// The order is by group, then by element: (0010,0020) goes after (0010,0010) but before
// (0020,000D), although 0x0020 is greater than 0x000D. The cases cover an empty list, the head,
// the middle, the tail and a tag already present.
TEST_F(DcmDataTest, CreateEltInsertsInTagOrderBeforeAnEqualTag) {
    const std::vector<Tag> three = {{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0020, 0x000D}};
    struct Case {
        std::vector<Tag> before;
        Tag created;
        std::vector<Tag> after;
    } cases[] = {
        {{}, {0x0010, 0x0020}, {{0x0010, 0x0020}}},
        {three, {0x0010, 0x0020}, {{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0020, 0x000D}}},
        {three, {0x0008, 0x0000}, {{0x0008, 0x0000}, {0x0008, 0x0016}, {0x0010, 0x0010}, {0x0020, 0x000D}}},
        {three, {0x7FE0, 0x0010}, {{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0020, 0x000D}, {0x7FE0, 0x0010}}},
        {three, {0x0010, 0x0001}, {{0x0008, 0x0016}, {0x0010, 0x0001}, {0x0010, 0x0010}, {0x0020, 0x000D}}},
        {three, {0x0010, 0x0010}, {{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0010, 0x0010}, {0x0020, 0x000D}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.after));
        DcmData data;
        Fill(data, c.before);
        IOD* e = data.CreateElt(c.created.first, c.created.second);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(Tags(data), c.after);
        EXPECT_EQ(data.FindElt(c.created.first, c.created.second), e); // a twin goes first
        // The first element created in an empty dataset also becomes the cursor. For the other
        // cases the cursor is left unchecked.
        if (c.before.empty()) {
            EXPECT_EQ(data.GetCursorElt(), e);
        }
    }
}

// The standard gives these pixel value attributes either US or SS, so the choice depends on Pixel
// Representation. That element must be in the dataset before CreateElt is called, since the VR is
// settled at creation.
TEST_F(DcmDataTest, CreateEltTakesTheDictionaryVRAndSSForSignedPixelValues) {
    struct Case {
        const char* representation; // (0028,0103) as two bytes, or null for absent
        int32_t expected;
    } cases[] = {{nullptr, VR_US}, {"\x00\x00", VR_US}, {"\x01\x00", VR_SS}};
    for (const auto& c : cases) {
        // Shows 0 or 1 from the first byte, or -1 when the element is absent.
        SCOPED_TRACE(c.representation ? c.representation[0] : -1);
        DcmData data;
        // The length is given because the bytes contain zeros: a string built from the pointer
        // alone would stop at the first one, leaving both values short.
        if (c.representation)
            data.AppendElt(Read(0x0028, 0x0103, VR_US, std::string(c.representation, 2)));
        for (WORD element : {0x0120, 0x0106}) {
            IOD* e = data.CreateElt(0x0028, element);
            EXPECT_EQ(e->m_vr, c.expected);
            EXPECT_EQ(e->m_length, 2u);
        }
    }
    DcmData data;
    // The initial length follows from the VR. A patient name (PN) has no fixed size and starts at
    // 0, while (0018,602C) is an FD and gets the 8 bytes of one double.
    EXPECT_EQ(data.CreateElt(0x0010, 0x0010)->m_length, 0u);
    EXPECT_EQ(data.CreateElt(0x0018, 0x602C)->m_length, 8u);
}

TEST_F(DcmDataTest, DeleteEltUnlinksTheFirstTwinAndMovesTheCursor) {
    // After a removal the cursor stands on the element that followed. Removing abc[1] leaves
    // abc[2], now at index 1 of the result; removing the tail, or the sole element, leaves no
    // cursor.
    const std::vector<Tag> abc = {{0x0008, 0x0016}, {0x0010, 0x0010}, {0x0020, 0x000D}};
    struct Case {
        std::vector<Tag> before;
        Tag deleted;
        std::vector<Tag> after;
        int current; // index into `after`, -1 none
    } cases[] = {
        {abc, abc[0], {abc[1], abc[2]}, 0},
        {abc, abc[1], {abc[0], abc[2]}, 1},
        {abc, abc[2], {abc[0], abc[1]}, -1},
        {{abc[0]}, abc[0], {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.after));
        DcmData data;
        Fill(data, c.before);
        EXPECT_TRUE(data.DeleteElt(c.deleted.first, c.deleted.second));
        EXPECT_EQ(Tags(data), c.after);
        EXPECT_EQ(data.GetCursorElt(),
                  c.current < 0 ? nullptr
                                : data.FindElt(c.after[c.current].first, c.after[c.current].second));
        if (c.after.empty()) {
            EXPECT_EQ(data.GetFirstElt(), nullptr);
        }
    }
    DcmData data;
    Fill(data, abc);
    // The cursor is put on a known element first, so that the check below can tell whether a
    // failed search moved it. DeleteElt returns true for an absent tag as well, so its result does
    // not say that something was removed.
    DcmDataTestAccess::Elts(data).SetCursor(data.GetFirstElt());
    EXPECT_TRUE(data.DeleteElt(0x0040, 0x0001)); // absent: nothing moves
    EXPECT_EQ(Tags(data), abc);
    EXPECT_EQ(data.GetCursorElt(), data.GetFirstElt());
}

TEST_F(DcmDataTest, ValuesByIndexAndMultiplicity) {
    // 300 values exceed what one byte can count, so both the count and the index 299 used below
    // need a wider type.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += i ? "\\1" : "1";
    DcmData data;
    for (IOD* e :
         {Read(0x0009, 0x0001, VR_DS, "1.5\\2.5\\3.5"), Read(0x0009, 0x0002, VR_IS, "10\\-20"),
          Read(0x0009, 0x0003, VR_LO, "AB\\CDEF"), Read(0x0009, 0x0004, VR_LO, ""),
          Read(0x0009, 0x0005, VR_IS, many), Read(0x0009, 0x0006, VR_US, "\x01\x00\x02\x00\x03\x00"s),
          Read(0x0009, 0x0007, VR_FD, std::string(16, '\0')),
          Read(0x0009, 0x0008, VR_AT, std::string(8, '\0')), Read(0x0009, 0x0009, VR_OW, "ab"),
          Read(0x0009, 0x000A, VR_US, "\x05\x00"s)})
        data.AppendElt(e);

    // Text values are counted by their backslashes, binary ones by length over value size: six
    // bytes of US make 3, sixteen bytes of FD make 2, eight bytes of AT make 2. Empty and absent
    // elements both count 0.
    struct Multiplicity {
        WORD element;
        uint32_t count;
    } counts[] = {{0x0001, 3}, {0x0002, 2}, {0x0003, 2}, {0x0004, 0}, {0x0005, 300},
                  {0x0006, 3}, {0x0007, 2}, {0x0008, 2}, {0x000A, 1}, {0x00FF, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(data.GetValueMultiplicity(0x0009, c.element), c.count) << c.element;

    double d = 0;
    // Indexes start at 0, so 2 is the last of three values, and both 3 and -1 are refused.
    EXPECT_TRUE(data.GetNthValueFromTag(2, 0x0009, 0x0001, &d, sizeof d));
    EXPECT_EQ(d, 3.5);
    EXPECT_FALSE(data.GetNthValueFromTag(3, 0x0009, 0x0001, &d, sizeof d));
    EXPECT_FALSE(data.GetNthValueFromTag(-1, 0x0009, 0x0001, &d, sizeof d));
    // A DS value is delivered as a double, so a destination of four bytes is refused instead of
    // receiving a narrowed value.
    float tooSmall = 0;
    EXPECT_FALSE(data.GetNthValueFromTag(0, 0x0009, 0x0001, &tooSmall, sizeof tooSmall));
    int32_t i = 0;
    EXPECT_TRUE(data.GetNthValueFromTag(1, 0x0009, 0x0002, &i, sizeof i));
    EXPECT_EQ(i, -20);
    EXPECT_TRUE(data.GetNthValueFromTag(299, 0x0009, 0x0005, &i, sizeof i));

    // Text is cut to the destination and always terminated; the bytes after it are untouched.
    char text[6] = {'#', '#', '#', '#', '#', '#'};
    // The size of 3 includes the terminator, so "CDEF" is cut to two letters and the last three
    // marks survive.
    EXPECT_TRUE(data.GetNthValueFromTag(1, 0x0009, 0x0003, text, 3));
    EXPECT_EQ(std::string(text, 6), "CD\0###"s);
    EXPECT_TRUE(data.GetNthValueFromTag(0, 0x0009, 0x0003, text, sizeof text));
    EXPECT_STREQ(text, "AB");

    char out[8];
    EXPECT_FALSE(data.GetNthValueFromTag(0, 0x0009, 0x0004, out, sizeof out)); // empty
    EXPECT_FALSE(data.GetNthValueFromTag(0, 0x0009, 0x0009, out, sizeof out)); // OW
    // Its multiplicity is 1 all the same, as the table above shows, so a count above zero does not
    // promise that this call succeeds.
    EXPECT_FALSE(data.GetNthValueFromTag(0, 0x0009, 0x000A, out, sizeof out)); // no value bytes
    EXPECT_FALSE(data.GetNthValueFromTag(0, 0x0009, 0x00FF, out, sizeof out)); // absent
}

TEST_F(DcmDataTest, DoublesNeedValueBytes) {
    DcmData data;
    data.AppendElt(Read(0x0009, 0x0001, VR_DS, "40"));
    data.AppendElt(Read(0x0009, 0x0002, VR_DS, ""));
    // The bytes hold 40 as well, yet the result is kUnset. A caller gets the same answer for an
    // element without value bytes, an empty one and an absent one.
    data.AppendElt(Read(0x0009, 0x0003, VR_US, "\x28\x00"s));
    EXPECT_EQ(data.GetDoubleFromTag(0x0009, 0x0001), 40.0);
    EXPECT_EQ(data.GetDoubleFromTag(0x0009, 0x0002), DcmData::kUnset);
    EXPECT_EQ(data.GetDoubleFromTag(0x0009, 0x0003), DcmData::kUnset);
    EXPECT_EQ(data.GetDoubleFromTag(0x0009, 0x0004), DcmData::kUnset);
}

TEST_F(DcmDataTest, PhotometricCodeByPrefix) {
    // Matching ignores case and looks at the start of the text: the blank after "MONOCHROME2 "
    // does no harm, and "ARGB" is not taken for RGB although it contains it. The final digit
    // counts, so "MONOCHROME3" is unknown.
    struct Case {
        const char* text;
        PhotometricCode code;
    } cases[] = {
        {"MONOCHROME2 ", PHOTOMETRIC_MONOCHROME2},
        {"monochrome1", PHOTOMETRIC_MONOCHROME1},
        {"MONOCHROME3", PHOTOMETRIC_UNKNOWN},
        {"PALETTE COLOR", PHOTOMETRIC_PALETTE_COLOR},
        {"RGB", PHOTOMETRIC_RGB},
        {"HSV", PHOTOMETRIC_HSV},
        {"ARGB", PHOTOMETRIC_ARGB},
        {"CMYK", PHOTOMETRIC_CMYK},
        {"YBR_FULL", PHOTOMETRIC_YBR_FULL},
        // Pinned: YBR_FULL is tested first, so both spellings of 4:2:2 full read as YBR_FULL (what the
        // codecs deliver), and the standard YBR_PARTIAL_422 is not recognised.
        {"YBR_FULL_422", PHOTOMETRIC_YBR_FULL},
        {"YBR_FULL422", PHOTOMETRIC_YBR_FULL},
        {"YBR_PARTIAL_422", PHOTOMETRIC_UNKNOWN},
        {"YBR_PARTIAL422", PHOTOMETRIC_YBR_PARTIAL422},
        {"YBR_RCT", PHOTOMETRIC_YBR_RCT},
        {"YBR_ICT", PHOTOMETRIC_YBR_ICT},
        {"", PHOTOMETRIC_UNKNOWN},
        {nullptr, PHOTOMETRIC_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(DcmData::PhotometricCodeFromText(c.text), c.code);
        // The same text is read again through an element, where an odd length such as that of
        // "RGB" is padded with a blank. The null row tests the static function alone.
        if (c.text) {
            DcmData data;
            data.AppendElt(Read(0x0028, 0x0004, VR_CS, c.text));
            EXPECT_EQ(data.GetPhotometricCode(), c.code);
        }
    }
}

TEST_F(DcmDataTest, WindowCountIsTheSmallerMultiplicity) {
    // The first window goes to the two integer members, cut towards zero, so -40.7 becomes -40 and
    // 80.9 becomes 80. The vectors hold the windows after the first, so three windows leave two
    // entries in each. In the first row the centre 400 has no width to go with it and is dropped.
    struct Case {
        const char* centers;
        const char* widths;
        int32_t count;
        int32_t center, width;
        std::vector<double> moreCenters, moreWidths;
    } cases[] = {
        {"40\\400", "350", 1, 40, 350, {}, {}},
        {"40\\300\\50", "400\\1500\\350", 3, 40, 400, {300, 50}, {1500, 350}},
        {"-40.7", "80.9", 1, -40, 80, {}, {}},
        {nullptr, nullptr, 0, DcmData::kUnset, DcmData::kUnset, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centers ? c.centers : "none");
        DcmData data;
        Image(data, kCT, 2, 2, 1, 16, "MONOCHROME2");
        if (c.centers) {
            SetText(data, 0x0028, 0x1050, c.centers);
            SetText(data, 0x0028, 0x1051, c.widths);
        }
        ASSERT_TRUE(data.CacheImageAttributes(false));
        EXPECT_EQ(data.m_windowCount, c.count);
        EXPECT_EQ(data.m_fileWindowCenter, c.center);
        EXPECT_EQ(data.m_fileWindowWidth, c.width);
        EXPECT_EQ(data.m_windowCenters, c.moreCenters);
        EXPECT_EQ(data.m_windowWidths, c.moreWidths);
    }
}

// Decimal strings keep their point under a decimal-comma locale (a viewer started in French must not read
// a window of 40.5 as 40).
TEST_F(DcmDataTest, DecimalsReadAlikeUnderAnyLocale) {
    // Comes before the elements are set and cached, so both the caching and the direct reads below
    // run under the comma locale. If none can be made, the checks still run.
    CommaLocale comma(dir.path());
    if (!comma.Active())
        std::printf("no comma locale could be made: the values are read under the process's own locale\n");
    DcmData data;
    Image(data, kCT, 2, 2, 1, 16, "MONOCHROME2");
    SetText(data, 0x0028, 0x1050, "40.5\\300.5");
    SetText(data, 0x0028, 0x1051, "400.5\\1500.25");
    ASSERT_TRUE(data.CacheImageAttributes(false));
    // The cached first centre has its fraction cut off, so it could not show a lost ".5". The
    // element itself is read instead.
    EXPECT_EQ(data.GetDoubleFromTag(0x0028, 0x1050), 40.5);
    double width = 0;
    ASSERT_TRUE(data.GetNthValueFromTag(1, 0x0028, 0x1051, &width, sizeof width));
    EXPECT_EQ(width, 1500.25);
    // The first window is not in the vectors, so just the second one is expected here.
    EXPECT_EQ(data.m_windowCenters, std::vector<double>{300.5});
    EXPECT_EQ(data.m_windowWidths, std::vector<double>{1500.25});
}

TEST_F(DcmDataTest, SetDataOfTagKeepsTheImageAttributesInStep) {
    DcmData data;
    Image(data, kCT, 512, 256, 1, 16, "MONOCHROME2");
    SetText(data, 0x0028, 0x0008, "3");
    // CacheImageAttributes is not called in this test: SetDataOfTag itself brings the members up
    // to date. One frame is 512 * 256 * 2 = 262144 bytes, and the three frames make 786432.
    EXPECT_EQ(data.m_frameBytes, 512u * 256 * 2);
    EXPECT_EQ(data.m_totalPixelBytes, 512u * 256 * 2 * 3);
    EXPECT_EQ(data.m_pixelsPerFrame, 512u * 256);
    EXPECT_EQ(data.m_photometric, PHOTOMETRIC_MONOCHROME2);
    EXPECT_STREQ(data.m_sopClassUID.GetText(), kCT);
    EXPECT_STREQ(data.m_sopInstanceUID.GetText(), "1.2.3.4");
    EXPECT_TRUE(data.IsCTImage());

    // Bits Allocated above 16 changes nothing, the 32 bits of an RT Dose included (only its readers take
    // them).
    WORD bits = 17;
    EXPECT_FALSE(data.SetDataOfTag(&bits, 0x0028, 0x0100, 2));
    // A refused value leaves both the derived member and the stored element at 16 bits, so the two
    // cannot disagree.
    EXPECT_EQ(data.m_bytesPerSample, 2);
    EXPECT_EQ(*static_cast<WORD*>(data.GetDataFromTag(0x0028, 0x0100)), 16);
    SetText(data, 0x0008, 0x0016, kRtDose);
    bits = 32;
    EXPECT_FALSE(data.SetDataOfTag(&bits, 0x0028, 0x0100, 2));
    EXPECT_EQ(data.m_bytesPerSample, 2);
    SetText(data, 0x0008, 0x0016, kCT);

    // A signed representation re-stores the padding value as SS.
    SetWord(data, 0x0028, 0x0120, 0xFFFF);
    EXPECT_EQ(data.FindElt(0x0028, 0x0120)->m_vr, VR_US);
    SetWord(data, 0x0028, 0x0103, 1);
    // The pointer is used again after the representation changes back, so the element has to be
    // converted in place and not replaced. The bits stay the same: 0xFFFF reads as -1 in SS and as
    // 65535 in US.
    const IOD* padding = data.FindElt(0x0028, 0x0120);
    EXPECT_EQ(padding->m_vr, VR_SS);
    EXPECT_EQ(*static_cast<const SHORT*>(padding->GetValue()), -1);
    SetWord(data, 0x0028, 0x0103, 0);
    EXPECT_EQ(padding->m_vr, VR_US);
    EXPECT_EQ(*static_cast<const WORD*>(padding->GetValue()), 0xFFFF);

    // Null data is refused, and so is a negative length other than kTextLength.
    EXPECT_FALSE(data.SetDataOfTag(nullptr, 0x0010, 0x0010, DcmData::kTextLength));
    EXPECT_FALSE(data.SetDataOfTag("x", 0x0010, 0x0010, -5));
}

TEST_F(DcmDataTest, CachedAttributesCheckWhatTheFileHolds) {
    // The raw block is rows * columns * samples * bytes: 4 * 3 * 1 * 1 = 12. The stored block can
    // be larger: 8-bit monochrome takes two bytes a pixel, giving 24, and a palette image takes
    // three, giving 36. HSV is accepted but leaves both sizes at -1. The last row needs 65535 *
    // 65535 * 3 * 2 = 25769017350 bytes and fails, with the bytes per sample already set to 2.
    struct Case {
        const char* sopClass;
        WORD rows, columns, samples, bits;
        const char* photometric;
        bool ok;
        const char* logLine;
        WORD bytesPerSample;
        int64_t rawBlock, storedBlock;
    } cases[] = {
        {kCT, 4, 3, 1, 8, "MONOCHROME2", true, nullptr, 1, 12, 24},
        {kCT, 4, 3, 1, 16, "MONOCHROME1", true, nullptr, 2, 24, 24},
        {kCT, 4, 3, 3, 8, "RGB", true, nullptr, 1, 36, 36},
        {kCT, 4, 3, 1, 8, "PALETTE COLOR", true, nullptr, 1, 12, 36},
        {kCT, 4, 3, 3, 8, "YBR_FULL_422", true, nullptr, 1, 36, 36},
        {kCT, 4, 3, 3, 8, "HSV", true, nullptr, 1, -1, -1},
        {kRtDose, 4, 3, 1, 32, "MONOCHROME2", true, nullptr, 4, 48, 48},
        {kCT, 4, 3, 1, 32, "MONOCHROME2", false, "Bits Allocated 32 not supported in the Dicom file", 0, -1,
         -1},
        {kCT, 65535, 65535, 3, 16, "RGB", false, "frame size too large in the Dicom file", 2, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.photometric) + " " + std::to_string(c.bits));
        DcmData data;
        SetText(data, 0x0008, 0x0016, c.sopClass);
        SetText(data, 0x0008, 0x0018, "1.2.3.4");
        SetWord(data, 0x0028, 0x0002, c.samples);
        SetText(data, 0x0028, 0x0004, c.photometric);
        SetWord(data, 0x0028, 0x0010, c.rows);
        SetWord(data, 0x0028, 0x0011, c.columns);
        // Appended directly because SetDataOfTag would refuse the rows with 32 bits.
        data.AppendElt(Read(0x0028, 0x0100, VR_US, Us(c.bits)));
        // Cleared so that the value checked below comes from CacheImageAttributes. When the bit
        // depth is refused, it stays 0.
        data.m_bytesPerSample = 0;
        EXPECT_EQ(data.CacheImageAttributes(true), c.ok);
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine));
        }
        EXPECT_EQ(data.m_bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(data.GetRawFrames().GetBlockSize(), c.rawBlock);
        EXPECT_EQ(PixelsOf(data).StoredFrames().GetBlockSize(), c.storedBlock);
        if (c.ok) {
            // No Number of Frames element was added, and its absence counts as one frame.
            EXPECT_EQ(data.m_framesInFile, 1);
            EXPECT_EQ(data.m_framesLoaded, 1u);
        }
    }

    // Both messages are expected from one call, so the checks go on after the first missing UID
    // and report the second as well.
    DcmData missing;
    EXPECT_FALSE(missing.CacheImageAttributes(false));
    EXPECT_TRUE(log.Contains("SOP Class UID not found in the Dicom file"));
    EXPECT_TRUE(log.Contains("SOP Instance UID not found in the Dicom file"));
}

// The description the dataset holds is the one its elements give after every kind of edit: a value set, an
// element removed, appended or created, the dataset emptied.
TEST_F(DcmDataTest, HeldImageDescriptionFollowsElementEdits) {
    // The edit and its check are plain function pointers, which is enough because the lambdas
    // capture nothing. The check looks at the one field that the edit is meant to change.
    struct Case {
        const char* edit;
        void (*apply)(DcmData& data);
        bool (*holds)(const ImageDescription& d);
    } cases[] = {
        {"rows set", [](DcmData& d) { SetWord(d, 0x0028, 0x0010, 8); },
         [](const ImageDescription& d) { return d.rows == 8; }},
        {"photometric set", [](DcmData& d) { SetText(d, 0x0028, 0x0004, "RGB"); },
         [](const ImageDescription& d) { return d.photometric == PHOTOMETRIC_RGB; }},
        {"frames set", [](DcmData& d) { SetText(d, 0x0028, 0x0008, "4"); },
         [](const ImageDescription& d) { return d.frames == 4; }},
        {"bits stored removed", [](DcmData& d) { d.DeleteElt(0x0028, 0x0101); },
         [](const ImageDescription& d) { return !d.hasBitsStored; }},
        {"columns appended",
         [](DcmData& d) {
             // The old element goes first, as otherwise the dataset would hold two Columns
             // elements and a search could return the value 3.
             d.DeleteElt(0x0028, 0x0011);
             d.AppendElt(Read(0x0028, 0x0011, VR_US, Us(5)));
         },
         [](const ImageDescription& d) { return d.columns == 5; }},
        {"planar created",
         [](DcmData& d) { *static_cast<WORD*>(d.CreateElt(0x0028, 0x0006)->GetValue()) = 1; },
         [](const ImageDescription& d) { return d.planar == 1; }},
        {"emptied", [](DcmData& d) { d.DeleteAllElts(); },
         [](const ImageDescription& d) { return !d.hasRows && d.rows == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        DcmData data;
        Image(data, kCT, 4, 3, 1, 16, "MONOCHROME2");
        // Gives the "bits stored removed" case something to remove.
        SetWord(data, 0x0028, 0x0101, 12);
        ASSERT_TRUE(data.CacheImageAttributes(false));
        // The expected result must not hold before the edit, or a description that is never
        // refreshed could pass.
        ASSERT_FALSE(c.holds(data.GetImageDescription()));
        c.apply(data);
        // The planar case writes through the element pointer after CreateElt has returned, so
        // refreshing inside CreateElt would come too early: this call has to deliver the new
        // value.
        const ImageDescription& held = data.GetImageDescription();
        EXPECT_TRUE(c.holds(held));
        // Read straight from the elements, this copy serves as the reference. Comparing the other
        // fields too shows that an edit leaves no stale value beside the changed one.
        const ImageDescription fresh = ReadImageDescription(data);
        EXPECT_EQ(held.rows, fresh.rows);
        EXPECT_EQ(held.columns, fresh.columns);
        EXPECT_EQ(held.samples, fresh.samples);
        EXPECT_EQ(held.bitsAllocated, fresh.bitsAllocated);
        EXPECT_EQ(held.bitsStored, fresh.bitsStored);
        EXPECT_EQ(held.hasBitsStored, fresh.hasBitsStored);
        EXPECT_EQ(held.planar, fresh.planar);
        EXPECT_EQ(held.frames, fresh.frames);
        EXPECT_EQ(held.photometric, fresh.photometric);
    }
}

TEST_F(DcmDataTest, MultiFrameCountsAndFirstFrameMode) {
    for (bool firstOnly : {true, false}) {
        DcmData data;
        Image(data, kCT, 2, 2, 1, 16, "MONOCHROME2");
        // Appended rather than set, so the frame count reaches the members through
        // CacheImageAttributes. One frame is 2 * 2 * 2 = 8 bytes, and the five make 40. In
        // first-frame mode m_framesInFile still says 5 while the loaded count and the total cover
        // one.
        data.AppendElt(Read(0x0028, 0x0008, VR_IS, "5"));
        ASSERT_TRUE(data.CacheImageAttributes(firstOnly));
        EXPECT_EQ(data.m_framesInFile, 5);
        EXPECT_EQ(data.m_framesLoaded, firstOnly ? 1u : 5u);
        EXPECT_EQ(data.m_totalPixelBytes, firstOnly ? 8u : 40u);
    }
    DcmData data;
    // A negative count is read as one frame.
    data.AppendElt(Read(0x0028, 0x0008, VR_IS, "-4"));
    EXPECT_EQ(data.GetNumberOfFrames(), 1);
}

// Stored bits that do not lie within the allocated ones fail the read before any frame is sized from them.
TEST_F(DcmDataTest, StoredBitsOutsideTheAllocatedOnesAreRefused) {
    // The stored bits run downwards from the high bit, so they must fit between bit 0 and the top
    // of the allocation. Twelve bits with high bit 15 occupy bits 4 to 15 and pass; with high bit
    // 3 they would start at bit -8 and fail.
    const struct {
        const char* name;
        WORD allocated, stored, high;
        bool ok;
    } cases[] = {
        {"12 of 16 bits", 16, 12, 11, true},
        {"12 bits at the top of 16", 16, 12, 15, true},
        {"more stored than allocated", 8, 12, 11, false},
        {"high bit beyond the allocation", 16, 16, 16, false},
        {"high bit below the stored bits", 16, 12, 3, false},
    };
    const std::string refused =
        "Bits Stored or High Bit not consistent with Bits Allocated in the Dicom file";
    // The log keeps the lines of earlier cases, so a plain search would find an old refusal.
    // Counting before and after shows that a bad case adds exactly one line and a good one none.
    auto refusals = [&] {
        const std::vector<std::string> lines = log.Lines();
        return std::count(lines.begin(), lines.end(), refused);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = refusals();
        DcmData data;
        Image(data, kCT, 4, 3, 1, c.allocated, "MONOCHROME2");
        // The setters accept values that contradict each other, such as 12 stored bits in 8
        // allocated. The relation is checked in CacheImageAttributes.
        SetWord(data, 0x0028, 0x0101, c.stored);
        SetWord(data, 0x0028, 0x0102, c.high);
        EXPECT_EQ(data.CacheImageAttributes(false), c.ok);
        EXPECT_EQ(refusals() - before, c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(data.GetRawFrames().GetBlockSize(), -1) << "nothing sized";
            EXPECT_EQ(PixelsOf(data).StoredFrames().GetBlockSize(), -1);
        }
    }
}

// Group lengths count what the writer writes: defined lengths, no delimiters, the original bytes of a
// normalised value.
TEST_F(DcmDataTest, GroupLengthsMatchTheWrittenLengths) {
    // In group 0008 the UID takes 8 + 6 bytes after padding, the time 8 + 8, and the sequence a
    // header of 12 bytes (8 in implicit VR) plus 20 of content. That makes 62 explicit and 58
    // implicit; the group length element itself is not counted. The pixel data is 8 bytes after a
    // header of 12 or 8. The last syntax is JPEG, where the existing pixel group length must
    // disappear.
    struct Case {
        const char* syntax;
        DWORD group8;
        bool pixelGroupLength;
        DWORD pixelGroupValue;
    } cases[] = {
        {"1.2.840.10008.1.2.1", 14 + 16 + 12 + 20, true, 8 + 8 + 4},
        {"1.2.840.10008.1.2", 14 + 16 + 8 + 20, true, 8 + 8},
        {"1.2.840.10008.1.2.4.50", 14 + 16 + 12 + 20, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        DcmData data;
        IOD* item = Item(Read(0x0008, 0x1150, VR_UI, "1.2"));
        // The item and the sequence carry the sizes of their undefined-length form, and the
        // sequence ends in a delimiter. None of this may enter the sum: the content is 8 for the
        // item header plus 8 + 4 for its UID, which is 20 and not 28.
        item->m_undefinedLengthSize = 12;
        IOD* sq = Sequence(0x0008, 0x1140, Chain({item, Header(0xFFFE, 0xE0DD, VR_ITEM, 0)}));
        sq->m_undefinedLengthSize = 28;
        for (IOD* e : {Read(0x0008, 0x0000, VR_UL, "\0\0\0\0"s), Read(0x0008, 0x0016, VR_UI, "1.2.3"),
                       Read(0x0008, 0x0030, VR_TM, "10:20:30"), sq, Read(0x0010, 0x0010, VR_PN, "DOE"),
                       Read(0x7FE0, 0x0000, VR_UL, "\0\0\0\0"s), Header(0x7FE0, 0x0010, VR_OW, 8)})
            data.AppendElt(e);
        data.m_dstSyntax.SetFromUID(c.syntax);
        DcmDataTestAccess::ConversionState(data) = 1;
        EXPECT_TRUE(data.UpdateGroupLengths());
        EXPECT_EQ(*static_cast<DWORD*>(data.GetDataFromTag(0x0008, 0x0000)), c.group8);
        EXPECT_EQ(sq->EncodedValueLength(true), 20u);
        EXPECT_EQ(data.FindElt(0x0010, 0x0000), nullptr); // only updated, never created
        const IOD* pixelLength = data.FindElt(0x7FE0, 0x0000);
        ASSERT_EQ(pixelLength != nullptr, c.pixelGroupLength);
        if (pixelLength) {
            EXPECT_EQ(pixelLength->m_ul, c.pixelGroupValue);
        }
    }

    // Without a destination syntax the pixel group is left alone, and a native one creates it.
    DcmData data;
    data.m_srcSyntax.SetFromUID("1.2.840.10008.1.2.1");
    data.AppendElt(Header(0x7FE0, 0x0010, VR_OW, 8));
    EXPECT_TRUE(data.UpdateGroupLengths());
    EXPECT_EQ(data.FindElt(0x7FE0, 0x0000), nullptr);
    // The same dataset is used again with a destination syntax. The result is 12 bytes of explicit
    // header plus the 8 of the pixel data, although no length element was there to update.
    data.m_dstSyntax.SetFromUID("1.2.840.10008.1.2.1");
    DcmDataTestAccess::ConversionState(data) = 1;
    EXPECT_TRUE(data.UpdateGroupLengths());
    ASSERT_NE(data.FindElt(0x7FE0, 0x0000), nullptr);
    EXPECT_EQ(data.FindElt(0x7FE0, 0x0000)->m_ul, 20u);
}

TEST_F(DcmDataTest, FirstPixelFragmentNeedsEncapsulatedPixelData) {
    // The transfer syntax decides whether the pixels count as encapsulated: the second case has
    // fragments but a native syntax, and is refused. The other refusals are a missing pixel
    // element and one without any items.
    struct Case {
        const char* syntax;
        bool pixelData, fragments;
        const char* logLine;
    } cases[] = {
        {"1.2.840.10008.1.2.4.50", false, false, "we couldn't find data pixel!!! (encapsulated)"},
        {"1.2.840.10008.1.2.1", true, true, "data pixel is not encapsulated !!! "},
        {"1.2.840.10008.1.2.4.50", true, false,
         "we couldn't find data pixel 1st offset table!!! (encapsulated)"},
        {"1.2.840.10008.1.2.4.50", true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine ? c.logLine : "found");
        DcmData data;
        data.m_srcSyntax.SetFromUID(c.syntax);
        IOD* fragment = Header(0xFFFE, 0xE000, VR_ITEM, 4);
        if (c.pixelData) {
            IOD* pixels = Header(0x7FE0, 0x0010, VR_OB, IOD::kUndefinedLength);
            // The first item of encapsulated pixel data is the offset table, here empty. The
            // fragment looked for is therefore the second item in the chain.
            if (c.fragments)
                pixels->m_fragments = Chain({Header(0xFFFE, 0xE000, VR_ITEM, 0), fragment});
            data.AppendElt(pixels);
        }
        const std::size_t before = log.Lines().size();
        IOD* first = data.GetFirstPixelFragment();
        if (c.logLine) {
            EXPECT_EQ(first, nullptr);
            // A refusal writes a single line, so the count rules out further messages from later
            // checks.
            EXPECT_EQ(log.Lines().size(), before + 1);
            EXPECT_TRUE(log.Contains(c.logLine));
        } else {
            EXPECT_EQ(first, fragment);
        }
        // Once chained into pixel data, the fragment belongs to the dataset and is freed with it.
        // In the cases where it was never attached, the test still owns it.
        if (!c.pixelData || !c.fragments)
            delete fragment;
    }
}

TEST_F(DcmDataTest, PixelDataAheadReadsTheTagInTheSourceByteOrder) {
    // Tag (7FE0,0010) is stored as E0 7F 10 00 in little endian and as 7F E0 00 10 in big endian,
    // so the same bytes match under one syntax and not under the other. The string literals need
    // their s suffix to keep the zero bytes and the true length of 8 or 7.
    struct Case {
        const char* syntax;
        std::string bytes;
        bool ahead;
    } cases[] = {
        {"1.2.840.10008.1.2.1", "\xE0\x7F\x10\x00OW\0\0"s, true},
        {"1.2.840.10008.1.2.2", "\x7F\xE0\x00\x10OW\0\0"s, true},
        {"1.2.840.10008.1.2.1", "\x7F\xE0\x00\x10OW\0\0"s, false},
        {"1.2.840.10008.1.2.1", "\xE0\x7F\x10\x00OW\0"s, false}, // fewer than 8 bytes
    };
    for (const auto& c : cases) {
        DcmData data;
        data.m_srcSyntax.SetFromUID(c.syntax);
        EXPECT_EQ(data.IsPixelDataAhead(reinterpret_cast<const BYTE*>(c.bytes.data()), c.bytes.size()),
                  c.ahead);
    }
}

TEST_F(DcmDataTest, AcquisitionContextOfVlPhotographicImages) {
    // The context sequence gets two items: one with a coded name and a number, the other with text
    // alone. The delimiter that closes it must not become a third entry in the list.
    auto build = [](DcmData& data, const char* sopClass) {
        SetText(data, 0x0008, 0x0016, sopClass);
        IOD* conceptName =
            Sequence(0x0040, 0xA043,
                     Item(Chain({Read(0x0008, 0x0100, VR_SH, "MM-Code"), Read(0x0008, 0x0102, VR_SH, "DCM"),
                                 Read(0x0008, 0x0104, VR_LO, "Pixel SPACING")})));
        IOD* first = Item(Chain({conceptName, Read(0x0040, 0xA30A, VR_DS, "0.25")}));
        IOD* second = Item(Read(0x0040, 0xA160, VR_UT, "Some text"));
        data.AppendElt(Sequence(0x0040, 0x0555, Chain({first, second, Header(0xFFFE, 0xE0DD, VR_ITEM, 0)})));
        data.m_sopClassUID.Set(sopClass);
    };
    DcmData photo;
    build(photo, kVlPhoto);
    ASSERT_TRUE(photo.ReadAcquisitionContext());
    const AcquisitionContext* a = photo.m_acquisitionContext.get();
    ASSERT_NE(a, nullptr);
    // The fields hold the value bytes, padding included, as they were in the item.
    EXPECT_STREQ(a->m_codeValue, "mm-code ");
    // The coding scheme keeps its capitals, while the code value and the meaning come out in lower
    // case. Values of odd length show one padding blank: "DCM" has 3 characters and becomes 4,
    // whereas "0.25" already has 4 and gets none.
    EXPECT_STREQ(a->m_codingScheme, "DCM ");
    EXPECT_STREQ(a->m_codeMeaning, "pixel spacing ");
    EXPECT_STREQ(a->m_numericValue, "0.25");
    EXPECT_EQ(a->m_textValue, nullptr);
    ASSERT_NE(a->m_next, nullptr);
    EXPECT_STREQ(a->m_next->m_textValue.get(), "Some text ");
    EXPECT_EQ(a->m_next->m_next, nullptr);
    ASSERT_TRUE(photo.ReadAcquisitionContext()); // read again: the old list is replaced, not leaked
    EXPECT_NE(photo.m_acquisitionContext->m_next, nullptr);

    // A class whose UID extends the VL Photographic one (video photographic) carries the same context; any
    // other class is not read.
    DcmData video;
    build(video, "1.2.840.10008.5.1.4.1.1.77.1.4.1");
    ASSERT_TRUE(video.ReadAcquisitionContext());
    ASSERT_NE(video.m_acquisitionContext, nullptr);
    EXPECT_STREQ(video.m_acquisitionContext->m_numericValue, "0.25");
    DcmData ct;
    build(ct, "1.2.840.10008.5.1.4.1.1.2");
    // The call returns true although nothing was read, so success does not mean that a context
    // exists. Callers have to test the pointer.
    ASSERT_TRUE(ct.ReadAcquisitionContext());
    EXPECT_EQ(ct.m_acquisitionContext, nullptr);
}

// Everything a dataset owns is released by DeleteAllElts and by its destructor (the sanitizer build checks
// that nothing leaks), and the switches go back to their first values.
TEST_F(DcmDataTest, EmptyingResetsTheStateAndFreesEverything) {
    // Gives the members values other than those expected after the reset, such as 0 for
    // m_processedMark, which must return to 1. A member that DeleteAllElts forgot would then show.
    auto fill = [](DcmData& data) {
        // The photographic class is needed here: with it CacheImageAttributes also reads the
        // acquisition context, which the assertion further down relies on.
        Image(data, kVlPhoto, 4, 4, 1, 8, "MONOCHROME2");
        IOD* pixels = Header(0x7FE0, 0x0010, VR_OB, IOD::kUndefinedLength);
        pixels->m_fragments = Chain({Header(0xFFFE, 0xE000, VR_ITEM, 0), Header(0xFFFE, 0xE000, VR_ITEM, 4)});
        // Both pixel stores of the element get memory of their own, so releasing the element has
        // to release them too.
        ASSERT_TRUE(pixels->GetOrgPixelStore()->AllocMemory(64));
        ASSERT_TRUE(pixels->GetDstPixelStore()->AllocMemory(64));
        data.AppendElt(Sequence(0x0040, 0x0555, Item(Read(0x0040, 0xA160, VR_UT, "text"))));
        data.AppendElt(pixels);
        SetText(data, 0x0028, 0x1050, "1\\2\\3");
        SetText(data, 0x0028, 0x1051, "4\\5\\6");
        ASSERT_TRUE(data.CacheImageAttributes(false));
        ASSERT_NE(data.m_acquisitionContext, nullptr);
        ASSERT_EQ(data.m_windowCount, 3);
        data.m_srcSyntax.SetFromUID("1.2.840.10008.1.2.1");
        DcmDataTestAccess::ShutterMask(data).assign(16, 255);
        DcmDataTestAccess::Display8(data).assign(16, 0);
        DcmDataTestAccess::Display16(data).assign(16, 0);
        data.m_maskEntries.resize(2);
        DcmDataTestAccess::ShutterPolygon(data) = {{0, 0}, {1, 1}, {2, 0}};
        DcmDataTestAccess::ShutterKind(data) = 3;
        DcmDataTestAccess::ShutterPresent(data) = 1;
        data.m_maskActive = data.m_maskRead = 1;
        data.m_rescaleState = 1;
        data.m_fujiTest = 1;
        data.m_processedMark = 0;
        data.m_storedFramesConverted = 1;
        data.m_highBitOffset = 1;
        PixelsOf(data).SetDisplayWindow(10, PixelsOf(data).GetDisplayWidth());
        PixelsOf(data).RecordDisplayLayout(1, 8, 16);
        PixelsOf(data).SetOrientation("TRBL");
        std::strcpy(data.m_filePath, "a.dcm");
        std::strcpy(data.m_headerPath, "a.dcm");
    };
    {
        DcmData data;
        fill(data);
        // Copied before the emptying so that there is something to compare with: the source syntax
        // is the one value here that must survive.
        const XferSyntax source = data.m_srcSyntax;
        EXPECT_TRUE(data.DeleteAllElts());
        EXPECT_EQ(data.GetFirstElt(), nullptr);
        EXPECT_EQ(data.GetLastElt(), nullptr);
        EXPECT_EQ(data.GetCursorElt(), nullptr);
        EXPECT_EQ(data.m_acquisitionContext, nullptr);
        EXPECT_TRUE(data.GetRawFrames().IsEmpty());
        EXPECT_TRUE(PixelsOf(data).StoredFrames().IsEmpty());
        // 4 * 4 pixels at two stored bytes each make 32.
        EXPECT_EQ(PixelsOf(data).StoredFrames().GetBlockSize(), 32); // Clear keeps the block size
        EXPECT_TRUE(PixelsOf(data).GetShutterMask().empty() && PixelsOf(data).GetDisplay8().empty() &&
                    PixelsOf(data).GetDisplay16().empty());
        EXPECT_TRUE(data.m_maskEntries.empty() && PixelsOf(data).GetShutterPolygon().empty());
        EXPECT_TRUE(data.m_windowCenters.empty() && data.m_windowWidths.empty());
        EXPECT_EQ(PixelsOf(data).GetShutterKind(), 0);
        EXPECT_EQ(PixelsOf(data).GetShutterPresent(), 0);
        EXPECT_EQ(data.m_maskActive, 0);
        EXPECT_EQ(data.m_maskRead, 0);
        // The starting values are not all zero: the rescale state goes back to -1, and m_fujiTest
        // and m_processedMark below also have values of their own. Clearing every member to zero
        // would be wrong.
        EXPECT_EQ(data.m_rescaleState, -1);
        EXPECT_EQ(data.m_fujiTest, 255); // a reloaded image is tested, converted and filtered afresh
        EXPECT_EQ(data.m_processedMark, 1);
        EXPECT_EQ(data.m_storedFramesConverted, 0);
        EXPECT_EQ(data.m_highBitOffset, 0);
        EXPECT_EQ(data.m_fileWindowCenter, DcmData::kUnset);
        EXPECT_EQ(data.m_fileWindowWidth, DcmData::kUnset);
        EXPECT_EQ(data.m_windowCount, 0);
        EXPECT_EQ(PixelsOf(data).GetDisplayCenter(), 127);
        EXPECT_EQ(PixelsOf(data).GetRowStride(), -1);
        EXPECT_STREQ(PixelsOf(data).GetOrientation(), "LTRB");
        EXPECT_STREQ(data.m_filePath, "");
        EXPECT_STREQ(data.m_headerPath, "");
        EXPECT_EQ(data.m_srcSyntax.GetUID(), source.GetUID()); // the reader sets it before emptying
        fill(data);                                            // reusable
    }
    {
        // This dataset is filled and then simply goes out of scope, so the destructor alone has to
        // free what DeleteAllElts freed above.
        DcmData data;
        fill(data);
    }
}

} // namespace
