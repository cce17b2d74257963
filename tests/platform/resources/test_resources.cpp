// The test executable's resource module: one of each kind of resource.
#include <span>

#include "platform/ui/menus.h"
#include "platform/ui/resource_module.h"
#include "platform/ui/resources.h"
#include "tests/platform/resources/test_resource_ids.h"

extern const std::span<const unsigned char> kToolbarPng;
extern const std::span<const unsigned char> kCrossPng;
extern const std::span<const unsigned char> kIconPng;

namespace {

using namespace platform::res;

constexpr String kStrings[] = {
    {IDS_GREETING, "Hello from the tests"},
    {IDS_ACCENTED, "Fen\xEAtre"}, // Windows-1252
};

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

constexpr Accel kAccelEntries[] = {
    {FVIRTKEY | FCONTROL, 'C', ID_CMD_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_CMD_PASTE},
    {FVIRTKEY | FSHIFT, 0x2D /* VK_INSERT */, ID_CMD_PASTE},
    {0, '+', ID_CMD_ZOOMIN},
    {FALT, 'p', ID_CMD_PLAY},
};
constexpr Accelerators kAccelerators[] = {{IDR_ACCEL, kAccelEntries}};

constexpr DialogItem kSampleItems[] = {
    {"STATIC", "Name:", 0xFFFF, 0, 0, 7, 9, 40, 8},
    {"EDIT", "", 1000, 0, 0, 50, 7, 100, 14},
    {"BUTTON", "OK", 1, 1 /* BS_DEFPUSHBUTTON */, 0, 45, 30, 50, 14},
};
constexpr Dialog kDialogs[] = {
    {IDD_SAMPLE, 0x40 /* DS_SETFONT */, 0, 0, 0, 160, 50, "Sample", "MS Shell Dlg", 8, kSampleItems},
};

constexpr WORD kToolbarCommands[] = {ID_CMD_COPY, 0, ID_CMD_PASTE, ID_CMD_PLAY};
constexpr ToolBar kToolBars[] = {{IDB_TOOLBAR, 16, 16, kToolbarCommands}};

constexpr unsigned char kNotPng[] = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'};

const Picture kPictures[] = {
    {IDB_TOOLBAR, PictureKind::Bitmap, kToolbarPng},
    {IDC_TESTCROSS, PictureKind::Cursor, kCrossPng, 7, 7},
    {IDI_TESTICON, PictureKind::Icon, kIconPng},
    {IDB_NOTPNG, PictureKind::Bitmap, kNotPng},
};

const ModuleResources kResources{"platform_tests", kStrings, kMenus, kAccelerators, kDialogs, kToolBars, kPictures};

const platform::ResourceModule s_module(kResources);

} // namespace
