// The image engine's painting, checked at chosen pixels of off-screen renders: the draw modes with their
// border, texts and selection rectangle, the print-window marks, renders into another DC, the view
// transforms with the orientation letters, and the engine lock around every mode.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "control/MorvaneModule.h"
#include "measure/CAnnotManager.h"
#include "measure/CCutLines.h"
#include "measure/CDrawManager.h"
#include "pixels/PixelState.h"
#include "tests/control/EngineFixture.h"

#define GDI_ARTIFACT_DIR (enginetest::kEngineRenders)
#include "tests/platform/gdi_test_support.h"
#include "tests/support/BuildPath.h"

using namespace enginetest;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kOrange = RGB(0xFE, 0x80, 0);

// Pixels of the colour inside the rectangle.
int CountIn(const Canvas& canvas, const RECT& r, COLORREF colour) {
    int n = 0;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(canvas.height(), r.bottom); ++y)
        for (int x = std::max<int>(0, r.left); x < std::min<int>(canvas.width(), r.right); ++x)
            n += canvas.At(x, y) == colour;
    return n;
}

// Pixels inside the rectangle of any colour but black.
int LitIn(const Canvas& canvas, const RECT& r) {
    const int area = (r.right - r.left) * (r.bottom - r.top);
    return area - CountIn(canvas, r, kBlack);
}

class EngineDraw : public EngineTest {
protected:
    // A white 20 x 10 image fitted into the 200 x 200 client area: zoom 10, rows 50 to 150.
    void ShowWhite() {
        dibtest::Grid white(10, std::vector<int>(20, 1));
        ASSERT_TRUE(Show(KeepPicture(white)));
        ASSERT_EQ(engine.GetImageRect(), CRect(0, 50, 200, 150));
    }
    void Paint(Canvas& canvas) { engine.DrawView(CDC::FromHandle(canvas.dc())); }
    // The picture's edge letters, and no other text, so that no text covers a probe.
    void ShowEdgeLettersOnly(DcmData& picture) {
        dibtest::SetEdgeLetters(picture);
        std::string levels(CTextManager::kSlotCount, '0');
        for (int slot = CTextManager::SLOT_LABEL_LEFT; slot <= CTextManager::SLOT_LABEL_BOTTOM; ++slot)
            levels[static_cast<std::size_t>(slot)] = '1';
        engine.SetAnnotateLevel(levels.c_str());
    }
};

// ---- draw modes

struct ModeCase {
    int mode;
    BOOL full;
    int play;
    bool layer, texts;
};

const ModeCase kModeCases[] = {
    {0, TRUE, 0, true, true},    {0, FALSE, 0, false, false}, {0, TRUE, 1, false, false},
    {1, TRUE, 0, true, true},    {1, FALSE, 0, false, false}, {1, TRUE, 1, false, false},
    {2, TRUE, 0, true, true},    {2, FALSE, 0, true, false},  {2, TRUE, 1, false, false},
    {2, FALSE, 1, false, false},
};

class EngineModes : public EngineDraw, public ::testing::WithParamInterface<ModeCase> {};

// The image in its rectangle, the rest of the client area black, the window and zoom texts in the
// bottom-right corner only when the mode draws texts, and the selection rectangle over everything.
TEST_P(EngineModes, DrawImageBorderTextsAndSelectionLast) {
    const ModeCase& c = GetParam();
    ShowWhite();
    engine.SetDrawMode(c.mode);
    engine.SetFullDrawing(c.full);
    engine.SetPlayMode(c.play);
    engine.ShowSelectionRect(CPoint(20, 20), CPoint(120, 120));
    // A blue line across the image's lower right.
    CDrawManager layer(nullptr);
    engine.SetLayer(&layer);
    CDrawObj* line = layer.AddLine(CPoint(14, 6), CPoint(19, 6), TRUE);
    ASSERT_NE(line, nullptr);
    line->m_crColor = gditest::kBlue;

    Canvas canvas(200, 200, kRed);
    Paint(canvas);
    engine.SetLayer(nullptr);
    canvas.Save("mode" + std::to_string(c.mode) + (c.full ? "_full" : "_partial") + "_play" +
                std::to_string(c.play));
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 200, 200}, kRed), 0) << "every pixel painted";
    EXPECT_EQ(CountIn(canvas, RECT{125, 60, 170, 95}, kWhite), 45 * 35) << "image";
    EXPECT_EQ(CountIn(canvas, RECT{60, 0, 170, 19}, kBlack), 110 * 19) << "top border";
    EXPECT_EQ(LitIn(canvas, RECT{130, 155, 200, 200}) > 0, c.texts) << "texts";
    EXPECT_EQ(CountIn(canvas, RECT{140, 100, 200, 130}, gditest::kBlue) > 20, c.layer) << "layer";
    // Dashed: lit along its edges, including where they cross the image.
    EXPECT_GT(CountIn(canvas, RECT{20, 20, 21, 50}, kYellow), 10) << "selection";
    EXPECT_GT(CountIn(canvas, RECT{20, 60, 21, 120}, kYellow), 20) << "selection over the image";
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineModes, ::testing::ValuesIn(kModeCases));

// The paint of a part of the window, made while a creation has the quick drawing chosen (the surroundings
// of an object waiting for its next press), draws that part as the whole view has it, its texts and layer
// included, and nothing beyond it; with the nearest, bilinear and default bicubic resampling, at a zoom
// that is no whole number. The gesture's own steps keep their quick drawing; frames being played keep
// theirs.
TEST_F(EngineDraw, APaintOfAPartDrawsItAsTheWholeViewHasIt) {
    ASSERT_TRUE(Show(Keep(dibtest::GreyImage(23, 37, 1))));
    CDrawManager layer(nullptr);
    engine.SetLayer(&layer);
    ASSERT_NE(layer.AddLine(CPoint(2, 20), CPoint(35, 14), TRUE), nullptr);
    // Across the image's lower right, the line and the window texts below it.
    const RECT part{90, 110, 200, 200};
    for (const int quality : {5, 3, -1}) {
        SCOPED_TRACE(quality);
        QualityDraw.store(quality);
        Canvas whole(200, 200, kRed);
        Paint(whole);
        engine.SetFullDrawing(FALSE);
        Canvas painted(200, 200, kRed);
        CDC* dc = CDC::FromHandle(painted.dc());
        dc->IntersectClipRect(&part);
        engine.PaintView(dc);
        dc->SelectClipRgn(nullptr);
        EXPECT_FALSE(engine.IsFullDrawing()) << "the gesture draws its own steps the quick way";
        engine.SetFullDrawing(TRUE);
        painted.Save("paint_of_a_part_" + std::to_string(quality));
        int differing = 0, outside = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool in = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                differing += in && painted.At(x, y) != whole.At(x, y);
                outside += !in && painted.At(x, y) != kRed;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(LitIn(painted, RECT{130, 155, 200, 200}), 0) << "the window texts";
    }
    QualityDraw.store(5);
    // Frames played: the paint is their quick drawing, without texts.
    engine.SetPlayMode(1);
    Canvas played(200, 200, kRed);
    engine.PaintView(CDC::FromHandle(played.dc()));
    engine.SetPlayMode(0);
    EXPECT_EQ(LitIn(played, RECT{130, 185, 200, 200}), 0) << "no texts below the image";
    engine.SetLayer(nullptr);
}

TEST_F(EngineDraw, PrintWindowMarks) {
    ShowWhite();
    host.printWindow = TRUE;
    engine.SetPrintSelected(TRUE);
    engine.SetPrintPercent(75);
    Canvas canvas(200, 200, kRed);
    Paint(canvas);
    canvas.Save("print_window_marks");
    EXPECT_GT(CountIn(canvas, RECT{10, 10, 30, 30}, kGreen), 5) << "S";
    EXPECT_GT(CountIn(canvas, RECT{0, 10, 50, 50}, kOrange), 5) << "percentage";

    // A zoom set from the percentage shows no percentage; an image not selected no mark.
    engine.SetZoomFromPrintPercent(TRUE);
    engine.SetPrintSelected(FALSE);
    canvas.Fill(kRed);
    Paint(canvas);
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 60, 60}, kGreen), 0);
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 60, 60}, kOrange), 0);
}

// ---- reference lines

// The reference lines of the shown image are drawn with the layer where the picture shows the stored pixels
// they were handed in: at zooms 0.5, 1 and 2 and after each of the eight turns and mirrors, the grey line
// lies on the black marker the picture carries at the same stored pixels, and a click on a drawn pixel of
// it finds the line. Selecting a line through the engine draws it orange; another image's view draws none.
TEST_F(EngineDraw, ReferenceLinesLieOnThePixelsTheyWereHandedIn) {
    MorvaneModuleStart();
    CCutLines& store = GetMorvaneModule()->m_cutLines;
    {
        CCutLineRef ref;
        ref.m_seriesUID = "9.8.7";
        ref.m_imageUID = "1.2.3.4"; // the control's image
        ref.m_state = 1;
        ASSERT_TRUE(ref.SetLines(1));
        ref.m_lines[0] = CCutLine{{}, 0, 2, 12, 18, 12};
        store.AddReferences(&ref);
    }
    const CCutLineRef* node = engine.GetFirstCutLine();
    ASSERT_NE(node, nullptr);
    engine.SetAnnotateLevel(std::string(CTextManager::kSlotCount, '0').c_str());
    // White, 40 wide and 20 high, with a black marker under the line: rows 12 and 13 (a halved view shows
    // one of them), columns 2 to 17.
    dibtest::Grid picture(20, std::vector<int>(40, 1));
    for (int x = 2; x < 18; ++x)
        picture[12][x] = picture[13][x] = 0;
    DcmData* d = KeepPicture(picture);
    // The full-size image itself: a half-size companion shows its lines halved.
    d->m_reducedCompanion = 0;

    const COLORREF grey = CCutLines::kPenColours[CCutLines::kLinePen];
    const COLORREF orange = CCutLines::kPenColours[CCutLines::kSelectedPen];
    // The steps that reach each of the eight states from the file's.
    struct Turn {
        const char* state;
        std::vector<void (CMorvane::*)(CDC*)> steps;
    };
    const Turn turns[] = {
        {"LTRB", {}},
        {"RTLB", {&CMorvane::FlipHorizontal}},
        {"LBRT", {&CMorvane::FlipVertical}},
        {"RBLT", {&CMorvane::FlipHorizontal, &CMorvane::FlipVertical}},
        {"BLTR", {&CMorvane::RotateRight}},
        {"TRBL", {&CMorvane::RotateLeft}},
        {"TLBR", {&CMorvane::RotateRight, &CMorvane::FlipHorizontal}},
        {"BRTL", {&CMorvane::RotateRight, &CMorvane::FlipVertical}},
    };
    for (const float zoom : {0.5f, 1.0f, 2.0f}) {
        for (const Turn& t : turns) {
            const std::string name = t.state + std::string(" zoom ") + std::to_string(zoom);
            const int client = static_cast<int>(40 * zoom); // the fit gives the zoom, turned or not
            engine.SetClientRect(CRect(0, 0, client, client));
            ASSERT_TRUE(Show(d));
            engine.UndoAllTransformations(nullptr);
            for (auto step : t.steps)
                (engine.*step)(nullptr);
            ASSERT_STREQ(engine.GetDib().GetOrientation(), t.state) << name;
            ASSERT_EQ(engine.GetZoom(), zoom) << name;

            Canvas plain(client, client, kRed);
            store.DeactivateAll();
            Paint(plain);
            store.Toggle("9.8.7", "1.2.3.4");
            Canvas canvas(client, client, kRed);
            Paint(canvas);
            canvas.Save("reference_line_" + std::string(t.state) + "_" + std::to_string(int(zoom * 10)));
            // The end point a line leaves out is the near corner of its pixel, so a mirrored line may reach
            // one screen pixel past the marker's block.
            auto nearMarker = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (x + dx >= 0 && y + dy >= 0 && x + dx < client && y + dy < client &&
                            plain.At(x + dx, y + dy) == kBlack)
                            return true;
                return false;
            };
            int onMarker = 0, elsewhere = 0;
            CPoint drawn(-1, -1);
            for (int y = 0; y < canvas.height(); ++y)
                for (int x = 0; x < canvas.width(); ++x)
                    if (canvas.At(x, y) == grey) {
                        onMarker += plain.At(x, y) == kBlack;
                        elsewhere += !nearMarker(x, y);
                        drawn = CPoint(x, y);
                    }
            EXPECT_GE(onMarker, int(16 * zoom) / 2) << name;
            EXPECT_EQ(elsewhere, 0) << name;
            int id = -1;
            EXPECT_EQ(engine.HitCutLine(drawn.x, drawn.y, &id), node) << name;
            EXPECT_EQ(id, 0) << name;
            int taken = -1;
            store.TakeClickedLine(&taken);
        }
    }

    engine.SetClientRect(CRect(0, 0, 80, 80));
    ASSERT_TRUE(Show(d));
    engine.UndoAllTransformations(nullptr);
    const int ids[] = {0};
    Canvas canvas(80, 80, kRed);
    Paint(canvas);
    engine.SelectCutLines("9.8.7", ids, 1, CDC::FromHandle(canvas.dc()));
    EXPECT_EQ(node->m_lines[0].m_selected, 1);
    EXPECT_EQ(node->m_lines[0].m_clicked, 1);
    EXPECT_EQ(canvas.At(15 * 2, 20 + 12 * 2), orange);
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 80, 80}, grey), 0);

    // Another image's view draws none of them.
    host.sop = "5.5";
    canvas.Fill(kRed);
    Paint(canvas);
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 80, 80}, orange), 0);
    MorvaneModuleEnd();
}

// Without the left button down the rubber band draws nothing; a skip asked for once is used once.
TEST_F(EngineDraw, SelectionDragNeedsTheLeftButton) {
    ShowWhite();
    engine.ArmSelectionRect();
    Canvas canvas(200, 200, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    engine.SkipNextSelectionDrag();
    EXPECT_TRUE(engine.DrawSelectionDrag(dc, 50, 50, nullptr));
    EXPECT_FALSE(engine.IsSelectionDragSkipped());
    EXPECT_FALSE(engine.DrawSelectionDrag(dc, 50, 50, nullptr));
    EXPECT_EQ(CountIn(canvas, RECT{0, 0, 200, 200}, kRed), 200 * 200);
    EXPECT_FALSE(engine.ClearSelectionRect());
    engine.SetSelectionArmed(TRUE);
    EXPECT_TRUE(engine.ClearSelectionRect());
    EXPECT_FALSE(engine.IsSelectionArmed());
}

// ---- renders into another DC

TEST_F(EngineDraw, RenderToRectLeavesTheViewAsAFreshFit) {
    ShowWhite();
    engine.AddPan(10, -20);
    engine.FitKeepingPan();
    const float zoom = engine.GetZoom();
    const CRect imageRect = engine.GetImageRect();
    const CPoint origin = engine.GetOrigin();
    const CRect textRect = engine.GetTexts().GetViewRect();

    Canvas target(400, 300, kRed);
    engine.RenderToRect(CDC::FromHandle(target.dc()), 0, 0, 400, 300);
    target.Save("render_to_rect");
    // The view fills the target's width: zoom 20, at (20, 10) after the doubled pan.
    EXPECT_EQ(CountIn(target, RECT{20, 10, 400, 210}, kWhite), 380 * 200);
    EXPECT_EQ(CountIn(target, RECT{0, 0, 400, 10}, kBlack), 400 * 10);
    EXPECT_EQ(CountIn(target, RECT{0, 10, 20, 210}, kBlack), 20 * 200);

    EXPECT_EQ(engine.GetPan(), CPoint(10, -20));
    EXPECT_EQ(engine.GetClientRect(), CRect(0, 0, 200, 200));
    EXPECT_EQ(engine.GetTexts().GetViewRect(), textRect);
    EXPECT_EQ(engine.GetZoom(), zoom);
    EXPECT_EQ(engine.GetImageRect(), imageRect);
    EXPECT_EQ(engine.GetOrigin(), origin);
    EXPECT_TRUE(engine.GetTexts().IsTextVisible(CTextManager::SLOT_ZOOM));
    EXPECT_FALSE(engine.GetUseStoredZoom());
}

// A render's stored zoom does not wait for the next fit: after a user zoom a resize fits as it should.
TEST_F(EngineDraw, TheStoredZoomServesOneRenderOnly) {
    ShowWhite();
    Canvas target(200, 200);
    engine.RenderToRect(CDC::FromHandle(target.dc()), 0, 0, 200, 200);
    ASSERT_TRUE(engine.ZoomIn(nullptr, 0));
    engine.FitKeepingPan();
    EXPECT_NEAR(engine.GetZoom(), 10.1f, 1e-4);
    EXPECT_NE(engine.GetZoom(), host.storedZoom);
}

TEST_F(EngineDraw, RenderForPrintDrawsThePercentageForSmallBases) {
    ShowWhite();
    engine.SetPrintPercent(75);
    Canvas target(200, 200, kRed);
    PrintMeasures measures{20, 10, 0.5, 0.25, 100.0f, 50.0f, 200, 200};
    engine.RenderForPrint(CDC::FromHandle(target.dc()), CRect(0, 0, 100, 100), 256, 2.0f, TRUE, measures);
    target.Save("render_for_print");
    EXPECT_EQ(CountIn(target, RECT{0, 0, 200, 200}, kRed), 0) << "the target is filled";
    // White letters on black, not a white box.
    EXPECT_GT(CountIn(target, RECT{10, 15, 50, 60}, kWhite), 5) << "the percentage";
    EXPECT_GT(CountIn(target, RECT{10, 15, 50, 30}, kBlack), 40 * 15 / 2) << "the percentage";
    // The screen's view and its zoom text are back.
    EXPECT_EQ(engine.GetClientRect(), CRect(0, 0, 200, 200));
    EXPECT_EQ(engine.GetImageRect(), CRect(0, 50, 200, 150));
    EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_ZOOM), "Zoom 10.00");
    EXPECT_FALSE(engine.GetUseStoredZoom());
}

TEST_F(EngineDraw, RenderForPrintRefusesATargetWithoutSize) {
    ShowWhite();
    Canvas target(50, 50, kRed);
    const float scales[] = {0.0f, -1.0f};
    for (float scale : scales)
        engine.RenderForPrint(CDC::FromHandle(target.dc()), CRect(0, 0, 50, 50), 0, scale, TRUE, {});
    engine.RenderForPrint(CDC::FromHandle(target.dc()), CRect(0, 0, 0, 0), 0, 1.0f, TRUE, {});
    EXPECT_EQ(CountIn(target, RECT{0, 0, 50, 50}, kRed), 50 * 50);
    EXPECT_EQ(engine.GetImageRect(), CRect(0, 50, 200, 150));
}

// ---- view transforms

// The view corners whose image pixel is white, as "TL", "TR", "BR", "BL": most of the corner's pixel block
// is white (a line or a letter drawn over a black block lights only a few of its pixels).
std::string WhiteCorner(const Canvas& canvas, const CRect& r, int pixel) {
    const std::pair<const char*, RECT> corners[] = {
        {"TL", {r.left, r.top, r.left + pixel, r.top + pixel}},
        {"TR", {r.right - pixel, r.top, r.right, r.top + pixel}},
        {"BR", {r.right - pixel, r.bottom - pixel, r.right, r.bottom}},
        {"BL", {r.left, r.bottom - pixel, r.left + pixel, r.bottom}}};
    std::string found;
    for (const auto& [name, block] : corners)
        if (CountIn(canvas, block, kWhite) > pixel * pixel / 2)
            found += name;
    return found;
}

// Where pixel (row, column) of a rows x columns image lies in the view of the state, as an image point.
CDoublePoint PlaceInView(int rows, int columns, int row, int column, const char* state) {
    const dibtest::Grid view = dibtest::ViewOf(dibtest::GreyGrid(1, rows, columns), state);
    for (std::size_t y = 0; y < view.size(); ++y)
        for (std::size_t x = 0; x < view[y].size(); ++x)
            if (view[y][x] == dibtest::GreyValue(1, row, column))
                return CDoublePoint(double(x), double(y));
    return CDoublePoint(-1.0, -1.0);
}

// After each of eight view changes the white pixel of the image's right-anterior corner is in the view
// corner between the edges lettered "R" and "A", and the annotation drawn on it is still on it. The zoom
// (17.5) leaves the zoomed height a fraction short of whole pixels, where image sizes taken back from the
// drawn rectangle would lose a row and let the annotation drift.
TEST_F(EngineDraw, PixelsLettersAndAnnotationsTurnTogether) {
    DcmData* d = KeepPicture(Picture(3, 4, {{0, 0}}));
    ASSERT_NE(d, nullptr);
    ShowEdgeLettersOnly(*d);
    engine.SetClientRect(CRect(0, 0, 70, 70));
    CDrawManager layer(nullptr);
    engine.SetLayer(&layer);
    ASSERT_TRUE(Show(d));
    ASSERT_EQ(engine.GetZoom(), 17.5f);
    CDrawObj* line = layer.AddLine(CPoint(0, 0), CPoint(3, 1), TRUE);
    ASSERT_NE(line, nullptr);
    line->m_crColor = gditest::kBlue;

    using Step = void (CMorvane::*)(CDC*);
    const std::pair<const char*, Step> steps[] = {
        {"right", &CMorvane::RotateRight}, {"right", &CMorvane::RotateRight},
        {"right", &CMorvane::RotateRight}, {"mirror", &CMorvane::FlipHorizontal},
        {"left", &CMorvane::RotateLeft},   {"left", &CMorvane::RotateLeft},
        {"left", &CMorvane::RotateLeft},   {"flip", &CMorvane::FlipVertical},
    };
    std::set<std::string> states;
    Canvas canvas(70, 70, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    int n = 0;
    for (const auto& [name, step] : steps) {
        (engine.*step)(dc);
        ++n;
        const std::string state = engine.GetDib().GetOrientation();
        states.insert(state);
        canvas.Save("turn" + std::to_string(n) + "_" + name);
        const std::string corner =
            WhiteCorner(canvas, engine.GetImageRect(), static_cast<int>(engine.GetZoom()));
        ASSERT_EQ(corner.size(), 2u) << "step " << n << " " << state;
        const char* vertical = engine.GetTexts().GetText(corner[0] == 'T' ? CTextManager::SLOT_LABEL_TOP
                                                                          : CTextManager::SLOT_LABEL_BOTTOM);
        const char* horizontal = engine.GetTexts().GetText(corner[1] == 'L' ? CTextManager::SLOT_LABEL_LEFT
                                                                            : CTextManager::SLOT_LABEL_RIGHT);
        EXPECT_EQ(std::set<std::string>({vertical, horizontal}), std::set<std::string>({"R", "A"}))
            << "step " << n << " corner " << corner << " state " << state;
        // The line starts on the white pixel's block, as drawn...
        const int pixel = static_cast<int>(engine.GetZoom());
        const CRect& r = engine.GetImageRect();
        const int left = corner[1] == 'L' ? r.left : r.right - pixel;
        const int top = corner[0] == 'T' ? r.top : r.bottom - pixel;
        EXPECT_GT(CountIn(canvas, RECT{left - 2, top - 2, left + pixel + 2, top + pixel + 2}, gditest::kBlue),
                  0)
            << "step " << n << " " << state;
        // ...and in the layer's image coordinates.
        EXPECT_EQ(line->m_pt1, PlaceInView(3, 4, 0, 0, state.c_str())) << "step " << n << " " << state;
        EXPECT_EQ(line->m_pt2, PlaceInView(3, 4, 1, 3, state.c_str())) << "step " << n << " " << state;
    }
    EXPECT_EQ(states.size(), 8u);
    engine.SetLayer(nullptr);
}

// The mirror without drawing beside the mirror: the same pixels, letters, state and layer when asked for
// the annotations; only the pixels and the letters without; and neither a fit nor a drawing, where the
// mirror fits the image to the client area it has now.
TEST_F(EngineDraw, TheMirrorWithoutDrawingMovesWhatItsArgumentSaysAndNeitherFitsNorDraws) {
    DcmData* d = KeepPicture(Picture(3, 4, {{0, 0}}));
    ASSERT_NE(d, nullptr);
    ShowEdgeLettersOnly(*d);
    struct Row {
        const char* name;
        std::function<void(CMorvane&, CDC*)> step;
        const char* state;
        bool layerMoved, fitted;
    } rows[] = {
        {"mirror", [](CMorvane& e, CDC* dc) { e.FlipHorizontal(dc); }, "RTLB", true, true},
        {"without drawing, with annotations", [](CMorvane& e, CDC*) { e.FlipHorizontalNoDraw(TRUE); }, "RTLB",
         true, false},
        {"without drawing, without annotations", [](CMorvane& e, CDC*) { e.FlipHorizontalNoDraw(FALSE); },
         "LTRB", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        engine.SetClientRect(CRect(0, 0, 70, 70));
        CDrawManager layer(nullptr);
        engine.SetLayer(&layer);
        ASSERT_TRUE(Show(d));
        engine.UndoAllTransformations(nullptr);
        ASSERT_EQ(engine.GetZoom(), 17.5f);
        CDrawObj* line = layer.AddLine(CPoint(0, 0), CPoint(3, 1), TRUE);
        ASSERT_NE(line, nullptr);
        const CRect before = engine.GetImageRect();
        // A larger client area: a fit now doubles the zoom.
        engine.SetClientRect(CRect(0, 0, 140, 140));
        Canvas canvas(140, 140, kRed);
        r.step(engine, CDC::FromHandle(canvas.dc()));
        EXPECT_STREQ(engine.GetDib().GetOrientation(), r.state);
        EXPECT_EQ(engine.GetImageRect() != before, r.fitted);
        EXPECT_EQ(CountIn(canvas, RECT{0, 0, 140, 140}, kRed) < 140 * 140, r.fitted) << "drawn";
        // The letters swap sides either way.
        EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_LABEL_LEFT), "L");
        EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_LABEL_RIGHT), "R");
        const char* layerState = r.layerMoved ? "RTLB" : "LTRB";
        EXPECT_EQ(line->m_pt1, PlaceInView(3, 4, 0, 0, layerState));
        EXPECT_EQ(line->m_pt2, PlaceInView(3, 4, 1, 3, layerState));
        // The pixels are mirrored either way: the white pixel is in the top-right corner.
        Canvas view(140, 140, kRed);
        Paint(view);
        EXPECT_EQ(WhiteCorner(view, engine.GetImageRect(), static_cast<int>(engine.GetZoom())), "TR");
        engine.SetLayer(nullptr);
    }
}

TEST_F(EngineDraw, ANewImageTakesTheOrientationOfThePrevious) {
    DcmData* first = KeepPicture(Picture(3, 4, {{0, 0}}));
    DcmData* second = KeepPicture(Picture(3, 4, {{0, 0}}));
    ASSERT_TRUE(Show(first));
    engine.RotateRight(nullptr);
    const std::string state = engine.GetDib().GetOrientation();
    ASSERT_NE(state, "LTRB");
    ASSERT_TRUE(Show(second));
    EXPECT_EQ(engine.GetDib().GetOrientation(), state);
    EXPECT_EQ(PixelsOf(*second).GetOrientation(), state);
    // Turned: 3 columns wide and 4 rows high.
    EXPECT_EQ(engine.GetDib().GetWidth(), 3);
    EXPECT_EQ(engine.GetDib().GetHeight(), 4);
}

TEST_F(EngineDraw, UndoAllTransformationsResetsTheView) {
    DcmData* d = KeepPicture(Picture(3, 4, {{0, 0}}));
    ASSERT_TRUE(Show(d));
    const float fitted = engine.GetZoom();
    engine.RotateLeft(nullptr);
    engine.Invert(nullptr);
    engine.ZoomIn(nullptr, 0);
    engine.AddPan(5, 5);
    engine.ApplyWindow(700, 10, nullptr, 1, 0);
    engine.UndoAllTransformations(nullptr);
    EXPECT_STREQ(engine.GetDib().GetOrientation(), "LTRB");
    EXPECT_EQ(PixelsOf(*d).GetInvert(), 0);
    EXPECT_EQ(engine.GetZoom(), fitted);
    EXPECT_EQ(engine.GetCoarseSteps(), 0);
    EXPECT_EQ(engine.GetPan(), CPoint(0, 0));
    EXPECT_FALSE(engine.IsDragging());
    EXPECT_EQ(engine.GetCachedCentre(), 500);
    EXPECT_EQ(engine.GetCachedWidth(), 2);
    EXPECT_STREQ(engine.GetTexts().GetText(CTextManager::SLOT_WINDOW_CENTRE), "WC 500");
}

// The per-image store forgets the view: the image's own record alone, or every record of its series in
// dependent mode.
TEST_F(EngineDraw, UndoAllTransformationsResetsTheStore) {
    MorvaneModuleStart();
    CAnnotManager& store = GetMorvaneModule()->m_annotManager;
    const int zoom[2] = {2, 1};
    ASSERT_NE(store.Add(std::make_unique<CDrawManager>(nullptr), "KEY", "1.2.3", 40, 80, 3, "BLTR", 1, zoom),
              nullptr);
    ASSERT_NE(
        store.Add(std::make_unique<CDrawManager>(nullptr), "OTHER", "1.2.3", 40, 80, 3, "BLTR", 1, zoom),
        nullptr);
    DcmData* d = KeepPicture(Picture(3, 4, {{0, 0}}));
    ASSERT_TRUE(Show(d));

    engine.UndoAllTransformations(nullptr);
    int z[2] = {-1, -1};
    EXPECT_STREQ(store.GetOrientation("KEY"), "LTRB");
    EXPECT_EQ(store.GetZoom("KEY", z), 1);
    EXPECT_EQ(z[0] + z[1], 0);
    int centre = 0, width = 0, preset = 0;
    store.GetContrast("KEY", centre, width, preset);
    EXPECT_EQ(centre, 500);
    EXPECT_EQ(width, 2);
    EXPECT_STREQ(store.GetOrientation("OTHER"), "BLTR");

    host.dependent = TRUE;
    engine.UndoAllTransformations(nullptr);
    EXPECT_STREQ(store.GetOrientation("OTHER"), "LTRB");
    store.GetContrast("OTHER", centre, width, preset);
    EXPECT_EQ(centre, CMorvane::kNoWindow);
    store.GetZoom("OTHER", z);
    EXPECT_EQ(z[0], 0);
    MorvaneModuleEnd();
}

// ---- the engine lock

class EngineLock : public EngineDraw {};

// While another thread holds the engine lock no mode paints.
TEST_F(EngineLock, EveryModeWaitsForTheLock) {
    ShowWhite();
    for (int mode = 0; mode < 3; ++mode) {
        engine.SetDrawMode(mode);
        Canvas canvas(200, 200, kRed);
        std::atomic<bool> held{false}, release{false};
        std::thread holder([&] {
            engine.WorkOnPicture([&](CDIBWrapper&) {
                held = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::atomic<bool> painted{false};
        std::thread painter([&] {
            Paint(canvas);
            painted = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(painted) << "mode " << mode;
        release = true;
        holder.join();
        painter.join();
        EXPECT_TRUE(painted);
        EXPECT_EQ(canvas.At(100, 100), kWhite) << "mode " << mode;
    }
}

} // namespace
