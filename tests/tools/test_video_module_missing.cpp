// A program whose folder lacks the video module: every video call fails as its service fails, nothing
// crashes and no compressor is offered.
#include <gtest/gtest.h>

#include "platform/vfw/vfw.h"

TEST(VideoModuleMissing, EveryCallFailsAsItsServiceFails) {
    ICINFO info{};
    EXPECT_FALSE(ICInfo(ICTYPE_VIDEO, 0, &info));
    EXPECT_EQ(ICOpen(ICTYPE_VIDEO, 0, ICMODE_COMPRESS), nullptr);
    EXPECT_EQ(VideoForWindowsVersion(), 0u);
    AVIFileInit();
    PAVIFILE file = nullptr;
    EXPECT_NE(AVIFileOpenA(&file, "never.avi", OF_WRITE | OF_CREATE, nullptr), AVIERR_OK);
    EXPECT_EQ(file, nullptr);
    EXPECT_NE(AVIStreamWrite(nullptr, 0, 1, nullptr, 0, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    EXPECT_EQ(AVIFileRelease(nullptr), 0u);
    AVIFileExit();
}
