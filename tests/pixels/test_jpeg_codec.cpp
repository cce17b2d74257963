// The JPEG codec layer against the toolkit: files compressed by dcmcjpeg in every process decode to what
// dcmdjpeg gives (the same IJG code, so exactly, lossy too); our encoder's output decodes through dcmdjpeg
// and through our decoder alike, exactly to the original when lossless; the attribute rules of encoding;
// refusals of data that does not fit the dataset.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "pixels/DJCodecDecoder.h"
#include "pixels/DJCodecEncoder.h"
#include "pixels/DJDecoderRegistration.h"
#include "pixels/DJEncoderRegistration.h"
#include "pixels/DcmCodecList.h"
#include "pixels/JDecode.h"
#include "pixels/JEncode.h"
#include "tests/pixels/CodecFixture.h"

namespace {

using namespace codecdata;

// 16-bit samples cut to their stored bits: the toolkit leaves the bits above them as the code stream gives
// them, our decoder sign-extends signed samples.
std::vector<BYTE> StoredBits(std::vector<BYTE> bytes, const NativeImage& image) {
    // Samples are little-endian, so the odd bytes are the high ones. With 12 bits stored the mask
    // is (1 << 4) - 1 = 0x0F, and a sign-extended high byte 0xF8 becomes 0x08. The shift is valid
    // only from 8 bits stored upwards; samples of one byte, or with all 16 bits stored, pass
    // unchanged.
    if (image.BytesPerSample() == 2 && image.bitsStored < 16)
        for (std::size_t i = 1; i < bytes.size(); i += 2)
            bytes[i] &= static_cast<BYTE>((1u << (image.bitsStored - 8)) - 1);
    return bytes;
}

// The size comes from the dataset's own attributes. The tests call this on the toolkit's output
// and use that length for both sides, so wrong attributes in our result cannot shorten the
// comparison.
uint64_t DecodedBytes(const DcmData& data) {
    const CodecImageInfo info = ReadCodecImageInfo(data);
    return info.FrameBytes(info.BytesPerSample()) * info.frames;
}

// One image and the dcmcjpeg option that compresses it. Where `lossless` is set, the decoded
// pixels must also equal the source image; a lossy case is held only against dcmdjpeg's result.
struct ToolkitCase {
    const char* name;
    const char* option; // dcmcjpeg's process
    NativeImage image;
    bool lossless;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of dumping the bytes of the struct.
void PrintTo(const ToolkitCase& c, std::ostream* os) {
    *os << c.name;
}

// Works on its by-value copy and changes the label alone. The sample values stay as they are, so a
// lossless round trip that inverted MONOCHROME1 would fail.
NativeImage Monochrome1(NativeImage image) {
    image.photometric = "MONOCHROME1";
    return image;
}

// Random 16-bit samples: their code stream is larger than the samples themselves.
NativeImage Noise16() {
    // The fixed seed gives the same bytes in each run. The encoder case built on them expects a
    // compression ratio that begins with "0.", meaning output larger than input.
    NativeImage image = MakeImage(32, 32, 1, 16, 16);
    std::mt19937 random(5);
    for (BYTE& b : image.pixels)
        b = static_cast<BYTE>(random());
    return image;
}

class JpegCodecTest : public CodecTest {
protected:
    // Joins the captured log lines for failure messages, so that a refused decode or encode shows
    // its reason next to the failed assertion.
    std::string LogText() const {
        std::string all;
        for (const auto& line : log.Lines())
            all += line + "\n";
        return all;
    }
};

class ToolkitFiles : public JpegCodecTest, public ::testing::WithParamInterface<ToolkitCase> {};

// The image goes native file, dcmcjpeg, JPEG file, and from there along two ways: dcmdjpeg writes
// the reference file, and JDecode decodes the loaded dataset in memory. Pixels and attributes of
// both ends are then compared.
TEST_P(ToolkitFiles, DecodeAsDcmdjpegDoes) {
    const ToolkitCase& c = GetParam();
    WriteNative("native.dcm", c.image);
    Tool(std::string("dcmcjpeg ") + c.option + " native.dcm jpeg.dcm");
    Tool("dcmdjpeg +px jpeg.dcm reference.dcm");
    DcmData data, reference;
    Load(data, "jpeg.dcm");
    Load(reference, "reference.dcm");
    {
        // The inner scope destroys the decoder, and with it the codec registration, before the
        // results are read. The decoded pixels belong to the dataset and outlive it.
        JDecode decoder;
        ASSERT_EQ(decoder.Decode(&data), 1) << LogText();
    }
    const uint64_t n = DecodedBytes(reference);
    const std::vector<BYTE> decoded = Bytes(data.GetDstPixelMemory(), n);
    ASSERT_EQ(decoded.size(), n);
    // The two sides sit in different stores: JDecode leaves its result in the destination memory,
    // while the reference was loaded uncompressed and has its pixels in the original memory.
    EXPECT_EQ(decoded, Bytes(reference.GetOrgPixelMemory(), n));
    // Samples per pixel, bits allocated, bits stored and high bit must describe the decoded pixels
    // just as the toolkit's file does.
    for (WORD e : {0x0002, 0x0100, 0x0101, 0x0102})
        EXPECT_EQ(Word(data, 0x0028, e), Word(reference, 0x0028, e)) << std::hex << e;
    EXPECT_EQ(Text(data, 0x0028, 0x0004), Text(reference, 0x0028, 0x0004));
    // Planar configuration has a meaning only with more than one sample per pixel, so it is
    // checked for colour alone. Even the planar source image must end up as 0, by pixel.
    if (c.image.samples == 3) {
        EXPECT_EQ(Word(data, 0x0028, 0x0006), 0);
    }
    if (c.lossless) {
        // The source is brought into pixel order first, because the decoder's output is by pixel
        // also when the image was stored by plane.
        EXPECT_EQ(decoded, Interleaved(c.image));
    }
}

// The last arguments of MakeImage are, as the cases use them, sign, frame count and planar
// configuration: 0, 1, 1 is one unsigned frame stored by plane. The lambda turns each case name
// into part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryProcess, ToolkitFiles,
    ::testing::Values(ToolkitCase{"lossless_sv1_8bit", "+e1", MakeImage(40, 56, 1, 8, 8), true},
                      ToolkitCase{"lossless_sv6_12bit", "+el", MakeImage(48, 40, 1, 16, 12), true},
                      ToolkitCase{"lossless_sv1_16bit", "+e1", MakeImage(32, 32, 1, 16, 16), true},
                      ToolkitCase{"lossless_signed_12bit", "+e1", MakeImage(32, 48, 1, 16, 12, 1), true},
                      ToolkitCase{"lossless_monochrome1_frames", "+e1",
                                  Monochrome1(MakeImage(24, 24, 1, 8, 8, 0, 3)), true},
                      ToolkitCase{"lossless_rgb_planar", "+e1", MakeImage(24, 40, 3, 8, 8, 0, 1, 1), true},
                      ToolkitCase{"baseline_8bit", "+eb", MakeImage(40, 56, 1, 8, 8), false},
                      ToolkitCase{"baseline_rgb_ybr422", "+eb", MakeImage(32, 48, 3, 8, 8), false},
                      ToolkitCase{"extended_12bit_frames", "+ee", MakeImage(32, 32, 1, 16, 12, 0, 3), false},
                      ToolkitCase{"spectral_8bit", "+es", MakeImage(32, 40, 1, 8, 8), false},
                      ToolkitCase{"progressive_12bit", "+ep", MakeImage(40, 32, 1, 16, 12), false}),
    [](const ::testing::TestParamInfo<ToolkitCase>& info) { return info.param.name; });

// One image and the transfer syntax to encode it to, with the attributes expected afterwards.
// `derivation` is a prefix only, because the ratio that follows depends on the compressed size.
// `bitsStored` may differ from the image's own value: 10 bits come out as 12.
struct EncodeCase {
    const char* name;
    const char* uid;
    NativeImage image;
    const char* derivation;  // how Derivation Description begins
    const char* photometric; // after encoding
    WORD bitsStored;         // after encoding
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class OurEncoder : public JpegCodecTest, public ::testing::WithParamInterface<EncodeCase> {};

// Our encoder's code streams decode through the toolkit and through our decoder alike; the attributes
// follow the compressed form.
TEST_P(OurEncoder, OutputDecodesThroughTheToolkit) {
    const EncodeCase& c = GetParam();
    WriteNative("native.dcm", c.image);
    DcmData data;
    Load(data, "native.dcm");
    // The target syntax must be set before Encode, which takes no other argument telling it which
    // JPEG process to use.
    data.m_dstSyntax.SetFromUID(c.uid);
    {
        JEncode encoder;
        ASSERT_EQ(encoder.Encode(&data), 1) << LogText();
    }
    // Taken from the syntax object and not from the case table, so one flag steers the attribute
    // checks and the exact pixel comparison below.
    const bool lossless = data.m_dstSyntax.IsLossless() != 0;
    EXPECT_EQ(Text(data, 0x0008, 0x0008), "DERIVED\\SECONDARY\\AXIAL");
    // rfind with start position 0 can match only at the beginning, which makes this a starts-with
    // test.
    EXPECT_EQ(Text(data, 0x0008, 0x2111).rfind(c.derivation, 0), 0u) << Text(data, 0x0008, 0x2111);
    EXPECT_EQ(Text(data, 0x0028, 0x0004), c.photometric);
    EXPECT_EQ(Word(data, 0x0028, 0x0101), c.bitsStored);
    // The three depths must agree with each other: 12 bits stored give high bit 11 and 16 bits
    // allocated, 8 bits stored give high bit 7 and 8 bits allocated.
    EXPECT_EQ(Word(data, 0x0028, 0x0102), c.bitsStored - 1);
    EXPECT_EQ(Word(data, 0x0028, 0x0100), c.bitsStored > 8 ? 16 : 8);
    // Lossy Image Compression is "01" after a lossy process and reads as empty after a lossless
    // one, so lossless encoding must not mark the image as lossy.
    EXPECT_EQ(Text(data, 0x0028, 0x2110), lossless ? "" : "01");
    if (!lossless) {
        // The ratio written is the one the description gives.
        const std::string description = Text(data, 0x0008, 0x2111);
        // The ratio is the last word of the description. This holds while the test image brings no
        // earlier Derivation Description, since that text would follow the ratio. The comparison
        // is numeric, so "10." and "10" count as equal.
        const std::string ratio = description.substr(description.rfind(' ') + 1);
        EXPECT_EQ(std::stod(Text(data, 0x0028, 0x2112)), std::stod(ratio));
    }

    // Writing the encoded dataset to disk lets both decoders start from the same file, and puts
    // the element structure around the code stream to the test as well.
    WriteEncoded("ours.dcm", data, c.uid);
    Tool("dcmdjpeg +px ours.dcm toolkit.dcm");
    DcmData again, toolkit;
    Load(again, "ours.dcm");
    Load(toolkit, "toolkit.dcm");
    {
        JDecode decoder;
        ASSERT_EQ(decoder.Decode(&again), 1) << LogText();
    }
    const uint64_t n = DecodedBytes(toolkit);
    const std::vector<BYTE> decoded = Bytes(again.GetDstPixelMemory(), n);
    ASSERT_EQ(decoded.size(), n);
    // Both sides are masked because they may differ above the stored bits of signed samples;
    // within the stored bits they must be identical, lossy processes included.
    EXPECT_EQ(StoredBits(decoded, c.image), StoredBits(Bytes(toolkit.GetOrgPixelMemory(), n), c.image));
    if (lossless) {
        // No mask here: our decoder has to give back the complete 16-bit words, so the sign bits
        // of the signed 12-bit image must be restored too.
        EXPECT_EQ(decoded, Interleaved(c.image));
    }
}

// The colour cases show the two rules for photometric interpretation: baseline turns RGB into
// YBR_FULL, while lossless leaves it RGB. The incompressible case has its prefix end in "0." to
// prove that a ratio below 1 is written as such.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, OurEncoder,
    ::testing::Values(
        EncodeCase{"baseline", "1.2.840.10008.1.2.4.50", MakeImage(32, 40, 1, 8, 8),
                   "Lossy compression with JPEG baseline, IJG quality factor 70, compression ratio ",
                   "MONOCHROME2", 8},
        EncodeCase{"baseline_rgb", "1.2.840.10008.1.2.4.50", MakeImage(32, 32, 3, 8, 8),
                   "Lossy compression with JPEG baseline, IJG quality factor 70, compression ratio ",
                   "YBR_FULL", 8},
        EncodeCase{
            "extended_12bit", "1.2.840.10008.1.2.4.51", MakeImage(40, 32, 1, 16, 12),
            "Lossy compression with JPEG extended sequential 12 bit, IJG quality factor 70, compression "
            "ratio ",
            "MONOCHROME2", 12},
        EncodeCase{"spectral_8bit", "1.2.840.10008.1.2.4.53", MakeImage(32, 32, 1, 8, 8),
                   "Lossy compression with JPEG spectral selection 8 bit, IJG quality factor 70",
                   "MONOCHROME2", 8},
        EncodeCase{"progressive_12bit_frames", "1.2.840.10008.1.2.4.55", MakeImage(24, 32, 1, 16, 12, 0, 2),
                   "Lossy compression with JPEG full progression 12 bit, IJG quality factor 70",
                   "MONOCHROME2", 12},
        EncodeCase{"lossless_16bit", "1.2.840.10008.1.2.4.57", MakeImage(32, 24, 1, 16, 16),
                   "Lossless JPEG compression, selection value 6, point transform 0, compression ratio ",
                   "MONOCHROME2", 16},
        EncodeCase{"lossless_incompressible_16bit", "1.2.840.10008.1.2.4.57", Noise16(),
                   "Lossless JPEG compression, selection value 6, point transform 0, compression ratio 0.",
                   "MONOCHROME2", 16},
        EncodeCase{"lossless_signed_12bit", "1.2.840.10008.1.2.4.57", MakeImage(32, 32, 1, 16, 12, 1),
                   "Lossless JPEG compression, selection value 6", "MONOCHROME2", 12},
        EncodeCase{"lossless_10bit_frames", "1.2.840.10008.1.2.4.57", MakeImage(24, 24, 1, 16, 10, 0, 3),
                   "Lossless JPEG compression, selection value 6", "MONOCHROME2", 12},
        EncodeCase{"sv1_8bit", "1.2.840.10008.1.2.4.70", MakeImage(40, 40, 1, 8, 8),
                   "Lossless JPEG compression, selection value 1, point transform 0, compression ratio ",
                   "MONOCHROME2", 8},
        EncodeCase{"sv1_rgb_planar", "1.2.840.10008.1.2.4.70", MakeImage(24, 32, 3, 8, 8, 0, 1, 1),
                   "Lossless JPEG compression, selection value 1", "RGB", 8}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

// Walks the encoded pixel element item by item and recomputes the offsets that the table must
// hold.
TEST_F(JpegCodecTest, EncodedFragmentsCarryTheOffsetTableOfTheirFrames) {
    WriteNative("native.dcm", MakeImage(24, 24, 1, 8, 8, 0, 4));
    DcmData data;
    Load(data, "native.dcm");
    data.m_dstSyntax.SetFromUID("1.2.840.10008.1.2.4.70");
    ASSERT_EQ(JEncode().Encode(&data), 1) << LogText();
    const IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    ASSERT_TRUE(pixels && pixels->m_fragments);
    EXPECT_EQ(pixels->m_length, IOD::kUndefinedLength);
    const IOD* table = pixels->m_fragments;
    // The first item is the offset table: four frames with a 32-bit offset each make 16 bytes. The
    // loop below reads entry k without a bounds check of its own, so this assertion has to come
    // first.
    ASSERT_EQ(table->m_length, 16u);
    uint32_t expected = 0, k = 0;
    // Starts behind the table and stops at the first element that is not an item, such as the
    // sequence delimiter.
    for (const IOD* item = table->m_next; item && item->m_element == 0xE000; item = item->m_next, ++k) {
        const BYTE* entry = table->m_value.get() + 4 * k;
        // Entries are little-endian and count from the first byte after the table, so the first
        // one is 0.
        EXPECT_EQ(uint32_t(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24), expected);
        EXPECT_EQ(item->m_fragmentLength % 2, 0);
        // Each item takes 8 bytes of tag and length before its data. Fragments of 100 and 98 bytes
        // give the offsets 0, 108 and 214.
        expected += 8 + item->m_fragmentLength;
    }
    // One fragment per frame. Without this count, a list with no items behind the table would pass
    // the loop unnoticed.
    EXPECT_EQ(k, 4u);
}

// Calls the encoder's attribute functions directly on a dataset that holds nothing else, so no
// compression is needed to test the text rules.
TEST_F(JpegCodecTest, AttributeTextsFollowTheirRules) {
    DcmData data;
    // Image Type: the first two values replaced, the rest kept; a single value stays; none gets the pair.
    const std::pair<const char*, const char*> types[] = {
        {"ORIGINAL\\PRIMARY\\AXIAL", "DERIVED\\SECONDARY\\AXIAL"},
        {"ORIGINAL\\PRIMARY", "DERIVED\\SECONDARY"},
        {"DERIVED\\SECONDARY", "DERIVED\\SECONDARY"},
        {"ORIGINAL", "ORIGINAL"}};
    for (const auto& [before, after] : types) {
        SetTextValue(data, 0x0008, 0x0008, before);
        jcodec::DJCodecEncoder::updateImageType(&data);
        EXPECT_EQ(Text(data, 0x0008, 0x0008), after) << before;
    }
    // The loop left a value behind; deleting it gives the case of a missing Image Type.
    data.DeleteElt(0x0008, 0x0008);
    jcodec::DJCodecEncoder::updateImageType(&data);
    EXPECT_EQ(Text(data, 0x0008, 0x0008), "DERIVED\\SECONDARY");

    // The ratio as _gcvt writes it with five digits, appended to what is there.
    const std::pair<double, const char*> ratios[] = {
        {10.0, "10."}, {3.14159, "3.1416"}, {2.5, "2.5"}, {123456789.0, "1.2346e+008"}};
    for (const auto& [ratio, text] : ratios) {
        // The function appends to an existing value, so the element is removed to see each ratio
        // alone.
        data.DeleteElt(0x0028, 0x2112);
        jcodec::DJCodecEncoder::updateLossyCompressionRatio(&data, ratio);
        EXPECT_EQ(Text(data, 0x0028, 0x2112), text);
    }
    // The last ratio of the loop is still there, and 7 becomes a second value behind the
    // backslash.
    jcodec::DJCodecEncoder::updateLossyCompressionRatio(&data, 7.0);
    EXPECT_EQ(Text(data, 0x0028, 0x2112), "1.2346e+008\\7.");
    // No encoder has run, so the ratio function itself sets this flag. After five calls it is
    // still a single "01": unlike the ratio, it is set and not appended.
    EXPECT_EQ(Text(data, 0x0028, 0x2110), "01");
}

TEST_F(JpegCodecTest, DerivationDescriptionKeepsTheFormerOneWithin1024Characters) {
    WriteNative("native.dcm", MakeImage(16, 16, 1, 8, 8));
    DcmData data;
    Load(data, "native.dcm");
    // The former text of 1010 characters fits the limit by itself, but not together with the new
    // description put before it, so the join has to be cut.
    SetTextValue(data, 0x0008, 0x2111, std::string(1010, 'x').c_str());
    data.m_dstSyntax.SetFromUID("1.2.840.10008.1.2.4.70");
    ASSERT_EQ(JEncode().Encode(&data), 1);
    const std::string text = Text(data, 0x0008, 0x2111);
    EXPECT_EQ(text.size(), 1024u);
    EXPECT_EQ(
        text.rfind("Lossless JPEG compression, selection value 1, point transform 0, compression ratio ", 0),
        0u);
    // The cut falls on the former text, and the ellipsis and closing bracket are counted within
    // the 1024 characters.
    EXPECT_EQ(text.substr(text.size() - 8), "xxxx...]");
}

// The first start-of-frame marker, found past fill bytes and marker segments; a segment cut short is none.
TEST(JpegStartOfFrame, ScanWalksTheMarkers) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool found;
        int precision;
    };
    // A lossless frame header: precision 12, rows 0x0100 = 256, columns 0x0200 = 512, one
    // component. Its length field says 11, yet the bytes end after the component count, so the
    // scan must be content with these fixed fields.
    const std::vector<BYTE> sof = {0xFF, 0xC3, 0x00, 0x0B, 12, 0x01, 0x00, 0x02, 0x00, 0x01};
    auto with = [&sof](std::vector<BYTE> head) {
        head.insert(head.end(), sof.begin(), sof.end());
        return head;
    };
    // The marker 0xC4 lies among the start-of-frame codes but introduces Huffman tables, so it has
    // to be skipped like other segments. Bytes that do not begin with a marker end the search at
    // once, even if a valid header follows.
    const Case cases[] = {
        {"after SOI", with({0xFF, 0xD8}), true, 12},
        {"after an APP segment", with({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB}), true, 12},
        {"after tables", with({0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x02, 0xFF, 0xDB, 0x00, 0x02}), true, 12},
        {"after fill bytes", with({0xFF, 0xD8, 0xFF, 0xFF, 0xFF}), true, 12},
        {"segment cut short", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 8, 0x01}, false, 0},
        {"entropy data first", {0x12, 0x34, 0xFF, 0xC0, 0x00, 0x0B, 8, 0x00, 0x10, 0x00, 0x10, 1}, false, 0},
        {"segment length past the end", {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 0xFF, 0xC0}, false, 0},
        {"empty", {}, false, 0},
    };
    for (const Case& c : cases) {
        // A fresh object for each case: where nothing is found the precision must still be 0,
        // which shows that a failed scan leaves no half-read value.
        jcodec::StartOfFrame frame;
        EXPECT_EQ(jcodec::DJCodecDecoder::ScanStartOfFrame(c.bytes.data(), c.bytes.size(), frame), c.found)
            << c.name;
        EXPECT_EQ(frame.precision, c.precision) << c.name;
        if (c.found) {
            EXPECT_EQ(frame.rows, 256);
            EXPECT_EQ(frame.columns, 512);
            EXPECT_EQ(frame.components, 1);
        }
    }
}

class ToolkitFile : public JpegCodecTest {
protected:
    // A toolkit JPEG file of the image, read into `data`, and dcmdjpeg's decoding of it into `reference`.
    void Make(const NativeImage& image, const char* option) {
        // The three files have to be made in this order, each from the one before. Tests then
        // alter `data` in memory only, so `reference` stays the undisturbed answer.
        WriteNative("native.dcm", image);
        Tool(std::string("dcmcjpeg ") + option + " native.dcm jpeg.dcm");
        Tool("dcmdjpeg +px jpeg.dcm reference.dcm");
        Load(data, "jpeg.dcm");
        Load(reference, "reference.dcm");
    }
    DcmData data, reference;
};

// A 12-bit code stream in a dataset claiming 16 bits stored: two bytes per sample, and the bit depths are
// lowered to what was decoded.
TEST_F(ToolkitFile, PrecisionBelowBitsStoredLowersBitsStoredAndHighBit) {
    Make(MakeImage(24, 24, 1, 16, 12), "+ee");
    SetWordValue(data, 0x0028, 0x0101, 16);
    SetWordValue(data, 0x0028, 0x0102, 15);
    ASSERT_EQ(JDecode().Decode(&data), 1);
    EXPECT_EQ(Word(data, 0x0028, 0x0100), 16);
    EXPECT_EQ(Word(data, 0x0028, 0x0101), 12);
    EXPECT_EQ(Word(data, 0x0028, 0x0102), 11);
    EXPECT_EQ(Bytes(data.GetDstPixelMemory(), 24 * 24 * 2),
              Bytes(reference.GetOrgPixelMemory(), 24 * 24 * 2));
}

// Decoded colour is pixel by pixel, whatever the file declared.
TEST_F(ToolkitFile, DecodedColourIsByPixelWhateverTheFileDeclared) {
    Make(MakeImage(16, 24, 3, 8, 8), "+eb");
    // Declares the colour as stored by plane, which the decoder must override and not follow.
    SetWordValue(data, 0x0028, 0x0006, 1);
    ASSERT_EQ(JDecode().Decode(&data), 1);
    EXPECT_EQ(Word(data, 0x0028, 0x0006), 0);
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "RGB");
    EXPECT_EQ(Bytes(data.GetDstPixelMemory(), 16 * 24 * 3),
              Bytes(reference.GetOrgPixelMemory(), 16 * 24 * 3));
}

// Frame by frame, the stored store holds the current frame's fragment only, and the decoded frame replaces
// the previous one.
TEST_F(ToolkitFile, FrameByFrameDecodesTheCurrentFragmentOnly) {
    Make(MakeImage(16, 16, 1, 8, 8, 0, 3), "+e1");
    // The fragments are copied out first, because the loop below overwrites the store from which
    // they are read.
    std::vector<FragmentRef> fragments;
    ASSERT_TRUE(ListFragments(data, *data.GetOrgPixelMemory(), fragments));
    ASSERT_EQ(fragments.size(), 3u);
    std::vector<std::vector<BYTE>> bytes(3);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(ReadFragmentBytes(*data.GetOrgPixelMemory(), fragments[k], bytes[k]));
    // Switches the dataset to frame-by-frame decoding. The decoder then takes the whole store as
    // one frame's code stream instead of walking the fragment list.
    data.m_framesOnDemandState = 1;
    // Last frame first, then the middle one: the result must depend on the current index and store
    // only, not on frames decoded earlier.
    for (int k : {2, 1}) {
        CMemory* stored = data.GetOrgPixelMemory();
        ASSERT_TRUE(stored->AllocMemory(static_cast<uint32_t>(bytes[k].size())));
        ASSERT_TRUE(stored->Write(bytes[k].data(), static_cast<uint32_t>(bytes[k].size())));
        data.m_currentFrameIndex = k;
        ASSERT_EQ(JDecode().Decode(&data), 1) << LogText();
        // One frame of 16 x 16 bytes, not three: the destination must not grow with the frame
        // count. For k = 2 the expected bytes are 512 to 767 of the reference.
        EXPECT_EQ(data.GetDstPixelMemory()->GetLength(), 256u);
        const std::vector<BYTE> expected = Bytes(reference.GetOrgPixelMemory(), 3 * 256);
        EXPECT_EQ(Bytes(data.GetDstPixelMemory(), 256),
                  std::vector<BYTE>(expected.begin() + 256 * k, expected.begin() + 256 * (k + 1)));
    }
}

// Data that does not fit the dataset is refused before a byte is decoded, with a log line.
TEST_F(ToolkitFile, RefusesWhatDoesNotFitTheDataset) {
    Make(MakeImage(16, 16, 1, 8, 8), "+e1");
    struct Case {
        const char* name;
        void (*change)(DcmData&);
        const char* logged;
    };
    // Each change breaks one agreement between dataset and code stream. The lambdas capture
    // nothing, which is what lets them convert to plain function pointers. Frame numbers in the
    // log count from 1.
    const Case cases[] = {
        {"no photometric", [](DcmData& d) { d.DeleteElt(0x0028, 0x0004); },
         "In Jpeg decode function unable to get photometric interpretation"},
        {"no bits stored", [](DcmData& d) { d.DeleteElt(0x0028, 0x0101); },
         "In Jpeg decode function unable to get bits stored or high bit"},
        {"more rows", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0010, 17); },
         "JPEG decode: the code stream does not match the image size, components or depth (frame 1)"},
        {"three samples", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0002, 3); },
         "JPEG decode: the code stream does not match the image size, components or depth (frame 1)"},
        {"two frames", [](DcmData& d) { SetTextValue(d, 0x0028, 0x0008, "2"); },
         "JPEG decode: no fragment left (frame 2)"},
    };
    for (const Case& c : cases) {
        // Loaded anew from the file for each case, so that one change does not carry over into the
        // next.
        DcmData copy;
        Load(copy, "jpeg.dcm");
        c.change(copy);
        EXPECT_EQ(JDecode().Decode(&copy), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << LogText();
    }
}

// An 8-bit code stream in a dataset allocating 16 bits (some writers make them): the samples take the 16 bits
// the dataset allocates, so every frame has the size the dataset gives it; the values are dcmdjpeg's.
TEST_F(ToolkitFile, EightBitCodeStreamTakesTheSixteenBitsAllocated) {
    Make(MakeImage(16, 24, 1, 8, 8, 0, 2), "+e1");
    // Only bits allocated is raised; bits stored stays 8 and must still be 8 after decoding.
    SetWordValue(data, 0x0028, 0x0100, 16);
    ASSERT_EQ(JDecode().Decode(&data), 1) << LogText();
    EXPECT_EQ(Word(data, 0x0028, 0x0100), 16);
    EXPECT_EQ(Word(data, 0x0028, 0x0101), 8);
    // The expected bytes put a zero high byte after each sample, so 0x5A becomes 5A 00. Two frames
    // of 384 samples give 1536 bytes.
    std::vector<BYTE> widened;
    for (BYTE b : Bytes(reference.GetOrgPixelMemory(), 2 * 16 * 24)) {
        widened.push_back(b);
        widened.push_back(0);
    }
    EXPECT_EQ(Bytes(data.GetDstPixelMemory(), widened.size()), widened);
}

// Samples deeper than the bits the dataset allocates cannot be laid out as it says: refused.
TEST_F(ToolkitFile, ACodeStreamDeeperThanBitsAllocatedIsRefused) {
    Make(MakeImage(16, 16, 1, 16, 12), "+e1");
    // The three depths are lowered together, so the dataset is consistent in itself and only the
    // 12-bit code stream contradicts it.
    SetWordValue(data, 0x0028, 0x0100, 8);
    SetWordValue(data, 0x0028, 0x0101, 8);
    SetWordValue(data, 0x0028, 0x0102, 7);
    EXPECT_EQ(JDecode().Decode(&data), 0);
    EXPECT_TRUE(log.Contains(
        "JPEG decode: the code stream does not match the image size, components or depth (frame 1)"))
        << LogText();
}

TEST_F(ToolkitFile, ACodeStreamCutShortFailsCleanly) {
    Make(MakeImage(32, 32, 1, 16, 12), "+e1");
    // The first item is the offset table, so the frame's own fragment is the one after it.
    IOD* fragment = data.FindElt(0x7FE0, 0x0010)->m_fragments->m_next;
    // Halving the length hides the second half of the code stream while the stored bytes stay
    // untouched. The frame header remains readable, so the failure arises while samples are being
    // decoded and not in the check against the dataset.
    fragment->m_fragmentLength /= 2;
    EXPECT_EQ(JDecode().Decode(&data), 0);
    EXPECT_TRUE(log.Contains("JPEG decode: the code stream ends before the frame (frame 1)")) << LogText();
}

// Decoders on several threads, each with its own dataset: the codec lock serialises them, so no thread's
// registration is cleaned up under another's decode.
TEST_F(ToolkitFile, DecodersOnSeveralThreadsAreSerialised) {
    Make(MakeImage(32, 32, 1, 16, 12, 0, 2), "+e1");
    const std::vector<BYTE> expected = Bytes(reference.GetOrgPixelMemory(), 2 * 32 * 32 * 2);
    // The datasets are owned here and outlive the threads, which hold only raw pointers to them.
    std::vector<std::unique_ptr<DcmData>> datasets;
    for (int t = 0; t < 4; ++t) {
        datasets.push_back(std::make_unique<DcmData>());
        Load(*datasets.back(), "jpeg.dcm");
    }
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (auto& d : datasets)
        threads.emplace_back([&decoded, data = d.get()] {
            // Each pass builds and destroys its own decoder, so registration and cleanup take
            // place 20 times among the threads. Decoding the same dataset again also requires that
            // its compressed data survive the earlier passes.
            for (int k = 0; k < 5; ++k)
                decoded += JDecode().Decode(data);
        });
    // Joining comes before any result is read; until then the threads may still be writing to
    // their datasets.
    for (auto& t : threads)
        t.join();
    // Decode returns 1 on success, so four threads with five passes add up to 20, and a single
    // failure shows as a smaller sum.
    EXPECT_EQ(decoded, 20);
    for (auto& d : datasets)
        EXPECT_EQ(Bytes(d->GetDstPixelMemory(), expected.size()), expected);
    EXPECT_EQ(jcodec::DcmCodecList::size(), 0u);
}

// The codec list is shared by the whole process. It must be empty before a codec object exists,
// filled while one lives, and empty again afterwards.
TEST(JpegCodecRegistry, RegistrationLastsForOneCodecObject) {
    EXPECT_EQ(jcodec::DcmCodecList::size(), 0u);
    EXPECT_FALSE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.1"));
    {
        JDecode decoder;
        EXPECT_TRUE(jcodec::DJDecoderRegistration::isRegistered());
        jcodec::DJDecoderRegistration::registerCodecs(); // again: nothing more
        // The constructor has already registered the decoders, so the repeated call must neither
        // add duplicates nor change the count of 6.
        EXPECT_EQ(jcodec::DcmCodecList::size(), 6u);
        EXPECT_TRUE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.1"));
        EXPECT_TRUE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2"));
        // Decoders work in one direction: from JPEG to an uncompressed syntax. The reverse, a
        // change from one JPEG process to another, and the RLE and JPEG-LS syntaxes below are all
        // turned down.
        EXPECT_FALSE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.1", "1.2.840.10008.1.2.4.70"));
        EXPECT_FALSE(
            jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.50"));
        EXPECT_FALSE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.5", "1.2.840.10008.1.2.1"));
        EXPECT_FALSE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.1"));
    }
    EXPECT_EQ(jcodec::DcmCodecList::size(), 0u);
    {
        // With an encoder alive the direction is the opposite, from uncompressed to JPEG. JPEG
        // 2000 is not accepted as a source.
        JEncode encoder;
        EXPECT_TRUE(jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2", "1.2.840.10008.1.2.4.57"));
        EXPECT_FALSE(
            jcodec::DcmCodecList::canChangeCoding("1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.57"));
    }
    EXPECT_FALSE(jcodec::DJEncoderRegistration::isRegistered());
    jcodec::DJEncoderRegistration::cleanup(); // when nothing is registered: nothing

    // The registry refuses what it cannot hold.
    DJCodecParameter parameter(ECC_lossyYCbCr, EDC_photometricInterpretation, EUC_default, EPC_default);
    // Null pointers must come back as an error status from both calls, while the parameter object
    // passed along is a real one.
    jcodec::DcmCodec* none = nullptr;
    EXPECT_TRUE(jcodec::DcmCodecList::registerCodec(none, nullptr, &parameter).bad());
    EXPECT_TRUE(jcodec::DcmCodecList::deregisterCodec(none).bad());
}

} // namespace
