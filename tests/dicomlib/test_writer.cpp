// The Part 10 writer: every syntax written in every native syntax reads back the same; the meta group;
// defined lengths for sequences and items; values as the file held them; group lengths that match the
// bytes; the elements after Pixel Data; stored fragments written back byte for byte; and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/DcmData.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"

namespace {

using Syntax = DicomBytes::Syntax;
constexpr uint32_t kUndefined = DicomBytes::kUndefined;
const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";
const Syntax kSyntaxes[] = {DicomBytes::ImplicitLE, DicomBytes::ExplicitLE, DicomBytes::ExplicitBE};

std::string Samples(int count, Syntax syntax) {
    DicomBytes b(syntax);
    for (int i = 0; i < count; ++i)
        b.U16(static_cast<uint16_t>(i * 257 + 3));
    return b.bytes;
}

std::string U32Value(Syntax s, uint32_t v) {
    return DicomBytes(s).U32(v).bytes;
}

// Two undefined-length items, the first holding a nested sequence of undefined length.
std::string ReferencedImages(Syntax s) {
    DicomBytes code(s);
    code.Text(0x0008, 0x0100, "SH", "121320").Text(0x0008, 0x0102, "SH", "DCM");
    DicomBytes d(s);
    d.Header(0x0008, 0x1140, "SQ", kUndefined).Item();
    d.Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0');
    d.Header(0x0040, 0xA170, "SQ", kUndefined).Item().Raw(code.bytes).ItemEnd().SequenceEnd();
    d.ItemEnd().Item().Text(0x0008, 0x1155, "UI", "1.2.3", '\0').ItemEnd().SequenceEnd();
    return d.bytes;
}

// A dataset in the syntax: group lengths with wrong values, dates and times the reader normalises, nested
// sequences of undefined length, multi-valued binary values, a UI padded with a space, native pixels and
// elements after them.
std::string Rich(Syntax s) {
    DicomBytes d(s);
    d.Element(0x0008, 0x0000, "UL", U32Value(s, 1));
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0');
    d.Text(0x0008, 0x0018, "UI", "1.2.3.4.5", '\0');
    d.Text(0x0008, 0x0020, "DA", "2024.01.15").Text(0x0008, 0x0030, "TM", "10:20:30");
    d.Raw(ReferencedImages(s));
    d.Text(0x0010, 0x0010, "PN", "DOE^JOHN");
    DicomBytes fd(s);
    fd.U32(0x3FF80000u).U32(0); // 1.5
    if (s != DicomBytes::ExplicitBE)
        fd.bytes = fd.bytes.substr(4) + fd.bytes.substr(0, 4);
    d.Element(0x0018, 0x602C, "FD", fd.bytes);
    d.Element(0x0018, 0x1310, "US", DicomBytes(s).U16(1).U16(256).U16(512).U16(3).bytes);
    d.Text(0x0020, 0x000D, "UI", "1.2.3", ' ');
    d.Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "CS", "MONOCHROME2");
    d.Element(0x0028, 0x0009, "AT", DicomBytes(s).Tag(0x0018, 0x1063).Tag(0x0018, 0x1065).bytes);
    d.Us(0x0028, 0x0010, 3).Us(0x0028, 0x0011, 4).Us(0x0028, 0x0100, 16).Us(0x0028, 0x0101, 12);
    d.Us(0x0028, 0x0102, 11).Us(0x0028, 0x0103, 0);
    d.Element(0x0028, 0x1201, "OW", Samples(3, s)); // a palette table: OW outside Pixel Data
    d.Element(0x7FE0, 0x0000, "UL", U32Value(s, 7));
    d.Element(0x7FE0, 0x0010, "OW", Samples(12, s));
    d.Element(0xFFFC, 0x0000, "UL", U32Value(s, 0));
    d.Element(0xFFFC, 0xFFFC, "OB", std::string(6, '\0'));
    return d.bytes;
}

// The listing less group lengths and sequence lengths, which depend on the syntax.
std::vector<std::string> Comparable(const std::vector<std::string>& listing) {
    std::vector<std::string> out;
    for (const std::string& line : listing)
        if (line.compare(5, 6, ",0000)") != 0)
            out.push_back(written::WithoutSequenceLengths(line));
    return out;
}

// The values of a multi-valued binary element, whatever byte order it was read in.
std::vector<uint32_t> Values(const IOD* e, unsigned size) {
    std::vector<uint32_t> values;
    if (!e || !e->m_value)
        return values;
    for (DWORD at = 0; at + size <= e->m_length; at += size) {
        uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i) {
            const unsigned shift = e->m_valueByteOrder == 2 ? 8 * (size - 1 - i) : 8 * i;
            v |= uint32_t{e->m_value[at + i]} << shift;
        }
        values.push_back(v);
    }
    return values;
}

// The image attributes and 8-bit native pixels of a 2 x 2 image, after the caller's SOP UIDs.
std::string Pixels(Syntax s) {
    DicomBytes d(s);
    d.Us(0x0028, 0x0002, 1).Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2).Us(0x0028, 0x0100, 8);
    return d.Element(0x7FE0, 0x0010, "OB", "abcd").bytes;
}

bool Has(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

TEST_F(ReaderTest, EverySyntaxWrittenInEveryNativeSyntaxReadsBackTheSame) {
    for (Syntax from : kSyntaxes) {
        const std::string input = DicomBytes::Part10(Rich(from), DicomBytes::Uid(from));
        DcmData original;
        ASSERT_EQ(ReadMemory(original, input), 1);
        const std::vector<std::string> expected = Comparable(Listing(original));
        ASSERT_EQ(expected.size(), 21u);
        for (Syntax to : kSyntaxes) {
            SCOPED_TRACE(testing::Message() << DicomBytes::Uid(from) << " to " << DicomBytes::Uid(to));
            DcmData data;
            ASSERT_EQ(ReadMemory(data, input), 1);
            const std::string bytes = written::Write(data, DicomBytes::Uid(to));
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(written::Check(bytes, to != DicomBytes::ImplicitLE, to == DicomBytes::ExplicitBE), "");

            DcmData back;
            ASSERT_EQ(ReadMemory(back, bytes), 1);
            EXPECT_STREQ(back.m_srcSyntax.GetUID().GetText(), DicomBytes::Uid(to));
            EXPECT_EQ(Comparable(Listing(back)), expected);
            EXPECT_EQ(Stored(back), Stored(original));
            EXPECT_EQ(Values(back.FindElt(0x0018, 0x1310), 2), (std::vector<uint32_t>{1, 256, 512, 3}));
            const IOD* palette = back.FindElt(0x0028, 0x1201);
            ASSERT_TRUE(palette && palette->m_value);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(palette->m_value.get()), 6),
                      Samples(3, DicomBytes::ExplicitLE));
            EXPECT_EQ(Values(back.FindElt(0x0028, 0x0009), 2),
                      (std::vector<uint32_t>{0x0018, 0x1063, 0x0018, 0x1065}));
            // The file keeps the dates and times it had, not their normalised form.
            EXPECT_TRUE(Has(bytes, "2024.01.15") && Has(bytes, "10:20:30"));
            // What was written reads back to the same bytes.
            EXPECT_TRUE(written::Write(back) == bytes);
        }
    }
    EXPECT_TRUE(log.Lines().empty());
}

// The meta group is made anew with exactly its six elements, whatever the file was read with; the writer's
// class UID is a valid one (its first arc 0, 1 or 2), as readers that check UIDs require.
TEST_F(ReaderTest, MetaGroupIsMadeAnewWithItsSixElements) {
    const std::string dataset = DicomBytes().Image(2, 2, 8, 1, "abcd", "1.2.3.4.5").bytes;
    std::string input = DicomBytes::Part10(dataset, DicomBytes::Uid(DicomBytes::ExplicitLE), false);
    DicomBytes extra;
    extra.Text(0x0002, 0x0013, "SH", "OTHER_1").Text(0x0002, 0x0016, "AE", "SOURCE_AE");
    extra.Text(0x0002, 0x0100, "UI", "1.2.3.7", '\0').Element(0x0002, 0x0102, "OB", "ab");
    input.insert(input.size() - dataset.size(), extra.bytes);

    DcmData data;
    ASSERT_EQ(ReadMemory(data, input), 1);
    const std::string bytes = written::Write(data);
    ASSERT_EQ(written::Check(bytes, true, false), "");
    EXPECT_EQ(bytes.substr(0, 132), std::string(128, '\0') + "DICM");
    EXPECT_EQ(bytes.substr(132, 8), std::string("\x02\0\0\0UL\x04\0", 8));
    EXPECT_EQ(bytes.substr(144, 14), std::string("\x02\0\x01\0OB\0\0\x02\0\0\0\0\x01", 14));

    struct Meta {
        uint16_t element;
        std::string vr, value;
    };
    auto metaOf = [](const std::string& stream) {
        written::Walker walker(stream, true, false);
        std::vector<written::Element> elements;
        walker.Elements(132, written::DatasetOffset(stream), elements);
        std::vector<Meta> out;
        for (const auto& e : elements)
            out.push_back({e.element, e.vr, stream.substr(e.valueOffset, e.length)});
        return out;
    };
    std::vector<Meta> meta = metaOf(bytes);
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {0x0000, ""},
        {0x0001, std::string("\0\x01", 2)},
        {0x0002, std::string("1.2.840.10008.5.1.4.1.1.7\0", 26)},
        {0x0003, std::string("1.2.3.4.5\0", 10)},
        {0x0010, std::string("1.2.840.10008.1.2.1\0", 20)},
        {0x0012, std::string("2.25.26679753880205338811894744721820389708\0", 44)},
    };
    ASSERT_EQ(meta.size(), expected.size());
    for (std::size_t i = 0; i < meta.size(); ++i) {
        EXPECT_EQ(meta[i].element, expected[i].first);
        if (i > 0) {
            EXPECT_EQ(meta[i].value, expected[i].second) << meta[i].element;
        }
    }

    // Nothing is added where the file had none but the pixel group's length, which a native syntax gets.
    std::string withPixelLength = dataset;
    const std::size_t pixelElement = dataset.size() - (12 + 4);
    withPixelLength.insert(
        pixelElement, DicomBytes().Element(0x7FE0, 0x0000, "UL", U32Value(DicomBytes::ExplicitLE, 16)).bytes);
    EXPECT_TRUE(bytes.substr(written::DatasetOffset(bytes)) == withPixelLength);

    // Another object: the group names it.
    ASSERT_TRUE(data.SetDataOfTag("1.2.3.4.6", 0x0008, 0x0018, DcmData::kTextLength));
    meta = metaOf(written::Write(data));
    ASSERT_EQ(meta.size(), 6u);
    EXPECT_EQ(meta[3].value, std::string("1.2.3.4.6\0", 10));
}

// A native syntax gives the pixel group its length even where the file had none: Pixel Data's value length
// and its header (8 bytes, 12 in explicit VR).
TEST_F(ReaderTest, ANativeSyntaxWritesThePixelGroupLengthTheFileLacked) {
    for (Syntax s : kSyntaxes) {
        SCOPED_TRACE(DicomBytes::Uid(s));
        DicomBytes d(s);
        d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0')
            .Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
        d.Raw(Pixels(s));
        DcmData data;
        ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(s))), 1);
        ASSERT_EQ(data.FindElt(0x7FE0, 0x0000), nullptr);
        const std::string bytes = written::Write(data);
        ASSERT_EQ(written::Check(bytes, s != DicomBytes::ImplicitLE, s == DicomBytes::ExplicitBE), "");

        const uint32_t expected = 4 + (s == DicomBytes::ImplicitLE ? 8 : 12);
        const std::string pixels = DicomBytes(s).Element(0x7FE0, 0x0010, "OB", "abcd").bytes;
        EXPECT_TRUE(
            Has(bytes, DicomBytes(s).Element(0x7FE0, 0x0000, "UL", U32Value(s, expected)).bytes + pixels));
        DcmData back;
        ASSERT_EQ(ReadMemory(back, bytes), 1);
        ASSERT_NE(back.FindElt(0x7FE0, 0x0000), nullptr);
        EXPECT_EQ(back.FindElt(0x7FE0, 0x0000)->m_ul, expected);
    }
}

TEST_F(ReaderTest, UndefinedSequenceAndItemsAreWrittenWithDefinedLengths) {
    for (Syntax s : {DicomBytes::ImplicitLE, DicomBytes::ExplicitLE}) {
        SCOPED_TRACE(DicomBytes::Uid(s));
        DicomBytes d(s);
        d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0')
            .Text(0x0008, 0x0018, "UI", "1.2.3", '\0');
        d.Header(0x0008, 0x1140, "SQ", kUndefined);
        d.Item().Text(0x0008, 0x1150, "UI", "1.2.840.10008.5.1.4.1.1.2", '\0').ItemEnd();
        d.Item().Text(0x0008, 0x1155, "UI", "1.2.3", ' ').ItemEnd().SequenceEnd();
        d.Raw(Pixels(s));
        DcmData data;
        ASSERT_EQ(ReadMemory(data, DicomBytes::Part10(d.bytes, DicomBytes::Uid(s))), 1);
        const std::string bytes = written::Write(data);
        ASSERT_EQ(written::Check(bytes, s == DicomBytes::ExplicitLE, false), "");

        // Each item as long as its element, the sequence as long as its two items; the odd UI padded with
        // a zero byte.
        DicomBytes first(s), second(s);
        first.Element(0x0008, 0x1150, "UI", std::string("1.2.840.10008.5.1.4.1.1.2\0", 26));
        second.Element(0x0008, 0x1155, "UI", std::string("1.2.3\0", 6));
        DicomBytes items(s);
        items.DefinedItem(first).DefinedItem(second);
        DicomBytes expected(s);
        expected.DefinedSequence(0x0008, 0x1140, items);
        EXPECT_TRUE(Has(bytes, expected.bytes));
        EXPECT_EQ(items.bytes.size(), 8u + 34 + 8 + 14);
        EXPECT_FALSE(Has(bytes, std::string("\xFE\xFF\x0D\xE0", 4)) ||
                     Has(bytes, std::string("\xFE\xFF\xDD\xE0", 4)));
    }
}

TEST_F(ReaderTest, ElementsAfterPixelDataAreKeptWhenTheWholeFileIsRead) {
    DicomBytes d;
    d.Image(2, 2, 8, 1, "abcd");
    d.Text(0x7FE1, 0x0010, "LO", "ACME 1.1").Element(0x7FE1, 0x1001, "OB", "wxyz");
    d.Element(0xFFFC, 0xFFFC, "OB", std::string(4, '\0'));
    const std::string path =
        Put("trailing.dcm", DicomBytes::Part10(d.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE)));
    for (Form form : {Memory, File, FirstFrame, FileFirstFrame}) {
        SCOPED_TRACE(FormName(form));
        DcmData data;
        ASSERT_EQ(Load(data, path, form), 1);
        const bool whole = form == Memory || form == File;
        ASSERT_TRUE(ListIsSound(data));
        EXPECT_EQ(data.FindElt(0xFFFC, 0xFFFC) != nullptr, whole);
        EXPECT_EQ(data.m_unreadBytes, whole ? 0 : -1);
        if (!whole) {
            LogCapture fresh;
            EXPECT_EQ(written::Write(data), "");
            EXPECT_TRUE(fresh.Contains("the dataset does not hold its whole file: not written"));
            continue;
        }
        const std::string bytes = written::Write(data);
        EXPECT_EQ(written::Check(bytes, true, false), "");
        DcmData back;
        ASSERT_EQ(ReadMemory(back, bytes), 1);
        EXPECT_EQ(Listing(back), Listing(data));
    }

    // What follows Pixel Data but is no element in order is not dropped silently: it is counted, and
    // the dataset is not written.
    struct Case {
        const char* name;
        std::string tail;
        int64_t unread;
    } cases[] = {
        {"stray bytes", "\x01\x02\x03", 3},
        {"a tag out of order", DicomBytes().Text(0x0010, 0x0010, "PN", "AB").bytes, 10},
        {"a value past the end", DicomBytes().Header(0xFFFD, 0x0010, "OB", 100).Raw("ab").bytes, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmData data;
        ASSERT_EQ(
            ReadMemory(data, DicomBytes::Part10(d.bytes + c.tail, DicomBytes::Uid(DicomBytes::ExplicitLE))),
            1);
        ASSERT_TRUE(ListIsSound(data));
        EXPECT_EQ(data.m_unreadBytes, c.unread);
        EXPECT_NE(data.FindElt(0xFFFC, 0xFFFC), nullptr);
        EXPECT_EQ(written::Write(data), "");
    }
}

TEST_F(ReaderTest, StoredFragmentsAndCanonicalDatasetsAreWrittenBackByteForByte) {
    DicomBytes fragments;
    fragments.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0')
        .Text(0x0008, 0x0018, "UI", "1.2.4", '\0');
    fragments.Us(0x0028, 0x0002, 1)
        .Text(0x0028, 0x0008, "IS", "2")
        .Us(0x0028, 0x0010, 2)
        .Us(0x0028, 0x0011, 2);
    fragments.Us(0x0028, 0x0100, 8).Header(0x7FE0, 0x0010, "OB", kUndefined);
    fragments.Item(8).U32(0).U32(24).Item(4).Raw("\xFF\xD8\x01\x02").Item(4).Raw("\x03\x04\xFF\xD9");
    fragments.Item(6).Raw("\xFF\xD8\x05\x06\xFF\xD9").SequenceEnd();
    fragments.Element(0xFFFC, 0xFFFC, "OB", std::string(2, '\0'));
    struct Case {
        std::string dataset;
        const char* uid;
    } cases[] = {
        {fragments.bytes, kJpegLossless},
        {DicomBytes(DicomBytes::ImplicitLE).Image(2, 3, 16, 2, Samples(12, DicomBytes::ImplicitLE)).bytes,
         DicomBytes::Uid(DicomBytes::ImplicitLE)},
        {DicomBytes(DicomBytes::ExplicitLE).Image(2, 3, 8, 1, "abcdef").bytes,
         DicomBytes::Uid(DicomBytes::ExplicitLE)},
        {DicomBytes(DicomBytes::ExplicitBE).Image(2, 3, 16, 1, Samples(6, DicomBytes::ExplicitBE)).bytes,
         DicomBytes::Uid(DicomBytes::ExplicitBE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        for (Form form : {Memory, File}) {
            DcmData data;
            ASSERT_EQ(Load(data, Put("canonical.dcm", DicomBytes::Part10(c.dataset, c.uid)), form), 1);
            ASSERT_TRUE(data.SetWriteSyntax(c.uid));
            Buffer buffer;
            ASSERT_TRUE(data.WriteDicomFile(buffer, true, false));
            const std::string bytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
            EXPECT_TRUE(bytes.substr(written::DatasetOffset(bytes)) == c.dataset) << FormName(form);
        }
    }
}

// Nothing is written before a syntax is chosen; a syntax the system cannot write is refused with the
// dataset left as it was; encapsulated data bound for a native syntax is decoded by the write, so a code
// stream that does not decode fails the whole write.
TEST_F(ReaderTest, WritesWithoutASyntaxOrThatTheCodecsCannotDoAreRefused) {
    DcmData native;
    ASSERT_EQ(ReadMemory(native, DicomBytes::Part10(DicomBytes().Image(2, 2, 8, 1, "abcd").bytes,
                                                    DicomBytes::Uid(DicomBytes::ExplicitLE))),
              1);
    Buffer buffer;
    EXPECT_FALSE(native.WriteDicomFile(buffer, true, true));
    EXPECT_TRUE(log.Contains("dst transfer syntax not yet chosen"));
    EXPECT_FALSE(native.SetWriteSyntax("1.2.840.10008.1.2.1.99")); // deflate: not supported
    EXPECT_FALSE(native.SetWriteSyntax("1.2.840.10008.1.2.4.80")); // JPEG-LS: no codec
    EXPECT_FALSE(native.SetWriteSyntax("1.2.840.10008.1.2.5"));    // RLE: no encoder
    EXPECT_TRUE(log.Contains("Compression RLE il faut le faire !!!!"));
    EXPECT_EQ(native.GetConversionState(), 0);

    DicomBytes d;
    d.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0').Text(0x0008, 0x0018, "UI", "1.2.4", '\0');
    d.Us(0x0028, 0x0010, 2)
        .Us(0x0028, 0x0011, 2)
        .Us(0x0028, 0x0100, 8)
        .Header(0x7FE0, 0x0010, "OB", kUndefined);
    d.Item(0).Item(4).Raw("\xFF\xD8\xFF\xD9").SequenceEnd();
    DcmData encapsulated;
    ASSERT_EQ(ReadMemory(encapsulated, DicomBytes::Part10(d.bytes, kJpegLossless)), 1);
    {
        // Transcoding decodes first.
        LogCapture fresh;
        EXPECT_FALSE(encapsulated.SetWriteSyntax("1.2.840.10008.1.2.4.50"));
        EXPECT_TRUE(fresh.Contains("Decompression fails 4"));
        EXPECT_EQ(encapsulated.GetConversionState(), 0);
    }
    EXPECT_TRUE(encapsulated.SetWriteSyntax(kJpegLossless));
    EXPECT_EQ(encapsulated.GetConversionState(), 7);
    EXPECT_FALSE(written::Write(encapsulated).empty()); // the stored fragments need no codec
    for (Syntax to : kSyntaxes) {
        LogCapture fresh;
        EXPECT_EQ(written::Write(encapsulated, DicomBytes::Uid(to)), "") << DicomBytes::Uid(to);
        EXPECT_TRUE(fresh.Contains("Decompression fails 1"));
        EXPECT_TRUE(fresh.Contains("error in writing pixel data"));
    }

    // An item whose content could not all be read would lose the rest.
    DicomBytes content;
    content.Text(0x0008, 0x1150, "UI", "1.2.3", '\0').Header(0x0008, 0x1155, "UI", 200).Raw("1.2 ");
    DicomBytes items;
    items.DefinedItem(content);
    DicomBytes cut;
    cut.Text(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7", '\0')
        .Text(0x0008, 0x0018, "UI", "1.2.4", '\0');
    cut.DefinedSequence(0x0008, 0x1140, items).Raw(Pixels(DicomBytes::ExplicitLE));
    DcmData partial;
    ASSERT_EQ(ReadMemory(partial, DicomBytes::Part10(cut.bytes, DicomBytes::Uid(DicomBytes::ExplicitLE))), 1);
    LogCapture fresh;
    EXPECT_EQ(written::Write(partial), "");
    EXPECT_TRUE(fresh.Contains("error in WriteEltInItem"));
}

} // namespace
