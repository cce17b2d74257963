// A program whose folder lacks the video module: every video call fails as its service fails, nothing
// crashes and no compressor is offered.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/vfw/vfw.h"
#include "tests/support/TempDir.h"

TEST(VideoModuleMissing, EveryCallFailsAsItsServiceFails) {
    ICINFO info{};
    EXPECT_FALSE(ICInfo(ICTYPE_VIDEO, 0, &info));
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, 0, ICMODE_COMPRESS), nullptr);
    EXPECT_EQ(VideoForWindowsVersion(), 0u);
    AVIFileInit();
    PAVIFILE file = nullptr;
    const TempDir dir;
    const std::string path = dir / "never.avi";
    EXPECT_NE(AVIFileOpenA(&file, path.c_str(), OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
    EXPECT_EQ(file, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(AVIStreamWrite(nullptr, 0, 1, nullptr, 0, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    EXPECT_EQ(AVIFileRelease(nullptr), 0u);
    AVIFileExit();
}
