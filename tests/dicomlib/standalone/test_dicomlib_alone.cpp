// The dataset library linked alone, every object of it (the link itself proves that nothing of the pixel
// pipeline, the toolkit's codecs, OpenJPEG or libjpeg is referenced): native files are read, written and
// read back; what would need the pipeline is refused with a log line, never done halfway.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dicomlib/CMemory.h"
#include "dicomlib/DcmDataPixelHooks.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"

namespace {

constexpr const char* kExplicitLE = "1.2.840.10008.1.2.1";
constexpr const char* kImplicitLE = "1.2.840.10008.1.2";
constexpr const char* kExplicitBE = "1.2.840.10008.1.2.2";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";
constexpr const char* kJpeg2000 = "1.2.840.10008.1.2.4.91";

class DicomlibAlone : public ReaderTest {
protected:
    // A 2 x 3 frame of 16-bit samples with distinct bytes, in explicit VR little endian.
    static std::string NativeFile() {
        DicomBytes d(DicomBytes::ExplicitLE);
        std::string pixels;
        for (int i = 0; i < 6; ++i)
            pixels += std::string{static_cast<char>(0x10 + i), static_cast<char>(0x01 + i)};
        d.Image(2, 3, 16, 1, pixels);
        return DicomBytes::Part10(d.bytes, kExplicitLE);
    }
};

TEST_F(DicomlibAlone, NoPixelPipelineIsInstalled) {
    EXPECT_EQ(GetDcmDataPixelHooks(), nullptr);
}

TEST_F(DicomlibAlone, NativeFileReadWrittenAndReadBackInEachNativeSyntax) {
    const std::string file = NativeFile();
    for (const char* uid : {kExplicitLE, kImplicitLE, kExplicitBE}) {
        SCOPED_TRACE(uid);
        DcmData data;
        ASSERT_EQ(Load(data, Put("in.dcm", file), Memory), 1);
        const std::string pixels = Stored(data);
        ASSERT_EQ(pixels.size(), 12u);
        const std::string written = written::Write(data, uid);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written::Check(written, uid != kImplicitLE, uid == kExplicitBE), "");

        DcmData again;
        ASSERT_EQ(Load(again, Put("out.dcm", written), File), 1);
        EXPECT_STREQ(again.m_srcSyntax.GetUID().GetText(), uid);
        EXPECT_EQ(again.m_rows, 2);
        EXPECT_EQ(again.m_columns, 3);
        EXPECT_EQ(Listing(again), Listing(data));
        EXPECT_EQ(Stored(again), pixels); // held in the machine's order, whatever the file's
    }
}

TEST_F(DicomlibAlone, HeaderReadSkipsThePipelineSteps) {
    const std::string path = Put("in.dcm", NativeFile());
    DcmData* data = nullptr;
    cFMM file;
    const bool read = LoadDicomFile(path.c_str(), data, &file, nullptr, nullptr);
    const std::unique_ptr<DcmData> owner(data);
    ASSERT_TRUE(read);
    EXPECT_STREQ(data->m_filePath, path.c_str());
    EXPECT_EQ(data->m_annotationTexts.m_patientName[0], '\0'); // the overlay texts are the pipeline's
}

TEST_F(DicomlibAlone, WhatNeedsACodecIsRefusedAndNothingChanges) {
    for (const char* uid : {kJpegBaseline, kJpeg2000}) {
        SCOPED_TRACE(uid);
        DcmData data;
        ASSERT_EQ(Load(data, Put("in.dcm", NativeFile()), Memory), 1);
        EXPECT_FALSE(data.SetWriteSyntax(uid));
        EXPECT_TRUE(log.Contains(std::string("Transfer Syntax ") + kExplicitLE + " to " + uid +
                                 ": no pixel pipeline, nothing converted"));
        EXPECT_STREQ(data.m_dstSyntax.GetUID().GetText(), "");
        Buffer buffer(64);
        EXPECT_FALSE(data.WriteDicomFile(buffer, true, true)); // no destination chosen
    }
}

TEST_F(DicomlibAlone, ObjectsWithoutImageAreWrittenInLittleEndianOnly) {
    const char* const rtDose = "1.2.840.10008.5.1.4.1.1.481.2";
    const struct {
        const char* asked;
        const char* used;
    } cases[] = {{kExplicitBE, kImplicitLE},
                 {kJpegBaseline, kImplicitLE},
                 {kExplicitLE, kExplicitLE},
                 {kImplicitLE, kImplicitLE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        DcmData data;
        DicomBytes d(DicomBytes::ExplicitLE);
        d.Text(0x0008, 0x0016, "UI", rtDose, '\0').Text(0x0008, 0x0018, "UI", "1.2.3.4.6", '\0');
        ASSERT_EQ(Load(data, Put("in.dcm", DicomBytes::Part10(d.bytes, kExplicitLE)), Memory), 1);
        ASSERT_TRUE(data.IsNonImageObject());
        ASSERT_TRUE(data.SetWriteSyntax(c.asked));
        EXPECT_STREQ(data.m_dstSyntax.GetUID().GetText(), c.used);
    }
}

TEST_F(DicomlibAlone, ShutterRewriteInViewCoordinatesNeedsTheImageGeometry) {
    const std::string path = Put("in.dcm", NativeFile());
    DcmData data;
    ASSERT_EQ(Load(data, path, Memory), 1);
    EXPECT_FALSE(data.SaveValuesOfCircularShutterInFile(1, 1, 1, "LTRB"));
    EXPECT_TRUE(log.Contains("no image geometry in SaveValuesOfCircularShutterInFile fct"));
    EXPECT_EQ(ReadAll(dir / "in.dcm"), NativeFile()); // the file is left as it was
}

} // namespace
