/*
 * Checks how a single DICOM element takes a value, holds it, lists it and writes it back. Values
 * arrive by three ways: set in code, read from memory and read from a file. What is held may
 * differ from what was given, so the tests compare the held value, its length and the bytes to be
 * written separately. Refused values must leave the element and the read position as they were,
 * and most of those refusals are also checked through the lines they put in the log, whose wording
 * is part of what is tested.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/ReadContext.h"
#include "dicomlib/cFMM.h"
#include "platform/win32/paths.h"
#include "tests/dicomlib/DatasetFixture.h"

namespace {

using std::string_literals::operator""s;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class IODTest : public DatasetTest {};

// What each VR keeps of a value it is given, and what a rewrite puts back in the file.
TEST_F(IODTest, ValuesAreNormalisedPerVRAndTheGivenBytesAreKeptForWriting) {
    // Text is padded to an even length, with a zero byte for UI, AS and OB and a space for the
    // others. Where normalising changes a date or time, the given text is what gets written: 10:20
    // is held as 102000 and written as given, plus a space. A DT is held in 22 bytes with its
    // offset taken off: 23:30 on 31 December 2002 at -0130 becomes 01:00 on 1 January 2003.
    struct Case {
        int32_t vr;
        std::string given;
        std::string stored;
        std::string written;
    } cases[] = {
        {VR_UI, "1.2.3 ", "1.2.3\0"s, "1.2.3\0"s},
        {VR_UI, "1.2.30", "1.2.30", "1.2.30"},
        {VR_UI, "  ", "", ""},
        {VR_CS, "AB  ", "AB", "AB"},
        {VR_CS, "ABC", "ABC ", "ABC "},
        {VR_LO, "NAME ", "NAME", "NAME"},
        {VR_OB, "abc", "abc\0"s, "abc\0"s},
        {VR_AS, "12Y", "12Y\0"s, "12Y\0"s},
        {VR_DA, "20020304", "20020304", "20020304"},
        {VR_DA, "20020304 ", "20020304", "20020304"},
        {VR_DA, "2002030", "", "2002030 "},
        {VR_DA, "2002.03.04", "20020304", "2002.03.04"}, // the older form keeps its date
        {VR_DA, "00000000", "", "00000000"},
        {VR_DA, "20020304XYZ", "20020304", "20020304XYZ "},
        {VR_TM, "10:20:30", "102030", "10:20:30"},
        {VR_TM, "10:20", "102000", "10:20 "},
        {VR_TM, "1020", "102000", "1020"},
        {VR_TM, "10", "100000", "10"}, // digits, never zero bytes
        {VR_TM, "102030.123456", "102030", "102030.123456 "},
        {VR_TM, "000000.000000 ", "", "000000.000000 "},
        {VR_TM, "", "", ""},
        {VR_DT, "20020304102030", "20020304102030.000000 ", "20020304102030"},
        {VR_DT, "20020304102030.5", "20020304102030.500000 ", "20020304102030.5"},
        {VR_DT, "20020304102030.123456", "20020304102030.123456 ", "20020304102030.123456 "},
        {VR_DT, "20020304102030.123456+0100", "20020304092030.123456 ", "20020304102030.123456+0100"},
        // Offsets carry across hours, days, months and years.
        {VR_DT, "20020304003000.000000+0100", "20020303233000.000000 ", "20020304003000.000000+0100"},
        {VR_DT, "20021231233000-0130", "20030101010000.000000 ", "20021231233000-0130 "},
        {VR_DT, "20020301003000GMT+01", "20020228233000.000000 ", "20020301003000GMT+01"},
        {VR_DT, "20040301003000GMT+01", "20040229233000.000000 ", "20040301003000GMT+01"},
        {VR_DT, "2002", "20020000000000.000000 ", "2002"}, // no zero bytes inside
        {VR_DT, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(VRCodeText(c.vr)) + " '" + c.given + "'");
        IOD e;
        e.m_vr = c.vr;
        ASSERT_TRUE(e.SetValueBytes(c.given.data(), static_cast<DWORD>(c.given.size())));
        EXPECT_EQ(Value(&e), c.stored);
        // The length is that of the held value, not of the text to be written: for the DA 2002030
        // it is 0, although 8 bytes go to the file.
        EXPECT_EQ(e.m_length, c.stored.size());
        EXPECT_EQ(Written(&e), c.written);
        EXPECT_EQ(e.GetWriteLength() % 2, 0u);
    }
}

// An element made in code has no nominal maximum; its DT buffer must still hold the 22 bytes.
TEST_F(IODTest, DateTimeSetInCodeFitsItsBuffer) {
    // The four characters given grow to 22 when normalised, so a buffer sized from the input would
    // overflow. The string comparison at the end also needs a zero byte after those 22.
    DcmData data;
    ASSERT_TRUE(data.SetDataOfTag("2002", 0x0008, 0x002A, DcmData::kTextLength));
    const IOD* e = data.FindElt(0x0008, 0x002A);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_nominalMax, 0);
    EXPECT_EQ(Value(e), "20020000000000.000000 ");
    EXPECT_STREQ(static_cast<const char*>(data.GetDataFromTag(0x0008, 0x002A)), "20020000000000.000000 ");
}

// Order 1 is little endian and 2 is big endian: 02 01 in the first and 01 02 in the second both
// give 258. The slot holds the first item in the machine's own order, while the kept bytes stay in
// the order of the source, which is why that order has to be recorded with them.
TEST_F(IODTest, BinaryValueOfOneItemLivesInItsSlotSeveralKeepTheirBytes) {
    struct Case {
        int32_t vr;
        std::string bytes;
        BYTE order;
        bool keepsBytes;
        std::string dump; // the slot as listed
    } cases[] = {
        {VR_US, "\x02\x01"s, 1, false, "[258]"},
        {VR_US, "\x02\x01\x03\x00\x04\x00"s, 1, true, "[258]"},
        {VR_US, "\x01\x02\x00\x03"s, 2, true, "[258]"},
        {VR_SS, "\xFE\xFF"s, 1, false, "[-2]"},
        {VR_SL, "\xFF\xFF\xFF\xFF\x01\x00\x00\x00"s, 1, true, "[-1]"},
        {VR_UL, "\x00\x00\x01\x00"s, 2, false, "[256]"},
        {VR_FD, "\x00\x00\x00\x00\x00\x00\xF8\x3F"s, 1, false, "[1.500000]"},
        {VR_FL, "\x00\x00\xC0\x3F"s, 1, false, "[1.500000]"},
        {VR_AT, "\x28\x00\x10\x00"s, 1, false, "[28,10]"},
        {VR_AT, "\x00\x28\x00\x10\x00\x28\x00\x11"s, 2, true, "[28,10]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(VRCodeText(c.vr)) + " of " + std::to_string(c.bytes.size()));
        std::unique_ptr<IOD> e(Read(0x0009, 0x1000, c.vr, c.bytes, c.order));
        EXPECT_EQ(e->m_value != nullptr, c.keepsBytes);
        if (c.keepsBytes) {
            EXPECT_EQ(Value(e.get()), c.bytes); // as read, in the source byte order
            EXPECT_EQ(e->m_valueByteOrder, c.order);
        }
        // An AT is held as a group and an element in two separate fields, so there is no single
        // value to point to and the caller gets null.
        if (c.vr == VR_AT) {
            EXPECT_EQ(e->GetValue(), nullptr);
        } else {
            // GetValue must lead to the slot, not to the kept bytes, which may be in the other
            // byte order. For a single item no bytes are kept, so the same line proves that the
            // pointer is not null.
            EXPECT_NE(e->GetValue(), e->m_value.get());
        }
        std::string dump(e->Dump(""));
        EXPECT_EQ(dump.substr(dump.find(":   ") + 4), c.dump);
    }
}

TEST_F(IODTest, LengthsBeyondWhatIsThereAreRefusedBeforeAnyAllocation) {
    struct Case {
        DWORD length;
        uint64_t available;
        std::size_t logLines;
    } cases[] = {
        {10, 9, 2},
        {IOD::kMaxValueLength + 2, uint64_t{1} << 40, 2},
        {IOD::kUndefinedLength, uint64_t{1} << 40, 0}, // never a 1-byte block
    };
    // Just 16 bytes exist, although two of the cases announce 2 to the power of 40. The lengths
    // must be refused before anything is copied, or the read would run past this buffer.
    std::string bytes(16, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::unique_ptr<IOD> e(Header(0x0009, 0x1010, VR_UN, c.length));
        // The log keeps growing over the cases, so the lines are counted from here.
        const std::size_t before = log.Lines().size();
        MemorySource source(reinterpret_cast<const BYTE*>(bytes.data()), c.available);
        EXPECT_FALSE(e->ReadAndFitData(1, source, ReadContext::kNoLimit, false));
        EXPECT_EQ(source.Tell(), 0u);
        EXPECT_EQ(e->m_value, nullptr);
        EXPECT_EQ(log.Lines().size() - before, c.logLines);
    }
    EXPECT_TRUE(
        log.Contains("Erreur if(length > TotalAvailLength) dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, "
                     "char **buffer, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)"));
    EXPECT_TRUE(log.Contains("length 10 ,TotalAvailLength 9"));
}

TEST_F(IODTest, FileFormRefusesUndefinedLengthsAndShortReads) {
    dir.Write("value.bin", "ABCD");
    cFMM file;
    ASSERT_TRUE(file.OpenReadOnly(winpath::FromNative(dir / "value.bin").c_str()));

    // The first four elements share this source. Its cursor must still be at 0 after the three
    // refusals, since the last one expects ABC from the start of the file.
    FileSource source(file);
    std::unique_ptr<IOD> undefinedLength(Header(0x0009, 0x1010, VR_OB, IOD::kUndefinedLength));
    EXPECT_FALSE(undefinedLength->ReadAndFitData(1, source, ReadContext::kNoLimit, true));
    EXPECT_EQ(undefinedLength->m_value, nullptr);

    // Here the limit of 4 given by the caller refuses the 6 bytes. In the next read the limit is
    // 100, so it is the file itself, with its 4 bytes, that is too short.
    std::unique_ptr<IOD> tooLong(Header(0x0009, 0x1010, VR_OB, 6));
    EXPECT_FALSE(tooLong->ReadAndFitData(1, source, 4, true));
    EXPECT_TRUE(
        log.Contains("Erreur if(length > TotalAvailLength) dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, "
                     "cFMM *org_file, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)"));

    std::unique_ptr<IOD> shortRead(Header(0x0009, 0x1010, VR_OB, 6));
    EXPECT_FALSE(shortRead->ReadAndFitData(1, source, 100, true));

    // Three bytes fit the limit of 4 and are padded with a space once read, so the held value is
    // longer than what was taken from the file.
    std::unique_ptr<IOD> text(Header(0x0010, 0x0010, VR_PN, 3));
    EXPECT_TRUE(text->ReadAndFitData(1, source, 4, true));
    EXPECT_EQ(Value(text.get()), "ABC ");

    // The file lost its bytes after it was opened: the read fails and says so, and nothing is kept.
    cFMM shrinking;
    ASSERT_TRUE(shrinking.OpenReadOnly(winpath::FromNative(dir / "value.bin").c_str()));
    FileSource late(shrinking);
    // The order matters: the file is cut to 1 byte after it has been opened and wrapped, so a size
    // taken earlier no longer holds and the failure shows up in the read itself.
    std::filesystem::resize_file(dir / "value.bin", 1);
    std::unique_ptr<IOD> lost(Header(0x0010, 0x0010, VR_PN, 3));
    EXPECT_FALSE(lost->ReadAndFitData(1, late, ReadContext::kNoLimit, true));
    EXPECT_EQ(lost->m_value, nullptr);
    EXPECT_EQ(late.Tell(), 0u);
    EXPECT_TRUE(log.Contains("Erreur de lecture dans BYTE IOD::ReadAndFitData(BYTE _Org_vr, cFMM *org_file, "
                             "INT32 TotalAvailLength, BYTE _IMPLICIT_VR)"));
}

TEST_F(IODTest, SetValueBuildsSequencesRefusesAtAndNull) {
    // Setting an empty text on an SQ builds an open sequence: undefined length, and one child that
    // is the sequence delimiter with length 0. Bytes cannot be set on it. Its encoded length is 0
    // because the delimiter alone does not count as content.
    IOD sq;
    sq.m_vr = VR_SQ;
    ASSERT_TRUE(sq.SetValue(""));
    EXPECT_EQ(sq.m_length, IOD::kUndefinedLength);
    ASSERT_NE(sq.m_children, nullptr);
    EXPECT_EQ(sq.m_children->m_group, 0xFFFE);
    EXPECT_EQ(sq.m_children->m_element, 0xE0DD);
    EXPECT_EQ(sq.m_children->m_vr, VR_ITEM);
    EXPECT_EQ(sq.m_children->m_length, 0u);
    EXPECT_EQ(sq.m_children->m_next, nullptr);
    EXPECT_FALSE(sq.SetValueBytes("ab", 2));
    EXPECT_EQ(sq.EncodedValueLength(true), 0u); // written as an empty sequence of length 0

    // An AT value may contain zero bytes, as this one does at its second byte, so a plain C string
    // cannot say where it ends. The form with an explicit length is accepted and fills the two
    // fields from little-endian bytes.
    IOD at;
    at.m_vr = VR_AT;
    EXPECT_FALSE(at.SetValue("\x28\x00\x10\x00"));
    EXPECT_TRUE(at.SetValueBytes("\x28\x00\x10\x00", 4));
    EXPECT_EQ(at.m_atGroup, 0x0028);
    EXPECT_EQ(at.m_atElement, 0x0010);

    // Null is refused without touching the value already there, unlike an empty text, which is a
    // value in its own right.
    IOD text;
    text.m_vr = VR_LO;
    ASSERT_TRUE(text.SetValue("AB"));
    EXPECT_FALSE(text.SetValue(nullptr));
    EXPECT_EQ(Value(&text), "AB");

    // A binary element read with several values takes exactly one from the caller's pointer.
    std::unique_ptr<IOD> us(Read(0x0028, 0x0010, VR_US, "\x01\x00\x02\x00\x03\x00"s));
    // The element held 6 bytes before, but the pointer leads to a single WORD. Copying by the old
    // length would read 4 bytes beyond it, so the size must come from the VR. The three kept
    // values are dropped as well, as they would contradict the slot.
    WORD rows = 512;
    ASSERT_TRUE(us->SetValue(reinterpret_cast<const char*>(&rows)));
    EXPECT_EQ(us->m_length, 2u);
    EXPECT_EQ(us->m_us, 512);
    EXPECT_EQ(us->m_value, nullptr);
}

// A value set in code may hold 100,000,000 bytes: one more is refused with the lines of a value read from
// memory, the element left as it was.
TEST_F(IODTest, ValuesSetInCodeStopAtAHundredMillionBytes) {
    // One byte over the limit, 100,000,001 in all. It is passed both as text, whose length has to
    // be measured, and with its length given, because the two ways must meet the same check.
    const std::string tooLong(IOD::kMaxSetValueLength + 1, 'A');
    DcmData data;
    ASSERT_TRUE(data.SetDataOfTag("KEPT", 0x0010, 0x0010, DcmData::kTextLength));
    for (bool asText : {true, false}) {
        SCOPED_TRACE(asText);
        const std::size_t before = log.Lines().size();
        const int32_t length = asText ? DcmData::kTextLength : static_cast<int32_t>(tooLong.size());
        EXPECT_FALSE(data.SetDataOfTag(tooLong.c_str(), 0x0010, 0x0010, length));
        const std::vector<std::string> lines = log.Lines();
        ASSERT_EQ(lines.size() - before, 2u);
        EXPECT_EQ(lines[before], "length 100000001 ,TotalAvailLength 100000000");
        EXPECT_EQ(lines[before + 1], "Erreur if(length > TotalAvailLength) dans BYTE IOD::ReadAndFitData(BYTE "
                                     "_Org_vr, char **buffer, INT32 TotalAvailLength, BYTE _IMPLICIT_VR)");
        // The refusal must come before the old value is released: the element still holds KEPT and
        // its length of 4.
        EXPECT_STREQ(static_cast<const char*>(data.GetDataFromTag(0x0010, 0x0010)), "KEPT");
        EXPECT_EQ(data.FindElt(0x0010, 0x0010)->m_length, 4u);
    }
}

// The swap is done within each 16-bit word: 12 34 56 78 becomes 34 12 78 56, not the reverse of
// all four bytes. This differs from the numeric VRs with several values, whose bytes are kept as
// read.
TEST_F(IODTest, BigEndianOtherWordsAreHeldLittleEndian) {
    std::unique_ptr<IOD> ow(Read(0x0009, 0x1020, VR_OW, "\x12\x34\x56\x78"s, 2));
    EXPECT_EQ(Value(ow.get()), "\x34\x12\x78\x56"s);
}

// The first time is held as 102030, so its original text is kept for writing. The second is
// already in normal form and needs no original; if the old one stayed, a rewrite would put
// 10:20:30 in the file instead of the new time.
TEST_F(IODTest, ResettingAValueDropsTheKeptBytes) {
    IOD e;
    e.m_vr = VR_TM;
    ASSERT_TRUE(e.SetValue("10:20:30"));
    EXPECT_TRUE(e.HasOriginalValue());
    ASSERT_TRUE(e.SetValue("112233"));
    EXPECT_FALSE(e.HasOriginalValue());
    EXPECT_EQ(Written(&e), "112233");
}

// One listing of a nested sequence, an AT, an FD and an OB longer than the 100 bytes shown.
TEST_F(IODTest, DumpListsNestedItemsAndValues) {
    // The listing stops after 100 bytes, and the zero byte at the front is counted but not shown,
    // which leaves 99 letters before the ellipsis. The length printed is still the full 120.
    std::string longOb(120, 'z');
    longOb[0] = '\0'; // zero bytes are skipped
    IOD* inner = Sequence(0x0040, 0xA043, Item(Read(0x0008, 0x0100, VR_SH, "T-1")));
    // The outer sequence is handed a delimiter and the inner one is not, yet the expected listing
    // closes both with a single delimiter line.
    IOD* sq = Sequence(0x0040, 0x0555,
                       Chain({Item(Chain({Read(0x0008, 0x0104, VR_LO, "Meaning"), inner})),
                              Header(0xFFFE, 0xE0DD, VR_ITEM, 0)}));
    DcmData data;
    // The elements are appended out of tag order on purpose for the expected text: the listing
    // follows the order of appending and does not sort.
    for (IOD* e : {sq, Read(0x0028, 0x0009, VR_AT, "\x54\x00\x10\x00"s),
                   Read(0x0018, 0x602C, VR_FD, "\x00\x00\x00\x00\x00\x00\xF8\x3F"s),
                   Read(0x0042, 0x0011, VR_OB, longOb), Header(0x0009, 0x0001, VR_LO, 0)})
        data.AppendElt(e);

    // An undefined length is printed as -1, and a tag without a known name as a question mark. The
    // padded length is shown, so Meaning counts 8, and an element of length 0 has nothing after
    // the colon, not even brackets.
    const std::string expected = "(0040,0555)  SQ  Acquisition Context Sequence, -1:   \r\n"
                                 "\t(fffe,e000)\r\n"
                                 "\t\t(0008,0104)  LO  Code Meaning, 8:   [Meaning ]\r\n"
                                 "\t\t(0040,A043)  SQ  Concept Name Code Sequence, -1:   \r\n"
                                 "\t\t\t(fffe,e000)\r\n"
                                 "\t\t\t\t(0008,0100)  SH  Code Value, 4:   [T-1 ]\r\n"
                                 "\t\t\t(fffe,e00d)\r\n"
                                 "\t\t(fffe,e0dd)\r\n"
                                 "\t(fffe,e00d)\r\n"
                                 "(fffe,e0dd)\r\n"
                                 "(0028,0009)  AT  Frame Increment Pointer, 4:   [54,10]\r\n"
                                 "(0018,602C)  FD  Physical Delta X, 8:   [1.500000]\r\n"
                                 "(0042,0011)  OB  Encapsulated Document, 120:   [" +
                                 std::string(99, 'z') + "... etc]\r\n" + "(0009,0001)  LO  ?, 0:   \r\n";
    EXPECT_EQ(std::string(data.DumpElts()), expected);
}

// Nesting far beyond any real file neither exhausts the stack when freed nor when listed or measured.
TEST_F(IODTest, DeepNestingIsFreedListedAndMeasuredWithoutRecursionLimits) {
    // Each round wraps the former sequence in an item and that item in a new sequence, starting
    // from an empty item, so 50,000 rounds give 100,000 nested elements. The outermost sequence
    // owns the whole tree, and the one delete at the end has to free it.
    IOD* sq = nullptr;
    for (int i = 0; i < 50000; ++i)
        sq = Sequence(0x0040, 0x0555, Item(sq));
    // The listing is cut short at some depth and marked with dots. Without a cut, the indentation
    // growing by level would make the text enormous, hence the bound on its size.
    std::string dump(sq->Dump(""));
    EXPECT_NE(dump.find("..."), std::string::npos);
    EXPECT_LT(dump.size(), 100000u);
    EXPECT_GT(sq->EncodedValueLength(true), 0u);
    delete sq;
}

} // namespace
