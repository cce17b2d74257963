// The whole viewer on the sample disc, as a person uses it: series chosen in the lists, paged with the
// wheel and the keys, played by the cine, the viewports checked against what the sample generator painted
// (samples/sample_disc_generator.cpp) and the compressed copies against their originals.
#include "tests/e2e/WholeViewer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "platform/gdi/bitmaps.h"
#include "platform/mfc/CFrameMenuBar.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_hook.h"
#include "platform/ui/resources.h"
#include "tests/support/BuildPath.h"
#include "tests/support/ui_test_support.h"
#include "viewer/browser/CListSerie.h"
#include "viewer/browser/CListStudyRoot.h"
#include "viewer/browser/CListTree.h"
#include "viewer/frame/CMainFrame.h"
#include "viewer/view/CDicomView.h"
#include "viewer/view/CImageView.h"

namespace wholeviewer {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A CT value at the disc's window (centre 40, width 400) as a grey level.
int CtGrey(int hu) {
    const double level = (hu - (40 - 200)) / 400.0 * 255.0;
    return static_cast<int>(std::lround(std::min(255.0, std::max(0.0, level))));
}

struct Probe {
    double x, y;   // image pixel
    DWORD colour;  // expected
    int tolerance; // per component
};

::testing::AssertionResult Near(DWORD seen, DWORD expected, int tolerance) {
    const int d[] = {std::abs(int(GetRValue(seen)) - GetRValue(expected)),
                     std::abs(int(GetGValue(seen)) - GetGValue(expected)),
                     std::abs(int(GetBValue(seen)) - GetBValue(expected))};
    if (seen != CLR_INVALID && d[0] <= tolerance && d[1] <= tolerance && d[2] <= tolerance)
        return ::testing::AssertionSuccess();
    char text[96];
    std::snprintf(text, sizeof text, "seen (%d,%d,%d), expected (%d,%d,%d) within %d", GetRValue(seen),
                  GetGValue(seen), GetBValue(seen), GetRValue(expected), GetGValue(expected),
                  GetBValue(expected), tolerance);
    return ::testing::AssertionFailure() << text;
}

DWORD GreyOf(int level) {
    return RGB(level, level, level);
}

// The large CT's slice marker: slice k (from 0) at 12k degrees clockwise from the top, 184 from the centre.
POINT MarkerOf(const ImageMapping& mapping, int k) {
    const double angle = 12.0 * k * kPi / 180.0;
    return mapping.At(256 + 184 * std::sin(angle), 256 - 184 * std::cos(angle));
}

class WholeViewer : public ViewerSuite {
protected:
    static void SetUpTestSuite() {
        s_started = StartViewer(StartOptions::OnDisc(GALDRIC_DISC_DIR, 1));
    }
    static void TearDownTestSuite() { StopViewer(); }

    void SetUp() override {
        ASSERT_TRUE(s_started) << s_started.message();
        ASSERT_TRUE(ChooseGrid(1));
    }

    // The window rows free of the control's text overlay (its corners' lines), where pictures compare.
    static bool InTextFreeBand(const Picture& picture, int y) { return y >= 130 && y < picture.height - 110; }

    // The large CT's slice (from 0) whose clock hand the viewport shows white, or -1 (none, or several).
    static int ShownSlice(const Picture& picture, const ImageMapping& mapping) {
        int found = -1;
        for (int k = 0; k < 30; ++k) {
            const POINT at = MarkerOf(mapping, k);
            if (Grey(picture.At(at.x, at.y)) > 200) {
                if (found >= 0)
                    return -1;
                found = k;
            }
        }
        return found;
    }

    static inline ::testing::AssertionResult s_started = ::testing::AssertionFailure();
};

TEST_F(WholeViewer, EachSeriesShowsWhatTheGeneratorPainted) {
    struct Case {
        const char* name;
        int patient, study, series;
        int width, height;
        std::vector<Probe> probes;
    };
    // clang-format off
    const Case cases[] = {
        {"ct",
         1, 1, 1, 128, 128,
         {{64, 64, GreyOf(CtGrey(0)), 4},        // water
          {88, 64, GreyOf(255), 2},              // bone
          {64, 36, GreyOf(0), 2},                // air pocket
          {64, 110, GreyOf(CtGrey(-100)), 4},    // fat ring
          {40, 64, GreyOf(CtGrey(100)), 4}}},    // contrast insert of slice 1
        {"ct512",
         3, 1, 1, 512, 512,
         {{256, 256, GreyOf(CtGrey(0)), 4},
          {352, 256, GreyOf(255), 2},
          {256, 144, GreyOf(0), 2},
          {72, 256, GreyOf(CtGrey(-100)), 4},
          {160, 256, GreyOf(CtGrey(100)), 4},
          {256, 72, GreyOf(255), 2}}},           // the clock hand of slice 1
        // Frame 0 of the run; the file has no window, the viewer's own spans the values (40 to 220).
        {"xa_frame0",
         2, 1, 1, 64, 64,
         {{16, 32, GreyOf(255), 2},              // the moving disc
          {44, 32, GreyOf(0), 2},                // where it is in frame 7
          {48, 8, GreyOf(0), 2}}},
        {"colour_bars",
         2, 1, 2, 96, 64,
         {{6, 24, RGB(255, 255, 255), 0},
          {18, 24, RGB(255, 255, 0), 0},
          {30, 24, RGB(0, 255, 255), 0},
          {42, 24, RGB(0, 255, 0), 0},
          {54, 24, RGB(255, 0, 255), 0},
          {66, 24, RGB(255, 0, 0), 0},
          {78, 24, RGB(0, 0, 255), 0},
          {90, 24, RGB(0, 0, 0), 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSeries(c.patient, c.study, c.series));
        EXPECT_TRUE(Shows(0, c.patient, c.study, c.series, 1)) << ShownPath(0);
        const Picture picture = Grab(0, std::string("whole_viewer_") + c.name);
        ASSERT_GT(picture.width, 0);
        const ImageMapping mapping = MappingOf(0, c.width, c.height);
        for (const Probe& probe : c.probes) {
            const POINT at = mapping.At(probe.x, probe.y);
            EXPECT_TRUE(Near(picture.At(at.x, at.y), probe.colour, probe.tolerance))
                << "image (" << probe.x << "," << probe.y << ") at window (" << at.x << "," << at.y << ")";
        }
    }
}

TEST_F(WholeViewer, MrWithoutWindowRisesAlongTheRamp) {
    ASSERT_TRUE(OpenSeries(1, 2, 1));
    const Picture picture = Grab(0, "whole_viewer_mr");
    const ImageMapping mapping = MappingOf(0, 128, 128);
    auto grey = [&](double x, double y) {
        const POINT at = mapping.At(x, y);
        return Grey(picture.At(at.x, at.y));
    };
    // Row 120 holds the ramp alone (value 32x).
    int previous = -1;
    for (int x = 2; x < 128; x += 8) {
        EXPECT_GE(grey(x, 120), previous) << "x " << x;
        previous = grey(x, 120);
    }
    EXPECT_GT(grey(124, 120) - grey(4, 120), 150);
    EXPECT_GT(grey(28, 28), grey(64, 64) + 150) << "the bright square against the dark disc";
}

// Each compressed copy, shown in the viewport, against the picture of its original.
TEST_F(WholeViewer, CompressedCopiesLookLikeTheirOriginals) {
    struct Case {
        const char* name;
        int patient, study, series;        // the copy
        int originalSeries, originalImage; // same patient and study
        int width, height;
        double meanTolerance; // mean absolute difference per component; 0: every pixel equal
    };
    const Case cases[] = {
        {"ct_jpeg_lossless", 1, 1, 2, 1, 1, 128, 128, 0},
        {"ct_j2k_lossless", 1, 1, 3, 1, 1, 128, 128, 0},
        {"mr_j2k_lossless", 1, 2, 2, 1, 2, 128, 128, 0},
        // Without a window in the file the viewer spans the decoded values, which the lossy coding moves
        // (180 wide for the original, 203 for the copy): the background's grey differs by some 15 levels.
        {"xa_jpeg_baseline", 2, 1, 3, 1, 1, 64, 64, 20},
        {"colour_bars_jpeg_baseline", 2, 1, 4, 2, 1, 96, 64, 6},
        {"colour_bars_j2k_lossy", 2, 1, 5, 2, 1, 96, 64, 6},
        {"ct512_jpeg_lossless", 3, 1, 2, 1, 1, 512, 512, 0},
        {"xa512_jpeg_lossless", 3, 2, 2, 1, 1, 512, 512, 0},
        {"cr_jpeg_lossless", 3, 3, 2, 1, 1, 2048, 2048, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSeries(c.patient, c.study, c.originalSeries));
        if (c.originalImage > 1) {
            for (int i = 1; i < c.originalImage; ++i)
                ClickButton(Frame()->NavigationBar(), frame_ids::kNextImage);
            ASSERT_TRUE(
                PumpUntil([&] { return Shows(0, c.patient, c.study, c.originalSeries, c.originalImage); }));
        }
        const Picture original = Grab(0, std::string("whole_viewer_original_of_") + c.name);
        ASSERT_TRUE(OpenSeries(c.patient, c.study, c.series));
        const Picture copy = Grab(0, std::string("whole_viewer_") + c.name);
        ASSERT_EQ(copy.width, original.width);
        ASSERT_EQ(copy.height, original.height);
        const ImageMapping mapping = MappingOf(0, c.width, c.height);
        const POINT from = mapping.At(0, 0), to = mapping.At(c.width - 1, c.height - 1);
        double sum = 0;
        long count = 0, different = 0;
        for (int y = from.y; y <= to.y; ++y) {
            if (!InTextFreeBand(copy, y))
                continue;
            for (int x = from.x; x <= to.x; ++x) {
                const DWORD a = copy.At(x, y), b = original.At(x, y);
                sum += std::abs(int(GetRValue(a)) - GetRValue(b)) +
                       std::abs(int(GetGValue(a)) - GetGValue(b)) +
                       std::abs(int(GetBValue(a)) - GetBValue(b));
                count += 3;
                different += a != b;
            }
        }
        ASSERT_GT(count, 3000) << "too little of the image compared";
        if (c.meanTolerance == 0)
            EXPECT_EQ(different, 0) << "pixels that differ";
        else
            EXPECT_LE(sum / count, c.meanTolerance);
    }
}

TEST_F(WholeViewer, PagesThroughTheLargeCtWithTheWheelAndTheKeys) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    const ImageMapping mapping = MappingOf(0, 512, 512);
    const HWND control = Viewport(0)->m_hWnd;
    const POINT inside = mapping.At(256, 256);
    // Wheel down three notches, then up one; each notch one image, the clock hand following.
    struct Step {
        int delta;
        int slice; // from 0
    };
    for (const Step step : {Step{-120, 1}, Step{-120, 2}, Step{-120, 3}, Step{120, 2}}) {
        uitest::MouseWheel(control, inside, step.delta);
        EXPECT_TRUE(PumpUntil([&] { return Shows(0, 3, 1, 1, step.slice + 1); }))
            << "after a notch of " << step.delta << ": " << ShownPath(0);
        EXPECT_EQ(ShownSlice(Grab(0), mapping), step.slice);
    }
    Grab(0, "whole_viewer_ct512_wheel");
    // The keys move through the tree's images once it has the keyboard: a click on its selected image.
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    RECT item{};
    ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &item, TRUE));
    uitest::MouseClick(Tree()->m_hWnd, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2});
    Pump();
    for (const Step step : {Step{VK_DOWN, 3}, Step{VK_DOWN, 4}, Step{VK_UP, 3}}) {
        uitest::KeyClick(Tree()->m_hWnd, step.delta);
        EXPECT_TRUE(PumpUntil([&] { return Shows(0, 3, 1, 1, step.slice + 1); }))
            << "after key " << step.delta << ": " << ShownPath(0);
        EXPECT_EQ(ShownSlice(Grab(0), mapping), step.slice);
    }
    Grab(0, "whole_viewer_ct512_keys");
}

// The lists show the disc's dates (YYYYMMDD) in their own form, DD/MM/YYYY, which they sort as dates.
TEST_F(WholeViewer, TheListsShowTheDatesInTheirOwnForm) {
    if (gViewerLayoutActive.load()) {
        uitest::PressCloseBox(Frame()->m_hWnd);
        ASSERT_TRUE(PumpUntil([] { return !gViewerLayoutActive.load(); }));
    }
    CListStudyRoot* studies = gListStudyRoot[kListLayout];
    ASSERT_NE(studies, nullptr);
    CListCtrl& list = studies->GetListCtrl();
    ASSERT_GT(list.GetItemCount(), 2);
    auto isListDate = [](const std::string& t) {
        return t.size() == 10 && t[2] == '/' && t[5] == '/' &&
               std::all_of(t.begin(), t.end(), [](char c) { return c == '/' || (c >= '0' && c <= '9'); });
    };
    for (int row = 0; row < list.GetItemCount(); ++row)
        EXPECT_TRUE(isListDate(list.GetItemText(row, 0).GetString())) << list.GetItemText(row, 0).GetString();
    // The series of a study too, once it is chosen (the sample disc's DICOMDIR gives series no date: blank).
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    uitest::PressCloseBox(Frame()->m_hWnd);
    ASSERT_TRUE(PumpUntil([] { return !gViewerLayoutActive.load(); }));
    CListCtrl& series = gListSerie[kListLayout]->GetListCtrl();
    ASSERT_GT(series.GetItemCount(), 0);
    for (int row = 0; row < series.GetItemCount(); ++row)
        EXPECT_TRUE(isListDate(series.GetItemText(row, 0).GetString()) || series.GetItemText(row, 0) == " ")
            << series.GetItemText(row, 0).GetString();
    uitest::GrabToPng(Frame()->m_hWnd, "whole_viewer_list_dates");
}

// Fast wheel turns: every notch moves one image, whether the notches come 1, 5 or 10 ms apart, down and back
// up again. They come while the viewer is busy, so it takes them in one go, as it does a person's.
TEST_F(WholeViewer, EveryFastWheelNotchMovesOneImage) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    const HWND control = Viewport(0)->m_hWnd;
    const POINT inside = MappingOf(0, 512, 512).At(256, 256);
    constexpr int kNotches = 12;
    for (const int spacing : {1, 5, 10}) {
        SCOPED_TRACE(std::to_string(spacing) + " ms apart");
        ASSERT_TRUE(Shows(0, 3, 1, 1, 1)) << ShownPath(0);
        for (const int delta : {-120, 120}) {
            for (int n = 0; n < kNotches; ++n) {
                uitest::QueueMouseWheel(control, inside, delta);
                std::this_thread::sleep_for(std::chrono::milliseconds(spacing));
            }
            const int image = delta < 0 ? 1 + kNotches : 1;
            EXPECT_TRUE(PumpUntil([&] { return Shows(0, 3, 1, 1, image); }, 5000))
                << kNotches << " notches of " << delta << ": " << ShownPath(0);
            // Nothing more comes.
            PumpUntil([] { return false; }, 100);
            EXPECT_TRUE(Shows(0, 3, 1, 1, image)) << ShownPath(0);
            if (!Shows(0, 3, 1, 1, image)) {
                ASSERT_TRUE(OpenSeries(3, 1, 1)) << "back to the first image";
            }
        }
    }
    Grab(0, "whole_viewer_ct512_fast_wheel");
}

// From one viewport to four (the first one's picture fitted again to its smaller cell), then page by page
// into the images whose file IDs are of odd length (IM10 on), and back.
TEST_F(WholeViewer, PagesByTheNavigationBarInFourViewports) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    struct Step {
        UINT command;
        int first; // image of viewport 0, the others following
    };
    for (const Step step : {Step{0, 1}, Step{frame_ids::kNextImage, 5}, Step{frame_ids::kNextImage, 9},
                            Step{frame_ids::kPreviousImage, 5}, Step{frame_ids::kPreviousImage, 1}}) {
        if (step.command)
            ClickButton(Frame()->NavigationBar(), step.command);
        auto page = [&] {
            for (int v = 0; v < 4; ++v)
                if (!Shows(v, 3, 1, 1, step.first + v))
                    return false;
            return true;
        };
        EXPECT_TRUE(PumpUntil(page)) << "command " << step.command << ": viewport 0 shows " << ShownPath(0)
                                     << ", viewport 3 " << ShownPath(3);
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(ShownSlice(Grab(v), MappingOf(v, 512, 512)), step.first + v - 1) << "viewport " << v;
    }
    Grab(3, "whole_viewer_ct512_page");
}

// A grid chosen on its toolbar paints each viewport once, and what that one paint leaves is what a full
// repaint of every viewport draws: the CT's slices in grid order.
TEST_F(WholeViewer, AGridChangePaintsEachViewportOnce) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    for (int count : {9, 16, 20}) {
        ASSERT_TRUE(ChooseGrid(1));
        std::map<HWND, int> paints;
        const int hook = platform::AddPaintHook(
            [](void* context, HWND hwnd) { ++(*static_cast<std::map<HWND, int>*>(context))[hwnd]; }, &paints);
        ASSERT_NE(hook, 0);
        const bool chosen = ChooseGrid(count);
        Pump();
        platform::RemovePaintHook(hook);
        ASSERT_TRUE(chosen);
        for (int v = 0; v < count; ++v) {
            const HWND hwnd = Viewport(v)->m_hWnd;
            EXPECT_EQ(paints[hwnd], 1) << count << " viewports, viewport " << v;
            const Picture once = Grab(v);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            ::UpdateWindow(hwnd);
            const Picture repainted = Grab(v);
            ASSERT_EQ(once.pixels.size(), repainted.pixels.size());
            EXPECT_TRUE(once.pixels == repainted.pixels) << count << " viewports, viewport " << v;
            EXPECT_EQ(ShownSlice(once, MappingOf(v, 512, 512)), v) << count << " viewports, viewport " << v;
        }
        Grab(count - 1, "whole_viewer_grid_" + std::to_string(count));
    }
}

// The grid of one viewport chosen on its toolbar after the grid of 20 leaves nothing of the former frames on
// the view around the viewport: only the red frame of the one cell, selected now.
TEST_F(WholeViewer, AGridChangeLeavesNoFrameOfTheFormerGrid) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(20));
    uitest::MouseClick(Viewport(0)->m_hWnd, POINT{20, 20});
    Pump();
    ASSERT_TRUE(ChooseGrid(1));
    const HWND grid = Grid()->m_hWnd;
    RECT client{};
    ::GetClientRect(grid, &client);
    const std::vector<DWORD> pixels = uitest::GrabPixels(grid, client);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(client.right) * client.bottom);
    uitest::GrabToPng(grid, "whole_viewer_grid_20_to_1");
    const RECT control = uitest::RectInParent(Viewport(0)->m_hWnd);
    auto inside = [](const RECT& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    // The frame of the cell (the control and its 2-pixel margin) falls within 2 pixels of its outline.
    const RECT outer{control.left - 4, control.top - 4, control.right + 4, control.bottom + 4};
    int red = 0, stray = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x) {
            if (inside(control, x, y))
                continue;
            const DWORD pixel = pixels[static_cast<std::size_t>(y) * client.right + x];
            const int r = pixel & 0xFF, g = (pixel >> 8) & 0xFF, b = (pixel >> 16) & 0xFF;
            const bool isRed = r > 200 && g < 60 && b < 60;
            red += isRed;
            // Red away from the cell's frame, or white: a frame of the former grid.
            stray += (isRed && !inside(outer, x, y)) || (r > 200 && g > 200 && b > 200);
        }
    EXPECT_GT(red, 0) << "no frame around the selected cell";
    EXPECT_EQ(stray, 0) << "pixels of the former grid's frames";
}

TEST_F(WholeViewer, CinePlaysTheCtSeriesUntilStopped) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    CImageView* grid = Grid();
    ClickButton(Frame()->NavigationBar(), frame_ids::kAutoCine);
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCineRunning() != FALSE; }));
    EXPECT_EQ(grid->GetViewportCount(), 1) << "the cine plays in one viewport";
    // Frames advance: several slices seen, each picture the slice its path names.
    const ImageMapping mapping = MappingOf(0, 512, 512);
    std::set<std::string> seen;
    EXPECT_TRUE(PumpUntil([&] {
        // The picture first: grabbing pumps, and the cine may step meanwhile.
        const Picture picture = Grab(0);
        const std::string path = ShownPath(0);
        if (seen.insert(path).second && path.find("IM") != std::string::npos) {
            const int image = std::atoi(path.c_str() + path.rfind("IM") + 2);
            EXPECT_EQ(ShownSlice(picture, mapping), image - 1) << path;
        }
        return seen.size() >= 4;
    })) << seen.size()
        << " images seen";
    Grab(0, "whole_viewer_cine");
    ClickButton(Frame()->NavigationBar(), frame_ids::kAutoCine);
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCineRunning() == FALSE; }));
    EXPECT_TRUE(PumpUntil([&] { return grid->GetViewportCount() == 4; })) << "the grid comes back";
    // Stopped: the image stays.
    const std::string stopped = ShownPath(0);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(ShownPath(0), stopped);
}

TEST_F(WholeViewer, ZoomInOneViewportIsFollowedByTheOthersInMultiMode) {
    // ZoomIn of the focused control, ZoomImage of the others the synchronisation calls.
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    // The bone insert's width on the row through the image's centre, in window pixels.
    auto boneWidth = [](int viewport) {
        const Picture picture = Grab(viewport);
        const POINT centre = MappingOf(viewport, 512, 512).At(256, 256);
        int white = 0;
        for (int x = 0; x < picture.width; ++x)
            white += Grey(picture.At(x, centre.y)) > 200;
        return white;
    };
    int before[4];
    for (int v = 0; v < 4; ++v)
        before[v] = boneWidth(v);
    ClickButton(Frame()->ZoomBar(), frame_ids::kZoomIn);
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(PumpUntil([&] { return boneWidth(v) > before[v] + 2; })) << "viewport " << v;
    Grab(1, "whole_viewer_zoom_followed");
}

// A quarter turn right from the tool row turns the selected viewport, and in multi-mode the unpinned others
// with it: each CT's slice marker moves from its clock position to the one a quarter turn on, and the
// orientation letters, on screen and read from the control, say so. The pinned viewport stays; undo-all
// brings every view back.
TEST_F(WholeViewer, TheTurnButtonTurnsTheSelectedViewportAndTheUnpinnedOthers) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    // Viewport v shows slice v; its marker in image pixels, unturned or turned right.
    auto marker = [](int viewport, bool turned) {
        const ImageMapping mapping = MappingOf(viewport, 512, 512);
        const double angle = 12.0 * viewport * kPi / 180.0;
        const double x = 256 + 184 * std::sin(angle), y = 256 - 184 * std::cos(angle);
        return turned ? mapping.At(511 - y, x) : mapping.At(x, y);
    };
    auto white = [](const Picture& picture, POINT at) { return Grey(picture.At(at.x, at.y)) > 200; };
    // The orientation letter at the top's middle, as drawn.
    auto topLetter = [](const Picture& picture) {
        std::vector<DWORD> band;
        for (int y = 0; y < 20; ++y)
            for (int x = picture.width / 2 - 20; x < picture.width / 2 + 20; ++x)
                band.push_back(picture.At(x, y));
        return band;
    };
    // Every view fitted and unturned first, whatever an earlier test left.
    ClickButton(Frame()->MeasuresBar(), frame_ids::kUndoAll);
    for (int v = 0; v < 4; ++v)
        ASSERT_TRUE(PumpUntil([&] { return white(Grab(v), marker(v, false)); })) << "viewport " << v;
    const std::vector<DWORD> unturnedLetter = topLetter(Grab(1));
    HWND pinned = Viewport(2)->m_hWnd;
    uitest::MouseDoubleClick(pinned, {60, 60});
    ASSERT_TRUE(PumpUntil([] { return Viewport(2)->GetLockingStat() != FALSE; }));
    uitest::MouseClick(Viewport(1)->m_hWnd, {60, 60});
    Pump();
    ClickButton(Frame()->ZoomBar(), frame_ids::kRotateRight);
    for (int v = 0; v < 4; ++v) {
        const bool turns = v != 2;
        EXPECT_TRUE(PumpUntil([&] {
            const Picture picture = Grab(v);
            return white(picture, marker(v, turns)) && !white(picture, marker(v, !turns));
        })) << "viewport "
            << v;
        EXPECT_STREQ(Viewport(v)->GetEtat(), turns ? "BLTR" : "LTRB") << "viewport " << v;
    }
    EXPECT_NE(topLetter(Grab(1)), unturnedLetter) << "the letters on screen turn with the image";
    Grab(1, "whole_viewer_turned_right");
    ClickButton(Frame()->MeasuresBar(), frame_ids::kUndoAll);
    for (int v = 0; v < 4; ++v) {
        EXPECT_TRUE(PumpUntil([&] { return white(Grab(v), marker(v, false)); })) << "viewport " << v;
        EXPECT_STREQ(Viewport(v)->GetEtat(), "LTRB") << "viewport " << v;
    }
    EXPECT_EQ(topLetter(Grab(1)), unturnedLetter);
    uitest::MouseDoubleClick(pinned, {60, 60});
    EXPECT_TRUE(PumpUntil([] { return Viewport(2)->GetLockingStat() == FALSE; }));
}

// The disc's "Annot.ini" stores measurements on the small CT and on the radiograph: each shows them in
// their colours where they were drawn, and an image with none stored shows none.
TEST_F(WholeViewer, TheDiscsStoredAnnotationsShowOnTheirImages) {
    const DWORD yellow = RGB(255, 255, 0), green = RGB(0, 255, 0), cyan = RGB(0, 255, 255);
    // Whether the colour lies within two window pixels of the image point.
    auto near = [](const Picture& picture, POINT at, DWORD colour) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (picture.At(at.x + dx, at.y + dy) == colour)
                    return true;
        return false;
    };
    const struct {
        const char* name;
        int patient, study, series, size;
        struct {
            double x, y;
            DWORD colour;
        } probes[3];
    } cases[] = {
        {"ct", 1, 1, 1, 128, {{20, 120, yellow}, {40, 120, yellow}, {94, 107, green}}},
        {"cr", 3, 3, 1, 2048, {{500, 1700, yellow}, {900, 1700, yellow}, {1600, 300, cyan}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenSeries(c.patient, c.study, c.series));
        const Picture picture = Grab(0, std::string("whole_viewer_stored_annotations_") + c.name);
        const ImageMapping mapping = MappingOf(0, c.size, c.size);
        for (const auto& probe : c.probes)
            EXPECT_TRUE(near(picture, mapping.At(probe.x, probe.y), probe.colour))
                << "image (" << probe.x << "," << probe.y << ")";
    }
    ASSERT_TRUE(OpenSeries(1, 2, 1));
    const Picture mr = Grab(0);
    for (DWORD pixel : mr.pixels)
        ASSERT_TRUE(pixel != yellow && pixel != green) << "the MR has no stored annotation";
}

// A person's double click on a viewport pins it, the viewer counts and frames it; a second unpins it.
TEST_F(WholeViewer, ADoubleClickPinsAViewportAndASecondUnpinsIt) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    const int before = Grid()->GetPinnedCount();
    HWND control = Viewport(1)->m_hWnd;
    uitest::MouseDoubleClick(control, {60, 60});
    EXPECT_TRUE(PumpUntil([&] { return Grid()->GetPinnedCount() == before + 1; }));
    EXPECT_TRUE(Viewport(1)->GetLockingStat());
    EXPECT_FALSE(Viewport(0)->GetLockingStat());
    uitest::MouseDoubleClick(control, {60, 60});
    EXPECT_TRUE(PumpUntil([&] { return Grid()->GetPinnedCount() == before; }));
    EXPECT_FALSE(Viewport(1)->GetLockingStat());
}

// A measuring tool's button stays down while its object is drawn and comes up when it is finished, whatever
// the tool and however it ends (a drag, the last click, a double click).
TEST_F(WholeViewer, AMeasuringToolsButtonComesUpWhenItsObjectIsFinished) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    HWND control = Viewport(0)->m_hWnd;
    const auto drag = [control](POINT from, POINT to) {
        uitest::MousePress(control, from);
        uitest::MouseMove(control, {(from.x + to.x) / 2, (from.y + to.y) / 2}, MK_LBUTTON);
        uitest::MouseMove(control, to, MK_LBUTTON);
        uitest::MouseRelease(control, to);
    };
    const auto click = [control](POINT p) {
        return [control, p] {
            uitest::MouseMove(control, p);
            uitest::MouseClick(control, p);
        };
    };
    struct Tool {
        const char* name;
        UINT id;
        std::vector<std::function<void()>> steps; // the button stays down until the last
    };
    const Tool tools[] = {
        {"distance", frame_ids::kCmdToolDistance, {[&] { drag({150, 150}, {230, 200}); }}},
        {"rectangle", frame_ids::kCmdToolRectangle, {[&] { drag({150, 220}, {230, 260}); }}},
        {"ellipse", frame_ids::kCmdToolEllipse, {click({250, 150}), click({300, 190})}},
        {"selection", frame_ids::kCmdToolSelectPart, {[&] { drag({140, 140}, {320, 300}); }}},
        {"angle", frame_ids::kCmdToolAngle, {click({160, 300}), click({200, 260}), click({240, 300})}},
        {"Cobb angle",
         frame_ids::kCmdToolCobbAngle,
         {click({150, 320}), click({220, 310}), click({150, 360}), click({220, 370})}},
        {"freehand",
         frame_ids::kCmdToolFreehand,
         {click({260, 260}), click({300, 270}), click({290, 310}),
          [&] { uitest::MouseDoubleClick(control, {270, 300}); }}},
        {"distance dropped by Escape",
         frame_ids::kCmdToolDistance,
         {click({180, 120}), [&] { uitest::KeyClick(control, VK_ESCAPE); }}},
    };
    CToolBarCtrl& bar = Frame()->MeasuresBar().GetToolBarCtrl();
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        ClickButton(Frame()->MeasuresBar(), t.id);
        ASSERT_TRUE(bar.IsButtonChecked(static_cast<int>(t.id))) << "the click puts the button down";
        for (std::size_t i = 0; i < t.steps.size(); ++i) {
            t.steps[i]();
            Pump();
            if (i + 1 < t.steps.size()) {
                EXPECT_TRUE(bar.IsButtonChecked(static_cast<int>(t.id))) << "down while drawn, step " << i;
            }
        }
        EXPECT_TRUE(PumpUntil([&] { return !bar.IsButtonChecked(static_cast<int>(t.id)); }, 3000))
            << "the finished object brings the button up";
        Grab(0, std::string("whole_viewer_tool_") + t.name);
    }
    for (int v = 0; v < Grid()->GetViewportCount(); ++v)
        Viewport(v)->SupAnnotation(FALSE);
}

// An ellipse waiting for its second point is dropped by another tool's button, or by Esc: the viewport comes
// back as it was before the first click, its overlay texts drawn, no mark of the dropped object left.
TEST_F(WholeViewer, ADroppedObjectLeavesTheViewportAsItWas) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    HWND control = Viewport(0)->m_hWnd;
    const POINT first{250, 200};
    uitest::MouseMove(control, first);
    Pump();
    const Picture before = Grab(0);
    // The corner texts are there to lose: their coloured ink in the top-left band (the image is grey).
    int ink = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            ink += GetRValue(before.At(x, y)) != GetBValue(before.At(x, y));
    ASSERT_GT(ink, 20) << "the overlay texts show";
    const struct {
        const char* name;
        std::function<void()> drop;
    } ways[] = {
        {"arrow_button", [] { ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolArrow); }},
        {"escape", [control] { uitest::KeyClick(control, VK_ESCAPE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolEllipse);
        uitest::MouseClick(control, first);
        uitest::MouseMove(control, {270, 215});
        Pump();
        way.drop();
        Pump();
        const Picture after = Grab(0, std::string("whole_viewer_dropped_by_") + way.name);
        ASSERT_EQ(after.pixels.size(), before.pixels.size());
        int differing = 0;
        for (std::size_t i = 0; i < after.pixels.size(); ++i)
            differing += after.pixels[i] != before.pixels[i];
        EXPECT_EQ(differing, 0) << "the viewport is drawn again as before the ellipse";
        // The arrow tool armed by the first way is put down again.
        CToolBarCtrl& bar = Frame()->MeasuresBar().GetToolBarCtrl();
        if (bar.IsButtonChecked(int(frame_ids::kCmdToolArrow)))
            ClickButton(Frame()->MeasuresBar(), frame_ids::kCmdToolArrow);
        Pump();
        EXPECT_FALSE(bar.IsButtonChecked(int(frame_ids::kCmdToolArrow)));
        EXPECT_FALSE(bar.IsButtonChecked(int(frame_ids::kCmdToolEllipse)));
    }
    Viewport(0)->SupAnnotation(FALSE);
}

// A viewport pinned, mirrored from its menu and unpinned comes back to the series' view: the image as it
// was, with the annotations stored on it where they were, their labels beside them.
TEST_F(WholeViewer, PinMirrorUnpinKeepsTheStoredAnnotations) {
    ASSERT_TRUE(OpenSeries(1, 1, 1));
    HWND control = Viewport(0)->m_hWnd;
    const ImageMapping mapping = MappingOf(0, 128, 128);
    const POINT free = mapping.At(64, 30);
    const Picture before = Grab(0, "whole_viewer_before_pin_mirror");
    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(0)->GetLockingStat() != FALSE; }));
    const auto mirror = uitest::ChooseFromNextMenu({"&Miroir", "Miroir horizontal"});
    uitest::MouseClick(control, free, uitest::Button::Right);
    ASSERT_TRUE(PumpUntil([&] { return mirror->chosen; })) << "the viewport menu offers the mirror";
    Pump();
    Grab(0, "whole_viewer_pinned_mirrored");
    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(0)->GetLockingStat() == FALSE; }));
    Pump();
    const Picture after = Grab(0, "whole_viewer_pin_mirror_unpin");
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    int differing = 0;
    for (std::size_t i = 0; i < after.pixels.size(); ++i)
        differing += after.pixels[i] != before.pixels[i];
    EXPECT_EQ(differing, 0) << "the viewport shows the image and its annotations as before the pin";
}

// Opening a series from the tree selects it there, open, and closes the series left.
// The series tree's menu (resource 135): its two commands, each carried out by the tree when chosen. Emptying
// the list leaves no item and no node; a patient deleted leaves the tree without it.
TEST_F(WholeViewer, TheTreesMenuEmptiesTheListAndDeletesAnEntry) {
    const HMENU menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(135));
    ASSERT_NE(menu, nullptr);
    const HMENU items = GetSubMenu(menu, 0);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(GetMenuItemCount(items), 2);
    char text[64] = {};
    GetMenuStringA(items, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Supprimer");
    GetMenuStringA(items, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Vider La Liste");
    const UINT remove = GetMenuItemID(items, 0), empty = GetMenuItemID(items, 1);
    EXPECT_EQ(GetMenuState(items, empty, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
    DestroyMenu(menu);

    ASSERT_TRUE(OpenSeries(3, 1, 1));
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    ASSERT_GT(tree.GetCount(), 0u);
    // The entry chosen, as a menu hands its choice to its window.
    Tree()->SendMessage(WM_COMMAND, MAKEWPARAM(remove, 0), 0);
    EXPECT_EQ(tree.GetCount(), 0u) << "the patient's only study deleted takes the patient with it";
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_GT(tree.GetCount(), 0u);
    Tree()->SendMessage(WM_COMMAND, MAKEWPARAM(empty, 0), 0);
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_TRUE(Tree()->GetNodes().empty());
}

// Opening a series from the tree selects it there, open; the series left stays open as the person left it.
TEST_F(WholeViewer, OpeningASeriesFromTheTreeLeavesTheOneLeftAsItWas) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(OpenSeries(3, 1, 2));
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    const auto seriesItem = [](int series) -> HTREEITEM {
        const std::string uid = "1.2.826.0.1.3680043.10.5417.2.3.1." + std::to_string(series);
        for (const auto& patient : Tree()->GetNodes())
            for (const auto& study : patient->studies)
                for (const auto& s : study->series)
                    if (s->seriesInstanceUid == uid)
                        return s->item;
        return nullptr;
    };
    const HTREEITEM first = seriesItem(1), second = seriesItem(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Pump();
    EXPECT_NE(tree.GetItemState(first, TVIS_EXPANDED) & TVIS_EXPANDED, 0u) << "the series left stays open";
    EXPECT_NE(tree.GetItemState(second, TVIS_EXPANDED) & TVIS_EXPANDED, 0u);
    HTREEITEM selected = tree.GetSelectedItem();
    ASSERT_NE(selected, nullptr);
    if (selected != second)
        selected = tree.GetParentItem(selected);
    EXPECT_EQ(selected, second) << "the series shown is the one selected";
    uitest::GrabToPng(Tree()->m_hWnd, "whole_viewer_tree_second_series");
}

// A mid-grey pixel of the viewport's picture of the large CT, which any window change moves; (-1, -1) for
// none.
POINT MidGreyProbe(const Picture& picture, const ImageMapping& mapping) {
    for (int y = 160; y < 360; y += 8)
        for (int x = 160; x < 360; x += 8) {
            const POINT at = mapping.At(x, y);
            const int grey = Grey(picture.At(at.x, at.y));
            if (at.y >= 130 && at.y < picture.height - 110 && grey > 40 && grey < 215)
                return at;
        }
    return POINT{-1, -1};
}

void RightDrag(HWND control) {
    uitest::MousePress(control, {100, 100}, uitest::Button::Right);
    for (int step = 1; step <= 10; ++step)
        uitest::MouseMove(control, {100 + 10 * step, 100 + 10 * step}, MK_RBUTTON);
    uitest::MouseRelease(control, {200, 200}, uitest::Button::Right);
}

// A right drag down and to the right on the CT changes its window: the picture's brightness at a probed
// grey pixel changes, and the mouse is free afterwards.
TEST_F(WholeViewer, ARightDragChangesTheBrightnessOfTheViewport) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    const Picture first = Grab(0);
    const POINT probe = MidGreyProbe(first, MappingOf(0, 512, 512));
    ASSERT_GE(probe.x, 0) << "the CT shows no mid-grey pixel";
    const int grey = Grey(first.At(probe.x, probe.y));
    RightDrag(Viewport(0)->m_hWnd);
    EXPECT_TRUE(PumpUntil([&] { return Grey(Grab(0).At(probe.x, probe.y)) != grey; }))
        << "grey " << grey << " at (" << probe.x << ", " << probe.y << ")";
    Grab(0, "whole_viewer_window_drag");
    EXPECT_EQ(::GetCapture(), nullptr);
}

// In multi-mode the window dragged in one viewport is applied to the others, except a pinned one.
TEST_F(WholeViewer, AWindowDragSpreadsToTheUnpinnedViewports) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    // One window for all four first: an earlier drag's window, kept for the series, may be on some of them.
    for (int v = 0; v < 4; ++v)
        Viewport(v)->AppliContrast(LONG(40), LONG(400), SHORT(0), SHORT(1));
    uitest::MouseDoubleClick(Viewport(3)->m_hWnd, {60, 60});
    ASSERT_TRUE(PumpUntil([] { return Viewport(3)->GetLockingStat() != FALSE; }));
    POINT probes[4];
    int greys[4];
    for (int v = 0; v < 4; ++v) {
        const Picture picture = Grab(v);
        probes[v] = MidGreyProbe(picture, MappingOf(v, 512, 512));
        ASSERT_GE(probes[v].x, 0) << "viewport " << v;
        greys[v] = Grey(picture.At(probes[v].x, probes[v].y));
    }
    RightDrag(Viewport(0)->m_hWnd);
    for (int v = 0; v < 3; ++v)
        EXPECT_TRUE(PumpUntil([&] { return Grey(Grab(v).At(probes[v].x, probes[v].y)) != greys[v]; }))
            << "viewport " << v;
    Grab(1, "whole_viewer_window_followed");
    EXPECT_EQ(Grey(Grab(3).At(probes[3].x, probes[3].y)), greys[3]) << "the pinned viewport keeps its window";
    uitest::MouseDoubleClick(Viewport(3)->m_hWnd, {60, 60});
    EXPECT_TRUE(PumpUntil([] { return Viewport(3)->GetLockingStat() == FALSE; }));
}

// The selected viewport of four: a click on it, then the invert button turns its grey picture to the
// complement; a window preset chosen from the panel's list with the keys changes its brightness.
TEST_F(WholeViewer, InvertAndAPresetActOnTheSelectedViewport) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    for (int v = 0; v < 4; ++v)
        Viewport(v)->AppliContrast(LONG(40), LONG(400), SHORT(0), SHORT(1));
    constexpr int kSelected = 2;
    // A click selects the viewport.
    uitest::MouseClick(Viewport(kSelected)->m_hWnd, {60, 60});
    ASSERT_TRUE(PumpUntil([] { return Grid()->m_nFocused == kSelected; }));
    const ImageMapping mapping = MappingOf(kSelected, 512, 512);
    const POINT probe = MidGreyProbe(Grab(kSelected), mapping);
    ASSERT_GE(probe.x, 0);
    const int grey = Grey(Grab(kSelected).At(probe.x, probe.y));

    ClickButton(Frame()->ZoomBar(), frame_ids::kInvert);
    EXPECT_TRUE(PumpUntil([&] {
        return std::abs(Grey(Grab(kSelected).At(probe.x, probe.y)) - (255 - grey)) <= 2;
    })) << "grey "
        << grey << " becomes " << Grey(Grab(kSelected).At(probe.x, probe.y));
    EXPECT_TRUE(Viewport(kSelected)->GetInvers());
    Grab(kSelected, "whole_viewer_inverted");
    // Invert is a plain button: it does not stay down while the image shows inverted.
    CToolBarCtrl& zoomBar = Frame()->ZoomBar().GetToolBarCtrl();
    PumpUntil([] { return false; }, 300); // the frame's idle update of its buttons
    EXPECT_FALSE(zoomBar.IsButtonChecked(int(frame_ids::kInvert)));
    ClickButton(Frame()->ZoomBar(), frame_ids::kInvert);
    ASSERT_TRUE(PumpUntil([&] { return std::abs(Grey(Grab(kSelected).At(probe.x, probe.y)) - grey) <= 2; }));
    EXPECT_FALSE(zoomBar.IsButtonChecked(int(frame_ids::kInvert)));

    // A wide window of the user's presets, chosen in the list as a person does: the keys move the choice.
    CPreContrast& panel = Frame()->PresetPanel();
    ASSERT_TRUE(panel.List().IsWindowVisible()) << "a CT shows the preset panel";
    ASSERT_EQ(panel.AddUserPreset("Wide", 4000, 40), 1);
    const int wide = panel.FindPreset("Wide");
    // Each choice gives the focus back to the viewports: the list is clicked into again for each key.
    const auto key = [&](int virtualKey) {
        ::SetFocus(panel.List().m_hWnd);
        uitest::KeyClick(panel.List().m_hWnd, virtualKey);
        Pump();
    };
    for (int i = 0; i < panel.GetPresetCount() + 1 && panel.GetCurSel() != 0; ++i)
        key(VK_UP);
    for (int i = 0; i < 40 && panel.GetCurSel() != wide; ++i)
        key(VK_DOWN);
    ASSERT_EQ(panel.GetCurSel(), wide);
    EXPECT_TRUE(PumpUntil([&] { return Viewport(kSelected)->GetCurWidth() == 4000; }));
    const int flat = Grey(Grab(kSelected).At(probe.x, probe.y));
    EXPECT_LT(std::abs(flat - 128), std::abs(grey - 128)) << "a wider window greys the picture: " << flat;
    Grab(kSelected, "whole_viewer_preset_wide");
    for (int v = 0; v < 4; ++v) {
        Viewport(v)->AppliContrast(LONG(40), LONG(400), SHORT(0), SHORT(1));
        if (Viewport(v)->GetInvers())
            Viewport(v)->InverserImage(SHORT(1));
    }
}

// An inversion made while a viewport is pinned goes with the pin: unpinned by a double click, the viewport
// shows its image as the others show theirs; the next Invert inverts all alike.
TEST_F(WholeViewer, UnpinningForgetsTheInversionMadeWhilePinned) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(ChooseGrid(4));
    ASSERT_TRUE(PumpUntil([] { return Shows(3, 3, 1, 1, 4); }));
    for (int v = 0; v < 4; ++v)
        Viewport(v)->AppliContrast(LONG(40), LONG(400), SHORT(0), SHORT(1));
    constexpr int kPinned = 1;
    HWND control = Viewport(kPinned)->m_hWnd;
    const POINT free{60, 60};
    uitest::MouseClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Grid()->m_nFocused == kPinned; }));
    const POINT probe = MidGreyProbe(Grab(kPinned), MappingOf(kPinned, 512, 512));
    ASSERT_GE(probe.x, 0);
    const int grey = Grey(Grab(kPinned).At(probe.x, probe.y));

    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetLockingStat() != FALSE; }));
    ClickButton(Frame()->ZoomBar(), frame_ids::kInvert);
    ASSERT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetInvers() != FALSE; }));
    EXPECT_FALSE(Viewport(0)->GetInvers()) << "a pinned viewport's inversion is its own";

    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetLockingStat() == FALSE; }));
    Pump();
    EXPECT_FALSE(Viewport(kPinned)->GetInvers());
    // Unpinned, the viewport takes the series' shared window, which earlier steps may have moved: the
    // first window again, so that only the inversion tells.
    Viewport(kPinned)->AppliContrast(LONG(40), LONG(400), SHORT(0), SHORT(1));
    // The grab is a frame away from the last paint: the picture is waited for, then checked.
    PumpUntil([&] { return std::abs(Grey(Grab(kPinned).At(probe.x, probe.y)) - grey) <= 2; }, 3000);
    EXPECT_LE(std::abs(Grey(Grab(kPinned, "whole_viewer_unpinned_uninverted").At(probe.x, probe.y)) - grey), 2);

    ClickButton(Frame()->ZoomBar(), frame_ids::kInvert);
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(PumpUntil([v] { return Viewport(v)->GetInvers() != FALSE; })) << "viewport " << v;
    // The series' own inversion, made before the pin, is the one the unpinned viewport follows again.
    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetLockingStat() != FALSE; }));
    uitest::MouseDoubleClick(control, free);
    ASSERT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetLockingStat() == FALSE; }));
    EXPECT_TRUE(PumpUntil([] { return Viewport(kPinned)->GetInvers() != FALSE; }));
    ClickButton(Frame()->ZoomBar(), frame_ids::kInvert);
    for (int v = 0; v < 4; ++v)
        EXPECT_TRUE(PumpUntil([v] { return Viewport(v)->GetInvers() == FALSE; })) << "viewport " << v;
    for (int v = 0; v < 4; ++v)
        if (Viewport(v)->GetInvers())
            Viewport(v)->InverserImage(SHORT(1));
}

// The Copy button and Ctrl+C put on the clipboard the picture of the viewport grid as it shows: the viewport's
// own pixels where the viewport lies in the grid.
TEST_F(WholeViewer, CopyPutsTheViewportsPictureOnTheClipboard) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    CWnd* pane = Frame()->ViewerGridPane();
    ASSERT_TRUE(pane && pane->m_hWnd);
    HWND control = Viewport(0)->m_hWnd;
    const RECT place = uitest::RectInParent(control);
    const struct {
        const char* name;
        std::function<void()> copy;
    } ways[] = {
        {"button", [] { ClickButton(Frame()->NavigationBar(), frame_ids::kCopy); }},
        {"menu", [] {
             // Edition > Copier, enabled in the viewer layout as the button is.
             auto* bar = static_cast<CFrameMenuBar*>(Frame()->GetControlBar(AFX_IDW_MENUBAR));
             const auto choice = uitest::ChooseFromNextMenu({"&Copier\tCtrl+C"});
             uitest::MouseClick(bar->m_hWnd, bar->GetItemRect(1).CenterPoint());
             EXPECT_TRUE(PumpUntil([&] { return choice->opened; }, 5000));
             Pump();
             EXPECT_TRUE(choice->chosen) << "Copier is there to choose";
         }},
        {"ctrl_c", [control] {
             uitest::MouseClick(control, {60, 60});
             Pump();
             const HWND target = ::GetFocus() ? ::GetFocus() : control;
             uitest::KeyPress(target, VK_CONTROL, 0, MK_CONTROL);
             uitest::KeyClick(target, 'C', 0, MK_CONTROL);
             uitest::KeyRelease(target, VK_CONTROL);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(::OpenClipboard(nullptr));
        ::EmptyClipboard();
        ::CloseClipboard();
        const Picture shown = Grab(0);
        way.copy();
        Pump();
        ASSERT_TRUE(::OpenClipboard(nullptr));
        auto* bitmap = static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP));
        BITMAP info{};
        std::vector<DWORD> bits;
        if (bitmap && ::GetObject(bitmap, sizeof info, &info)) {
            BITMAPINFO header{};
            header.bmiHeader.biSize = sizeof header.bmiHeader;
            header.bmiHeader.biWidth = info.bmWidth;
            header.bmiHeader.biHeight = -info.bmHeight; // top row first
            header.bmiHeader.biPlanes = 1;
            header.bmiHeader.biBitCount = 32;
            header.bmiHeader.biCompression = BI_RGB;
            bits.resize(static_cast<std::size_t>(info.bmWidth) * info.bmHeight);
            HDC screen = ::GetDC(pane->m_hWnd);
            ::GetDIBits(screen, bitmap, 0, info.bmHeight, bits.data(), &header, DIB_RGB_COLORS);
            ::ReleaseDC(pane->m_hWnd, screen);
        }
        ::CloseClipboard();
        ASSERT_FALSE(bits.empty()) << "a picture on the clipboard";
        std::vector<unsigned> rgb(bits.size());
        for (std::size_t i = 0; i < bits.size(); ++i)
            rgb[i] = bits[i] & 0xFFFFFF; // 0x00RRGGBB as the DIB holds it
        uitest::PixelsToPng(std::string("whole_viewer_copied_by_") + way.name, info.bmWidth, info.bmHeight, rgb);
        ASSERT_GE(info.bmWidth, place.right);
        ASSERT_GE(info.bmHeight, place.bottom);
        int differing = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const DWORD copied = bits[static_cast<std::size_t>(y + place.top) * info.bmWidth + x + place.left];
                // The DIB's 0x00RRGGBB against the grab's 0x00BBGGRR.
                differing += RGB(GetBValue(copied), GetGValue(copied), GetRValue(copied)) != shown.At(x, y);
            }
        EXPECT_EQ(differing, 0) << "of " << shown.width * shown.height << " pixels";
    }
}

// The text-overlay button shows down while the overlay texts are hidden and up while they show, click after
// click.
TEST_F(WholeViewer, TheTextOverlayButtonFollowsTheTexts) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    // The corner texts' coloured ink in the top-left band (the image is grey).
    const auto textInk = [] {
        const Picture picture = Grab(0);
        int ink = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                ink += GetRValue(picture.At(x, y)) != GetBValue(picture.At(x, y));
        return ink;
    };
    CToolBarCtrl& bar = Frame()->NavigationBar().GetToolBarCtrl();
    const int id = static_cast<int>(frame_ids::kTextOverlay);
    ASSERT_GT(textInk(), 20);
    ASSERT_FALSE(bar.IsButtonPressed(id));
    for (int click = 1; click <= 4; ++click) {
        SCOPED_TRACE(click);
        ClickButton(Frame()->NavigationBar(), frame_ids::kTextOverlay);
        const bool hidden = click % 2 == 1;
        EXPECT_TRUE(PumpUntil([&] { return (textInk() == 0) == hidden; }, 3000));
        EXPECT_EQ(bar.IsButtonPressed(id) != FALSE, hidden);
    }
}

// A right click opens the viewport's menu centred on the pointer, its top at the pointer.
TEST_F(WholeViewer, TheViewportMenuOpensCentredOnThePointer) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    HWND control = Viewport(0)->m_hWnd;
    const POINT at{250, 150};
    POINT screen = at;
    ::ClientToScreen(control, &screen);
    const auto menu = uitest::ChooseFromNextMenu({});
    uitest::MouseClick(control, at, uitest::Button::Right);
    ASSERT_TRUE(PumpUntil([&] { return menu->opened && !menu->where.empty(); }));
    Pump();
    const RECT r = menu->where[0];
    EXPECT_LE(std::abs((r.left + r.right) / 2 - screen.x), 1) << "menu " << r.left << ".." << r.right;
    EXPECT_EQ(r.top, screen.y);
}

// In manual cine a left drag down the viewport pages forward through the series.
TEST_F(WholeViewer, ALeftDragInManualCinePagesThroughTheSeries) {
    ASSERT_TRUE(OpenSeries(3, 1, 1));
    ASSERT_TRUE(PumpUntil([] { return Shows(0, 3, 1, 1, 1); }));
    ClickButton(Frame()->NavigationBar(), frame_ids::kManualCine);
    ASSERT_TRUE(PumpUntil([] { return Grid()->IsManualCineActive() != 0; }));
    HWND control = Viewport(0)->m_hWnd;
    uitest::MousePress(control, {100, 60});
    for (int y = 70; y <= 260; y += 10)
        uitest::MouseMove(control, {100, y}, MK_LBUTTON);
    uitest::MouseRelease(control, {100, 260});
    EXPECT_TRUE(PumpUntil([] {
        return !Shows(0, 3, 1, 1, 1) && ShownPath(0).find("IM") != std::string::npos;
    })) << ShownPath(0);
    const std::string shown = ShownPath(0);
    EXPECT_GT(std::atoi(shown.c_str() + shown.rfind("IM") + 2), 1) << shown;
    ClickButton(Frame()->NavigationBar(), frame_ids::kManualCine);
    EXPECT_TRUE(PumpUntil([] { return Grid()->IsManualCineActive() == 0; }));
}

// The coronal localizer of the large CT, opened from the lists, shows its own pixels and no line over them:
// along image row 227, where the first axial slice cuts it, the water, bone and contrast of that slice's
// middle row, at the top of the row's pixels where a reference line would lie and on the row below, where
// its shadow would; and nowhere a pixel in the grey or orange of reference lines.
TEST_F(WholeViewer, TheLocalizerShowsWithNoLineOverIt) {
    const DWORD lineGrey = RGB(0xA5, 0xA8, 0xB1), lineOrange = RGB(0xF8, 0x8A, 0x16);
    ASSERT_TRUE(OpenSeries(3, 1, 3));
    EXPECT_TRUE(Shows(0, 3, 1, 3, 1)) << ShownPath(0);
    const Picture picture = Grab(0, "whole_viewer_localizer");
    ASSERT_GT(picture.width, 0);
    const ImageMapping mapping = MappingOf(0, 512, 256);
    const int row = static_cast<int>(mapping.top + std::trunc(mapping.scale * 227));
    const struct {
        const char* what;
        double x;
        DWORD colour;
    } probes[] = {{"water", 256, GreyOf(CtGrey(0))},
                  {"bone insert", 352, GreyOf(255)},
                  {"contrast insert of slice 1", 160, GreyOf(CtGrey(100))}};
    for (const auto& p : probes)
        for (int y : {row, row + 1})
            EXPECT_TRUE(Near(picture.At(mapping.At(p.x, 0).x, y), p.colour, 4)) << p.what << " at " << y;
    int lines = 0;
    for (DWORD pixel : picture.pixels)
        lines += pixel == lineGrey || pixel == lineOrange;
    EXPECT_EQ(lines, 0);
}

} // namespace
} // namespace wholeviewer
