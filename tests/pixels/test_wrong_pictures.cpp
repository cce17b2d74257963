// Images whose attributes would make a wrong picture of right samples, loaded as the control and the viewer
// load them: each is refused, with its log line, and named a format the pipeline does not take (the notice
// the viewer shows), or shown with a sound default; never a picture that nothing tells from a right one. And
// their mutants, loaded whole under the sanitizers, load within their frames or fail cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pixels/DcmDataPipeline.h"
#include "pixels/LoadDicomImage.h"
#include "pixels/PixelState.h"
#include "tests/dicomlib/FrameCountSeeds.h"
#include "tests/dicomlib/LogCapture.h"
#include "tests/pixels/LoadFixture.h"
#include "tests/pixels/WrongPictureSeeds.h"
#include "tests/support/Mutator.h"

namespace {

class WrongPictures : public LoadTest {};

TEST_F(WrongPictures, EachIsRefusedAsUnsupportedOrShownWithTheWindowOfItsValues) {
    for (const wrongpictureseeds::Seed& s : wrongpictureseeds::Seeds()) {
        SCOPED_TRACE(s.name);
        LogCapture log;
        const std::string path = Put("wrong.dcm", s.file);
        BYTE* first = Load(path);
        if (s.refusal) {
            EXPECT_EQ(first, nullptr);
            const std::vector<std::string> lines = log.Lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), s.refusal), lines.end())
                << testing::PrintToString(lines);
            EXPECT_EQ(DiagnoseImageFile(path.c_str()), ImageFault::kUnsupported);
            continue;
        }
        // The file's window is none: the image shows with the window of its values, the ramp from black to
        // near white, as a file without a window shows.
        ASSERT_NE(first, nullptr);
        EXPECT_FALSE(HasFileWindow(*slot));
        const BYTE* shown = PixelsOf(*slot).GetDisplayBuffer(1, 1, 0, 0, 0);
        ASSERT_NE(shown, nullptr);
        const std::vector<BYTE> row(shown, shown + 8);
        EXPECT_EQ(row.front(), 0);
        EXPECT_GE(row.back(), 250);
        EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
        EXPECT_TRUE(log.Contains("Window Center or Window Width not usable in the Dicom file: the window of "
                                 "the image's values is shown"));
        // And its overlay says so, among the alerts.
        EXPECT_STRNE(slot->m_annotationTexts.m_windowAlert, "");
    }
}

TEST_F(WrongPictures, MutantsLoadWithinTheirFramesOrFailCleanly) {
    Mutator::Options options;
    options.interesting = std::string("\x00\x01\x02\x03\x07\x08\x10\x28\x7F\xFF"
                                      "0123456789infNa.-e",
                                      28);
    options.maxOps = 2;
    Mutator mutator(20261217, options);
    int loaded = 0;
    for (const wrongpictureseeds::Seed& s : wrongpictureseeds::Seeds()) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 60; ++i) {
            const std::string path = Put("mutant.dcm", mutator.Mutate(s.file));
            if (BYTE* first = Load(path)) {
                ++loaded;
                ASSERT_EQ(first, PixelsOf(*slot).StoredFrames().GetFrame(1));
                PixelsOf(*slot).GetDisplayBuffer(1, 1, 0, 0, 0);
            } else {
                DiagnoseImageFile(path.c_str());
            }
        }
    }
    EXPECT_GT(loaded, 0);
}

} // namespace

// Native Pixel Data longer than the stated frames, or holding fewer whole frames than stated, show what they
// hold with an alert on the overlay; data that fit, or a count only the data can tell, show none.
TEST_F(WrongPictures, PixelDataThatDoNotFitTheImageShowWithTheirAlert) {
    const struct {
        const char* count; // null: no Number of Frames
        std::size_t bytes; // 4 a frame
        int frames;
        bool alert;
    } rows[] = {
        {"3", 12, 3, false}, {nullptr, 4, 1, false}, {"0", 12, 3, false}, // fit, or told by the data
        {"3", 14, 3, true},  {"3", 16, 3, true},     {nullptr, 6, 1, true}, // longer
        {"3", 8, 2, true},                                                  // fewer whole frames
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.count ? r.count : "none") + " over " + std::to_string(r.bytes));
        Forget(slot);
        ASSERT_NE(Load(Put("misfit.dcm", framecountseeds::File(r.count, r.bytes))), nullptr);
        EXPECT_EQ(slot->GetNumberOfFrames(), r.frames);
        EXPECT_EQ(slot->m_annotationTexts.m_windowAlert[0] != '\0', r.alert);
    }
}
