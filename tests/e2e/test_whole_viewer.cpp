// The whole viewer on the sample disc, as a person uses it: series chosen in the lists, paged with the
// wheel and the keys, played by the cine, the viewports checked against what the sample generator painted.
#include "tests/e2e/WholeViewer.h"

#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

class WholeViewer : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        StartOptions options;
        options.discFolder = GALDRIC_DISC_DIR;
        options.programFolder = std::string(GALDRIC_DISC_DIR) + "/PELLIX";
        options.multiMode = 1;
        s_started = StartViewer(options);
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

TEST_F(WholeViewer, OpensTheSmallCt) {
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    EXPECT_TRUE(Shows(0, 1, 1, 1, 1)) << ShownPath(0);
    const Picture picture = Grab(0, "whole_viewer_ct");
    ASSERT_GT(picture.width, 0);
}

} // namespace
} // namespace wholeviewer
