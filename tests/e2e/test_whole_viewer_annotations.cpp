// The whole viewer on the sample disc: the annotations stored on the CT phantom as a person sees them while
// the image is mirrored.
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/ui/input.h"
#include "tests/support/ui_test_support.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

constexpr int kPhantomSize = 128; // the CT phantom's columns and rows
constexpr DWORD kWhite = RGB(255, 255, 255);

class ViewerAnnotations : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        StartOptions options;
        options.programFolder = std::string(GALDRIC_DISC_DIR) + "/PELLIX";
        options.multiMode = 1;
        s_started = StartViewer(options);
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << s_started.message();
        ASSERT_TRUE(ChooseGrid(1));
        ASSERT_TRUE(OpenSeries(1, 1, 1));
    }

    // The viewport menu's "Miroir horizontal", opened by a right click on the phantom's centre.
    static ::testing::AssertionResult MirrorFromTheMenu() {
        const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
        const auto mirror = uitest::ChooseFromNextMenu({"&Miroir", "Miroir horizontal"});
        uitest::MouseClick(Viewport(0)->m_hWnd, mapping.At(64, 64), uitest::Button::Right);
        if (!PumpUntil([&] { return mirror->chosen; }))
            return ::testing::AssertionFailure() << "the viewport menu offers no mirror";
        Pump();
        return ::testing::AssertionSuccess();
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

int Differing(const Picture& a, const Picture& b, int fromRow) {
    int differing = 0;
    for (int y = fromRow; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differing += a.At(x, y) != b.At(x, y);
    return differing;
}

// The phantom's white text "Phantom" lies at its top-left corner, in the image's first rows. Mirrored, it
// sits at the top-right corner, whole and on the image, instead of running off the image's right edge;
// mirrored again, the viewport is as it was.
TEST_F(ViewerAnnotations, AMirroredTextStaysWholeOnTheImage) {
    const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
    const int top = mapping.At(0, 0).y, bottom = mapping.At(0, 20).y;
    const int imageLeft = static_cast<int>(mapping.left);
    const int imageRight = static_cast<int>(mapping.left + kPhantomSize * mapping.scale);
    // The text's white ink in its rows: how much there is, and how far it reaches left and right.
    struct Ink {
        int count = 0, left = INT_MAX, right = -1;
    };
    const auto inkOf = [&](const Picture& picture) {
        Ink ink;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.At(x, y) == kWhite) {
                    ++ink.count;
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
        return ink;
    };
    const Picture before = Grab(0, "whole_viewer_text_before_mirror");
    const Ink shown = inkOf(before);
    ASSERT_GT(shown.count, 200) << "the text shows";
    ASSERT_LT(shown.right, before.width / 2) << "the text starts at the top-left";

    ASSERT_TRUE(MirrorFromTheMenu());
    const Picture mirrored = Grab(0, "whole_viewer_text_mirrored");
    const Ink moved = inkOf(mirrored);
    EXPECT_EQ(moved.count, shown.count) << "the whole text shows";
    EXPECT_GT(moved.left, mirrored.width / 2) << "the text is at the top-right";
    EXPECT_GE(moved.left, imageLeft);
    EXPECT_LT(moved.right, std::min(imageRight, mirrored.width)) << "the text ends on the image";

    ASSERT_TRUE(MirrorFromTheMenu());
    const Picture back = Grab(0, "whole_viewer_text_mirrored_back");
    ASSERT_EQ(back.pixels.size(), before.pixels.size());
    EXPECT_EQ(Differing(back, before, 0), 0) << "mirrored twice, the viewport is as it was";
}

} // namespace
} // namespace wholeviewer
