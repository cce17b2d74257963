// A program that links the pixel pipeline and calls nothing of it by name: only the dataset library's own
// members. The pipeline's steps must still be there, installed before the first read or write: the header
// read builds the overlay texts, and a write to a JPEG destination encodes the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dicomlib/DcmDataPixelHooks.h"
#include "tests/dicomlib/DicomBytes.h"
#include "tests/dicomlib/ReaderFixture.h"
#include "tests/dicomlib/WrittenStream.h"

namespace {

constexpr const char* kExplicitLE = "1.2.840.10008.1.2.1";
constexpr const char* kJpegBaseline = "1.2.840.10008.1.2.4.50";

class PixelHooksLinked : public ReaderTest {
protected:
    // An 8 x 8 ramp of 8-bit samples in explicit VR little endian.
    static std::string NativeFile() {
        std::string pixels;
        for (int i = 0; i < 64; ++i)
            pixels += static_cast<char>(i * 4);
        DicomBytes d(DicomBytes::ExplicitLE);
        d.Image(8, 8, 8, 1, pixels);
        return DicomBytes::Part10(d.bytes, kExplicitLE);
    }
};

TEST_F(PixelHooksLinked, TableIsInstalledBeforeMain) {
    const DcmDataPixelHooks* hooks = GetDcmDataPixelHooks();
    ASSERT_NE(hooks, nullptr);
    EXPECT_NE(hooks->changeTransferSyntax, nullptr);
    EXPECT_NE(hooks->readOverlayTexts, nullptr);
}

TEST_F(PixelHooksLinked, HeaderReadRunsThePipelineSteps) {
    const std::string path = Put("in.dcm", NativeFile());
    DcmData* data = nullptr;
    cFMM file;
    const bool read = LoadDicomFile(path.c_str(), data, &file, nullptr, nullptr);
    const std::unique_ptr<DcmData> owner(data);
    ASSERT_TRUE(read);
    EXPECT_NE(data->m_annotationTexts.m_patientName[0], '\0');
}

TEST_F(PixelHooksLinked, WriteToAJpegDestinationEncodes) {
    DcmData data;
    ASSERT_EQ(Load(data, Put("in.dcm", NativeFile()), Memory), 1);
    const std::string written = written::Write(data, kJpegBaseline);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written::Check(written, true, false), "");

    DcmData again;
    ASSERT_EQ(Load(again, Put("out.dcm", written), Memory), 1);
    EXPECT_STREQ(again.m_srcSyntax.GetUID().GetText(), kJpegBaseline);
    EXPECT_NE(again.GetFirstPixelFragment(), nullptr);
}

} // namespace
