// The JPEG 2000 codec layer: round trips through our encoder, a Part 10 file and our decoder (exact when
// lossless, close and about a tenth of the size when lossy); the fragment layout an encoder leaves; code
// streams split over fragments; refusal of code streams that do not fit the dataset.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "pixels/J2kRawSamples.h"
#include "pixels/JDecode.h"
#include "pixels/JEncode.h"
#include "tests/pixels/CodecFixture.h"

namespace {

using namespace codecdata;

// The UID set as destination syntax decides the encoder's mode: the first gives an exact result
// with the reversible colour transform, the second a lossy one with the irreversible transform.
const char kLossless[] = "1.2.840.10008.1.2.4.90";
const char kLossy[] = "1.2.840.10008.1.2.4.91";

// Samples of 1 or 2 bytes as numbers, signed or not.
std::vector<int32_t> Values(const std::vector<BYTE>& bytes, uint32_t bytesPerSample, bool isSigned) {
    std::vector<int32_t> v;
    // The bound drops an incomplete sample at the end rather than reading past the bytes.
    for (std::size_t i = 0; i + bytesPerSample <= bytes.size(); i += bytesPerSample) {
        // Two-byte samples are put together low byte first, and the cast to int16_t brings in the
        // sign: the bytes 0x00, 0xF8 read as 63488 unsigned and as -2048 signed.
        if (bytesPerSample == 1)
            v.push_back(isSigned ? static_cast<int8_t>(bytes[i]) : bytes[i]);
        else
            v.push_back(isSigned ? static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8)
                                 : (bytes[i] | bytes[i + 1] << 8));
    }
    return v;
}

// Holds the three stages of a round trip for the tests. RoundTrip has to run before `encoded`,
// `decoded` and `output` mean anything; afterwards a test may inspect or alter the datasets, or
// load "j2k.dcm" again for an unaltered copy.
class J2kCodecTest : public CodecTest {
protected:
    // Joins the logged lines so that a failed assertion can show what the codec reported.
    std::string LogText() const {
        std::string all;
        for (const auto& line : log.Lines())
            all += line + "\n";
        return all;
    }
    // The image written natively, read, encoded to `uid` in `encoded`, written as a Part 10 file, read
    // again into `decoded` and decoded there.
    void RoundTrip(const NativeImage& image, const char* uid) {
        WriteNative("native.dcm", image);
        Load(encoded, "native.dcm");
        // Encode takes its target from m_dstSyntax, so this has to be set between loading and
        // encoding. The same UID goes to WriteEncoded, which keeps the file's label in step with
        // its code streams.
        encoded.m_dstSyntax.SetFromUID(uid);
        // A fatal assertion in a helper ends only the helper. The test that called RoundTrip goes
        // on, with `decoded` and `output` as far as they had got.
        ASSERT_EQ(JEncode().Encode(&encoded), 1) << LogText();
        WriteEncoded("j2k.dcm", encoded, uid);
        Load(decoded, "j2k.dcm");
        ASSERT_EQ(JDecode().Decode(&decoded), 1) << LogText();
        // All frames lie one after another in the destination memory. The size check that follows
        // makes sure later comparisons work on the full length.
        output = Bytes(decoded.GetDstPixelMemory(), image.FrameBytes() * image.frames);
        ASSERT_EQ(output.size(), image.FrameBytes() * image.frames);
    }
    uint64_t CodeStreamBytes() const {
        uint64_t total = 0;
        // The first item is the offset table, so counting starts at the one after it. The loop has
        // no null check and relies on the chain ending in an item that is not 0xE000, the sequence
        // delimiter. The lengths include a padding byte where a code stream was odd.
        for (const IOD* item = encoded.FindElt(0x7FE0, 0x0010)->m_fragments->m_next;
             item->m_element == 0xE000; item = item->m_next)
            total += item->m_fragmentLength;
        return total;
    }

    DcmData encoded, decoded;
    std::vector<BYTE> output;
};

struct LosslessCase {
    // Used unchanged as the gtest name of the case, so it may hold only letters, digits and
    // underscores.
    const char* name;
    NativeImage image;
};

void PrintTo(const LosslessCase& c, std::ostream* os) {
    *os << c.name;
}

class J2kLossless : public J2kCodecTest, public ::testing::WithParamInterface<LosslessCase> {};

TEST_P(J2kLossless, RoundTripIsExact) {
    const NativeImage& image = GetParam().image;
    RoundTrip(image, kLossless);
    // The decoder delivers colour by pixel whatever the source layout was, so planar images are
    // compared in their interleaved order. For those cases the raw source bytes would not match
    // although each value is right.
    EXPECT_EQ(output, Interleaved(image));
    if (image.samples == 3) {
        // The encoder's colour label must not survive decoding: the samples are RGB again and
        // stored by pixel, and the dataset has to say so.
        EXPECT_EQ(Text(decoded, 0x0028, 0x0004), "RGB");
        EXPECT_EQ(Word(decoded, 0x0028, 0x0006), 0);
    }
}

NativeImage Noise16() {
    // All 16 bits are stored and unsigned, so any two random bytes form a valid sample. With fewer
    // stored bits the noise would reach above the precision and could not come back exactly.
    NativeImage image = MakeImage(48, 48, 1, 16, 16);
    // A fixed seed, and std::mt19937 gives the same sequence on every platform, so a failure can
    // be repeated.
    std::mt19937 random(11);
    for (BYTE& b : image.pixels)
        b = static_cast<BYTE>(random());
    return image;
}

INSTANTIATE_TEST_SUITE_P(Depths, J2kLossless,
                         ::testing::Values(LosslessCase{"mono_8bit", MakeImage(40, 56, 1, 8, 8)},
                                           LosslessCase{"mono_12bit", MakeImage(48, 40, 1, 16, 12)},
                                           LosslessCase{"mono_8bit_in_16bit", MakeImage(24, 16, 1, 16, 8)},
                                           LosslessCase{"mono_12bit_signed", MakeImage(40, 40, 1, 16, 12, 1)},
                                           LosslessCase{"mono_16bit_signed", MakeImage(32, 48, 1, 16, 16, 1)},
                                           LosslessCase{"rgb", MakeImage(32, 40, 3, 8, 8)},
                                           LosslessCase{"rgb_planar", MakeImage(40, 32, 3, 8, 8, 0, 1, 1)},
                                           LosslessCase{"rgb_12bit_planar",
                                                        MakeImage(16, 24, 3, 16, 12, 0, 1, 1)},
                                           LosslessCase{"frames_12bit", MakeImage(24, 32, 1, 16, 12, 0, 3)},
                                           LosslessCase{"tiny_3x5", MakeImage(3, 5, 1, 8, 8)},
                                           LosslessCase{"incompressible_16bit", Noise16()}),
                         [](const ::testing::TestParamInfo<LosslessCase>& info) { return info.param.name; });

TEST_F(J2kCodecTest, EncodingLabelsColourAsRctAndLeavesOneFragmentPerFrame) {
    // Planar colour with three frames, so that the relabelling to interleaved and the offsets of
    // later frames are both exercised.
    NativeImage image = MakeImage(24, 24, 3, 8, 8, 0, 3, 1);
    RoundTrip(image, kLossless);
    EXPECT_EQ(Text(encoded, 0x0028, 0x0004), "YBR_RCT");
    EXPECT_EQ(Word(encoded, 0x0028, 0x0006), 0); // components interleaved in the code stream
    const IOD* table = encoded.FindElt(0x7FE0, 0x0010)->m_fragments;
    // One 4-byte offset for each of the three frames.
    ASSERT_EQ(table->m_length, 12u);
    uint32_t expected = 0, k = 0;
    const IOD* item = table->m_next;
    // Walks the fragments beside the table. An offset counts from the first fragment's item
    // header, so each fragment adds its length and the 8 bytes of its header: if the first were
    // 100 bytes long, the second would start at 108.
    for (; item->m_element == 0xE000; item = item->m_next, ++k) {
        const BYTE* entry = table->m_value.get() + 4 * k;
        EXPECT_EQ(uint32_t(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24), expected);
        EXPECT_EQ(item->m_fragmentLength % 2, 0);
        expected += 8 + item->m_fragmentLength;
    }
    EXPECT_EQ(k, 3u);
    // The chain has to end in the sequence delimiter, on which the loops over fragments in these
    // tests rely.
    EXPECT_EQ(item->m_element, 0xE0DD);
}

struct LossyCase {
    const char* name;
    NativeImage image;
    // Lowest accepted peak signal-to-noise ratio, in decibels.
    double minimumPsnr;
};

void PrintTo(const LossyCase& c, std::ostream* os) {
    *os << c.name;
}

class J2kLossy : public J2kCodecTest, public ::testing::WithParamInterface<LossyCase> {};

// Lossy: the 9/7 wavelet at a tenth of the raw size, close to the original; colour through ICT.
TEST_P(J2kLossy, IsATenthOfTheRawSizeAndClose) {
    const NativeImage& image = GetParam().image;
    RoundTrip(image, kLossy);
    // The raw size counts only the stored bits. For 128 x 128 samples of 12 bits in 2 bytes that
    // is 32768 x 12 / 16 = 24576 bytes, so the code stream must lie between about 1229 and 2580
    // bytes. Using the 32768 allocated bytes would set the limits too high.
    const double raw = double(image.FrameBytes()) * image.bitsStored / (8.0 * image.BytesPerSample());
    EXPECT_LE(CodeStreamBytes(), raw * 0.105);
    // The lower limit catches an encoder that compresses far harder than asked, which the upper
    // limit alone would let through.
    EXPECT_GE(CodeStreamBytes(), raw * 0.05);
    const auto original = Values(image.pixels, image.BytesPerSample(), false);
    const auto result = Values(output, image.BytesPerSample(), false);
    // The mean of the squared differences over all samples, colour channels together, is the error
    // that goes into the ratio.
    double squares = 0;
    for (std::size_t i = 0; i < original.size(); ++i)
        squares += double(original[i] - result[i]) * (original[i] - result[i]);
    const double peak = double((1 << image.bitsStored) - 1);
    // The ratio is 10 log10(peak² / mean square error). At 12 bits the peak is 4095, so 40 dB
    // allows a root mean square error of about 41 grey levels; at 8 bits, 30 dB allows about 8.
    // The 1e-9 keeps the division defined if both images are equal.
    EXPECT_GE(10 * std::log10(peak * peak / (squares / double(original.size()) + 1e-9)),
              GetParam().minimumPsnr);
    if (image.samples == 3) {
        EXPECT_EQ(Text(encoded, 0x0028, 0x0004), "YBR_ICT");
        EXPECT_EQ(Text(decoded, 0x0028, 0x0004), "RGB");
    }
}

INSTANTIATE_TEST_SUITE_P(Images, J2kLossy,
                         ::testing::Values(LossyCase{"mono_12bit", MakeImage(128, 128, 1, 16, 12), 40.0},
                                           LossyCase{"rgb", MakeImage(96, 128, 3, 8, 8), 30.0}),
                         [](const ::testing::TestParamInfo<LossyCase>& info) { return info.param.name; });

// Rewrites the fragments of `encoded` in place, so a test calls RoundTrip first, then Split, and
// writes and loads the result to have it decoded from a file.
class SplitFragments : public J2kCodecTest {
protected:
    // The encoded dataset's frames re-wrapped with every code stream split in two fragments, with or without
    // the offset table, as the reader would leave them.
    void Split(bool keepTable) {
        IOD* pixels = encoded.FindElt(0x7FE0, 0x0010);
        // The encoded bytes lie in the element's destination memory, and each item's
        // m_fragmentOffset counts from the start of that memory.
        CMemory* store = pixels->m_dstPixels.get();
        std::vector<std::vector<BYTE>> parts;
        // Cuts whatever fragments `encoded` holds at the time of the call, so a second call halves
        // the halves. The bytes are copied into `parts` before the element is stored anew, because
        // the pointers into the old memory need not outlive that.
        for (const IOD* item = pixels->m_fragments->m_next; item->m_element == 0xE000; item = item->m_next) {
            const BYTE* p = store->GetData() + item->m_fragmentOffset;
            // The mask rounds the first part down to an even length: 102 bytes give 51, then 50,
            // and leave 52. Both parts are even, so storing them adds no padding. A zero byte
            // after an odd first part would land in the middle of the code stream and spoil it.
            const int32_t half = item->m_fragmentLength / 2 & ~1;
            parts.emplace_back(p, p + half);
            parts.emplace_back(p + half, p + item->m_fragmentLength);
        }
        // The call gets its own copy, so `parts` keeps its count for the number of frames below,
        // whatever happens to the argument.
        std::vector<std::vector<BYTE>> copy = parts;
        ASSERT_TRUE(StoreEncodedFrames(encoded, *pixels, copy));
        // Table entries of the frames: every other fragment starts one.
        IOD* table = pixels->m_fragments;
        // StoreEncodedFrames wrote one offset for every fragment. They are saved first, because
        // the table is then rewritten in its own buffer.
        std::vector<BYTE> entries(table->m_value.get(), table->m_value.get() + table->m_length);
        const uint32_t frames = static_cast<uint32_t>(parts.size() / 2);
        // Three frames in six fragments had 24 bytes of offsets and keep 12; a length of 0 stands
        // for an empty table. The buffer itself is not resized, so the shorter list fits.
        table->m_length = keepTable ? 4 * frames : 0;
        // Entry 2k, at byte 8k, is the offset of the fragment that starts frame k: with six
        // fragments the entries 0, 2 and 4 are kept.
        for (uint32_t k = 0; k < frames; ++k)
            std::memcpy(table->m_value.get() + 4 * k, entries.data() + 8 * k, 4);
    }
};

TEST_F(SplitFragments, OneFrameSplitOverFragmentsIsOneCodeStream) {
    const NativeImage image = MakeImage(32, 32, 1, 16, 12);
    RoundTrip(image, kLossless);
    // No table is needed here: with a single frame, all the fragments can only belong to it.
    Split(false);
    WriteEncoded("split.dcm", encoded, kLossless);
    DcmData split;
    Load(split, "split.dcm");
    ASSERT_EQ(JDecode().Decode(&split), 1) << LogText();
    EXPECT_EQ(Bytes(split.GetDstPixelMemory(), image.FrameBytes()), image.pixels);
}

TEST_F(SplitFragments, FramesSplitOverFragmentsFollowTheOffsetTable) {
    const NativeImage image = MakeImage(16, 24, 1, 8, 8, 0, 3);
    RoundTrip(image, kLossless);
    // With the table kept, each offset marks the first fragment of a frame, and the fragments up
    // to the next offset continue the same code stream.
    Split(true);
    WriteEncoded("split.dcm", encoded, kLossless);
    DcmData split;
    Load(split, "split.dcm");
    ASSERT_EQ(JDecode().Decode(&split), 1) << LogText();
    EXPECT_EQ(Bytes(split.GetDstPixelMemory(), image.FrameBytes() * 3), image.pixels);

    // Without the table six fragments cannot be told apart into three frames.
    Split(false);
    WriteEncoded("untabled.dcm", encoded, kLossless);
    DcmData untabled;
    Load(untabled, "untabled.dcm");
    // The decoder has to refuse rather than guess a grouping, since a wrong one would join pieces
    // of different frames.
    EXPECT_EQ(JDecode().Decode(&untabled), 0);
    EXPECT_TRUE(log.Contains("encapsulated pixel data: the fragments cannot be matched to the frames"));
}

TEST_F(J2kCodecTest, FrameByFrameDecodesTheCurrentFragmentOnly) {
    const NativeImage image = MakeImage(16, 16, 1, 16, 12, 0, 3);
    RoundTrip(image, kLossless);
    std::vector<FragmentRef> fragments;
    ASSERT_TRUE(ListFragments(decoded, *decoded.GetOrgPixelMemory(), fragments));
    std::vector<BYTE> second;
    // The second code stream is copied out before the memory it comes from is allocated again for
    // it alone.
    ASSERT_TRUE(ReadFragmentBytes(*decoded.GetOrgPixelMemory(), fragments[1], second));
    CMemory* stored = decoded.GetOrgPixelMemory();
    ASSERT_TRUE(stored->AllocMemory(static_cast<uint32_t>(second.size())));
    ASSERT_TRUE(stored->Write(second.data(), static_cast<uint32_t>(second.size())));
    // In this state the stored memory holds just the code stream of the current frame, although
    // the dataset still describes three frames and the fragment list has all their offsets. Decode
    // must take the memory from its start and not look up fragment 1 in it.
    decoded.m_framesOnDemandState = 1;
    decoded.m_currentFrameIndex = 1;
    ASSERT_EQ(JDecode().Decode(&decoded), 1) << LogText();
    // The destination is one frame long, 16 x 16 x 2 = 512 bytes, and not three. The expected
    // pixels are therefore bytes 512 to 1023 of the source image.
    EXPECT_EQ(decoded.GetDstPixelMemory()->GetLength(), image.FrameBytes());
    EXPECT_EQ(Bytes(decoded.GetDstPixelMemory(), image.FrameBytes()),
              std::vector<BYTE>(image.pixels.begin() + image.FrameBytes(),
                                image.pixels.begin() + 2 * image.FrameBytes()));
}

// A code stream whose sign disagrees with Pixel Representation (some encoders label every stream one way)
// is decoded as the dataset says: its bits of precision are the sample, sign-extended exactly when Pixel
// Representation is 1. A signed CT labelled unsigned in its stream would otherwise show its air white.
TEST_F(J2kCodecTest, StreamSignDisagreeingWithPixelRepresentationFollowsTheDataset) {
    struct Case {
        const char* name;
        WORD bitsStored, representation; // of the image; the stream is labelled the other way
    };
    const Case cases[] = {{"signed 12-bit, stream unsigned", 12, 1},
                          {"unsigned 12-bit, stream signed", 12, 0},
                          {"signed 16-bit, stream unsigned", 16, 1},
                          {"signed 10-bit, stream unsigned", 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeImage image = MakeImage(32, 40, 1, 16, c.bitsStored, c.representation);
        // Labelled the other way, the encoder writes the stream with the other sign.
        NativeImage relabelled = image;
        relabelled.representation = c.representation ? 0 : 1;
        WriteNative("native.dcm", relabelled);
        DcmData source, copy;
        Load(source, "native.dcm");
        source.m_dstSyntax.SetFromUID(kLossless);
        ASSERT_EQ(JEncode().Encode(&source), 1) << LogText();
        // Only the dataset is put right, after encoding; the code stream keeps the sign it was
        // written with. Setting this before Encode would make both agree and the case would test
        // nothing.
        SetWordValue(source, 0x0028, 0x0103, c.representation);
        WriteEncoded("j2k.dcm", source, kLossless);
        Load(copy, "j2k.dcm");
        // Confirms that the corrected value reached the file, so that the comparison below really
        // has a stream and a dataset that disagree.
        ASSERT_EQ(Word(copy, 0x0028, 0x0103), c.representation);
        ASSERT_EQ(JDecode().Decode(&copy), 1) << LogText();
        // A signed 12-bit -1 is 0xFFF in the stream, where an unsigned label makes it 4095. It has
        // to come out as 0xFFFF, which reads as -1 in 16 bits. With Pixel Representation 0 the
        // same bits have to stay 4095.
        EXPECT_EQ(Values(Bytes(copy.GetDstPixelMemory(), image.FrameBytes()), 2, c.representation),
                  Values(image.pixels, 2, c.representation));
    }
}

// A code stream whose size, components or depth the dataset cannot hold is refused before it is decoded,
// with a log line; so is a dataset without the bit depths.
TEST_F(J2kCodecTest, RefusesCodeStreamsThatDoNotFitTheDataset) {
    // Leaves a valid "j2k.dcm" behind. Each case loads it anew, so one change does not carry over
    // to the next.
    RoundTrip(MakeImage(32, 32, 1, 16, 12), kLossless);
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(DcmData&);
        const char* logged;
    };
    const char kMismatch[] =
        "jpeg2000 decode: the code stream does not match the image size, components or depth";
    // Each change breaks one agreement with a stream of 32 x 32 pixels, one component and 12 bits.
    // Bits Allocated 8 fails because 12 bits do not fit one byte. A second frame is refused
    // earlier, when one fragment has to serve two frames, hence its different message.
    const Case cases[] = {
        {"more rows", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0010, 33); }, kMismatch},
        {"fewer columns", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0011, 16); }, kMismatch},
        {"three samples", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0002, 3); }, kMismatch},
        {"one byte per sample", [](DcmData& d) { SetWordValue(d, 0x0028, 0x0100, 8); }, kMismatch},
        {"no bits allocated", [](DcmData& d) { d.DeleteElt(0x0028, 0x0100); },
         "jpeg2000 decode: Bits Allocated, Bits Stored or the image size missing or not valid"},
        {"two frames", [](DcmData& d) { SetTextValue(d, 0x0028, 0x0008, "2"); },
         "encapsulated pixel data: the fragments cannot be matched to the frames"},
    };
    for (const Case& c : cases) {
        DcmData copy;
        Load(copy, "j2k.dcm");
        c.change(copy);
        EXPECT_EQ(JDecode().Decode(&copy), 0) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << "\n" << LogText();
    }
}

// The header is checked before the library lays out its tiles: a code stream claiming a myriad of tiny
// tiles is refused at once, whatever follows.
TEST_F(J2kCodecTest, HeaderClaimingTinyTilesIsRefusedBeforeDecoding) {
    const NativeImage image = MakeImage(64, 64, 1, 8, 8);
    RoundTrip(image, kLossless);
    IOD* fragment = decoded.FindElt(0x7FE0, 0x0010)->m_fragments->m_next;
    // Four bytes in, past the start marker and the marker of the size segment, so `siz` points at
    // the segment's length field. The assertion confirms the marker just before it, so that the
    // writes below go into this segment and nowhere else.
    BYTE* siz = decoded.GetOrgPixelMemory()->GetData() + fragment->m_fragmentOffset + 4;
    ASSERT_EQ(siz[-2] << 8 | siz[-1], 0xFF51);
    for (int k : {24, 28}) // tile width and height: 2 x 2 pixels
        siz[k] = siz[k + 1] = siz[k + 2] = 0, siz[k + 3] = 2;
    // RoundTrip has already decoded this dataset once without error; only the bytes in memory have
    // changed since, so the refusal comes from them.
    EXPECT_EQ(JDecode().Decode(&decoded), 0);
    EXPECT_TRUE(
        log.Contains("jpeg2000 decode: the code stream does not match the image size, components or depth"));
}

// A code stream in a JP2 file wrapper (signature, file type, header and code stream boxes) decodes too.
TEST_F(J2kCodecTest, CodeStreamInAJp2WrapperDecodes) {
    const NativeImage image = MakeImage(24, 32, 1, 16, 12);
    RoundTrip(image, kLossless);
    std::vector<FragmentRef> fragments;
    ASSERT_TRUE(ListFragments(decoded, *decoded.GetOrgPixelMemory(), fragments));
    std::vector<BYTE> stream;
    ASSERT_TRUE(ReadFragmentBytes(*decoded.GetOrgPixelMemory(), fragments[0], stream));
    // A box is a 4-byte length, high byte first, a 4-character type and the content. The length
    // counts its own 8 header bytes too, so the 14 bytes of the image header make a box of 22.
    auto box = [](const char* type, const std::string& content) {
        std::string b;
        const uint32_t size = static_cast<uint32_t>(8 + content.size());
        for (int shift : {24, 16, 8, 0})
            b += static_cast<char>(size >> shift);
        // The explicit length takes exactly the four characters of the type.
        return b + std::string(type, 4) + content;
    };
    // The length is passed because the literal is full of zero bytes, and the constructor without
    // it would stop at the first one. Height comes before width, and the depth is stored less one,
    // so 12 bits appear as 0x0B.
    const std::string ihdr =
        std::string("\0\0\0\x18\0\0\0\x20\0\x01\x0B\x07\0\0", 14); // 24 x 32, 1 component, 12 bits
    const std::string colr = std::string("\x01\0\0\0\0\0\x11", 7); // greyscale
    // Header and colour boxes are nested inside "jp2h", so they are built first and their full
    // size goes into its length. The code stream is wrapped as it is.
    std::string file = std::string("\0\0\0\x0CjP  \r\n\x87\n", 12) +
                       box("ftyp", std::string("jp2 \0\0\0\0jp2 ", 12)) +
                       box("jp2h", box("ihdr", ihdr) + box("colr", colr)) +
                       box("jp2c", std::string(stream.begin(), stream.end()));
    std::vector<BYTE> frame;
    // DecodeFrame works without a dataset and takes columns before rows, 32 and then 24, while
    // MakeImage above was given rows first.
    ASSERT_TRUE(
        JDecode::DecodeFrame(reinterpret_cast<const BYTE*>(file.data()), file.size(), 32, 24, 1, 16, frame))
        << LogText();
    EXPECT_EQ(frame, image.pixels);
}

// Fragments of odd length get a zero byte; the table counts 8 header bytes per fragment before.
TEST_F(J2kCodecTest, StoredFragmentsArePaddedToEvenLength) {
    DcmData data;
    IOD* pixels = data.CreateElt(0x7FE0, 0x0010);
    // Lengths of 3, 4 and 5 bytes put an even fragment between two odd ones, so padding has to be
    // added where needed and left out where not.
    std::vector<std::vector<BYTE>> frames = {{1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11, 12}};
    ASSERT_TRUE(StoreEncodedFrames(data, *pixels, frames));
    const IOD* table = pixels->m_fragments;
    ASSERT_EQ(table->m_length, 12u);
    // Each offset adds the padded length and 8 header bytes: 0 + 8 + 4 = 12, then 12 + 8 + 4 = 24.
    // Unpadded lengths would give 11 and 23.
    const uint32_t offsets[] = {0, 12, 24};
    const int32_t lengths[] = {4, 4, 6};
    const IOD* item = table->m_next;
    for (int k = 0; k < 3; ++k, item = item->m_next) {
        const BYTE* entry = table->m_value.get() + 4 * k;
        EXPECT_EQ(uint32_t(entry[0] | entry[1] << 8 | entry[2] << 16 | entry[3] << 24), offsets[k]);
        EXPECT_EQ(item->m_fragmentLength, lengths[k]);
        EXPECT_EQ(item->m_length, static_cast<DWORD>(lengths[k]));
    }
    EXPECT_EQ(item->m_element, 0xE0DD);
    // 4 + 4 + 6 = 14 bytes: the padding lies in the stored memory itself and is not just counted
    // in the lengths.
    EXPECT_EQ(Bytes(data.GetDstPixelMemory(), 14),
              (std::vector<BYTE>{1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0}));
}

// The raw-sample routines keep values to their precision and never write past the caller's buffer.
TEST(J2kRawSamples, ImportKeepsPrecisionAndExportClampsWithinTheBuffer) {
    const BYTE samples[] = {0xFF, 0x0F, 0x00, 0xF8, 0x34, 0x12}; // 4095, -2048 (sign-extended), 0x1234
    // Three signed samples of 12 bits, each in 2 bytes. Only the low 12 bits count, and bit 11 is
    // the sign: 0x0FFF gives -1 and 0xF800 keeps 0x800, which is -2048. 0x1234 keeps 0x234, which
    // is positive.
    OpjImagePtr image = ImportRawSamples(samples, sizeof samples, 3, 1, true, 1, 12, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->comps[0].data[0], -1); // 0xFFF as 12-bit signed
    EXPECT_EQ(image->comps[0].data[1], -2048);
    EXPECT_EQ(image->comps[0].data[2], 0x234); // the bits above the precision are not the sample's
    // A buffer one byte short of three samples is refused, and so are 12 bits said to lie in one
    // byte.
    EXPECT_FALSE(ImportRawSamples(samples, sizeof samples - 1, 3, 1, true, 1, 12, 2));
    EXPECT_FALSE(ImportRawSamples(samples, sizeof samples, 3, 1, true, 1, 12, 1));

    // Puts a value into the image that no 12-bit signed sample can hold, as lossy decoding may
    // produce. Export has to stop it at 2047; keeping just the low bits of 5000 would give 904.
    image->comps[0].data[2] = 5000; // beyond the 12-bit signed range
    BYTE out[8] = {};
    EXPECT_EQ(ExportRawSamples(image.get(), out, 6, 2), 0);
    EXPECT_EQ(Values(std::vector<BYTE>(out, out + 6), 2, true), (std::vector<int32_t>{-1, -2048, 2047}));
    // The size is checked for the whole image before success is reported: three samples of 2 bytes
    // need 6, so 5 is an error and not a shorter export.
    EXPECT_EQ(ExportRawSamples(image.get(), out, 5, 2), -1);
    EXPECT_EQ(ExportRawSamples(image.get(), out, 8, 1), -1); // 12 bits do not fit one byte
}

// Code streams of another encoder (opj_compress of OpenJPEG's tools, from images given by formula): four
// tiles with SOP and EPH markers and RPCL order, signed 12-bit grey; and colour with the reversible colour
// transform. Both decode exactly.
// opj_compress -F 16,12,1,12,s -n 3 -b 8,8 -t 8,8 -p RPCL -SOP -EPH: v = (37x + 101y) mod 4096 - 2048
const BYTE kOtherEncoderGrey[] = {
    0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x0C, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x8B, 0x01, 0x01, 0xFF, 0x52, 0x00, 0x0C, 0x06, 0x02,
    0x00, 0x01, 0x00, 0x02, 0x01, 0x01, 0x00, 0x01, 0xFF, 0x5C, 0x00, 0x0A, 0x40, 0x60, 0x68, 0x68, 0x70,
    0x68, 0x68, 0x70, 0xFF, 0x64, 0x00, 0x25, 0x00, 0x01, 0x43, 0x72, 0x65, 0x61, 0x74, 0x65, 0x64, 0x20,
    0x62, 0x79, 0x20, 0x4F, 0x70, 0x65, 0x6E, 0x4A, 0x50, 0x45, 0x47, 0x20, 0x76, 0x65, 0x72, 0x73, 0x69,
    0x6F, 0x6E, 0x20, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x52, 0x00, 0x01, 0xFF, 0x93, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x00, 0xDF, 0xE0, 0x20, 0xFF, 0x92, 0x07,
    0x81, 0x52, 0x67, 0xC5, 0xAA, 0x70, 0x7F, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x01, 0xC0, 0x7D, 0xA0, 0x90,
    0x3F, 0x00, 0x40, 0xFF, 0x92, 0x0C, 0xFF, 0x61, 0xC7, 0x0B, 0x37, 0xFE, 0xCF, 0xFF, 0x91, 0x00, 0x04,
    0x00, 0x02, 0xC0, 0x3E, 0xA0, 0x58, 0x0F, 0xB4, 0x18, 0xFF, 0x92, 0x22, 0x1A, 0x08, 0x5D, 0x8F, 0x03,
    0x7E, 0x93, 0xAC, 0x9D, 0x5F, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x01, 0x00, 0x00, 0x00, 0x51, 0x00, 0x01,
    0xFF, 0x93, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x00, 0xCF, 0xE4, 0x1C, 0xFF, 0x92, 0x08, 0x7D, 0x08, 0x8D,
    0x0A, 0x45, 0x31, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x01, 0xC0, 0x7D, 0xA0, 0x90, 0x3F, 0x00, 0x40, 0xFF,
    0x92, 0x0C, 0xFF, 0x61, 0xC7, 0x0B, 0x37, 0xFE, 0xCF, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x02, 0xC0, 0x3E,
    0xA0, 0x58, 0x0F, 0xB4, 0x18, 0xFF, 0x92, 0x22, 0x1A, 0x08, 0x5D, 0x8F, 0x03, 0x7E, 0x93, 0xAC, 0x9D,
    0x5F, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x00, 0x00, 0x49, 0x00, 0x01, 0xFF, 0x93, 0xFF, 0x91,
    0x00, 0x04, 0x00, 0x00, 0xCF, 0xE4, 0x10, 0xFF, 0x92, 0x05, 0xE7, 0xF2, 0xEF, 0xFF, 0x91, 0x00, 0x04,
    0x00, 0x01, 0xC0, 0x7D, 0xA0, 0x50, 0x3F, 0x00, 0x40, 0xFF, 0x92, 0x0B, 0x63, 0x01, 0x99, 0x52, 0x7F,
    0xFF, 0x91, 0x00, 0x04, 0x00, 0x02, 0xC0, 0x3E, 0xA0, 0x38, 0x0F, 0xB4, 0x14, 0xFF, 0x92, 0x15, 0x86,
    0x8B, 0x0B, 0x40, 0xCB, 0x37, 0x6D, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x03, 0x00, 0x00, 0x00, 0x49, 0x00,
    0x01, 0xFF, 0x93, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x00, 0xC7, 0xEC, 0x08, 0xFF, 0x92, 0x08, 0x2B, 0x17,
    0xBF, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x01, 0xC0, 0x7D, 0xA0, 0x50, 0x3F, 0x00, 0x40, 0xFF, 0x92, 0x0B,
    0x63, 0x01, 0x99, 0x52, 0x7F, 0xFF, 0x91, 0x00, 0x04, 0x00, 0x02, 0xC0, 0x3E, 0xA0, 0x38, 0x0F, 0xB4,
    0x14, 0xFF, 0x92, 0x15, 0x86, 0x8B, 0x0B, 0x40, 0xCB, 0x37, 0x6D, 0xFF, 0xD9,
};
// opj_compress -n 2 of an 8 x 6 PPM: R = 32x mod 256, G = 40y mod 256, B = (7xy + 13) mod 256
const BYTE kOtherEncoderColour[] = {
    0xFF, 0x4F, 0xFF, 0x51, 0x00, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x07, 0x01, 0x01, 0x07, 0x01, 0x01, 0x07, 0x01, 0x01,
    0xFF, 0x52, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x04, 0x04, 0x00, 0x01, 0xFF, 0x5C, 0x00,
    0x07, 0x40, 0x40, 0x48, 0x48, 0x50, 0xFF, 0x64, 0x00, 0x25, 0x00, 0x01, 0x43, 0x72, 0x65, 0x61, 0x74,
    0x65, 0x64, 0x20, 0x62, 0x79, 0x20, 0x4F, 0x70, 0x65, 0x6E, 0x4A, 0x50, 0x45, 0x47, 0x20, 0x76, 0x65,
    0x72, 0x73, 0x69, 0x6F, 0x6E, 0x20, 0x32, 0x2E, 0x35, 0x2E, 0x30, 0xFF, 0x90, 0x00, 0x0A, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xFF, 0x93, 0xCF, 0xB4, 0x34, 0x08, 0x37, 0x12, 0x46, 0x84, 0xCE,
    0x86, 0x51, 0x1B, 0x85, 0x45, 0x5F, 0x3B, 0xDF, 0x80, 0x68, 0x0E, 0x5E, 0x7A, 0x38, 0xAD, 0x54, 0x84,
    0x01, 0x2A, 0x18, 0x09, 0x90, 0x90, 0xDF, 0x80, 0x70, 0x0E, 0x41, 0x9E, 0xF0, 0xB6, 0x75, 0xE8, 0x91,
    0x55, 0xAA, 0x00, 0xFB, 0xCE, 0x81, 0xC0, 0xF9, 0x03, 0x41, 0xF3, 0x86, 0x83, 0xEA, 0x06, 0x1B, 0xB5,
    0xD9, 0x15, 0xA7, 0xDF, 0x0C, 0xB8, 0x58, 0x21, 0x98, 0x5F, 0x21, 0x77, 0x08, 0x92, 0x90, 0x3B, 0xC3,
    0xEA, 0x04, 0x87, 0xD4, 0x0D, 0x1F, 0x80, 0x20, 0x21, 0x86, 0xC3, 0x81, 0x0E, 0x4A, 0x0F, 0x93, 0x12,
    0xC5, 0x21, 0x77, 0x21, 0xBF, 0xC3, 0xEA, 0x03, 0x87, 0xD4, 0x0A, 0x1B, 0xF5, 0x0F, 0x0E, 0x3F, 0x19,
    0x0F, 0x7F, 0xFF, 0xD9,
};

TEST(J2kOtherEncoder, CodeStreamsDecodeExactly) {
    struct Case {
        const char* name;
        const BYTE* bytes;
        std::size_t length;
        WORD columns, rows, samples, bitsAllocated;
        // Gives the expected sample from its position, so no reference image has to be stored
        // beside the code stream.
        int (*value)(int x, int y, int sample);
    };
    // The grey values run from -2048 at the first pixel to 37 x 15 + 101 x 11 - 2048 = -382 at the
    // last, so all are negative and a lost sign would spoil each one. In the colour image blue
    // wraps once, at the last pixel: 7 x 7 x 5 + 13 = 258 becomes 2.
    const Case cases[] = {
        {"grey 12-bit signed, tiled", kOtherEncoderGrey, sizeof kOtherEncoderGrey, 16, 12, 1, 16,
         [](int x, int y, int) { return (37 * x + 101 * y) % 4096 - 2048; }},
        {"colour", kOtherEncoderColour, sizeof kOtherEncoderColour, 8, 6, 3, 8,
         [](int x, int y, int s) {
             return s == 0 ? 32 * x % 256 : s == 1 ? 40 * y % 256 : (7 * x * y + 13) % 256;
         }},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> frame;
        ASSERT_TRUE(
            JDecode::DecodeFrame(c.bytes, c.length, c.columns, c.rows, c.samples, c.bitsAllocated, frame))
            << c.name;
        std::vector<int32_t> expected;
        // Rows, then columns, then samples: the interleaved order in which DecodeFrame returns a
        // frame.
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.columns; ++x)
                for (int s = 0; s < c.samples; ++s)
                    expected.push_back(c.value(x, y, s));
        // DecodeFrame is not told the sign, so for the grey case it comes from the code stream.
        // The 12-bit values are expected sign-extended to 16 bits, and the 8-bit colour samples
        // are read as unsigned.
        EXPECT_EQ(Values(frame, c.bitsAllocated > 8 ? 2 : 1, c.bitsAllocated > 8), expected) << c.name;
    }
}

} // namespace
