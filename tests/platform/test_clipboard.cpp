// The clipboard: opened by one thread at a time, data owned by it once set, text and pictures handed to the
// desktop on close and read back, and the calls refused while it is not open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include <cstring>
#include <thread>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/pens_brushes.h"
#include "platform/ui/clipboard.h"
#include "platform/win32/errors.h"
#include "platform/win32/global_memory.h"
#include "tests/platform/last_error.h"
#include "tests/platform/qt_test_app.h"

namespace {

using platformtest::kSentinel;

// Builds small global memory blocks, hands them to the clipboard calls and checks both the
// returned handles and the thread's last error. Text makes a movable block holding a
// NUL-terminated string, and TextOf locks a block and copies its text out again. Before a call
// whose error code matters, the tests store a sentinel as the last error, so a code left by an
// earlier call can't pass for the expected one. The open state belongs to one thread and outlives
// a single call, so each successful open is paired with a close before its test ends.
HGLOBAL Text(const char* text) {
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(memory)), text);
    GlobalUnlock(memory);
    return memory;
}

// The text is copied before the unlock, while the pointer is still held by a lock. A handle that
// can't be locked gives "(null)", so the comparison in the test fails with readable text instead
// of a std::string being built from a null pointer.
std::string TextOf(HANDLE memory) {
    const char* text = static_cast<const char*>(GlobalLock(memory));
    std::string copy = text ? text : "(null)";
    GlobalUnlock(memory);
    return copy;
}

TEST(Clipboard, CallsNeedItOpenAndOneThreadAtATime) {
    const DWORD notOpen = ERROR_CLIPBOARD_NOT_OPEN;
    SetLastError(kSentinel);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), notOpen);
    SetLastError(kSentinel);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(GetLastError(), notOpen);
    SetLastError(kSentinel);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetLastError(), notOpen);

    // The clipboard stays open on this thread while the other one runs, and the join keeps the two
    // from overlapping with the calls below.
    ASSERT_TRUE(OpenClipboard(nullptr));
    std::thread other([] {
        SetLastError(kSentinel);
        EXPECT_FALSE(OpenClipboard(nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        SetLastError(kSentinel);
        EXPECT_EQ(SetClipboardData(CF_TEXT, Text("x")), nullptr); // (leaks the block: a test)
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    });
    other.join();
    SetLastError(kSentinel);
    // The clipboard is open on this thread here, so the refusal comes from the format itself and
    // carries a different code from the not-open one above.
    EXPECT_EQ(SetClipboardData(CF_HDROP, Text("x")), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A memory block offered as a bitmap is refused: the kind of handle has to suit the format.
    EXPECT_EQ(SetClipboardData(CF_BITMAP, Text("not a bitmap")), nullptr);
    EXPECT_TRUE(CloseClipboard());
}

TEST(Clipboard, TextAndBitmapGoToTheDesktopAndComeBack) {
    EnsureTestApplication();
    // A 4 x 2 picture: red left half, blue right half.
    const HDC screen = CreateCompatibleDC(nullptr);
    const HBITMAP bitmap = CreateBitmap(4, 2, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(screen, bitmap);
    // The right and bottom edges of a RECT are exclusive: left covers columns 0 and 1, right
    // covers columns 2 and 3.
    RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(screen, &left, red);
    FillRect(screen, &right, blue);
    // The bitmap is selected out before the DC is deleted, so that it is free to be handed to the
    // clipboard.
    SelectObject(screen, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteDC(screen);

    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    const HGLOBAL text = Text("Fen\xEAtre");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    EXPECT_EQ(GetClipboardData(CF_BITMAP), bitmap); // the clipboard's now
    EXPECT_TRUE(CloseClipboard());

    // The desktop sees Unicode text and the picture.
    const QClipboard* desktop = QApplication::clipboard();
    EXPECT_EQ(desktop->text(), QString::fromUtf8("Fenêtre"));
    const QImage image = desktop->image();
    ASSERT_EQ(image.size(), QSize(4, 2));
    // The mask drops the alpha byte. QImage packs a pixel as 0xAARRGGBB, so red reads 0xFF0000
    // here although RGB(255, 0, 0) is 0x0000FF as a COLORREF.
    EXPECT_EQ(image.pixel(0, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    // Another program puts text: the bitmap is gone and the text is read in Windows-1252.
    QApplication::clipboard()->setText(QString::fromUtf8("Caf\u00e9"));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(GetObjectType(bitmap)); // freed with the clipboard's old contents
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "Caf\xE9");
    EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(CloseClipboard());
}

TEST(GlobalMemory, LocksAreCountedAndStaleHandlesRefused) {
    const HGLOBAL memory = GlobalAlloc(GHND, 10);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GlobalSize(memory), 10u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[9], 0); // zero-filled
    EXPECT_EQ(GlobalLock(memory), bytes); // the block never moves
    EXPECT_TRUE(GlobalUnlock(memory));
    SetLastError(kSentinel);
    // Two locks were taken. The first unlock leaves one and returns TRUE; this one releases the
    // last and returns FALSE with ERROR_SUCCESS; a third finds no lock and returns FALSE with
    // ERROR_NOT_LOCKED. Only the error code tells the last two apart.
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    SetLastError(kSentinel);
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalFree(memory), nullptr);
    SetLastError(kSentinel);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // GlobalFree returns null on success and the handle itself on failure, so the second free of
    // the same block gives the handle back.
    EXPECT_EQ(GlobalFree(memory), memory);
    SetLastError(kSentinel);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_T{1} << 40), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

} // namespace
