// The test executable's resource module: one of each kind of resource.
#include <span>

#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "tests/platform/resources/test_resource_ids.h"

// Describes one module's resources as constant tables (strings, menus, accelerators, a dialog, a
// toolbar, pictures) and gathers them in kResources, from which s_module is constructed during
// static initialisation. A table is found by the id in its first field, and the toolbar shares its
// id with the picture that holds its buttons. Beside the usable entries stand broken ones, such as
// a menu that skips a level and pixel runs that do not fill their picture, each with an id of its
// own.
extern const std::span<const unsigned char> kToolbarPng;
extern const std::span<const unsigned char> kCrossPng;
extern const std::span<const unsigned char> kIconPng;

namespace {

using namespace platform::res;

// A hex escape runs on until a character that is no hex digit: the t after \xEA ends it, while a
// letter from a to f there would become part of the escape.
constexpr String kStrings[] = {
    {IDS_GREETING, "Hello from the tests"},
    {IDS_ACCENTED, "Fen\xEAtre"}, // Windows-1252
};

// The first field is the depth, and a popup owns the deeper entries that follow it. Zoom at depth
// 1 therefore holds the two commands at depth 2, and the separator, back at depth 1, closes it.
constexpr MenuItem kContextMenu[] = {
    {0, MF_POPUP, 0, "menu"},
    {1, MF_POPUP, 0, "&Zoom "},
    {2, MF_STRING, ID_CMD_ZOOMOUT, "Arri\xE8re "},
    {2, MF_STRING, ID_CMD_ZOOMIN, "Avant"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING | MF_GRAYED, ID_CMD_PLAY, "&Play"},
    {1, MF_POPUP, 0, "Afficher la r\xE9glette"},
    {2, MF_STRING | MF_CHECKED, ID_CMD_RULE_V, "Vertical"},
    {2, MF_STRING, ID_CMD_RULE_H, "Horizontal"},
    {0, MF_POPUP, 0, "COLOR"},
    {1, MF_STRING, ID_CMD_COPY, "Copier"},
};

// An item two levels below a plain item: a broken template.
constexpr MenuItem kBadLevels[] = {
    {0, MF_STRING, 1, "top"},
    {2, MF_STRING, 2, "orphan"},
};

constexpr Menu kMenus[] = {{IDR_CONTEXT, kContextMenu}, {IDR_BADLEVELS, kBadLevels}};

// With FVIRTKEY the key is a virtual-key code, which for a letter is its capital; without it, it
// is a character, so 'p' means the small letter. Paste has two entries.
constexpr Accel kAccelEntries[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_CMD_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_CMD_PASTE},
    {FVIRTKEY | FSHIFT, 0x2D /* VK_INSERT */, ID_CMD_PASTE},
    {0, '+', ID_CMD_ZOOMIN},
    {FALT, 'p', ID_CMD_PLAY},
};
constexpr Accelerators kAccelerators[] = {{IDR_ACCEL, kAccelEntries}};

// Positions and sizes are in dialog units, which scale with the dialog's font. 0xFFFF is -1 as a
// WORD, the usual id of a label nobody looks up.
constexpr DialogItem kSampleItems[] = {
    {"STATIC", "Name:", 0xFFFF, 0, 0, 7, 9, 40, 8},
    {"EDIT", "", 1000, 0, 0, 50, 7, 100, 14},
    {"BUTTON", "OK", 1, 1 /* BS_DEFPUSHBUTTON */, 0, 45, 30, 50, 14},
};
constexpr Dialog kDialogs[] = {
    {IDD_SAMPLE, 0x40 /* DS_SETFONT */, 0, 0, 0, 160, 50, "Sample", "MS Shell Dlg", 8, kSampleItems},
};

// The 0 is a separator and uses up no picture, so the strip's three images go to copy, paste and
// play in that order.
constexpr WORD kToolbarCommands[] = {ID_CMD_COPY, 0, ID_CMD_PASTE, ID_CMD_PLAY};
constexpr ToolBar kToolBars[] = {{IDB_TOOLBAR, 16, 16, kToolbarCommands}};

constexpr unsigned char kNotPng[] = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};

// Pictures as the build stores them: "GPXRUNS1", width, height, then blocks of pixels as they are (a count
// below 0x80000000) or repeated (0x80000000 + count, one pixel). Words little-endian.
#define WORD_LE(v) (v) & 0xFF, ((v) >> 8) & 0xFF, ((v) >> 16) & 0xFF, ((v) >> 24) & 0xFF
// The header takes 16 bytes: 8 of signature and two words. WORD_LE masks each byte to 0 to 255, as
// a larger constant would be a narrowing error inside the braces.
#define RUNS_HEADER(w, h) 'G', 'P', 'X', 'R', 'U', 'N', 'S', '1', WORD_LE(w), WORD_LE(h)
// 3 x 2: two pixels as they are, then one repeated over the four left.
constexpr unsigned char kRuns[] = {RUNS_HEADER(3, 2), WORD_LE(2), WORD_LE(0xFF112233u), WORD_LE(0xFF445566u),
                                   WORD_LE(0x80000004u), WORD_LE(0xFF778899u)};
// Five pixels for a picture of six.
constexpr unsigned char kRunsShort[] = {RUNS_HEADER(3, 2), WORD_LE(0x80000005u), WORD_LE(0xFF778899u)};
// Seven pixels, one more than the picture holds.
constexpr unsigned char kRunsOver[] = {RUNS_HEADER(3, 2), WORD_LE(0x80000007u), WORD_LE(0xFF778899u)};
// Six pixels fill the picture, then a further word follows.
constexpr unsigned char kRunsTrailing[] = {RUNS_HEADER(3, 2), WORD_LE(0x80000006u), WORD_LE(0xFF778899u),
                                           WORD_LE(0u)};
// The second block alone would fill the picture, so the block of count 0 is the only fault.
constexpr unsigned char kRunsEmptyBlock[] = {RUNS_HEADER(3, 2), WORD_LE(0u), WORD_LE(0x80000006u),
                                             WORD_LE(0xFF778899u)};
// 0 x 2 leaves no pixel to fill.
constexpr unsigned char kRunsNoWidth[] = {RUNS_HEADER(0, 2), WORD_LE(0x80000006u), WORD_LE(0xFF778899u)};
// Announces six pixels as they are but carries two.
constexpr unsigned char kRunsCutLiteral[] = {RUNS_HEADER(3, 2), WORD_LE(6), WORD_LE(0xFF112233u),
                                             WORD_LE(0xFF445566u)};
// 900,000,000 pixels, 3.6 GB at four bytes each, asked for by 24 bytes of data.
constexpr unsigned char kRunsHuge[] = {RUNS_HEADER(30000, 30000), WORD_LE(0xFFFFFFFFu), WORD_LE(0xFF778899u)};
// A PNG as it is, 2 x 1: (0x00, 0x80, 0xFF) and (0x10, 0x20, 0x30).
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0f, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x68, 0xf8, 0x2f, 0xa0, 0x60, 0x00, 0x00, 0x07, 0x23,
    0x01, 0xe0, 0x28, 0x96, 0xf5, 0x8a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Const and not constexpr, since the values of the extern spans are not known while this is
// compiled. The cursor's 7, 7 is its hot spot, where the lines of the cross meet.
const Picture kPictures[] = {
    {IDB_TOOLBAR, PictureKind::Bitmap, kToolbarPng},
    {IDC_TESTCROSS, PictureKind::Cursor, kCrossPng, 7, 7},
    {IDI_TESTICON, PictureKind::Icon, kIconPng},
    {IDB_NOTPNG, PictureKind::Bitmap, kNotPng},
    {IDB_RUNS, PictureKind::Bitmap, kRuns},
    {IDB_PNG, PictureKind::Bitmap, kPng},
    {IDB_BADRUNS_FIRST, PictureKind::Bitmap, kRunsShort},
    {IDB_BADRUNS_FIRST + 1, PictureKind::Bitmap, kRunsOver},
    {IDB_BADRUNS_FIRST + 2, PictureKind::Bitmap, kRunsTrailing},
    {IDB_BADRUNS_FIRST + 3, PictureKind::Bitmap, kRunsEmptyBlock},
    {IDB_BADRUNS_FIRST + 4, PictureKind::Bitmap, kRunsNoWidth},
    {IDB_BADRUNS_FIRST + 5, PictureKind::Bitmap, kRunsCutLiteral},
    {IDB_BADRUNS_FIRST + 6, PictureKind::Bitmap, kRunsHuge},
};

const ModuleResources kResources{"platform_tests", kStrings, kMenus, kAccelerators, kDialogs, kToolBars, kPictures};

// Must stay below kResources: objects of one source file are initialised in the order they are
// defined.
const platform::ResourceModule s_module(kResources);

} // namespace
