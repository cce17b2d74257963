// The display bitmap painted off-screen through DrawDib and GDI+, checked at chosen pixels; the renders are
// kept as PNG files in the build folder (tests/pixels/dib_renders).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dicomlib/cFMM.h"
#include "pixels/CDIBWrapper.h"
#include "pixels/DcmDataPipeline.h"
#include "pixels/FujiSettings.h"
#include "pixels/PixelState.h"
#include "tests/pixels/DibFixture.h"

#define GDI_ARTIFACT_DIR (dibtest::kRenderDir)
#include "tests/platform/gdi_test_support.h"
#include "tests/support/BuildPath.h"

using namespace dibtest;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

namespace {

COLORREF ColourOf(int rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

COLORREF GreyOf(int v) {
    return v ? kWhite : kBlack;
}

// Checks the destination rectangle of the canvas shows the picture (top row first) magnified by `scale`.
void ExpectShown(const Canvas& canvas, int left, int top, int scale, const Grid& picture,
                 COLORREF (*colour)(int)) {
    for (std::size_t y = 0; y < picture.size(); ++y)
        for (std::size_t x = 0; x < picture[y].size(); ++x)
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    EXPECT_EQ(canvas.At(left + int(x) * scale + dx, top + int(y) * scale + dy),
                              colour(picture[y][x]))
                        << "picture pixel " << x << "," << y;
}

// Every canvas pixel outside the rectangle has the colour.
void ExpectOutside(const Canvas& canvas, const RECT& r, COLORREF colour) {
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                EXPECT_EQ(canvas.At(x, y), colour) << x << "," << y;
            }
}

// An asymmetric 3 x 2 picture: a white top-left pixel with a white pixel under it and one to its right...
const Grid kAsymmetric = {{1, 0, 0}, {1, 1, 0}};

} // namespace

// A bottom-up 8-bit picture drawn the right way up at 2x by DrawDib; nothing outside the destination is
// touched. A window change redraws the current bits at the prepared size.
TEST_F(DibWrapperTest, DrawDibPaintsGreyPicturesRightWayUp) {
    DcmData* d = LoadImage(BlackWhiteImage({kAsymmetric}));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    Canvas canvas(10, 8, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(w.Paint(dc, 2, 1, 8, 5));
    canvas.Save("drawdib_grey_2x");
    ExpectShown(canvas, 2, 1, 2, kAsymmetric, GreyOf);
    ExpectOutside(canvas, RECT{2, 1, 8, 5}, kRed);

    // Inverted: the same prepared size shows the new bits.
    w.Invert();
    ASSERT_TRUE(w.Paint(dc, 2, 1, 8, 5));
    ExpectShown(canvas, 2, 1, 2, {{0, 1, 1}, {0, 0, 1}}, GreyOf);
    w.Invert();

    // A region: the source rectangle counts from the picture's top-left; a whole paint comes back after it.
    canvas.Fill(kRed);
    ASSERT_TRUE(w.PaintRegion(dc, 0, 0, 4, 2, 0, 0, 2, 1));
    ExpectShown(canvas, 0, 0, 2, {{1, 0}}, GreyOf);
    ASSERT_TRUE(w.Paint(dc, 2, 1, 8, 5));
    ExpectShown(canvas, 2, 1, 2, kAsymmetric, GreyOf);

    canvas.Fill(kRed);
    ASSERT_TRUE(w.DrawStretch(dc, 0, 0, 2, 4, 1, 0, 2, 2));
    ExpectShown(canvas, 0, 0, 2, {{0}, {1}}, GreyOf);
    ASSERT_TRUE(w.DrawAt(dc, 5, 5, 3, 2));
    ExpectShown(canvas, 5, 5, 1, kAsymmetric, GreyOf);
    canvas.Save("drawdib_region_stretch_at");
}

// Playback and window changes through DrawDib's prepared redraw: a paint at the prepared size or of the
// prepared region shows the frame and window of now, never the picture the preparation saw.
TEST_F(DibWrapperTest, PreparedRedrawsShowTheCurrentFrameAndWindow) {
    const Grid second = {{0, 1, 1}, {0, 0, 1}};
    DcmData* d = LoadImage(BlackWhiteImage({kAsymmetric, second}));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    Canvas canvas(6, 4, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(w.Paint(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, kAsymmetric, GreyOf);
    ASSERT_TRUE(w.SetFrame(2));
    ASSERT_TRUE(w.Paint(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, second, GreyOf);

    ASSERT_TRUE(w.PaintRegion(dc, 0, 0, 6, 4, 0, 0, 3, 2));
    ExpectShown(canvas, 0, 0, 2, second, GreyOf);
    ASSERT_TRUE(w.SetFrame(1));
    ASSERT_TRUE(w.PaintRegion(dc, 0, 0, 6, 4, 0, 0, 3, 2));
    ExpectShown(canvas, 0, 0, 2, kAsymmetric, GreyOf);

    // A window below every value shows all white.
    const Grid white = {{1, 1, 1}, {1, 1, 1}};
    w.SetWindowLevel(2, -10);
    ASSERT_TRUE(w.Paint(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, white, GreyOf);

    // The GDI+ bitmap wraps the bits: it shows the frame and window of now as well.
    QualityDraw.store(5);
    ASSERT_TRUE(w.DrawGdiplus(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, white, GreyOf);
    ASSERT_TRUE(w.SetFrame(2));
    w.SetWindowLevel(2, 500);
    ASSERT_TRUE(w.DrawGdiplus(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, second, GreyOf);
}

// GDI+ clears everything outside the destination to black and draws the picture the right way up.
TEST_F(DibWrapperTest, GdiplusPaintsInsideABlackSurround) {
    DcmData* d = LoadImage(BlackWhiteImage({kAsymmetric}));
    ASSERT_NE(d, nullptr);
    QualityDraw.store(5); // nearest neighbour: exact pixels at 2x
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    Canvas canvas(10, 8, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(w.DrawGdiplus(dc, 2, 1, 6, 4));
    canvas.Save("gdiplus_grey_2x");
    ExpectShown(canvas, 2, 1, 2, kAsymmetric, GreyOf);
    ExpectOutside(canvas, RECT{2, 1, 8, 5}, kBlack);

    canvas.Fill(kRed);
    ASSERT_TRUE(w.DrawGdiplusRect(1, 0, 2, 2, 0, 0, 4, 4, dc, 1));
    ExpectShown(canvas, 0, 0, 2, {{0, 0}, {1, 0}}, GreyOf);
    ExpectOutside(canvas, RECT{0, 0, 4, 4}, kBlack);
    EXPECT_FALSE(w.DrawGdiplus(nullptr, 0, 0, 1, 1));
}

// A colour multi-frame image: every frame right way up with its own colours, through DrawDib and GDI+,
// before and after a quarter turn.
TEST_F(DibWrapperTest, ColourMultiFrameShowsEveryFrameRightWayUp) {
    const std::vector<Grid> frames = {
        {{Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)},
         {Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)}},
        {{Rgb(10, 20, 30), Rgb(40, 50, 60), Rgb(70, 80, 90)},
         {Rgb(100, 110, 120), Rgb(130, 140, 150), Rgb(1, 2, 3)}},
        {{Rgb(200, 100, 0), Rgb(0, 100, 200), Rgb(50, 50, 50)},
         {Rgb(250, 5, 9), Rgb(9, 5, 250), Rgb(77, 0, 77)}},
    };
    DcmData* d = LoadImage(ColourImage(frames));
    ASSERT_NE(d, nullptr);
    // The preparation hands the later frames to its bitmap, as the load does.
    for (int f = 2; f <= 3; ++f)
        GetPreparationBitmap().PrepareColourFrame(f, d);
    QualityDraw.store(5);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    Canvas canvas(6, 6, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    for (const char* state : {"LTRB", "BLTR"}) {
        if (std::string(state) == "BLTR") {
            ASSERT_TRUE(w.RotateRight(TRUE));
        }
        for (int f : {1, 2, 3, 1}) {
            SCOPED_TRACE(std::string(state) + " frame " + std::to_string(f));
            w.SetFrame(f);
            ASSERT_EQ(w.GetCurrentFrame(), f);
            const Grid view = ViewOf(frames[std::size_t(f - 1)], state);
            canvas.Fill(kRed);
            ASSERT_TRUE(w.Paint(dc, 0, 0, w.GetWidth(), w.GetHeight()));
            ExpectShown(canvas, 0, 0, 1, view, ColourOf);
            canvas.Save(std::string("colour_frame_") + std::to_string(f) + "_" + state);
            ASSERT_TRUE(w.DrawGdiplus(dc, 0, 0, 2 * w.GetWidth(), 2 * w.GetHeight()));
            ExpectShown(canvas, 0, 0, 2, view, ColourOf);
        }
    }
}

// Colour frames read on demand after a turn come in the file's order and layout: each is put in bitmap
// order once (by the preparation bitmap or by the view) and turned before it is shown.
TEST_F(DibWrapperTest, ColourFramesLoadedAfterATurnAreShownTurned) {
    const std::vector<Grid> frames = {
        {{Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)},
         {Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255)}},
        {{Rgb(10, 20, 30), Rgb(40, 50, 60), Rgb(70, 80, 90)},
         {Rgb(100, 110, 120), Rgb(130, 140, 150), Rgb(1, 2, 3)}},
        {{Rgb(200, 100, 0), Rgb(0, 100, 200), Rgb(50, 50, 50)},
         {Rgb(250, 5, 9), Rgb(9, 5, 250), Rgb(77, 0, 77)}},
    };
    const std::string path = Put("colour.dcm", ImageFile(ColourImage(frames)));
    cFMM file;
    const std::unique_ptr<DcmData> owner = OpenWithFirstFrame(path, file);
    ASSERT_NE(owner, nullptr);
    DcmData* d = owner.get();
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));
    ASSERT_TRUE(w.RotateRight(TRUE));
    ASSERT_EQ(LoadFrame(*d, 2, &file, nullptr, nullptr, 0), 1);
    ASSERT_EQ(LoadFrame(*d, 3, &file, nullptr, nullptr, 0), 1);
    GetPreparationBitmap().PrepareColourFrame(3, d);
    Canvas canvas(2, 3, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    for (int f : {2, 3, 1}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(w.SetFrame(f));
        ASSERT_TRUE(w.Paint(dc, 0, 0, 2, 3));
        ExpectShown(canvas, 0, 0, 1, ViewOf(frames[std::size_t(f - 1)], "BLTR"), ColourOf);
    }
}

// The interpolation of DrawGdiplus comes from QualityDraw: 0 to 6 name the GDI+ modes, 7 and anything else
// HighQualityBicubic; DrawGdiplusRect keeps the GDI+ default unless asked.
TEST_F(DibWrapperTest, QualityDrawChoosesTheInterpolation) {
    DcmData* d = LoadImage(BlackWhiteImage({{{0, 1, 0, 1}}}));
    ASSERT_NE(d, nullptr);
    CDIBWrapper w;
    ASSERT_TRUE(w.Attach(d, 1));

    // The same bits drawn by GDI+ directly with a given mode.
    auto direct = [&](Gdiplus::InterpolationMode mode) {
        using namespace Gdiplus::DllExports;
        Canvas canvas(24, 3, kBlack);
        Gdiplus::GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromGdiDib(w.GetBitmapInfo(), w.GetBits(), &bitmap), Gdiplus::Ok);
        Gdiplus::GpGraphics* g = nullptr;
        EXPECT_EQ(GdipCreateFromHDC(canvas.dc(), &g), Gdiplus::Ok);
        GdipSetInterpolationMode(g, mode);
        GdipDrawImageRectI(g, bitmap, 0, 0, 24, 3);
        GdipDeleteGraphics(g);
        GdipDisposeImage(bitmap);
        return canvas.Snapshot();
    };
    auto viaWrapper = [&](int quality) {
        QualityDraw.store(quality);
        Canvas canvas(24, 3, kBlack);
        EXPECT_TRUE(w.DrawGdiplus(CDC::FromHandle(canvas.dc()), 0, 0, 24, 3));
        return canvas.Snapshot();
    };
    ASSERT_NE(direct(Gdiplus::InterpolationModeHighQualityBicubic),
              direct(Gdiplus::InterpolationModeNearestNeighbor))
        << "the modes must be told apart by this picture";
    const struct {
        int quality;
        Gdiplus::InterpolationMode mode;
    } cases[] = {
        {0, Gdiplus::InterpolationModeDefault},
        {1, Gdiplus::InterpolationModeLowQuality},
        {2, Gdiplus::InterpolationModeHighQuality},
        {3, Gdiplus::InterpolationModeBilinear},
        {4, Gdiplus::InterpolationModeBicubic},
        {5, Gdiplus::InterpolationModeNearestNeighbor},
        {6, Gdiplus::InterpolationModeHighQualityBilinear},
        {7, Gdiplus::InterpolationModeHighQualityBicubic},
        {42, Gdiplus::InterpolationModeHighQualityBicubic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(viaWrapper(c.quality), direct(c.mode)) << "QualityDraw " << c.quality;

    QualityDraw.store(5);
    Canvas plain(24, 3, kBlack);
    ASSERT_TRUE(w.DrawGdiplusRect(0, 0, 4, 1, 0, 0, 24, 3, CDC::FromHandle(plain.dc()), 0));
    EXPECT_EQ(plain.Snapshot(), direct(Gdiplus::InterpolationModeBilinear));
    Canvas asked(24, 3, kBlack);
    ASSERT_TRUE(w.DrawGdiplusRect(0, 0, 4, 1, 0, 0, 24, 3, CDC::FromHandle(asked.dc()), 1));
    EXPECT_EQ(asked.Snapshot(), direct(Gdiplus::InterpolationModeNearestNeighbor));
}

// A raw picture: unpadded rows, bottom first, shown in a DIB section of padded rows; pictures that cannot be
// held are refused.
TEST_F(DibWrapperTest, RawPicturesAreCheckedAndShown) {
    const BYTE pixels[6] = {10, 20, 30, 40, 50, 60};
    CDIBWrapper w;
    Canvas canvas(3, 2, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(w.SetRawImage(dc, 3, 2, pixels, 8));
    EXPECT_NE(w.GetBitmapHandle(), nullptr);
    EXPECT_EQ(w.GetBitmapInfo()->bmiHeader.biSizeImage, 8u);
    ASSERT_TRUE(w.Paint(dc, 0, 0, 3, 2));
    EXPECT_EQ(canvas.At(0, 0), RGB(40, 40, 40));
    EXPECT_EQ(canvas.At(2, 0), RGB(60, 60, 60));
    EXPECT_EQ(canvas.At(0, 1), RGB(10, 10, 10));
    EXPECT_FALSE(w.DrawGdiplus(dc, 0, 0, 3, 2)) << "a raw picture has no GDI+ bitmap";

    const BYTE* shown = w.GetBits();
    EXPECT_FALSE(w.SetRawImage(dc, 3, 2, nullptr, 8));
    EXPECT_EQ(w.GetBits(), shown) << "a null block changes nothing";

    const struct {
        int width, height, bits;
    } refused[] = {{3, -2, 8},    {0, 2, 8},  {3, 0, 8},         {70000, 2, 8},
                   {3, 70000, 8}, {3, 2, 12}, {65535, 65535, 32}};
    for (const auto& c : refused) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bits));
        EXPECT_FALSE(w.SetRawImage(dc, c.width, c.height, pixels, c.bits));
        EXPECT_EQ(w.GetBitmapHandle(), nullptr);
        EXPECT_EQ(w.GetBits(), nullptr);
    }

    ASSERT_TRUE(w.SetRawImage(nullptr, 3, 2, pixels, 8));
    EXPECT_EQ(w.GetHeight(), 2);
    w.SetUseDrawDib(FALSE);
    EXPECT_EQ(w.GetHeight(), -2);
    EXPECT_FALSE(w.Paint(dc, 0, 0, 3, 2));
}

// Two views of one dataset: when one turns it, the other paints the turned picture from a buffer made
// again, never from bits that are gone, and its linked letters turn with it.
TEST_F(DibWrapperTest, AViewOfADatasetTurnedElsewherePaintsTheTurnedPicture) {
    DcmData* d = LoadImage(BlackWhiteImage({kAsymmetric}));
    ASSERT_NE(d, nullptr);
    SetEdgeLetters(*d);
    QualityDraw.store(5);
    CTextManager firstTexts, secondTexts;
    firstTexts.SetTextsFromDataset(d);
    secondTexts.SetTextsFromDataset(d);
    CDIBWrapper first, second;
    first.SetTextManager(&firstTexts);
    second.SetTextManager(&secondTexts);
    ASSERT_TRUE(first.Attach(d, 1));
    ASSERT_TRUE(second.Attach(d, 1));
    // The second view turns right, moving its own letters as its engine does.
    ASSERT_TRUE(second.RotateRight(TRUE));
    secondTexts.TransformOrientationLabels(CTextManager::LABELS_ROTATE_RIGHT);
    PixelsOf(*d).FreeWorkBuffers();
    Canvas canvas(4, 6, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(first.DrawGdiplus(dc, 0, 0, 2, 3));
    EXPECT_EQ(first.GetWidth(), 2);
    ExpectShown(canvas, 0, 0, 1, ViewOf(kAsymmetric, "BLTR"), GreyOf);
    ASSERT_TRUE(first.Paint(dc, 0, 0, 2, 3));
    ExpectShown(canvas, 0, 0, 1, ViewOf(kAsymmetric, "BLTR"), GreyOf);
    // A right turn shows the image's bottom edge (P) at the left and its left edge (R) at the top.
    for (const CTextManager* texts : {&firstTexts, &secondTexts}) {
        EXPECT_STREQ(texts->GetText(CTextManager::SLOT_LABEL_LEFT), "P");
        EXPECT_STREQ(texts->GetText(CTextManager::SLOT_LABEL_TOP), "R");
        EXPECT_STREQ(texts->GetText(CTextManager::SLOT_LABEL_RIGHT), "A");
        EXPECT_STREQ(texts->GetText(CTextManager::SLOT_LABEL_BOTTOM), "L");
    }
}

// Two views of one multi-frame dataset on different frames share its display buffer: when one windows its
// frame into it, the other paints its own frame, made again, never the bits the other view left there.
TEST_F(DibWrapperTest, ViewsOfOneDatasetOnOtherFramesEachPaintTheirOwnFrame) {
    const Grid second = {{0, 1, 1}, {0, 0, 1}};
    DcmData* d = LoadImage(BlackWhiteImage({kAsymmetric, second}));
    ASSERT_NE(d, nullptr);
    CDIBWrapper first, other;
    ASSERT_TRUE(first.Attach(d, 1));
    ASSERT_TRUE(other.Attach(d, 1));
    ASSERT_TRUE(other.SetFrame(2)); // frame 2 windowed into the buffer that holds the first view's bits
    Canvas canvas(6, 4, kRed);
    CDC* dc = CDC::FromHandle(canvas.dc());
    ASSERT_TRUE(first.Paint(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, kAsymmetric, GreyOf);
    QualityDraw.store(5);
    ASSERT_TRUE(other.DrawGdiplus(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, second, GreyOf);
    ASSERT_TRUE(first.DrawGdiplus(dc, 0, 0, 6, 4));
    ExpectShown(canvas, 0, 0, 2, kAsymmetric, GreyOf);
    canvas.Save("two_views_two_frames");
}
