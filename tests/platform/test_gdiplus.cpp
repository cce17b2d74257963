// The GDI+ subset as the display bitmap uses it: a bitmap over DIB pixels by reference, the black frame
// around the destination (clip with the destination excluded, clear, reset), drawing with source rectangles
// from the top-left, each interpolation mode being its own filter, and PNG encoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/gdi/gdiplus.h"
#include "platform/gdi/vector_state.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;
using gditest::Lines;

// Canvas::Picture writes pixels as text through this map, one character per pixel and a newline
// per row, so an expected picture can be read straight from the test.
const std::map<COLORREF, char> kLegend{{kBlack, '.'}, {kWhite, '#'}, {kRed, 'r'}, {kBlue, 'b'}};

// A bottom-up 24-bit picture, 2 x 2:   # b
//                                      r .
struct Picture2x2 {
    // A positive height means bottom-up rows; tests below that want the top row first pass a
    // negative one.
    gditest::BitmapInfo256 info = gditest::MakeInfo(2, 2, 24);
    // Pixels are stored blue, green, red. Two of them take 6 bytes, so 2 zero bytes pad the row to
    // a multiple of four. The top row therefore starts at offset 8, with white and then blue (255,
    // 0, 0).
    std::vector<BYTE> bits{0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0}; // bottom row first
    // The bitmap refers to the pixels in bits and does not copy them. The destructor disposes of
    // it in its body, before the members are destroyed, so the pixels outlive it.
    GpBitmap* bitmap = nullptr;
    // A constructor cannot use the ASSERT macros, because they return from the function; a failure
    // here is recorded and the test runs on.
    Picture2x2() { EXPECT_EQ(GdipCreateBitmapFromGdiDib(info.get(), bits.data(), &bitmap), Ok); }
    ~Picture2x2() { GdipDisposeImage(bitmap); }
};

// Ties a GpGraphics to a scope. Declare it after the canvas whose DC it draws on: locals are
// destroyed in reverse order, so the graphics goes before that canvas does.
struct Graphics {
    GpGraphics* g = nullptr;
    explicit Graphics(HDC dc) { EXPECT_EQ(GdipCreateFromHDC(dc, &g), Ok); }
    ~Graphics() { GdipDeleteGraphics(g); }
};

TEST(GdiPlus, BitmapWrapsDibPixelsByReference) {
    Picture2x2 picture;
    UINT w = 0, h = 0;
    EXPECT_EQ(GdipGetImageWidth(picture.bitmap, &w), Ok);
    EXPECT_EQ(GdipGetImageHeight(picture.bitmap, &h), Ok);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 2u);
    PixelFormat format = 0;
    EXPECT_EQ(GdipGetImagePixelFormat(picture.bitmap, &format), Ok);
    EXPECT_EQ(format, PixelFormat24bppRGB);
    ARGB pixel = 0;
    EXPECT_EQ(GdipBitmapGetPixel(picture.bitmap, 0, 0, &pixel), Ok); // the top-left, stored last
    EXPECT_EQ(pixel, 0xFFFFFFFFu);
    // One row down is the red pixel, which is stored first. The 24-bit format has no alpha, so it
    // reads back as opaque, with FF on top.
    EXPECT_EQ(GdipBitmapGetPixel(picture.bitmap, 0, 1, &pixel), Ok);
    EXPECT_EQ(pixel, 0xFFFF0000u);
    // Taking blue away from white leaves yellow, FFFF00. The getter sees the change with no
    // further call on the bitmap, which shows that it reads the caller's memory.
    picture.bits[8] = 0; // the caller changes the top-left pixel's blue
    EXPECT_EQ(GdipBitmapGetPixel(picture.bitmap, 0, 0, &pixel), Ok);
    EXPECT_EQ(pixel, 0xFFFFFF00u);
    // Valid columns are 0 and 1, so x equal to the width is already outside.
    EXPECT_EQ(GdipBitmapGetPixel(picture.bitmap, 2, 0, &pixel), InvalidParameter);
}

TEST(GdiPlus, DestinationFramedInBlackAndDrawnTheRightWayUp) {
    Picture2x2 picture;
    // The canvas starts red, not black, so a part of the frame that the clear missed would show up
    // as r in the picture.
    Canvas canvas(7, 6, kRed);
    Graphics graphics(canvas.dc());
    // The display bitmap's sequence: everything outside the destination becomes opaque black.
    EXPECT_EQ(GdipSetClipRectI(graphics.g, 1, 1, 4, 4, CombineModeExclude), Ok);
    // With columns and rows 1 to 4 excluded, the clear blackens just the frame around them.
    EXPECT_EQ(GdipGraphicsClear(graphics.g, 0xFF000000), Ok);
    // Without this reset the exclusion would still hold, and the image, which falls wholly inside
    // the excluded square, would not appear.
    EXPECT_EQ(GdipResetClip(graphics.g), Ok);
    EXPECT_EQ(GdipSetInterpolationMode(graphics.g, InterpolationModeNearestNeighbor), Ok);
    EXPECT_EQ(GdipSetPageUnit(graphics.g, UnitPixel), Ok);
    // Enlarging 2 x 2 to 4 x 4 turns each source pixel into a 2 x 2 block: white and blue above,
    // red and black below.
    EXPECT_EQ(GdipDrawImageRectI(graphics.g, picture.bitmap, 1, 1, 4, 4), Ok);
    canvas.Save("gdiplus_framed_2x");
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({".......", ".##bb..", ".##bb..", ".rr....", ".rr....", "......."}));

    // A source rectangle counts from the image's top-left corner: (1, 0, 1 x 1) is the blue pixel.
    EXPECT_EQ(GdipDrawImageRectRectI(graphics.g, picture.bitmap, 5, 0, 2, 2, 1, 0, 1, 1, UnitPixel, nullptr,
                                     nullptr, nullptr),
              Ok);
    // Blue shows that y = 0 means the top row. Counting in storage order would have picked the
    // black pixel of the bottom row.
    EXPECT_EQ(canvas.At(5, 0), kBlue);
    EXPECT_EQ(canvas.At(6, 1), kBlue);
    // Source rectangles are accepted in pixels; inches are refused with a status of their own, and
    // the page unit below behaves the same way.
    EXPECT_EQ(GdipDrawImageRectRectI(graphics.g, picture.bitmap, 0, 0, 1, 1, 0, 0, 1, 1, UnitInch, nullptr,
                                     nullptr, nullptr),
              NotImplemented);
    EXPECT_EQ(GdipSetPageUnit(graphics.g, UnitInch), NotImplemented);
}

// Works out a clip in three steps and reads the result from a clear. Replace gives columns 1 to 3,
// the union with 2 to 11 gives 1 to 11, and the xor takes out 3. The DC's clip then cuts at 5,
// leaving 1, 2 and 4.
TEST(GdiPlus, ClipsCombineAndTheDcClipHolds) {
    Canvas canvas(6, 1);
    IntersectClipRect(canvas.dc(), 0, 0, 5, 1); // the DC's own clip holds under the graphics'
    Graphics graphics(canvas.dc());
    EXPECT_EQ(GdipSetClipRectI(graphics.g, 1, 0, 3, 1, CombineModeReplace), Ok);
    EXPECT_EQ(GdipSetClipRectI(graphics.g, 2, 0, 10, 1, CombineModeUnion), Ok);
    EXPECT_EQ(GdipSetClipRectI(graphics.g, 3, 0, 1, 1, CombineModeXor), Ok);
    EXPECT_EQ(GdipGraphicsClear(graphics.g, 0xFFFFFFFF), Ok);
    EXPECT_EQ(canvas.Picture(kLegend), ".##.#.\n");
    // 9 is no combine mode, so the cast value must be rejected.
    EXPECT_EQ(GdipSetClipRectI(graphics.g, 0, 0, 1, 1, static_cast<CombineMode>(9)), InvalidParameter);
}

// Pixel values (red channel) of one row drawn through each interpolation mode.
std::vector<int> DrawRow(const std::vector<BYTE>& grey, int outWidth, InterpolationMode mode) {
    // An 8-bit picture one row high. The callers' expected values rely on each index showing as
    // the grey of the same number, so 64 comes out as 64.
    gditest::BitmapInfo256 info = gditest::MakeInfo(static_cast<int>(grey.size()), -1, 8);
    std::vector<BYTE> bits(grey);
    // DIB rows are padded to a multiple of four bytes; 5 pixels would take 8. The width in the
    // header stays at the unpadded size, so the padding is not drawn.
    bits.resize((grey.size() + 3) / 4 * 4);
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromGdiDib(info.get(), bits.data(), &bitmap), Ok);
    Canvas canvas(outWidth, 1);
    Graphics graphics(canvas.dc());
    EXPECT_EQ(GdipSetInterpolationMode(graphics.g, mode), Ok);
    // Starts at a value no caller passes, so a getter that wrote nothing would fail the comparison
    // below.
    InterpolationMode back = InterpolationModeInvalid;
    EXPECT_EQ(GdipGetInterpolationMode(graphics.g, &back), Ok);
    EXPECT_EQ(back, mode);
    EXPECT_EQ(GdipDrawImageRectI(graphics.g, bitmap, 0, 0, outWidth, 1), Ok);
    // The pixels are on the canvas by now, so the image can go before they are read back.
    GdipDisposeImage(bitmap);
    std::vector<int> out;
    for (int x = 0; x < outWidth; ++x)
        out.push_back(GetRValue(canvas.At(x, 0)));
    return out;
}

// Tells the filters apart by their effects, not by exact pixels. Enlarging a step shows whether a
// mode blends and whether it rings; shrinking a narrow spike shows whether it takes in the pixels
// between its sampling points.
TEST(GdiPlus, EachInterpolationModeIsItsOwnFilter) {
    const std::vector<BYTE> step{64, 64, 192, 192};            // enlarged 4 times
    // The bright pair sits at indices 3 and 4, across the middle. Shrunk to two pixels, each half
    // of four source pixels holds one 255 at its inner end, which a filter reading only near its
    // sampling point can miss.
    const std::vector<BYTE> spike{0, 0, 0, 255, 255, 0, 0, 0}; // shrunk 4 times
    struct Expect {
        InterpolationMode mode;
        bool onlySourceValues; // enlarging: no value but 64 and 192
        // Cubic kernels have negative lobes, so beside the jump from 64 to 192 the dark side can
        // dip below 64.
        bool undershoots;      // enlarging: a value below 64 (the cubic kernel's ringing)
        bool spikeSeen;        // shrinking: the spike between the samples still shows
    };
    const Expect cases[] = {
        {InterpolationModeNearestNeighbor, true, false, false},
        {InterpolationModeBilinear, false, false, false},
        {InterpolationModeDefault, false, false, false},
        {InterpolationModeLowQuality, false, false, false},
        {InterpolationModeBicubic, false, true, false},
        {InterpolationModeHighQualityBilinear, false, false, true},
        {InterpolationModeHighQualityBicubic, false, true, true},
        {InterpolationModeHighQuality, false, true, true},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.mode);
        const std::vector<int> up = DrawRow(step, 16, e.mode);
        // One blended value is enough to clear the first flag, and one value below 64 to set the
        // second.
        bool only = true, under = false;
        for (int v : up) {
            only = only && (v == 64 || v == 192);
            under = under || v < 64;
            EXPECT_LE(v, 255);
        }
        EXPECT_EQ(only, e.onlySourceValues);
        EXPECT_EQ(under, e.undershoots);
        EXPECT_EQ(up.front(), 64); // the edges repeat the edge pixels
        EXPECT_EQ(up.back(), 192);
        const std::vector<int> down = DrawRow(spike, 2, e.mode);
        // Light in either half counts, so the check does not depend on how the spike is shared
        // between the two pixels.
        EXPECT_EQ(down[0] > 0 || down[1] > 0, e.spikeSeen);
    }
    // The default and low-quality modes are bilinear, the high-quality mode high-quality bicubic.
    EXPECT_EQ(DrawRow(step, 16, InterpolationModeDefault), DrawRow(step, 16, InterpolationModeBilinear));
    // Three output pixels from eight give a ratio that is not whole, so the filter weights differ
    // from pixel to pixel and a different kernel is more likely to show.
    EXPECT_EQ(DrawRow(spike, 3, InterpolationModeHighQuality),
              DrawRow(spike, 3, InterpolationModeHighQualityBicubic));
    // Both modes passed the spike check above; this makes sure they are not one and the same
    // filter.
    EXPECT_NE(DrawRow(spike, 3, InterpolationModeHighQualityBilinear),
              DrawRow(spike, 3, InterpolationModeHighQualityBicubic));
}

TEST(GdiPlus, OpaquePicturesResampleAsTheBlendingPathWithinOneLevel) {
    // One picture twice: 24-bit (opaque, the display bitmap's case) and 32-bit ARGB with every alpha at 255
    // (the general path that weights by alpha). Each mode, grown, shrunk, mirrored and cut by the canvas
    // edge, must give the same pixels but for a level of rounding.
    constexpr int kWidth = 13, kHeight = 11;
    // A negative height stores the top row first, so row y of the bytes is also row y for
    // GdipBitmapSetPixel below.
    gditest::BitmapInfo256 info = gditest::MakeInfo(kWidth, -kHeight, 24);
    // 13 pixels take 39 bytes, rounded up to 40.
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * kHeight);
    GpBitmap* argb = nullptr;
    // With no pixel memory passed in, the bitmap owns its pixels, which the loop then sets one by
    // one.
    ASSERT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat32bppARGB, nullptr, &argb), Ok);
    // A fixed seed makes the same noise on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            BYTE* p = &bits[static_cast<std::size_t>(y * stride + 3 * x)];
            for (int c = 0; c < 3; ++c) {
                // The unsigned arithmetic wraps at 32 bits by design. The top byte is used because
                // the low bits of such a generator repeat after short periods.
                seed = seed * 1664525u + 1013904223u;
                p[c] = static_cast<BYTE>(seed >> 24);
            }
            // The bytes lie blue, green, red, so p[2] goes to the red position; the alpha is fixed
            // at 255.
            EXPECT_EQ(GdipBitmapSetPixel(argb, x, y, 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]), Ok);
        }
    GpBitmap* opaque = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(info.get(), bits.data(), &opaque), Ok);

    struct Case {
        int x, y, width, height;
    };
    // In turn: grown to 40 x 37, shrunk to 5 x 4, mirrored by a negative width that runs left from
    // 38, and cut at both the left edge and the bottom, since 20 + 31 passes 40.
    const Case places[] = {{0, 0, 40, 37}, {3, 2, 5, 4}, {38, 1, -30, 25}, {-7, 20, 29, 31}};
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeBicubic, InterpolationModeHighQualityBilinear,
                                       InterpolationModeHighQualityBicubic};
    for (const InterpolationMode mode : modes)
        for (const Case& c : places) {
            // Both canvases start with the same fill, so pixels the image does not reach compare
            // as equal.
            Canvas viaOpaque(40, 40, kBlue), viaAlpha(40, 40, kBlue);
            for (auto [canvas, image] : {std::pair{&viaOpaque, opaque}, std::pair{&viaAlpha, argb}}) {
                Graphics graphics(canvas->dc());
                EXPECT_EQ(GdipSetInterpolationMode(graphics.g, mode), Ok);
                EXPECT_EQ(GdipDrawImageRectI(graphics.g, image, c.x, c.y, c.width, c.height), Ok);
            }
            int worst = 0;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    for (int shift = 0; shift <= 16; shift += 8) {
                        // The shifts 0, 8 and 16 pick red, green and blue out of a COLORREF.
                        const int a = static_cast<int>((viaOpaque.At(x, y) >> shift) & 0xFF);
                        const int b = static_cast<int>((viaAlpha.At(x, y) >> shift) & 0xFF);
                        worst = std::max(worst, std::abs(a - b));
                    }
            // Nearest neighbour copies source pixels without weighting them, so there is no
            // rounding to allow for.
            EXPECT_LE(worst, mode == InterpolationModeNearestNeighbor ? 0 : 1)
                << "mode " << mode << " at " << c.x << "," << c.y << " size " << c.width << "x" << c.height;
            // Two draws that both did nothing would also match, hence this check.
            EXPECT_NE(viaOpaque.Count(kBlue), 40 * 40); // something was drawn
        }
    GdipDisposeImage(opaque);
    GdipDisposeImage(argb);
}

TEST(GdiPlus, GreyPicturesAndBothInstructionSetsGiveTheSamePixels) {
    // A grey picture twice: 8-bit with a grey palette (the display bitmap's case, resampled in one channel)
    // and 24-bit. Each is drawn by the AVX2 loops (where the processor has them) and by the baseline ones.
    // Every mode, grown, shrunk, mirrored and cut by the canvas edge, with widths that leave a tail beside
    // the eight-pixel vectors, must give exactly the same pixels all four ways.
    constexpr int kWidth = 29, kHeight = 23, kCanvas = 72;
    gditest::BitmapInfo256 greyInfo = gditest::MakeInfo(kWidth, kHeight, 8);
    // Index i shows as 255 - i, so code that took the index itself for the grey would fail.
    for (int i = 0; i < 256; ++i)
        greyInfo.bmiColors[i] =
            RGBQUAD{BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0}; // inverted, as a LUT may
    gditest::BitmapInfo256 colourInfo = gditest::MakeInfo(kWidth, kHeight, 24);
    // 29 grey pixels pad to 32 bytes; 87 colour bytes pad to 88.
    const int greyStride = (kWidth + 3) / 4 * 4, colourStride = (kWidth * 3 + 3) / 4 * 4;
    std::vector<BYTE> grey(static_cast<std::size_t>(greyStride) * kHeight);
    std::vector<BYTE> colour(static_cast<std::size_t>(colourStride) * kHeight);
    std::uint32_t seed = 777;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const BYTE index = static_cast<BYTE>(seed >> 24);
            grey[static_cast<std::size_t>(y * greyStride + x)] = index;
            // Writes the colour that the palette gives the same index: index 10 becomes 245 in all
            // three channels, so both pictures look alike.
            std::memset(&colour[static_cast<std::size_t>(y * colourStride + 3 * x)], 255 - index, 3);
        }
    GpBitmap* greyImage = nullptr;
    GpBitmap* colourImage = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(greyInfo.get(), grey.data(), &greyImage), Ok);
    ASSERT_EQ(GdipCreateBitmapFromGdiDib(colourInfo.get(), colour.data(), &colourImage), Ok);

    struct Case {
        int x, y, width, height;
    };
    // The widths 71, 13, 61, 59 and 29 leave 7, 5, 5, 3 and 5 pixels after the groups of eight.
    // The negative height flips the fourth place upside down, and the last is drawn at the
    // source's own size.
    const Case places[] = {
        {0, 0, 71, 69}, {3, 2, 13, 9}, {70, 1, -61, 45}, {-9, 30, 59, -27}, {5, 5, 29, 23}};
    const InterpolationMode modes[] = {InterpolationModeNearestNeighbor, InterpolationModeBilinear,
                                       InterpolationModeBicubic, InterpolationModeHighQualityBilinear,
                                       InterpolationModeHighQualityBicubic};
    for (const InterpolationMode mode : modes)
        for (const Case& c : places) {
            std::vector<std::vector<std::uint32_t>> renders;
            // The renders are stored as grey then colour with the vector loops allowed, then grey
            // and colour with the baseline ones, so "render 2" in a failure means grey on the
            // baseline loops.
            for (const bool baseline : {false, true})
                for (GpBitmap* image : {greyImage, colourImage}) {
                    // The switch takes no graphics, so it is not bound to one drawing; it has to
                    // be set before the draw it is meant for.
                    wingdi::UseBaselineKernelsOnly(baseline);
                    Canvas canvas(kCanvas, kCanvas, kRed);
                    Graphics graphics(canvas.dc());
                    EXPECT_EQ(GdipSetInterpolationMode(graphics.g, mode), Ok);
                    EXPECT_EQ(GdipDrawImageRectI(graphics.g, image, c.x, c.y, c.width, c.height), Ok);
                    EXPECT_NE(canvas.Count(kRed), kCanvas * kCanvas); // something was drawn
                    renders.push_back(canvas.Snapshot());
                }
            // Puts the normal choice of loops back before the next case and for the tests that run
            // afterwards.
            wingdi::UseBaselineKernelsOnly(false);
            // The first render is the reference, and equality is exact here: no level of rounding
            // is allowed between the four.
            for (std::size_t k = 1; k < renders.size(); ++k)
                EXPECT_EQ(renders[k], renders[0])
                    << "mode " << mode << " at " << c.x << "," << c.y << " size " << c.width << "x"
                    << c.height << ", render " << k;
        }
    GdipDisposeImage(greyImage);
    GdipDisposeImage(colourImage);
}

TEST(GdiPlus, TranslucentPixelsBlendOverTheDestination) {
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    // Alpha 80 hex is 128 of 255. Red gives 255 * 128 / 255 = 128 and the blue beneath keeps 255 *
    // 127 / 255 = 127, the colour expected below.
    EXPECT_EQ(GdipBitmapSetPixel(bitmap, 0, 0, 0x80FF0000), Ok); // half-transparent red
    // White under zero alpha: if the alpha were ignored, the pixel would turn white instead of
    // staying blue.
    EXPECT_EQ(GdipBitmapSetPixel(bitmap, 1, 0, 0x00FFFFFF), Ok); // transparent
    Canvas canvas(2, 1, kBlue);
    Graphics graphics(canvas.dc());
    EXPECT_EQ(GdipSetInterpolationMode(graphics.g, InterpolationModeNearestNeighbor), Ok);
    EXPECT_EQ(GdipDrawImageI(graphics.g, bitmap, 0, 0), Ok);
    EXPECT_EQ(canvas.At(0, 0), RGB(128, 0, 127));
    EXPECT_EQ(canvas.At(1, 0), kBlue);
    GdipDisposeImage(bitmap);
    EXPECT_EQ(GdipCreateBitmapFromScan0(2, 1, 0, PixelFormat8bppIndexed, nullptr, &bitmap), NotImplemented);
    BYTE rows[8] = {};
    // A stride of 6 is not a multiple of four and is also too short for two 4-byte pixels. The
    // buffer itself has the 8 bytes a full row needs.
    EXPECT_EQ(GdipCreateBitmapFromScan0(2, 1, 6, PixelFormat32bppRGB, rows, &bitmap), InvalidParameter);
}

TEST(GdiPlus, DisposedAndForeignPointersAreRefused) {
    Canvas canvas(2, 2);
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHBITMAP(canvas.bitmap(), nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(canvas.dc(), &graphics), Ok);
    // Both variables keep their old addresses after this, and the loops below pass them again as
    // stale pointers.
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    int local = 0;
    // The address of an int, which is no GDI+ object. Stale, forged and null pointers must all
    // come back as an error status and not as a crash.
    auto* forgedImage = reinterpret_cast<GpImage*>(&local);
    auto* forgedGraphics = reinterpret_cast<GpGraphics*>(&local);
    UINT width;
    for (GpImage* image : {static_cast<GpImage*>(bitmap), forgedImage, static_cast<GpImage*>(nullptr)}) {
        EXPECT_EQ(GdipGetImageWidth(image, &width), InvalidParameter);
        EXPECT_EQ(GdipDisposeImage(image), InvalidParameter);
    }
    for (GpGraphics* g : {graphics, forgedGraphics, static_cast<GpGraphics*>(nullptr)}) {
        EXPECT_EQ(GdipGraphicsClear(g, 0), InvalidParameter);
        EXPECT_EQ(GdipSetInterpolationMode(g, InterpolationModeBilinear), InvalidParameter);
        EXPECT_EQ(GdipDeleteGraphics(g), InvalidParameter);
    }
    // A bitmap handle is a live GDI handle but of the wrong kind, so the handle's type has to be
    // checked too.
    EXPECT_EQ(GdipCreateFromHDC(reinterpret_cast<HDC>(canvas.bitmap()), &graphics), InvalidParameter);
    // A graphics whose DC went away fails instead of drawing.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
    DeleteDC(dc);
    EXPECT_EQ(GdipGraphicsClear(graphics, 0), InvalidParameter);
    // The graphics outlives its DC as an object: drawing fails, yet it still has to be deleted and
    // that succeeds.
    EXPECT_EQ(GdipDeleteGraphics(graphics), Ok);
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    GdiplusShutdown(token);
}

TEST(GdiPlus, PngEncoder) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 1u);
    // The size is in bytes and covers the strings as well as the structures. The codec entries
    // point into this buffer, so it must live as long as they are used.
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    // One byte too few must be refused, not filled in part.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, codecs), InsufficientBuffer);
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    EXPECT_EQ(std::wstring(codecs[0].MimeType), L"image/png");

    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gdiplus_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Picture2x2 picture;
    const std::wstring file = (folder / "picture.png").wstring();
    EXPECT_EQ(GdipSaveImageToFile(picture.bitmap, file.c_str(), &codecs[0].Clsid, nullptr), Ok);
    std::ifstream in(folder / "picture.png", std::ios::binary);
    // Zeroed so that a file that cannot be read fails the comparison instead of comparing leftover
    // stack bytes.
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1A\n", 8), 0);
    CLSID other = codecs[0].Clsid;
    // One flipped bit makes an id that matches no encoder; the save is then refused for its
    // format, although the path is good.
    other.Data1 ^= 1;
    EXPECT_EQ(GdipSaveImageToFile(picture.bitmap, file.c_str(), &other, nullptr), UnknownImageFormat);
    // The parent folders were not created, so the file cannot be opened. That gives a different
    // status from the unknown encoder above.
    const std::wstring nowhere = (folder / "missing" / "folder" / "x.png").wstring();
    EXPECT_EQ(GdipSaveImageToFile(picture.bitmap, nowhere.c_str(), &codecs[0].Clsid, nullptr), Win32Error);
    std::filesystem::remove_all(folder);
}

// A page printed at 150 dpi says so in its file: the pHYs chunk holds 5906 dots per metre on both axes.
TEST(GdiPlus, SavedPngRecordsTheBitmapResolution) {
    Picture2x2 picture;
    REAL x = 0, y = 0;
    ASSERT_EQ(GdipGetImageHorizontalResolution(picture.bitmap, &x), Ok);
    ASSERT_EQ(GdipGetImageVerticalResolution(picture.bitmap, &y), Ok);
    EXPECT_EQ(x, 96.0f);
    EXPECT_EQ(y, 96.0f);
    // One zero axis is enough for a refusal, even with a valid value for the other.
    EXPECT_EQ(GdipBitmapSetResolution(picture.bitmap, 0, 150), InvalidParameter);
    EXPECT_EQ(GdipBitmapSetResolution(nullptr, 150, 150), InvalidParameter);
    // 150 dots per inch over 0.0254 metres is 5905.5, which rounds to the 5906 looked for in the
    // file.
    ASSERT_EQ(GdipBitmapSetResolution(picture.bitmap, 150, 150), Ok);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gdiplus_dpi_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    ASSERT_EQ(GdipSaveImageToFile(picture.bitmap, (folder / "page.png").wstring().c_str(), &codecs[0].Clsid,
                                  nullptr),
              Ok);
    std::ifstream in(folder / "page.png", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration; the empty
    // braces stand for the end-of-stream iterator.
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    // Finds the chunk by its four-letter type. Its data follows at once: the x density at offset
    // 4, the y density at 8 and the unit byte at 12.
    const std::size_t at = file.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    // PNG stores numbers with the high byte first, so 5906 is 00 00 17 12 in hex. Reading through
    // unsigned char keeps bytes above 127 from turning negative.
    auto word = [&](std::size_t i) {
        const auto* b = reinterpret_cast<const unsigned char*>(file.data() + i);
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    };
    EXPECT_EQ(word(at + 4), 5906u);
    EXPECT_EQ(word(at + 8), 5906u);
    EXPECT_EQ(file[at + 12], 1); // metres
    std::filesystem::remove_all(folder);
}

} // namespace
