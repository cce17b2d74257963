// DCs, pens, brushes, bitmaps and stock objects in Win32 terms: what selection returns, the Windows rules
// on deleting stock and selected objects, bitmap and DIB section layouts, device capabilities, and handles
// that are stale, forged or of the wrong type.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/gdi/regions.h"
#include "platform/win32/errors.h"
#include "tests/platform/gdi_test_support.h"

namespace {

using gditest::kBlack;
using gditest::kRed;
using gditest::kSentinel;
using gditest::kWhite;

TEST(GdiObjects, PenAndBrushDescribeThemselves) {
    HPEN pen = CreatePen(PS_DASH, -3, kRed); // a negative width counts as its magnitude
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), DWORD{OBJ_PEN});
    LOGPEN lp{};
    // The result is the number of bytes written, so comparing it with the structure's size shows
    // that the whole record was filled.
    EXPECT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnStyle, UINT{PS_DASH});
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, kRed);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, kWhite);
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(hatch, sizeof lb, &lb), static_cast<int>(sizeof(LOGBRUSH)));
    EXPECT_EQ(lb.lbStyle, UINT{BS_HATCHED});
    EXPECT_EQ(lb.lbHatch, ULONG_PTR{HS_DIAGCROSS});
    // With no buffer the call only reports how many bytes the description needs.
    EXPECT_EQ(GetObjectA(hatch, 0, nullptr), static_cast<int>(sizeof(LOGBRUSH)));

    // The last error is set to a marker first, so that an error left by an earlier call cannot be
    // taken for the one under test.
    SetLastError(kSentinel);
    // Style 7 is refused by CreatePen, and hatch 6 below is one past HS_DIAGCROSS, the last hatch
    // style.
    EXPECT_EQ(CreatePen(7, 1, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
    const LOGBRUSH pattern{3, 0, 0}; // BS_PATTERN is not provided
    EXPECT_EQ(CreateBrushIndirect(&pattern), nullptr);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(hatch));
}

TEST(GdiObjects, StockObjectsSurviveDeleteObject) {
    const struct {
        int index;
        DWORD type;
    } cases[] = {{WHITE_BRUSH, OBJ_BRUSH},  {LTGRAY_BRUSH, OBJ_BRUSH}, {GRAY_BRUSH, OBJ_BRUSH},
                 {DKGRAY_BRUSH, OBJ_BRUSH}, {BLACK_BRUSH, OBJ_BRUSH},  {NULL_BRUSH, OBJ_BRUSH},
                 {WHITE_PEN, OBJ_PEN},      {BLACK_PEN, OBJ_PEN},      {NULL_PEN, OBJ_PEN},
                 {ANSI_VAR_FONT, OBJ_FONT}, {SYSTEM_FONT, OBJ_FONT},   {DEFAULT_GUI_FONT, OBJ_FONT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        HGDIOBJ stock = GetStockObject(c.index);
        ASSERT_NE(stock, nullptr);
        EXPECT_EQ(GetStockObject(c.index), stock); // the same handle every time
        SetLastError(kSentinel);
        // Deleting a stock object reports success and does nothing: the last error keeps its
        // marker and the handle keeps its type. Callers may therefore delete whatever a selection
        // returned without asking whether it was stock.
        EXPECT_TRUE(DeleteObject(stock));
        EXPECT_EQ(GetLastError(), kSentinel);
        EXPECT_EQ(GetObjectType(stock), c.type);
        EXPECT_EQ(GetStockObject(c.index), stock);
    }
    LOGBRUSH lb{};
    GetObjectA(GetStockObject(GRAY_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(128, 128, 128));
    SetLastError(kSentinel);
    // The stock numbers have a gap at 9, so a plain upper bound on the index is not enough to
    // refuse it.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(GdiObjects, NewMemoryDcHoldsTheDefaults) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), DWORD{OBJ_MEMDC});
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // The default bitmap is reached through GetCurrentObject, as it has no GetStockObject index.
    BITMAP bm{};
    EXPECT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_BITMAP), sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1); // the default 1 x 1 monochrome bitmap
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_EQ(GetBkColor(dc), kWhite);
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetTextAlign(dc), UINT{TA_LEFT | TA_TOP | TA_NOUPDATECP});
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // Zero is the failure result, and the mode read next shows that a refused change leaves the
    // old one in force.
    EXPECT_EQ(SetMapMode(dc, 2), 0); // scaled mapping modes are not provided
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // The setters return the value they replace, so each of these lines also checks what was there
    // before. Only 1 and 2 are background modes, hence the 0 for mode 3.
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, 3), 0);
    EXPECT_EQ(SetTextColor(dc, kRed), kBlack);
    EXPECT_EQ(GetTextColor(dc), kRed);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    // The depth is that of the device, not of the selected bitmap: the DC still holds its 1-bit
    // default here and reports 32.
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    // A device with more than 8 bits per pixel has no colour count to give and answers -1.
    EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), -1);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    EXPECT_EQ(RealizePalette(dc), 0u);
    EXPECT_TRUE(DeleteDC(dc));
    SetLastError(kSentinel);
    // The first deletion made the handle stale, so the second must fail by looking the handle up
    // and not by touching the freed DC.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(GetObjectType(dc), 0u);
}

TEST(GdiObjects, SelectObjectReturnsWhatItReplaces) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    // The pen is both the new and the replaced object, so the call returns the pen itself. Code
    // that saves the result to restore later gets the right handle even then.
    EXPECT_EQ(SelectObject(dc, pen), pen); // selecting it again changes nothing
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    // The pen is taken out of the DC before it is deleted below. Still selected, it would only be
    // marked for deletion and would not yet be a stale handle for the loop.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    // A region goes into the clip, and its kind comes back.
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    // For a region the result is a number cast to a handle, not an object. It must not be selected
    // back or deleted.
    EXPECT_EQ(SelectObject(dc, region), reinterpret_cast<HGDIOBJ>(INT_PTR{SIMPLEREGION}));
    // Bad handles: nothing selected, ERROR_INVALID_HANDLE.
    DeleteObject(pen);
    // The three ways of being wrong are a deleted pen, a number that was never a handle, and a
    // live handle of a type that cannot be selected.
    for (HGDIOBJ bad :
         {static_cast<HGDIOBJ>(pen), reinterpret_cast<HGDIOBJ>(UINT_PTR{0x4242}), static_cast<HGDIOBJ>(dc)}) {
        SetLastError(kSentinel);
        EXPECT_EQ(SelectObject(dc, bad), nullptr);
        EXPECT_NE(GetLastError(), kSentinel);
    }
    // The failed selections left the DC as it was, with the brush still in place.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_REGION), nullptr);
    DeleteDC(dc);
    EXPECT_EQ(GetObjectType(brush), DWORD{OBJ_BRUSH}); // deleting the DC leaves its objects alone
    DeleteObject(brush);
    // The region remains the caller's to delete, even after being selected as the clip.
    DeleteObject(region);
}

TEST(GdiObjects, SelectedObjectIsDeletedWhenLetGo) {
    // The makers are lambdas without captures, which convert to plain function pointers. Each case
    // thus creates its object inside the loop, after the trace is set.
    const struct {
        const char* what;
        HGDIOBJ (*make)();
    } cases[] = {
        {"pen", [] { return static_cast<HGDIOBJ>(CreatePen(PS_SOLID, 2, kRed)); }},
        {"brush", [] { return static_cast<HGDIOBJ>(CreateSolidBrush(kRed)); }},
        {"font",
         [] {
             LOGFONTA lf{};
             lf.lfHeight = -12;
             std::strcpy(lf.lfFaceName, "Arial");
             return static_cast<HGDIOBJ>(CreateFontIndirectA(&lf));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HDC first = CreateCompatibleDC(nullptr);
        HDC second = CreateCompatibleDC(nullptr);
        HGDIOBJ object = c.make();
        // The type is read while the object is surely alive. It serves later as the expected value
        // and as the index for GetCurrentObject, which takes the same OBJ_ numbers.
        const DWORD type = GetObjectType(object);
        HGDIOBJ old1 = SelectObject(first, object);
        HGDIOBJ old2 = SelectObject(second, object); // pens, brushes and fonts go into several DCs
        ASSERT_TRUE(old1 && old2);
        EXPECT_TRUE(DeleteObject(object)); // accepted, but deferred
        EXPECT_EQ(GetObjectType(object), type);
        EXPECT_EQ(GetCurrentObject(first, type), object);
        // A DC that already holds the object keeps it, but an object waiting for deletion takes no
        // new holders. Otherwise its end could be put off for ever.
        HDC third = CreateCompatibleDC(nullptr);
        EXPECT_EQ(SelectObject(third, object), nullptr); // not selectable any more
        DeleteDC(third);
        // Two DCs hold the object at this point. Restoring the old one here leaves one holder, and
        // deleting the second DC leaves none, which is when the handle dies.
        EXPECT_EQ(SelectObject(first, old1), object);
        EXPECT_EQ(GetObjectType(object), type); // still held by the second DC
        EXPECT_TRUE(DeleteDC(second));          // the last DC lets it go
        EXPECT_EQ(GetObjectType(object), 0u);
        DeleteDC(first);
    }
}

TEST(GdiObjects, SelectedBitmapCannotBeDeletedNorShared) {
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 4, 4); // monochrome: the DC holds its default bitmap
    HBITMAP colour = CreateBitmap(4, 4, 1, 32, nullptr);
    // The default bitmap is kept because it is the only thing that can be swapped in to free a
    // bitmap without another one at hand.
    HGDIOBJ stock = SelectObject(first, bitmap);
    ASSERT_NE(stock, nullptr);
    SetLastError(kSentinel);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr); // one DC at a time
    EXPECT_FALSE(DeleteObject(bitmap));
    // Neither refusal sets an error, so callers have only the return values to go by.
    EXPECT_EQ(GetLastError(), kSentinel);
    EXPECT_EQ(GetObjectType(bitmap), DWORD{OBJ_BITMAP});
    // Selecting another bitmap is what releases the first; there is no call to deselect one.
    EXPECT_EQ(SelectObject(first, colour), bitmap);
    EXPECT_NE(SelectObject(second, bitmap), nullptr); // free again
    // The second DC goes back to the default bitmap, which leaves the tested one in no DC, so the
    // deletion that was refused above now succeeds.
    EXPECT_EQ(SelectObject(second, stock), bitmap);
    EXPECT_TRUE(DeleteObject(bitmap));
    // The stock bitmap is in many DCs at once.
    EXPECT_EQ(SelectObject(first, stock), colour);
    EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), stock);
    DeleteDC(first);
    DeleteDC(second);
    // The colour bitmap left the first DC when the stock one was selected, so nothing holds it any
    // more.
    EXPECT_TRUE(DeleteObject(colour));
}

TEST(GdiObjects, CompatibleBitmapFollowsTheDc) {
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAP bm{};
    HBITMAP mono = CreateCompatibleBitmap(dc, 10, 3);
    ASSERT_NE(mono, nullptr);
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Rows of a device bitmap are padded to 16 bits: 10 pixels of 1 bit round up to 16 bits, which
    // is 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    HBITMAP colour = CreateBitmap(3, 3, 1, 32, nullptr);
    // The new bitmap takes its depth from the one selected in the DC, so from here on the same
    // call gives 32 bits and rows of 10 x 4 = 40 bytes.
    SelectObject(dc, colour);
    HBITMAP deep = CreateCompatibleBitmap(dc, 10, 3);
    GetObjectA(deep, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 40);
    EXPECT_EQ(bm.bmBits, nullptr); // a device bitmap's pixels are not the caller's
    // The DC under test now holds the colour bitmap, so an untouched one is needed to get at the
    // stock handle.
    HDC fresh = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 5), GetCurrentObject(fresh, OBJ_BITMAP)); // the stock bitmap
    DeleteDC(fresh);
    SetLastError(kSentinel);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 5), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    // The size is 65536 x 65536 x 4 = 2^34 bytes. In 32-bit arithmetic that product would wrap to
    // 0 and seem to fit, so it has to be computed in a wider type.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 65536, 65536), nullptr); // 16 GB
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NOT_ENOUGH_MEMORY});
    EXPECT_EQ(CreateCompatibleBitmap(reinterpret_cast<HDC>(mono), 1, 1), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    // The DC goes first because the colour bitmap is still selected in it, and a selected bitmap
    // cannot be deleted.
    DeleteDC(dc);
    for (HBITMAP b : {mono, colour, deep})
        EXPECT_TRUE(DeleteObject(b));
}

TEST(GdiObjects, DibSectionLayout) {
    const struct {
        int width, height, bitCount;
        // Rows of a DIB are padded to 4 bytes: stride = (width x bits + 31) / 32 x 4 in whole
        // numbers. For 3 pixels of 24 bits that is 103 / 32 = 3, so 12 bytes; for 33 pixels of 1
        // bit it is 64 / 32 = 2, so 8 bytes.
        LONG stride;
    } cases[] = {{1, 2, 8, 4},   {3, 2, 8, 4}, {4, 2, 8, 4},  {5, 2, 8, 8},  {1, 2, 24, 4}, {3, -2, 24, 12},
                 {5, 2, 24, 16}, {3, 2, 1, 4}, {33, 2, 1, 8}, {3, 2, 16, 8}, {3, 2, 32, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bitCount);
        gditest::BitmapInfo256 info = gditest::MakeInfo(c.width, c.height, c.bitCount);
        // The pointer starts as a value that is neither null nor usable. The later comparison with
        // bmBits shows that the call replaced it.
        void* bits = reinterpret_cast<void*>(1);
        HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds{};
        // The buffer size chooses the record: room for a DIBSECTION gives the full one, and the
        // size of a BITMAP, used further down, gives only its first member.
        EXPECT_EQ(GetObjectA(bitmap, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBm.bmHeight, c.height < 0 ? -c.height : c.height);
        EXPECT_EQ(ds.dsBmih.biHeight, c.height); // the header keeps the row order
        // Every case has two rows, whichever way up, so the image size is twice the stride.
        EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(c.stride * 2));
        EXPECT_EQ(GetObjectA(bitmap, sizeof(BITMAP), &ds), static_cast<int>(sizeof(BITMAP)));
        const auto* bytes = static_cast<const BYTE*>(bits);
        // The pixels belong to the bitmap, so they are read before it is deleted.
        for (LONG i = 0; i < c.stride * 2; ++i)
            ASSERT_EQ(bytes[i], 0) << "not zero-filled";
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(GdiObjects, DibSectionRowsAreBottomUpUnlessTheHeightIsNegative) {
    for (int height : {3, -3}) {
        SCOPED_TRACE(height);
        gditest::BitmapInfo256 info = gditest::MakeInfo(2, height, 24);
        BYTE* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS,
                                          reinterpret_cast<void**>(&bits), nullptr, 0);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        // SetPixel returns the colour it stored, which at 24 bits is exactly the one asked for.
        EXPECT_EQ(SetPixel(dc, 1, 0, RGB(1, 2, 3)), RGB(1, 2, 3)); // top row, right pixel
        const int row = height > 0 ? 2 : 0;                        // the top row's place in memory
        // Two pixels of 3 bytes make 6, padded to a stride of 8, and the right pixel starts at
        // byte 3. With height 3 the top row is row 2 in memory, so blue is at 2 x 8 + 3 = 19; with
        // height -3 it is at 3.
        EXPECT_EQ(bits[row * 8 + 3], 3);                           // blue, green, red
        EXPECT_EQ(bits[row * 8 + 4], 2);
        EXPECT_EQ(bits[row * 8 + 5], 1);
        // Written straight into memory and read back through the DC, this shows that both work on
        // the same pixels. The bottom row starts at byte 0 for height 3 and at byte 16 for height
        // -3.
        bits[(2 - row) * 8] = 0xFF; // bottom row, left pixel, blue
        EXPECT_EQ(GetPixel(dc, 0, 2), RGB(0, 0, 255));
        // The bitmap is 2 pixels wide, so column 2 is just outside.
        EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
}

TEST(GdiObjects, BadDibHeadersAreRefused) {
    struct Case {
        const char* what;
        // Each function changes a header that is otherwise valid, so a refusal can only come from
        // the field it touched.
        void (*spoil)(BITMAPINFOHEADER&);
    };
    // Two rows guard the arithmetic. 50000 x 50000 at one byte a pixel is 2,500,000,000 bytes,
    // above the signed 32-bit limit of 2,147,483,647. INT32_MIN has no positive counterpart, so it
    // cannot simply be negated to get the number of rows.
    const Case cases[] = {
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"12 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 12; }},
        {"run-length", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"small header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"too many colours", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }},
        {"beyond 2 GB", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 50000; }},
        {"INT_MIN height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gditest::BitmapInfo256 info = gditest::MakeInfo(4, 4, 8);
        c.spoil(info.bmiHeader);
        // The pointer starts non-null because a refusal must also clear it; a caller that looks
        // only at the pointer then sees the failure.
        void* bits = reinterpret_cast<void*>(1);
        SetLastError(kSentinel);
        EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
        EXPECT_NE(GetLastError(), kSentinel);
    }
    gditest::BitmapInfo256 info = gditest::MakeInfo(4, 4, 8);
    void* bits = nullptr;
    // The header is valid here, so it is the palette-index colour mode that is refused; the next
    // call has no header at all.
    EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_PAL_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiObjects, BitfieldDibs) {
    // With BI_BITFIELDS the three masks stand directly after the header, where a colour table
    // would start. The structure reproduces that layout so that it can be passed as a BITMAPINFO.
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } info{};
    info.header = gditest::MakeInfo(2, -1, 16).bmiHeader;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800; // 5-6-5
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    WORD* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                      reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    SetPixel(dc, 1, 0, RGB(0, 255, 0));
    // Full red fills the upper five bits, 31 << 11 = 0xF800, and full green the middle six, 63 <<
    // 5 = 0x07E0.
    EXPECT_EQ(bits[0], 0xF800);
    EXPECT_EQ(bits[1], 0x07E0);
    // Reading widens the six bits again, and 63 must come back as the full 255, not as 63 x 4 =
    // 252.
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    DeleteDC(dc);
    DeleteObject(bitmap);
    // 0x0FE0 and 0xF800 share bit 0x0800, so that bit would belong to two colours at once.
    info.masks[1] = 0x0FE0; // overlaps red
    EXPECT_EQ(
        CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, nullptr, nullptr, 0),
        nullptr);
}

TEST(GdiObjects, EveryHandleTypeRejectsStaleAndForgedHandles) {
    HDC dc = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(0);
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    // None of these is selected in a DC, so each deletion takes effect at once and the handles are
    // stale from here on.
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush),
                           static_cast<HGDIOBJ>(bitmap), static_cast<HGDIOBJ>(region)})
        EXPECT_TRUE(DeleteObject(object));
    EXPECT_TRUE(DeleteDC(dc));
    for (HGDIOBJ stale : {static_cast<HGDIOBJ>(dc), static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush),
                          static_cast<HGDIOBJ>(bitmap), static_cast<HGDIOBJ>(region)}) {
        SetLastError(kSentinel);
        EXPECT_EQ(GetObjectType(stale), 0u);
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
        // The marker is set again so that the error left by GetObjectType cannot satisfy the check
        // on DeleteObject.
        SetLastError(kSentinel);
        EXPECT_FALSE(DeleteObject(stale));
        EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    }
    // A live DC is not deleted by DeleteObject, nor a pen by DeleteDC.
    HDC live = CreateCompatibleDC(nullptr);
    // DCs and drawing objects are both plain handles, and a cast passes one for the other without
    // complaint. The functions therefore have to check the kind of object behind the handle, and a
    // refusal must leave it alive.
    HPEN livePen = CreatePen(PS_SOLID, 1, 0);
    SetLastError(kSentinel);
    EXPECT_FALSE(DeleteObject(live));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(livePen)));
    EXPECT_EQ(GetObjectType(live), DWORD{OBJ_MEMDC});
    EXPECT_EQ(GetObjectType(livePen), DWORD{OBJ_PEN});
    // The cast changes only the static type. The call finds a pen behind the handle and returns 0,
    // its failure value.
    EXPECT_EQ(SetBkMode(reinterpret_cast<HDC>(livePen), OPAQUE), 0);
    EXPECT_TRUE(DeleteDC(live));
    EXPECT_TRUE(DeleteObject(livePen));
}

} // namespace
