// The DrawDib stand-in as the display bitmap uses it: prepare, then redraw with DDF_UPDATE; the redraw
// always shows the pixels as they are now, source rectangles count from the picture's top-left corner, and
// nothing outside the destination is touched.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/drawdib.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kSentinel;
using gditest::kWhite;
using gditest::Lines;

const std::map<COLORREF, char> kLegend{{kBlack, '.'}, {kWhite, '#'}, {kBlue, 'b'}, {RGB(128, 128, 128), '+'}};

// A bottom-up 8-bit grey picture, 3 x 2, rows padded to 4 bytes:
//   # . +
//   . . #
struct GreyPicture {
    gditest::BitmapInfo256 info = gditest::MakeInfo(3, 2, 8);
    std::vector<BYTE> bits{0, 0, 255, 0xEE, 255, 0, 128, 0xEE}; // bottom row first
    LPBITMAPINFOHEADER header() { return &info.bmiHeader; }
};

TEST(DrawDib, PreparedRedrawShowsTheCurrentPixels) {
    GreyPicture picture;
    Canvas canvas(8, 6, kBlue);
    HDRAWDIB hdd = DrawDibOpen();
    ASSERT_NE(hdd, nullptr);
    EXPECT_TRUE(DrawDibSetPalette(hdd, nullptr));
    EXPECT_EQ(DrawDibRealize(hdd, canvas.dc(), FALSE), 0u);
    EXPECT_TRUE(DrawDibBegin(hdd, canvas.dc(), 6, 4, picture.header(), 3, 2, DDF_HALFTONE | DDF_BUFFER));
    // Prepared for a 6 x 4 destination: nothing is drawn yet.
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 1, 1, 6, 4, picture.header(), picture.bits.data(), 0, 0, 3, 2,
                            DDF_HALFTONE | DDF_DONTDRAW));
    EXPECT_EQ(canvas.Count(kBlue), 48);
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 1, 1, 6, 4, picture.header(), picture.bits.data(), 0, 0, 3, 2,
                            DDF_UPDATE));
    EXPECT_EQ(canvas.Picture(kLegend),
              Lines({"bbbbbbbb", "b##..++b", "b##..++b", "b....##b", "b....##b", "bbbbbbbb"}));
    canvas.Save("drawdib_update_2x");

    // A new frame in the same buffer: the redraw shows it, whether or not the call passes the pixels.
    picture.bits[4] = 0;
    picture.bits[6] = 0;
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 1, 1, 6, 4, picture.header(), picture.bits.data(), 0, 0, 3, 2,
                            DDF_UPDATE));
    EXPECT_EQ(canvas.At(1, 1), kBlack);
    EXPECT_EQ(canvas.At(5, 1), kBlack);
    picture.bits[0] = 128;
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 1, 1, -1, -1, nullptr, nullptr, 0, 0, -1, -1, DDF_UPDATE));
    EXPECT_EQ(canvas.At(1, 3), RGB(128, 128, 128));
    // The update draws at the position it is given, at the prepared size.
    canvas.Fill(kBlue);
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 2, 2, 0, 0, picture.header(), picture.bits.data(), 0, 0, 0, 0,
                            DDF_UPDATE));
    EXPECT_EQ(canvas.Count(kBlue), 48 - 24);
    EXPECT_EQ(canvas.At(1, 1), kBlue);

    EXPECT_TRUE(DrawDibEnd(hdd));
    EXPECT_FALSE(DrawDibDraw(hdd, canvas.dc(), 1, 1, 6, 4, picture.header(), picture.bits.data(), 0, 0, 3, 2,
                             DDF_UPDATE));
    EXPECT_TRUE(DrawDibClose(hdd));
}

TEST(DrawDib, SourceRectangleCountsFromTheTopLeft) {
    GreyPicture picture;
    Canvas canvas(4, 2, kBlue);
    HDRAWDIB hdd = DrawDibOpen();
    // Source (1, 0, 2 x 1) is the top row's ". +", even though the DIB is stored bottom-up.
    EXPECT_TRUE(DrawDibDraw(hdd, canvas.dc(), 0, 0, 4, 2, picture.header(), picture.bits.data(), 1, 0, 2, 1,
                            DDF_HALFTONE | DDF_SAME_HDC | DDF_SAME_DRAW));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"..++", "..++"}));
    // Sizes of -1: the whole picture, at its own size.
    canvas.Fill(kBlue);
    EXPECT_TRUE(
        DrawDibDraw(hdd, canvas.dc(), 1, 0, -1, -1, picture.header(), picture.bits.data(), 0, 0, -1, -1, 0));
    EXPECT_EQ(canvas.Picture(kLegend), Lines({"b#.+", "b..#"}));
    DrawDibClose(hdd);
}

TEST(DrawDib, FailuresLeaveTheDcAlone) {
    GreyPicture picture;
    Canvas canvas(4, 2, kBlue);
    HDRAWDIB hdd = DrawDibOpen();
    SetLastError(kSentinel);
    EXPECT_FALSE(DrawDibDraw(hdd, canvas.dc(), 0, 0, 4, 2, picture.header(), picture.bits.data(), 0, 0, 3, 2,
                             DDF_UPDATE)); // nothing prepared yet
    GreyPicture bad;
    bad.info.bmiHeader.biBitCount = 7;
    EXPECT_FALSE(DrawDibDraw(hdd, canvas.dc(), 0, 0, 4, 2, bad.header(), bad.bits.data(), 0, 0, 3, 2, 0));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_FALSE(DrawDibDraw(hdd, canvas.dc(), 0, 0, 4, 2, picture.header(), nullptr, 0, 0, 3, 2, 0));
    EXPECT_FALSE(DrawDibBegin(hdd, canvas.dc(), 4, 2, nullptr, 3, 2, 0));
    EXPECT_EQ(canvas.Count(kBlue), 8);
    EXPECT_TRUE(DrawDibClose(hdd));
    for (HDRAWDIB stale : {hdd, reinterpret_cast<HDRAWDIB>(UINT_PTR{0x1237})}) {
        SetLastError(kSentinel);
        EXPECT_FALSE(DrawDibDraw(stale, canvas.dc(), 0, 0, 4, 2, picture.header(), picture.bits.data(), 0, 0,
                                 3, 2, 0));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        EXPECT_FALSE(DrawDibClose(stale));
        EXPECT_FALSE(DrawDibSetPalette(stale, nullptr));
    }
}

} // namespace
