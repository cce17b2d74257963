// Block transfers in Win32 terms: raster operations, stretching modes, mirroring, DIB row order and source
// origins, and the colour rules between colour DCs and monochrome bitmaps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kGreen;
using gditest::kRed;
using gditest::kSentinel;
using gditest::kWhite;
using gditest::Lines;

const std::map<COLORREF, char> kLegend{
    {kBlack, '.'}, {kWhite, '#'}, {kRed, 'r'}, {kGreen, 'g'}, {kBlue, 'b'}};

// A 3 x 2 picture, different at every pixel, as a DIB of the given depth and row order.
//   r g b
//   # . r
struct Picture3x2 {
    gditest::BitmapInfo256 info;
    std::vector<BYTE> bits;
    Picture3x2(bool topDown, int bitCount = 24) {
        info = gditest::MakeInfo(3, topDown ? -2 : 2, bitCount);
        const COLORREF rows[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}};
        const int stride = ((3 * bitCount + 31) / 32) * 4;
        bits.assign(static_cast<std::size_t>(stride) * 2, 0xEE); // padding bytes hold junk
        for (int y = 0; y < 2; ++y) {
            const int memoryRow = topDown ? y : 1 - y;
            for (int x = 0; x < 3; ++x) {
                BYTE* p = &bits[static_cast<std::size_t>(memoryRow * stride + x * (bitCount / 8))];
                const COLORREF c = rows[y][x];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
                if (bitCount == 32)
                    p[3] = 0;
            }
        }
    }
};

TEST(GdiBlit, RasterOperations) {
    // Source 0x00F0F0 (as RRGGBB), destination 0xFF00FF, brush 0x3C3C3C.
    const COLORREF source = RGB(0x00, 0xF0, 0xF0), dest = RGB(0xFF, 0x00, 0xFF),
                   brush = RGB(0x3C, 0x3C, 0x3C);
    const struct {
        const char* what;
        DWORD rop;
        COLORREF result;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, source},
        {"SRCPAINT", SRCPAINT, RGB(0xFF, 0xF0, 0xFF)},
        {"SRCAND", SRCAND, RGB(0x00, 0x00, 0xF0)},
        {"SRCINVERT", SRCINVERT, RGB(0xFF, 0xF0, 0x0F)},
        {"SRCERASE", SRCERASE, RGB(0x00, 0xF0, 0x00)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0xFF, 0x0F, 0x0F)},
        {"NOTSRCERASE", NOTSRCERASE, RGB(0x00, 0x0F, 0x00)},
        {"MERGECOPY", MERGECOPY, RGB(0x00, 0x30, 0x30)},
        {"MERGEPAINT", MERGEPAINT, RGB(0xFF, 0x0F, 0xFF)},
        {"PATCOPY", PATCOPY, brush},
        {"PATPAINT", PATPAINT, RGB(0xFF, 0x3F, 0xFF)},
        {"PATINVERT", PATINVERT, RGB(0xC3, 0x3C, 0xC3)},
        {"DSTINVERT", DSTINVERT, RGB(0x00, 0xFF, 0x00)},
        {"BLACKNESS", BLACKNESS, kBlack},
        {"WHITENESS", WHITENESS, kWhite},
    };
    Canvas from(1, 1, source);
    Canvas to(1, 1);
    HBRUSH hbrush = CreateSolidBrush(brush);
    HGDIOBJ old = SelectObject(to.dc(), hbrush);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        to.Fill(dest);
        EXPECT_TRUE(BitBlt(to.dc(), 0, 0, 1, 1, from.dc(), 0, 0, c.rop));
        EXPECT_EQ(to.At(0, 0), c.result);
    }
    // A raster operation without source needs no source DC, and PatBlt refuses one that has a source.
    to.Fill(dest);
    EXPECT_TRUE(BitBlt(to.dc(), 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(to.At(0, 0), RGB(0x00, 0xFF, 0x00));
    SetLastError(kSentinel);
    EXPECT_FALSE(BitBlt(to.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_FALSE(PatBlt(to.dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    SelectObject(to.dc(), old);
    DeleteObject(hbrush);
}

TEST(GdiBlit, PatBltWithNegativeExtentsAndXorTwice) {
    Canvas canvas(5, 3);
    HGDIOBJ old = SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    // Negative extents run left and up: corners (4, 2) and (1, 0), right and bottom edges excluded as ever.
    EXPECT_TRUE(PatBlt(canvas.dc(), 4, 2, -3, -2, PATCOPY));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({".###.", ".###.", "....."}));
    EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 5, 3, PATINVERT));
    EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 5, 3, PATINVERT));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({".###.", ".###.", "....."}));
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(canvas.dc(), 0, 0, 5, 3, PATCOPY)); // a null brush puts nothing down
    EXPECT_EQ(canvas.Count(kWhite), 6);
    SelectObject(canvas.dc(), old);
}

TEST(GdiBlit, OverlappingCopyInOneDcReadsBeforeItWrites) {
    Canvas canvas(4, 4);
    for (int i = 0; i < 4; ++i)
        canvas.Set(i, i, kWhite);
    EXPECT_TRUE(BitBlt(canvas.dc(), 1, 1, 3, 3, canvas.dc(), 0, 0, SRCCOPY)); // down and right by one
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"#...", ".#..", "..#.", "...#"}));
    EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 3, 4, canvas.dc(), 1, 0, SRCCOPY)); // left by one
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"....", "#...", ".#..", "..##"}));
}

TEST(GdiBlit, StretchModesAndMirroring) {
    Canvas source(4, 1, kWhite);
    source.Set(0, 0, kBlack); // # . . . reads "B W W W"
    const struct {
        int mode;
        const char* row;
    } shrink[] = {{COLORONCOLOR, "##"}, {BLACKONWHITE, ".#"}, {WHITEONBLACK, "##"}, {HALFTONE, "?#"}};
    for (const auto& c : shrink) {
        SCOPED_TRACE(c.mode);
        Canvas dest(2, 1, kRed);
        EXPECT_NE(SetStretchBltMode(dest.dc(), c.mode), 0);
        EXPECT_TRUE(StretchBlt(dest.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 4, 1, SRCCOPY));
        EXPECT_EQ(dest.Picture(kLegend), std::string(c.row) + "\n");
    }
    Canvas grey(2, 1);
    SetStretchBltMode(grey.dc(), HALFTONE);
    StretchBlt(grey.dc(), 0, 0, 2, 1, source.dc(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(grey.At(0, 0), RGB(128, 128, 128)); // the average of black and white

    // Enlarging takes the nearest pixel; opposite signs mirror (a negative width runs left from x, x itself
    // excluded as a right edge is).
    Canvas pattern(3, 1);
    pattern.Set(0, 0, kRed);
    pattern.Set(1, 0, kGreen);
    pattern.Set(2, 0, kBlue);
    Canvas big(6, 2);
    SetStretchBltMode(big.dc(), COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(big.dc(), 0, 0, 6, 1, pattern.dc(), 0, 0, 3, 1, SRCCOPY));
    EXPECT_TRUE(StretchBlt(big.dc(), 6, 1, -6, 1, pattern.dc(), 0, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(big.Picture(kLegend), Lines({"rrggbb", "bbggrr"}));
    // Source pixels beyond the source picture leave the destination alone.
    big.Fill(kWhite);
    EXPECT_TRUE(StretchBlt(big.dc(), 0, 0, 6, 2, pattern.dc(), 1, 0, 3, 1, SRCCOPY));
    EXPECT_EQ(big.Picture(kLegend), Lines({"ggbb##", "ggbb##"}));
}

TEST(GdiBlit, BottomUpDibIsDrawnTheRightWayUpAtTwiceItsSize) {
    for (bool topDown : {false, true})
        for (int bitCount : {24, 32}) {
            SCOPED_TRACE(testing::Message() << (topDown ? "top-down " : "bottom-up ") << bitCount);
            Picture3x2 picture(topDown, bitCount);
            Canvas canvas(8, 5, kBlue);
            SetStretchBltMode(canvas.dc(), COLORONCOLOR);
            EXPECT_EQ(StretchDIBits(canvas.dc(), 1, 1, 6, 4, 0, 0, 3, 2, picture.bits.data(),
                                    picture.info.get(), DIB_RGB_COLORS, SRCCOPY),
                      2);
            EXPECT_EQ(canvas.Picture(kLegend),
                      Lines({"bbbbbbbb", "brrggbbb", "brrggbbb", "b##..rrb", "b##..rrb"}));
            if (!topDown && bitCount == 24)
                canvas.Save("dib_bottom_up_2x");
        }
}

TEST(GdiBlit, DibSourceRowsCountFromTheBottomOfABottomUpDib) {
    // The source rectangle (1, 0, 2 x 1): for a bottom-up DIB ySrc 0 is the bottom row ("." "r"), for a
    // top-down one the top row ("g" "b").
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        Picture3x2 picture(topDown);
        Canvas canvas(2, 1, kWhite);
        StretchDIBits(canvas.dc(), 0, 0, 2, 1, 1, 0, 2, 1, picture.bits.data(), picture.info.get(),
                      DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(canvas.Picture(kLegend), topDown ? "gb\n" : ".r\n");
    }
}

TEST(GdiBlit, SetDIBitsToDeviceTakesABandOfScanLines) {
    Picture3x2 picture(false); // scan line 0 is the bottom row "# . r", 1 the top row "r g b"
    const std::size_t stride = 12;
    Canvas canvas(3, 2, kBlue);
    // Only scan line 1 is given: the top row is drawn, the bottom one is not there to draw.
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 3, 2, 0, 0, 1, 1, picture.bits.data() + stride,
                                picture.info.get(), DIB_RGB_COLORS),
              1);
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"rgb", "bbb"}));
    canvas.Fill(kBlue);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 1, 0, 2, 2, 0, 0, 0, 2, picture.bits.data(), picture.info.get(),
                                DIB_RGB_COLORS),
              2);
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"brg", "b#."}));
    SetLastError(kSentinel);
    EXPECT_EQ(
        SetDIBitsToDevice(canvas.dc(), 0, 0, 3, 2, 0, 0, 0, 2, nullptr, picture.info.get(), DIB_RGB_COLORS),
        0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(GdiBlit, GreyDibWithPaddedRows) {
    // 3 pixels at 8 bits: rows 4 bytes apart, the colour table a grey ramp.
    gditest::BitmapInfo256 info = gditest::MakeInfo(3, -2, 8);
    const BYTE bits[8] = {0, 128, 255, 0xEE, 255, 0, 64, 0xEE};
    Canvas canvas(3, 2);
    StretchDIBits(canvas.dc(), 0, 0, 3, 2, 0, 0, 3, 2, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.At(1, 0), RGB(128, 128, 128));
    EXPECT_EQ(canvas.At(2, 0), kWhite);
    EXPECT_EQ(canvas.At(0, 1), kWhite);
    EXPECT_EQ(canvas.At(2, 1), RGB(64, 64, 64));
}

TEST(GdiBlit, GetDIBitsReadsRowsInTheOrderAsked) {
    HDC screen = CreateCompatibleDC(nullptr);
    HBITMAP colour = CreateBitmap(3, 2, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, colour);
    Picture3x2 picture(true);
    StretchDIBits(dc, 0, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), picture.info.get(), DIB_RGB_COLORS,
                  SRCCOPY);
    SelectObject(dc, old);

    gditest::BitmapInfo256 info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(screen, colour, 0, 2, nullptr, info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.bmiHeader.biWidth, 3);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        info = gditest::MakeInfo(3, topDown ? -2 : 2, 24);
        std::vector<BYTE> out(24, 0xAB);
        EXPECT_EQ(GetDIBits(screen, colour, 0, 2, out.data(), info.get(), DIB_RGB_COLORS), 2);
        std::vector<BYTE> expected = Picture3x2(topDown).bits;
        for (std::size_t row = 0; row < 2; ++row)
            for (std::size_t pad = 9; pad < 12; ++pad)
                expected[row * 12 + pad] = 0xAB; // padding is not written
        EXPECT_EQ(out, expected);
        EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);
    }
    // One scan line from the bottom of a bottom-up request is the picture's bottom row.
    info = gditest::MakeInfo(3, 2, 32);
    std::uint32_t row[3] = {};
    EXPECT_EQ(GetDIBits(screen, colour, 0, 1, row, info.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(row[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(row[2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(GetDIBits(screen, colour, 5, 1, row, info.get(), DIB_RGB_COLORS), 0);
    info = gditest::MakeInfo(3, 2, 8); // no colour table to reduce a true-colour bitmap to
    EXPECT_EQ(GetDIBits(screen, colour, 0, 2, row, info.get(), DIB_RGB_COLORS), 0);
    SetLastError(kSentinel);
    EXPECT_EQ(GetDIBits(reinterpret_cast<HDC>(colour), colour, 0, 2, row, info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});

    // SetDIBits writes back the other way.
    info = gditest::MakeInfo(3, -2, 24);
    Picture3x2 flipped(false);
    EXPECT_EQ(SetDIBits(screen, colour, 0, 2, flipped.bits.data(), flipped.info.get(), DIB_RGB_COLORS), 2);
    std::vector<BYTE> back(24, 0);
    GetDIBits(screen, colour, 0, 2, back.data(), info.get(), DIB_RGB_COLORS);
    EXPECT_EQ(back[0], 0); // top-left is red: blue byte 0, red byte 255
    EXPECT_EQ(back[2], 255);
    DeleteDC(dc);
    DeleteDC(screen);
    DeleteObject(colour);
}

TEST(GdiBlit, MonochromeBitmapsMapThroughTheDcColours) {
    HDC monoDc = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 3, 1); // monochrome
    HGDIOBJ old = SelectObject(monoDc, mono);
    Canvas colour(3, 1);
    colour.Set(0, 0, kRed);
    colour.Set(1, 0, kGreen);
    colour.Set(2, 0, kRed);
    // Colour to monochrome: the source DC's background colour becomes white, every other colour black.
    SetBkColor(colour.dc(), kRed);
    EXPECT_TRUE(BitBlt(monoDc, 0, 0, 3, 1, colour.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(monoDc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(monoDc, 1, 0), kBlack);
    // Monochrome to colour: black becomes the destination's text colour, white its background colour.
    Canvas out(3, 1);
    SetTextColor(out.dc(), kBlue);
    SetBkColor(out.dc(), kGreen);
    EXPECT_TRUE(BitBlt(out.dc(), 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY));
    EXPECT_EQ(out.Picture(kLegend), "gbg\n");
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(GdiBlit, BlitsHonourTheDestinationClipAndViewport) {
    Picture3x2 picture(false);
    Canvas canvas(5, 3, kBlue);
    SetViewportOrgEx(canvas.dc(), 1, 1, nullptr);
    ExcludeClipRect(canvas.dc(), 1, 0, 2, 1); // logical (1, 0): device (2, 1)
    StretchDIBits(canvas.dc(), 0, 0, 3, 2, 0, 0, 3, 2, picture.bits.data(), picture.info.get(),
                  DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"bbbbb", "brbbb", "b#.rb"}));
}

TEST(GdiBlit, OneToOneCopiesTakeEachPixelFromItsSourcePixelOrLeaveIt) {
    // Every pixel of the source differs, and its unused top byte holds junk.
    Canvas source(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            source.Set(x, y, RGB(10 + 40 * x, 20 + 60 * y, 7));
            source.bits()[y * 4 + x] |= 0xAB000000u;
        }
    struct Case {
        int x, y, width, height, xSrc, ySrc;
    };
    const Case cases[] = {
        {1, 1, 4, 3, 0, 0},   // all inside
        {0, 0, 5, 4, -1, -1}, // the source starts above and left of the picture
        {2, 0, 6, 5, 1, 1},   // and runs past its right and bottom
        {-2, -1, 6, 5, 0, 0}, // the destination starts off the canvas
    };
    for (const Case& c : cases) {
        Canvas canvas(6, 5, kBlue);
        EXPECT_TRUE(BitBlt(canvas.dc(), c.x, c.y, c.width, c.height, source.dc(), c.xSrc, c.ySrc, SRCCOPY));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                const int sx = x - c.x + c.xSrc, sy = y - c.y + c.ySrc;
                const bool inRect = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                const bool inSource = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                EXPECT_EQ(canvas.At(x, y), inRect && inSource ? source.At(sx, sy) : kBlue)
                    << "copy at " << c.x << "," << c.y << " from " << c.xSrc << "," << c.ySrc << ": pixel "
                    << x << "," << y;
            }
    }
}

TEST(GdiBlit, WildExtentsStayWithinTheDestination) {
    // Extents near the int limits: the work is bounded by what can be seen, and nothing outside changes.
    Canvas source(4, 4, kWhite);
    Canvas canvas(8, 8, kBlue);
    SetStretchBltMode(canvas.dc(), HALFTONE);
    EXPECT_TRUE(StretchBlt(canvas.dc(), 2, 2, 4, 4, source.dc(), -(1 << 30), -(1 << 30), INT32_MAX, INT32_MAX,
                           SRCCOPY));
    EXPECT_TRUE(StretchBlt(canvas.dc(), -(1 << 30), 0, INT32_MAX, 1, source.dc(), 0, 0, 4, 4, SRCCOPY));
    SetStretchBltMode(canvas.dc(), BLACKONWHITE);
    EXPECT_TRUE(StretchBlt(canvas.dc(), 0, 7, 1, 1, source.dc(), 0, 0, 1 << 20, 1, SRCCOPY));
    Picture3x2 picture(false);
    EXPECT_NE(StretchDIBits(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 3, 2,
                            picture.bits.data(), picture.info.get(), DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(canvas.At(7, 6), kBlue);
}

} // namespace
