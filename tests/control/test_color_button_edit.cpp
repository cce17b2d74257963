// The colour button (its frame, face and text in each state, the vertical placing of its lines) and the
// letter-refusing edit, driven through injected input and checked by pixels and by the text typed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "widgets/CColorButton.h"
#include "widgets/CMyEdit.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/global_memory.h"
#include "tests/support/ui_test_support.h"

namespace uitest {
namespace {

constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kFace = RGB(170, 190, 210);
constexpr COLORREF kDisabledFace = RGB(200, 200, 120);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

class ColorButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPED | WS_VISIBLE, 40, 40, 260, 160,
                                      nullptr, nullptr));
    }
    void TearDown() override {
        if (m_parent.m_hWnd)
            m_parent.DestroyWindow();
        PumpPending();
    }
    // Pixels of the button whose colour is c.
    static std::vector<POINT> PixelsOf(HWND hwnd, COLORREF c, int width, int height) {
        std::vector<POINT> found;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GrabPixel(hwnd, x, y) == c)
                    found.push_back(POINT{x, y});
        return found;
    }

    CWnd m_parent;
};

TEST_F(ColorButtonTest, TheFirstLineIsPlacedByTheVerticalBits) {
    struct Row {
        DWORD style;
        int lines;
        int expected;
    } const rows[] = {
        {BS_TOP, 1, 10 + 2},
        {BS_BOTTOM, 1, 50 - 13 - 2},
        {0, 1, 10 + (40 - 13) / 2 - 1},          // neither: centred
        {BS_VCENTER, 1, 10 + (40 - 13) / 2 - 1}, // both: centred
        {BS_MULTILINE, 2, 10 + (40 - 26) / 2 - 1},
        {BS_MULTILINE | BS_BOTTOM, 2, 50 - 26 - 2},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CColorButton::FirstLineTop(row.style, 10, 50, row.lines, 13), row.expected)
            << std::hex << row.style;
    // A rectangle moved by one pixel moves its text by one (the emboss and the pushed look are diagonal).
    EXPECT_EQ(CColorButton::FirstLineTop(0, 11, 51, 1, 13), CColorButton::FirstLineTop(0, 10, 50, 1, 13) + 1);
}

TEST_F(ColorButtonTest, ThreeStatesDrawnByPixels) {
    CColorButton button;
    button.SetColors(kText, kFace, kDisabledFace); // before the window: only stored
    ASSERT_TRUE(
        button.Create("Ab", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 50), &m_parent, 1));
    EXPECT_EQ(button.GetButtonStyle() & BS_TYPEMASK, static_cast<UINT>(BS_OWNERDRAW));
    PumpPending();
    // Raised, not focused.
    EXPECT_EQ(GrabPixel(button, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GrabPixel(button, 99, 39), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GrabPixel(button, 98, 38), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GrabPixel(button, 3, 3), kFace);

    // Focused: a black outline round the raised frame, and the dotted focus rectangle 4 pixels in.
    button.SetFocus();
    PumpPending();
    GrabToPng(button, "color_button_focused");
    EXPECT_EQ(GrabPixel(button, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GrabPixel(button, 1, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GrabPixel(button, 4, 4), RGB(255 - 170, 255 - 190, 255 - 210));
    EXPECT_EQ(GrabPixel(button, 5, 4), kFace);

    // Pushed: the sunken frame, dark shadow outside and shadow inside.
    MousePress(button, POINT{50, 20});
    PumpPending();
    GrabToPng(button, "color_button_pushed");
    EXPECT_EQ(GrabPixel(button, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GrabPixel(button, 99, 39), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GrabPixel(button, 1, 1), GetSysColor(COLOR_BTNSHADOW));
    const std::vector<POINT> pushedInk = PixelsOf(button, kText, 100, 40);
    MouseRelease(button, POINT{50, 20});
    PumpPending();
    const std::vector<POINT> raisedInk = PixelsOf(button, kText, 100, 40);
    ASSERT_FALSE(pushedInk.empty());
    ASSERT_FALSE(raisedInk.empty());
    // The text of a pushed button sits 2 pixels right and down of the raised one (the outline excluded).
    auto firstInside = [](const std::vector<POINT>& ink) {
        POINT best{1000, 1000};
        for (const POINT& p : ink)
            if (p.x > 2 && p.y > 2 && p.x < 97 && p.y < 37) {
                best.x = std::min(best.x, p.x);
                best.y = std::min(best.y, p.y);
            }
        return best;
    };
    EXPECT_EQ(firstInside(pushedInk).x, firstInside(raisedInk).x + 2);
    EXPECT_EQ(firstInside(pushedInk).y, firstInside(raisedInk).y + 2);

    // Disabled: the disabled face, and the text embossed: white down-right of grey.
    m_parent.SetFocus();
    button.EnableWindow(FALSE);
    PumpPending();
    GrabToPng(button, "color_button_disabled");
    EXPECT_EQ(GrabPixel(button, 3, 3), kDisabledFace);
    const std::vector<POINT> white = PixelsOf(button, kWhite, 100, 40);
    const std::vector<POINT> grey = PixelsOf(button, kGrey, 100, 40);
    auto inside = [](std::vector<POINT> v) {
        v.erase(std::remove_if(v.begin(), v.end(),
                               [](POINT p) { return p.x < 3 || p.y < 3 || p.x > 96 || p.y > 36; }),
                v.end());
        return v;
    };
    const std::vector<POINT> whiteInside = inside(white);
    const std::vector<POINT> greyInside = inside(grey); // the shadow edges are grey too
    ASSERT_FALSE(whiteInside.empty());
    ASSERT_FALSE(greyInside.empty());
    auto maxOf = [](const std::vector<POINT>& v) {
        POINT m{-1, -1};
        for (const POINT& p : v) {
            m.x = std::max(m.x, p.x);
            m.y = std::max(m.y, p.y);
        }
        return m;
    };
    EXPECT_EQ(maxOf(whiteInside).x, maxOf(greyInside).x + 2);
    EXPECT_EQ(maxOf(whiteInside).y, maxOf(greyInside).y + 2);
}

TEST_F(ColorButtonTest, ADialogsButtonMadeOwnerDrawnTakesTheColours) {
    const HWND raw = CreateWindowExA(0, WC_BUTTONA, "OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10,
                                     80, 30, m_parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CColorButton button;
    ASSERT_TRUE(button.SubclassDlgItem(1, &m_parent));
    button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
    button.SetColors(kText, RGB(255, 173, 0));
    PumpPending();
    EXPECT_EQ(GrabPixel(raw, 3, 3), RGB(255, 173, 0));
    // Two colours leave the disabled face as it was: the system's button face.
    button.EnableWindow(FALSE);
    PumpPending();
    EXPECT_EQ(GrabPixel(raw, 3, 3), GetSysColor(COLOR_BTNFACE));
    button.UnsubclassWindow();
}

class MyEditTest : public ColorButtonTest {
protected:
    void SetUp() override {
        ColorButtonTest::SetUp();
        ASSERT_TRUE(m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 34), &m_parent, 2));
        m_edit.SetFocus();
    }
    std::string Text() {
        CString text;
        m_edit.GetWindowText(text);
        return std::string(static_cast<LPCSTR>(text));
    }
    CMyEdit m_edit;
};

TEST_F(MyEditTest, TypedAsciiLettersAreDroppedAndEverythingElsePasses) {
    struct Row {
        int vk;
        char typed;
        const char* after; // the text after the key, from "1"
    } const rows[] = {
        {'A', 'a', "1"},
        {'Z', 'Z', "1"},
        {'5', '5', "15"},
        {VK_OEM_MINUS, '-', "1-"},
        {VK_OEM_PERIOD, '.', "1."},
        {VK_BACK, '\b', ""},
        {0, '\xE9', "1\xE9"}, // 'é' is no ASCII letter
    };
    for (const Row& row : rows) {
        m_edit.SetWindowText("1");
        m_edit.SetSel(1, 1);
        KeyClick(m_edit, row.vk, row.typed);
        PumpPending();
        EXPECT_EQ(Text(), row.after) << "typed " << static_cast<int>(static_cast<unsigned char>(row.typed));
    }
}

TEST_F(MyEditTest, PastedTextIsNotFiltered) {
    ASSERT_TRUE(OpenClipboard(m_parent));
    EmptyClipboard();
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 5);
    ASSERT_NE(memory, nullptr);
    std::memcpy(GlobalLock(memory), "12ab", 5);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
    m_edit.SetWindowText("");
    m_edit.Paste();
    EXPECT_EQ(Text(), "12ab");
}

} // namespace
} // namespace uitest
