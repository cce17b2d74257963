// The image engine's view arithmetic: fit, zoom steps, pan limit, window drags and their carry-over, the
// tool mapping, the print percentages and the module-wide objects an engine leaves alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "dicomlib/CLogFile.h"
#include "dicomlib/Dictionary.h"
#include "pixels/PixelState.h"
#include "tests/control/EngineFixture.h"

using namespace enginetest;

namespace {

// Two decimals, so the text compares equal even though the zoom is a rounded float: 0.78125 reads
// "Zoom 0.78".
std::string ZoomText(float zoom) {
    char text[32];
    std::snprintf(text, sizeof text, "Zoom %.2f", double(zoom));
    return text;
}

// ---- fit

struct FitCase {
    // Both counters add to the fitted zoom, 0.1 for a coarse step and 0.01 for a fine one. The
    // bare fit is the smaller of 400/512 and 400/256, so 0.78125; with 1 coarse and 3 fine steps
    // it becomes 0.78125 + 0.1 + 0.03 = 0.91125. With -20 and 4 the coarse part stops at 0.01
    // first, then 0.04 is added, which gives 0.05.
    int coarse, fine;
    float zoom;
};

// A 512 x 256 image in a 400 x 400 rectangle.
const FitCase kFitCases[] = {
    {0, 0, 0.78125f}, {2, 0, 0.98125f},
    {1, 3, 0.91125f}, {-20, 0, 0.01f}, // coarse steps below the minimum stop at it
    {0, -200, 0.01f}, {-20, 4, 0.05f}, // fine steps count from the raised minimum
};

class EngineFit : public EngineTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(EngineFit, FitsTheBitmapIntoTheRectangle) {
    const FitCase& c = GetParam();
    // Rows come first: 256 rows of 512 columns. The width is the limiting side of the square
    // rectangle.
    ASSERT_TRUE(Show(KeepPicture(Picture(256, 512))));
    engine.SetZoomSteps(c.coarse, c.fine);
    engine.FitToRect(CRect(0, 0, 400, 400), FALSE);
    EXPECT_NEAR(engine.GetZoom(), c.zoom, 1e-5);
    // The width is cut, not rounded: at 0.98125 it is 502.4, so 502. The engine's own zoom is used
    // for the expectation, so a last-digit float difference from the table can't shift the result
    // by a pixel.
    EXPECT_EQ(engine.GetImageRect().Width(), static_cast<int>(512 * double(engine.GetZoom())));
    EXPECT_EQ(engine.GetTexts().GetText(CTextManager::SLOT_ZOOM), ZoomText(c.zoom));
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineFit, ::testing::ValuesIn(kFitCases));

TEST_F(EngineTest, FitWithoutDatasetKeepsTheZoom) {
    // A coarse step is pending, so a fit that ran anyway would show as a zoom other than 1.
    engine.SetCoarseSteps(1);
    engine.FitAndCenter(CRect(0, 0, 400, 400), FALSE);
    EXPECT_EQ(engine.GetZoom(), 1.0f);
    EXPECT_TRUE(engine.GetImageRect().IsRectEmpty());
}

// ---- zoom steps

struct ZoomCase {
    // Shown for the reader of the table; the test names are built from the row's index instead.
    const char* name;
    BOOL printWindow;
    bool in;
    float from;
    BOOL result;
    float to;
    // They start at 0 and record the step taken, so a refused step leaves both at 0.
    int coarse, fine; // counters after the step
};

// A step that would pass the minimum lands on it and still counts: 0.15 - 0.1 would be 0.05, so
// the zoom becomes 0.10 with a coarse count of -1 and the call returns TRUE. FALSE comes back when
// the zoom already stands at the minimum. Print-window mode changes both the step, 0.01 for 0.1,
// and the minimum, 0.01 for 0.10.
const ZoomCase kZoomCases[] = {
    {"out at the minimum", FALSE, false, 0.10f, FALSE, 0.10f, 0, 0},
    {"out below one step", FALSE, false, 0.15f, TRUE, 0.10f, -1, 0},
    {"out one coarse step", FALSE, false, 1.0f, TRUE, 0.9f, -1, 0},
    {"in one coarse step", FALSE, true, 1.0f, TRUE, 1.1f, 1, 0},
    {"in one fine step in print-window mode", TRUE, true, 1.0f, TRUE, 1.01f, 0, 1},
    {"out one fine step in print-window mode", TRUE, false, 1.0f, TRUE, 0.99f, 0, -1},
    {"out at the fine minimum", TRUE, false, 0.01f, FALSE, 0.01f, 0, 0},
};

class EngineZoom : public EngineTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(EngineZoom, StepsTheZoomAndKeepsTheCentre) {
    const ZoomCase& c = GetParam();
    ASSERT_TRUE(Show(KeepPicture(Picture(100, 100))));
    // The mode belongs to the host, not to the engine, so it is set there before the first step.
    host.printWindow = c.printWindow;
    engine.SetZoom(c.from);
    // The rectangle must be rebuilt at the starting zoom before its centre is read, or the
    // comparison below would start from the rectangle of the zoom before.
    engine.UpdateImageRect();
    const CPoint centre = engine.GetImageRect().CenterPoint();
    const BOOL result = c.in ? engine.ZoomIn(nullptr, 0) : engine.ZoomOut(nullptr, 0);
    EXPECT_EQ(result, c.result);
    EXPECT_NEAR(engine.GetZoom(), c.to, 1e-5);
    EXPECT_EQ(engine.GetCoarseSteps(), c.coarse);
    EXPECT_EQ(engine.GetFineSteps(), c.fine);
    // One pixel of play: when the size changes by an odd number of pixels, whole coordinates can't
    // share it equally between the two sides.
    EXPECT_LE(std::abs(engine.GetImageRect().CenterPoint().x - centre.x), 1);
    EXPECT_LE(std::abs(engine.GetImageRect().CenterPoint().y - centre.y), 1);
}

// The index serves as the name because test names may not hold the spaces and hyphens of the row's
// text.
INSTANTIATE_TEST_SUITE_P(Cases, EngineZoom, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::to_string(info.index); });

// The right-aligned side of a mammography layout keeps its right edge; the top moves by half the growth.
TEST_F(EngineTest, MammographySideTwoKeepsItsRightEdge) {
    // At zoom 1 the image spans x from 100 to 200. At 1.1 it is 110 wide: the left edge goes to
    // 200 - 110 = 90, and the top to 50 - 10 / 2 = 45. Zooming out again must restore the origin
    // exactly, with no drift from the halving.
    ASSERT_TRUE(Show(KeepPicture(Picture(100, 100))));
    engine.SetMammoLayout(1, 0, 2);
    engine.SetZoom(1.0f);
    engine.SetOrigin(CPoint(100, 50));
    engine.UpdateImageRect();
    ASSERT_TRUE(engine.ZoomIn(nullptr, 0));
    EXPECT_EQ(engine.GetOrigin(), CPoint(90, 45));
    EXPECT_EQ(engine.GetImageRect().right, 200);
    ASSERT_TRUE(engine.ZoomOut(nullptr, 0));
    EXPECT_EQ(engine.GetOrigin(), CPoint(100, 50));
}

TEST_F(EngineTest, MammographyImagesAlignToTheirSide) {
    DcmData* d = KeepPicture(Picture(100, 50));
    // The image is 50 columns wide. Side 1 puts it against the left edge, 0 to 50, side 2 against
    // the right one, 150 to 200. The x origin of 30 set before each load must not survive, since
    // loading the dataset aligns the image anew.
    for (int side : {1, 2}) {
        engine.SetMammoLayout(1, 0, side);
        engine.SetZoom(1.0f);
        engine.SetOrigin(CPoint(30, 0));
        int frames = 0, width = 0, centre = 0;
        ASSERT_TRUE(engine.SetDataset(nullptr, d, &frames, &width, &centre));
        EXPECT_EQ(engine.GetImageRect().left, side == 2 ? 150 : 0) << side;
        EXPECT_EQ(engine.GetImageRect().right, side == 2 ? 200 : 50) << side;
    }
}

// The slider position is an absolute count of fine steps, and the zoom moves by its distance from
// the current count. From 5 to -5 is ten steps down, so 1.0 becomes 0.90; the image shrinks from
// 100 to 90 pixels and its origin moves by half of that, from 50 to 55. A move that would end
// below 0.01 is refused whole, not stopped at the minimum: zoom, origin and count stay as they
// were.
struct SliderCase {
    float from;
    int fineFrom, position;
    BOOL result;
    float to;
    CPoint origin; // from (50, 50)
};

// A 100 x 100 image at origin (50, 50).
const SliderCase kSliderCases[] = {
    {1.0f, 0, 10, TRUE, 1.10f, {45, 45}},
    {1.0f, 5, -5, TRUE, 0.90f, {55, 55}},
    {0.05f, 0, -5, FALSE, 0.05f, {50, 50}}, // would fall below 0.01
    {0.05f, 0, -4, TRUE, 0.01f, {52, 52}},
};

class EngineSlider : public EngineTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(EngineSlider, MovesByTheSliderDistance) {
    const SliderCase& c = GetParam();
    ASSERT_TRUE(Show(KeepPicture(Picture(100, 100))));
    host.printWindow = TRUE;
    engine.SetZoom(c.from);
    // The coarse count is passed back unchanged; the fine count is the point the slider's distance
    // is measured from.
    engine.SetZoomSteps(engine.GetCoarseSteps(), c.fineFrom);
    engine.SetOrigin(CPoint(50, 50));
    EXPECT_EQ(engine.ZoomToSlider(nullptr, c.position), c.result);
    EXPECT_NEAR(engine.GetZoom(), c.to, 1e-5);
    EXPECT_EQ(engine.GetOrigin(), c.origin);
    // An accepted move stores the slider position as the new fine count, which the next move is
    // measured from.
    EXPECT_EQ(engine.GetFineSteps(), c.result ? c.position : c.fineFrom);
    // The minimum reached in print-window mode is reported once.
    EXPECT_EQ(host.events.size(), c.result && std::fabs(c.to - 0.01f) < 1e-6 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineSlider, ::testing::ValuesIn(kSliderCases));

TEST_F(EngineTest, FineZoomOutStopsAtTheMinimumAndReportsIt) {
    ASSERT_TRUE(Show(KeepPicture(Picture(100, 100))));
    host.printWindow = TRUE;
    engine.SetZoom(0.02f);
    // The step that reaches the minimum still succeeds; the next one is refused and must not
    // report again, so one event is expected for the two calls.
    EXPECT_TRUE(engine.ZoomOutFine(nullptr, 0));
    // Compared with a tolerance in mind rather than by ==, since 0.02 - 0.01 in float need not be
    // the same bits as 0.01.
    EXPECT_TRUE(SameZoom(engine.GetZoom(), 0.01f));
    EXPECT_FALSE(engine.ZoomOutFine(nullptr, 0));
    EXPECT_TRUE(SameZoom(engine.GetZoom(), 0.01f));
    EXPECT_EQ(host.events, std::vector<std::string>{"ZoomMinAtteint"});
}

// ---- pan limit

struct PanCase {
    // The move is checked on each axis by itself. At dx = -90 the right edge stands at 10, so 10
    // pixels remain; at -91 only 9 do. At dx = 190 the left edge leaves 200 - 190 = 10 pixels, at
    // 191 again 9.
    int dx, dy;
    BOOL allowed;
};

// A 100 x 100 image at zoom 1 and origin (0, 0) in a 200 x 200 client area: 10 pixels must stay inside.
const PanCase kPanCases[] = {
    {-90, 0, TRUE}, {-91, 0, FALSE}, {0, -90, TRUE}, {0, -91, FALSE},
    {190, 0, TRUE}, {191, 0, FALSE}, {0, 190, TRUE}, {0, 191, FALSE},
};

class EnginePan : public EngineTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(EnginePan, KeepsTheMarginInside) {
    const PanCase& c = GetParam();
    ASSERT_TRUE(Show(KeepPicture(Picture(100, 100))));
    engine.SetZoom(1.0f);
    engine.SetOrigin(CPoint(0, 0));
    // CanPan answers for a move not yet made: the deltas come first, then the client area's left,
    // top, right and bottom.
    EXPECT_EQ(engine.CanPan(c.dx, c.dy, 0, 0, 200, 200), c.allowed) << c.dx << "," << c.dy;
}

INSTANTIATE_TEST_SUITE_P(Cases, EnginePan, ::testing::ValuesIn(kPanCases));

// ---- window

// The painter of a window-drag step by image size class: exactly 600 and 1200 belong to no class.
TEST(EngineQuality, SizeClassesPickThePainter) {
    const int sides[] = {599, 600, 601, 1199, 1200, 1201};
    // The three bits of flags run through every combination of the switches, so a size that picked
    // the wrong switch differs in some round.
    for (int flags = 0; flags < 8; ++flags) {
        const BOOL small = flags & 1, middle = (flags >> 1) & 1, large = (flags >> 2) & 1;
        // In the order of sides. 600 and 1200 give FALSE whatever the switches say, while 601 and
        // 1199 both follow the middle one.
        const BOOL expected[] = {small, FALSE, middle, middle, FALSE, large};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(CMorvane::QualityDrawFor(sides[i], small, middle, large), expected[i])
                << "side " << sides[i] << " flags " << flags;
    }
}

TEST_F(EngineTest, WindowDragFollowsTheMouseAndCarriesOverToTheNextImage) {
    // Two datasets are needed because the window set by dragging on the first must be found on the
    // second.
    DcmData* first = KeepPicture(Picture(4, 4, {{0, 0}}));
    DcmData* second = KeepPicture(Picture(4, 4, {{1, 1}}));
    ASSERT_TRUE(Show(first));
    EXPECT_EQ(engine.GetCachedCentre(), 500);
    EXPECT_EQ(engine.GetCachedWidth(), 2);

    engine.BeginWindowDrag(0, 0);
    // This call sets the starting point and changes no window, hence FALSE; the moves after it are
    // measured and return TRUE.
    EXPECT_FALSE(engine.DragWindow(0, 0, 0, nullptr)); // starts the drag
    EXPECT_TRUE(engine.DragWindow(0, 30, 40, nullptr));
    // The cached window and the dataset's must agree after a move. The values are read back rather
    // than written out, so the drag's sensitivity may change without breaking this test; the check
    // against 500 proves that something moved.
    EXPECT_EQ(engine.GetCachedCentre(), PixelsOf(*first).GetDisplayCenter());
    EXPECT_EQ(engine.GetCachedWidth(), PixelsOf(*first).GetDisplayWidth());
    EXPECT_NE(PixelsOf(*first).GetDisplayCenter(), 500);
    EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_WINDOW_CENTRE),
                 ("WC " + std::to_string(PixelsOf(*first).GetDisplayCenter())).c_str());
    EXPECT_TRUE(engine.DragWindow(0, 31, 41, nullptr));
    EXPECT_TRUE(engine.EndWindowDrag());
    // The drag is over after the first call, so a second one has nothing to end and must add no
    // event, which the list below would show.
    EXPECT_FALSE(engine.EndWindowDrag());
    // One contrast event for the drag, the current window at each end.
    const std::string window = std::to_string(PixelsOf(*first).GetDisplayWidth()) + " " +
                               std::to_string(PixelsOf(*first).GetDisplayCenter());
    // The contrast event holds a width and a centre one lower than the final ones: it was sent
    // before the last move, which went one pixel each way. That move sends no second contrast
    // event. The order of the entries counts, as the whole list is compared.
    const std::vector<std::string> expected = {
        "cursor",
        "UserDefinedContrast " + std::to_string(PixelsOf(*first).GetDisplayWidth() - 1) + " " +
            std::to_string(PixelsOf(*first).GetDisplayCenter() - 1),
        "cursor", "CurWidthAndCenter " + window, "CurWidthAndCenter " + window};
    EXPECT_EQ(host.events, expected);

    // Showing the second image is what hands the window over; its own starting window gives way to
    // the dragged one.
    ASSERT_TRUE(Show(second));
    EXPECT_EQ(PixelsOf(*second).GetDisplayCenter(), PixelsOf(*first).GetDisplayCenter());
    EXPECT_EQ(PixelsOf(*second).GetDisplayWidth(), PixelsOf(*first).GetDisplayWidth());
}

TEST_F(EngineTest, ApplyWindowRebuildsTheDisplayBuffer) {
    DcmData* d = KeepPicture(Picture(2, 2, {{0, 0}}));
    ASSERT_TRUE(Show(d));
    // The centre comes before the width. With the fourth argument 0 the engine's cached centre
    // changes while the dataset keeps 500; with 1 the dataset and the texts follow and the call
    // returns 1.
    EXPECT_EQ(engine.ApplyWindow(700, 10, nullptr, 0, 0), 0); // cached only
    EXPECT_EQ(engine.GetCachedCentre(), 700);
    EXPECT_EQ(PixelsOf(*d).GetDisplayCenter(), 500);
    EXPECT_EQ(engine.ApplyWindow(700, 10, nullptr, 1, 0), 1);
    EXPECT_EQ(PixelsOf(*d).GetDisplayCenter(), 700);
    EXPECT_EQ(PixelsOf(*d).GetDisplayWidth(), 10);
    EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_WINDOW_WIDTH), "WW 10");
    EXPECT_FALSE(engine.IsOwnWindow());
}

// ---- tools

struct ToolCase {
    // Tool states are kept as plain numbers here and cast when used.
    int before, annotType, after;
};

// The rows from 13 cover the types that have a tool. The others show the fallback to 13 and its
// exceptions: type 100 turns 7 into 13 but leaves 8 and 18 alone, type 9 turns 8 into 13 but
// leaves 20. A type with a tool replaces even a kept state, as 18 with type 4 becomes 5.
const ToolCase kToolCases[] = {
    {13, 1, 0},   {13, 2, 1},   {13, 3, 2},    {13, 4, 5},   {13, 5, 7},   {13, 6, 6},
    {13, 7, 9},   {13, 8, 3},   {13, 10, 14},  {13, 11, 15}, {13, 12, 16}, {13, 13, 17},
    {13, 14, 19}, {13, 16, 21}, {13, 18, 23},  {0, 9, 13},   {5, 15, 13},  {7, 100, 13},
    {8, 100, 8},  {8, 9, 13},   {18, 100, 18}, {20, 9, 20},  {22, 17, 22}, {18, 4, 5},
};

TEST(EngineTools, AnnotationTypesArmTheirTools) {
    CMorvane engine;
    for (const ToolCase& c : kToolCases) {
        // The tool state is shared by the module and not held by the engine, so each row must set
        // its own start.
        SetToolState(static_cast<ToolState>(c.before));
        engine.SetToolFromAnnotType(c.annotType);
        EXPECT_EQ(static_cast<int>(GetToolState()), c.after)
            << "type " << c.annotType << " from " << c.before;
    }
    const int kept[] = {8, 18, 20};
    for (int state : kept) {
        SetToolState(static_cast<ToolState>(state));
        engine.CancelTool();
        EXPECT_EQ(static_cast<int>(GetToolState()), state);
    }
    // Cancelling ends state 22, though annotation type 17 left it in place in the table above.
    SetToolState(static_cast<ToolState>(22));
    engine.CancelTool();
    EXPECT_EQ(static_cast<int>(GetToolState()), 13);
    engine.ArmSelectRectTool();
    EXPECT_EQ(static_cast<int>(GetToolState()), 9);
    // Puts the shared state back to 13, so tests that run later in the same process don't start
    // with the rectangle tool armed.
    SetToolState(static_cast<ToolState>(13));
}

// ---- print percentages

TEST_F(EngineTest, RealSizePercentPairsTheColumnSpacingWithTheWidth) {
    DcmData* d = KeepPicture(Picture(4, 4));
    ASSERT_TRUE(Show(d));
    // Rows 0.25 mm apart, columns 0.5 mm apart.
    ASSERT_TRUE(d->SetDataOfTag("0.25\\0.5", 0x0028, 0x0030, DcmData::kTextLength));
    // 200 mm of paper over 800 pixels is 0.25 mm a pixel. At zoom 1 the 4 columns print 1 mm wide,
    // while their real width is 4 x 0.5 = 2 mm, so 50 percent. Pairing the width with the row
    // spacing of 0.25 would give 100.
    engine.SetPrintAreaMM(200, 100, 0, 0, 800, 600);
    EXPECT_FLOAT_EQ(engine.GetRealSizePercent(1.0f), 50.0f);
    EXPECT_FLOAT_EQ(engine.GetRealSizePercent(2.0f), 100.0f);
    // The inverse of the calls above: 50 percent must lead back to zoom 1.
    EXPECT_FLOAT_EQ(engine.ZoomForPrintPercent(nullptr, 50), 1.0f);
    EXPECT_TRUE(engine.IsZoomFromPrintPercent());
    // In print-window mode the zoom text is the percentage.
    host.printWindow = TRUE;
    engine.SetZoom(1.0f);
    engine.UpdateZoomText();
    EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_ZOOM), "50.0 %");
}

// Each row spoils one measure and keeps the others valid, so a zero result can be traced to that
// measure.
struct PercentGuard {
    const char* name;
    const char* spacing; // null: none
    float paperWidth, paperHeight;
    int right, bottom;
    float zoom;
};

const PercentGuard kPercentGuards[] = {
    {"no spacing", nullptr, 200, 100, 800, 600, 1},
    {"zero spacing", "0\\0.5", 200, 100, 800, 600, 1},
    {"zero paper width", "0.5\\0.5", 0, 100, 800, 600, 1},
    {"negative paper height", "0.5\\0.5", 200, -1, 800, 600, 1},
    {"zero client right", "0.5\\0.5", 200, 100, 0, 600, 1},
    {"negative client bottom", "0.5\\0.5", 200, 100, 800, -5, 1},
    {"zero zoom", "0.5\\0.5", 200, 100, 800, 600, 0},
    {"negative zoom", "0.5\\0.5", 200, 100, 800, 600, -1},
};

class EnginePercentGuard : public EngineTest, public ::testing::WithParamInterface<PercentGuard> {};

TEST_P(EnginePercentGuard, GivesZero) {
    const PercentGuard& c = GetParam();
    DcmData* d = KeepPicture(Picture(4, 4));
    ASSERT_TRUE(Show(d));
    // With a null spacing the tag is left unset, which tests absence apart from a value of zero.
    if (c.spacing) {
        ASSERT_TRUE(d->SetDataOfTag(c.spacing, 0x0028, 0x0030, DcmData::kTextLength));
    }
    engine.SetPrintAreaMM(c.paperWidth, c.paperHeight, 0, 0, c.right, c.bottom);
    EXPECT_EQ(engine.GetRealSizePercent(c.zoom), 0.0f) << c.name;
    // The inverse is asked in the rows that lack the spacing, the paper width or the client's
    // right side. The zoom of the row plays no part in it, since the zoom is its result.
    if (c.paperWidth <= 0 || c.right <= 0 || !c.spacing) {
        EXPECT_EQ(engine.ZoomForPrintPercent(nullptr, 100), 0.0f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnginePercentGuard, ::testing::ValuesIn(kPercentGuards));

TEST_F(EngineTest, PercentagesWithoutDatasetAreZeroAndLogged) {
    engine.SetPrintAreaMM(200, 100, 0, 0, 800, 600);
    EXPECT_EQ(engine.GetRealSizePercent(1.0f), 0.0f);
    EXPECT_EQ(engine.ZoomForPrintPercent(nullptr, 100), 0.0f);
    // A failed request must not mark the zoom as coming from a print percentage.
    EXPECT_FALSE(engine.IsZoomFromPrintPercent());
    EXPECT_TRUE(log.Contains("MorvaneOcx ::m_pDcmData est NULL"));
}

TEST(EnginePrint, QualityFactorsBySmallerSide) {
    // Here 600 and 1200 belong to the larger class, unlike in the choice of the window-drag
    // painter, where they belong to none.
    const std::pair<int, int> cases[] = {{0, 1}, {599, 1}, {600, 2}, {1199, 2}, {1200, 4}, {5000, 4}};
    for (auto [side, factor] : cases)
        EXPECT_EQ(CMorvane::PrintQualityFactor(side), factor) << side;
}

TEST(EnginePrint, RealSizePercentPairsTheSpacingAcrossWithTheWidth) {
    // Columns 0.5 mm apart, rows 0.25 mm apart: 400 columns are 200 mm wide, printed in 100 mm.
    PrintMeasures m{400, 300, 0.5, 0.25, 100.0f, 80.0f, 800, 600};
    EXPECT_DOUBLE_EQ(CMorvane::PrintRealSizePercent(m, 1.0f), 50.0);
    EXPECT_DOUBLE_EQ(CMorvane::PrintRealSizePercent(m, 2.0f), 100.0);
    // Any measure that is not positive gives no percentage.
    for (int field = 0; field < 9; ++field) {
        PrintMeasures bad = m;
        float scale = 1.0f;
        switch (field) {
        case 0:
            bad.imageWidth = 0;
            break;
        case 1:
            bad.imageHeight = -1;
            break;
        case 2:
            bad.spacingAcross = 0;
            break;
        case 3:
            bad.spacingDown = -0.5;
            break;
        case 4:
            bad.zoneWidthMM = 0;
            break;
        case 5:
            bad.zoneHeightMM = -1;
            break;
        case 6:
            bad.targetWidth = 0;
            break;
        case 7:
            bad.targetHeight = 0;
            break;
        default:
            scale = 0;
            break;
        }
        EXPECT_EQ(CMorvane::PrintRealSizePercent(bad, scale), 0.0) << field;
    }
}

// ---- module-wide objects

TEST_F(EngineTest, DestroyingAnEngineLeavesTheDictionaryAndTheLogToTheOthers) {
    // Asserted first: if the dictionary or the log were not ready here, the checks after the
    // destruction would say nothing.
    ASSERT_TRUE(gDictionary.IsLoaded());
    ASSERT_TRUE(gLogFile.IsOpen());
    auto other = std::make_unique<CMorvane>();
    // Runs the second engine's destructor at once, while the fixture's engine is still alive and
    // must go on showing images.
    other.reset();
    EXPECT_TRUE(gDictionary.IsLoaded());
    EXPECT_TRUE(gLogFile.IsOpen());
    EXPECT_TRUE(Show(KeepPicture(Picture(2, 2))));
}

} // namespace
