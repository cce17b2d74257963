// Fonts and text in Win32 terms: face names mapped to installed families, heights in pixels, extents and
// metrics, the opaque text background by default, alignment, the current position, and DrawText.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/text.h"
#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

// fontconfig, under Qt's fonts, keeps its configuration for the process's life: no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kRed;
using gditest::kSentinel;
using gditest::kWhite;

HFONT MakeFont(const char* face, LONG height, LONG weight = FW_NORMAL) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// A canvas with a font selected for the test's life.
struct TextCanvas : Canvas {
    HFONT font;
    HGDIOBJ old;
    TextCanvas(int w, int h, const char* face, LONG height) : Canvas(w, h), font(MakeFont(face, height)) {
        old = SelectObject(dc(), font);
    }
    ~TextCanvas() {
        SelectObject(dc(), old);
        DeleteObject(font);
    }
    SIZE Extent(const char* text) const {
        SIZE size{-1, -1};
        EXPECT_TRUE(GetTextExtentPoint32A(dc(), text, static_cast<int>(std::strlen(text)), &size));
        return size;
    }
    TEXTMETRICA Metrics() const {
        TEXTMETRICA tm{};
        EXPECT_TRUE(GetTextMetricsA(dc(), &tm));
        return tm;
    }
    // The bounding box of pixels that are not black, or an empty box.
    RECT Ink() const {
        RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (At(x, y) != kBlack) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.left > box.right ? RECT{0, 0, 0, 0} : box;
    }
};

TEST(GdiText, HeightsFollowTheWindowsRules) {
    // lfHeight < 0: the character height, so the cell minus internal leading; > 0: the cell height.
    for (LONG height : {-9, -13, -16, -24, -40}) {
        SCOPED_TRACE(height);
        TextCanvas canvas(4, 4, "Arial", height);
        const TEXTMETRICA tm = canvas.Metrics();
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -height);
        EXPECT_GT(tm.tmAveCharWidth, 0);
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, TMPF_FIXED_PITCH); // set: variable pitch
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
        EXPECT_EQ(canvas.Extent("").cy, tm.tmHeight);
    }
    // Arial, and so Liberation Sans, has a cell of 1.117 em: a 13-pixel character sits in a 15-pixel cell.
    TextCanvas arial(4, 4, "Arial", -13);
    EXPECT_EQ(arial.Metrics().tmHeight, 15);
    EXPECT_EQ(arial.Metrics().tmAscent, 12);
    for (LONG cell : {12, 15, 20, 33}) {
        SCOPED_TRACE(cell);
        TextCanvas canvas(4, 4, "Arial", cell);
        EXPECT_NEAR(canvas.Metrics().tmHeight, cell, 1);
    }
}

TEST(GdiText, FaceNamesMapToInstalledFamilies) {
    TextCanvas arial(4, 4, "Arial", -20);
    TextCanvas narrow(4, 4, "Arial Narrow", -20);
    TextCanvas sans(4, 4, "MS Sans Serif", -20);
    TextCanvas lower(4, 4, "ms sans serif", -20); // names compare ignoring case
    TextCanvas unknown(4, 4, "No Such Face", -20);
    const char* sample = "Rochester 0123456789";
    const LONG wide = arial.Extent(sample).cx;
    EXPECT_LT(narrow.Extent(sample).cx, wide * 9 / 10); // Liberation Sans Narrow is some 18% narrower
    EXPECT_EQ(sans.Extent(sample).cx, wide);            // the interface face stands in as Liberation Sans
    EXPECT_EQ(lower.Extent(sample).cx, wide);
    EXPECT_EQ(unknown.Extent(sample).cy, unknown.Metrics().tmHeight); // some font still draws
    EXPECT_GT(unknown.Extent(sample).cx, 0);
}

TEST(GdiText, HeightsFromLogPixelsY) {
    // The overlay's sizes: height i x LOGPIXELSY / 100, a cell height.
    Canvas canvas(4, 4);
    const int dpi = GetDeviceCaps(canvas.dc(), LOGPIXELSY);
    ASSERT_EQ(dpi, 96);
    EXPECT_EQ(MulDiv(17, dpi, 100), 16);
    EXPECT_EQ(MulDiv(-10, dpi, 75), -13);
    EXPECT_EQ(MulDiv(5, 3, 2), 8); // halves round away from zero
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
    EXPECT_EQ(MulDiv(INT_MAX, INT_MAX, 1), -1);
    TextCanvas text(4, 4, "Arial Narrow", MulDiv(17, dpi, 100));
    EXPECT_NEAR(text.Metrics().tmHeight, 16, 1);
}

TEST(GdiText, ExtentsAddUpWithoutKerning) {
    TextCanvas canvas(4, 4, "Arial", -20);
    const struct {
        const char* whole;
        const char* first;
        const char* second;
    } cases[] = {{"AV", "A", "V"}, {"To", "T", "o"}, {"WAVE", "WA", "VE"}, {"1.5", "1.", "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.whole);
        EXPECT_EQ(canvas.Extent(c.whole).cx, canvas.Extent(c.first).cx + canvas.Extent(c.second).cx);
    }
    // Windows-1252 reaches the font: the degree sign is its own glyph, not a replacement mark.
    EXPECT_GT(canvas.Extent("\xB0").cx, 0);
    EXPECT_NE(canvas.Extent("\xB0").cx, canvas.Extent("?").cx);
    SIZE size;
    SetLastError(kSentinel);
    EXPECT_FALSE(GetTextExtentPoint32A(canvas.dc(), "a", -1, &size));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

// Text reaches the fonts through Windows-1252: 0x80 to 0x9F are the code page's own characters (the euro,
// typographic quotes...), not C1 controls, and the bytes above are Latin-1; the way back gives the bytes.
TEST(GdiText, Windows1252TextMapsToUnicodeAndBack) {
    const struct {
        const char* narrow;
        const char* utf8;
    } cases[] = {
        {"\x80", "\u20AC"}, {"\x85", "\u2026"}, {"\x92", "\u2019"}, {"\x9F", "\u0178"},
        {"\xB0", "\u00B0"}, {"\xE9", "\u00E9"}, {"\xFF", "\u00FF"}, {"A\x80z", "A\u20ACz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.narrow);
        EXPECT_EQ(Cp1252ToUtf8(c.narrow), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.narrow);
    }
    EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?"); // no room in the code page
}

TEST(GdiText, BackgroundIsOpaqueUntilTransparent) {
    TextCanvas canvas(60, 30, "Arial", -16);
    SetTextColor(canvas.dc(), kRed);
    const SIZE extent = canvas.Extent("Hix");
    EXPECT_TRUE(TextOutA(canvas.dc(), 5, 4, "Hix", 3));
    canvas.Save("text_opaque");
    // The whole cell is painted: the white background wherever the glyphs are not.
    const RECT ink = canvas.Ink();
    EXPECT_EQ(ink.left, 5);
    EXPECT_EQ(ink.top, 4);
    EXPECT_EQ(ink.right, 5 + extent.cx);
    EXPECT_EQ(ink.bottom, 4 + extent.cy);
    EXPECT_EQ(canvas.At(5, 4), kWhite);
    EXPECT_GT(canvas.Count(kRed), 10);

    canvas.Fill(kBlack);
    EXPECT_EQ(SetBkMode(canvas.dc(), TRANSPARENT), OPAQUE);
    EXPECT_TRUE(TextOutA(canvas.dc(), 5, 4, "Hix", 3));
    canvas.Save("text_transparent");
    EXPECT_EQ(canvas.Count(kWhite), 0);
    EXPECT_GT(canvas.Count(kRed), 10);
    const RECT glyphs = canvas.Ink();
    EXPECT_GE(glyphs.left, 5);
    EXPECT_GT(glyphs.top, 4); // "H" starts below the internal leading
    EXPECT_LE(glyphs.right, 5 + extent.cx);
    EXPECT_LE(glyphs.bottom, 4 + extent.cy);
}

TEST(GdiText, AlignmentPlacesTheCellAroundTheReferencePoint) {
    const struct {
        UINT align;
        LONG left, top; // the cell's top-left corner for reference point (40, 30), cell cx x cy, ascent a
    } cases[] = {
        {TA_LEFT | TA_TOP, 0, 0},     {TA_RIGHT | TA_TOP, -2, 0},     {TA_CENTER | TA_TOP, -1, 0},
        {TA_LEFT | TA_BOTTOM, 0, -2}, {TA_LEFT | TA_BASELINE, 0, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        TextCanvas canvas(80, 60, "Arial", -14);
        const SIZE extent = canvas.Extent("Mw");
        const LONG ascent = canvas.Metrics().tmAscent;
        const auto offset = [&](LONG code, LONG size) {
            return code == -2 ? -size : code == -1 ? -size / 2 : 0;
        };
        EXPECT_NE(SetTextAlign(canvas.dc(), c.align), GDI_ERROR);
        EXPECT_TRUE(TextOutA(canvas.dc(), 40, 30, "Mw", 2));
        const RECT ink = canvas.Ink();
        EXPECT_EQ(ink.left, 40 + offset(c.left, extent.cx));
        EXPECT_EQ(ink.top, 30 + (c.top == -3 ? -ascent : offset(c.top, extent.cy)));
        EXPECT_EQ(ink.right - ink.left, extent.cx);
    }
}

TEST(GdiText, UpdateCpContinuesWhereTheLastTextEnded) {
    TextCanvas canvas(100, 30, "Arial", -14);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), kWhite);
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 10, 5, nullptr);
    EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, "ab", 2)); // x and y are ignored
    EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, "cd", 2));
    POINT cp;
    MoveToEx(canvas.dc(), 0, 0, &cp);
    EXPECT_EQ(cp.x, 10 + canvas.Extent("abcd").cx);
    EXPECT_EQ(cp.y, 5);
    const std::vector<std::uint32_t> split = canvas.Snapshot();
    canvas.Fill(kBlack);
    SetTextAlign(canvas.dc(), TA_NOUPDATECP);
    TextOutA(canvas.dc(), 10, 5, "abcd", 4);
    EXPECT_EQ(canvas.Snapshot(), split); // the same picture as in one go
}

TEST(GdiText, DrawTextLaysOutLines) {
    TextCanvas canvas(200, 100, "Arial", -14);
    const LONG line = canvas.Metrics().tmHeight;
    const struct {
        const char* text;
        UINT format;
        LONG width, height; // of the measured rectangle
    } cases[] = {
        {"One line", DT_SINGLELINE, canvas.Extent("One line").cx, line},
        {"two\nlines", 0, canvas.Extent("lines").cx, 2 * line},
        {"two\r\nlines", 0, canvas.Extent("lines").cx, 2 * line},
        {"two\nlines", DT_SINGLELINE, canvas.Extent("twolines").cx, line},
        {"&File", 0, canvas.Extent("File").cx, line},
        {"&File", DT_NOPREFIX, canvas.Extent("&File").cx, line},
        {"a && b", 0, canvas.Extent("a & b").cx, line},
        {"wrap these words", DT_WORDBREAK,
         std::max({canvas.Extent("wrap").cx, canvas.Extent("these").cx, canvas.Extent("words").cx}),
         3 * line},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RECT r{10, 10, 10 + canvas.Extent("these").cx + 2, 90};
        EXPECT_EQ(DrawTextA(canvas.dc(), c.text, -1, &r, c.format | DT_CALCRECT), c.height);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
    EXPECT_EQ(canvas.Count(kBlack), 200 * 100); // measuring draws nothing
}

TEST(GdiText, DrawTextAlignsAndClips) {
    TextCanvas canvas(120, 40, "Arial", -14);
    SetTextColor(canvas.dc(), kRed);
    SetBkColor(canvas.dc(), kWhite);
    const SIZE extent = canvas.Extent("Mid");
    RECT r{10, 5, 110, 35};
    const int height = DrawTextA(canvas.dc(), "Mid", 3, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const LONG top = 5 + (30 - extent.cy) / 2;
    EXPECT_EQ(height, top + extent.cy - 5); // from the rectangle's top to the text's bottom
    RECT ink = canvas.Ink();                // the opaque cell
    EXPECT_EQ(ink.left, 10 + (100 - extent.cx) / 2);
    EXPECT_EQ(ink.top, top);
    EXPECT_EQ(ink.bottom, top + extent.cy);

    // Text wider than the rectangle is cut at its edge, unless DT_NOCLIP.
    for (UINT noclip : {0u, UINT{DT_NOCLIP}}) {
        canvas.Fill(kBlack);
        RECT narrow{10, 5, 20, 35};
        DrawTextA(canvas.dc(), "Wide text", -1, &narrow, DT_LEFT | DT_TOP | noclip);
        ink = canvas.Ink();
        EXPECT_EQ(ink.right, noclip ? 10 + canvas.Extent("Wide text").cx : 20);
    }
    SetLastError(kSentinel);
    EXPECT_EQ(DrawTextA(canvas.dc(), "x", 1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

// A text is rendered once and drawn again from that rendering: the first draw being cut by a clip must not
// cut the later ones.
TEST(GdiText, TextCutByAClipIsWholeWhenDrawnAgainUncut) {
    TextCanvas canvas(240, 40, "Arial", -20);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), kWhite);
    const char* text = "Cut first, then whole";
    const int length = static_cast<int>(std::strlen(text));
    const SIZE extent = canvas.Extent(text);
    ASSERT_GT(extent.cx, 100);
    IntersectClipRect(canvas.dc(), 0, 0, 40, 40);
    ASSERT_TRUE(TextOutA(canvas.dc(), 5, 5, text, length));
    const RECT cut = canvas.Ink();
    EXPECT_LE(cut.right, 40);
    EXPECT_GT(cut.right, 5);
    const std::vector<std::uint32_t> first = canvas.Snapshot();

    SelectClipRgn(canvas.dc(), nullptr);
    canvas.Fill(kBlack);
    ASSERT_TRUE(TextOutA(canvas.dc(), 5, 5, text, length));
    EXPECT_GE(canvas.Ink().right, 5 + extent.cx - 4);
    const std::vector<std::uint32_t> whole = canvas.Snapshot();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(whole[static_cast<std::size_t>(y * canvas.width() + x)],
                      first[static_cast<std::size_t>(y * canvas.width() + x)])
                << x << "," << y;
}

TEST(GdiText, ExtTextOutOpaqueRectangle) {
    TextCanvas canvas(30, 20, "Arial", -12);
    SetBkColor(canvas.dc(), kRed);
    const RECT r{2, 3, 12, 8};
    EXPECT_TRUE(ExtTextOutA(canvas.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_EQ(canvas.Count(kRed), 50);
    EXPECT_EQ(canvas.At(2, 3), kRed);
    EXPECT_EQ(canvas.At(12, 8), kBlack);
}

TEST(GdiText, WildFontRecordsStillDraw) {
    // A font record read from outside (the registry) may hold anything.
    for (LONG height : {LONG{INT_MIN}, LONG{INT_MAX}, LONG{0}, LONG{-1}}) {
        SCOPED_TRACE(height);
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWidth = INT_MAX;
        lf.lfWeight = INT_MIN;
        std::memset(lf.lfFaceName, '\xFF', sizeof lf.lfFaceName);
        HFONT font = CreateFontIndirectA(&lf);
        Canvas canvas(20, 20);
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        SIZE size;
        EXPECT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Ab", 2, &size));
        EXPECT_GT(size.cy, 0);
        EXPECT_LE(size.cy, 4096);
        EXPECT_TRUE(TextOutA(canvas.dc(), 0, 0, "Ab", 2));
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
    }
}

// A view panned far away puts its texts at coordinates near the ends of the int range: nothing is drawn and
// no arithmetic overflows, whatever the alignment and background.
TEST(GdiText, TextAtTheEndsOfTheCoordinateRangeDrawsNothing) {
    TextCanvas canvas(30, 20, "Arial", -12);
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), kRed);
    const INT dx[] = {7, 7, 7};
    for (int x : {INT_MIN, INT_MIN + 3, INT_MAX - 3, INT_MAX}) {
        for (UINT align : {UINT{TA_LEFT}, UINT{TA_RIGHT}, UINT{TA_CENTER | TA_BASELINE}}) {
            SCOPED_TRACE(testing::Message() << x << " " << align);
            SetTextAlign(canvas.dc(), align);
            EXPECT_TRUE(TextOutA(canvas.dc(), x, x, "Ab", 2));
            EXPECT_TRUE(ExtTextOutA(canvas.dc(), x, 0, 0, nullptr, "Abc", 3, dx));
            const int far = x > INT_MAX - 5 ? x : x + 5;
            RECT r{x, x, far, far};
            DrawTextA(canvas.dc(), "Ab", 2, &r, DT_NOCLIP);
        }
    }
    EXPECT_EQ(canvas.Count(kRed), 0);
}

// The font engine gives a TAB an ink box 100,000 pixels from the origin; other control characters and very
// long runs have boxes of their own. Whatever it says, a run draws within its cell, on the canvas, and asks
// for no picture larger than what can be seen (the sanitizer build aborts on a 40 GB one).
TEST(GdiText, ControlCharactersAndLongRunsDrawWithinTheDestination) {
    const std::string longRun(20000, 'W');
    const struct {
        std::string text;
        int ink; // 0 nothing drawn, 1 something drawn, -1 either (a missing glyph's box, as Windows may draw)
    } cases[] = {
        {"\t", 0}, {"\t\t\t", 0}, {"\x01\x07\x1b\x7f", -1}, {"A\tB", 1}, {longRun, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text.substr(0, 8) << " (" << c.text.size() << " characters)");
        TextCanvas canvas(60, 30, "Arial", -12);
        const int cell = canvas.Metrics().tmHeight;
        SetBkMode(canvas.dc(), TRANSPARENT);
        SetTextColor(canvas.dc(), kWhite);
        EXPECT_TRUE(TextOutA(canvas.dc(), 5, 5, c.text.data(), static_cast<int>(c.text.size())));
        RECT r{5, 5, 60, 30};
        DrawTextA(canvas.dc(), c.text.data(), static_cast<int>(c.text.size()), &r, DT_SINGLELINE);
        const RECT ink = canvas.Ink();
        if (c.ink >= 0) {
            EXPECT_EQ(!IsRectEmpty(&ink), c.ink == 1);
        }
        if (IsRectEmpty(&ink))
            continue;
        EXPECT_GE(ink.top, 5 - 2);
        EXPECT_LE(ink.bottom, 5 + cell + 2);
    }
}

TEST(GdiText, TextFromAnotherThread) {
    TextCanvas canvas(40, 20, "Arial", -12);
    const LONG here = canvas.Extent("thread").cx;
    LONG there = 0;
    std::thread worker([&] {
        SIZE size{};
        GetTextExtentPoint32A(canvas.dc(), "thread", 6, &size);
        there = size.cx;
        TextOutA(canvas.dc(), 0, 0, "thread", 6);
    });
    worker.join();
    EXPECT_EQ(there, here);
    EXPECT_GT(canvas.Count(kWhite), 0);
}

TEST(GdiText, OverlayTextsWithShadowsOverAnImage) {
    // What a viewport shows: a grey picture stretched to the view, texts in its corners in amber over a black
    // shadow one pixel down and right, and a red alert; kept as a PNG for a person to look at.
    Canvas canvas(320, 240);
    gditest::BitmapInfo256 info = gditest::MakeInfo(64, 48, 8);
    std::vector<BYTE> grey(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            grey[static_cast<std::size_t>(y * 64 + x)] = static_cast<BYTE>((x * 4 + y * 2) & 0xFF);
    SetStretchBltMode(canvas.dc(), COLORONCOLOR);
    StretchDIBits(canvas.dc(), 0, 0, 320, 240, 0, 0, 64, 48, grey.data(), info.get(), DIB_RGB_COLORS,
                  SRCCOPY);
    HFONT font = MakeFont("Arial Narrow", MulDiv(14, GetDeviceCaps(canvas.dc(), LOGPIXELSY), 100));
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    const COLORREF amber = RGB(255, 192, 0);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc(), "WW 400", 6, &size);
    const POINT corners[] = {{2, 2}, {318 - size.cx, 2}, {2, 238 - size.cy}, {318 - size.cx, 238 - size.cy}};
    for (const POINT& p : corners) {
        SetTextColor(canvas.dc(), kBlack);
        TextOutA(canvas.dc(), p.x + 1, p.y + 1, "WW 400", 6);
        SetTextColor(canvas.dc(), amber);
        TextOutA(canvas.dc(), p.x, p.y, "WW 400", 6);
    }
    SetTextColor(canvas.dc(), kRed);
    RECT alert{0, 100, 320, 140};
    DrawTextA(canvas.dc(),
              "Compress\xE9"
              "e avec perte",
              -1, &alert, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    canvas.Save("overlay_scene");
    // Smoothed glyphs mix with what is under them: count pixels that lean to the text colour.
    const auto reddish = [](COLORREF c) { return GetRValue(c) > GetBValue(c) + 80; };
    for (const POINT& p : corners) {
        int textPixels = 0;
        for (int y = p.y; y < p.y + size.cy; ++y)
            for (int x = p.x; x < p.x + size.cx; ++x)
                textPixels += reddish(canvas.At(x, y)) && GetGValue(canvas.At(x, y)) > 100;
        EXPECT_GT(textPixels, 20) << p.x << "," << p.y;
    }
    int alertPixels = 0;
    for (int y = 100; y < 140; ++y)
        for (int x = 0; x < 320; ++x)
            alertPixels += reddish(canvas.At(x, y)) && GetGValue(canvas.At(x, y)) < 100;
    EXPECT_GT(alertPixels, 50);
    // The picture between the texts is untouched: view (160, 60) shows picture (32, 12), stored in memory
    // row 47 - 12 of the bottom-up DIB.
    const int v = (32 * 4 + 35 * 2) & 0xFF;
    EXPECT_EQ(canvas.At(160, 60), RGB(v, v, v));
}

// Fonts made again for every drawing share what equal records realize: a record differing from another in any
// field the realization reads still draws as itself, and the first record made again draws as it first did.
TEST(GdiText, RecordsDifferingInOneFieldNeverDrawAsEachOther) {
    LOGFONTA base{};
    base.lfHeight = -16;
    base.lfWeight = FW_NORMAL;
    base.lfCharSet = ANSI_CHARSET;
    base.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(base.lfFaceName, "Arial");
    struct Variant {
        const char* name;
        void (*change)(LOGFONTA&);
    };
    const Variant variants[] = {
        {"base", [](LOGFONTA&) {}},
        {"height", [](LOGFONTA& lf) { lf.lfHeight = -17; }},
        {"cell height", [](LOGFONTA& lf) { lf.lfHeight = 16; }},
        {"width", [](LOGFONTA& lf) { lf.lfWidth = 4; }},
        {"weight", [](LOGFONTA& lf) { lf.lfWeight = FW_BOLD; }},
        {"italic", [](LOGFONTA& lf) { lf.lfItalic = 1; }},
        {"underline", [](LOGFONTA& lf) { lf.lfUnderline = 1; }},
        {"strike out", [](LOGFONTA& lf) { lf.lfStrikeOut = 1; }},
        {"quality", [](LOGFONTA& lf) { lf.lfQuality = NONANTIALIASED_QUALITY; }},
        {"face", [](LOGFONTA& lf) { std::strcpy(lf.lfFaceName, "Arial Narrow"); }},
    };
    // The text drawn white on black with the record, as pixels.
    auto draw = [](const LOGFONTA& lf) {
        Canvas canvas(160, 40);
        const HFONT font = CreateFontIndirectA(&lf);
        const HGDIOBJ old = SelectObject(canvas.dc(), font);
        SetTextColor(canvas.dc(), kWhite);
        SetBkMode(canvas.dc(), TRANSPARENT);
        SetTextColor(canvas.dc(), kWhite);
        EXPECT_TRUE(TextOutA(canvas.dc(), 2, 2, "Hamburg 0123", 12));
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
        return std::vector<std::uint32_t>(canvas.bits(), canvas.bits() + 160 * 40);
    };
    std::vector<std::vector<std::uint32_t>> drawn;
    for (const Variant& v : variants) {
        LOGFONTA lf = base;
        v.change(lf);
        drawn.push_back(draw(lf));
    }
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        SCOPED_TRACE(variants[i].name);
        EXPECT_NE(drawn[i], drawn[0]);
    }
    EXPECT_EQ(draw(base), drawn[0]);
    LOGFONTA bold = base;
    bold.lfWeight = FW_BOLD;
    EXPECT_EQ(draw(bold), drawn[4]);
    // The family chooses the face where the name is unknown.
    LOGFONTA unknown = base;
    std::strcpy(unknown.lfFaceName, "No Such Face");
    const std::vector<std::uint32_t> swiss = draw(unknown);
    unknown.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    EXPECT_NE(draw(unknown), swiss);
}

} // namespace
