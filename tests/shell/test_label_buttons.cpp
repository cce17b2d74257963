// The viewer's small widgets: the label's fonts and colours, the pen preview's shapes, the picture button's
// normal and hover pictures, and a bitmap from the resources.
#include <cstring>
#include <string>

#include "CBmpButton.h"
#include "CKXBitmap.h"
#include "CLabel.h"
#include "CPrimitiveDrawing.h"
#include "CProfileButton.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/mfc/CRect.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/paths.h"
#include "tests/support/BmpKit.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui_test_support.h"

namespace {

using uitest::GrabPixel;
using uitest::GrabToPng;
using uitest::PumpPending;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Gives each test its own visible popup as the parent of the control under test. The class has a
// white brush, so the area a control leaves uncovered is white.
class ShellWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        const LPCSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ASSERT_TRUE(m_parent.CreateEx(0, cls, "widgets", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    // The controls are locals of the test body and are gone by now. Pumping after the destruction
    // clears what it left in the queue, which the next test would otherwise meet.
    void TearDown() override {
        m_parent.DestroyWindow();
        PumpPending();
    }
    CWnd m_parent;
};

// A solid 24-bit BMP file of the size and colour; its Windows-form path.
std::string SolidBmp(const TempDir& dir, const std::string& name, int width, int height, COLORREF colour) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    // BMP rows take a multiple of four bytes: 40 pixels need 120, and (120 + 3) & ~3 stays 120,
    // while 41 pixels need 123 and get 124.
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // A 24-bit BMP pixel is stored blue first, then green, then red; in RGB order the
            // green picture would look right and the blue one would come out red.
            row.push_back(static_cast<char>(GetBValue(colour)));
            row.push_back(static_cast<char>(GetGValue(colour)));
            row.push_back(static_cast<char>(GetRValue(colour)));
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        spec.pixels += row;
    }
    dir.Write(name, MakeBmp(spec));
    return winpath::FromNative(dir / name);
}

// No window is created: the setters and getters are checked on the object's state alone.
TEST_F(ShellWidgets, SetShapeTakesOnlyTheFourShapes) {
    CPrimitiveDrawing preview;
    struct Step {
        BYTE asked;
        BYTE shape;
    };
    // 0 is where it starts, never a shape one can ask for.
    const Step steps[] = {{13, 0}, {14, 14}, {18, 14}, {0, 14}, {17, 17}, {15, 15}, {16, 16}, {255, 16}};
    EXPECT_EQ(preview.GetShape(), 0);
    // One object goes through the steps in order, so a refused value shows as the shape of the
    // step before: 18 and 0 leave the 14 set earlier, and 255 leaves 16.
    for (const Step& s : steps) {
        preview.SetShape(s.asked);
        EXPECT_EQ(preview.GetShape(), s.shape) << int(s.asked);
    }
    preview.SetPenStyle(PS_DOT, FALSE);
    preview.SetPenWidth(4, FALSE);
    EXPECT_EQ(preview.GetPenStyle(), PS_DOT);
    EXPECT_EQ(preview.GetPenWidth(), 4);
}

// The samples stay a few pixels off columns 20 and 180, where the line ends, because the round cap
// of a wide pen reaches past the end point.
TEST_F(ShellWidgets, ALineOfWidthThreeStopsTwentyPixelsFromEachSide) {
    CPrimitiveDrawing preview;
    ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 60), &m_parent, 1));
    preview.SetFillColour(kWhite);
    preview.SetPenColour(kRed, FALSE);
    preview.SetPenWidth(3, FALSE);
    preview.SetShape(CPrimitiveDrawing::kLine);
    PumpPending();
    GrabToPng(preview.m_hWnd, "pen_preview_line");
    const HWND h = preview.m_hWnd;
    // The middle row is 30; the pen covers 29 to 31.
    for (int y : {29, 30, 31})
        for (int x : {22, 100, 177})
            EXPECT_EQ(GrabPixel(h, x, y), kRed) << x << "," << y;
    for (int y : {26, 34})
        EXPECT_EQ(GrabPixel(h, 100, y), kWhite) << y;
    for (int x : {2, 16, 184, 197})
        EXPECT_EQ(GrabPixel(h, x, 30), kWhite) << x;
}

// With 20 pixels left free on each side of a 120 by 80 window, the box of the rectangle and the
// ellipse runs from 20 to 100 across and 20 to 60 down. The point (22, 22) is in that box but
// outside the ellipse: 38/40 squared plus 18/20 squared is about 1.7, more than 1.
TEST_F(ShellWidgets, EachShapeIsDrawnInsideItsFill) {
    CPrimitiveDrawing preview;
    ASSERT_TRUE(preview.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), &m_parent, 1));
    preview.SetFillColour(RGB(0, 0, 200));
    preview.SetPenColour(kRed, FALSE);
    struct Case {
        BYTE shape;
        POINT at;
        COLORREF expected;
    };
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const Case cases[] = {
        {0, {60, 40}, RGB(0, 0, 200)},    // the fill alone
        {15, {20, 40}, kRed},             // the rectangle's left side
        {15, {60, 40}, kWhite},           // inside it, the DC's white brush
        {15, {10, 40}, RGB(0, 0, 200)},   // outside it
        {16, {60, 20}, kRed},             // the ellipse's top
        {16, {22, 22}, RGB(0, 0, 200)},   // a corner of its box, outside it
        {17, {60, 40}, RGB(0, 0, 200)},   // inside the trapezoid, in the fill colour
        {17, {5, 2}, face},               // outside it, the button face
        {17, {116, 2}, face},
    };
    // One control is reused, so the order counts: shape 0 cannot be asked for once another is set,
    // and its case has to come first.
    for (const Case& c : cases) {
        if (c.shape)
            preview.SetShape(c.shape);
        PumpPending();
        EXPECT_EQ(GrabPixel(preview.m_hWnd, c.at.x, c.at.y), c.expected) << int(c.shape) << " at " << c.at.x;
    }
    GrabToPng(preview.m_hWnd, "pen_preview_trapezoid");
}

// The heights expected below hold at 96 dots per inch, where 12 points are 16 pixels, so the test
// stops at the assertion on a screen with another setting.
TEST_F(ShellWidgets, LabelFontHeights) {
    HDC screen = GetDC(nullptr);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpiY, 96);

    CLabel label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &m_parent, 1));
    label.SetFontSize(12);
    EXPECT_EQ(label.GetLogFont().lfHeight, -12);

    CFont font;
    LOGFONTA lf{};
    lf.lfHeight = -16;
    std::strcpy(lf.lfFaceName, "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    // The font goes in with a height of 16 pixels and the label reports 12, its size in points at
    // 96 dots per inch: 16 * 72 / 96.
    label.SetFont(&font);
    EXPECT_EQ(label.GetLogFont().lfHeight, -12);
    EXPECT_STREQ(label.GetLogFont().lfFaceName, "Arial");

    // lfFaceName has room for 32 bytes with the closing null, so 31 characters of the name are
    // kept.
    label.SetFontName("A face name much longer than thirty-one characters");
    EXPECT_EQ(std::string(label.GetLogFont().lfFaceName), std::string("A face name much longer than th"));
}

TEST_F(ShellWidgets, LabelDrawsItsTextInItsColourOverItsBackground) {
    CLabel label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 30), &m_parent, 1));
    label.SetBkColor(RGB(0, 0, 255));
    label.SetFontSize(16);
    label.SetText("Test police 123456789");
    label.SetTextColor(kRed);
    PumpPending();
    GrabToPng(label.m_hWnd, "label");
    int red = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = GrabPixel(label.m_hWnd, x, y);
            // The comparison adds 1 or 0. Smoothed edges mix red with the blue behind them, so
            // only nearly pure red counts; the limit of 40 below does not depend on the exact
            // shape of the letters.
            red += GetRValue(c) > 200 && GetBValue(c) < 60;
        }
    EXPECT_GT(red, 40);
    // Below and right of the text: the background the label answers its parent with.
    EXPECT_EQ(GrabPixel(label.m_hWnd, 196, 27), RGB(0, 0, 255));
    char text[64];
    label.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Test police 123456789");
}

TEST_F(ShellWidgets, PictureButtonShowsNormalThenHoverAndStillClicks) {
    TempDir dir;
    const std::string normal = SolidBmp(dir, "normal.bmp", 40, 20, RGB(0, 160, 0));
    const std::string hover = SolidBmp(dir, "hover.bmp", 40, 20, RGB(0, 0, 160));
    CProfileButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 50, 30), &m_parent, 7));
    EXPECT_EQ(button.SetBitmapNormal(normal.c_str()), 1);
    EXPECT_EQ(button.SetBitmapHover(hover.c_str()), 1);
    PumpPending();
    EXPECT_EQ(GrabPixel(button.m_hWnd, 20, 10), RGB(0, 160, 0));

    uitest::MouseMove(button.m_hWnd, POINT{20, 10});
    PumpPending();
    EXPECT_EQ(GrabPixel(button.m_hWnd, 20, 10), RGB(0, 0, 160));
    // No capture: the button does not see the mouse leave, the hover picture stays.
    uitest::MouseMove(m_parent.m_hWnd, POINT{200, 150});
    PumpPending();
    EXPECT_EQ(GrabPixel(button.m_hWnd, 20, 10), RGB(0, 0, 160));
    GrabToPng(button.m_hWnd, "picture_button_hover");

    uitest::MessageRecorder rec;
    rec.Watch(m_parent.m_hWnd);
    uitest::MouseClick(button.m_hWnd, POINT{20, 10});
    PumpPending();
    // The parent gets WM_COMMAND with the control's id 7 in the low word of wParam and BN_CLICKED
    // in the high word; showing the hover picture must not swallow the click.
    bool clicked = false;
    for (const auto& r : rec.Take())
        clicked = clicked || (r.message == WM_COMMAND && r.wParam == MAKEWPARAM(7, BN_CLICKED));
    EXPECT_TRUE(clicked);
}

TEST_F(ShellWidgets, MissingPictureFileGivesZeroAndNoPicture) {
    TempDir dir;
    const std::string normal = SolidBmp(dir, "normal.bmp", 40, 20, RGB(0, 160, 0));
    const std::string missing = winpath::FromNative(dir / "missing.bmp");
    CBmpButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 50, 30), &m_parent, 7));
    EXPECT_EQ(button.SetBitmapNormal(missing.c_str()), 0);
    EXPECT_EQ(button.SetBitmapHover(missing.c_str()), 0);
    PumpPending();
    EXPECT_EQ(button.GetCurrentBitmap(), nullptr);

    ASSERT_EQ(button.SetBitmapNormal(normal.c_str()), 1);
    PumpPending();
    ASSERT_NE(button.GetCurrentBitmap(), nullptr);
    // The picture on show is deleted with the failed load: it is no longer the current one.
    EXPECT_EQ(button.SetBitmapNormal(missing.c_str()), 0);
    EXPECT_EQ(button.GetCurrentBitmap(), nullptr);
    button.Invalidate();
    PumpPending(); // paints nothing, uses no deleted picture
}

TEST_F(ShellWidgets, ResourceBitmapThatIsNotThereIsRefused) {
    CKXBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadFromResource(252));
    EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
}

} // namespace
