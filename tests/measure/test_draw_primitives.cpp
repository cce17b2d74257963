// Arrow heads and centre crosses drawn on an off-screen canvas.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "measure/CDrawObj.h"
#include "platform/gdi/drawing.h"
#include "platform/mfc/CDC.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kWhite;

// White pen and brush selected into the canvas while the object lives.
struct WhiteInk {
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    HBRUSH brush = CreateSolidBrush(kWhite);
    HDC dc;
    HGDIOBJ oldPen, oldBrush;
    explicit WhiteInk(HDC d) : dc(d), oldPen(SelectObject(d, pen)), oldBrush(SelectObject(d, brush)) {}
    ~WhiteInk() {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

TEST(ArrowHead, EightWideAndAboutFifteenLong) {
    Canvas canvas(80, 80);
    {
        WhiteInk ink(canvas.dc());
        MoveToEx(canvas.dc(), 10, 40, nullptr);
        ArrowTo(canvas.dc(), POINT{70, 40}, 8, 0.5f, TRUE);
        POINT at{};
        MoveToEx(canvas.dc(), 0, 0, &at);
        EXPECT_EQ(at.x, 70);
        EXPECT_EQ(at.y, 40);
    }
    canvas.Save("arrow_head");
    EXPECT_EQ(canvas.At(30, 40), kWhite) << "shaft";
    // The head's base lies at 70 - 8 / tan 0.5 = 55.4, its corners 4 pixels off the shaft.
    EXPECT_EQ(canvas.At(56, 43), kWhite);
    EXPECT_EQ(canvas.At(56, 37), kWhite);
    EXPECT_EQ(canvas.At(53, 43), kBlack) << "nothing before the base";
    EXPECT_EQ(canvas.At(56, 45), kBlack) << "nothing beyond the corners";
    EXPECT_EQ(canvas.At(65, 41), kWhite) << "filled";
}

TEST(ArrowHead, OutlinedHeadAndZeroLength) {
    Canvas canvas(80, 80);
    WhiteInk ink(canvas.dc());
    MoveToEx(canvas.dc(), 40, 70, nullptr);
    ArrowTo(canvas.dc(), POINT{40, 10}, 8, 0.5f, FALSE);
    EXPECT_EQ(canvas.At(40, 40), kWhite);
    EXPECT_EQ(canvas.At(44, 24), kWhite) << "corner";
    EXPECT_EQ(canvas.At(40, 18), kBlack) << "not filled";

    Canvas empty(20, 20);
    WhiteInk inkEmpty(empty.dc());
    MoveToEx(empty.dc(), 5, 5, nullptr);
    ArrowTo(empty.dc(), POINT{5, 5}, 8, 0.5f, TRUE);
    EXPECT_EQ(empty.Count(kBlack), 20 * 20);
}

TEST(CentreCross, ArmsThreeAndFourLong) {
    Canvas canvas(20, 20);
    CDC dc;
    dc.Attach(canvas.dc());
    WhiteInk ink(canvas.dc());
    CDrawObj::DrawCentreCross(&dc, CRect(0, 0, 20, 21)); // centre (10, 10)
    dc.Detach();
    EXPECT_EQ(canvas.Picture({{kBlack, '.'}, {kWhite, '#'}}).substr(7 * 21, 7 * 21),
              "..........#.........\n"
              "..........#.........\n"
              "..........#.........\n"
              ".......#######......\n"
              "..........#.........\n"
              "..........#.........\n"
              "..........#.........\n");
}

// Rectangles whose edges add up beyond int still give a cross (as the sanitizer build checks), drawn
// where it falls on the canvas or not at all.
TEST(CentreCross, EdgesSummingBeyondIntStayInRange) {
    const CRect rects[] = {CRect(INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX),
                           CRect(INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10),
                           CRect(1, 331, 1000000000, 890)};
    for (const CRect& r : rects) {
        Canvas canvas(20, 20);
        CDC dc;
        dc.Attach(canvas.dc());
        WhiteInk ink(canvas.dc());
        CDrawObj::DrawCentreCross(&dc, r);
        dc.Detach();
        EXPECT_EQ(canvas.Picture({{kBlack, '.'}, {kWhite, '#'}}).find('#'), std::string::npos);
    }
}

} // namespace
