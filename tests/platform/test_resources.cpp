// Resources of a module, loaded by id through its handle: strings, menus, accelerators, dialog templates,
// toolbars, bitmaps, cursors and icons; missing ids and unknown modules fail softly; each module keeps its
// own resource handle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/mfc/CMenu.h"
#include "platform/ui/detail/resource_pictures.h"
#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "platform/ui/sysinfo.h"
#include "platform/win32/errors.h"
#include "tests/platform/last_error.h"
#include "tests/platform/resources/test_resource_ids.h"

// Drives the Win32-style load functions against resources with known contents and checks the
// results down to string lengths, command ids and single pixels. The tests take the test module's
// handle from Module(), so they depend on the current resource handle being that module's own; the
// one test that switches it puts it back before it ends. Wherever an error code is checked, the
// last error is first set to kSentinel, so a stale code cannot pass for a fresh one. Bitmap
// colours are read through PixelOf, which brings device bitmaps and DIB sections to one common
// format.
extern "C" HINSTANCE OtherModuleResourceHandle();
extern "C" int OtherModuleLoadString(char* buffer, int max);

namespace {

using platformtest::kSentinel;

// Asks for the current resource handle on each call instead of keeping it, so the result follows
// AfxSetResourceHandle.
HINSTANCE Module() {
    return AfxGetResourceHandle();
}

TEST(Resources, EachModuleHasItsOwnHandleAndTable) {
    ASSERT_NE(Module(), nullptr);
    EXPECT_EQ(AfxGetInstanceHandle(), Module());
    ASSERT_NE(OtherModuleResourceHandle(), nullptr);
    EXPECT_NE(OtherModuleResourceHandle(), Module());
    char buffer[64];
    // The result counts characters without the terminator: 27 here, and 20 for this module's own
    // string below.
    EXPECT_EQ(OtherModuleLoadString(buffer, sizeof buffer), 27);
    EXPECT_STREQ(buffer, "Hello from the other module");
    // The same id through this module's handle is this module's string.
    EXPECT_EQ(LoadStringA(Module(), 101, buffer, sizeof buffer), 20);
    EXPECT_STREQ(buffer, "Hello from the tests");

    // Switching the resource handle changes where this module's loads go, and only this module's.
    const HINSTANCE mine = Module();
    // From here Module() returns the other module's handle, which is why the own handle was saved
    // first.
    AfxSetResourceHandle(OtherModuleResourceHandle());
    EXPECT_EQ(LoadStringA(AfxGetResourceHandle(), 101, buffer, sizeof buffer), 27);
    // Only the resource handle moved; the instance handle still names this module.
    EXPECT_EQ(AfxGetInstanceHandle(), mine);
    // Later tests in the same process rely on this restore. The checks since the switch are
    // EXPECT, not ASSERT, so a failing one cannot return early and skip it.
    AfxSetResourceHandle(mine);
}

TEST(Resources, StringsAreCutToTheBufferAndMissingOnesFail) {
    char buffer[64];
    // The accented letter is one byte, 0xEA, so the seven letters count as 7.
    EXPECT_EQ(LoadStringA(Module(), IDS_ACCENTED, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Fen\xEAtre");
    char small[6];
    // Six bytes hold five characters and the terminator. The result is the length after the cut,
    // not that of the whole string.
    EXPECT_EQ(LoadStringA(Module(), IDS_GREETING, small, sizeof small), 5);
    EXPECT_STREQ(small, "Hello");

    struct Row {
        HINSTANCE module;
        UINT id;
        DWORD error;
    };
    // A known module without the id gives the name error; a null or unknown module handle gives
    // the data error, even for an id that exists elsewhere.
    const Row rows[] = {
        {Module(), 9999, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, IDS_GREETING, ERROR_RESOURCE_DATA_NOT_FOUND},
        {reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(0x4567)), IDS_GREETING, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Row& row : rows) {
        // Old text in the buffer lets the last check of the loop prove that a failed load empties
        // it.
        std::strcpy(buffer, "untouched");
        SetLastError(kSentinel);
        EXPECT_EQ(LoadStringA(row.module, row.id, buffer, sizeof buffer), 0);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_STREQ(buffer, "");
    }
    SetLastError(kSentinel);
    // A null buffer is refused as a bad parameter, although the module and the id are both good.
    EXPECT_EQ(LoadStringA(Module(), IDS_GREETING, nullptr, 10), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Resources, MenuTemplateBecomesAMenuWithPopups) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT));
    // Asserted, because the lookups below go by position.
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemCount(), 4);
    // A separator has no command to look it up by, so it is found by position.
    EXPECT_EQ(popup->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
    // The whole state is compared, so the item must be greyed and carry no other flag.
    EXPECT_EQ(popup->GetMenuState(ID_CMD_PLAY, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(ID_CMD_RULE_V, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(popup->GetSubMenu(0)->GetMenuItemID(1), static_cast<UINT>(ID_CMD_ZOOMIN));
    char text[32];
    popup->GetMenuString(ID_CMD_ZOOMOUT, text, sizeof text, MF_BYCOMMAND);
    // The accented letter is the single byte 0xE8, and the trailing space belongs to the text and
    // must survive loading.
    EXPECT_STREQ(text, "Arri\xE8re ");
    EXPECT_EQ(menu.GetSubMenu(1)->GetMenuItemID(0), static_cast<UINT>(ID_CMD_COPY));
    // Each load is a new menu of its own.
    HMENU second = LoadMenuA(Module(), MAKEINTRESOURCE(IDR_CONTEXT));
    EXPECT_NE(second, menu.m_hMenu);
    // This menu is a bare handle that no CMenu owns, so the test destroys it itself.
    EXPECT_TRUE(DestroyMenu(second));
    // "#n" names resource n.
    HMENU byName = LoadMenuA(Module(), "#201");
    EXPECT_NE(byName, nullptr);
    DestroyMenu(byName);

    SetLastError(kSentinel);
    EXPECT_EQ(LoadMenuA(Module(), MAKEINTRESOURCE(9999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    SetLastError(kSentinel);
    // Without the leading "#" the text is a name, not a number, and fails with the same error as
    // an unknown id.
    EXPECT_EQ(LoadMenuA(Module(), "CONTEXT"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A template whose levels are wrong gives no menu at all, rather than a partly built one.
    EXPECT_EQ(LoadMenuA(Module(), MAKEINTRESOURCE(IDR_BADLEVELS)), nullptr);
}

TEST(Resources, AcceleratorsMatchKeyAndModifiersExactly) {
    const HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCE(IDR_ACCEL));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(Module(), MAKEINTRESOURCE(IDR_ACCEL)), table); // shared
    constexpr UINT kKeyDown = 0x0100, kChar = 0x0102, kSysKeyDown = 0x0104, kSysChar = 0x0106, kKeyUp = 0x0101;
    // A command of 0 stands for no match.
    struct Row {
        UINT message;
        WPARAM key;
        bool shift, control, alt;
        WORD command;
    };
    // The rows vary one condition at a time around entries that match. Ctrl+C gives the copy
    // command, but adding Shift, dropping Ctrl, adding Alt or sending a key-up gives 0. Character
    // entries answer only to character messages, and 'p' needs Alt.
    const Row rows[] = {
        {kKeyDown, 'C', false, true, false, ID_CMD_COPY},
        {kKeyDown, 'C', true, true, false, 0}, // shift too: another key
        {kKeyDown, 'C', false, false, false, 0},
        {kSysKeyDown, 'C', false, true, true, 0},
        {kKeyDown, 0x2D, true, false, false, ID_CMD_PASTE},
        {kKeyUp, 'C', false, true, false, 0},
        {kChar, '+', false, false, false, ID_CMD_ZOOMIN},
        {kChar, '+', true, false, false, ID_CMD_ZOOMIN}, // a character ignores shift
        {kKeyDown, '+', false, false, false, 0},         // not a virtual-key entry
        {kSysChar, 'p', false, false, true, ID_CMD_PLAY},
        {kChar, 'p', false, false, false, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::MatchAccelerator(table, row.message, row.key, row.shift, row.control, row.alt),
                  row.command)
            << row.message << " " << row.key;

    ACCEL copy[8];
    // A null destination asks for the number of entries, here 5; with a buffer, the result is the
    // number copied, limited by the count passed.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 5);
    EXPECT_EQ(CopyAcceleratorTableA(table, copy, 2), 2);
    EXPECT_EQ(copy[1].cmd, ID_CMD_PASTE);
    // Destroying a shared table reports success but leaves it usable, as the count of 5 on the
    // next line shows.
    EXPECT_TRUE(DestroyAcceleratorTable(table)); // a loaded table stays for the others
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 5);

    const ACCEL mine[] = {{FVIRTKEY, 0x74 /* F5 */, 7}};
    const HACCEL created = CreateAcceleratorTableA(mine, 1);
    EXPECT_EQ(platform::MatchAccelerator(created, kKeyDown, 0x74, false, false, false), 7);
    // Unlike the loaded table, one created from an array really goes when destroyed.
    EXPECT_TRUE(DestroyAcceleratorTable(created));
    SetLastError(kSentinel);
    // A dead handle gives 0 just as an unmatched key does; only the last error tells the two
    // apart.
    EXPECT_EQ(platform::MatchAccelerator(created, kKeyDown, 0x74, false, false, false), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
    EXPECT_FALSE(DestroyAcceleratorTable(created));
}

TEST(Resources, DialogTemplatesAndToolBarsByIdForTheLayersAbove) {
    const platform::res::Dialog* dialog = platform::FindDialogTemplate(Module(), IDD_SAMPLE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->caption, "Sample");
    // Asserted, since the next line indexes into the items.
    ASSERT_EQ(dialog->items.size(), 3u);
    EXPECT_EQ(dialog->items[1].id, 1000u);
    const platform::res::ToolBar* toolBar = platform::FindToolBar(Module(), IDB_TOOLBAR);
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->commands.size(), 4u);
    SetLastError(kSentinel);
    EXPECT_EQ(platform::FindDialogTemplate(Module(), 9999), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// The colour at (x, y) of a bitmap, read back as 0x00RRGGBB through a 32-bit top-down copy.
DWORD PixelOf(HBITMAP bitmap, int x, int y) {
    // The size has to be known before the pixel buffer is allocated. Asking for a plain BITMAP
    // works for DIB sections too.
    BITMAP description{};
    GetObjectA(bitmap, sizeof description, &description);
    std::vector<DWORD> pixels(static_cast<std::size_t>(description.bmWidth) * description.bmHeight);
    BITMAPINFO info{};
    // The negative height puts the top row first. At 32 bits a row needs no padding, so pixel (40,
    // 10) of a 48-wide bitmap is at 10 * 48 + 40 = 520.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), description.bmWidth, -description.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    const HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, bitmap, 0, static_cast<UINT>(description.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off before
    // comparing.
    return pixels[static_cast<std::size_t>(y) * description.bmWidth + x] & 0xFFFFFF;
}

TEST(Resources, BitmapsComeFromTheEmbeddedPictures) {
    struct Row {
        const char* what;
        HBITMAP bitmap;
        int width, height, bitsPixel;
        bool dibSection;
    };
    // A requested size of 0 by 0 without LR_DEFAULTSIZE keeps the picture's own 48 by 16. The DIB
    // section has 24 bits per pixel where the device bitmaps have 32.
    const Row rows[] = {
        {"LoadBitmap", LoadBitmapA(Module(), MAKEINTRESOURCE(IDB_TOOLBAR)), 48, 16, 32, false},
        {"LoadImage", static_cast<HBITMAP>(LoadImageA(Module(), MAKEINTRESOURCE(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, 0)),
         48, 16, 32, false},
        {"LoadImage DIB", static_cast<HBITMAP>(LoadImageA(Module(), MAKEINTRESOURCE(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0,
                                                          LR_CREATEDIBSECTION)),
         48, 16, 24, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.bitmap, nullptr);
        DIBSECTION description{};
        // The byte count returned tells the kinds apart: a DIB section fills the whole DIBSECTION,
        // a device bitmap only a BITMAP. As dsBm is the first member, the checks below can read it
        // in both cases.
        const int size = GetObjectA(row.bitmap, sizeof description, &description);
        EXPECT_EQ(size, row.dibSection ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP)));
        EXPECT_EQ(description.dsBm.bmWidth, row.width);
        EXPECT_EQ(description.dsBm.bmHeight, row.height);
        EXPECT_EQ(description.dsBm.bmBitsPixel, row.bitsPixel);
        // Grey background, the red square of button 0, the blue triangle of button 2.
        EXPECT_EQ(PixelOf(row.bitmap, 0, 0), 0xC0C0C0u);
        EXPECT_EQ(PixelOf(row.bitmap, 8, 8), 0xFF0000u);
        EXPECT_EQ(PixelOf(row.bitmap, 40, 10), 0x0000FFu);
        EXPECT_TRUE(DeleteObject(row.bitmap));
    }
    // Scaled to the size asked.
    HBITMAP scaled = static_cast<HBITMAP>(LoadImageA(Module(), MAKEINTRESOURCE(IDB_TOOLBAR), IMAGE_BITMAP, 24, 8, 0));
    BITMAP description{};
    GetObjectA(scaled, sizeof description, &description);
    // Half of 48 by 16 in each direction.
    EXPECT_EQ(description.bmWidth, 24);
    EXPECT_EQ(description.bmHeight, 8);
    DeleteObject(scaled);

    const UINT missing[] = {9999, IDB_NOTPNG, IDC_TESTCROSS /* a cursor, not a bitmap */};
    for (UINT id : missing) {
        SetLastError(kSentinel);
        EXPECT_EQ(LoadBitmapA(Module(), MAKEINTRESOURCE(id)), nullptr) << id;
        // The three ids fail for different reasons, so the test asks only that some error was set,
        // not which.
        EXPECT_NE(GetLastError(), kSentinel);
    }
}

// A picture loaded with LR_LOADTRANSPARENT gives its first pixel's colour (here the grey 192 of the toolbar's
// background) the window colour, or the 3-D face colour with LR_LOADMAP3DCOLORS too; LR_LOADMAP3DCOLORS alone
// maps the grey 192 to the face. The other colours stay, in device bitmaps and DIB sections alike.
TEST(Resources, LoadImageMapsTheTransparentAndTheThreeDColours) {
    // A COLORREF keeps red in its low byte, so red and blue change places: 0x00112233 becomes
    // 0x332211.
    const auto shown = [](int index) { // 0x00RRGGBB as PixelOf reads it
        const COLORREF c = GetSysColor(index);
        return (DWORD{GetRValue(c)} << 16) | (DWORD{GetGValue(c)} << 8) | GetBValue(c);
    };
    // If the window and face colours were equal, or the face were already the grey 192, a wrong
    // mapping or none could pass unnoticed, so the test stops here instead.
    ASSERT_NE(shown(COLOR_WINDOW), shown(COLOR_3DFACE));
    ASSERT_NE(shown(COLOR_3DFACE), 0xC0C0C0u);
    struct Row {
        UINT flags;
        DWORD background;
    };
    const Row rows[] = {
        {0, 0xC0C0C0u},
        {LR_LOADTRANSPARENT, shown(COLOR_WINDOW)},
        {LR_LOADMAP3DCOLORS, shown(COLOR_3DFACE)},
        {LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS, shown(COLOR_3DFACE)},
    };
    for (const Row& row : rows)
        for (UINT dib : {0u, static_cast<UINT>(LR_CREATEDIBSECTION)}) {
            SCOPED_TRACE(testing::Message() << "flags " << std::hex << (row.flags | dib));
            const auto bitmap = static_cast<HBITMAP>(
                LoadImageA(Module(), MAKEINTRESOURCE(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, row.flags | dib));
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(PixelOf(bitmap, 0, 0), row.background);
            // The corner opposite the first pixel shows that the colour is replaced throughout the
            // picture, not just where it was sampled.
            EXPECT_EQ(PixelOf(bitmap, 47, 15), row.background);
            EXPECT_EQ(PixelOf(bitmap, 8, 8), 0xFF0000u);
            EXPECT_EQ(PixelOf(bitmap, 40, 10), 0x0000FFu);
            EXPECT_TRUE(DeleteObject(bitmap));
        }
}

// The build stores pictures as runs of pixels; a PNG is still read. Runs that do not make exactly the picture
// they announce load nothing.
TEST(Resources, PicturesStoredAsRunsOrAsPng) {
    struct Row {
        UINT id;
        int width, height;
        std::vector<DWORD> pixels; // row by row, top first
    };
    // In the 3 by 2 picture the last four pixels share a colour, from (2, 0) through the whole
    // second row, so equal pixels continue across a row end. In the PNG, red and blue differ, so
    // swapped channels would show.
    const Row rows[] = {
        {IDB_RUNS, 3, 2, {0x112233, 0x445566, 0x778899, 0x778899, 0x778899, 0x778899}},
        {IDB_PNG, 2, 1, {0x0080FF, 0x102030}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const HBITMAP bitmap = LoadBitmapA(Module(), MAKEINTRESOURCE(row.id));
        ASSERT_NE(bitmap, nullptr);
        BITMAP description{};
        GetObjectA(bitmap, sizeof description, &description);
        EXPECT_EQ(description.bmWidth, row.width);
        EXPECT_EQ(description.bmHeight, row.height);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                EXPECT_EQ(PixelOf(bitmap, x, y), row.pixels[static_cast<std::size_t>(y * row.width + x)])
                    << x << "," << y;
        DeleteObject(bitmap);
    }
    // Both ends are included, so the ids of the broken pictures must stay consecutive.
    for (UINT id = IDB_BADRUNS_FIRST; id <= IDB_BADRUNS_LAST; ++id) {
        SetLastError(kSentinel);
        EXPECT_EQ(LoadBitmapA(Module(), MAKEINTRESOURCE(id)), nullptr) << id;
        // Broken data gives the data error, unlike the name error for a missing string or cursor
        // id.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND)) << id;
    }
}

TEST(Resources, CursorsAndIconsAreSharedAndKeepTheirPictures) {
    const HCURSOR cross = LoadCursorA(Module(), MAKEINTRESOURCE(IDC_TESTCROSS));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(LoadCursorA(Module(), MAKEINTRESOURCE(IDC_TESTCROSS)), cross);
    // Loading through LoadImageA with LR_SHARED reaches the same shared handle as LoadCursorA.
    EXPECT_EQ(LoadImageA(Module(), MAKEINTRESOURCE(IDC_TESTCROSS), IMAGE_CURSOR, 0, 0, LR_SHARED), cross);
    winui::CursorPicture picture;
    ASSERT_TRUE(winui::GetCursorPicture(cross, picture));
    // Zero marks a picture that came from a module; a system cursor carries its number here, as
    // checked further down.
    EXPECT_EQ(picture.systemId, 0u);
    EXPECT_EQ(picture.width, 16);
    EXPECT_EQ(picture.hotSpot.x, 7);
    EXPECT_EQ(picture.hotSpot.y, 7);
    // Pixels lie row by row, 16 to a row, so (7, 7) is at index 119. The top byte is the opacity:
    // 0xFF is solid, 0 transparent.
    EXPECT_EQ(picture.argb[7 * 16 + 7], 0xFF000000u); // black at the hot spot
    EXPECT_EQ(picture.argb[0] >> 24, 0u);            // transparent in the corner
    EXPECT_TRUE(DestroyCursor(cross));              // shared: still there
    EXPECT_TRUE(winui::GetCursorPicture(cross, picture));

    // The system's cursors by IDC_ number.
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_NE(LoadCursorA(nullptr, IDC_CROSS), arrow);
    ASSERT_TRUE(winui::GetCursorPicture(LoadCursorA(nullptr, IDC_SIZENS), picture));
    // 32645 is the number behind IDC_SIZENS.
    EXPECT_EQ(picture.systemId, 32645u);

    const HICON icon = LoadIconA(Module(), MAKEINTRESOURCE(IDI_TESTICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon, cross);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);

    struct Row {
        HINSTANCE module;
        UINT id;
    };
    // An unknown id, an icon's id asked for as a cursor, and a number that is no system cursor.
    // The null module gives the name error here, whereas loading a string from it gives the data
    // error.
    const Row missing[] = {{Module(), 9999}, {Module(), IDI_TESTICON}, {nullptr, 1}};
    for (const Row& row : missing) {
        SetLastError(kSentinel);
        EXPECT_EQ(LoadCursorA(row.module, MAKEINTRESOURCE(row.id)), nullptr) << row.id;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    }
    SetLastError(kSentinel);
    // An invented handle is refused, while destroying a shared cursor above reports success.
    EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(static_cast<UINT_PTR>(0x1233))));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
}

// A module that goes (a library unloaded) takes its shared pictures and tables along; its handle dies.
TEST(Resources, UnregisteredModuleTakesItsSharedResources) {
    // Static storage keeps these tables alive beyond the registration, which is handed only a
    // pointer.
    static constexpr platform::res::Accel kKeys[] = {{FVIRTKEY, 0x70, 1}};
    static constexpr platform::res::Accelerators kTables[] = {{1, kKeys}};
    static const platform::res::ModuleResources kTable{"transient", {}, {}, kTables, {}, {}, {}};
    const HINSTANCE module = platform::RegisterResourceModule(&kTable);
    ASSERT_NE(module, nullptr);
    // Loaded before the module goes, so that there is a live handle to watch die.
    const HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCE(1));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(platform::UnregisterResourceModule(module));
    // The table had one entry; a count of 0 shows that it went with its module.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 0);
    SetLastError(kSentinel);
    EXPECT_EQ(LoadAcceleratorsA(module, MAKEINTRESOURCE(1)), nullptr);
    // The dead module handle gives the same error as one that never existed.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    // A module can be unregistered only once; the second attempt reports failure.
    EXPECT_FALSE(platform::UnregisterResourceModule(module));
}

} // namespace
