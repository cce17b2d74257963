// A program whose codec module is missing: an image that needs a codec is refused, the log says which file
// is missing, and nothing crashes.
#include <gtest/gtest.h>

#include <string>

#include "pixels/CodecModule.h"
#include "pixels/LoadDicomImage.h"
#include "platform/win32/paths.h"
#include "tests/pixels/CodecFixture.h"

namespace {

class CodecModuleMissing : public CodecTest {};

TEST_F(CodecModuleMissing, RefusesTheImageAndSaysWhy) {
    std::string why;
    EXPECT_EQ(GetCodecs(&why), nullptr);
    EXPECT_NE(why.find(std::string("/") + kCodecModuleName), std::string::npos) << why;

    WriteNative("native.dcm", MakeImage(32, 32, 1, 16, 12));
    Tool("dcmcjpeg +e1 native.dcm jpeg.dcm");
    const std::string path = winpath::FromNative(dir / "jpeg.dcm");
    DcmData* data = nullptr;
    EXPECT_EQ(LoadDicomImage(path.c_str(), &data, 1, nullptr, nullptr, 1), nullptr);
    if (data) {
        data->DeleteAllElts();
        delete data;
    }
    EXPECT_EQ(DiagnoseImageFile(path.c_str()), ImageFault::kUnsupported);
    EXPECT_TRUE(log.Contains("Decompression: no codecs, " + why)) << why;
}

} // namespace
