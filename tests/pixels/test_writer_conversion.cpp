// The Part 10 writer through the transfer-syntax conversion: native images written as JPEG lossless and
// JPEG 2000 lossless read back to the same pixels, and written natively again give them back as the file
// held them; JPEG files written in a native syntax give what dcmdjpeg gives, described by the attributes of
// the decoded pixels; every file written has group lengths that match its bytes and reads in dcmdump (and
// dciodvfy when installed) without a complaint; a code stream that does not decode, or an encode that
// fails, fails the whole write and leaves the dataset as it was; a dataset read again carries nothing of
// the last file's conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dicomlib/Buffer.h"
#include "dicomlib/ConversionState.h"
#include "dicomlib/OrientationState.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/WrittenStream.h"
#include "tests/pixels/CodecFixture.h"

namespace {

const char kImplicitLE[] = "1.2.840.10008.1.2";
const char kExplicitLE[] = "1.2.840.10008.1.2.1";
const char kBigEndian[] = "1.2.840.10008.1.2.2";
const char kBaseline[] = "1.2.840.10008.1.2.4.50";
const char kJpegLossless[] = "1.2.840.10008.1.2.4.70";
const char kJ2kLossless[] = "1.2.840.10008.1.2.4.90";

// The modules of a Secondary Capture image beside the image itself, so that dciodvfy misses nothing.
const char kModules[] = "(0008,0020) DA [20240115]\n(0008,0030) TM [102030]\n(0008,0050) SH [A1]\n"
                        "(0008,0060) CS [OT]\n(0008,0064) CS [WSD]\n(0008,0090) PN [DOC^TOR]\n"
                        "(0010,0020) LO [P1]\n(0010,0030) DA [19700101]\n(0010,0040) CS [O]\n"
                        "(0020,000d) UI [1.2.826.0.1.3680043.10.5417.9.2]\n"
                        "(0020,000e) UI [1.2.826.0.1.3680043.10.5417.9.3]\n(0020,0010) SH [S1]\n"
                        "(0020,0011) IS [1]\n(0020,0013) IS [1]\n(0020,0020) CS [L\\F]\n(0020,0060) CS [R]\n";

class WriterConversion : public CodecTest {
protected:
    std::string LogText() const {
        std::string all;
        for (const auto& line : log.Lines())
            all += line + "\n";
        return all;
    }

    // A native Secondary Capture image with group lengths, written by dump2dcm.
    void WriteImage(const std::string& name, const NativeImage& image) {
        WriteNative(name, image);
        dir.Write(name + ".dump", dir.Read(name + ".dump") + kModules);
        Tool("dump2dcm -q +te +g " + name + ".dump " + name);
    }

    // The dataset written by our writer in `uid` into `name`, checked: its lengths and group lengths match
    // its bytes, and the toolkits read it without a complaint.
    void WriteFile(DcmData& data, const char* uid, const std::string& name) {
        const std::string bytes = written::Write(data, uid);
        ASSERT_FALSE(bytes.empty()) << LogText();
        const XferSyntax& syntax = data.m_dstSyntax;
        ASSERT_EQ(written::Check(bytes, syntax.GetVRMode() == XferSyntax::ExplicitVR,
                                 syntax.GetByteOrder() == XferSyntax::BigEndian),
                  "");
        dir.Write(name, bytes);
        ExpectReadable(name);
    }

    // dcmdump reads the file without an error or a warning, and so does dciodvfy when it is installed.
    void ExpectReadable(const std::string& name) {
        bool ok = false;
        std::string out = Shell("cd '" + dir.path() + "' && dcmdump " + name, ok);
        EXPECT_TRUE(ok) << out;
        EXPECT_EQ(Complaints(out, {"E:", "W:"}), "") << name;
        Shell("command -v dciodvfy", ok);
        if (!ok)
            return; // dicom3tools is not installed
        out = Shell("cd '" + dir.path() + "' && dciodvfy " + name, ok);
        EXPECT_EQ(Complaints(out, {"Error", "Warning"}), "") << name;
    }

    // The lines of a tool's output that start with one of the marks, less what dciodvfy says of the
    // fixtures rather than of the writer: group lengths are retired (the fixtures carry them so that the
    // writer must keep them in step), and Number of Frames has no place in the single-frame Secondary
    // Capture class.
    static std::string Complaints(const std::string& out, const std::vector<std::string>& marks) {
        static const char* const kFixtureNotes[] = {"Group Length", "contains retired attributes",
                                                    "Number of Frames", "Standard Extended SOP Class"};
        std::istringstream lines(out);
        std::string found;
        for (std::string line; std::getline(lines, line);) {
            bool complaint = false;
            for (const std::string& mark : marks)
                complaint = complaint || line.rfind(mark, 0) == 0;
            for (const char* note : kFixtureNotes)
                complaint = complaint && line.find(note) == std::string::npos;
            if (complaint)
                found += line + "\n";
        }
        return found;
    }

    std::size_t Count(const std::string& line) const {
        const std::vector<std::string> lines = log.Lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    // The elements after the meta group of a Part 10 file.
    std::string Dataset(const std::string& bytes) { return bytes.substr(written::DatasetOffset(bytes)); }
};

// ---- native images written encapsulated

struct EncodeCase {
    const char* name;
    const char* uid;
    NativeImage image;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenEncapsulated : public WriterConversion, public ::testing::WithParamInterface<EncodeCase> {};

TEST_P(WrittenEncapsulated, ReadsBackToTheSamePixels) {
    const EncodeCase& c = GetParam();
    WriteImage("native.dcm", c.image);
    DcmData data;
    Load(data, "native.dcm");
    ASSERT_NE(data.FindElt(0x0028, 0x0000), nullptr); // group lengths to keep in step
    WriteFile(data, c.uid, "ours.dcm");

    DcmData back;
    Load(back, "ours.dcm");
    EXPECT_STREQ(back.m_srcSyntax.GetUID().GetText(), c.uid);
    EXPECT_EQ(back.FindElt(0x7FE0, 0x0000), nullptr); // no group length can count undefined lengths
    const std::vector<BYTE> expected = Interleaved(c.image);
    EXPECT_EQ(CodecTest::Bytes(GetNativePixelMemory(back), expected.size()), expected) << LogText();

    // Written natively again, the same dataset is the native file it was read from: samples, layout and
    // their description.
    WriteFile(data, kExplicitLE, "again.dcm");
    DcmData again, original;
    Load(again, "again.dcm");
    Load(original, "native.dcm");
    EXPECT_EQ(All(again.GetOrgPixelMemory()), c.image.pixels);
    for (WORD element : {0x0002, 0x0006, 0x0100, 0x0101, 0x0102, 0x0103})
        EXPECT_EQ(Word(again, 0x0028, element), Word(original, 0x0028, element)) << element;
    EXPECT_EQ(Text(again, 0x0028, 0x0004), c.image.photometric);
}

INSTANTIATE_TEST_SUITE_P(
    LosslessSyntaxes, WrittenEncapsulated,
    ::testing::Values(EncodeCase{"jpeg_lossless_12bit", kJpegLossless, MakeImage(32, 24, 1, 16, 12)},
                      EncodeCase{"jpeg_lossless_rgb_planar_frames", kJpegLossless,
                                 MakeImage(16, 24, 3, 8, 8, 0, 2, 1)},
                      EncodeCase{"j2k_lossless_8bit_frames", kJ2kLossless, MakeImage(24, 32, 1, 8, 8, 0, 3)},
                      EncodeCase{"j2k_lossless_16bit", kJ2kLossless, MakeImage(32, 32, 1, 16, 16)},
                      EncodeCase{"j2k_lossless_rgb", kJ2kLossless, MakeImage(24, 16, 3, 8, 8)}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

// ---- JPEG files written natively

struct DecodeCase {
    const char* name;
    const char* process; // dcmcjpeg's option
    NativeImage image;
    const char* uid;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenNative : public WriterConversion, public ::testing::WithParamInterface<DecodeCase> {};

// The decoded pixels are those of dcmdjpeg, and the attributes before Pixel Data describe them (colour
// model, planes, bits), with group lengths counted after the decode.
TEST_P(WrittenNative, GivesWhatDcmdjpegGives) {
    const DecodeCase& c = GetParam();
    WriteImage("native.dcm", c.image);
    Tool(std::string("dcmcjpeg +g ") + c.process + " native.dcm jpeg.dcm");
    Tool("dcmdjpeg +px jpeg.dcm reference.dcm"); // colour pixel by pixel, as our decoders give it
    DcmData data, reference;
    Load(data, "jpeg.dcm");
    Load(reference, "reference.dcm");
    ASSERT_NE(data.FindElt(0x7FE0, 0x0000), nullptr);
    WriteFile(data, c.uid, "ours.dcm");

    DcmData back;
    Load(back, "ours.dcm");
    EXPECT_STREQ(back.m_srcSyntax.GetUID().GetText(), c.uid);
    const std::vector<BYTE> expected = All(reference.GetOrgPixelMemory());
    EXPECT_EQ(All(back.GetOrgPixelMemory()), expected);
    EXPECT_EQ(Text(back, 0x0028, 0x0004), Text(reference, 0x0028, 0x0004));
    for (WORD element : {0x0002, 0x0006, 0x0100, 0x0101, 0x0102, 0x0103})
        EXPECT_EQ(Word(back, 0x0028, element), Word(reference, 0x0028, element)) << element;

    // Written afterwards in the file's own syntax, the code streams are described as the file described
    // them, not as the decoded pixels were.
    WriteFile(data, data.m_srcSyntax.GetUID().GetText(), "again.dcm");
    DcmData again, file;
    Load(again, "again.dcm");
    Load(file, "jpeg.dcm");
    EXPECT_EQ(Text(again, 0x0028, 0x0004), Text(file, 0x0028, 0x0004));
    for (WORD element : {0x0002, 0x0006, 0x0100, 0x0101, 0x0102, 0x0103})
        EXPECT_EQ(Word(again, 0x0028, element), Word(file, 0x0028, element)) << element;
}

INSTANTIATE_TEST_SUITE_P(
    FromJpeg, WrittenNative,
    ::testing::Values(
        DecodeCase{"lossless_12bit_frames_explicit", "+e1", MakeImage(32, 24, 1, 16, 12, 0, 2), kExplicitLE},
        DecodeCase{"lossless_12bit_frames_implicit", "+e1", MakeImage(32, 24, 1, 16, 12, 0, 2), kImplicitLE},
        DecodeCase{"lossless_12bit_frames_big_endian", "+e1", MakeImage(32, 24, 1, 16, 12, 0, 2), kBigEndian},
        DecodeCase{"lossless_rgb_planar", "+e1", MakeImage(24, 40, 3, 8, 8, 0, 1, 1), kExplicitLE},
        DecodeCase{"baseline_ybr_colour", "+eb", MakeImage(32, 48, 3, 8, 8), kExplicitLE}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// ---- failures

// A code stream that does not decode fails every native write with a log line, and an encode that fails
// is refused when the syntax is chosen; either way the dataset is still written in its own syntax as the
// file it was read from.
TEST_F(WriterConversion, ACodecFailureFailsTheWholeWrite) {
    // Without group lengths: a pixel group length is not kept with encapsulated data.
    WriteNative("native.dcm", MakeImage(24, 24, 1, 8, 8, 0, 3));
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    // Frame 2 claims another height in its start-of-frame.
    std::string file = dir.Read("jpeg.dcm");
    std::size_t marker = file.find("\xFF\xC3");
    ASSERT_NE(marker, std::string::npos);
    marker = file.find("\xFF\xC3", marker + 2);
    ASSERT_NE(marker, std::string::npos);
    file[marker + 6] ^= 0x01;
    dir.Write("corrupt.dcm", file);

    DcmData corrupt;
    Load(corrupt, "corrupt.dcm");
    std::size_t failures = 0;
    for (const char* uid : {kExplicitLE, kImplicitLE, kBigEndian}) {
        SCOPED_TRACE(uid);
        ASSERT_TRUE(corrupt.SetWriteSyntax(uid));
        Buffer buffer;
        EXPECT_FALSE(corrupt.WriteDicomFile(buffer, true, true));
        ++failures;
        EXPECT_EQ(Count("Decompression fails 1"), failures) << LogText();
        EXPECT_EQ(Count("error in writing pixel data"), failures);
    }
    EXPECT_EQ(Dataset(written::Write(corrupt)), Dataset(file));

    // Baseline JPEG takes no 12-bit samples.
    WriteImage("deep.dcm", MakeImage(16, 16, 1, 16, 12));
    DcmData deep;
    Load(deep, "deep.dcm");
    EXPECT_FALSE(deep.SetWriteSyntax(kBaseline));
    EXPECT_TRUE(
        log.Contains("Transfer Syntax 1.2.840.10008.1.2.1 to 1.2.840.10008.1.2.4.50: conversion failed, "
                     "nothing changed"))
        << LogText();
    EXPECT_EQ(deep.GetConversionState(), kConversionNotChosen);
    Buffer buffer;
    EXPECT_FALSE(deep.WriteDicomFile(buffer, true, true));
    EXPECT_EQ(Dataset(written::Write(deep)), Dataset(dir.Read("deep.dcm")));
}

// ---- a dataset used again

// Two JPEG files of one SOP Instance (the fixtures give every image the same UID, and the lossy one keeps
// it) read one after the other into one dataset: nothing the conversion kept for the first (its
// destination, its setting, the colour model of its code streams, its frame orientations) touches the
// second.
TEST_F(WriterConversion, ADatasetReadAgainCarriesNothingOfTheLastFilesConversion) {
    WriteImage("colour.dcm", MakeImage(16, 16, 3, 8, 8));
    Tool("dcmcjpeg +eb +un colour.dcm first.dcm");
    WriteImage("grey.dcm", MakeImage(16, 16, 1, 8, 8));
    Tool("dcmcjpeg +e1 grey.dcm second.dcm");
    Tool("dcmdjpeg second.dcm reference.dcm");

    DcmData data;
    Load(data, "first.dcm");
    ASSERT_NE(GetNativePixelMemory(data), nullptr) << LogText();
    ASSERT_EQ(data.GetConversionState(), kConversionDecoded);
    data.m_compressionSetting = 20;
    ASSERT_TRUE(PixelsOf(data).SetFrameOrientation(1, "RTLB"));

    Load(data, "second.dcm");
    EXPECT_EQ(data.GetConversionState(), kConversionNotChosen);
    EXPECT_EQ(data.m_dstSyntax.GetUID().GetLength(), 0);
    EXPECT_EQ(data.m_compressionSetting, DcmData::kDefaultCompressionSetting);
    EXPECT_STREQ(PixelsOf(data).GetFrameOrientation(1).GetText(), "");
    Buffer buffer;
    EXPECT_FALSE(data.WriteDicomFile(buffer, true, true));
    EXPECT_TRUE(log.Contains("dst transfer syntax not yet chosen"));
    DcmData reference;
    Load(reference, "reference.dcm");
    EXPECT_EQ(All(GetNativePixelMemory(data)), All(reference.GetOrgPixelMemory())) << LogText();
    EXPECT_EQ(Text(data, 0x0028, 0x0004), "MONOCHROME2");
}

} // namespace
