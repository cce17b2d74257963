// The Part 10 reader on valid files: every syntax and every form of reading gives the same dataset; the
// meta group, sequences, items, Pixel Data and the first-frame and header readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/ByteSource.h"
#include "dicomlib/DcmData.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"

namespace {

using Syntax = DicomBytes::Syntax;
// The UID for JPEG Lossless, a syntax whose Pixel Data is encapsulated, so files under it carry
// fragments behind an offset table item instead of native samples.
const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";

// 16-bit samples 0, 1, 2... as little-endian bytes, or as the syntax writes them.
std::string Samples(int count, Syntax syntax = DicomBytes::ExplicitLE, int first = 0) {
    DicomBytes b(syntax);
    // Sample i is first + i * 257, cut to 16 bits: with first 0 the values run 0x0000, 0x0101,
    // 0x0202, and i = 256 gives 65792, which wraps to 256.
    for (int i = 0; i < count; ++i)
        b.U16(static_cast<uint16_t>(first + i * 257));
    return b.bytes;
}

// One dataset written in the given syntax: text, dates, a binary FD, nested sequences of defined and
// undefined lengths, and 16-bit native pixels.
std::string Dataset(Syntax s) {
    // Built from the inside out, because a defined length is written ahead of its content and so
    // needs that content complete: the code elements first, then their item, then the sequence
    // around it.
    DicomBytes code(s);
    code.Text(0x0008, 0x0100, "SH", "121320").Text(0x0008, 0x0102, "SH", "DCM");
    DicomBytes purpose(s);
    // The two SH elements take 8 + 6 and 8 + 4 bytes, 26 in all, and the item header adds 8. That
    // makes the 34 the listing shows for (0040,A170). Short-form headers are 8 bytes with or
    // without VR letters, so the number is the same in all three syntaxes.
    purpose.DefinedItem(code);
    DicomBytes reference(s);
    reference.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
    reference.DefinedSequence(0x0040, 0xA170, purpose);

    DicomBytes d(s);
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4.5", '\0');
    d.Text(0x0008, 0x0020, "DA", "20240115").Text(0x0008, 0x0030, "TM", "10:20:30");
    // The outer sequence has an undefined length because its content differs in size between
    // syntaxes: the header of the inner SQ is 12 bytes in explicit VR and 8 in implicit VR. A
    // defined length here would make the listings differ.
    d.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Item().Raw(reference.bytes).ItemEnd();
    d.Item().ItemEnd().SequenceEnd(); // an empty item too
    d.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    DicomBytes fd(s);
    // 1.5 is 0x3FF8000000000000 as a double, written here with the high word first. U32 orders the
    // bytes inside a word but not the two words, so the little-endian syntaxes need the halves
    // swapped to put the low word in front.
    fd.U32(0x3FF80000u).U32(0); // 1.5
    if (s != DicomBytes::ExplicitBE)
        fd.bytes = fd.bytes.substr(4) + fd.bytes.substr(0, 4);
    d.Element(0x0018, 0x602C, "FD", fd.bytes);
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    // 3 rows of 4 columns at 16 bits need the 12 samples, 24 bytes, that Pixel Data gets below.
    d.Us(0x0028, 0x0010, 3).Us(0x0028, 0x0011, 4).Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12);
    d.Element(0x7FE0, 0x0010, "OW", Samples(12, s));
    return d.bytes;
}

TEST_F(ReaderTest, EverySyntaxAndFormGivesTheSameDataset) {
    DcmData reference;
    // The explicit little-endian read from memory is the yardstick. It is checked against literal
    // text first, so that the later comparisons do not merely show that the forms agree with each
    // other.
    ASSERT_EQ(ReadMemory(reference, DicomBytes::Part10(Dataset(DicomBytes::ExplicitLE),
                                                       DicomBytes::Uid(DicomBytes::ExplicitLE))),
              1);
    const std::vector<std::string> expected = Listing(reference);
    ASSERT_EQ(expected.size(), 14u);
    // Length -1 stands for undefined. The 25-character UID is 26 long with its padding byte. The
    // inner sequence was written with defined lengths and has no delimiters in the file, yet the
    // listing closes it with e00d and e0dd like the others.
    EXPECT_EQ(expected[4], "(0008,1140)  SQ  Referenced Image Sequence, -1:   \n"
                           "\t(fffe,e000)\n"
                           "\t\t(0008,1150)  UI  Referenced SOPClass UID, 26:   [1.2.840.10008.5.1.4.1.1.2]\n"
                           "\t\t(0040,A170)  SQ  Purpose Of Reference Code Sequence, 34:   \n"
                           "\t\t\t(fffe,e000)\n"
                           "\t\t\t\t(0008,0100)  SH  Code Value, 6:   [121320]\n"
                           "\t\t\t\t(0008,0102)  SH  Coding Scheme Designator, 4:   [DCM ]\n"
                           "\t\t\t(fffe,e00d)\n"
                           "\t\t(fffe,e0dd)\n"
                           "\t(fffe,e00d)\n"
                           "\t(fffe,e000)\n"
                           "\t(fffe,e00d)\n"
                           "(fffe,e0dd)");
    EXPECT_EQ(expected[6], "(0018,602C)  FD  Physical Delta X, 8:   [1.500000]");

    for (Syntax syntax : {DicomBytes::ImplicitLE, DicomBytes::ExplicitLE, DicomBytes::ExplicitBE}) {
        const std::string path =
            Put("image.dcm", DicomBytes::Part10(Dataset(syntax), DicomBytes::Uid(syntax)));
        // The dataset holds a single frame, so the two first-frame forms must store the same 12
        // samples as the two whole reads, and one expected value serves all four.
        for (Form form : {Memory, File, FirstFrame, FileFirstFrame}) {
            SCOPED_TRACE(testing::Message() << DicomBytes::Uid(syntax) << ", " << FormName(form));
            DcmData data;
            ASSERT_EQ(Load(data, path, form), 1);
            EXPECT_EQ(Listing(data), expected);
            EXPECT_EQ(Stored(data), Samples(12)); // OW held little endian whatever the source
            EXPECT_STREQ(data.m_srcSyntax.GetUID().GetText(), DicomBytes::Uid(syntax));
            EXPECT_EQ(data.FindElt(0x0002, 0x0010), nullptr); // the meta group is never kept
            EXPECT_STREQ(data.m_sopInstanceUID.GetText(), "1.2.3.4.5");
            EXPECT_EQ(data.m_rows, 3);
            EXPECT_EQ(data.m_columns, 4);
            EXPECT_TRUE(ListIsSound(data));
        }
    }
    // The streamed message is evaluated only when the expectation fails, that is when there is at
    // least one line, so front() is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(ReaderTest, MetaGroupVariantsThatLoad) {
    const std::string dataset = DicomBytes(DicomBytes::ExplicitLE).Image(2, 2, 8, 1, "abcd").bytes;
    // The implementation version name with a long VR but a 16-bit length, as some writers put it.
    std::string versionName = DicomBytes::Part10(dataset, DicomBytes::Uid(DicomBytes::ExplicitLE), false);
    // OB normally has two reserved bytes and then a 32-bit length. Here the 14 sits where the
    // reserved bytes belong and the text follows at once, so a reader going by the VR alone would
    // take "GALD" for the length.
    const std::string odd =
        DicomBytes(DicomBytes::ExplicitLE).Tag(0x0002, 0x0013).Raw("OB").U16(14).bytes + "GALDRIC_TEST_1";
    // The dataset is the tail of the file, so size minus dataset size is where the meta group
    // ends. The variant without a group length is used because inserting bytes would make a
    // written length wrong.
    versionName.insert(versionName.size() - dataset.size(), odd);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"with group length", DicomBytes::Part10(dataset, DicomBytes::Uid(DicomBytes::ExplicitLE))},
        {"without group length", DicomBytes::Part10(dataset, DicomBytes::Uid(DicomBytes::ExplicitLE), false)},
        {"version name with a 16-bit length", versionName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        ASSERT_EQ(ReadMemory(data, c.bytes), 1);
        // The first element kept is from group 0008, which shows both that the meta elements were
        // dropped and that the reader found where the dataset starts.
        EXPECT_EQ(data.GetFirstElt()->m_group, 0x0008);
        EXPECT_EQ(Stored(data), "abcd");
    }
    EXPECT_TRUE(log.Lines().empty());
}

// The same bare file goes through three entry points. The memory form fails with 0, the file form
// reads it as implicit VR and returns 1, and the header reader answers 4. Success is 1 for the
// first two but 0 for ReadDicomHeader, so the codes must not be mixed up.
TEST_F(ReaderTest, WithoutDicmOnlyTheFileFormFallsBackToImplicitVR) {
    const std::string path =
        Put("bare.dcm", DicomBytes(DicomBytes::ImplicitLE).Image(2, 2, 16, 1, Samples(4)).bytes);
    DcmData fromMemory, fromFile, fromHeader;
    EXPECT_EQ(Load(fromMemory, path, Memory), 0);
    // The exact log is compared before the file form runs, so these two lines belong to the memory
    // read alone.
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{"Fatal Error : Not a proper DICOM part 10 file, not DICM at byte 128",
                                        "Error in reading dicom meta file"}));
    // Even after the failed read the source syntax is implicit little endian, the one the file
    // form goes on to use.
    EXPECT_STREQ(fromMemory.m_srcSyntax.GetUID().GetText(), "1.2.840.10008.1.2");

    EXPECT_EQ(Load(fromFile, path, File), 1);
    EXPECT_EQ(Stored(fromFile), Samples(4));
    EXPECT_EQ(fromFile.m_rows, 2);

    cFMM file;
    EXPECT_EQ(fromHeader.ReadDicomHeader(path.c_str(), &file, nullptr, nullptr), 4);
}

TEST_F(ReaderTest, UnnamedVRLetters) {
    // "XX" names no VR: element 0000 is a group length (UL, 16-bit length), any other element UN.
    DicomBytes d(DicomBytes::ExplicitLE);
    // The two elements differ in header form: this one has its length in the 16 bits right after
    // the letters, 8 bytes of header, while the next has two reserved bytes and a 32-bit length,
    // 12 bytes. Taking the wrong form would put the reader out of step for the rest of the
    // dataset.
    d.Tag(0x0009, 0x0000).Raw("XX").U16(4).U32(12);
    d.Tag(0x0009, 0x0010).Raw("XX").U16(0).U32(4).Raw("abcd");
    d.Image(2, 2, 8, 1, "wxyz");
    DcmData data;
    ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE))), 1);
    const IOD* length = data.FindElt(0x0009, 0x0000);
    const IOD* unknown = data.FindElt(0x0009, 0x0010);
    ASSERT_TRUE(length && unknown);
    EXPECT_EQ(length->m_vr, VR_UL);
    EXPECT_EQ(length->m_length, 4u); // its value is the group's length, recomputed after the read
    EXPECT_EQ(unknown->m_vr, VR_UN);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unknown->m_value.get()), 4), "abcd");
    // The whole log is compared: one line for the two elements with unnamed letters.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"unkown VR in ReadTagAndLength()"});
}

TEST_F(ReaderTest, UnnamedVRLettersInsideAnItem) {
    // Inside an explicit-VR item "XX" names no VR either: element 0000 is a group length, any other element
    // UN with a 32-bit length, and the item goes on after it.
    DicomBytes d(DicomBytes::ExplicitLE);
    // Group 0009 is written ahead of group 0008 inside the item, and the expected list below has
    // the same order, so the reader keeps the order of the file and does not sort by tag.
    d.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Item();
    d.Tag(0x0009, 0x0000).Raw("XX").U16(4).U32(12);
    d.Tag(0x0009, 0x0010).Raw("XX").U16(0).U32(4).Raw("abcd");
    d.Text(0x0008, 0x1150, "UI", "1.2", '\0').ItemEnd().SequenceEnd();
    d.Image(2, 2, 8, 1, "wxyz");
    DcmData data;
    ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE))), 1);
    const IOD* sq = data.FindElt(0x0008, 0x1140);
    ASSERT_TRUE(sq && sq->m_children);
    std::vector<std::string> found;
    // m_children of the sequence is its first item, m_children of that item is the item's first
    // element, and m_next links the siblings.
    for (const IOD* e = sq->m_children->m_children; e; e = e->m_next)
        found.push_back(std::to_string(e->m_element) + " " + std::to_string(e->m_vr) + " " +
                        std::to_string(e->m_length));
    // Element numbers are printed in decimal: 16 is 0x0010 and 4432 is 0x1150. "1.2" is 4 long
    // with its padding byte. Three entries also mean that the item delimiter is not among the
    // item's elements.
    EXPECT_EQ(found, (std::vector<std::string>{"0 " + std::to_string(VR_UL) + " 4",
                                               "16 " + std::to_string(VR_UN) + " 4",
                                               "4432 " + std::to_string(VR_UI) + " 4"}));
    const IOD* unknown = sq->m_children->m_children->m_next;
    ASSERT_TRUE(unknown && unknown->m_value);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(unknown->m_value.get()), 4), "abcd");
    EXPECT_EQ(Stored(data), "wxyz");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"unkown VR in ReadEltInItem()"});
}

TEST_F(ReaderTest, UndefinedItemsEndAtTheirDelimiterNotAtLookAlikeBytes) {
    // An OB value holding the bytes of an item delimiter and a sequence delimiter, three levels down.
    const std::string lookAlike("\xFE\xFF\x0D\xE0\0\0\0\0\xFE\xFF\xDD\xE0\0\0\0\0", 16);
    DicomBytes inner(DicomBytes::ExplicitLE);
    inner.Header(0x0040, 0xA170, "SQ", DicomBytes::kUndefined).Item();
    inner.Element(0x0009, 0x1001, "OB", lookAlike).ItemEnd().SequenceEnd();
    DicomBytes d(DicomBytes::ExplicitLE);
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0').Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
    d.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Item();
    d.Text(0x0008, 0x0100, "SH", "A").Raw(inner.bytes).ItemEnd().SequenceEnd();
    d.Text(0x0010, 0x0010, "PN", "AFTER");
    // The item header is 8, the SH element 8 + 2, the item and sequence delimiters 8 each. The
    // inner sequence is 12 + 8 + 28 + 8 + 8 = 64, so the total is 98. The size counts from after
    // the sequence's own header and includes its closing delimiter.
    const std::size_t sequenceBytes = 8 + 10 + inner.bytes.size() + 8 + 8;
    for (Form form : {Memory, File}) {
        SCOPED_TRACE(FormName(form));
        DcmData data;
        ASSERT_EQ(
            Load(data,
                 Put("nested.dcm", DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE))),
                 form),
            1);
        const IOD* sq = data.FindElt(0x0008, 0x1140);
        ASSERT_TRUE(sq && sq->m_children && sq->m_children->m_children);
        EXPECT_EQ(sq->m_undefinedLengthSize, sequenceBytes);
        // The item's first element is the SH code, so the nested sequence is the one after it.
        const IOD* nested = sq->m_children->m_children->m_next;
        ASSERT_TRUE(nested && nested->m_vr == VR_SQ && nested->m_children && nested->m_children->m_children);
        const IOD* ob = nested->m_children->m_children;
        EXPECT_EQ(ob->m_length, 16u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ob->m_value.get()), 16), lookAlike);
        // Finding the element behind the sequence shows that reading resumed at the right byte.
        // Had the look-alike delimiters been believed, the rest of the value would have been
        // parsed as elements.
        ASSERT_NE(data.FindElt(0x0010, 0x0010), nullptr);
        EXPECT_EQ(sq->m_children->m_next->m_element, 0xE0DD); // the delimiter record closes the items
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ReaderTest, UnOfUndefinedLengthIsAnImplicitLittleEndianSequence) {
    DicomBytes items(DicomBytes::ImplicitLE);
    // The explicit size keeps the trailing NUL, which makes the UID value an even 6 bytes.
    items.Item().Element(0x0008, 0x1150, "UI", std::string("1.2.3\0", 6)).ItemEnd().SequenceEnd();
    for (Syntax syntax : {DicomBytes::ExplicitLE, DicomBytes::ExplicitBE}) {
        SCOPED_TRACE(DicomBytes::Uid(syntax));
        DicomBytes d(syntax);
        // The header follows the file's syntax, while the items behind it stay implicit little
        // endian even in the big-endian file. The reader has to change both VR form and byte order
        // at this point and change back after the sequence delimiter.
        d.Header(0x0008, 0x1140, "UN", DicomBytes::kUndefined).Raw(items.bytes);
        d.Image(2, 2, 8, 1, "abcd");
        DcmData data;
        ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(syntax))), 1);
        const IOD* sq = data.FindElt(0x0008, 0x1140);
        ASSERT_TRUE(sq && sq->m_children && sq->m_children->m_children);
        EXPECT_EQ(sq->m_vr, VR_SQ);
        // Implicit VR carries no letters, so UI can only have been worked out from the tag.
        EXPECT_EQ(sq->m_children->m_children->m_vr, VR_UI);
        EXPECT_STREQ(reinterpret_cast<const char*>(sq->m_children->m_children->m_value.get()), "1.2.3");
        EXPECT_EQ(Stored(data), "abcd"); // reading went on in the file's own syntax
    }
}

TEST_F(ReaderTest, ImplicitElementsInsideAnExplicitItem) {
    // Each of these two elements takes 8 + 6 = 14 bytes. The second case cuts off the first 14 and
    // so starts directly with (0008,1155), followed by an element in proper explicit form.
    DicomBytes implicit(DicomBytes::ImplicitLE);
    implicit.Element(0x0008, 0x1150, "UI", std::string("1.2.3\0", 6));
    implicit.Element(0x0008, 0x1155, "UI", std::string("4.5.6\0", 6));
    DicomBytes implicitSequence(DicomBytes::ImplicitLE);
    implicitSequence.Header(0x0040, 0xA170, "SQ", DicomBytes::kUndefined).Item().ItemEnd().SequenceEnd();
    struct Case {
        const char* name;
        std::string content;
        WORD group, element;
        int32_t vr;
    } cases[] = {
        {"ends at the item's end", implicit.bytes, 0x0008, 0x1155, VR_UI},
        {"followed by a known tag",
         implicit.bytes.substr(14) + DicomBytes().Text(0x0010, 0x0020, "LO", "ID").bytes, 0x0008, 0x1155,
         VR_UI},
        {"sequence of undefined length", implicitSequence.bytes, 0x0040, 0xA170, VR_SQ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DicomBytes content;
        content.Raw(c.content);
        DicomBytes items;
        // The item has a defined length, so in the first case nothing but that length tells the
        // reader that the implicit elements are over.
        items.DefinedItem(content);
        DicomBytes d;
        d.DefinedSequence(0x0008, 0x1140, items).Image(2, 2, 8, 1, "abcd");
        DcmData data;
        // Each case has its own capture, so a message logged for one case does not answer for the
        // next.
        LogCapture fresh;
        ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE))), 1);
        const IOD* sq = data.FindElt(0x0008, 0x1140);
        ASSERT_TRUE(sq && sq->m_children);
        const IOD* e = sq->m_children->m_children;
        // The wanted element is not always the first of the item, so it is searched by tag. The
        // search ends on null when it is absent, which the assertion catches before the VR is
        // read.
        while (e && !(e->m_group == c.group && e->m_element == c.element))
            e = e->m_next;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->m_vr, c.vr);
        // The message is matched word for word, so changing its text in the reader means changing
        // it here too.
        EXPECT_TRUE(
            fresh.Contains("Attention ce fichier est mal ecrit SQ Implicit dans un transfer syntax Explicit, "
                           "mais comme je suis tres malin le programme ne crache pas !!!"));
    }
}

TEST_F(ReaderTest, FirstFrameOfNativeMultiFrame) {
    // Three frames of 2 x 4 samples at 2 bytes make 48 bytes, of which the first-frame forms store
    // 16.
    const std::string pixels = Samples(3 * 8);
    const std::string path =
        Put("multi.dcm", DicomBytes::Part10(DicomBytes().Image(2, 4, 16, 3, pixels).bytes,
                                            DicomBytes::Uid(DicomBytes::ExplicitLE)));
    for (Form form : {FirstFrame, FileFirstFrame, Memory}) {
        SCOPED_TRACE(FormName(form));
        DcmData data;
        ASSERT_EQ(Load(data, path, form), 1);
        const bool first = form != Memory;
        EXPECT_EQ(Stored(data), first ? pixels.substr(0, 16) : pixels);
        EXPECT_EQ(data.m_framesInFile, 3);
        EXPECT_EQ(data.m_framesLoaded, first ? 1u : 3u);
        // m_length stays at the 48 bytes of the file even when one frame of 16 is stored. Code
        // that walks the stored pixels must therefore go by m_framesLoaded and not by the
        // element's length.
        EXPECT_EQ(data.FindElt(0x7FE0, 0x0010)->m_length, pixels.size());
    }
}

// Encapsulated Pixel Data of two frames, the first split over two fragments, with or without an offset
// table.
std::string Encapsulated(bool offsetTable, const std::vector<std::string>& fragments) {
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0').Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2").Text(0x0028, 0x0008, "IS", "2");
    d.Us(0x0028, 0x0010, 8).Us(0x0028, 0x0011, 8).Us(0x0028, 0x0100, 8);
    d.Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined);
    // The table is two 32-bit offsets, 8 bytes, counted from the first fragment's item header. The
    // 16 stands for the two 8-byte item headers of frame 1: with fragments of 72 and 32 bytes,
    // frame 2 starts at 120. Without a table its item is still written, with length 0.
    if (offsetTable) // frame 2 starts after the two fragments of frame 1
        d.Item(8).U32(0).U32(static_cast<uint32_t>(16 + fragments[0].size() + fragments[1].size()));
    else
        d.Item(0);
    for (const std::string& f : fragments)
        d.Item(static_cast<uint32_t>(f.size())).Raw(f);
    d.SequenceEnd();
    return DicomBytes::Part10(d.bytes, kJpegLossless);
}

TEST_F(ReaderTest, FirstFrameOfEncapsulatedDataKeepsAllItsFragments) {
    // A frame larger than its native size (64 bytes) and split over two fragments.
    const std::vector<std::string> fragments = {"\xFF\xD8" + std::string(70, 'a'),
                                                std::string(30, 'b') + "\xFF\xD9",
                                                "\xFF\xD8" + std::string(10, 'c')};
    for (bool table : {true, false}) {
        const std::string path = Put("jpeg.dcm", Encapsulated(table, fragments));
        for (Form form : {FirstFrame, FileFirstFrame, Memory, File}) {
            SCOPED_TRACE(testing::Message()
                         << (table ? "offset table, " : "no offset table, ") << FormName(form));
            DcmData data;
            ASSERT_EQ(Load(data, path, form), 1);
            const bool first = form == FirstFrame || form == FileFirstFrame;
            const std::size_t kept = first ? 2 : 3;
            std::string expected;
            std::vector<std::pair<int32_t, int32_t>> records; // offset, length
            for (std::size_t i = 0; i < kept; ++i) {
                // The offset is taken before the fragment is appended, which gives (0,72), (72,32)
                // and (104,12). These offsets are places in the stored pixels, without item
                // headers, unlike those in the offset table, where the third fragment is at 120.
                records.emplace_back(static_cast<int32_t>(expected.size()),
                                     static_cast<int32_t>(fragments[i].size()));
                expected += fragments[i];
            }
            EXPECT_EQ(Stored(data), expected);
            const IOD* pixels = data.FindElt(0x7FE0, 0x0010);
            ASSERT_TRUE(pixels && pixels->m_fragments);
            // The fragment list starts with the offset table's own item, present even when the
            // table is empty, so the real fragments begin at its m_next.
            EXPECT_EQ(pixels->m_fragments->m_length, table ? 8u : 0u); // the offset table keeps its bytes
            const IOD* item = pixels->m_fragments->m_next;
            for (const auto& [offset, length] : records) {
                ASSERT_NE(item, nullptr);
                EXPECT_EQ(item->m_element, 0xE000);
                EXPECT_EQ(item->m_fragmentOffset, offset);
                EXPECT_EQ(item->m_fragmentLength, length);
                item = item->m_next;
            }
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->m_element, 0xE0DD);
            // The closing record carries the end of the stored bytes: 104 when one frame is kept,
            // 116 for all three fragments. It ends the list in the first-frame forms too, although
            // the file has another fragment before its delimiter.
            EXPECT_EQ(item->m_fragmentOffset, static_cast<int32_t>(expected.size()));
            EXPECT_EQ(item->m_next, nullptr);
        }
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ReaderTest, MissingSopInstanceUidFailsTheRead) {
    DcmData data;
    // The null last argument leaves out the SOP Instance UID. The pixels are complete, but the
    // read still returns 0.
    EXPECT_EQ(ReadMemory(data, DicomBytes::Part10(DicomBytes().Image(2, 2, 8, 1, "abcd", nullptr).bytes,
                                                  DicomBytes::Uid(DicomBytes::ExplicitLE))),
              0);
    EXPECT_TRUE(log.Contains("SOP Instance UID not found in the Dicom file"));
}

TEST_F(ReaderTest, PixelStoreNameTakesOnlyDigitsAndDotsOfTheUid) {
    DcmData data;
    const std::string bytes =
        DicomBytes::Part10(DicomBytes().Image(2, 2, 8, 1, "abcd", "1.2/../evil\\..\\x9").bytes,
                           DicomBytes::Uid(DicomBytes::ExplicitLE));
    ASSERT_EQ(ReadMemory(data, bytes), 1);
    const std::string name = data.GetOrgPixelMemory()->GetName();
    // From "1.2/../evil\..\x9" the slashes, backslashes and letters drop out, while the digits and
    // all the dots remain: 1.2, then two dots, two more dots and 9.
    EXPECT_NE(name.find("org_data_pixel_1.2....9_"), std::string::npos) << name;
    EXPECT_EQ(name.find("evil"), std::string::npos) << name;
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
}

// A file of about 1.5 MB: a long value, a sequence of undefined length, three frames of 256 KB. With a long
// value of the first block's size the value straddles the end of the first block; with a shorter one the
// sequence does.
std::string LargeFile(uint32_t valueLength, std::string& frames) {
    // An item is 24 bytes of headers and delimiter plus a UID padded to 28 bytes for i below 100
    // and to 30 above. That is 100 x 52 + 2900 x 54 = 161800 bytes, enough to reach past the
    // block's end when the sequence starts about 100000 bytes before it.
    DicomBytes items;
    for (int i = 0; i < 3000; ++i)
        items.Item()
            .Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2." + std::to_string(i), '\0')
            .ItemEnd();
    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0').Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
    d.Element(0x0009, 0x1001, "OB", std::string(valueLength, 'v'));
    d.Header(0x0009, 0x1002, "SQ", DicomBytes::kUndefined).Raw(items.bytes).SequenceEnd();
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2").Text(0x0028, 0x0008, "IS", "3");
    d.Us(0x0028, 0x0010, 256).Us(0x0028, 0x0011, 512).Us(0x0028, 0x0100, 16);
    // Each frame is 256 x 512 samples of 2 bytes, 262144 bytes, so the three make 786432.
    frames = Samples(3 * 256 * 512);
    d.Element(0x7FE0, 0x0010, "OW", frames);
    return DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
}

TEST_F(ReaderTest, BlockByBlockReadingCrossesBlocksLikeAWholeRead) {
    const struct {
        const char* name;
        uint32_t valueLength;
    } cases[] = {{"value straddling", DcmData::kFirstBlockSize},
                 {"sequence straddling", DcmData::kFirstBlockSize - 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string frames;
        const std::string bytes = LargeFile(c.valueLength, frames);
        // The pattern is tag (0009,1002) in little-endian order followed by its VR letters. It has
        // a NUL inside, hence the explicit size of 6.
        const std::size_t sequenceAt = bytes.find(std::string("\x09\x00\x02\x10SQ", 6));
        const std::size_t pixelsAt = bytes.size() - frames.size() - 12;
        // These assertions check the test data itself. If the block size grew until the whole
        // header fitted in the first block, the test would no longer cross a block, and it fails
        // here instead of passing for nothing.
        ASSERT_GT(pixelsAt, DcmData::kFirstBlockSize);
        if (c.valueLength < DcmData::kFirstBlockSize) {
            ASSERT_LT(sequenceAt, DcmData::kFirstBlockSize);
        }
        const std::string path = Put("large.dcm", bytes);

        DcmData whole, first;
        ASSERT_EQ(Load(whole, path, Memory), 1);
        ASSERT_EQ(Load(first, path, FirstFrame), 1);
        // The Pixel Data line agrees as well, since the element keeps its full length although one
        // frame is stored.
        EXPECT_EQ(Listing(first), Listing(whole));
        EXPECT_EQ(first.FindElt(0x0009, 0x1002)->m_undefinedLengthSize,
                  whole.FindElt(0x0009, 0x1002)->m_undefinedLengthSize);
        EXPECT_EQ(Stored(whole), frames);
        EXPECT_EQ(Stored(first), frames.substr(0, 256 * 512 * 2));

        // The header reader stops at Pixel Data and keeps the file open for the frames.
        DcmData* header = nullptr;
        cFMM file;
        std::vector<int> progress;
        auto callback = [](int percent, void* datum) {
            static_cast<std::vector<int>*>(datum)->push_back(percent);
            return 1;
        };
        // The null pointer is replaced by a dataset that LoadDicomFile creates and the caller
        // deletes. The callback collects the percentages through its untyped argument.
        ASSERT_TRUE(LoadDicomFile(path.c_str(), header, &file, callback, &progress));
        ASSERT_NE(header, nullptr);
        std::vector<std::string> expected = Listing(whole);
        expected.pop_back(); // Pixel Data
        EXPECT_EQ(Listing(*header), expected);
        EXPECT_EQ(progress, (std::vector<int>{10, 50}));
        EXPECT_EQ(std::string(header->m_filePath), path);
        EXPECT_EQ(std::string(header->m_headerPath), path);
        // The count is 3 although reading stopped ahead of Pixel Data, so after a header read it
        // does not mean that frames are in memory.
        EXPECT_EQ(header->m_framesLoaded, 3u);
        // The position is that of the Pixel Data tag, 12 bytes before the first sample, so a later
        // read starts with the element's header.
        EXPECT_EQ(file.GetImage()->m_position, pixelsAt);
        EXPECT_LT(file.GetImage()->m_loaded, bytes.size());
        EXPECT_FALSE(file.IsClosed());
        delete header;
    }
    EXPECT_TRUE(log.Lines().empty());
}

// Drives the block-by-block steps by hand: `first` bytes are in the image at the start; an answer 2 is met
// by loading what it asks for, an answer 1 by that or `block` bytes when more. Returns the answers in order.
std::vector<int> Steps(DcmData& data, const std::string& bytes, uint32_t first, uint32_t block) {
    cQuickRead image;
    // The image states the size of the whole file while holding only part of it, which lets the
    // steps tell the end of a block from the end of the file.
    image.m_fileSize = static_cast<uint32_t>(bytes.size());
    auto load = [&](uint64_t n) {
        n = std::min<uint64_t>(n, image.m_fileSize - image.m_loaded);
        // realloc may move the buffer while the cursor, built once, stays in use, so a bare
        // pointer into the image does not outlive a load. n is limited to what the file still has,
        // and the three counters are set together so that they agree.
        image.m_data = static_cast<unsigned char*>(std::realloc(image.m_data, image.m_loaded + n));
        std::memcpy(image.m_data + image.m_loaded, bytes.data() + image.m_loaded, n);
        image.m_loaded = image.m_valid = image.m_capacity = static_cast<uint32_t>(image.m_loaded + n);
    };
    load(first);
    MemorySource cursor(image);
    data.m_fileLength = image.m_fileSize;
    uint64_t wanted = 0;
    std::vector<int> answers = {data.ReadFromMemoryProgressive(cursor, wanted)};
    // Answers other than 1 and 2 end the run, and so does a fully loaded image. The limit of 20
    // answers keeps a reader that never finishes from looping for ever.
    while ((answers.back() == 1 || answers.back() == 2) && image.m_loaded < image.m_fileSize &&
           answers.size() < 20) {
        // `wanted` is a position in the file and not a count, so what is missing is its distance
        // from m_valid, or 0 if that was already passed. The lower bound, `block` for answer 1 and
        // one byte for answer 2, makes each round load something.
        load(std::max<uint64_t>(wanted > image.m_valid ? wanted - image.m_valid : 0,
                                answers.back() == 1 ? block : 1));
        answers.push_back(data.ContinueFromMemory(cursor, wanted));
    }
    return answers;
}

TEST_F(ReaderTest, BlockByBlockStepsAskForWhatTheyNeed) {
    // One frame is 16 x 16 x 2 = 512 bytes. Only the first is stored in each case, even when the
    // whole file is there from the start.
    const std::string frames = Samples(3 * 16 * 16);
    DicomBytes multi;
    multi.Element(0x0009, 0x1001, "OB", std::string(2000, 'v')).Image(16, 16, 16, 3, frames);
    const std::string bytes = DicomBytes::Part10(multi.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE));
    const uint32_t pixelsAt = static_cast<uint32_t>(bytes.size() - frames.size() - 12);
    const uint32_t valueAt = static_cast<uint32_t>(bytes.find(std::string(2000, 'v')));
    struct Case {
        const char* name;
        uint32_t first;
        std::vector<int> answers;
    } cases[] = {
        // Pixel Data is next but not one frame of it is there: the frame is asked for.
        {"before Pixel Data", pixelsAt + 20, {2, 0}},
        // A value that does not fit yet is read again from its header once loaded whole; the block after
        // it ends before one frame of Pixel Data.
        {"inside a value", valueAt + 100, {1, 1, 2, 0}},
        // The elements read so far end just before a header.
        {"before a header", pixelsAt - 4, {1, 2, 0}},
        {"whole file", static_cast<uint32_t>(bytes.size()), {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        EXPECT_EQ(Steps(data, bytes, c.first, 512), c.answers);
        EXPECT_EQ(Stored(data), frames.substr(0, 16 * 16 * 2));
        EXPECT_EQ(data.m_framesLoaded, 1u);
    }
    // A read error answers 4 and is not retried.
    DicomBytes broken;
    // The sequence's content starts with an SH element where an item must be. The 40 bytes of this
    // sequence lie well within the first load, so the answer 4 is about their content and not
    // about bytes still to come.
    broken.Header(0x0008, 0x1140, "SQ", DicomBytes::kUndefined).Text(0x0008, 0x0100, "SH", "NOT AN ITEM");
    broken.SequenceEnd().Raw(multi.bytes);
    DcmData data;
    EXPECT_EQ(Steps(data, DicomBytes::Part10(broken.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE)),
                    valueAt + 100, 512),
              std::vector<int>{4});
}

// The block-by-block steps fail with their own log lines: a header cut by the end of the whole file, and
// encapsulated Pixel Data met before the file's length is known.
TEST_F(ReaderTest, BlockByBlockStepsSayWhyTheyFail) {
    // The header stops after 8 of its 12 bytes, before the 32-bit length. All of the file is
    // loaded, so there is nothing more to ask for and the step has to fail.
    const std::string headerCut =
        DicomBytes::Part10(DicomBytes(DicomBytes::ExplicitLE).Tag(0x0009, 0x1001).Raw("OB").U16(0).bytes,
                           DicomBytes::Uid(DicomBytes::ExplicitLE));
    {
        DcmData data;
        EXPECT_EQ(Steps(data, headerCut, static_cast<uint32_t>(headerCut.size()), 512), std::vector<int>{4});
        EXPECT_TRUE(log.Contains("error in reading Tag And Length 054"))
            << testing::PrintToString(log.Lines());
    }
    DicomBytes encapsulated(DicomBytes::ExplicitLE);
    encapsulated.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0')
        .Text(0x0008, 0x0018, "UI", "1.2.3", '\0')
        .Header(0x7FE0, 0x0010, "OB", DicomBytes::kUndefined)
        .Item(0)
        .Item(4)
        .Raw("\xFF\xD8xx")
        .SequenceEnd();
    const std::string bytes = DicomBytes::Part10(encapsulated.bytes, "1.2.840.10008.1.2.4.70");
    // The image is filled by hand because Steps would set the dataset's file length, and its
    // absence is what is tested here.
    cQuickRead image;
    image.m_fileSize = image.m_loaded = image.m_valid = image.m_capacity =
        static_cast<uint32_t>(bytes.size());
    image.m_data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    ASSERT_NE(image.m_data, nullptr);
    std::memcpy(image.m_data, bytes.data(), bytes.size());
    MemorySource cursor(image);
    DcmData data; // its file length never set
    uint64_t wanted = 0;
    EXPECT_EQ(data.ReadFromMemoryProgressive(cursor, wanted), 4);
    EXPECT_TRUE(log.Contains("FileLength not set yet")) << testing::PrintToString(log.Lines());
}

TEST_F(ReaderTest, LoadDicomFileReplacesTheDatasetEvenWhenTheReadFails) {
    DcmData* data = new DcmData;
    // An element from before the call, so that an empty list afterwards shows the old content did
    // not survive.
    data->SetDataOfTag("OLD", 0x0010, 0x0010, DcmData::kTextLength);
    cFMM file;
    // The pointer is passed by reference and may name another object after the call. It is not
    // null even on failure, and the caller still has to delete it.
    EXPECT_FALSE(LoadDicomFile(Path("absent.dcm").c_str(), data, &file, nullptr, nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetFirstElt(), nullptr);
    delete data;
}

} // namespace
