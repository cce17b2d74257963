// The class library's drawing classes: CRect, CPoint and CSize arithmetic, CDC's temporary owners of the
// objects it replaces, and the owners' lifetimes.
#include <gtest/gtest.h>

#include "platform/mfc/CDC.h"
#include "platform/mfc/CException.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::kBlack;
using gditest::kRed;
using gditest::kWhite;

TEST(MfcGeometry, RectPointAndSize) {
    // The arguments are left, top, right, bottom, so the width is 30 - 10 = 20 and the height 60 -
    // 20 = 40. The centre is the mean of opposite edges: (10 + 30) / 2 = 20 across, (20 + 60) / 2
    // = 40 down.
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    EXPECT_EQ(r.Size(), CSize(20, 40));
    EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
    EXPECT_EQ(r.BottomRight(), CPoint(30, 60));
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 59))); // the right edge is outside
    EXPECT_FALSE(r.PtInRect(CPoint(29, 60))); // so is the bottom one

    // The changing methods work in place, so those rows run them on a local rectangle in a lambda
    // called on the spot. Each result is therefore ready before the loop compares it.
    const struct {
        const char* what;
        CRect result;
        CRect expected;
    } cases[] = {
        {"inflate",
         [] {
             CRect x(10, 10, 20, 20);
             // Both edges of an axis move outwards: 10 - 2 = 8 and 20 + 2 = 22 across, 10 - 3 = 7
             // and 20 + 3 = 23 down.
             x.InflateRect(2, 3);
             return x;
         }(),
         CRect(8, 7, 22, 23)},
        {"deflate sides",
         [] {
             CRect x(10, 10, 20, 20);
             // With four arguments each edge has its own inset, in the order left, top, right,
             // bottom: 10 + 1, 10 + 2, 20 - 3, 20 - 4.
             x.DeflateRect(1, 2, 3, 4);
             return x;
         }(),
         CRect(11, 12, 17, 16)},
        {"offset",
         [] {
             CRect x(0, 0, 5, 5);
             x.OffsetRect(CPoint(3, -1));
             return x;
         }(),
         CRect(3, -1, 8, 4)},
        {"normalize",
         [] {
             // Left 9 lies beyond right 1, and top 8 below bottom 2; normalizing swaps each pair
             // that is the wrong way round.
             CRect x(9, 8, 1, 2);
             x.NormalizeRect();
             return x;
         }(),
         CRect(1, 2, 9, 8)},
        {"move",
         [] {
             CRect x(5, 5, 9, 7);
             // The top left corner goes to the given place and the 4 x 2 size stays, so right
             // becomes 0 + 4 and bottom 1 + 2.
             x.MoveToXY(0, 1);
             return x;
         }(),
         CRect(0, 1, 4, 3)},
        {"and", CRect(0, 0, 10, 10) & CRect(5, 5, 15, 15), CRect(5, 5, 10, 10)},
        {"and apart", CRect(0, 0, 1, 1) & CRect(5, 5, 15, 15), CRect(0, 0, 0, 0)},
        {"or", CRect(0, 0, 10, 10) | CRect(5, 5, 15, 15), CRect(0, 0, 15, 15)},
        {"or with empty", CRect(0, 0, 0, 0) | CRect(5, 5, 15, 15), CRect(5, 5, 15, 15)},
        {"plus point", CRect(0, 0, 2, 2) + CPoint(1, 1), CRect(1, 1, 3, 3)},
        {"from point and size", CRect(CPoint(2, 3), CSize(4, 5)), CRect(2, 3, 6, 8)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    // A width of zero is enough to be empty, although the height here is 6. Null is stricter and
    // needs all four edges at zero.
    EXPECT_TRUE(CRect(3, 3, 3, 9).IsRectEmpty());
    EXPECT_TRUE(CRect().IsRectNull());
    EXPECT_EQ(CPoint(5, 7) - CPoint(2, 3), CSize(3, 4));
    EXPECT_EQ(CPoint(5, 7) + CSize(1, 1), CPoint(6, 8));
    // The low word 0x0003 is x. The high word 0xFFFE must be read as a signed 16-bit value to give
    // -2 and not 65534, which matters for positions left of or above the origin.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(0xFFFE0003)), CPoint(3, -2)); // a packed mouse position
    EXPECT_EQ(-CSize(1, -2), CSize(-1, 2));
}

TEST(MfcDc, SelectObjectHandsBackTemporaryOwnersOfTheRightClass) {
    CDC dc;
    // A fresh memory DC already holds the stock pen, brush and font, so the first selection of
    // each kind has a stock handle to hand back.
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CPen pen(PS_SOLID, 1, kRed);
    CBrush brush(kRed);
    CPen* oldPen = dc.SelectObject(&pen);
    ASSERT_NE(oldPen, nullptr);
    EXPECT_EQ(oldPen->m_hObject, GetStockObject(BLACK_PEN));
    CBrush* oldBrush = dc.SelectObject(&brush);
    EXPECT_EQ(static_cast<HBRUSH>(*oldBrush), GetStockObject(WHITE_BRUSH));
    CFont* oldFont =
        dc.SelectObject(static_cast<CFont*>(CGdiObject::FromHandle(GetStockObject(ANSI_VAR_FONT))));
    EXPECT_EQ(oldFont->m_hObject, GetStockObject(SYSTEM_FONT));
    // The static_cast above is valid only if FromHandle picks the owner's class from the handle's
    // type; the dynamic_cast checks that the owner handed back really is a CFont.
    EXPECT_NE(dynamic_cast<CFont*>(static_cast<CGdiObject*>(oldFont)), nullptr);
    // The same handle gives the same temporary owner; restoring gives the owner of ours back.
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN))), oldPen);
    EXPECT_EQ(dc.SelectObject(oldPen)->m_hObject, pen.m_hObject);
    EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(WHITE_BRUSH))), nullptr); // not a pen
    // Both old objects go back before the temporary map is emptied, since oldPen and oldBrush
    // point at owners that end with it. It also leaves our pen and brush unselected when their
    // destructors run.
    dc.SelectObject(oldBrush);
    // Temporary owners delete nothing when they go.
    CDC::DeleteTempMap();
    EXPECT_EQ(GetObjectType(pen.m_hObject), DWORD{OBJ_PEN});
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), DWORD{OBJ_PEN});
    EXPECT_NE(dc.SelectStockObject(NULL_BRUSH), nullptr);
    EXPECT_EQ(dc.SelectStockObject(9), nullptr);
}

TEST(MfcDc, OwnersDeleteWhatTheyHold) {
    // The raw handles are declared outside the block so that they can still be queried once the
    // owners are destroyed.
    HDC handle;
    HGDIOBJ penHandle;
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        handle = dc;
        CPen pen;
        EXPECT_TRUE(pen.CreatePen(PS_DOT, 1, kRed));
        EXPECT_FALSE(pen.CreatePen(PS_DOT, 1, kRed)); // one object per owner
        // The refused second creation leaves the pen usable: GetLogPen below still reads a dotted
        // pen.
        penHandle = pen.m_hObject;
        LOGPEN lp{};
        EXPECT_EQ(pen.GetLogPen(&lp), static_cast<int>(sizeof(LOGPEN)));
        EXPECT_EQ(lp.lopnStyle, UINT{PS_DOT});
        // A temporary owner of a DC never deletes it.
        EXPECT_EQ(CDC::FromHandle(handle)->m_hDC, handle);
        CDC::DeleteTempMap();
        EXPECT_EQ(GetObjectType(handle), DWORD{OBJ_MEMDC});
    }
    // Leaving the block destroyed the pen and then the DC, in reverse order of declaration. A type
    // of 0 means the handle no longer names an object.
    EXPECT_EQ(GetObjectType(handle), 0u);
    EXPECT_EQ(GetObjectType(penHandle), 0u);
    // A constructor has no result to return, so an unusable style is reported by an exception,
    // where CreatePen returns FALSE.
    EXPECT_THROW(CPen(9, 1, 0), CResourceException);
    EXPECT_THROW(CBrush(9, 0), CResourceException);
}

TEST(MfcDc, DrawingThroughTheClasses) {
    gditest::Canvas canvas(8, 4);
    CDC* dc = CDC::FromHandle(canvas.dc());
    CBrush red(kRed);
    CRect r(1, 1, 4, 3);
    dc->FillRect(&r, &red);
    // Right and bottom are excluded, so the fill covers columns 1 to 3 and rows 1 to 2: 3 x 2 = 6
    // pixels.
    EXPECT_EQ(canvas.Count(kRed), 6);
    dc->FillSolidRect(5, 0, 2, 2, kWhite);
    // The arguments were left, top, width, height, so (6, 1) is the last pixel of the square: 5 +
    // 2 - 1 and 0 + 2 - 1.
    EXPECT_EQ(canvas.At(6, 1), kWhite);
    EXPECT_EQ(dc->GetBkColor(), kWhite); // FillSolidRect leaves the background colour set
    CPen pen(PS_SOLID, 1, kWhite);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(0, 3);
    // MoveTo returns the position it replaces, so repeating the move shows where the first one
    // went.
    EXPECT_EQ(dc->MoveTo(CPoint(0, 3)), CPoint(0, 3));
    // A line leaves out its end point, so drawing to x = 8 colours columns 0 to 7, exactly the
    // canvas width.
    dc->LineTo(8, 3);
    dc->SelectObject(old);
    EXPECT_EQ(dc->GetPixel(7, 3), kWhite);
    CRgn clip;
    EXPECT_TRUE(clip.CreateRectRgn(0, 0, 2, 2));
    EXPECT_EQ(dc->SelectClipRgn(&clip), SIMPLEREGION);
    CRect box;
    EXPECT_EQ(dc->GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 2, 2));
    // A null region removes the clip. What remains is the whole canvas, which is again a single
    // rectangle.
    EXPECT_EQ(dc->SelectClipRgn(nullptr), SIMPLEREGION);
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(dc, 3, 2));
    BITMAP bm{};
    EXPECT_EQ(bitmap.GetBitmap(&bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, 32); // the canvas holds a colour bitmap
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 96);
    CDC::DeleteTempMap();
    EXPECT_EQ(GetObjectType(canvas.dc()), DWORD{OBJ_MEMDC});
}

TEST(MfcRgn, RegionOwner) {
    CRgn a, b, c;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 4, 4));
    ASSERT_TRUE(b.CreateEllipticRgn(2, 2, 8, 8));
    // CombineRgn writes into a region that must already exist, so c starts as an empty one.
    ASSERT_TRUE(c.CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(c.PtInRegion(1, 1));
    // (5, 5) is the centre of the ellipse and outside the 4 x 4 rectangle, so only b can have
    // contributed it.
    EXPECT_TRUE(c.PtInRegion(CPoint(5, 5)));
    EXPECT_EQ(c.CopyRgn(&a), SIMPLEREGION);
    EXPECT_TRUE(c.EqualRgn(&a));
    EXPECT_EQ(c.OffsetRgn(CPoint(1, 1)), SIMPLEREGION);
    CRect box;
    EXPECT_EQ(c.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(1, 1, 5, 5));
    const POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    CRgn t;
    EXPECT_TRUE(t.CreatePolygonRgn(triangle, 3, WINDING));
    // The owner already holds the polygon, so a second creation is refused as it is for pens.
    EXPECT_FALSE(t.CreateRectRgn(0, 0, 1, 1));
    EXPECT_EQ(CRgn::FromHandle(t), CGdiObject::FromHandle(t));
    CDC::DeleteTempMap();
}

} // namespace
