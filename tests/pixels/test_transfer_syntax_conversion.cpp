// The transfer-syntax conversion of Pixel Data: files compressed by dcmcjpeg decode for display to what
// dcmdjpeg gives (exactly the native pixels when lossless); native data converted to every syntax the codecs
// write and laid out by CompressPixelData comes back through our reader and decoder and through dcmdjpeg; a
// frame that fails fails the whole call with a log line and leaves the dataset as it was; RLE, JPEG-LS and
// deflate are refused; the same syntax re-wraps the stored fragments byte for byte; the sample preparation
// keeps the values the pixels stand for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/cFMM.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "tests/pixels/CodecFixture.h"
#include "tests/support/DcmDataTestAccess.h"

namespace {

using namespace codecdata;

const char kExplicitLE[] = "1.2.840.10008.1.2.1";
const char kBigEndian[] = "1.2.840.10008.1.2.2";
const char kBaseline[] = "1.2.840.10008.1.2.4.50";
const char kExtended[] = "1.2.840.10008.1.2.4.51";
const char kLosslessSV1[] = "1.2.840.10008.1.2.4.70";
const char kJ2kLossless[] = "1.2.840.10008.1.2.4.90";
const char kJ2kLossy[] = "1.2.840.10008.1.2.4.91";
const char kRle[] = "1.2.840.10008.1.2.5";

// 16-bit little-endian samples as signed or unsigned numbers.
std::vector<int32_t> Words(const std::vector<BYTE>& bytes, bool isSigned) {
    std::vector<int32_t> v;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const int32_t w = bytes[i] | bytes[i + 1] << 8;
        v.push_back(isSigned && w >= 32768 ? w - 65536 : w);
    }
    return v;
}

// The largest and the mean difference between samples of 1 or 2 bytes.
struct Difference {
    int largest = INT32_MAX;
    double mean = 1e9;
};

Difference Compare(const std::vector<BYTE>& a, const std::vector<BYTE>& b, bool words) {
    Difference d;
    if (a.size() != b.size() || a.empty())
        return d;
    const std::vector<int32_t> x = words ? Words(a, true) : std::vector<int32_t>(a.begin(), a.end());
    const std::vector<int32_t> y = words ? Words(b, true) : std::vector<int32_t>(b.begin(), b.end());
    d.largest = 0;
    double sum = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        d.largest = std::max(d.largest, std::abs(x[i] - y[i]));
        sum += std::abs(x[i] - y[i]);
    }
    d.mean = sum / double(x.size());
    return d;
}

int MaxDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b, bool words) {
    return Compare(a, b, words).largest;
}

// A monochrome image of the given 16-bit samples (one frame of `columns` x `rows`).
NativeImage Samples16(WORD rows, WORD columns, WORD bitsStored, WORD representation,
                      const std::vector<int>& v) {
    NativeImage image;
    image.rows = rows;
    image.columns = columns;
    image.bitsAllocated = 16;
    image.bitsStored = bitsStored;
    image.representation = representation;
    image.pixels.assign(image.FrameBytes(), 0);
    for (std::size_t i = 0; i < v.size() && i < std::size_t{rows} * columns; ++i)
        image.Put(i, v[i]);
    return image;
}

std::vector<int> Ramp(int from, int to, std::size_t count) {
    std::vector<int> v(count);
    for (std::size_t i = 0; i < count; ++i)
        v[i] = from + static_cast<int>((int64_t{to} - from) * int64_t(i) / int64_t(count - 1));
    return v;
}

class Conversion : public CodecTest {
protected:
    std::string LogText() const {
        std::string all;
        for (const auto& line : log.Lines())
            all += line + "\n";
        return all;
    }

    // The dataset as the writer lays it out in an explicit VR little endian destination: the attributes a
    // decoder needs, then Pixel Data's tag, VR and reserved bytes followed by what CompressPixelData or
    // DecompressPixelData append.
    std::string WrittenFile(DcmData& data) {
        std::string body;
        auto element = [&body](WORD group, WORD number, const char* vr, std::string value) {
            if (value.size() & 1)
                value += std::strcmp(vr, "UI") == 0 ? '\0' : ' ';
            Put16(body, group);
            Put16(body, number);
            body += vr;
            Put16(body, static_cast<WORD>(value.size()));
            body += value;
        };
        const struct {
            WORD group, number;
            const char* vr;
        } tags[] = {{0x0008, 0x0008, "CS"}, {0x0008, 0x0016, "UI"}, {0x0008, 0x0018, "UI"},
                    {0x0008, 0x2111, "ST"}, {0x0028, 0x0002, "US"}, {0x0028, 0x0004, "CS"},
                    {0x0028, 0x0006, "US"}, {0x0028, 0x0008, "IS"}, {0x0028, 0x0010, "US"},
                    {0x0028, 0x0011, "US"}, {0x0028, 0x0100, "US"}, {0x0028, 0x0101, "US"},
                    {0x0028, 0x0102, "US"}, {0x0028, 0x0103, "US"}, {0x0028, 0x1052, "DS"},
                    {0x0028, 0x1053, "DS"}, {0x0028, 0x2110, "CS"}, {0x0028, 0x2112, "DS"}};
        for (const auto& t : tags) {
            if (!data.FindElt(t.group, t.number))
                continue;
            std::string value;
            if (std::strcmp(t.vr, "US") == 0)
                Put16(value, Word(data, t.group, t.number));
            else
                value = Text(data, t.group, t.number);
            element(t.group, t.number, t.vr, value);
        }
        IOD* pixels = data.FindElt(0x7FE0, 0x0010);
        EXPECT_NE(pixels, nullptr);
        if (!pixels)
            return "";
        Put16(body, 0x7FE0);
        Put16(body, 0x0010);
        body += data.m_dstSyntax.IsEncapsulated() || pixels->m_vr == VR_OB ? "OB" : "OW";
        Put16(body, 0);
        Buffer buffer;
        const int ok = data.m_dstSyntax.IsEncapsulated() ? CompressPixelData(data, buffer, pixels)
                                                         : DecompressPixelData(data, buffer, pixels);
        EXPECT_EQ(ok, 1) << LogText();
        body.append(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
        return Part10(body, data.m_sopClassUID.GetText(), data.m_sopInstanceUID.GetText(),
                      data.m_dstSyntax.GetUID().GetText());
    }

    // The bytes of the file after Pixel Data's tag, VR and reserved bytes: the value as the file holds it.
    std::string PixelValue(const std::string& name) {
        const std::string file = dir.Read(name);
        const std::string tag("\xE0\x7F\x10\x00OB\x00\x00", 8);
        const std::size_t at = file.rfind(tag);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? "" : file.substr(at + tag.size());
    }
};

// ---- decoding for display

struct DecodeCase {
    const char* name;
    const char* option; // dcmcjpeg's process
    NativeImage image;
    bool lossless;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class DecodeForDisplay : public Conversion, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeForDisplay, GivesWhatDcmdjpegGives) {
    const DecodeCase& c = GetParam();
    WriteNative("native.dcm", c.image);
    Tool(std::string("dcmcjpeg ") + c.option + " native.dcm jpeg.dcm");
    Tool("dcmdjpeg jpeg.dcm reference.dcm");
    DcmData data, reference;
    Load(data, "jpeg.dcm");
    Load(reference, "reference.dcm");
    const std::vector<BYTE> expected = All(reference.GetOrgPixelMemory());
    CMemory* native = GetNativePixelMemory(data);
    ASSERT_NE(native, nullptr) << LogText();
    EXPECT_EQ(Bytes(native, expected.size()), expected);
    if (c.lossless) {
        EXPECT_EQ(Bytes(native, c.image.pixels.size()), Interleaved(c.image));
    }
    EXPECT_EQ(data.GetConversionState(), kConversionDecoded);
    EXPECT_STREQ(data.m_dstSyntax.GetUID().GetText(), kExplicitLE);
    EXPECT_EQ(data.FindElt(0x7FE0, 0x0010)->m_length, native->GetLength());
    EXPECT_EQ(Text(data, 0x0028, 0x0004), Text(reference, 0x0028, 0x0004));
    // Asked again, the image is not decoded again.
    EXPECT_EQ(GetNativePixelMemory(data), native);
}

INSTANTIATE_TEST_SUITE_P(
    FixtureSyntaxes, DecodeForDisplay,
    ::testing::Values(DecodeCase{"lossless_sv1_8bit_frames", "+e1", MakeImage(24, 32, 1, 8, 8, 0, 3), true},
                      DecodeCase{"lossless_sv6_16bit", "+el", MakeImage(32, 24, 1, 16, 16), true},
                      DecodeCase{"lossless_signed_12bit", "+e1", MakeImage(32, 32, 1, 16, 12, 1), true},
                      DecodeCase{"lossless_rgb_planar", "+e1", MakeImage(24, 40, 3, 8, 8, 0, 1, 1), true},
                      DecodeCase{"baseline_rgb", "+eb", MakeImage(32, 48, 3, 8, 8, 0, 2), false},
                      DecodeCase{"extended_12bit_frames", "+ee", MakeImage(32, 32, 1, 16, 12, 0, 3), false},
                      DecodeCase{"spectral_8bit", "+es", MakeImage(32, 40, 1, 8, 8), false},
                      DecodeCase{"progressive_12bit", "+ep", MakeImage(40, 32, 1, 16, 12), false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Frames decoded one at a time each start from the file's colour model: later frames of a YBR JPEG are
// turned into RGB like the first.
TEST_F(Conversion, FramesDecodedOneByOneKeepTheFilesColourModel) {
    WriteNative("native.dcm", MakeImage(32, 40, 3, 8, 8, 0, 3));
    Tool("dcmcjpeg +eb native.dcm jpeg.dcm");
    const std::string path = winpath::FromNative(dir / "jpeg.dcm");
    DcmData* whole = nullptr;
    ASSERT_NE(LoadDicomImage(path.c_str(), &whole, 1, nullptr, nullptr, 1), nullptr) << LogText();
    std::unique_ptr<DcmData> wholeOwner(whole);
    DcmData* onDemand = nullptr;
    cFMM file;
    ASSERT_TRUE(LoadDicomFile(path.c_str(), onDemand, &file, nullptr, nullptr));
    std::unique_ptr<DcmData> owner(onDemand);
    for (int n : {2, 1, 3}) {
        ASSERT_EQ(LoadFrame(*onDemand, n, &file, nullptr, nullptr, 0), 1) << LogText();
        const std::vector<BYTE> frame(PixelsOf(*whole).StoredFrames().GetFrame(n),
                                      PixelsOf(*whole).StoredFrames().GetFrame(n) +
                                          PixelsOf(*whole).StoredFrames().GetBlockSize());
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), PixelsOf(*onDemand).StoredFrames().GetFrame(n)))
            << "frame " << n;
    }
}

// ---- encoding and round trips

struct RoundTripCase {
    const char* name;
    const char* uid;
    NativeImage image;
    int tolerance; // largest difference allowed from the prepared native samples; 0 for lossless
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class RoundTrip : public Conversion, public ::testing::WithParamInterface<RoundTripCase> {};

// Native data converted to the syntax, written through CompressPixelData, read back and decoded: the
// prepared native samples again (exactly when lossless). The JPEG files decode to the same through dcmdjpeg.
TEST_P(RoundTrip, ComesBackThroughOurDecoderAndTheToolkit) {
    const RoundTripCase& c = GetParam();
    WriteNative("native.dcm", c.image);
    DcmData data;
    Load(data, "native.dcm");
    ASSERT_TRUE(ChangeTransferSyntax(data, c.uid)) << LogText();
    EXPECT_EQ(data.GetConversionState(), kConversionEncoded);
    EXPECT_STREQ(data.m_srcSyntax.GetUID().GetText(), kExplicitLE);
    const IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    ASSERT_TRUE(pixels && pixels->m_fragments);
    EXPECT_EQ(pixels->m_length, IOD::kUndefinedLength);
    // The stored store holds the native samples as prepared for the encoder.
    const std::vector<BYTE> prepared = All(data.GetOrgPixelMemory());
    const bool words = Word(data, 0x0028, 0x0100) > 8;
    dir.Write("ours.dcm", WrittenFile(data));

    DcmData again;
    Load(again, "ours.dcm");
    CMemory* native = GetNativePixelMemory(again);
    ASSERT_NE(native, nullptr) << LogText();
    const std::vector<BYTE> decoded = Bytes(native, prepared.size() & ~std::size_t{1});
    // Planar colour comes back pixel by pixel.
    const std::vector<BYTE> whole = c.image.planar ? Interleaved(c.image) : prepared;
    const std::vector<BYTE> expected(whole.begin(), whole.begin() + decoded.size());
    EXPECT_LE(MaxDifference(decoded, expected, words), c.tolerance);
    if (c.uid == std::string(kJ2kLossless) || c.uid == std::string(kJ2kLossy))
        return;
    Tool("dcmdjpeg ours.dcm toolkit.dcm");
    DcmData toolkit;
    Load(toolkit, "toolkit.dcm");
    EXPECT_EQ(Bytes(toolkit.GetOrgPixelMemory(), decoded.size()), decoded);
}

INSTANTIATE_TEST_SUITE_P(
    EncodableSyntaxes, RoundTrip,
    ::testing::Values(
        RoundTripCase{"baseline_8bit", kBaseline, MakeImage(32, 40, 1, 8, 8), 64},
        RoundTripCase{"extended_12bit", kExtended, MakeImage(32, 32, 1, 16, 12), 300},
        RoundTripCase{"lossless_sv6_16bit", "1.2.840.10008.1.2.4.57", MakeImage(24, 32, 1, 16, 16), 0},
        RoundTripCase{"lossless_sv1_rgb_planar_frames", kLosslessSV1, MakeImage(24, 24, 3, 8, 8, 0, 2, 1), 0},
        RoundTripCase{"lossless_sv1_packed_to_8bit", kLosslessSV1, MakeImage(16, 24, 1, 16, 8), 0},
        RoundTripCase{"j2k_lossless_signed_shifted", kJ2kLossless, MakeImage(32, 32, 1, 16, 12, 1), 0},
        RoundTripCase{"j2k_lossless_rgb", kJ2kLossless, MakeImage(24, 32, 3, 8, 8, 0, 2), 0},
        RoundTripCase{"j2k_lossy_12bit", kJ2kLossy, MakeImage(64, 64, 1, 16, 12), 400}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// Encapsulated to another encapsulated syntax: the new fragments become the stored data and the source
// syntax, so list, store and syntax agree for a later decode or write.
TEST_F(Conversion, TranscodeLeavesTheNewCodeStreamsAsTheStoredData) {
    const NativeImage image = MakeImage(32, 24, 1, 16, 12, 0, 2);
    WriteNative("native.dcm", image);
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    DcmData data;
    Load(data, "jpeg.dcm");
    ASSERT_TRUE(ChangeTransferSyntax(data, kJ2kLossless)) << LogText();
    EXPECT_EQ(data.GetConversionState(), kConversionTranscoded);
    EXPECT_STREQ(data.m_srcSyntax.GetUID().GetText(), kJ2kLossless);
    std::vector<FragmentRef> fragments;
    ASSERT_TRUE(ListFragments(data, *data.GetOrgPixelMemory(), fragments));
    ASSERT_EQ(fragments.size(), 2u);
    dir.Write("j2k.dcm", WrittenFile(data));
    DcmData again;
    Load(again, "j2k.dcm");
    EXPECT_EQ(Bytes(GetNativePixelMemory(again), image.pixels.size()), image.pixels) << LogText();
    EXPECT_EQ(Bytes(GetNativePixelMemory(data), image.pixels.size()), image.pixels) << LogText();
}

// Encapsulated to big endian: the 32-bit length and the OW words swapped, the same bytes on every write.
TEST_F(Conversion, BigEndianDestinationSwapsWordsWithoutChangingTheStore) {
    const NativeImage image = MakeImage(16, 16, 1, 16, 16);
    WriteNative("native.dcm", image);
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    DcmData data;
    Load(data, "jpeg.dcm");
    ASSERT_TRUE(ChangeTransferSyntax(data, kBigEndian));
    IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    EXPECT_EQ(pixels->m_vr, VR_OW);
    Buffer first, second;
    ASSERT_EQ(DecompressPixelData(data, first, pixels), 1) << LogText();
    ASSERT_EQ(DecompressPixelData(data, second, pixels), 1) << LogText();
    const std::string a(reinterpret_cast<const char*>(first.GetData()), first.GetLength());
    EXPECT_EQ(a, std::string(reinterpret_cast<const char*>(second.GetData()), second.GetLength()));
    std::string expected = {0, 0, 2, 0}; // 512 bytes, most significant byte first
    for (std::size_t i = 0; i < image.pixels.size(); i += 2) {
        expected += static_cast<char>(image.pixels[i + 1]);
        expected += static_cast<char>(image.pixels[i]);
    }
    EXPECT_EQ(a, expected);
}

// ---- failures

// A frame that cannot be decoded fails the whole image with a log line: no image shows with a frame
// missing or stale.
TEST_F(Conversion, AFrameThatFailsToDecodeFailsTheWholeCall) {
    struct Case {
        const char* name;
        const char* uid;
        const char* line;
    } const cases[] = {
        {"jpeg", kLosslessSV1,
         "JPEG decode: the code stream does not match the image size, components or depth (frame 2)"},
        {"j2k", kJ2kLossless, "jpeg2000 decode: frame 2 could not be decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNative("native.dcm", MakeImage(24, 24, 1, 8, 8, 0, 3));
        DcmData encoded;
        Load(encoded, "native.dcm");
        ASSERT_TRUE(ChangeTransferSyntax(encoded, c.uid)) << LogText();
        dir.Write("encoded.dcm", WrittenFile(encoded));

        // Frame 2 claims another height: its start-of-frame (JPEG) or image size (JPEG 2000) altered in
        // the file.
        std::vector<FragmentRef> fragments;
        ASSERT_TRUE(ListFragments(encoded, *encoded.GetDstPixelMemory(), fragments));
        ASSERT_EQ(fragments.size(), 3u);
        const std::vector<BYTE> second =
            Bytes(encoded.GetDstPixelMemory(), fragments[1].offset + fragments[1].length);
        const std::string frame(second.begin() + fragments[1].offset, second.end());
        std::string file = dir.Read("encoded.dcm");
        const std::size_t at = file.find(frame);
        ASSERT_NE(at, std::string::npos);
        const bool jpeg = std::string(c.name) == "jpeg";
        const std::size_t marker = file.find(jpeg ? "\xFF\xC3" : "\xFF\x51", at);
        ASSERT_LT(marker, at + 64);
        file[marker + (jpeg ? 6 : 13)] ^= 0x01;
        dir.Write("corrupt.dcm", file);

        DcmData data;
        Load(data, "corrupt.dcm");
        EXPECT_EQ(GetNativePixelMemory(data), nullptr);
        EXPECT_TRUE(log.Contains(c.line)) << LogText();
        EXPECT_TRUE(log.Contains("Decompression fails 1")) << LogText();
        EXPECT_EQ(data.GetConversionState(), kConversionDecodePending);
        // The load entry refuses the image as a whole.
        DcmData* slot = nullptr;
        const std::string path = winpath::FromNative(dir / "corrupt.dcm");
        EXPECT_EQ(LoadDicomImage(path.c_str(), &slot, 1, nullptr, nullptr, 1), nullptr);
        delete slot;
    }
}

// An encode that fails (baseline JPEG takes no 12-bit samples) fails the call with a log line and leaves
// attributes, pixels, syntaxes and state as they were.
TEST_F(Conversion, AFailedEncodeLeavesTheDatasetAsItWas) {
    WriteNative("native.dcm", MakeImage(16, 16, 1, 16, 12, 1));
    DcmData data;
    Load(data, "native.dcm");
    const std::vector<BYTE> before = All(data.GetOrgPixelMemory());
    const std::string dump = static_cast<const char*>(data.DumpElts());
    EXPECT_FALSE(ChangeTransferSyntax(data, kBaseline));
    EXPECT_TRUE(
        log.Contains("Transfer Syntax 1.2.840.10008.1.2.1 to 1.2.840.10008.1.2.4.50: conversion failed, "
                     "nothing changed"))
        << LogText();
    EXPECT_EQ(All(data.GetOrgPixelMemory()), before);
    EXPECT_EQ(std::string(static_cast<const char*>(data.DumpElts())), dump);
    EXPECT_EQ(data.GetConversionState(), kConversionNotChosen);
    EXPECT_EQ(data.m_dstSyntax.GetUID().GetLength(), 0);
    EXPECT_EQ(data.FindElt(0x7FE0, 0x0010)->m_fragments, nullptr);
}

TEST_F(Conversion, RleJpegLsAndDeflateAreRefused) {
    WriteNative("native.dcm", MakeImage(16, 16, 1, 8, 8));
    DcmData data;
    Load(data, "native.dcm");
    const struct {
        const char* uid;
        const char* line;
    } refused[] = {
        {kRle, "Compression RLE il faut le faire !!!!"},
        {"1.2.840.10008.1.2.4.80",
         "Transfer Syntax 1.2.840.10008.1.2.1 to 1.2.840.10008.1.2.4.80: not supported, nothing converted"},
        {"1.2.840.10008.1.2.4.81",
         "Transfer Syntax 1.2.840.10008.1.2.1 to 1.2.840.10008.1.2.4.81: not supported, nothing converted"},
        {"1.2.840.10008.1.2.1.99",
         "Transfer Syntax 1.2.840.10008.1.2.1 to 1.2.840.10008.1.2.1.99: not supported, nothing converted"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(ChangeTransferSyntax(data, r.uid)) << r.uid;
        EXPECT_TRUE(log.Contains(r.line)) << LogText();
    }
    EXPECT_EQ(data.GetConversionState(), kConversionNotChosen);

    // RLE data is neither decoded nor transcoded.
    Tool("dcmcrle native.dcm rle.dcm");
    DcmData rle;
    Load(rle, "rle.dcm");
    EXPECT_EQ(GetNativePixelMemory(rle), nullptr);
    EXPECT_TRUE(log.Contains("Decompression RLE il faut le faire !!!!")) << LogText();
    EXPECT_FALSE(ChangeTransferSyntax(rle, kLosslessSV1));

    // The reader refuses JPEG-LS files before any conversion.
    Tool("dcmcjpls native.dcm jls.dcm");
    DcmData* slot = nullptr;
    const std::string path = winpath::FromNative(dir / "jls.dcm");
    EXPECT_EQ(LoadDicomImage(path.c_str(), &slot, 1, nullptr, nullptr, 1), nullptr);
    delete slot;
    EXPECT_TRUE(log.Contains("Transfer Syntax 1.2.840.10008.1.2.4.80 not supported")) << LogText();
}

TEST_F(Conversion, CompressOrDecompressBeforeChoosingIsRefused) {
    WriteNative("native.dcm", MakeImage(8, 8, 1, 8, 8));
    DcmData data;
    Load(data, "native.dcm");
    EXPECT_EQ(Compress(data), 0);
    EXPECT_EQ(Decompress(data), 0);
    EXPECT_EQ(log.Lines(), std::vector<std::string>(2, "dst transfer syntax not yet chosen"));
}

// Frame by frame the stored store holds one frame's code stream: a transcode would keep that frame alone
// as the image. It is refused and the code streams stay.
TEST_F(Conversion, ATranscodeOfOneFrameHeldAloneIsRefused) {
    WriteNative("native.dcm", MakeImage(16, 16, 1, 8, 8, 0, 3));
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    DcmData data;
    Load(data, "jpeg.dcm");
    IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    const IOD* fragments = pixels->m_fragments;
    data.m_framesOnDemandState = 1;
    data.m_dstSyntax.SetFromUID(kJ2kLossless);
    DcmDataTestAccess::ConversionState(data) = kConversionTranscoding;
    EXPECT_EQ(ConvertPixelData(data, pixels), 0);
    EXPECT_TRUE(log.Contains("frame by frame the pixel data is not held whole: not transcoded")) << LogText();
    EXPECT_EQ(pixels->m_fragments, fragments);
    EXPECT_STREQ(data.m_srcSyntax.GetUID().GetText(), kLosslessSV1);
}

// ---- the same syntax

// Written in its own syntax, an encapsulated file's Pixel Data value comes out byte for byte as it came in:
// offset table (empty or not), fragments (one or several per frame), delimiter.
TEST_F(Conversion, SameSyntaxRewrapsTheFragmentsByteForByte) {
    WriteNative("native.dcm", MakeImage(48, 48, 1, 16, 12, 0, 3));
    for (const char* command : {"dcmcjpeg +e1 +fs 1", "dcmcjpeg +e1 -ot", "dcmcjpeg +eb", "dcmcrle"}) {
        SCOPED_TRACE(command);
        Tool(std::string(command) + " native.dcm encoded.dcm");
        DcmData data;
        Load(data, "encoded.dcm");
        ASSERT_TRUE(ChangeTransferSyntax(data, data.m_srcSyntax.GetUID().GetText()));
        EXPECT_EQ(data.GetConversionState(), kConversionSameEncapsulated);
        IOD* pixels = data.FindElt(0x7FE0, 0x0010);
        Buffer buffer;
        ASSERT_EQ(CompressPixelData(data, buffer, pixels), 1) << LogText();
        const std::string value = PixelValue("encoded.dcm");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()), value);
        EXPECT_EQ(data.GetConversionState(), kConversionRewrapped);
        // ConvertPixelData puts the same items (after the length) in the converted store.
        ASSERT_EQ(ConvertPixelData(data, pixels), 1);
        const std::vector<BYTE> converted = All(data.GetDstPixelMemory());
        EXPECT_EQ(std::string(converted.begin(), converted.end()), value.substr(4));
    }
}

// After a decode (for display or a native write) the file's own syntax gives back its code streams as they
// came in, described by the file's attributes, not by the decoded pixels'.
TEST_F(Conversion, AfterADecodeTheOwnSyntaxGivesBackTheCodeStreams) {
    WriteNative("native.dcm", MakeImage(24, 32, 3, 8, 8, 0, 2));
    Tool("dcmcjpeg +eb native.dcm encoded.dcm");
    DcmData data;
    Load(data, "encoded.dcm");
    ASSERT_NE(GetNativePixelMemory(data), nullptr) << LogText();
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "RGB");
    ASSERT_TRUE(ChangeTransferSyntax(data, kBaseline));
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "YBR_FULL_422");
    IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    EXPECT_EQ(pixels->m_vr, VR_OB);
    Buffer buffer;
    ASSERT_EQ(CompressPixelData(data, buffer, pixels), 1) << LogText();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()),
              PixelValue("encoded.dcm"));
}

// ---- sample preparation and destination attributes

TEST_F(Conversion, RtObjectsGoToImplicitLittleEndianWithoutPixelWork) {
    NativeImage image = MakeImage(8, 8, 1, 16, 16);
    WriteNative("dose.dcm", image);
    DcmData data;
    Load(data, "dose.dcm");
    data.m_sopClassUID.Set("1.2.840.10008.5.1.4.1.1.481.2");
    ASSERT_TRUE(ChangeTransferSyntax(data, kBaseline));
    EXPECT_STREQ(data.m_dstSyntax.GetUID().GetText(), "1.2.840.10008.1.2");
    EXPECT_EQ(data.GetConversionState(), kConversionNativeToNative);
    EXPECT_EQ(All(data.GetOrgPixelMemory()), image.pixels);
    EXPECT_EQ(data.FindElt(0x0028, 0x2110), nullptr);
}

// 16-bit samples of 8 stored bits go to 8 bits before encoding: an odd count gets one zero byte; stored bits
// above bit 0 are taken from where High Bit puts them.
TEST_F(Conversion, PacksSamplesOfEightStoredBits) {
    const std::vector<int> values = Ramp(0, 255, 15);
    for (int highBit : {7, 15}) {
        SCOPED_TRACE(highBit);
        std::vector<int> placed(values);
        for (int& v : placed)
            v <<= highBit - 7;
        NativeImage image = Samples16(3, 5, 8, 0, placed);
        WriteNative("packed.dcm", image);
        std::string dump = dir.Read("packed.dcm.dump");
        const std::string from = "(0028,0102) US 7";
        dump.replace(dump.find(from), from.size(), "(0028,0102) US " + std::to_string(highBit));
        dir.Write("packed.dcm.dump", dump);
        Tool("dump2dcm -q +te packed.dcm.dump packed.dcm");
        DcmData data;
        Load(data, "packed.dcm");
        ASSERT_TRUE(ChangeTransferSyntax(data, kLosslessSV1)) << LogText();
        std::vector<BYTE> expected(values.begin(), values.end());
        expected.push_back(0);
        EXPECT_EQ(All(data.GetOrgPixelMemory()), expected);
        EXPECT_EQ(Word(data, 0x0028, 0x0100), 8);
        EXPECT_EQ(Word(data, 0x0028, 0x0102), 7);
        dir.Write("ours.dcm", WrittenFile(data));
        DcmData again;
        Load(again, "ours.dcm");
        EXPECT_EQ(Bytes(GetNativePixelMemory(again), 15), std::vector<BYTE>(values.begin(), values.end()));
    }
}

// Signed samples go to JPEG 2000 raised by their minimum (never by more than 5000), in the fewest bits that
// hold their range, the rescale following.
TEST_F(Conversion, ShiftsSignedSamplesForJpeg2000) {
    const struct {
        int low, high;
        WORD bits;
        int offset;
        const char* intercept; // with slope 2 and intercept 5
    } cases[] = {{-1024, 3071, 12, -1024, "-2043"},
                 {-1024, 3072, 13, -1024, "-2043"},
                 {5100, 6000, 10, 5000, "10005"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.high);
        const std::vector<int> values = Ramp(c.low, c.high, 64);
        WriteNative("signed.dcm", Samples16(8, 8, 16, 1, values));
        std::string dump = dir.Read("signed.dcm.dump");
        dir.Write("signed.dcm.dump", dump + "(0028,1052) DS [5]\n(0028,1053) DS [2]\n");
        Tool("dump2dcm -q +te signed.dcm.dump signed.dcm");
        DcmData data;
        Load(data, "signed.dcm");
        ASSERT_TRUE(ChangeTransferSyntax(data, kJ2kLossless)) << LogText();
        EXPECT_EQ(Word(data, 0x0028, 0x0101), c.bits);
        EXPECT_EQ(Word(data, 0x0028, 0x0102), c.bits - 1);
        EXPECT_EQ(Word(data, 0x0028, 0x0103), 0);
        EXPECT_EQ(Text(data, 0x0028, 0x1052), c.intercept);
        EXPECT_EQ(Text(data, 0x0028, 0x1053), "2");
        std::vector<int32_t> expected;
        for (int v : values)
            expected.push_back(v - c.offset);
        EXPECT_EQ(Words(All(data.GetOrgPixelMemory()), false), expected);
    }
}

// Lossy 12-bit JPEG takes deeper samples scaled to 12 bits, read by their representation, the rescale
// following; all samples equal give 4095 and a slope of 0.
TEST_F(Conversion, ScalesDeepSamplesToTwelveBits) {
    const struct {
        std::vector<int> values;
        std::vector<int32_t> scaled;
        const char* intercept;
        const char* slope;
    } cases[] = {{{40000, 45000, 50000, 40000}, {0, 2047, 4095, 0}, "40000", "2.442002442"},
                 {{700, 700, 700, 700}, {4095, 4095, 4095, 4095}, "700", "0"}};
    for (const auto& c : cases) {
        WriteNative("deep.dcm", Samples16(2, 2, 16, 0, c.values));
        DcmData data;
        Load(data, "deep.dcm");
        ASSERT_TRUE(ChangeTransferSyntax(data, kExtended)) << LogText();
        EXPECT_EQ(Words(All(data.GetOrgPixelMemory()), false), c.scaled);
        EXPECT_EQ(Text(data, 0x0028, 0x1052), c.intercept);
        EXPECT_EQ(Text(data, 0x0028, 0x1053), c.slope);
        EXPECT_EQ(Word(data, 0x0028, 0x0101), 12);
    }
}

TEST_F(Conversion, LossyJpeg2000MarksTheImage) {
    WriteNative("colour.dcm", MakeImage(32, 32, 3, 8, 8, 0, 1, 1));
    DcmData data;
    Load(data, "colour.dcm");
    ASSERT_TRUE(ChangeTransferSyntax(data, kJ2kLossy)) << LogText();
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "YBR_ICT");
    EXPECT_EQ(Text(data, 0x0028, 0x2110), "01");
    EXPECT_EQ(Text(data, 0x0028, 0x2112), "10");
    EXPECT_EQ(Text(data, 0x0008, 0x0008), "DERIVED\\SECONDARY\\AXIAL");
    EXPECT_EQ(Text(data, 0x0008, 0x2111), "Lossy JPEG 2000 compression");
    EXPECT_EQ(Word(data, 0x0028, 0x0006), 0);
    // Back to native: the native element is given back and the colour model reads RGB again.
    ASSERT_TRUE(ChangeTransferSyntax(data, kExplicitLE));
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "RGB");
    const IOD* pixels = data.FindElt(0x7FE0, 0x0010);
    EXPECT_EQ(pixels->m_fragments, nullptr);
    EXPECT_EQ(pixels->m_length, 32u * 32 * 3);
}

// Lossy JPEG marks the image with its own derivation text in brackets after the codec's, and the ratio it
// measured as the only one: no ratio stands for a compression that never happened.
TEST_F(Conversion, LossyJpegMarksTheImage) {
    const struct {
        const char* uid;
        NativeImage image;
        const char* codec; // the codec's text up to the ratio
        const char* marked;
    } cases[] = {
        {kExtended, MakeImage(32, 32, 1, 16, 12),
         "Lossy compression with JPEG extended sequential 12 bit, IJG quality factor 70, compression ratio ",
         "Lossy JPEG 12 Bit Image Compression"},
        {kBaseline, MakeImage(32, 32, 1, 8, 8),
         "Lossy compression with JPEG baseline, IJG quality factor 70, compression ratio ",
         "Lossy JPEG 8 Bit Image Compression"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        WriteNative("native.dcm", c.image);
        DcmData data;
        Load(data, "native.dcm");
        SetTextValue(data, 0x0008, 0x2111, "an earlier description");
        ASSERT_TRUE(ChangeTransferSyntax(data, c.uid)) << LogText();
        const std::string ratio = Text(data, 0x0028, 0x2112);
        EXPECT_EQ(ratio.find('\\'), std::string::npos) << ratio;
        EXPECT_GT(std::stod(ratio), 1.0);
        char digits[32]; // the description writes the ratio "%.5G", the ratio element as _gcvt does
        std::snprintf(digits, sizeof digits, "%.5G", std::stod(ratio));
        EXPECT_EQ(Text(data, 0x0008, 0x2111), std::string(c.codec) + digits + " [" + c.marked + "]");
        EXPECT_EQ(Text(data, 0x0028, 0x2110), "01");
        EXPECT_EQ(Text(data, 0x0008, 0x0008), "DERIVED\\SECONDARY\\AXIAL");
    }
}

// A lossy process takes at most 12 bits: deeper samples are scaled for the extended process, refused by the
// others instead of losing their high bits.
TEST_F(Conversion, LossyProcessesRefuseSamplesDeeperThanTwelveBits) {
    WriteNative("deep.dcm", MakeImage(16, 16, 1, 16, 16));
    for (const char* uid : {"1.2.840.10008.1.2.4.53", "1.2.840.10008.1.2.4.55"}) {
        DcmData data;
        Load(data, "deep.dcm");
        EXPECT_FALSE(ChangeTransferSyntax(data, uid)) << uid;
        EXPECT_TRUE(log.Contains("JPEG encode: 16 bits stored do not fit the 12 bits of the process"))
            << LogText();
        EXPECT_EQ(data.GetConversionState(), kConversionNotChosen);
    }
}

// JPEG syntaxes without a codec of ours (hierarchical, process 14 of 16 bits as .58, .65, .66) are neither
// decoded nor encoded, with a log line.
TEST_F(Conversion, JpegSyntaxesWithoutACodecAreRefused) {
    WriteNative("native.dcm", MakeImage(16, 16, 1, 8, 8));
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    for (const char* uid : {"1.2.840.10008.1.2.4.58", "1.2.840.10008.1.2.4.65", "1.2.840.10008.1.2.4.66"}) {
        SCOPED_TRACE(uid);
        DcmData data;
        Load(data, "jpeg.dcm");
        data.m_srcSyntax.SetFromUID(uid);
        EXPECT_EQ(GetNativePixelMemory(data), nullptr);
        EXPECT_TRUE(log.Contains(std::string("no decoder for the transfer syntax ") + uid)) << LogText();
        DcmData native;
        Load(native, "native.dcm");
        EXPECT_FALSE(ChangeTransferSyntax(native, uid));
        EXPECT_TRUE(log.Contains(std::string("no encoder for the transfer syntax ") + uid)) << LogText();
    }
}

// A colour JPEG file that declares its colour by plane (the code stream is always by pixel) and a file that
// allocates 16 bits to an 8-bit code stream (some writers make them) load with the values of their
// originals, whole and frame by frame.
TEST_F(Conversion, FilesThatMisdescribeTheirCodeStreamsLoadAsTheirOriginals) {
    const struct {
        const char* name;
        NativeImage image;
        const char* modify; // dcmodify's change to the JPEG file
    } cases[] = {
        {"colour declared by plane", MakeImage(16, 24, 3, 8, 8, 0, 2), "(0028,0006)=1"},
        {"8 bits in 16 allocated", MakeImage(24, 16, 1, 8, 8, 0, 2), "(0028,0100)=16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNative("native.dcm", c.image);
        Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
        Tool(std::string("dcmodify -nb -m \"") + c.modify + "\" jpeg.dcm");
        const std::string nativePath = winpath::FromNative(dir / "native.dcm");
        const std::string jpegPath = winpath::FromNative(dir / "jpeg.dcm");
        DcmData* original = nullptr;
        DcmData* whole = nullptr;
        ASSERT_NE(LoadDicomImage(nativePath.c_str(), &original, 1, nullptr, nullptr, 1), nullptr)
            << LogText();
        std::unique_ptr<DcmData> originalOwner(original);
        ASSERT_NE(LoadDicomImage(jpegPath.c_str(), &whole, 1, nullptr, nullptr, 1), nullptr) << LogText();
        std::unique_ptr<DcmData> wholeOwner(whole);
        DcmData* onDemand = nullptr;
        cFMM file;
        ASSERT_TRUE(LoadDicomFile(jpegPath.c_str(), onDemand, &file, nullptr, nullptr));
        std::unique_ptr<DcmData> onDemandOwner(onDemand);
        ASSERT_EQ(PixelsOf(*whole).StoredFrames().GetBlockSize(),
                  PixelsOf(*original).StoredFrames().GetBlockSize());
        const auto size = static_cast<std::size_t>(PixelsOf(*original).StoredFrames().GetBlockSize());
        for (int n : {2, 1}) {
            const BYTE* expected = PixelsOf(*original).StoredFrames().GetFrame(n);
            EXPECT_TRUE(std::equal(expected, expected + size, PixelsOf(*whole).StoredFrames().GetFrame(n)))
                << "frame " << n;
            ASSERT_EQ(LoadFrame(*onDemand, n, &file, nullptr, nullptr, 0), 1) << LogText();
            EXPECT_TRUE(std::equal(expected, expected + size, PixelsOf(*onDemand).StoredFrames().GetFrame(n)))
                << "frame " << n << " on demand";
        }
    }
}

// ---- the sample disc

// The compressed copies on the disc show as their originals: exactly when lossless, closely when lossy.
TEST_F(Conversion, SampleDiscCopiesShowAsTheirOriginals) {
    const std::filesystem::path disc = BuildDir() / "disc";
    const struct {
        const char* copy;
        const char* original;
        int largest; // difference allowed between stored samples
        double mean;
        int screenLargest; // between displayed values
    } copies[] = {
        {"DICOM/P1/ST1/SE2/IM1", "DICOM/P1/ST1/SE1/IM1", 0, 0, 0},   // CT, JPEG lossless
        {"DICOM/P1/ST1/SE3/IM1", "DICOM/P1/ST1/SE1/IM1", 0, 0, 0},   // CT, JPEG 2000 lossless
        {"DICOM/P1/ST2/SE2/IM1", "DICOM/P1/ST2/SE1/IM2", 0, 0, 0},   // MR, JPEG 2000 lossless
        {"DICOM/P2/ST1/SE3/IM1", "DICOM/P2/ST1/SE1/IM1", 24, 1, 40}, // XA run, JPEG baseline
        {"DICOM/P2/ST1/SE4/IM1", "DICOM/P2/ST1/SE2/IM1", 96, 6, 96}, // colour, JPEG baseline (4:2:2)
        {"DICOM/P2/ST1/SE5/IM1", "DICOM/P2/ST1/SE2/IM1", 16, 1, 16}, // colour, JPEG 2000 lossy
        {"DICOM/P3/ST1/SE2/IM1", "DICOM/P3/ST1/SE1/IM1", 0, 0, 0},   // 512x512 CT, JPEG lossless
        {"DICOM/P3/ST2/SE2/IM1", "DICOM/P3/ST2/SE1/IM1", 0, 0, 0},   // 512x512 XA run, JPEG lossless
        {"DICOM/P3/ST3/SE2/IM1", "DICOM/P3/ST3/SE1/IM1", 0, 0, 0}};  // 2048x2048 CR, JPEG lossless
    if (!std::filesystem::exists(disc / copies[0].copy))
        GTEST_SKIP() << "the sample disc is not built";
    for (const auto& c : copies) {
        SCOPED_TRACE(c.copy);
        DcmData* copy = nullptr;
        DcmData* original = nullptr;
        const std::string copyPath = winpath::FromNative((disc / c.copy).string());
        const std::string originalPath = winpath::FromNative((disc / c.original).string());
        ASSERT_NE(LoadDicomImage(copyPath.c_str(), &copy, 1, nullptr, nullptr, 1), nullptr) << LogText();
        ASSERT_NE(LoadDicomImage(originalPath.c_str(), &original, 1, nullptr, nullptr, 1), nullptr);
        std::unique_ptr<DcmData> a(copy), b(original);
        ASSERT_EQ(PixelsOf(*copy).StoredFrames().GetCount(), PixelsOf(*original).StoredFrames().GetCount());
        ASSERT_EQ(PixelsOf(*copy).StoredFrames().GetBlockSize(),
                  PixelsOf(*original).StoredFrames().GetBlockSize());
        const bool words = copy->m_photometric != PHOTOMETRIC_RGB;
        for (uint32_t n = 1; n <= PixelsOf(*copy).StoredFrames().GetCount(); ++n) {
            const auto size = static_cast<std::size_t>(PixelsOf(*copy).StoredFrames().GetBlockSize());
            const std::vector<BYTE> x(PixelsOf(*copy).StoredFrames().GetFrame(n),
                                      PixelsOf(*copy).StoredFrames().GetFrame(n) + size);
            const std::vector<BYTE> y(PixelsOf(*original).StoredFrames().GetFrame(n),
                                      PixelsOf(*original).StoredFrames().GetFrame(n) + size);
            const Difference d = Compare(x, y, words);
            EXPECT_LE(d.largest, c.largest) << "frame " << n;
            EXPECT_LE(d.mean, c.mean) << "frame " << n;
            // What the screen shows: the display buffers with the original's window.
            const int centre = PixelsOf(*original).GetDisplayCenter(),
                      width = PixelsOf(*original).GetDisplayWidth();
            const BYTE* shown = PixelsOf(*original).GetDisplayBuffer(static_cast<int>(n), 0, 0, 0, 0);
            ASSERT_NE(shown, nullptr);
            const std::vector<BYTE> expected(shown, shown + size / (words ? 2 : 1));
            PixelsOf(*copy).SetDisplayWindow(centre, width);
            shown = PixelsOf(*copy).GetDisplayBuffer(static_cast<int>(n), 0, 0, 0, 0);
            ASSERT_NE(shown, nullptr);
            const Difference screen =
                Compare(std::vector<BYTE>(shown, shown + expected.size()), expected, false);
            EXPECT_LE(screen.largest, c.screenLargest) << "frame " << n << " shown";
            EXPECT_LE(screen.mean, c.mean) << "frame " << n << " shown";
        }
    }
}

} // namespace
