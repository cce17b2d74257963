// The image toolbar: the key colour of its bitmaps, the list each button state draws from, per-button
// offsets, its painting over the tiled background, and its tooltips in the three languages.
#include <cstring>
#include <string>
#include <vector>

#include "dicomlib/CLangFile.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_handles.h"
#include "platform/mfc/CRect.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "tests/shell/shell_test_resources.h"
#include "tests/support/ui_test_support.h"
#include "viewer/shell/CImageToolBar.h"
#include "tests/support/BuildPath.h"

namespace {

using uitest::PumpPending;

// Drives a toolbar class in two ways: direct calls on raw pixel rows, states and offsets, and a
// real window whose painted pixels and tooltip answers are read back. The window tests share a
// popup parent and, except for the double-size one, build their bar through one helper that
// creates, fills, sizes, dresses and places it before messages are pumped. Button indexes in the
// tests are positions in this array, so 40045 is button 1, 40044 button 2, 40046 button 3 and
// 40047 button 4. Offsets must be set after the background, because setting a background clears
// them.
constexpr UINT kImageCommands[] = {40043, 40045, 40044, 40046, 40047, 40048,
                                   40049, 40050, 40051, 61283, 61284, 61322};

// Checks the replacement at both pixel sizes, on rows with and without padding. Pixels of another
// colour must come through unchanged, and the fourth byte of a 32-bit pixel is not compared.
TEST(ImageToolBarKeyColour, EveryKeyPixelOfEveryPaddedRowTakesTheFace) {
    const COLORREF face = RGB(212, 208, 200);
    for (int bits : {24, 32}) {
        const int width = 605, height = 50;
        // 605 pixels of 3 bytes make 1815, and the next multiple of four is 1816. At 32 bits a row
        // is 605 * 4 = 2420 bytes and needs no padding.
        const int stride = bits == 24 ? 1816 : width * 4; // 24-bit rows padded by one byte
        std::vector<BYTE> image(static_cast<size_t>(stride) * height, 0);
        const int bytes = bits / 8;
        for (int y = 0; y < height; ++y) {
            BYTE* row = image.data() + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                // Key and other pixels alternate along rows and columns: in row 0, x = 0 is not
                // key while x = 1 and 2 are. The last column is key in each row, so a loop that
                // stops one pixel early is caught.
                const bool key = (x + y) % 3 != 0 || x == width - 1;
                row[x * bytes + 0] = key ? 253 : 10; // blue, green, red
                row[x * bytes + 1] = key ? 251 : 20;
                row[x * bytes + 2] = key ? 253 : 30;
            }
            // The padding byte gets the key's own blue value, so code that runs past the last
            // pixel of a row has something to mistake for a key.
            if (bits == 24)
                row[stride - 1] = 253; // padding is no pixel
        }
        // The replacement works in place, so the copy is the only record of which pixels were key.
        const std::vector<BYTE> before = image;
        CImageToolBar::ReplaceKeyColour(image.data(), width, height, stride, bits, face);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = image.data() + static_cast<size_t>(y) * stride;
            const BYTE* old = before.data() + static_cast<size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                // Red alone tells the two colours apart here: 253 for the key, 30 for the other.
                const bool key = old[x * bytes + 2] == 253;
                const BYTE* p = row + x * bytes;
                // The rows store blue first, while RGB takes red first, hence the reversed
                // indexes.
                const COLORREF now = RGB(p[2], p[1], p[0]);
                // A fatal check, so one wrong pixel ends the test instead of printing up to 30250
                // failures for each depth.
                ASSERT_EQ(now, key ? face : RGB(30, 20, 10)) << bits << " bits at " << x << "," << y;
            }
            if (bits == 24) {
                ASSERT_EQ(row[stride - 1], 253);
            }
        }
    }
}

// A bar of the twelve image commands over a parent window, with the pictures of the tests' module.
class ImageToolBar : public ::testing::Test {
protected:
    void SetUp() override {
        const LPCSTR cls = AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // A popup without border or caption has a client area as large as its window, so the bar
        // gets the full 460 pixels of width. Twelve buttons of 32 take 384 of them, which leaves
        // bare background at the right end.
        ASSERT_TRUE(m_parent.CreateEx(0, cls, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 460, 80, nullptr, nullptr));
    }
    void TearDown() override {
        m_parent.DestroyWindow();
        PumpPending();
    }
    void Make(CImageToolBar& bar, bool withBackground, bool withChecked, int y = 0) {
        ASSERT_TRUE(bar.CreateEx(&m_parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
        ASSERT_TRUE(bar.SetButtons(kImageCommands, 12));
        // A toolbar button must exceed its image by at least 7 pixels in width and 6 in height: 24
        // + 7 = 31 and 24 + 6 = 30 fit in 32 by 30.
        bar.SetSizes(CSize(32, 30), CSize(24, 24));
        if (withBackground) {
            ASSERT_TRUE(bar.SetBackground(IDB_TB_BACKGROUND, 24, 24, 12));
        }
        // Zero in place of a resource id means no checked list; checked buttons are then expected
        // to draw from the normal one.
        bar.SetImageLists(IDB_TB_NORMAL, IDB_TB_DISABLED, IDB_TB_HOT, withChecked ? IDB_TB_CHECKED : 0,
                          IDB_TB_PRESSED);
        CRect client;
        m_parent.GetClientRect(&client);
        bar.MoveWindow(0, y, client.Width(), 34);
        PumpPending();
    }
    CWnd m_parent;
};

// Asks for the list directly, without putting a button into the state. The table fixes the
// precedence: disabled beats hot, pressed beats hot, checked counts even without the enabled bit,
// and hidden gives no list at all.
TEST_F(ImageToolBar, EachStateDrawsFromItsList) {
    for (bool withChecked : {true, false}) {
        CImageToolBar bar;
        Make(bar, true, withChecked);
        struct Case {
            BYTE state;
            BOOL hot;
            const char* list; // which one, or nullptr for none
        };
        const Case cases[] = {
            {TBSTATE_ENABLED, FALSE, "normal"},
            {TBSTATE_ENABLED, TRUE, "hot"},
            {0, FALSE, "disabled"},
            {0, TRUE, "disabled"},
            {TBSTATE_ENABLED | TBSTATE_PRESSED, TRUE, "pressed"},
            {TBSTATE_ENABLED | TBSTATE_CHECKED, FALSE, withChecked ? "checked" : "normal"},
            {TBSTATE_CHECKED, FALSE, withChecked ? "checked" : "normal"},
            {TBSTATE_ENABLED | TBSTATE_HIDDEN, TRUE, nullptr},
        };
        for (const Case& c : cases) {
            const CImageList* list = bar.ListForState(c.state, c.hot);
            const char* name = nullptr;
            // A null list leaves the name null, which differs from "empty", a list object that
            // holds no handle.
            if (list) {
                const HIMAGELIST h = list->m_hImageList;
                const HIMAGELIST normal = reinterpret_cast<HIMAGELIST>(
                    bar.GetToolBarCtrl().GetImageList());
                // The control can return its normal, hot and disabled lists, so those are
                // recognised by handle. The pressed and checked lists are told apart by the state
                // asked for. The handles are compared first, so a pressed state that fell back to
                // the normal list is named "normal" and fails.
                name = h == normal ? "normal"
                       : h == bar.GetToolBarCtrl().GetHotImageList()      ? "hot"
                       : h == bar.GetToolBarCtrl().GetDisabledImageList() ? "disabled"
                       : h && c.state & TBSTATE_PRESSED                   ? "pressed"
                       : h                                                ? "checked"
                                                                          : "empty";
            }
            // The string comparison accepts two null pointers as equal, which the hidden case
            // relies on. The state is cast to int because a BYTE would print as a character.
            EXPECT_STREQ(name, c.list) << int(c.state) << " hot " << c.hot << " checked list " << withChecked;
        }
    }
}

TEST_F(ImageToolBar, OffsetsAreCopiedAndZeroBeyondThem) {
    CImageToolBar bar;
    const int offsets[] = {0, 1, 2, 0, 0, 3};
    bar.SetButtonOffsets(offsets, 6);
    struct Case {
        int index, offset;
    };
    // Index 5 is the last one set, 6 the first beyond the six, 40 far beyond and -1 below the
    // range.
    for (const Case c : {Case{5, 3}, Case{1, 1}, Case{6, 0}, Case{40, 0}, Case{-1, 0}})
        EXPECT_EQ(bar.GetButtonOffset(c.index), c.offset) << c.index;
    // A count of zero clears the offsets even though the pointer is not null.
    bar.SetButtonOffsets(offsets, 0);
    EXPECT_EQ(bar.GetButtonOffset(5), 0);
    bar.SetButtonOffsets(offsets, 6);
    bar.SetBackground(IDB_TB_BACKGROUND, 24, 24, 12); // a new background drops them
    EXPECT_EQ(bar.GetButtonOffset(5), 0);
}

TEST_F(ImageToolBar, ButtonsArePaintedByStateAtTheirOffsetOverTheBackground) {
    CImageToolBar bar;
    Make(bar, true, true);
    // Only button 5 is moved, by three rows; button 4 keeps offset 0 and serves as its comparison.
    const int offsets[] = {0, 0, 0, 0, 0, 3};
    bar.SetButtonOffsets(offsets, 6);
    CToolBarCtrl& ctrl = bar.GetToolBarCtrl();
    ctrl.CheckButton(40045);
    ctrl.EnableButton(40044, FALSE);
    ctrl.PressButton(40046);
    CRect first;
    bar.GetItemRect(0, &first);
    // The hot state follows the mouse, so it takes a mouse message and a pump before the grab; no
    // call here sets it.
    uitest::MouseMove(bar.GetSafeHwnd(), first.CenterPoint()); // the first button becomes the hot one
    PumpPending();
    bar.Invalidate();
    uitest::GrabToPng(bar.GetSafeHwnd(), "image_toolbar");

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const HWND h = bar.GetSafeHwnd();
    // Reads a pixel relative to a button's top left corner, asking for the rectangle each time.
    auto at = [&](int index, int x, int y) {
        CRect r;
        bar.GetItemRect(index, &r);
        return uitest::GrabPixel(h, r.left + x, r.top + y);
    };
    // (3, 20) is outside every glyph: it shows what the state's picture has behind its glyph.
    struct Case {
        int index;
        COLORREF expected;
    };
    const Case cases[] = {
        {0, ctrl.GetHotItem() == 0 ? RGB(232, 242, 252) : face}, // hot
        {1, RGB(205, 222, 245)},                                  // checked
        {2, face},                                                // disabled
        {3, RGB(175, 198, 232)},                                  // pressed
        {4, face},                                                // normal
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(c.index, 3, 20), c.expected) << c.index;
    // The first case accepts the plain face when no button is hot, so the hot item is demanded
    // here separately. A lost mouse move then shows as this failure and not as a wrong colour.
    EXPECT_EQ(ctrl.GetHotItem(), 0);
    // The disabled glyph is grey where the normal one is dark.
    EXPECT_EQ(at(2, 4, 12), RGB(150, 150, 150));
    EXPECT_NE(at(4, 12, 12), face);
    // Button 5 starts three rows down: its top rows show the background, its picture starts below.
    EXPECT_NE(at(5, 3, 1), face);
    EXPECT_EQ(at(5, 3, 4), face);
    EXPECT_EQ(at(4, 3, 1), face);
    // Below the pictures, the tiled background.
    CRect client;
    bar.GetClientRect(&client);
    EXPECT_NE(uitest::GrabPixel(h, client.right - 3, 28), face);
    // Both points lie right of the last button, eight columns apart, and must show the same colour
    // of the repeated tile.
    EXPECT_EQ(uitest::GrabPixel(h, client.right - 3, 28), uitest::GrabPixel(h, client.right - 11, 28));
    // Each background pixel is the bitmap's, tiled from the bar's origin.
    const HBITMAP tile = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_TB_BACKGROUND));
    BITMAP info{};
    ASSERT_TRUE(tile && GetObjectA(tile, sizeof info, &info));
    const HDC memory = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(memory, tile);
    // Compares the first row, a middle one and the last. The window position modulo the bitmap's
    // size gives the tile pixel, which holds only if tiling starts at the client's corner.
    for (int y : {0, 17, client.bottom - 1})
        EXPECT_EQ(uitest::GrabPixel(h, client.right - 3, y),
                  GetPixel(memory, (client.right - 3) % info.bmWidth, y % info.bmHeight))
            << y;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(tile);
}

TEST_F(ImageToolBar, TheDoubleSizePicturesFillDoubleSizeButtons) {
    CImageToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&m_parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    ASSERT_TRUE(bar.SetButtons(kImageCommands, 12));
    bar.SetSizes(CSize(56, 54), CSize(48, 48));
    ASSERT_TRUE(bar.SetBackground(IDB_TB_BACKGROUND_2X, 48, 48, 12));
    bar.SetImageLists(IDB_TB_NORMAL_2X, 0, 0);
    // Twelve buttons of 56 pixels need 672, more than the parent's 460, so it is widened before
    // the bar is placed.
    m_parent.MoveWindow(0, 0, 700, 70);
    bar.MoveWindow(0, 0, 700, 60);
    PumpPending();
    uitest::GrabToPng(bar.GetSafeHwnd(), "image_toolbar_200");
    CRect r;
    bar.GetItemRect(0, &r);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Row 40 lies inside a picture 48 pixels high but below one of 24, so the face colour here
    // shows that the large picture was drawn.
    EXPECT_EQ(uitest::GrabPixel(bar.GetSafeHwnd(), r.left + 6, r.top + 40), face);
    EXPECT_EQ(uitest::GrabPixel(bar.GetSafeHwnd(), r.left + 20, r.top + 8), RGB(28, 62, 128)); // the lens's rim
}

TEST_F(ImageToolBar, WithoutBackgroundTheBaseBarPaintsAndTooltipsRemain) {
    CImageToolBar bar;
    Make(bar, false, false);
    uitest::GrabToPng(bar.GetSafeHwnd(), "image_toolbar_plain");
    TOOLTIPTEXTA tip{};
    tip.hdr.hwndFrom = bar.GetSafeHwnd();
    // With the flags left at zero, this field is a command id and not a window handle. No language
    // table has been given to the bar at this point.
    tip.hdr.idFrom = 40047;
    tip.hdr.code = TTN_NEEDTEXTA;
    bar.SendMessage(WM_NOTIFY, 40047, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STRNE(tip.lpszText, "");
}

std::string TipA(CImageToolBar& bar, UINT command) {
    TOOLTIPTEXTA tip{};
    // Fills the whole buffer with no terminator in it, so text the handler leaves unterminated or
    // never writes shows up as a run of x.
    std::memset(tip.szText, 'x', sizeof tip.szText);
    tip.hdr.hwndFrom = bar.GetSafeHwnd();
    tip.hdr.idFrom = command;
    tip.hdr.code = TTN_NEEDTEXTA;
    // A non-fatal check, because the fatal ones cannot be used in a function that returns a value.
    EXPECT_TRUE(bar.SendMessage(WM_NOTIFY, command, reinterpret_cast<LPARAM>(&tip)) == 0);
    return tip.lpszText ? tip.lpszText : "(null)";
}

TEST_F(ImageToolBar, TooltipsComeFromTheLanguageTableInEachLanguage) {
    CImageToolBar bar;
    Make(bar, true, true);
    struct Case {
        const char* file;
        const char* flip;
        const char* copy;
    };
    const Case cases[] = {
        {"FrLang.lang", "Miroir horizontal", "Copier"},
        {"EngLang.lang", "Flip horizontally", "Copy"},
        {"EspLang.lang", "Voltear horizontalmente", "Copiar"},
    };
    for (const Case& c : cases) {
        CLangFile table;
        ASSERT_TRUE(table.Load((std::string(GALDRIC_SOURCE_DIR) + "/resources/" + c.file).c_str()));
        // Must come before the first tooltip request of each pass, since the table of the previous
        // pass no longer exists.
        bar.SetLanguageTable(&table);
        // Both generations of a command share their text.
        EXPECT_EQ(TipA(bar, 40047), c.flip);
        EXPECT_EQ(TipA(bar, 32991), c.flip);
        EXPECT_EQ(TipA(bar, 57634), c.copy);
        EXPECT_EQ(TipA(bar, 12345), ""); // a command without a tooltip
        // Every key is in the file, and no text is cut by the tooltip's buffer.
        for (UINT command = 0; command < 0x10000; ++command) {
            // The loop tries each 16-bit command id; a null key marks a command without a tooltip.
            const char* key = CImageToolBar::TooltipKey(command);
            if (!key)
                continue;
            const CString& text = table.GetText(key);
            // The table answers an unknown key with this sentence, so a key absent from the file
            // is found by comparing against it.
            EXPECT_STRNE(text, "Language File not found or not loaded") << key << " in " << c.file;
            // The buffer holds 80 characters including the terminator, so 79 is the longest text
            // that fits.
            EXPECT_LT(text.GetLength(), 80) << key;
            EXPECT_EQ(TipA(bar, command), std::string(text)) << key;
        }
        // The wide form: converted, and cut to its buffer.
        TOOLTIPTEXTW wide{};
        wide.hdr.idFrom = 40051;
        wide.hdr.code = TTN_NEEDTEXTW;
        bar.SendMessage(WM_NOTIFY, 40051, reinterpret_cast<LPARAM>(&wide));
        EXPECT_NE(wide.szText[0], u'\0');
    }
    CLangFile longTexts;
    const std::string longText(200, 'w');
    const std::string file = "TipZandrel_imgToolBar_FlipH#" + longText + "\n";
    longTexts.LoadFromMemory(file.data(), file.size());
    bar.SetLanguageTable(&longTexts);
    // The 200 characters are cut to 79, leaving the last place of the 80 for the terminator.
    EXPECT_EQ(TipA(bar, 40047), std::string(79, 'w'));
    // Takes the table away while it still exists: it was declared after the bar and is therefore
    // destroyed first.
    bar.SetLanguageTable(nullptr);
}

} // namespace
