// The whole viewer on the sample disc: the annotations stored on the CT phantom as a person sees them while
// the image is mirrored and while a new object waits for its second point.
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/input.h"
#include "tests/support/BuildPath.h"
#include "tests/support/TempDir.h"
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
        s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR, 1));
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

// In a viewport the size of a person's screen the phantom is shown near zoom 7, its ellipse's green label
// moved up clear of the window values ("Zoom", "WW", "WC") in the bottom-right corner. While a rectangle
// waits for its second point, no green is drawn below that label, over those values.
TEST_F(ViewerAnnotations, AWaitingRectangleDrawsNoLabelOverTheWindowValues) {
    RECT frame{};
    ::GetWindowRect(Frame()->m_hWnd, &frame);
    ::MoveWindow(Frame()->m_hWnd, 0, 0, 1205, 1008, TRUE);
    Pump();
    HWND control = Viewport(0)->m_hWnd;
    RECT client{};
    ::GetClientRect(control, &client);
    ASSERT_GT(client.bottom, 800) << "a tall viewport";
    const POINT first{client.right / 3, client.bottom / 3};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(0, "whole_viewer_zoom7_before_rectangle");
    const auto green = [](DWORD c) {
        return GetGValue(c) > 100 && GetGValue(c) > 2 * GetRValue(c) && GetGValue(c) > 2 * GetBValue(c);
    };
    // The corner's columns and the rows below the lowest green there: the window values' place.
    const int left = before.width * 3 / 4;
    int below = 0;
    for (int y = before.height / 2; y < before.height; ++y)
        for (int x = left; x < before.width; ++x)
            if (green(before.At(x, y)))
                below = y + 1;
    ASSERT_GT(below, before.height * 3 / 4) << "the label lies above the window values";
    ASSERT_LT(below, before.height - 30) << "the window values have room below the label";
    const auto greenBelow = [&](const Picture& picture) {
        int count = 0;
        for (int y = below; y < picture.height; ++y)
            for (int x = left; x < picture.width; ++x)
                count += green(picture.At(x, y));
        return count;
    };

    ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolRectangle);
    uitest::MouseClick(control, first);
    uitest::MouseMove(control, {first.x + 30, first.y + 30});
    Pump();
    EXPECT_EQ(greenBelow(Grab(0, "whole_viewer_zoom7_rectangle_waiting")), 0);

    uitest::KeyClick(control, VK_ESCAPE);
    Pump();
    CToolBarCtrl& bar = Frame()->MeasuresBar().GetToolBarCtrl();
    if (bar.IsButtonChecked(int(frame_ids::kCmdToolRectangle)))
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolRectangle);
    ::MoveWindow(Frame()->m_hWnd, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    Pump();
}

// The sample disc with an "Annot.ini" of its own holding kStoredLines line records on the CT phantom, in red:
// the first one across the image's lower part, the last one across its middle, all the others one short line
// at its top-left corner. Each record gives a line and its label: more objects than the drawing layer has
// handles for when each holds a font of its own.
class ManyStoredLines : public ViewerSuite {
protected:
    static constexpr int kStoredLines = 70000;
    static constexpr int kFirstY = 100, kLastY = 64;

    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        s_disc = new TempDir;
        const fs::path disc = s_disc->path(), sample = GALDRIC_DISC_DIR;
        fs::create_directories(disc / "PELLIX");
        // The images inside the disc (a link out of it is refused), linked or else copied.
        for (const auto& entry : fs::recursive_directory_iterator(sample / "DICOM")) {
            const fs::path to = disc / fs::relative(entry.path(), sample);
            std::error_code ec;
            if (entry.is_directory())
                fs::create_directories(to);
            else if (fs::create_hard_link(entry.path(), to, ec); ec)
                fs::copy_file(entry.path(), to);
        }
        fs::copy_file(sample / "DICOMDIR", disc / "DICOMDIR");
        for (const auto& entry : fs::directory_iterator(sample / "PELLIX"))
            if (entry.path().filename() != "Annot.ini")
                fs::create_symlink(entry.path(), disc / "PELLIX" / entry.path().filename());
        std::ofstream annot(disc / "PELLIX" / "Annot.ini", std::ios::binary);
        annot << "[DOE^JOHN|1.2.826.0.1.3680043.10.5417.1.1.1|1.2.826.0.1.3680043.10.5417.2.1.1.1|"
                 "1.2.826.0.1.3680043.10.5417.3.1.1.1.1]\r\n";
        for (int i = 0; i < kStoredLines; ++i) {
            const int y = i == 0 ? kFirstY : i == kStoredLines - 1 ? kLastY : 4;
            const int right = i == 0 || i == kStoredLines - 1 ? 120 : 12;
            annot << i << "=0@8|" << y << "|" << right << "|" << y << "@@12@255@1@1$\r\n";
        }
        annot.close();
        s_started = StartViewer(StartOptions::OnDisc(disc.string()));
    }
    static void TearDownTestSuite() {
        StopViewer();
        delete s_disc;
        s_disc = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s_started) << s_started.message(); }

    static inline TempDir* s_disc = nullptr;
    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

// Every stored line shows, the first and the last one among them, in their colour, along their whole length.
TEST_F(ManyStoredLines, EveryStoredLineShows) {
    ASSERT_TRUE(ChooseGrid(1));
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    const Picture picture = Grab(0, "whole_viewer_many_stored_lines");
    const ImageMapping mapping = MappingOf(0, kPhantomSize, kPhantomSize);
    // Columns along the image row where the line shows red, within a pixel of the row's place.
    const auto redAlong = [&](int y) {
        int red = 0;
        for (int x = 20; x <= 110; x += 10) {
            const POINT at = mapping.At(x, y);
            bool found = false;
            for (int dy = -static_cast<int>(mapping.scale) - 2; dy <= 2 && !found; ++dy) {
                const DWORD c = picture.At(at.x, at.y + dy);
                found = GetRValue(c) > 150 && GetGValue(c) < 80 && GetBValue(c) < 80;
            }
            red += found;
        }
        return red;
    };
    EXPECT_EQ(redAlong(kFirstY), 10) << "the first record";
    EXPECT_EQ(redAlong(kLastY), 10) << "the last record";
}

} // namespace
} // namespace wholeviewer
